#pragma once

#include "oracle_values.h"

// What the daily-margin, exposure-percentage, stock holding, client-margin and ledger imports
// share: reading a plain text file as its lines, storing a field (read by the core field reader)
// as a column of its declared type would keep it, and the error that names the file and line.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

#include "database.h"
#include "field_reader.h"
#include "import_error.h"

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

// The lines of a text file in the system's default encoding (Latin-1), as core's ReadTextLines
// gives them: a line ends at CR LF, LF or CR, and a line end at the very end adds no empty line.
// Throws ImportFileError when the file cannot be read or holds a line too long to take.
QStringList ReadTextFileLines(const QString& path);

// Field `i` of `line` as the column of its declared type stores it, the field named by the
// column: a number read by the field reader at the column's precision and scale (an unconstrained
// NUMBER up to the database's own bound), a date read under the first of `dateMasks` that fits
// (a workbook's date cell as it stands) and kept as ISO text, text refused beyond the column's
// width. A blank field is NULL. Throws FieldError naming the file, the line and the field.
QVariant ColumnValue(const FieldLine& line, int i, const ColumnInfo& column,
                     const QStringList& dateMasks = {});
// Field `i` read as a date under the first of `masks` that reads it (a workbook's date cell as it
// stands); nullopt for a blank field. Throws FieldError naming the file, the line and the field.
std::optional<QDate> DateFieldOrBlank(const FieldLine& line, int i, const QString& name,
                                      const QStringList& masks);
// A number field for a NUMBER column, as above; a blank field gives `blank`.
QVariant ColumnNumberField(const FieldLine& line, int i, const ColumnInfo& column,
                           const QVariant& blank);
// A key field (the client, the symbol...) for a text column: the field reader's key, without the
// blanks around it and never empty, refused beyond the column's width.
QString ColumnKey(const FieldLine& line, int i, const ColumnInfo& column);
// A number already held (read from the database) bound for a NUMBER column; throws ImportError
// naming the column when the column cannot keep it.
QVariant ColumnNumber(const ColumnInfo& column, double value);

// A layout that reads its first `read` fields and passes over the rest: a field past them that
// is a number is what a figure written with a decimal comma ("1.000,5") leaves, its later fields
// shifted, and the line is refused rather than read shifted.
void RefuseNumbersPast(const FieldLine& line, qsizetype read);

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
