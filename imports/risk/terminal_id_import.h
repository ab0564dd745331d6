#pragma once

// The terminal-id map SYSADM.COBRANCHFILE, replaced from a terminal-id file (exchange, user id,
// client, record type, station, pro client; comma-separated) or copied from a back office's map
// over its database link. Either way the map is replaced in one transaction: a failure keeps
// the old map.

#include <QString>
#include <functional>

namespace tv {

class Database;
class Interaction;
class RecordLayout;

// The layout of a line of the file.
const RecordLayout& TerminalIdLayout();

// The rows imported from the file. Throws ImportError (file, line) or DbError.
int ImportTerminalIdFile(Database& db, const QString& path,
                         const std::function<void(int rows)>& onRow = {});

// Copies every row of the currency back office's SYSADM.CUBRANCHFILE over `currLink`, or, for
// the Pro back office, of its SYSADM.COBRANCHFILE over `proCurrLink`, each value read as a
// file's field and within its column (FarTable), the exchange and the user id trimmed as the
// file's are. The rows copied; all or none. Throws ImportError or DbError naming the link, the
// table, the row and the field.
int CopyTerminalIdsFromBackOffice(Database& db, bool proBackOffice, const QString& currLink,
                                  const QString& proCurrLink);

// The window's "&Import": "Invalid File" for a missing file, the error box for a failure, "File
// Successfully Imported" when done. True when the map was replaced.
bool RunTerminalIdFileImport(Database& db, Interaction& ui, const QString& path,
                             const std::function<void(int rows)>& onRow = {});

// The window's "Update From BackOffice": the error box for a failure, " Userid Details Updated
// From Back Office " when done. Run answering (RunAnsweringWork), an end the answer throws (the
// program's Exit) passes on unsaid, the map as it was.
bool RunTerminalIdCopy(Database& db, Interaction& ui, bool proBackOffice, const QString& currLink,
                       const QString& proCurrLink);

}  // namespace tv
