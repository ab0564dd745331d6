// The driver's table for ui/main: its windows by designer name, its procedures by name.

#include <QApplication>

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
}

}  // namespace tv
