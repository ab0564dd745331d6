#pragma once

// The CREATE TABLE statements of the tables the schema upgrade run makes when they are missing:
// settings and summary tables, net positions, the currency SPAN parameter table in SYSTEM, and
// the staging tables of the trade files and rate logs. Columns that the run adds later stand in
// its ALTER steps, not here, so a table built from nothing gets them in step order.

#include <QString>
#include <QStringList>

namespace tv {

// The statement that creates `table`: "PARAMETER", "NETPOS", "TRNSE", ... ("SYSADM." may stand
// before the name) or "SYSTEM.CUREPCAT$_PARAM_FILE". Names are matched without regard to case.
// Throws DbError for a table the run does not create.
QString CreateTableStatement(const QString& table);

// The qualified names of every table CreateTableStatement knows, in the run's order.
QStringList SchemaTableNames();

}  // namespace tv
