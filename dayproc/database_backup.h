#pragma once

// The database backup (window backup): a complete copy of each schema file, taken on the shared
// connection while the program works on, into the folder and under the base name the operator
// gives: NAME_1.dat holds the SYSTEM schema, NAME.dat the SYSADM schema, each with a log
// (NAME_1.log, NAME.log) naming the tables and rows copied and ending with the outcome. The
// paths are joined as paths, nothing goes through a shell, and no password is used.

#include <QString>

namespace tv {

class Database;
class Interaction;

struct BackupFiles {
    QString systemDump, systemLog;  // F/N_1.dat, F/N_1.log
    QString sysadmDump, sysadmLog;  // F/N.dat, F/N.log
};
BackupFiles BackupFilesFor(const QString& folder, const QString& name);

// Start: checks the folder, then copies both schemas. A good backup shows nothing; a failure is
// shown (title "Error") and written to that backup's log. True when both copies were made.
bool StartBackup(Database& db, Interaction& ui, const QString& folder, const QString& name);

// View Log: opens NAME.log with the desktop's viewer (xdg-open, found on PATH). True when the
// viewer was started.
bool ViewBackupLog(Interaction& ui, const QString& folder, const QString& name);

}  // namespace tv
