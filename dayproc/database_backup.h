#pragma once

// The database backup (window backup): a complete copy of each schema file, taken from the
// schema files the shared connection opened while the program works on, into the folder and
// under the base name the operator gives: NAME_1.dat holds the SYSTEM schema, NAME.dat the SYSADM
// schema, each with a log (NAME_1.log, NAME.log) naming the tables and rows copied and ending with
// the outcome. The paths are joined as paths, nothing goes through a shell, and no password is
// used.
//
// The two dumps are one backup: they are written under fresh names beside their own, through the
// descriptors they were made with, and put in place together once both are whole. A record
// (.NAME.backup) names the new files before the first is renamed; a backup killed after it is
// finished by the next backup or View Log of that name, one killed before it leaves the earlier
// pair, and its new files are cleared away then. The record is removed only once the folder has
// been written out to the disk with the pair in place. A link or another's file swapped in at a
// fresh name is never written through, nor put in place.

#include <QString>
#include <QStringList>
#include <functional>

namespace tv {

class Database;
class Interaction;

struct BackupFiles {
    QString systemDump, systemLog;  // F/N_1.dat, F/N_1.log
    QString sysadmDump, sysadmLog;  // F/N.dat, F/N.log
};
BackupFiles BackupFilesFor(const QString& folder, const QString& name);

// Start: checks the folder, then copies both schemas as they stood when it began (what is
// written meanwhile stays in the database, for the next backup). A good backup shows nothing; a
// failure is shown (title "Error") and written to that backup's logs, and the earlier dumps
// stand. True when both copies were made, put in place and written out to the disk. No file is
// exchanged until the record of the new pair is on the disk; a folder that cannot be written out
// at any step after is told.
//
// The copies go in steps of pages, `yield` called before each: it lets the event loop run, and
// throws (WorkStopped) when the backup is to stop. The backup then stops there, as one that
// failed, but says nothing and writes no log: the earlier dumps and logs stand, and no new file
// is left. The program's own connection is not used while the copies are made.
bool StartBackup(Database& db, Interaction& ui, const QString& folder, const QString& name,
                 const std::function<void()>& yield = {});

// View Log: shows NAME.log with the desktop's viewer, /usr/bin/xdg-open, opened and checked as
// the companion programs are (never one found on PATH) and run from what was checked. The log
// must be the operator's own plain file, writable by no one else, with no other name, not a link
// (checked on the descriptor it was opened with); the viewer is handed a copy of what was
// checked, in a folder of the operator's alone. Anything else is refused naming the log and why.
// True when the viewer was started.
bool ViewBackupLog(Interaction& ui, const QString& folder, const QString& name);
// The viewer View Log runs, in place of /usr/bin/xdg-open; only tests set it.
void SetBackupLogViewer(const QString& program);

// Puts in place the pair a killed backup of `name` left recorded, and removes the new files of
// one killed before its record. Never fails: what cannot be finished is left as it stands. The
// record, and every file it names, is followed only when it is the operator's own plain file,
// writable by no one else, with no other name (checked on the descriptor it was opened with,
// without following a link); anything else is left where it stands and named in the lines
// returned, for the operator ("The backup file /b/.n.backup is left as it stands and not used:
// it belongs to another user."). StartBackup and ViewBackupLog show them.
QStringList FinishBackupLeftUndone(const QString& folder, const QString& name);

// The steps of a backup, in order, for a test to stop it at each.
enum class BackupStep {
    SystemDumpWritten,
    SysadmDumpWritten,
    AllWritten,     // dumps and logs written out under their fresh names
    RecordWritten,  // from here the new pair stands
    SystemDumpInPlace,
    SysadmDumpInPlace,
    LogsInPlace,
    RecordRemoved,
};
// Called at each step when set; only tests set it.
void SetBackupStepHook(std::function<void(BackupStep)> hook);
// Called before each write-out to the disk of a backup's folder, or of a dump copied with a
// yield, when set: an error number it returns stands for that write-out's failure. Only tests
// set it.
void SetBackupSyncFault(std::function<int()> fault);

}  // namespace tv
