#pragma once

// The schema upgrade run: brings the schema forward in place by one fixed sequence of steps. Most
// steps probe the dictionary and make one change when the probe finds nothing; a few change
// columns on every run; the column model CUSTOM_VIEW and the package SYSADM.RMSPKG are made
// afresh on every run.

#include <QString>
#include <QStringList>

namespace tv {

class Database;
class Interaction;

struct UpgradeOutcome {
    int steps = 0;        // steps run
    int failedSteps = 0;  // steps in which at least one statement failed
};

// The upgrade run: every step of the fixed sequence in order on db; a failing statement is shown
// with ShowError and passed over; the run goes on. No transaction is opened: every change stands
// on its own, as Oracle's DDL commits at once.
UpgradeOutcome UpdateDatabase(Database& db, Interaction& ui, const QString& companyName);

// The "Start Update" menu action: busy cursor, UpdateDatabase, busy off, then the closing
// message, which says how many steps failed when any did.
void StartUpdate(Database& db, Interaction& ui, const QString& companyName);

// The statements of the run that make a table or add or retype its columns, in step order: what
// the schema's declared column types are read from (schema_columns.h).
QStringList UpgradeColumnStatements();

}  // namespace tv
