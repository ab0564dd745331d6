// The driver's table for imports/risk: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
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
