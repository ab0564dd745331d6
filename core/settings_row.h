#pragma once

// The single settings row SYSADM.PARAMETER: loading it into the settings globals at start-up
// and again when the operator leaves the Parameters window.

#include <QString>
#include <optional>

#include "database.h"
#include "session.h"

namespace tv {

class Database;

// What the settings row puts into the main window besides the globals.
struct MainWindowSettings {
    bool userIdImport = false;           // Check1 "UserID wise Import"
    double mcxDeposit = 0;               // Grid9 row 1
    double ncdexDeposit = 0;             // Grid9 row 2
    std::optional<int> grid1WidthTwips;  // Grid1, SSTab1 and Grid4
};

// The settings row, positioned on it; throws DbError with a clear message when the table has
// no row.
Rows OpenSettingsRow(Database& db);

// Seconds of the refresh countdown for REFTIME minutes: x 60, or x 10 for a firm matching
// "YOT*", rounded half to even.
int RefreshCountdown(double refTimeMinutes, const QString& companyName);

// Start-up's fill-in of the Pro back-office link: when PRO_CURR_LINK is empty it takes
// CURR_LINK.
void ProLinkFillIn(Database& db);

// The row load of start-up: fills session.settings and session.RefTime. Throws DbError when the
// table has no row.
MainWindowSettings LoadSettings(Database& db, Session& session);

// The reload on leaving the Parameters window: the same, except that ProCurrLink and
// BackOffUser keep their start-up values and the deposits and widths are not reloaded.
MainWindowSettings ReloadSettings(Database& db, Session& session);

}  // namespace tv
