/*
 * Checks values against a table's column limits, shows errors to the operator, looks up catalogue
 * objects, parses dates and reserves sequence values. ColumnLimits reads a table's columns once,
 * at construction. fit then checks values before they are bound and returns them with doubles put
 * in their stored form. checkStored instead queries rows already in the table. Every refusal
 * throws DbError with the field cut down and quoted, and ShowError turns DbError, ImportError or
 * any other exception into a message box.
 */
#include "db_helpers.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>

#include "database.h"
#include "import_error.h"
#include "interaction.h"
#include "oracle_number.h"
#include "oracle_values.h"

namespace tv {

// Texts over 80 characters keep their first 80 followed by "...", so a refusal message stays
// readable.
QString CutField(const QString& text) {
    constexpr int kShown = 80;
    // Control characters written out: a NUL kept in an exception's text would end its what().
    return VisibleText(text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("..."));
}

// The single quotes show where the cut field starts and ends, so leading or trailing spaces are
// visible.
QString QuotedField(const QString& text) {
    return QLatin1Char('\'') + CutField(text) + QLatin1Char('\'');
}

// Only columns with a declared length or a NUMBER, FLOAT or INTEGER base type are kept, keyed by
// upper-case name. order_ keeps them in the order columns() returns, which sets the order
// checkStored reports in. An empty column list throws, rather than giving a limiter that passes
// everything.
ColumnLimits::ColumnLimits(Database& db, const QString& schema, const QString& table)
    : table_(checkedIdentifier(schema) + QLatin1Char('.') + checkedIdentifier(table)) {
    const QList<ColumnInfo> columns = db.columns(schema, table);
    if (columns.isEmpty())
        throw DbError(QStringLiteral("table or view does not exist: %1").arg(table_));
    for (const ColumnInfo& c : columns) {
        const QString type = c.baseType.toUpper();
        const bool number = type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT") ||
                            type == QLatin1String("INTEGER");
        if (c.length > 0 || number) {
            limited_.insert(c.name.toUpper(), c);
            order_ << c.name.toUpper();
        }
    }
}

// The actual size is counted by CharacterCount, the same measure fit compares with.
void ColumnLimits::refuseText(const QString& column, int width, const QString& text) const {
    throw DbError(QStringLiteral("value too large for column %1.%2 (actual: %3, maximum: %4): %5")
                      .arg(table_, column)
                      .arg(CharacterCount(text))
                      .arg(width)
                      .arg(QuotedField(text)));
}

void ColumnLimits::refuseNumber(const QString& column, const QString& value) const {
    throw DbError(QStringLiteral("value larger than the precision of column %1.%2 %3: %4")
                      .arg(table_, column, limited_.value(column).declaredType, value));
}

namespace {
// The first magnitude a number column cannot keep: 10^(p-s) for NUMBER(p,s), and the database's
// own limit of 10^126 for a NUMBER without a precision.
double numberLimit(const ColumnInfo& c) {
    // For NUMBER(5,2) the limit is 10^3 = 1000, so 999.99 fits and 1000 does not.
    return c.precision > 0 ? std::pow(10.0, c.precision - c.scale) : 1e126;
}
bool beyondPrecision(const ColumnInfo& c, double value) {
    // NaN and infinities always count as beyond, whatever the column.
    if (!std::isfinite(value)) return true;
    // The value goes through RoundedToScale at the column's scale first, so the test is on the
    // value as stored rather than as given.
    return std::fabs(RoundedToScale(value, c.scale)) >= numberLimit(c);
}
// A number as a refusal quotes it: every digit of a double (12345678901234.56), a whole number
// as it stands.
QString figureOf(const QVariant& value) {
    if (value.typeId() != QMetaType::Double) return value.toString();
    // When fromDoubleDigits gives no figure, numberText writes the double instead.
    const auto figure = OraNumber::fromDoubleDigits(value.toDouble());
    return figure ? QString::fromStdString(figure->text()) : numberText(value.toDouble());
}
// A value that is a whole number of 64 bits, which a double would cut to its 53 bits.
bool isWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        case QMetaType::ULongLong:
            // An unsigned value above the largest qint64 is left to the double path, since
            // toLongLong would wrap it negative.
            return v.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
        default:
            return false;
    }
}
// Whether a whole number passes 10^(p-s), worked in whole numbers.
bool wholeBeyondPrecision(const ColumnInfo& c, qint64 value) {
    const int digits = c.precision - c.scale;
    // Without a precision the limit is 10^126, and with 19 or more digits it is at least 10^19; no
    // qint64 reaches either, and 10^19 would overflow the loop below.
    if (c.precision <= 0 || digits > 18) return false;
    qint64 limit = 1;
    for (int k = 0; k < digits; ++k) limit *= 10;
    // For NUMBER(5,2), digits is 3 and the limit is 1000: 999 and -999 pass, 1000 and -1000 are
    // refused.
    return value >= limit || value <= -limit;
}
}  // namespace

qsizetype CharacterCount(QStringView text) {
    qsizetype n = text.size();
    // A high surrogate followed by a low one counts as one character, so an emoji held in two
    // UTF-16 units counts 1; a lone surrogate still counts 1.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) --n, ++i;
    return n;
}

// Values pair with columns by position. Values past the end of columns, nulls, and columns without
// a kept limit come back unchanged. Only strings are measured against a length. The result has the
// size of values.
QVariantList ColumnLimits::fit(const QStringList& columns, const QVariantList& values) const {
    QVariantList kept = values;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.isNull()) continue;
        const QString column = columns.at(i).toUpper();
        const auto found = limited_.constFind(column);
        if (found == limited_.cend()) continue;
        if (v.typeId() == QMetaType::QString) {
            if (found->length > 0 && CharacterCount(v.toString()) > found->length)
                refuseText(column, found->length, v.toString());
        } else if (found->length == 0 && found->scale >= 0 && isWholeNumber(v)) {
            // Kept as it is: rounding to a scale of 0 or more leaves a whole number whole.
            const qint64 number = v.toLongLong();
            if (wholeBeyondPrecision(*found, number))
                refuseNumber(column, QString::number(number));
        } else if (found->length == 0 && v.canConvert<double>() && v.typeId() != QMetaType::QDate &&
                   v.typeId() != QMetaType::QDateTime) {
            // Dates and date-times are kept out of this branch even though they can convert to
            // double.
            const double number = v.toDouble();
            if (beyondPrecision(*found, number)) refuseNumber(column, figureOf(number));
            // refuseNumber throws, so only accepted values get here. With a precision, the value
            // is rounded to the scale. Without one, magnitudes under 1e-130 become 0 and all
            // others stay. Only a changed value is written back, so an unchanged QVariant keeps
            // its type.
            const double stored = found->precision > 0 ? RoundedToScale(number, found->scale)
                                  : std::fabs(number) < 1e-130 ? 0.0
                                                               : number;
            if (stored != number) kept[i] = stored;
        }
    }
    return kept;
}

// Throws for the first row that matches `where` (with `binds`) and has any limited column beyond
// its limit. The rowNames columns identify that row in the message.
void ColumnLimits::checkStored(Database& db, const QString& where, const QVariantList& binds,
                               const QStringList& rowNames) const {
    // One pass over the rows: each column and whether it passes its limit, for the first row
    // that passes any.
    QStringList selected, beyond;
    for (const QString& name : rowNames) selected << checkedIdentifier(name);
    for (const QString& name : order_) {
        const ColumnInfo& c = limited_[name];
        const QString column = checkedIdentifier(name);
        // Each limited column adds its value and its condition as a flag. With rowNames {ID}, NAME
        // of length 20 and QTY NUMBER(5,2): SELECT ID,NAME,(LENGTH(NAME) > 20),QTY,(ABS(QTY) >=
        // 1000).
        beyond << (c.length > 0
                       ? QStringLiteral("LENGTH(%1) > %2").arg(column).arg(c.length)
                       : QStringLiteral("ABS(%1) >= %2").arg(column, numberText(numberLimit(c))));
        selected << column << QStringLiteral("(%1)").arg(beyond.last());
    }
    // With no limited columns nothing can be beyond, so no query is run.
    if (beyond.isEmpty()) return;
    Rows q = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE (%3) AND (%4) LIMIT 1")
                          .arg(selected.join(QLatin1Char(',')), table_, where,
                               beyond.join(QStringLiteral(" OR "))),
                      binds);
    if (!q.next()) return;
    QStringList row;
    for (int i = 0; i < rowNames.size(); ++i)
        row << QStringLiteral("%1 %2").arg(rowNames.at(i), QuotedField(q.value(i).toString()));
    // The rowNames values fill the first slots, and each column of order_ then takes two, its
    // value at `column` and its flag at `column + 1`. In the example ID is at 0, NAME at 1 and 2,
    // and QTY at 3 and 4.
    int at = int(rowNames.size());
    for (const QString& name : order_) {
        const int column = at;
        at += 2;
        if (q.value(column + 1).toInt() != 1) continue;
        const QVariant value = q.value(column);
        // The refusal ends the walk, so only the first flagged column in order_ is reported.
        q.finish();
        try {
            // refuseText throws, so a text column never reaches refuseNumber.
            if (limited_[name].length > 0)
                refuseText(name, limited_[name].length, value.toString());
            refuseNumber(name, figureOf(value));
        } catch (const DbError& e) {
            // Without rowNames there is no row to describe, so the refusal is rethrown as it is.
            if (row.isEmpty()) throw;
            throw DbError(QStringLiteral("%1 (the row of %2)")
                              .arg(e.message(), row.join(QStringLiteral(", "))));
        }
    }
}

// The busy state is cleared before a message titled Error, with an information icon and one OK
// button.
void ShowError(Interaction& ui, const QString& description) {
    ui.setBusy(false);
    ui.message(description, QStringLiteral("Error"), Icon::Information, Buttons::Ok);
}

// DbError and ImportError are shown by message(); any other exception by what(), read as UTF-8.
void ShowError(Interaction& ui, const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        ShowError(ui, db->message());
    else if (const auto* import = dynamic_cast<const ImportError*>(&error))
        ShowError(ui, import->message());
    else
        ShowError(ui, QString::fromStdString(error.what()));
}

// The name is matched exactly as given, under any owner; unlike ColumnExists, it is not
// upper-cased.
bool TableExists(Database& db, const QString& tableName) {
    return db.hasRow(QStringLiteral("select table_name from dba_tables where table_name=?"),
                     {tableName});
}

bool ColumnExists(Database& db, const QString& tableName, const QString& columnName) {
    return db.hasRow(QStringLiteral("select column_name from dba_tab_columns where "
                                    "table_name=? and column_name=?"),
                     {tableName.toUpper(), columnName.toUpper()});
}

bool IndexExists(Database& db, const QString& indexName, const QString& owner) {
    return db.hasRow(QStringLiteral("select index_name from dba_indexes where index_name=? and "
                                    "owner=?"),
                     {indexName, owner});
}

// Only packages owned by SYSADM count.
bool PackageExists(Database& db, const QString& packageName) {
    return db.hasRow(QStringLiteral("select * from dba_objects where object_name = ? and "
                                    "object_type = 'PACKAGE' AND OWNER='SYSADM'"),
                     {packageName});
}

// Only the date of the parse is kept; a text that does not fit the mask throws DbError quoting it.
QDate ToOraDate(const QString& dateText) {
    const auto dt = parseDateMask(dateText, QStringLiteral("dd-mm-yyyy"));
    if (!dt)
        throw DbError(
            QStringLiteral("not a valid date for the format dd-mm-yyyy: '%1'").arg(dateText));
    return dt->date();
}

qint64 GetNextSequence(Database& db) {
    return db.nextSequence(QStringLiteral("SYSDBSEQUENCE"));
}

// With LASTVAL 100, INCREMENT_BY 1 and count 5, LASTVAL becomes 105 and the block starts at 105 -
// 1*4 = 101, so it covers 101 to 105. With count 0 or less nothing advances, and the result is
// LASTVAL + step, 101 here, which is where the next reservation would start.
SequenceBlock ReserveSequence(Database& db, const QString& name, qint64 count) {
    const QString table = QStringLiteral("SYSADM.") + QLatin1String(kSequenceTable);
    const QString key = name.toUpper();
    // The advance and the read stand together: no other writer comes between them.
    Transaction tx(db);
    if (count > 0)
        db.exec(QStringLiteral("UPDATE %1 SET LASTVAL = LASTVAL + INCREMENT_BY * ? WHERE NAME = ?")
                    .arg(table),
                {count, key});
    Rows q =
        db.query(QStringLiteral("SELECT LASTVAL, INCREMENT_BY FROM %1 WHERE NAME = ?").arg(table),
                 {key});
    // A missing name throws here; the update before it changed no row.
    if (!q.next()) throw DbError(QStringLiteral("sequence does not exist: ") + key);
    const qint64 last = q.value(0).toLongLong();
    const qint64 step = q.value(1).toLongLong();
    q.finish();
    tx.commit();
    return {count > 0 ? last - step * (count - 1) : last + step, step};
}

}  // namespace tv
