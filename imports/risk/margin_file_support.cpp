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


QVariant ColumnNumber(const ColumnInfo& column, double value) {
    if (column.precision == 0) return value;
    const double v = OraRound(value, column.scale);
    if (std::fabs(v) >= std::pow(10.0, column.precision - column.scale))
        throw std::invalid_argument(QStringLiteral("%1: %2 is larger than the column allows (%3)")
                                        .arg(column.name, numberText(value), column.declaredType)
                                        .toStdString());
    if (column.scale == 0) return static_cast<qint64>(v);
    return v;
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

QVariant ColumnValue(const ColumnInfo& column, const QString& text, const QStringList& dateMasks) {
    if (text.isEmpty()) return {};
    const QString type = column.baseType.toUpper();
    if (type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT") ||
        type == QLatin1String("INTEGER")) {
        const auto value = parseNumber(text);
        if (!value)
            throw std::invalid_argument(QStringLiteral("%1: \"%2\" is not a number")
                                            .arg(column.name, CutField(text))
                                            .toStdString());
        return ColumnNumber(column, *value);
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
