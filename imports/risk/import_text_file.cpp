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

QString LineMessage(const QString& path, int lineNumber, const QString& what) {
    return QStringLiteral("%1, line %2: %3").arg(path).arg(lineNumber).arg(what);
}

QStringList SplitImportLine(const QString& line, QChar separator, int needed, const QString& path,
                            int lineNumber) {
    const QStringList fields = line.split(separator);
    if (fields.size() < needed)
        throw ImportError(
            LineMessage(path, lineNumber,
                        QStringLiteral("%1 field(s) separated by '%2' are needed, the line has %3.")
                            .arg(needed)
                            .arg(separator)
                            .arg(fields.size())));
    return fields;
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

void TextWidths::check(const QString& column, const QString& value, const QString& path,
                       int lineNumber) const {
    const int w = width(column);
    if (w > 0 && value.size() > w)
        throw ImportError(LineMessage(path, lineNumber,
                                      QStringLiteral("%1 is longer than the %2 characters of %3.")
                                          .arg(QuotedField(value))
                                          .arg(w)
                                          .arg(column)));
}

double LeadingNumberField(const QString& field, const QString& what, const QString& path,
                          int lineNumber) {
    if (field.trimmed().isEmpty()) return 0;
    try {
        if (const auto n = LeadingNumberOf(field)) return *n;
    } catch (const std::range_error&) {
        throw ImportError(LineMessage(
            path, lineNumber,
            QStringLiteral("the %1 %2 is too large for a number.").arg(what, QuotedField(field))));
    }
    throw ImportError(
        LineMessage(path, lineNumber,
                    QStringLiteral("the %1 %2 is not a number.").arg(what, QuotedField(field))));
}

}  // namespace tv
