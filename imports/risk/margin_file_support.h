#pragma once

#include "oracle_values.h"

// What the daily-margin, exposure-percentage, stock holding, client-margin and ledger imports
// share (besides reading a text file a line at a time, import_text_file.h): binding a number
// as a column of its declared type would keep it, and the error that names the file and line.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

#include "database.h"
#include "field_reader.h"
#include "import_error.h"
#include "record_layout.h"

namespace tv {

// A failure of an import, named by its file and, where there is one, its line (from 1); a
// workbook names its row instead. Worded as the field reader words its refusals:
// "FILE line N: REASON".
class ImportFileError : public ImportError {
  public:
    ImportFileError(const QString& file, int line, const QString& reason,
                    const QString& unit = QStringLiteral("line"));
};

// The description of a failure, as the error box shows it.
QString FailureText(const std::exception& error);

// Runs the work of one line of a file; a failure that does not name the file already becomes an
// ImportFileError naming the file and the line.
template <class Work>
void AtLine(const QString& file, int line, Work&& work,
            const QString& unit = QStringLiteral("line")) {
    try {
        work();
    } catch (const ImportError&) {
        throw;
    } catch (const std::exception& e) {
        throw ImportFileError(file, line, FailureText(e), unit);
    }
}

// A number already held (read from the database) bound for a NUMBER column; throws ImportError
// naming the column when the column cannot keep it.
QVariant ColumnNumber(const ColumnInfo& column, double value);

// A message of the system's about a file it cannot read (missing, a folder, a FIFO...) with the
// file's name and what is wrong with it after it: "Invalid File: /in/x is a directory, not a
// file". An empty path leaves the message as it stands.
QString MissingFileText(const QString& message, const QString& path,
                        const QString& separator = QStringLiteral(": "));

// The date masks of a date text left to the database's default format.
const QStringList& DefaultDateMasks();

// The declared columns of a SYSADM table by name; throws DbError when the table is missing.
QMap<QString, ColumnInfo> TableColumns(Database& db, const QString& table);

}  // namespace tv
