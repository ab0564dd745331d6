#pragma once

// The query builder querybld: the SYSADM table list, browsing a table's rows, columns or
// indexes, the operator's own SELECT statements and the saved queries of SYSADM.QUERYTABLE.
//
// A typed query runs only after the window's guards (CheckTypedQuery) and then on a connection
// of its own to the same database (ReadOnlyQueryConnection): read-only, one statement as SQLite
// reads the text, only the functions the dialect offers to statements (Oracle's as translated,
// SQLite's core scalar, aggregate and date functions; never one that writes or loads code), and
// no read of the login table USERFILE, of a table whose name holds "_LOG", of SQLite's
// statistics tables, or of the gateway password an older release kept in MSGSETTING.MSGPWD; of
// the connection's own schema only "dual" and the catalogue (so no dbstat, which tells every
// table's rows and size). The authorizer refuses what a statement names; the statement's compiled
// program is then looked at for what SQLite reads unasked (the columns a USING or NATURAL join
// compares), and the query is refused when it opens a refused table or an index holding a refused
// column, or reads that column. The guards keep the operator's wording; the connection is what
// protects the data. A query runs at most the installation's time limit (LIKE and GLOB too, which
// are the connection's own and answer the checks inside a call), makes no value longer than a
// bound, takes no more than a bound of SQLite's memory (its sorts and temporary tables go to
// temporary files behind a small cache, in the installation's work folder, within a bound of
// their own) and holds no result past a bound; the operator can stop it sooner, and the
// program's exit stops it at once (QueryWatch).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "oracle_dialect.h"
#include "settings.h"

namespace tv {

class Database;
class Interaction;

// A result as the grid shows it: column names, then each row's values as text.
struct QueryGrid {
    QStringList headers;
    QList<QStringList> rows;
};

// The tables of SYSADM offered in the list, in the dictionary's order.
QStringList QueryBuilderTables(Database& db);

// One table's "Rows", "Columns" or "Indexes". Throws DbError when the database refuses.
QueryGrid BrowseTable(Database& db, const QString& table, const QString& selectionType);

enum class QueryGuard {
    Empty,              // nothing happens
    NotSelect,          // "Only Queris Are Allowed", the box is emptied
    MissingExpression,  // "Missing Expression!", the text stays
    NoSuchTable,        // "Table or View does not Exist!", the box is emptied
    Pass,
};
// The window's tests on a typed query, in their order, case-sensitive on the whole text.
QueryGuard CheckTypedQuery(const QString& text);

// The longest text or blob a typed query may make, in bytes. Oracle's own text values held
// 4000 bytes; this leaves room for a list gathered from a column.
inline constexpr qint64 kQueryValueBytes = 64 * 1024;
// The most a typed query's result may hold for the grid: rows, and the memory their values
// take.
inline constexpr qint64 kQueryResultRows = 100000;
inline constexpr qint64 kQueryResultBytes = 64 * 1024 * 1024;
// The most SQLite memory a typed query may take while it runs, beyond what the program held when
// it started: its values, the rows it works on, the caches of its sorts and temporary tables.
inline constexpr qint64 kQueryMemoryBytes = 256 * 1024 * 1024;
// The most a typed query's temporary files (its sorts, DISTINCT, GROUP BY, UNION and temporary
// results, which go to the installation's work folder) may hold at once.
inline constexpr qint64 kQueryTempBytes = 1024 * 1024 * 1024;

// The longest text a typed query may have, in characters. The engine prepares a statement in one
// step that no check sees, in a time that may grow faster than the text (a CASE of thousands of
// branches): a longer text is refused before anything is done with it. Far beyond any query
// written by hand.
inline constexpr qint64 kQueryTextChars = 64 * 1024;

// What bounds a typed query while it runs. Each bound stops the query with a message naming it.
struct QueryWatch {
    double timeLimitSeconds = kDefaultQueryTimeLimitSeconds;
    // The longest text the query may have, in characters (refused at once past it).
    qint64 maxTextChars = kQueryTextChars;
    // SQLite's length limit on the query's connection; the dialect's text functions and printf
    // refuse to build past it.
    qint64 maxValueBytes = kQueryValueBytes;
    qint64 maxResultRows = kQueryResultRows;
    // Counted as the result holds its values: two bytes a character, and each value's own.
    qint64 maxResultBytes = kQueryResultBytes;
    // SQLite's heap limit while the query works (it is the process's: it is lifted while the
    // operator's events run meanwhile, and set back as it was when the query ends), and the most
    // the translation of its text may take of the program's heap.
    qint64 maxMemoryBytes = kQueryMemoryBytes;
    // What the query's temporary files may hold at once: a write past it is refused before it
    // takes the room.
    qint64 maxTempBytes = kQueryTempBytes;
    // Called now and then while the query works (between its steps, inside long function calls
    // and while its rows are read), so that the operator's events (Stop) are seen. Whatever runs
    // in it must not use the query's connection.
    std::function<void()> yield;
    // True once the operator has asked to stop the query.
    std::function<bool()> stopRequested;
    // True once the program is ending: the query stops at once and no message is shown.
    std::function<bool()> exitRequested;
};

// A second connection to the database in `folder`, for the operator's statements only; its
// temporary files go to `workFolder`, the installation's work folder. Its numbers are Oracle's
// NUMBER (Arithmetic::Decimal, oracle_dialect.h), and the grid shows a double at the 15
// significant digits that arithmetic reads it as; Arithmetic::Binary, SQLite's own, is there
// to measure the decimal arithmetic against.
class ReadOnlyQueryConnection {
  public:
    // `links`: the back-office links of the installation settings (name to database file), which
    // a query reads as TABLE@LINK, read only, through the same checked attach as the pulls; each
    // far table a query names is read as the pulls read one, into a working table typed as the
    // far table declares its columns, which the query reads in its place (FarQueryTables), as
    // part of the query's work and under its bounds.
    ReadOnlyQueryConnection(const QString& folder, const QString& workFolder,
                            Arithmetic arithmetic = Arithmetic::Decimal,
                            const LinkFiles& links = {});
    ~ReadOnlyQueryConnection();
    // The operator whom the statements' USER and UID name (`id` upper-cased, as Oracle gives a
    // user's name).
    void setOperator(const QString& id, qint64 number);
    // Runs one SELECT statement; throws DbError with the database's message when it is refused,
    // naming the function when one that is not offered is called, naming the table or column
    // when its program would read one no query may read, and naming the cause when the query
    // was stopped: the time limit, the operator, the program's exit, a value past its bound, a
    // result past its bound, memory past its bound or memory that ran out, temporary files past
    // their bound, or a full disk of the work folder. The translation of the text counts against
    // the same time limit and memory bound, and answers Stop and the exit as the steps do.
    QueryGrid run(const QString& sql, const QueryWatch& watch = {});

    struct State;
    struct TempFiles;

  private:
    // Declared first, so that they go last: the connection's files are closed through them.
    std::unique_ptr<TempFiles> temp_;
    std::unique_ptr<State> state_;
    std::unique_ptr<Database> db_;
};

// The window's state and actions, apart from its controls.
class QueryBuilder {
  public:
    // `workFolder`: the installation's work folder, where the typed queries' temporary files go;
    // `links`: the back-office links of the installation settings, which a query reads as
    // TABLE@LINK.
    QueryBuilder(Database& db, Interaction& ui, const QString& workFolder,
                 const LinkFiles& links = {});
    ~QueryBuilder();

    QString QueryName;
    bool QueryStored = false;
    bool QuerySaved = false;

    // Any change of the query box.
    void textChanged() { QuerySaved = false; }

    // Bounds the typed queries that run() runs.
    QueryWatch watch;
    // The operator logged in, whom a typed query's USER and UID name (Session::OperatorId and
    // OperatorNumber).
    QString operatorId;
    qint64 operatorNumber = 0;
    // True while run() runs a typed query.
    bool running() const { return running_; }

    struct RunOutcome {
        bool emptyBox = false;            // the guard empties the query box
        std::unique_ptr<QueryGrid> grid;  // the new result; none when nothing ran
        // The statement was refused or stopped: the grid is cleared, so that no earlier result
        // stands under the message as if it were this one's.
        bool failed = false;
    };
    // Run (m_run): the guards, then the statement; a refused or stopped statement is shown in a
    // plain box, except when the program's exit stopped it, and fails the outcome.
    RunOutcome run(const QString& text);

    // Save (m_save): true when the query was stored.
    bool save(const QString& text);

    // New (m_new): asks to save an unsaved query; the caller then empties the box.
    void newQuery(const QString& text);

    // After the picker closed: its v_name (an invalid variant counts as "").
    void opened(const QVariant& name);

  private:
    Database& db_;
    Interaction& ui_;
    QString workFolder_;
    LinkFiles links_;
    std::unique_ptr<ReadOnlyQueryConnection> reader_;
    // The operator the reader was last given.
    std::optional<std::pair<QString, qint64>> readerOperator_;
    bool running_ = false;
};

}  // namespace tv
