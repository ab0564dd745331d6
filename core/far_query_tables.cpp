#include "far_query_tables.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include "back_office_link.h"
#include "database.h"
#include "oracle_dialect.h"
#include "oracle_types.h"
#include "oracle_values.h"
#include "record_layout.h"

namespace tv {

namespace {

sqlite3* handleOf(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    auto* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    return raw;
}

// One of the copy's own statements, run on the connection's handle as written (the far table's
// read goes through the field reader; these only look at its schema and write the working
// table). Its failures are told as the connection tells them.
class OwnStatement {
  public:
    OwnStatement(Database& db, const QString& sql) : db_(db), sql_(sql) {
        const QByteArray text = sql.toUtf8();
        sqlite3* raw = handleOf(db);
        if (sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &st_, nullptr) !=
            SQLITE_OK)
            fail(raw);
    }
    ~OwnStatement() { sqlite3_finalize(st_); }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;

    sqlite3_stmt* get() const { return st_; }
    // The next row; false after the last. A failed step throws.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(sqlite3_db_handle(st_));
        return false;
    }
    void run() {
        while (step()) {
        }
        sqlite3_reset(st_);
    }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, column)));
    }
    // The values of a row of the working table, by place from 1, as their column receives them.
    void bind(int place, const QVariant& value) {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
            case QMetaType::UnknownType:
                rc = sqlite3_bind_null(st_, place);
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(st_, place, value.toDouble());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(st_, place, value.toLongLong());
                break;
            case QMetaType::QDateTime: {
                const QDateTime at = value.toDateTime();
                rc = bindText(place, isoDateTimeText(at.date(), at.time()));
                break;
            }
            default:
                rc = value.isNull() ? sqlite3_bind_null(st_, place)
                                    : bindText(place, value.toString());
                break;
        }
        if (rc != SQLITE_OK) fail(sqlite3_db_handle(st_));
    }

  private:
    int bindText(int place, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        return sqlite3_bind_text64(st_, place, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    [[noreturn]] void fail(sqlite3* raw) const {
        throw db_.failure(sqlite3_extended_errcode(raw), QString::fromUtf8(sqlite3_errmsg(raw)),
                          sql_);
    }

    Database& db_;
    QString sql_;
    sqlite3_stmt* st_ = nullptr;
};

QString quoted(const QString& name) {
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
}

// A far column as its schema declares it.
struct FarColumn {
    QString name;
    QString type;
};

// The far table's name as its link's schema holds it, and its columns (a table's or a view's) in
// their order; no columns when the schema holds no such table.
std::pair<QString, QList<FarColumn>> farColumns(Database& db, const QString& link,
                                                const QString& table) {
    OwnStatement q(db, QStringLiteral("SELECT m.name, p.name, p.type FROM %1.sqlite_master m, "
                                      "pragma_table_info(m.name, '%2') p WHERE m.type IN "
                                      "('table', 'view') AND UPPER(m.name) = UPPER(?1) "
                                      "ORDER BY p.cid")
                           .arg(link, link));
    q.bind(1, table);
    QString named;
    QList<FarColumn> columns;
    while (q.step()) {
        named = q.text(0);
        columns.append({q.text(1), q.text(2)});
    }
    return {named, columns};
}

// A declared type as SQLite's grammar writes one (a name, then one or two numbers in
// parentheses): the working table declares it as it stands; anything else, no type.
QString workingType(const QString& declared) {
    static const QRegularExpression typeName(QStringLiteral(
        R"(^[A-Za-z][A-Za-z0-9_ ]*(\(\s*[+-]?\d+\s*(,\s*[+-]?\d+\s*)?\))?$)"));
    return typeName.match(declared.trimmed()).hasMatch() ? declared.trimmed() : QString();
}

// The length of a column declared CHAR(n) or NCHAR(n) (CHAR alone is CHAR(1)); 0 for any other.
int charLength(const QString& declared) {
    const ColumnInfo c = parseDeclaredType(QString(), declared);
    if (c.baseType != QLatin1String("CHAR") && c.baseType != QLatin1String("NCHAR") &&
        c.baseType != QLatin1String("CHARACTER"))
        return 0;
    return c.length > 0 ? c.length : 1;
}

// The field that reads a far column of that declared type.
LayoutField farField(int position, const FarColumn& c) {
    using oracle_sql::Type;
    const Type type = oracle_sql::declaredType(c.type);
    if (type == Type::Date && oracle_sql::declaredStampDigits(c.type) < 0) {
        LayoutField f = BackOfficeDateField(position, c.name, LayoutBlank::Null);
        f.keepsTime = true;
        return f;
    }
    if (type == Type::Number) return BackOfficeFigureField(position, c.name);
    return TextField(position, c.name, 0, LayoutBlank::Null);
}

// A text without its trailing blanks, as a CHAR compares it.
QString withoutTrailingBlanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ') --n;
    return text.left(n);
}

// Copies the far table `table` of `link`, its columns `columns`, into the working table `into`.
void copyFarTable(Database& db, const QString& link, const QString& table,
                  const QList<FarColumn>& columns, const QString& into) {
    QList<LayoutField> fields;
    QStringList declared, places, names;
    QList<int> chars;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        fields << farField(int(i), columns[i]);
        declared << (quoted(columns[i].name) + ' ' + workingType(columns[i].type)).trimmed();
        places << QStringLiteral("?%1").arg(i + 1);
        names << quoted(columns[i].name);
        chars << charLength(columns[i].type);
    }
    const RecordLayout layout = RecordLayout::WithTail(table, QChar(), fields);
    OwnStatement(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(into, declared.join(", "))).run();
    OwnStatement insert(db,
                        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(into, places.join(", ")));
    const QString far = QStringLiteral("%1@%2").arg(table, link);
    // The far table's columns in their order, by place: a plain read of its rows.
    ReadBackOfficeRows(
        db, {link, table, QStringLiteral("SELECT * FROM %1").arg(far), {}, &layout, {{far, names}}},
        [&](const Record& r) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                QVariant v = r.value(fields[i].name);
                if (chars[i] > 0 && !v.isNull()) {
                    // A CHAR(n): n characters, as Oracle holds it, its trailing blanks padding.
                    const QString text = withoutTrailingBlanks(v.toString());
                    if (text.size() > chars[i])
                        r.refuse(fields[i].name,
                                 QStringLiteral("is longer than the %1 characters of %2")
                                     .arg(chars[i])
                                     .arg(fields[i].name));
                    v = text.leftJustified(chars[i], u' ');
                }
                insert.bind(int(i) + 1, v);
            }
            insert.run();
        });
}

// While it stands, a value is held to the bound of a back office's values as a pull holds it,
// whatever the connection's own bound: a value the far table keeps within it is read, and the
// query's own bound then holds where the query reads it.
class PullsValueBound {
  public:
    explicit PullsValueBound(Database& db) : raw_(handleOf(db)) {
        was_ = sqlite3_limit(raw_, SQLITE_LIMIT_LENGTH, kBackOfficeStatementBytes);
    }
    ~PullsValueBound() { sqlite3_limit(raw_, SQLITE_LIMIT_LENGTH, was_); }
    PullsValueBound(const PullsValueBound&) = delete;
    PullsValueBound& operator=(const PullsValueBound&) = delete;

  private:
    sqlite3* raw_;
    int was_ = 0;
};

}  // namespace

FarQueryTables::FarQueryTables(Database& db, const QString& sql) : db_(db) {
    const QStringList named = linkedTables(sql);
    if (named.isEmpty()) return;
    QHash<QString, QString> working;
    try {
        const PullsValueBound bound(db);
        for (const QString& linked : named) {
            const QString link = OpenBackOfficeLink(db, linked.section('.', 0, 0));
            const auto [table, columns] = farColumns(db, link, linked.section('.', 1));
            if (columns.isEmpty()) continue;
            QString schema = schemas_.key(link);
            if (schema.isEmpty()) {
                schema = QStringLiteral("TV_FAR_%1").arg(schemas_.size() + 1);
                // A temporary database of the connection's own, in its temporary files.
                OwnStatement(db, QStringLiteral("ATTACH DATABASE '' AS %1").arg(schema)).run();
                schemas_.insert(schema, link);
            }
            const QString into = schema + '.' + quoted(table);
            // The rows of one table stand or fall together.
            OwnStatement(db, QStringLiteral("BEGIN")).run();
            try {
                copyFarTable(db, link, table, columns, into);
                OwnStatement(db, QStringLiteral("COMMIT")).run();
            } catch (...) {
                sqlite3_exec(handleOf(db), "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
            working.insert(linked, schema + '.' + linked.section('.', 1));
        }
    } catch (const DbError& e) {
        letGo();
        // A refusal of the reader begins a sentence of the query's message.
        if (e.message().startsWith(QLatin1String("the back office of link ")))
            throw DbError(e.message().left(1).toUpper() + e.message().mid(1), e.sql());
        throw;
    } catch (...) {
        letGo();
        throw;
    }
    db.readLinkedTablesFrom(working);
}

FarQueryTables::~FarQueryTables() {
    letGo();
}

void FarQueryTables::letGo() {
    db_.readLinkedTablesFrom({});
    if (schemas_.isEmpty()) return;
    const QVariant handle = db_.connection().driver()->handle();
    auto* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    for (auto it = schemas_.cbegin(); raw && it != schemas_.cend(); ++it) {
        // Its statements are finished first; a temporary database goes with its detach.
        const QByteArray detach = QStringLiteral("DETACH DATABASE %1").arg(it.key()).toUtf8();
        sqlite3_exec(raw, detach.constData(), nullptr, nullptr, nullptr);
    }
    schemas_.clear();
}

}  // namespace tv
