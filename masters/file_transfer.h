#pragma once

// Brought-forward positions and clients moved between databases through comma-separated text
// files (bf_export, bf_import, clnt_export, clnt_import).
//
// Files are Latin-1 text, one record a line, lines ended by CR LF, no header. A field holding a
// comma or a double quote is written in double quotes with its quotes doubled, and the imports
// read such fields, so every value survives the round trip; other fields are written bare.
//
// An export reads another data source of the installation (a name of its [datasources]),
// opened read-only. An import is one transaction: a bad line leaves the database as it was and
// is reported with the file and the line. An import reads only a regular file.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "record_layout.h"

namespace tv {

class Database;
class Interaction;
class InstallationSettings;

// A field as a line carries it.
QString CsvField(const QString& value);
// A line's fields; nullopt when a quoted field is not closed.
std::optional<QStringList> SplitCsvLine(const QString& line);

// The file an export writes: the name as typed when it ends in ".txt" (case counts), otherwise
// the name with ".txt" appended.
QString ExportFileName(const QString& typed);

// The data source `name` of the installation, opened read-only; DbError when the installation
// knows no such data source or it cannot be opened.
std::unique_ptr<Database> OpenExportSource(const InstallationSettings& settings,
                                           const QString& name);

// Called after each line written or imported with the running count.
using TransferProgress = std::function<void(int count)>;
// Offered by the imports between batches of lines (the caller lets the event loop run there);
// false when the import is to end at once, as the program is ending: it then rolls back and
// returns -1 without a message.
using TransferYield = std::function<bool()>;

// The exports' "E&xport": checks the boxes ("Date is Missing!", "Export File is Missing!"),
// writes the file and says "Position Exported Successfully". Errors are shown in the error box,
// and leave an earlier file of that name as it was. Returns the count of lines written, or -1
// when the export did not finish. `source` null: not connected.
int BfExport(Database* source, Interaction& ui, const QString& dateText, const QString& fileText,
             const TransferProgress& progress = {});
int ClntExport(Database* source, Interaction& ui, const QString& fileText,
               const TransferProgress& progress = {});

// bf_import's "&Import": the brought-forward positions of the date replaced by the file's lines,
// after the operator agrees to overwrite rows the date already has. A file without a line is
// refused. Returns the count imported, or -1 when nothing was imported.
// The layouts of the position and client files our own exports write, as the imports read them.
const RecordLayout& BfFileLayout();
const RecordLayout& ClientFileLayout();

int BfImport(Database& db, Interaction& ui, const QString& dateText, const QString& fileText,
             const TransferProgress& progress = {}, const TransferYield& yield = {});

// bf_import's "&Delete" with "Delete Only" ticked: deletes the date's brought-forward positions
// and says "BF Transaction Deleted". False when nothing ran (no date, not ticked, a wrong date).
bool BfDelete(Database& db, Interaction& ui, const QString& dateText, bool deleteOnly);

// clnt_import's "&Import": the file's clients added to PARTYMST; a client code PARTYMST already
// holds (or an earlier line of the file brought) is skipped and the skipped ones are counted to
// the operator. A file without a line is refused. Returns the count added, or -1 when nothing was
// imported.
int ClntImport(Database& db, Interaction& ui, const QString& fileText,
               const TransferProgress& progress = {}, const TransferYield& yield = {});

}  // namespace tv
