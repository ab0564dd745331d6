// The driver's table for ui/main: its windows by designer name, its procedures by name.

#include <QApplication>
#include <stdexcept>

#include "app_context.h"
#include "closing_rate_entry_window.h"
#include "customize_view_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "expiry_alert_window.h"
#include "main_window.h"
#include "main_window_find.h"
#include "refresh_cycle.h"
#include "settings.h"
#include "watch_window.h"

namespace tv {

void RegisterWatchAndCustomView(DriveRegistry& r);

void RegisterMainWindowParts(DriveRegistry& r) {
    // The windows the refresh raises: closing-rate entry and expiry alert.
    r.windows["rateentry"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ClosingRateEntryWindow>(c); }, true};
    r.windows["ExpAlert"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ExpiryAlertWindow>(c); },
        true,
        {},
        "m_expalert"};

    // The refresh cycle: on the open main window, with its switches; without it, as a "Show"
    // with every box unticked would run. "False" when refused (a run is in progress).
    r.procedures["Command1_Click"] = [](AppContext& c, const QStringList&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<MainWindow*>(w)) return boolText(main->Command1_Click());
        RefreshRun run{
            c.db(), c.ui(),           DriveSession(c),           {}, DefaultRefreshSteps(),
            {},     MainStatusLine(), c.settings().workFolder(), {}, false};
        run.window.showRateEntry = [&c] {
            auto* window = SingleInstance<ClosingRateEntryWindow>(c);
            window->Command1_Click();
            window->exec();
        };
        run.window.showExpiryAlert = [&c] {
            auto* window = SingleInstance<ExpiryAlertWindow>(c);
            window->Command2_Click();
            window->exec();
        };
        RunRefreshCycle(run);
        return boolText(true);
    };

    // The main window's public procedures; they work on its grids, so it must be open.
    auto mainWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<MainWindow*>(w)) return main;
        throw std::invalid_argument("the window Main is not open");
    };
    r.procedures["Grid1_Click"] = [mainWindow](AppContext&, const QStringList& a) {
        mainWindow()->Grid1_Click(static_cast<int>(drive::number(a, 0)),
                                  static_cast<int>(drive::number(a, 1)));
        return QString();
    };
    r.procedures["FindClientRow"] = [mainWindow](AppContext&, const QStringList& a) {
        mainWindow()->FindClientRow(drive::arg(a, 0));
        return QString();
    };
    r.procedures["ShowLiveRates"] = [mainWindow](AppContext&, const QStringList&) {
        mainWindow()->ShowLiveRates();
        return QString();
    };
    r.procedures["ShowTradeInfo"] = [mainWindow](AppContext&, const QStringList&) {
        mainWindow()->ShowTradeInfo();
        return QString();
    };
    RegisterWatchAndCustomView(r);
}

// The watch window (modeless) and the column-model editor.
void RegisterWatchAndCustomView(DriveRegistry& r) {
    // The countdown runs the same "Show" as the main window: on the open main window, which
    // refuses a start while its own cycle runs; without one, the cycle as the procedure runs it.
    const DriveRegistry::Procedure show = r.procedures.value(QStringLiteral("Command1_Click"));
    auto watch = [show](AppContext& c) {
        auto* w = SingleInstance<WatchWindow>(c);
        w->refreshCycle = [show, &c] { show(c, {}); };
        return w;
    };
    r.windows["WATCH_WINDOW"] = {
        [watch](AppContext& c) -> QWidget* { return watch(c); }, false, {}, "m_watchwindow"};
    // Its public procedures, on the loaded window (loading it when it is not).
    r.procedures["Show_Data"] = [watch](AppContext& c, const QStringList&) {
        watch(c)->Show_Data();
        return QString();
    };
    // The main window has totals procedures of the same names: the watch window's answer while
    // it is open, the main window's otherwise (as registered before this).
    const auto watchOpen = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WatchWindow*>(w) && w->isVisible()) return true;
        return false;
    };
    for (const QString& name :
         {QStringLiteral("ShowGridTotal"), QStringLiteral("ShowGridTotal_1")}) {
        const DriveRegistry::Procedure mainOne = r.procedures.value(name);
        const bool first = name == QLatin1String("ShowGridTotal");
        r.procedures[name] = [watch, watchOpen, mainOne, first](AppContext& c,
                                                                const QStringList& a) {
            if (mainOne && !watchOpen() && OpenMainWindow()) return mainOne(c, a);
            WatchWindow* w = watch(c);
            first ? w->ShowGridTotal() : w->ShowGridTotal_1();
            return QString();
        };
    }
    r.procedures["ShowNetPosition"] = [watch](AppContext& c, const QStringList& a) {
        watch(c)->ShowNetPosition(drive::arg(a, 0), a.value(1));  // no symbol: all
        return QString();
    };
    r.procedures["SpreedDiff"] = [watch](AppContext& c, const QStringList& a) {
        watch(c)->SpreedDiff(drive::arg(a, 0));
        return QString();
    };
    r.windows["Custom_View"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<CustomizeViewWindow>(c); },
        true,
        {},
        "m_custom_view"};
}

}  // namespace tv
