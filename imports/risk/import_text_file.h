#pragma once

#include "oracle_values.h"

// Reading the back office's and the exchanges' text files for the ledger, terminal-id and
// client-margin imports: whole lines, fields, the leading number of a field, and the failures
// that name the file and the line.

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "database.h"
#include "import_error.h"

namespace tv {

// The lines of a text file in the order they stand (core's ReadTextLines: Latin-1, lines ended by
// CR LF, LF or CR; a final line end does not make an empty last line). Throws ImportError when
// the file cannot be read or holds a line too long to take.
QStringList ReadImportLines(const QString& path);

// "FILE, line N: WHAT"
QString LineMessage(const QString& path, int lineNumber, const QString& what);

// The line split at `separator`, verbatim; throws ImportError naming the line when it has fewer
// than `needed` fields.
QStringList SplitImportLine(const QString& line, QChar separator, int needed, const QString& path,
                            int lineNumber);

// A field read as the number it begins with (blanks passed over, LeadingNumber's reading); a
// blank field is 0. A field holding text that does not begin with a number, or a number beyond
// the largest double, throws ImportError naming the file, the line and `what` (the field).
double LeadingNumberField(const QString& field, const QString& what, const QString& path,
                          int lineNumber);

// The declared text widths of a table's columns, so that a value the database would refuse for
// its width is refused here, with the line that carries it.
class TextWidths {
  public:
    TextWidths(Database& db, const QString& schema, const QString& table);
    // Throws ImportError naming the line, the column and the value when `value` is too long.
    void check(const QString& column, const QString& value, const QString& path,
               int lineNumber) const;
    // The declared width of a text column, 0 when the column has none.
    int width(const QString& column) const;

  private:
    QList<ColumnInfo> columns_;
};

}  // namespace tv
