// The driver's table for ui/main: its windows by designer name, its procedures by name.

#include <QApplication>
#include <stdexcept>

#include "app_context.h"
#include "closing_rate_entry_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "expiry_alert_window.h"
#include "main_window.h"
#include "refresh_cycle.h"
#include "settings.h"

namespace tv {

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
}

}  // namespace tv
