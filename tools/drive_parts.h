#pragma once

// Each subsystem registers its windows and public procedures in a file of its own
// (tools/drive_<subsystem>.cpp), called from RegisterSystem.

#include "driver.h"
#include "feed_context.h"

namespace tv {

struct Session;

// The main window's status label as a status line for imports (nothing when it is not open).
StatusLine MainStatusLine();
// The session the procedures run in: when the main window has not started, the firm, today's
// working date and the settings row are loaded as its start-up would.
Session& DriveSession(AppContext& c);

void RegisterMainWindowParts(DriveRegistry& r);  // ui/main beyond start-up: watch window, alerts
void RegisterFeeds(DriveRegistry& r);            // feeds/
void RegisterRisk(DriveRegistry& r);             // risk/
void RegisterRiskImports(DriveRegistry& r);      // imports/risk/
void RegisterEodImports(DriveRegistry& r);       // imports/eod/
void RegisterDayProc(DriveRegistry& r);          // dayproc/
void RegisterReports(DriveRegistry& r);          // reports/
void RegisterMasters(DriveRegistry& r);          // masters/
void RegisterSms(DriveRegistry& r);              // sms/

}  // namespace tv
