#include "query_builder.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#include <climits>

#include "database.h"
#include "figure_text.h"
#include "interaction.h"
#include "oracle_dialect.h"
#include "query_like.h"
#include "query_printf.h"

namespace tv {

namespace {

// SQLite's heap limit held to a bound while a typed query works. The limit is the process's, so
// it is set back as it was when the query ends, and while the operator's events run meanwhile.
class HeapBound {
  public:
    // From now on SQLite may take `bytes` more than it holds now.
    void arm(qint64 bytes) {
        priorSoft_ = sqlite3_soft_heap_limit64(-1);
        priorHard_ = sqlite3_hard_heap_limit64(-1);
        limit_ = sqlite3_memory_used() + bytes;
        if (priorHard_ > 0) limit_ = std::min(limit_, priorHard_);
        sqlite3_hard_heap_limit64(limit_);
        armed_ = true;
    }
    // The limits as they were before arm(); resume() sets the bound again.
    void lift() {
        if (!armed_) return;
        armed_ = false;
        // In this order: the soft limit is held below the hard one, and setting the hard limit
        // lowered it.
        sqlite3_hard_heap_limit64(priorHard_);
        sqlite3_soft_heap_limit64(priorSoft_);
    }
    void resume() {
        if (armed_) return;
        sqlite3_hard_heap_limit64(limit_);
        armed_ = true;
    }

  private:
    qint64 priorSoft_ = 0;
    qint64 priorHard_ = 0;
    qint64 limit_ = 0;
    bool armed_ = false;
};

}  // namespace

struct ReadOnlyQueryConnection::State {
    enum class Stop { None, TimeLimit, Operator, Exit, ResultRows, ResultBytes };

    QString deniedFunction;  // the function the authorizer refused last
    const QueryWatch* watch = nullptr;
    qint64 limitMs = 0;
    QElapsedTimer clock;
    qint64 lastYieldMs = 0;
    Stop stop = Stop::None;
    HeapBound heap;
};

namespace {

using ReaderState = ReadOnlyQueryConnection::State;

int watchProgress(void* p);

// The rows of a browse as the grid shows them.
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

// The rows of a typed query as the grid shows them, read value by value: every row asks the
// watch (so the time limit and Stop hold while values are turned into text), and the result
// stops at its bounds as soon as a value passes one, before the rest of its row is read. The
// cause is left in the state and DbError thrown.
QueryGrid readTyped(RowCursor& rows, ReaderState& s) {
    const QueryWatch& watch = *s.watch;
    auto stop = [&s](ReaderState::Stop cause) {
        s.stop = cause;
        throw DbError(QStringLiteral("stopped"));
    };
    QueryGrid grid;
    const int columns = rows.columnCount();
    for (int c = 0; c < columns; ++c) grid.headers << rows.columnName(c);
    qint64 held = 0;
    while (rows.next()) {
        if (grid.rows.size() >= watch.maxResultRows) stop(ReaderState::Stop::ResultRows);
        if (watchProgress(&s)) throw DbError(QStringLiteral("stopped"));
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            QString value;
            if (rows.isReal(c))
                value = plainFigureText(rows.number(c));
            else if (!rows.isNull(c))
                value = QString::fromUtf8(rows.text(c));
            held += qint64(sizeof(QString)) + 2 * value.size();
            if (held > watch.maxResultBytes) stop(ReaderState::Stop::ResultBytes);
            row << value;
        }
        grid.rows << row;
    }
    return grid;
}

// Names the operator's statements may never read: the login table with its passwords, every log
// table, and SQLite's statistics tables, which hold each table's row count and samples of its
// keys.
bool hiddenTable(const char* name) {
    if (!name) return false;
    const QString upper = QString::fromUtf8(name).toUpper();
    return upper == QLatin1String("USERFILE") || upper.contains(QLatin1String("_LOG")) ||
           upper.startsWith(QLatin1String("SQLITE_STAT"));
}

// Columns the operator's statements may never read of a table they may read: the SMS gateway's
// password, which an older release kept there in clear.
bool hiddenColumn(const QString& table, const QString& column) {
    return table.compare(QLatin1String("MSGSETTING"), Qt::CaseInsensitive) == 0 &&
           column.compare(QLatin1String("MSGPWD"), Qt::CaseInsensitive) == 0;
}

// The pragmas through which the dialect's dictionary views and catalogue reads look at the
// tables, read-only; a statement may use them as table-valued functions too.
const QStringList& cataloguePragmas() {
    static const QStringList names = {"table_info",  "table_xinfo", "index_info",
                                      "index_xinfo", "index_list",  "database_list"};
    return names;
}

// What a statement may read of the connection's own schema main: "dual", the catalogue and the
// catalogue pragmas.
bool ownSchemaReadable(const char* table) {
    static const QSet<QString> readable = [] {
        QSet<QString> names = {"dual", "sqlite_master", "sqlite_schema"};
        for (const QString& pragma : cataloguePragmas()) names.insert("pragma_" + pragma);
        return names;
    }();
    return readable.contains(QString::fromUtf8(table ? table : "").toLower());
}

// The names a query on `db` lists in its first column, upper-cased.
QSet<QString> listedNames(sqlite3* db, const char* sql) {
    QSet<QString> found;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            found.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                    .toUpper());
    sqlite3_finalize(st);
    return found;
}

// True when `name` is one of SQLite's virtual tables that a statement may name without making
// it (dbstat, json_each...), as a connection lists them.
bool sqliteVirtualTable(const char* name) {
    static const QSet<QString> modules = [] {
        QSet<QString> out;
        sqlite3* probe = nullptr;
        if (sqlite3_open(":memory:", &probe) == SQLITE_OK)
            out = listedNames(probe, "SELECT name FROM pragma_module_list");
        sqlite3_close(probe);
        return out;
    }();
    return modules.contains(QString::fromUtf8(name ? name : "").toUpper());
}

// The functions an operator's statement may call: SQLite's core scalar and aggregate functions
// and its date functions (SYSDATE becomes one), but not load_extension, which loads code; and
// the dialect's, but not the sequence function, which writes the next value.
bool offeredFunction(const QString& upperName) {
    static const QSet<QString> offered = [] {
        QSet<QString> names = {
            // Core scalar functions.
            "ABS", "CHANGES", "CHAR", "COALESCE", "CONCAT", "CONCAT_WS", "FORMAT", "GLOB", "HEX",
            "IFNULL", "IIF", "INSTR", "LAST_INSERT_ROWID", "LENGTH", "LIKE", "LIKELIHOOD", "LIKELY",
            "LOWER", "LTRIM", "MAX", "MIN", "NULLIF", "OCTET_LENGTH", "PRINTF", "QUOTE", "RANDOM",
            "RANDOMBLOB", "REPLACE", "ROUND", "RTRIM", "SIGN", "SOUNDEX",
            "SQLITE_COMPILEOPTION_GET", "SQLITE_COMPILEOPTION_USED", "SQLITE_OFFSET",
            "SQLITE_SOURCE_ID", "SQLITE_VERSION", "SUBSTR", "SUBSTRING", "TOTAL_CHANGES", "TRIM",
            "TYPEOF", "UNHEX", "UNICODE", "UNLIKELY", "UPPER", "ZEROBLOB",
            // Aggregate functions.
            "AVG", "COUNT", "GROUP_CONCAT", "STRING_AGG", "SUM", "TOTAL",
            // Date and time functions.
            "DATE", "TIME", "DATETIME", "JULIANDAY", "UNIXEPOCH", "STRFTIME", "TIMEDIFF"};
        // The dialect's, as it registers them (its own TRUNC, MOD, CEIL... in place of
        // SQLite's of the same names).
        for (const QString& name : oracleFunctionNames()) names.insert(name);
        names.remove(QStringLiteral("TV_NEXTVAL"));
        return names;
    }();
    return offered.contains(upperName);
}

// What a statement on the reader connection may do: read, call the functions offered, and
// look at the catalogue through the read-only pragmas the dialect layer uses itself.
int readOnlyAuthorizer(void* state, int action, const char* a1, const char* a2, const char* schema,
                       const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ: {
            if (hiddenTable(a1) ||
                hiddenColumn(QString::fromUtf8(a1 ? a1 : ""), QString::fromUtf8(a2 ? a2 : "")))
                return SQLITE_DENY;
            // SQLite's virtual tables live in the connection's own schema main (dbstat among
            // them, which tells every table's rows and size): of main only "dual" and the
            // catalogue are read. A read of no column (COUNT(*)) names the schema only as the
            // statement wrote it, none for a name without one: then the name tells.
            if (!schema)
                return sqliteVirtualTable(a1) && !ownSchemaReadable(a1) ? SQLITE_DENY : SQLITE_OK;
            if (qstricmp(schema, "main") == 0 && !ownSchemaReadable(a1)) return SQLITE_DENY;
            return SQLITE_OK;
        }
        case SQLITE_FUNCTION: {
            const QString name = QString::fromUtf8(a2 ? a2 : "");
            if (offeredFunction(name.toUpper())) return SQLITE_OK;
            static_cast<ReaderState*>(state)->deniedFunction = name;
            return SQLITE_DENY;
        }
        case SQLITE_PRAGMA: {
            const QString name = QString::fromUtf8(a1 ? a1 : "").toLower();
            if (!cataloguePragmas().contains(name)) return SQLITE_DENY;
            // Of a table no statement may read the catalogue tells nothing either: the pragma
            // gives no rows, as for a table that does not exist, and the dictionary views go on
            // without it.
            return hiddenTable(a2) ? SQLITE_IGNORE : SQLITE_OK;
        }
        case SQLITE_UPDATE:
            // SQLite asks this of the in-memory main schema's catalogue when it first sets up a
            // table-valued pragma (pragma_table_info, which the dialect's catalogue reads use);
            // nothing is written, and the connection is query-only besides.
            return qstrcmp(a1, "sqlite_master") == 0 && qstrcmp(schema, "main") == 0 ? SQLITE_OK
                                                                                     : SQLITE_DENY;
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

// Runs every few thousand steps of a statement, now and then inside a long function call and for
// every row read: ends the query at the program's exit, past the time limit or on the
// operator's Stop, and lets the operator's events in now and then.
int watchProgress(void* p) {
    auto* s = static_cast<ReaderState*>(p);
    if (!s->watch) return 0;
    auto ending = [s] { return s->watch->exitRequested && s->watch->exitRequested(); };
    if (ending()) {
        s->stop = ReaderState::Stop::Exit;
        return 1;
    }
    const qint64 ms = s->clock.elapsed();
    if (ms >= s->limitMs) {
        s->stop = ReaderState::Stop::TimeLimit;
        return 1;
    }
    constexpr qint64 kYieldEveryMs = 50;
    if (s->watch->yield && ms - s->lastYieldMs >= kYieldEveryMs) {
        s->lastYieldMs = ms;
        // The program's own work that runs meanwhile is not held to the query's bound.
        s->heap.lift();
        s->watch->yield();
        s->heap.resume();
        // The exit comes in with the events.
        if (ending()) {
            s->stop = ReaderState::Stop::Exit;
            return 1;
        }
    }
    if (s->watch->stopRequested && s->watch->stopRequested()) {
        s->stop = ReaderState::Stop::Operator;
        return 1;
    }
    return 0;
}

// A size as the messages give it: whole megabytes as such, anything else in bytes.
QString sizeText(qint64 bytes) {
    constexpr qint64 kMegabyte = 1024 * 1024;
    return bytes % kMegabyte == 0 ? QStringLiteral("%1 MB").arg(bytes / kMegabyte)
                                  : QStringLiteral("%1 bytes").arg(bytes);
}

QString secondsText(double seconds) {
    return QString::number(seconds) +
           (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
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
    QueryGrid grid = readAll(q);
    // A column no typed query may read is not shown by a browse of the table's rows either.
    for (qsizetype c = grid.headers.size() - 1; c >= 0; --c) {
        if (!hiddenColumn(table, grid.headers[c])) continue;
        grid.headers.removeAt(c);
        for (QStringList& row : grid.rows) row.removeAt(c);
    }
    return grid;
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
    : db_(std::make_unique<Database>(folder, QMap<QString, QString>{}, Database::OpenMode::Existing,
                                     Database::Temporary::InFile)),
      state_(std::make_unique<State>()) {
    sqlite3* raw = rawHandle(*db_);
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    // The connection's own set-up is done; from here on it only reads.
    QSqlQuery q(db_->connection());
    if (!q.exec(QStringLiteral("PRAGMA query_only = ON")))
        throw DbError(q.lastError().databaseText());
    sqlite3_set_authorizer(raw, readOnlyAuthorizer, state_.get());
    // SQLite's own printf gives NULL past the length limit and can work for seconds inside one
    // call, out of the watch's reach.
    if (!registerBoundedPrintf(raw))
        throw DbError(QStringLiteral("The query connection's printf could not be set up: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(raw))));
    // SQLite's own LIKE and GLOB can work for seconds inside one call.
    if (!registerBoundedLike(raw, watchProgress, state_.get()))
        throw DbError(QStringLiteral("The query connection's LIKE could not be set up: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(raw))));
}

ReadOnlyQueryConnection::~ReadOnlyQueryConnection() = default;

QueryGrid ReadOnlyQueryConnection::run(const QString& sql, const QueryWatch& watch) {
    if (severalStatements(sql))
        throw DbError(QStringLiteral("Only one statement can be run at a time."), sql);
    sqlite3* raw = rawHandle(*db_);
    State& s = *state_;
    s = State{};
    s.watch = &watch;
    s.limitMs = qMax<qint64>(1, qRound64(watch.timeLimitSeconds * 1000));
    s.clock.start();
    // This connection runs the operator's statements only, so the value bound is its own limit:
    // SQLite's functions and the dialect's refuse a longer text or blob before taking memory.
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH,
                  static_cast<int>(std::clamp<qint64>(watch.maxValueBytes, 1, INT_MAX)));
    sqlite3_progress_handler(raw, 4000, watchProgress, &s);
    setLongCallCheck(raw, watchProgress, &s);
    s.heap.arm(watch.maxMemoryBytes);
    struct Unwatch {
        sqlite3* raw;
        State& s;
        ~Unwatch() {
            sqlite3_progress_handler(raw, 0, nullptr, nullptr);
            setLongCallCheck(raw, nullptr, nullptr);
            s.heap.lift();
            s.watch = nullptr;
        }
    } unwatch{raw, s};
    const QString outOfMemory =
        QStringLiteral("The query was stopped: its result needs more memory than there is.");
    try {
        // Read straight from SQLite: a driver's query holds a whole row before it is counted.
        // The text's translation counts against the time limit and answers Stop and the exit
        // as the statement's steps do.
        std::optional<RowCursor> rows;
        {
            const TranslationCheck translating(sql, watchProgress, &s);
            rows.emplace(*db_, sql);
        }
        if (rows->columnCount() == 0)
            throw DbError(QStringLiteral("Only queries can be run here."), sql);
        return readTyped(*rows, s);
    } catch (const std::bad_alloc&) {
        throw DbError(outOfMemory, sql);
    } catch (const DbError& e) {
        switch (s.stop) {
            case State::Stop::TimeLimit:
                throw DbError(QStringLiteral("The query ran longer than the time limit of %1 and "
                                             "was stopped ([query] time_limit_seconds in the "
                                             "settings).")
                                  .arg(secondsText(watch.timeLimitSeconds)),
                              sql);
            case State::Stop::Operator:
                throw DbError(QStringLiteral("The query was stopped by the operator."), sql);
            case State::Stop::Exit:
                throw DbError(QStringLiteral("The query was stopped: the program is ending."), sql);
            case State::Stop::ResultRows:
                throw DbError(QStringLiteral("The query was stopped: its result came to more than "
                                             "%1 rows, the most a result may hold.")
                                  .arg(watch.maxResultRows),
                              sql);
            case State::Stop::ResultBytes:
                throw DbError(QStringLiteral("The query was stopped: its result came to more than "
                                             "%1, the most a result may hold.")
                                  .arg(sizeText(watch.maxResultBytes)),
                              sql);
            case State::Stop::None:
                break;
        }
        if (e.message() == QLatin1String(sqlite3_errstr(SQLITE_TOOBIG)))
            throw DbError(QStringLiteral("The query was stopped: it made a value longer than %1, "
                                         "the most one value may hold.")
                              .arg(sizeText(watch.maxValueBytes)),
                          sql);
        if (e.message() == QLatin1String(sqlite3_errstr(SQLITE_NOMEM)))
            throw DbError(QStringLiteral("The query was stopped: it needed more than %1 of "
                                         "memory, the most a query may use.")
                              .arg(sizeText(watch.maxMemoryBytes)),
                          sql);
        if (!s.deniedFunction.isEmpty())
            throw DbError(
                QStringLiteral("The function %1 cannot be used in a query.").arg(s.deniedFunction),
                sql);
        throw;
    }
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
    // The operator's events run while a query works: a second run meanwhile would reach the
    // connection inside its own statement.
    if (running_) return out;
    running_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{running_};
    try {
        if (!reader_) reader_ = std::make_unique<ReadOnlyQueryConnection>(db_.folder());
        out.grid = std::make_unique<QueryGrid>(reader_->run(text, watch));
    } catch (const DbError& e) {
        // At the program's exit no box holds up its end.
        if (!(watch.exitRequested && watch.exitRequested())) ui_.message(e.message());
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
