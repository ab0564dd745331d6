// The driver's table for imports/risk: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "excel_rate_sheet_import.h"
#include "online_trade_import_window.h"
#include "trade_import_settings_window.h"

namespace tv {

using drive::arg;

void RegisterRiskImports(DriveRegistry& r) {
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
}

}  // namespace tv
