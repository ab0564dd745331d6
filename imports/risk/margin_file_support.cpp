#include "margin_file_support.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>
#include <stdexcept>

#include "db_helpers.h"
#include "input_file.h"
#include "oracle_values.h"
#include "text_lines.h"

namespace tv {

namespace {
QString importErrorText(const QString& file, int line, const QString& reason, const QString& unit) {
    return line > 0 ? QStringLiteral("%1, %2 %3: %4").arg(file, unit).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}
}  // namespace

ImportFileError::ImportFileError(const QString& file, int line, const QString& reason,
                                 const QString& unit)
    : std::runtime_error(importErrorText(file, line, reason, unit).toStdString()),
      message_(importErrorText(file, line, reason, unit)) {}

QString FailureText(const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error)) return db->message();
    return QString::fromStdString(error.what());
}

QStringList ReadTextFileLines(const QString& path) {
    QFile file(path);
    if (const QString why = OpenInputFile(file); !why.isEmpty())
        throw ImportFileError(path, 0, QStringLiteral("it %1").arg(why));
    try {
        return ReadTextLines(file);
    } catch (const TextLineError& e) {
        throw ImportFileError(path, static_cast<int>(e.lineNumber()), e.reason());
    }
}

namespace {
// `shown` is the value as the file writes it, for the message.
QVariant numberFor(const ColumnInfo& column, double value, const QString& shown) {
    const auto kept = NumberForColumn(value, column.precision, column.scale);
    if (!kept)
        throw std::invalid_argument(QStringLiteral("%1: %2 is larger than the column allows (%3)")
                                        .arg(column.name, shown, column.declaredType)
                                        .toStdString());
    // A whole number the check has bounded to at most 18 digits is kept as one.
    if (column.precision > 0 && column.precision <= 18 && column.scale == 0)
        return static_cast<qint64>(*kept);
    return *kept;
}
}  // namespace

QVariant ColumnNumber(const ColumnInfo& column, double value) {
    return numberFor(column, value, numberText(value));
}

QVariant ColumnLeadingNumber(const ColumnInfo& column, const QString& text) {
    double value = 0;
    try {
        value = LeadingNumber(text);
    } catch (const std::range_error& e) {
        throw std::invalid_argument(
            QStringLiteral("%1: %2").arg(column.name, QString::fromUtf8(e.what())).toStdString());
    }
    return ColumnNumber(column, value);
}

QVariant ColumnNumberField(const ColumnInfo& column, const QString& text, const QVariant& blank) {
    if (text.trimmed().isEmpty()) return blank;
    bool tooLarge = false;
    const auto value = parseNumber(text, &tooLarge);
    if (!value) {
        throw std::invalid_argument(QStringLiteral("%1: \"%2\" is %3")
                                        .arg(column.name, CutField(text),
                                             tooLarge ? QStringLiteral("too large for a number")
                                                      : QStringLiteral("not a number"))
                                        .toStdString());
    }
    return numberFor(column, *value, QStringLiteral("\"%1\"").arg(CutField(text)));
}

QVariant ColumnValue(const ColumnInfo& column, const QString& text, const QStringList& dateMasks) {
    if (text.isEmpty()) return {};
    const QString type = column.baseType.toUpper();
    if (type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT") ||
        type == QLatin1String("INTEGER")) {
        return ColumnNumberField(column, text, QVariant());
    }
    if (type == QLatin1String("DATE")) {
        for (const QString& mask : dateMasks.isEmpty() ? DefaultDateMasks() : dateMasks)
            if (const auto value = parseDateMask(text.trimmed(), mask)) {
                return value->time() == QTime(0, 0) ? isoDateText(value->date())
                                                    : isoDateTimeText(*value);
            }
        throw std::invalid_argument(QStringLiteral("%1: \"%2\" is not a date")
                                        .arg(column.name, CutField(text))
                                        .toStdString());
    }
    if (column.length > 0 && text.size() > column.length)
        throw std::invalid_argument(QStringLiteral("%1: \"%2\" is longer than %3 characters")
                                        .arg(column.name, CutField(text))
                                        .arg(column.length)
                                        .toStdString());
    return text;
}

const QStringList& DefaultDateMasks() {
    static const QStringList masks = {QStringLiteral("DD-MON-RR")};
    return masks;
}

QMap<QString, ColumnInfo> TableColumns(Database& db, const QString& table) {
    QMap<QString, ColumnInfo> byName;
    for (const ColumnInfo& c : db.columns(QStringLiteral("SYSADM"), table))
        byName.insert(c.name.toUpper(), c);
    if (byName.isEmpty())
        throw DbError(QStringLiteral("table or view does not exist: SYSADM.%1").arg(table));
    return byName;
}

}  // namespace tv
