// The driver's table for imports/risk: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
#include "client_margin_import.h"
#include "daily_margin_import.h"
#include "daily_margin_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "excel_rate_sheet_import.h"
#include "expo_margin_import_window.h"
#include "online_trade_import_window.h"
#include "opening_balance_window.h"
#include "report_window.h"
#include "risk_param_file_window.h"
#include "stock_holding_window.h"
#include "terminal_id_window.h"
#include "trade_import_settings_window.h"

namespace tv {

using drive::arg;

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
    // --- Online trade import window, its settings windows and its import procedures ---
    {
        r.windows["TrdImpOnline"] = {[](AppContext& c) -> QWidget* { return new TrdImpOnline(c); },
                                     true};
        r.windows["imp_sett"] = {[](AppContext& c) -> QWidget* { return new imp_sett(c); }, true};
        r.windows["time_sett"] = {[](AppContext& c) -> QWidget* { return new time_sett(c); }, true};
        // The procedures act on the open online trade import window.
        auto online = []() -> TrdImpOnline& {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<TrdImpOnline*>(w); window && window->isVisible())
                    return *window;
            throw std::invalid_argument("the window TrdImpOnline is not open");
        };
        // A failure of a procedure reaches the operator as the error box, as a caller's trap shows
        // it.
        auto guarded = [](AppContext& c, const std::function<void()>& body) {
            RunGuarded(c.ui(), body);
            return QString();
        };
        auto& p = r.procedures;
        p["FOimport"] = [online, guarded](AppContext& c, const QStringList&) {
            return guarded(c, [&] { online().FOimport(); });
        };
        p["NCDEXImport"] = [online, guarded](AppContext& c, const QStringList&) {
            return guarded(c, [&] { online().NCDEXImport(); });
        };
        p["ncdexdirectimport"] = [online, guarded](AppContext& c, const QStringList&) {
            return guarded(c, [&] { online().ncdexdirectimport(); });
        };
        // The client code; an optional second argument sets the window's current line first, as
        // the caller of these procedures does.
        auto side = [online, guarded](bool buy) {
            return [online, guarded, buy](AppContext& c, const QStringList& a) {
                return guarded(c, [&] {
                    TrdImpOnline& w = online();
                    if (a.size() > 1) w.state().lineFields = a.at(1).split(',');
                    if (buy)
                        w.ncdex_buy(arg(a, 0));
                    else
                        w.ncdex_sale(arg(a, 0));
                });
            };
        };
        p["ncdex_buy"] = side(true);
        p["ncdex_sale"] = side(false);
        // Reads no control of its window, so it also runs without the window open.
        p["excelimport"] = [guarded](AppContext& c, const QStringList& a) {
            return guarded(c, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* window = qobject_cast<TrdImpOnline*>(w);
                        window && window->isVisible())
                        return window->excelimport(arg(a, 0), arg(a, 1), arg(a, 2));
                OnlineImportState state;
                tv::excelimport(c.db(), arg(a, 0), arg(a, 1), arg(a, 2), state);
            });
        };
        // Test hook: runs the countdown's tick handler N times (default 1), as the timer would.
        p["TrdImpOnline.Timer1_Timer"] = [online](AppContext&, const QStringList& a) {
            TrdImpOnline& w = online();
            const int ticks = a.isEmpty() ? 1 : static_cast<int>(drive::number(a, 0));
            for (int i = 0; i < ticks; ++i) w.Timer1_Timer();
            return QString::number(w.countdown());
        };
    }
    // --- end of the online trade import ---
    // --- Opening ledger balances, terminal-id map, client-margin (MG13) files ---
    {
        r.windows["finImp"] = {
            [](AppContext& c) -> QWidget* { return SingleInstance<FinImpWindow>(c); },
            false,
            {},
            "m_finimp"};
        r.windows["frmbrimp"] = {
            [](AppContext& c) -> QWidget* { return new FrmBrImpWindow(c); }, true, {}, "m_UserImp"};

        // The ledger window's procedures act on the one that is open.
        auto finImp = []() -> FinImpWindow& {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<FinImpWindow*>(w); window && window->isVisible())
                    return *window;
            throw std::invalid_argument("the window finImp is not open");
        };
        // Two windows have a public procedure of this name: the ledger import and the stock
        // holding import. It acts on whichever of them is open.
        r.procedures["finimport"] = [](AppContext&, const QStringList&) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                if (auto* ledger = qobject_cast<FinImpWindow*>(w)) {
                    ledger->finimport();
                    return QString();
                }
                if (auto* holding = qobject_cast<StockHoldingWindow*>(w)) {
                    holding->finimport();
                    return QString();
                }
            }
            throw std::invalid_argument("neither finImp nor HoldValImp is open");
        };
        r.procedures["finimport1"] = [finImp](AppContext&, const QStringList&) {
            finImp().finimport1();
            return QString();
        };
        r.procedures["depositupd"] = [finImp](AppContext&, const QStringList&) {
            finImp().depositupd();
            return QString();
        };

        // Path, CountBox: the result, then the count box as the import left it.
        auto marginFile = [](auto import) {
            return [import](AppContext& c, const QStringList& a) {
                QString box = a.value(1);
                const bool ok =
                    import(c.db(), c.ui(), arg(a, 0), [&box](const QString& n) { box = n; });
                return boolText(ok) + '\t' + box;
            };
        };
        r.procedures["ImportMarginFile_NSE"] = marginFile(&ImportMarginFile_NSE);
        r.procedures["ImportMarginFile_MCX"] = marginFile(&ImportMarginFile_MCX);
    }
}

}  // namespace tv
