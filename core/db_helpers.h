#pragma once

// The shared database helpers every window and module uses: the error box of error traps, the
// existence probes over the dictionary, and the conversions the database used to do.
// (OraRound and OraFix are in oracle_values.h; they need no database.)

#include <QDate>
#include <QString>
#include <exception>

namespace tv {

class Database;
class Interaction;

// The error box of error traps: the busy cursor goes, the error's description is shown with the
// information icon, title "Error", OK only.
void ShowError(Interaction& ui, const QString& description);
void ShowError(Interaction& ui, const std::exception& error);

// Existence probes. Names are matched as Oracle's dictionary keeps them (upper case):
// TableExists and IndexExists take the name as given (callers pass upper case), ColumnExists
// upper-cases both names. TableExists and ColumnExists look in every schema; IndexExists in the
// given owner; PackageExists only among SYSADM's packages.
bool TableExists(Database& db, const QString& tableName);
bool ColumnExists(Database& db, const QString& tableName, const QString& columnName);
bool IndexExists(Database& db, const QString& indexName, const QString& owner);
bool PackageExists(Database& db, const QString& packageName);

// "dd-mm-yyyy" to a date, as Oracle's to_date with that mask reads it (31-02-2010 fails with
// DbError).
QDate ToOraDate(const QString& dateText);

// The next value of the sequence SYSDBSEQUENCE.
qint64 GetNextSequence(Database& db);

}  // namespace tv
