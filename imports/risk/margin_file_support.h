#pragma once

#include "oracle_values.h"

// What the daily-margin, exposure-percentage and stock holding imports share: reading a plain
// text file as its lines, the leading number of a field, converting a field's text to what a
// column of its declared type would store, and the error that names the file and line.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

#include "database.h"

namespace tv {

// A failure of an import, named by its file and, where there is one, its line (from 1); a
// workbook names its row instead.
class ImportFileError : public std::runtime_error {
  public:
    ImportFileError(const QString& file, int line, const QString& reason,
                    const QString& unit = QStringLiteral("line"));
    QString message() const { return message_; }

  private:
    QString message_;
};

// The description of a failure, as the error box shows it.
QString FailureText(const std::exception& error);

// Runs the work of one line of a file; a failure becomes an ImportFileError naming the file
// and the line.
template <class Work>
void AtLine(const QString& file, int line, Work&& work,
            const QString& unit = QStringLiteral("line")) {
    try {
        work();
    } catch (const ImportFileError&) {
        throw;
    } catch (const std::exception& e) {
        throw ImportFileError(file, line, FailureText(e), unit);
    }
}

// The lines of a text file in the system's default encoding (Latin-1), as core's ReadTextLines
// gives them: a line ends at CR LF, LF or CR, and a line end at the very end adds no empty line.
// Throws ImportFileError when the file cannot be read or holds a line too long to take.
QStringList ReadTextFileLines(const QString& path);


// A field's text as a column of its declared type stores it: a number is read strictly, rounded
// to the column's scale and refused beyond its precision; a date is read with the first of
// `dateMasks` that fits and kept as ISO text; text is refused beyond the column's length. Empty
// text is NULL. Throws std::invalid_argument naming the column when the text does not convert.
QVariant ColumnValue(const ColumnInfo& column, const QString& text,
                     const QStringList& dateMasks = {});

// A number bound for a NUMBER column: rounded to its scale, refused beyond its precision.
QVariant ColumnNumber(const ColumnInfo& column, double value);
// A field that must be a number wholly (parseNumber: blanks around it allowed), for a NUMBER
// column as above; a blank field gives `blank`. Throws std::invalid_argument naming the column
// and the field's text.
QVariant ColumnNumberField(const ColumnInfo& column, const QString& text, const QVariant& blank);
// The same for the number a field begins with (LeadingNumber's reading); a number beyond the
// largest double throws std::invalid_argument naming the column.
QVariant ColumnLeadingNumber(const ColumnInfo& column, const QString& text);

// The date masks of a date text left to the database's default format.
const QStringList& DefaultDateMasks();

// The declared columns of a SYSADM table by name; throws DbError when the table is missing.
QMap<QString, ColumnInfo> TableColumns(Database& db, const QString& table);

}  // namespace tv
