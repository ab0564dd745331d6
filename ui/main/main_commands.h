#pragma once

// The main window's own commands that work on the database or start programs: storing the day's
// client summary, pulling the clients' charges from the back office and starting the companion
// broadcast reader.

#include <QString>
#include <QStringList>
#include <functional>

#include "checked_program.h"

namespace tv {

class Database;
class InstallationSettings;

// Replaces SYSADM.CLIENT_SUMM_PREV by a copy of SYSADM.CLIENT_SUMM (same columns and rows, no
// key). One transaction: when the copy fails the previous one stays.
void StoreClosingData(Database& db);

// Sets each client's NSE, MCX and USE charges and its NSE option charges in SYSADM.PARTYMST
// from the back office's CHRG table over the database link `currLink`, every row of it read as
// a file's fields first (the codes trimmed). A charge for which the back office has no row of
// that client and exchange becomes NULL. Throws DbError when the link cannot be used, a value
// is refused (naming the row and the column), a charge is more than its column keeps, or CHRG
// holds two rows for one client and exchange. Returns the number of clients given charges. Run
// answering (RunAnsweringWork), an end the answer throws (the program's Exit) passes on, nothing
// changed.
int UpdateCharges(Database& db, const QString& currLink);

// The installation setting naming the companion broadcast reader (an absolute path).
inline const QString kBroadcastReaderKey = QStringLiteral("programs/broadcast_reader");

// Starts a checked program detached with its arguments; false when it could not be started.
using ProgramStarter = std::function<bool(const CheckedProgram& program, const QStringList& args)>;
ProgramStarter DetachedStarter();

// Starts the broadcast reader with the argument "live", not waiting for it. Nothing happens
// when the settings name no reader, name a relative path, or the file is missing, nor while the
// settings file is refused (InstallationSettings::refusal) or the reader is one that another
// user owns or may change, or reached through a link (CheckedProgram): then `refused` says why.
// Returns whether a reader was started.
bool StartBroadcastReader(const InstallationSettings& settings, const ProgramStarter& start,
                          QString* refused = nullptr);

}  // namespace tv
