#pragma once

#include "oracle_values.h"

// Reading the back office's and the exchanges' text files for the ledger, terminal-id and
// client-margin imports: whole lines, their fields for the field reader, and the widths of the
// text columns they are stored in.

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "database.h"
#include "field_reader.h"
#include "import_error.h"

namespace tv {

// The lines of a text file in the order they stand (core's ReadTextLines: Latin-1, lines ended by
// CR LF, LF or CR; a final line end does not make an empty last line). Throws ImportError when
// the file cannot be read or holds a line too long to take.
QStringList ReadImportLines(const QString& path);

// Line `lineNumber` (from 1) of `path` split at `separator`, verbatim, for the field reader.
FieldLine SplitImportLine(const QString& line, QChar separator, const QString& path,
                          int lineNumber);

// The declared text widths of a table's columns, so that a value the database would refuse for
// its width is refused here, with the line that carries it.
class TextWidths {
  public:
    TextWidths(Database& db, const QString& schema, const QString& table);
    // Refuses field `i` of `line` (named by the column) when `value`, what is stored of it, is
    // too long.
    void check(const FieldLine& line, int i, const QString& column, const QString& value) const;
    // The declared width of a text column, 0 when the column has none.
    int width(const QString& column) const;

  private:
    QList<ColumnInfo> columns_;
};

}  // namespace tv
