// The driver's table for imports/risk: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "risk_param_file_window.h"
#include "daily_margin_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "expo_margin_import_window.h"
#include "stock_holding_window.h"
#include "workbook_reader.h"

namespace tv {

namespace {

// A window's public procedure acts on the window of that kind that is open.
template <class Window>
Window& openWindowOf(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible()) return *window;
    throw std::invalid_argument(std::string("the window ") + name + " is not open");
}

}  // namespace

void RegisterRiskImports(DriveRegistry& r) {
    // Files Import window and its SPAN risk-parameter imports.
    {
        r.windows["FrmRiskParamFile"] = {
            [](AppContext& c) -> QWidget* { return new RiskParamFileWindow(c); },
            true,
            {},
            "m_riskparam"};
        // The window's public procedures act on the open window; without one they run on a
        // window of their own that is never shown, whose path boxes are empty.
        using Import = bool (RiskParamFileWindow::*)();
        auto onWindow = [](Import import) {
            return [import](AppContext& c, const QStringList&) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* window = qobject_cast<RiskParamFileWindow*>(w);
                        window && window->isVisible()) {
                        (window->*import)();
                        return QString();
                    }
                RiskParamFileWindow hidden(c);
                (hidden.*import)();
                return QString();
            };
        };
        r.procedures["RISKPARAM"] = onWindow(&RiskParamFileWindow::RISKPARAM);
        r.procedures["RISKPARAM_MCX"] = onWindow(&RiskParamFileWindow::RISKPARAM_MCX);
        r.procedures["RISKPARAM_USE"] = onWindow(&RiskParamFileWindow::RISKPARAM_USE);
        r.procedures["RISKPARAM_BSE"] = onWindow(&RiskParamFileWindow::RISKPARAM_BSE);
    }
    // Daily margin, exposure-margin percentage and stock holding imports. No menu item of this
    // edition opens these windows.
    r.windows["margimp"] = {
        [](AppContext& c) -> QWidget* { return new DailyMarginWindow(c, ReadFirstSheet); }, true};
    r.windows["ExpoMgnImp"] = {
        [](AppContext& c) -> QWidget* { return new ExpoMarginImportWindow(c); }, true};
    r.windows["HoldValImp"] = {[](AppContext& c) -> QWidget* { return new StockHoldingWindow(c); },
                               true};
    r.procedures["MCXMGNIMPORT"] = [](AppContext&, const QStringList&) {
        auto& window = openWindowOf<DailyMarginWindow>("margimp");
        try {
            window.MCXMGNIMPORT();
        } catch (const std::exception& e) {
            window.reportFailure(e);
        }
        return QString();
    };
    r.procedures["MCX_IMPORT"] = [](AppContext&, const QStringList&) {
        openWindowOf<ExpoMarginImportWindow>("ExpoMgnImp").MCX_IMPORT();
        return QString();
    };
    r.procedures["finimport"] = [](AppContext&, const QStringList&) {
        openWindowOf<StockHoldingWindow>("HoldValImp").finimport();
        return QString();
    };
}

}  // namespace tv
