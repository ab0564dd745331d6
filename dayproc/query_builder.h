#pragma once

// The query builder querybld: the SYSADM table list, browsing a table's rows, columns or
// indexes, the operator's own SELECT statements and the saved queries of SYSADM.QUERYTABLE.
//
// A typed query runs only after the window's guards (CheckTypedQuery) and then on a connection
// of its own to the same database (ReadOnlyQueryConnection): read-only, one statement, only the
// functions the dialect offers to statements (Oracle's as translated, SQLite's core scalar,
// aggregate and date functions; never one that writes or loads code), and no read of the login
// table USERFILE or of a table whose name holds "_LOG". The guards keep the operator's wording;
// the connection is what protects the data. A query runs at most the installation's time limit
// and the operator can stop it sooner (QueryWatch).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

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

// What bounds a typed query while it runs.
struct QueryWatch {
    double timeLimitSeconds = kDefaultQueryTimeLimitSeconds;
    // Called now and then while the query works, so that the operator's events (Stop) are seen.
    // Whatever runs in it must not use the query's connection.
    std::function<void()> yield;
    // True once the operator has asked to stop the query.
    std::function<bool()> stopRequested;
};

// A second connection to the database in `folder`, for the operator's statements only.
class ReadOnlyQueryConnection {
  public:
    explicit ReadOnlyQueryConnection(const QString& folder);
    ~ReadOnlyQueryConnection();
    // Runs one SELECT statement; throws DbError with the database's message when it is refused,
    // naming the function when one that is not offered is called, and naming the limit when
    // the query outlasts it or saying it was stopped when the operator stopped it.
    QueryGrid run(const QString& sql, const QueryWatch& watch = {});

    struct State;

  private:
    std::unique_ptr<Database> db_;
    std::unique_ptr<State> state_;
};

// The window's state and actions, apart from its controls.
class QueryBuilder {
  public:
    QueryBuilder(Database& db, Interaction& ui);
    ~QueryBuilder();

    QString QueryName;
    bool QueryStored = false;
    bool QuerySaved = false;

    // Any change of the query box.
    void textChanged() { QuerySaved = false; }

    // Bounds the typed queries that run() runs.
    QueryWatch watch;
    // True while run() runs a typed query.
    bool running() const { return running_; }

    struct RunOutcome {
        bool emptyBox = false;            // the guard empties the query box
        std::unique_ptr<QueryGrid> grid;  // the new result; none when nothing ran
    };
    // Run (m_run): the guards, then the statement; a refused statement is shown in a plain box.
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
    std::unique_ptr<ReadOnlyQueryConnection> reader_;
    bool running_ = false;
};

}  // namespace tv
