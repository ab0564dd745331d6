#include "margin_file_support.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>

#include "db_helpers.h"
#include "input_file.h"
#include "oracle_values.h"

namespace tv {

namespace {

QString importErrorText(const QString& file, int line, const QString& reason, const QString& unit) {
    return line > 0 ? QStringLiteral("%1 %2 %3: %4").arg(file, unit).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}

// The database's own bound of a NUMBER declared without a precision.
constexpr double kNumberBound = 1e126;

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

QVariant ColumnNumber(const ColumnInfo& column, double value) {
    const FieldReading<double> r = CheckNumber(value, column.precision, column.scale);
    if (!r || std::fabs(*r.value) >= kNumberBound)
        throw ImportError(QStringLiteral("%1: %2 is larger than a %3 column takes")
                              .arg(column.name, numberText(value), columnText(column)));
    return stored(column, *r.value);
}

QString MissingFileText(const QString& message, const QString& path, const QString& separator) {
    if (path.isEmpty()) return message;
    const QString problem = InputFileProblem(path);
    return problem.isEmpty() ? message + separator + path
                             : message + separator + path + QLatin1Char(' ') + problem;
}

const QStringList& DefaultDateMasks() {
    static const QStringList masks = {QStringLiteral("FMDD-MON-RR")};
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
