#include "import_text_file.h"

#include <QFile>

#include "db_helpers.h"
#include "input_file.h"
#include "text_lines.h"

namespace tv {

QStringList ReadImportLines(const QString& path) {
    QFile file(path);
    if (const QString why = OpenInputFile(file); !why.isEmpty())
        throw ImportError(QStringLiteral("The file %1 cannot be read: it %2").arg(path, why));
    return ReadTextLines(file);
}

FieldLine SplitImportLine(const QString& line, QChar separator, const QString& path,
                          int lineNumber) {
    return FieldLine(path, lineNumber, line.split(separator));
}

TextWidths::TextWidths(Database& db, const QString& schema, const QString& table)
    : columns_(db.columns(schema, table)) {
    if (columns_.isEmpty())
        throw DbError(QStringLiteral("The table %1.%2 does not exist.").arg(schema, table));
}

int TextWidths::width(const QString& column) const {
    for (const ColumnInfo& c : columns_)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.length;
    return 0;
}

void TextWidths::check(const FieldLine& line, int i, const QString& column,
                       const QString& value) const {
    const int w = width(column);
    if (w > 0 && value.size() > w)
        line.refuseField(
            i, column, QStringLiteral("is longer than the %1 characters of %2").arg(w).arg(column));
}

}  // namespace tv
