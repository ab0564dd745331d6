#include "query_builder.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "database.h"
#include "figure_text.h"
#include "interaction.h"

namespace tv {

namespace {

QueryGrid readAll(QSqlQuery& q) {
    QueryGrid grid;
    const QSqlRecord record = q.record();
    for (int c = 0; c < record.count(); ++c) grid.headers << record.fieldName(c);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < record.count(); ++c) {
            const QVariant v = q.value(c);
            const bool real = v.typeId() == QMetaType::Double;
            row << (real ? plainFigureText(v.toDouble()) : v.isNull() ? QString() : v.toString());
        }
        grid.rows << row;
    }
    return grid;
}

// Names the operator's statements may never read: the login table with its passwords, and
// every log table.
bool hiddenTable(const char* name) {
    if (!name) return false;
    const QString upper = QString::fromUtf8(name).toUpper();
    return upper == QLatin1String("USERFILE") || upper.contains(QLatin1String("_LOG"));
}

// What a statement on the reader connection may do: read, call functions that do not write,
// and look at the catalogue through the read-only pragmas the dialect layer uses itself.
int readOnlyAuthorizer(void*, int action, const char* a1, const char* a2, const char*,
                       const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ:
            return hiddenTable(a1) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_FUNCTION: {
            const QString name = QString::fromUtf8(a2 ? a2 : "").toUpper();
            // The sequence function writes the next value; extensions load code.
            if (name == QLatin1String("TV_NEXTVAL") || name == QLatin1String("LOAD_EXTENSION"))
                return SQLITE_DENY;
            return SQLITE_OK;
        }
        case SQLITE_PRAGMA: {
            const QString name = QString::fromUtf8(a1 ? a1 : "").toLower();
            static const QStringList reading = {"table_info", "table_xinfo", "index_info",
                                                "index_xinfo", "index_list", "database_list"};
            return reading.contains(name) ? SQLITE_OK : SQLITE_DENY;
        }
        default:
            return SQLITE_DENY;
    }
}

// True when the text holds a second statement after a semicolon (outside quoted text and
// comments).
bool severalStatements(const QString& sql) {
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const int end = sql.indexOf('\n', i);
            if (end < 0) return false;
            i = end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) return false;
            i = end + 1;
        } else if (c == ';') {
            if (!sql.mid(i + 1).trimmed().isEmpty()) return true;
        }
    }
    return false;
}

sqlite3* rawHandle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

}  // namespace

QStringList QueryBuilderTables(Database& db) {
    QSqlQuery q = db.query(
        QStringLiteral(" select table_name from dba_tables where owner='SYSADM' and table_name "
                       "not like '%_LOG%' and table_name<>'USERFILE'"));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

QueryGrid BrowseTable(Database& db, const QString& table, const QString& selectionType) {
    QSqlQuery q;
    if (selectionType == QLatin1String("Rows"))
        q = db.query(QStringLiteral("select * from sysadm.") + checkedIdentifier(table));
    else if (selectionType == QLatin1String("Columns"))
        q = db.query(QStringLiteral("select * from dba_tab_columns where table_name=? and "
                                    "owner='SYSADM'"),
                     {table});
    else if (selectionType == QLatin1String("Indexes"))
        q = db.query(QStringLiteral("select * from dba_ind_columns where table_name=? and "
                                    "table_owner='SYSADM'"),
                     {table});
    else
        return {};
    return readAll(q);
}

QueryGuard CheckTypedQuery(const QString& text) {
    if (text.isEmpty()) return QueryGuard::Empty;
    const QString head = text.left(6);
    if (head != QLatin1String("SELECT") && head != QLatin1String("select"))
        return QueryGuard::NotSelect;
    if (!text.contains(QLatin1String("SYSADM.")) || text.contains(QLatin1String("SYS.")) ||
        text.contains(QLatin1String("SYSTEM.")))
        return QueryGuard::MissingExpression;
    if (text.contains(QLatin1String("_LOG")) || text.contains(QLatin1String("SYSADM.USERFILE")))
        return QueryGuard::NoSuchTable;
    return QueryGuard::Pass;
}

ReadOnlyQueryConnection::ReadOnlyQueryConnection(const QString& folder)
    : db_(std::make_unique<Database>(folder)) {
    sqlite3* raw = rawHandle(*db_);
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    // The connection's own set-up is done; from here on it only reads.
    QSqlQuery q(db_->connection());
    if (!q.exec(QStringLiteral("PRAGMA query_only = ON")))
        throw DbError(q.lastError().databaseText());
    sqlite3_set_authorizer(raw, readOnlyAuthorizer, nullptr);
}

ReadOnlyQueryConnection::~ReadOnlyQueryConnection() = default;

QueryGrid ReadOnlyQueryConnection::run(const QString& sql) {
    if (severalStatements(sql))
        throw DbError(QStringLiteral("Only one statement can be run at a time."), sql);
    QSqlQuery q = db_->query(sql);
    if (!q.isSelect()) throw DbError(QStringLiteral("Only queries can be run here."), sql);
    return readAll(q);
}

QueryBuilder::QueryBuilder(Database& db, Interaction& ui) : db_(db), ui_(ui) {}

QueryBuilder::~QueryBuilder() = default;

QueryBuilder::RunOutcome QueryBuilder::run(const QString& text) {
    RunOutcome out;
    const QString error = QStringLiteral("Error");
    switch (CheckTypedQuery(text)) {
        case QueryGuard::Empty:
            return out;
        case QueryGuard::NotSelect:
            ui_.message(QStringLiteral("Only Queris Are Allowed"), error, Icon::Exclamation);
            out.emptyBox = true;
            return out;
        case QueryGuard::MissingExpression:
            ui_.message(QStringLiteral("Missing Expression!"), error, Icon::Information);
            return out;
        case QueryGuard::NoSuchTable:
            ui_.message(QStringLiteral("Table or View does not Exist!"), error, Icon::Information);
            out.emptyBox = true;
            return out;
        case QueryGuard::Pass:
            break;
    }
    try {
        if (!reader_) reader_ = std::make_unique<ReadOnlyQueryConnection>(db_.folder());
        out.grid = std::make_unique<QueryGrid>(reader_->run(text));
    } catch (const DbError& e) {
        ui_.message(e.message());
    }
    return out;
}

bool QueryBuilder::save(const QString& text) {
    if (QueryName.isEmpty()) {
        const std::optional<QString> answer =
            ui_.input(QStringLiteral("Enter Query Name"), QStringLiteral("Save Query"),
                      QStringLiteral("query1"));
        QueryName = answer.value_or(QString());
        if (QueryName.isEmpty()) {
            ui_.message(QStringLiteral("Unable to save Query"), QStringLiteral("Error"),
                        Icon::Information);
            return false;
        }
    }
    const bool exists =
        db_.hasRow(QStringLiteral("select name from sysadm.querytable where name=?"), {QueryName});
    if (!exists) {
        db_.exec(QStringLiteral("insert into sysadm.querytable (NAME, QUERY) values(?, ?)"),
                 {QueryName, text});
    } else {
        if (!QueryStored &&
            ui_.message(QStringLiteral("Query: ") + QueryName +
                            QStringLiteral(" already exist! Do you want to replace?"),
                        QStringLiteral("Confirm"), Icon::None, Buttons::YesNo) != Answer::Yes)
            return false;
        db_.exec(QStringLiteral("update sysadm.querytable set query=? where name=?"),
                 {text, QueryName});
    }
    QueryStored = true;
    QuerySaved = true;
    return true;
}

void QueryBuilder::newQuery(const QString& text) {
    if (!text.isEmpty() && !QuerySaved &&
        ui_.message(QStringLiteral("Do you want to save current query?"), QStringLiteral("Confirm"),
                    Icon::None, Buttons::YesNo) == Answer::Yes)
        save(text);
    QueryStored = false;
    QueryName.clear();
}

void QueryBuilder::opened(const QVariant& name) {
    const QString text = name.isValid() ? name.toString() : QString();
    if (text.isEmpty()) return;
    QueryName = text;
    QueryStored = true;
}

}  // namespace tv
