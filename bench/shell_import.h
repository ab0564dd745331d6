#pragma once

// The reference of the import benchmarks: the SQLite shell's own CSV import of the same file.

#include <QString>

// The seconds the sqlite3 shell takes to import `file` as CSV into `table` of the database file
// `dbFile`, made afresh by `ddl` and removed after. Ends the benchmark when the shell fails or
// the table does not hold `rows` rows after.
double ShellImportSeconds(const QString& dbFile, const QString& ddl, const QString& table,
                          const QString& file, qint64 rows);
