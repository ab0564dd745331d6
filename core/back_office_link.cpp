#include "back_office_link.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

#include "back_office_files.h"
#include "database.h"
#include "figure_text.h"
#include "oracle_functions.h"
#include "schema_columns.h"
#include "text_lines.h"

namespace tv {

namespace {
// How a value past the bound of a back office's values is told.
const QString kPastTheBound =
    QStringLiteral(", the most a value read from a back office may hold");
}  // namespace

bool IsSchemaName(const QString& name) {
    static const QStringList schemas = {QStringLiteral("SYSTEM"), QStringLiteral("SYSADM"),
                                        QStringLiteral("TEMP"), QStringLiteral("MAIN")};
    return schemas.contains(name.trimmed(), Qt::CaseInsensitive);
}

QString BackOfficeLinkName(const SettingsGlobals& settings, BackOffice backOffice) {
    switch (backOffice) {
        case BackOffice::Currency:
            return settings.CurrLink;
        case BackOffice::Pro:
            return settings.ProCurrLink;
        case BackOffice::FxData:
            return kFxDataLink;
    }
    return {};
}

QString OpenBackOfficeLink(Database& db, const QString& linkName) {
    const QString name = linkName.trimmed().toUpper();
    if (name.isEmpty())
        throw DbError(QStringLiteral(
            "No back-office database link is set (the link name in the system parameters is "
            "empty)."));
    // The name is built into statement text, so it must be a plain identifier.
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Z][A-Z0-9_$#]{0,29}$)"));
    if (!identifier.match(name).hasMatch())
        throw DbError(QStringLiteral("The back-office database link name \"%1\" is not a valid "
                                     "link name.")
                          .arg(linkName));
    if (db.inTransaction() &&
        !db.hasRow(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE UPPER(name) = ?"),
                   {name}))
        throw DbError(QStringLiteral("The back-office database link %1 must be opened before the "
                                     "transaction begins.")
                          .arg(name));
    db.attachLink(name);
    return name;
}

QString BackOfficeRefusalWords(int code, const QString& databaseText, const QString& file) {
    const auto present = [&file](const char* suffix) {
        return QFileInfo::exists(file + QLatin1String(suffix));
    };
    switch (code & 0xff) {
        case SQLITE_TOOBIG:
            return QStringLiteral("it holds a value longer than the most a value read from a back "
                                  "office may hold");
        case SQLITE_ERROR: {
            static const QRegularExpression unsafe(QStringLiteral(R"(^unsafe use of (\w+)\(\))"));
            const QRegularExpressionMatch m = unsafe.match(databaseText);
            if (!m.hasMatch()) return {};
            return QStringLiteral("a view or trigger of its schema calls %1, which the program "
                                  "does not let a back office's schema call")
                .arg(m.captured(1).toUpper());
        }
        case SQLITE_READONLY:
            if (present("-journal"))
                return QStringLiteral("its journal %1-journal holds a write that its owner's "
                                      "program left unfinished, which only that program may "
                                      "finish: open the back office there first")
                    .arg(file);
            return QStringLiteral("its owner's program left a write unfinished (%1), which only "
                                  "that program may finish: open the back office there first")
                .arg(databaseText);
        case SQLITE_IOERR:
        case SQLITE_CORRUPT: {
            // SQLite tells a read that failed with EIO as a damaged file: the read, noted as it
            // failed, says what it was. Without a note of this back office's file the error is
            // another file's (the program's own database, in a join).
            const QString unread = TakeFailedReadOf(file);
            if (unread.isEmpty()) return {};
            return QStringLiteral("%1, an error of the disk it is on").arg(unread);
        }
        case SQLITE_CANTOPEN:
            if (present("-wal") && !present("-shm"))
                return QStringLiteral("its write-ahead log %1-wal lies there without its "
                                      "shared-memory file %1-shm, which only its owner's program "
                                      "makes: open the back office there first")
                    .arg(file);
            return QStringLiteral("its database or a file beside it cannot be opened (%1)")
                .arg(databaseText);
        default:
            return {};
    }
}

BoundBackOfficeValues::BoundBackOfficeValues(Database& db, int bytes) {
    const QVariant handle = db.connection().driver()->handle();
    auto* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    raw_ = raw;
    was_ = sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, -1);
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, std::min(was_, bytes));
}

BoundBackOfficeValues::~BoundBackOfficeValues() {
    sqlite3_limit(static_cast<sqlite3*>(raw_), SQLITE_LIMIT_LENGTH, was_);
}

namespace {

// A refusal of a value past the bound, in SQLite's words (the reader of a statement words it, as
// it knows the bound it set).
bool pastTheBound(const DbError& e) {
    return e.message() == QLatin1String(sqlite3_errstr(SQLITE_TOOBIG));
}

// A value as the layout reads it, from the bytes the back office keeps: a whole number as its
// digits (read exactly, as a file writes it), a real as it is, a text as its UTF-8 spells it,
// NULL as NULL. `why` says why it is no value (past the bound, not UTF-8): its cell then holds
// only the start of it, for the message.
QVariant cellOf(const RowCursor& rows, int i, QString* why) {
    if (rows.isNull(i)) return {};
    if (rows.isReal(i)) return rows.number(i);
    if (rows.isBlob(i)) {
        *why = QStringLiteral("is binary data");
        return {};
    }
    const QByteArrayView bytes = rows.text(i);
    if (bytes.size() > kBackOfficeValueBytes) {
        *why = QStringLiteral("is longer than %1 bytes%2")
                   .arg(kBackOfficeValueBytes)
                   .arg(kPastTheBound);
        return QString::fromUtf8(bytes.first(256));
    }
    if (!IsUtf8(bytes.data(), bytes.size())) {
        *why = QStringLiteral("is not UTF-8 text");
        return QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 256)));
    }
    return QString::fromUtf8(bytes);
}

// The far table whose values pass the bound and the columns that give them, looked for column by
// column: the first table with any. A view that makes every column at once gives them all.
// Empty when none does (a value the statement made of several).
std::pair<QString, QStringList> columnsPastTheBound(Database& db, const BackOfficeRows& rows) {
    // Each value alone is held to the bound of a value.
    const BoundBackOfficeValues bound(db, kBackOfficeValueBytes);
    for (const auto& [table, columns] : rows.reads) {
        QStringList past;
        for (const QString& column : columns) {
            try {
                RowCursor cursor(db, QStringLiteral("SELECT %1 FROM %2").arg(column, table));
                while (cursor.next()) {
                }
            } catch (const DbError& e) {
                db.rethrowWhatInterrupted();
                if (pastTheBound(e)) past << column;
            }
        }
        if (!past.isEmpty()) return {table, past};
    }
    return {};
}

bool declares(const RecordLayout& layout, int position) {
    for (const LayoutField& f : layout.fields())
        if (f.position == position) return true;
    return false;
}

QString fieldAt(const RecordLayout& layout, int position) {
    for (const LayoutField& f : layout.fields())
        if (f.position == position) return f.name;
    return {};
}

}  // namespace

void ReadBackOfficeRows(Database& db, const BackOfficeRows& rows,
                        const std::function<void(const Record&)>& take) {
    const QString source =
        QStringLiteral("the back office of link %1, table %2").arg(rows.link, rows.table);
    const BoundBackOfficeValues bound(db, kBackOfficeStatementBytes);
    qint64 row = 0;
    try {
        // Read from SQLite's own bytes: a driver's conversion would read a text that is not
        // UTF-8 with replacement characters, and stop at a failed step as at the last row.
        RowCursor cursor(db, rows.sql, rows.binds);
        const int width = cursor.columnCount();
        while (cursor.next()) {
            ++row;
            QVariantList cells;
            cells.reserve(width);
            int refusedAt = -1;
            QString refusal;
            for (int i = 0; i < width; ++i) {
                QString why;
                cells << cellOf(cursor, i, &why);
                if (!why.isEmpty() && refusedAt < 0 && declares(*rows.layout, i)) {
                    refusedAt = i;
                    refusal = why;
                }
            }
            const FieldLine line(source, row, cells, QStringLiteral("row"));
            if (refusedAt >= 0)
                line.refuseField(refusedAt, fieldAt(*rows.layout, refusedAt), refusal);
            take(Record(*rows.layout, line));
        }
    } catch (const FieldError& e) {
        throw DbError(e.message());
    } catch (const DbError& e) {
        db.rethrowWhatInterrupted();
        if (!pastTheBound(e)) throw;
        const auto [table, columns] = columnsPastTheBound(db, rows);
        if (table.isEmpty())
            throw DbError(QStringLiteral("The back office of link %1 is not read: a value or row "
                                         "made of its table %2 is longer than %3 bytes, the most "
                                         "a statement over a back office may make.")
                              .arg(rows.link, rows.table)
                              .arg(kBackOfficeStatementBytes),
                          e.sql());
        throw DbError(QStringLiteral("The back office of link %1 is not read: its table %2, "
                                     "%3, holds a value longer than %4 bytes%5.")
                          .arg(rows.link, QString(table).section(QLatin1Char('@'), 0, 0),
                               (columns.size() == 1 ? QStringLiteral("column ")
                                                    : QStringLiteral("one of the columns ")) +
                                   columns.join(QStringLiteral(", ")))
                          .arg(kBackOfficeValueBytes)
                          .arg(kPastTheBound),
                      e.sql());
    }
}

const QStringList& BackOfficeDateMasks() {
    static const QStringList masks = {QStringLiteral("YYYY-MM-DD"),
                                      QStringLiteral("YYYY-MM-DD HH24:MI:SS"),
                                      QStringLiteral("DD-MM-YYYY"), QStringLiteral("DD-MON-YYYY"),
                                      QStringLiteral("DD-MM-YYYY HH24:MI:SS")};
    return masks;
}

LayoutField BackOfficeDateField(int position, const QString& name, LayoutBlank blank) {
    return DateField(position, name, BackOfficeDateMasks(), blank);
}

LayoutField BackOfficeKeyField(int position, const QString& name, const LayoutColumn& column) {
    LayoutField f =
        column.column.isEmpty() ? KeyField(position, name) : KeyField(position, name, column);
    f.blank = LayoutBlank::Null;
    return f;
}

LayoutField BackOfficeFigureField(int position, const QString& name) {
    return NumberField(position, name, 0, 0, LayoutSign::Any, LayoutBlank::Null);
}

namespace {

// The type a working table declares for a field: its target column's, else its kind's.
QString workingType(const LayoutField& f) {
    if (!f.into.column.isEmpty()) return DeclaredColumn(f.into.table, f.into.column).declaredType;
    switch (f.kind) {
        case LayoutKind::Number:
            if (f.precision == 0) return QStringLiteral("NUMBER");
            return QStringLiteral("NUMBER(%1,%2)").arg(f.precision).arg(f.scale);
        case LayoutKind::Whole:
            return f.precision == 0 ? QStringLiteral("NUMBER")
                                    : QStringLiteral("NUMBER(%1)").arg(f.precision);
        case LayoutKind::Date:
            return QStringLiteral("DATE");
        case LayoutKind::Key:
        case LayoutKind::Text:
        case LayoutKind::OneOf:
            break;
    }
    return QStringLiteral("VARCHAR2(%1)").arg(f.width > 0 ? f.width : 4000);
}

// A name of the program's own for the working table of a far table, not yet taken on the
// connection.
QString workingName(Database& db, const QString& table) {
    QString base = QStringLiteral("TV_FAR_") + table.section(QLatin1Char('.'), -1).toUpper();
    for (QChar& c : base)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || c == u'_')) c = u'_';
    base.truncate(26);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(n);
        if (!db.hasRow(QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE UPPER(name) = ?"),
                       {name}))
            return name;
    }
}

}  // namespace

FarTable::FarTable(Database& db, const QString& link, const QString& table,
                   const RecordLayout& layout, qint64 maxBytes)
    : db_(db), link_(link), table_(table), layout_(&layout) {
    QStringList columns;
    QStringList declared;
    for (qsizetype i = 0; i < layout.fields().size(); ++i) {
        const LayoutField& f = layout.fields()[i];
        if (f.position != i)
            throw std::logic_error(QStringLiteral("far table %1: field %2 out of place")
                                       .arg(table, f.name)
                                       .toStdString());
        const QString column = checkedIdentifier(f.name).toUpper();
        columns << column;
        declared << column + QLatin1Char(' ') + workingType(f);
    }
    name_ = QStringLiteral("temp.") + workingName(db, table);
    db.exec(QStringLiteral("CREATE TABLE %1 (TV_ROW NUMBER, %2)")
                .arg(name_, declared.join(QStringLiteral(", "))));
    qint64 held = 0;
    try {
        const QString far = QStringLiteral("%1@%2").arg(table, link);
        RowCursor insert(db, QStringLiteral("INSERT INTO %1 (TV_ROW,%2) VALUES (?%3)")
                                 .arg(name_, columns.join(QLatin1Char(',')),
                                      QStringLiteral(",?").repeated(columns.size())));
        ReadBackOfficeRows(
            db,
            {link,
             table,
             QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), far),
             {},
             &layout,
             {{far, columns}}},
            [&](const Record& r) {
                QVariantList values{++rows_};
                qint64 size = 8;
                for (const LayoutField& f : layout.fields()) {
                    const QVariant v = r.value(f.name);
                    size += v.typeId() == QMetaType::QString ? v.toString().size() : 8;
                    values << v;
                }
                held += size;
                if (held > maxBytes)
                    throw DbError(QStringLiteral("%1, row %2: its rows come to more than %3 by "
                                                 "this one, the most a pull copies of a back "
                                                 "office's table; nothing of it was taken.")
                                      .arg(source())
                                      .arg(rows_)
                                      .arg(QLocale::c().formattedDataSize(maxBytes)));
                insert.rebind(values);
                insert.next();
            });
    } catch (...) {
        try {
            db.exec(QStringLiteral("DROP TABLE ") + name_);
        } catch (const DbError&) {
            // The table is the connection's own: it goes with the connection.
        }
        throw;
    }
}

FarTable::~FarTable() {
    try {
        db_.exec(QStringLiteral("DROP TABLE ") + name_);
    } catch (const DbError& e) {
        // Inside a transaction the work ends with it: the engine may have rolled the transaction
        // back, and nothing of the work may be written after. Outside one, the table goes with
        // the connection.
        db_.failTransaction(e);
    }
}

void FarTable::requireUnique(const QStringList& keys, const QString& where) const {
    QStringList given;
    QStringList same;
    for (const QString& key : keys) {
        const QString column = checkedIdentifier(key).toUpper();
        given << column + QStringLiteral(" IS NOT NULL");
        same << QStringLiteral("%1 = ?").arg(column);
    }
    if (!where.isEmpty()) given << QStringLiteral("(%1)").arg(where);
    const QString rows = QStringLiteral("FROM %1 WHERE %2").arg(name_, given.join(" AND "));
    const QString keyList = keys.join(QLatin1Char(','));
    // The first key given twice, by the row that gives it first.
    Rows twice = db_.query(QStringLiteral("SELECT MIN(TV_ROW), %1 %2 GROUP BY %1 HAVING "
                                          "COUNT(*) > 1 ORDER BY 1")
                               .arg(keyList, rows));
    if (!twice.next()) return;
    const qint64 first = twice.value(0).toLongLong();
    QVariantList binds;
    QStringList shown;
    for (int i = 0; i < keys.size(); ++i) {
        binds << twice.value(i + 1);
        shown << QStringLiteral("%1 \"%2\"").arg(keys[i].toUpper(), twice.value(i + 1).toString());
    }
    twice.finish();
    const QVariant second = db_.scalar(QStringLiteral("SELECT MIN(TV_ROW) %1 AND %2 AND TV_ROW > ?")
                                           .arg(rows, same.join(QStringLiteral(" AND "))),
                                       QVariantList(binds) << first);
    throw DbError(QStringLiteral("%1, rows %2 and %3: both give %4, which the table gives "
                                 "once.")
                      .arg(source())
                      .arg(first)
                      .arg(second.toLongLong())
                      .arg(shown.join(QStringLiteral(", "))));
}

QString FarTable::source() const {
    return QStringLiteral("the back office of link %1, table %2").arg(link_, table_);
}

void FarTable::refuse(const QString& what, const QString& shown, const QString& why) const {
    throw DbError(QStringLiteral("%1, %2: %3").arg(source(), what, RefusedFieldText(shown, why)));
}

QVariant FarTable::figure(const QVariant& value, const QString& what,
                          const LayoutColumn& target) const {
    if (value.isNull()) return {};
    const ColumnInfo& c = DeclaredColumn(target.table, target.column);
    switch (value.typeId()) {
        case QMetaType::Double: {
            const FieldReading<double> r = CheckNumber(value.toDouble(), c.precision, c.scale);
            if (!r) refuse(what, figureCellText(value), r.why);
            return *r.value;
        }
        case QMetaType::Int:
        case QMetaType::LongLong: {
            // A whole number is kept as it is; a double would cut it to 53 bits.
            const QString text = QString::number(value.toLongLong());
            const FieldReading<QVariant> r = ReadFigureText(text, c.precision, c.scale);
            if (!r) refuse(what, text, r.why);
            return value.toLongLong();
        }
        default: {
            // A sum written out in decimal.
            const FieldReading<QVariant> r = ReadFigureText(value.toString(), c.precision, c.scale);
            if (!r) refuse(what, value.toString(), r.blank ? QStringLiteral("is empty") : r.why);
            return *r.value;
        }
    }
}

void FarTable::rethrow(const DbError& error) const {
    db_.rethrowWhatInterrupted();
    // The program's exact SUM refuses a sum it cannot keep; the engine's own says only this.
    const bool unkept = error.message().endsWith(QLatin1String(kSumNotKept));
    if (!unkept && error.message() != QLatin1String("integer overflow")) throw error;
    // Only whole numbers overflow, and only where the magnitudes of a column's whole numbers
    // together reach 2^63.
    QStringList past;
    for (const LayoutField& f : layout_->fields()) {
        if (f.kind != LayoutKind::Number && f.kind != LayoutKind::Whole) continue;
        const double magnitude =
            db_.scalar(QStringLiteral("SELECT TOTAL(ABS(%1 * 1.0)) FROM %2 WHERE typeof(%1) = "
                                      "'integer'")
                           .arg(f.name, name_))
                .toDouble();
        if (magnitude >= 9223372036854775807.0) past << f.name;
    }
    // A money sum past its places names no column by its whole numbers: the sum says itself.
    if (past.isEmpty() && unkept)
        throw DbError(QStringLiteral("%1: %2").arg(source(), error.message()), error.sql());
    const QString where = past.isEmpty() ? QString()
                          : past.size() == 1
                              ? QStringLiteral(", column %1").arg(past.front())
                              : QStringLiteral(", columns %1").arg(past.join(QStringLiteral(", ")));
    throw DbError(QStringLiteral("%1%2: its values make a sum larger than a whole number of 64 "
                                 "bits holds")
                      .arg(source(), where),
                  error.sql());
}

}  // namespace tv
