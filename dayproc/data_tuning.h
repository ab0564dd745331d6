#pragma once

// Data tuning (window DataTuning): rebuilds the indexes of the trade table and of the two trade
// staging tables in SYSADM and gathers the statistics of the tables the refresh cycle works on.
// Each table's drops and creates stand or fall together; a failure is shown and ends the run.

#include <QString>
#include <QStringList>
#include <functional>

namespace tv {

class Database;
class Interaction;

// The tables analyzed, in order.
QStringList TuningAnalyzedTables();

// Runs the whole tuning; `status` gets "Analyze Table NAME" before each table is analyzed.
// Ends with "Data Analyzed Successfully"; a failure is shown like ShowError instead. True when
// the run completed.
bool RunDataTuning(Database& db, Interaction& ui,
                   const std::function<void(const QString&)>& status = {});

}  // namespace tv
