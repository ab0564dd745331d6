#include "margin_file_support.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>

#include "db_helpers.h"
#include "input_file.h"
#include "oracle_values.h"
#include "text_lines.h"

namespace tv {

namespace {

QString importErrorText(const QString& file, int line, const QString& reason, const QString& unit) {
    return line > 0 ? QStringLiteral("%1 %2 %3: %4").arg(file, unit).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}

// The database's own bound of a NUMBER declared without a precision.
constexpr double kNumberBound = 1e126;

bool isNumberColumn(const ColumnInfo& column) {
    const QString type = column.baseType.toUpper();
    return type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT") ||
           type == QLatin1String("INTEGER");
}

// A whole number of at most 18 digits is kept as one, as the database keeps it.
QVariant stored(const ColumnInfo& column, double value) {
    if (column.precision > 0 && column.precision <= kWholeDigits && column.scale == 0)
        return static_cast<qint64>(value);
    return value;
}

QString columnText(const ColumnInfo& column) {
    return column.declaredType.isEmpty() ? column.baseType : column.declaredType;
}

}  // namespace

ImportFileError::ImportFileError(const QString& file, int line, const QString& reason,
                                 const QString& unit)
    : ImportError(importErrorText(file, line, reason, unit)) {}

QString FailureText(const std::exception& error) {
    if (const auto* i = dynamic_cast<const ImportError*>(&error)) return i->message();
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
    const FieldReading<double> r = CheckNumber(value, column.precision, column.scale);
    if (!r || std::fabs(*r.value) >= kNumberBound)
        throw ImportError(QStringLiteral("%1: %2 is larger than a %3 column takes")
                              .arg(column.name, numberText(value), columnText(column)));
    return stored(column, *r.value);
}

QVariant ColumnNumberField(const FieldLine& line, int i, const ColumnInfo& column,
                           const QVariant& blank) {
    const std::optional<double> value =
        line.numberOrBlank(i, column.name, column.precision, column.scale);
    if (!value) return blank;
    if (std::fabs(*value) >= kNumberBound)
        line.refuseField(
            i, column.name,
            QStringLiteral("is larger than a %1 column takes").arg(columnText(column)));
    return stored(column, *value);
}

std::optional<QDate> DateFieldOrBlank(const FieldLine& line, int i, const QString& name,
                                      const QStringList& masks) {
    // A workbook's date cell reads alike under every mask; a text under the first that fits.
    std::optional<FieldError> refused;
    for (const QString& mask : masks) {
        try {
            return line.dateOrBlank(i, name, DateMask(mask));
        } catch (const FieldError& e) {
            if (!refused) refused = e;
        }
    }
    if (refused) throw *refused;
    return line.dateOrBlank(i, name, DateMask(DefaultDateMasks().front()));
}

QVariant ColumnValue(const FieldLine& line, int i, const ColumnInfo& column,
                     const QStringList& dateMasks) {
    if (isNumberColumn(column)) return ColumnNumberField(line, i, column, QVariant());
    if (column.baseType.toUpper() == QLatin1String("DATE")) {
        const std::optional<QDate> date = DateFieldOrBlank(
            line, i, column.name, dateMasks.isEmpty() ? DefaultDateMasks() : dateMasks);
        return date ? QVariant(isoDateText(*date)) : QVariant();
    }
    const QString text = line.text(i, column.name);
    if (text.isEmpty()) return {};
    if (column.length > 0 && text.size() > column.length)
        line.refuseField(i, column.name,
                         QStringLiteral("is longer than %1 characters").arg(column.length));
    return text;
}

QString ColumnKey(const FieldLine& line, int i, const ColumnInfo& column) {
    const QString key = line.key(i, column.name);
    if (column.length > 0 && key.size() > column.length)
        line.refuseField(i, column.name,
                         QStringLiteral("is longer than %1 characters").arg(column.length));
    return key;
}

void RefuseNumbersPast(const FieldLine& line, qsizetype read) {
    for (qsizetype i = read; i < line.size(); ++i) {
        const int at = static_cast<int>(i);
        const QString text = line.text(at, QString::number(at + 1));
        if (ReadNumberText(text))
            line.refuseField(at, QString::number(at + 1),
                             QStringLiteral("is a number past the %1 fields the line is read "
                                            "by, as a figure written with a decimal comma "
                                            "leaves it; its fields would be read shifted")
                                 .arg(read));
    }
}

QString MissingFileText(const QString& message, const QString& path, const QString& separator) {
    if (path.isEmpty()) return message;
    const QString problem = InputFileProblem(path);
    return problem.isEmpty() ? message + separator + path
                             : message + separator + path + QLatin1Char(' ') + problem;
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
