#pragma once

// The one database connection of the program (the shared connection every window and module
// uses). SQLite stands in for Oracle:
//
// - A data source is a folder with one file per schema, SYSADM.db and SYSTEM.db, attached under
//   those names, so "SYSADM.PARAMETER" works as written. Unqualified names are looked up in
//   SYSTEM, then SYSADM (the connection's account is SYSTEM); an unqualified CREATE makes the
//   object in SYSTEM, as Oracle does for the connection's own schema.
// - A back-office database link "table@LINK" is the attached database "LINK.table"; the link's
//   file comes from the installation settings and is attached on first use, read only, as the
//   file checked (back_office_files.h). Its schema is another party's: its views and triggers
//   may call only the functions without side effects (the connection does not trust schemas,
//   and the functions that write or read state are direct-only), and no statement may write
//   into a link's schema, nor into any schema from a link's view or trigger.
// - Every statement passes the Oracle dialect translation (oracle_dialect.h: division, ||, ''
//   as NULL, date arithmetic), once per distinct text; a statement it cannot translate throws
//   DbError naming the form. Oracle functions (NVL, DECODE, TO_DATE, TO_CHAR, TO_NUMBER, TRUNC,
//   ROUND, LPAD, RPAD, INSTR and the text functions) are registered on the connection with
//   Oracle's semantics, and the dictionary views DBA_TABLES, DBA_TAB_COLUMNS,
//   DBA_INDEXES, DBA_IND_COLUMNS, DBA_OBJECTS and DBA_CONSTRAINTS exist as views over the
//   attached schemas (names upper-cased, as Oracle keeps them).
// - Values always travel as bound parameters. Empty text is bound as NULL, because Oracle stores
//   '' as NULL and the system relies on it; QDate and QDateTime are bound as ISO text.
// - LIKE is case-sensitive, as in Oracle.
// - Failures throw DbError with the database's message; a full disk or an I/O error also names
//   the database folder and says whether its disk is full.
// - Other programs share the files (the live-rate writer, the operator tools): a transaction
//   takes the write lock at its start (BEGIN IMMEDIATE), and a write that meets another
//   connection's lock waits for it, up to lockWait(), and beyond that for as long as the holder
//   shows that it still works (lock_wait.h; the holder's long statements under runAnswering
//   show it), saying on standard error what it waits for; then it fails with a message that
//   says what could not be done and that another program holds the database.
// - A DELETE is run a row at a time, never as SQLite's one-step clear of a whole table (a DELETE
//   without WHERE, and TRUNCATE TABLE): that clear is one step inside which no progress handler
//   is called, so work that answers (runAnswering) could neither answer nor be ended while a
//   table of a busy day is emptied.
// - The program's connection copies the write-ahead logs into the schema files off its thread
//   (checkpointOnThread); other connections copy them as SQLite does, in the commit that finds a
//   log past 1000 pages.
// - A transaction is one piece of work's own. Work that lets the event loop run while its
//   transaction is open (an import that answers between its lines) lets other work run on the
//   one connection: that work may read, but a Transaction it begins, or a write it makes, is
//   refused with a DbError naming the work that runs, so that it never joins the open
//   transaction and is never rolled back with it (see EventLoopTurn).
// - A transaction is SQLite's: after a failed statement the engine may have rolled it back
//   (an I/O error, a full disk, an interrupt). From then on no statement runs through this
//   object until the transaction's owner has ended it: each is refused with the failure that
//   ended it, and its commit throws that failure, so that nothing of the work is written
//   outside the transaction it belonged to. Work whose clean-up fails inside the transaction
//   ends it the same way (failTransaction).

#include <QEventLoop>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "back_office_files.h"
#include "link_files.h"
#include "lock_wait.h"
#include "oracle_dialect.h"

struct sqlite3;

namespace tv {

class WalCheckpoints;

class DbError : public std::runtime_error {
  public:
    explicit DbError(const QString& message, const QString& sql = {});
    QString message() const { return message_; }
    QString sql() const { return sql_; }

  private:
    QString message_;
    QString sql_;
};

// A column as the catalogue declares it: "VARCHAR2(10)" gives baseType VARCHAR2, length 10;
// "NUMBER(12,2)" gives precision 12, scale 2; plain "NUMBER" has no precision.
struct ColumnInfo {
    QString name;
    QString declaredType;
    QString baseType;
    int length = 0;     // characters, for VARCHAR2 and CHAR
    int precision = 0;  // 0 when not declared
    int scale = 0;
    QVariant defaultValue;
};
ColumnInfo parseDeclaredType(const QString& name, const QString& declaredType);

class Database;

// The rows of one statement, read through Qt's query, every step checked: next() returns false
// only once the rows have ended, and throws DbError when a step fails (an I/O error, a value past
// the bound, an interrupt). QSqlQuery::next() returns false for both, so a reader of a bare
// QSqlQuery would take a failure part-way for the end of the rows and store or report a part.
class Rows {
  public:
    Rows(Database& db, QSqlQuery query, QString sql);
    Rows(Rows&&) = default;
    Rows& operator=(Rows&&) = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool next();
    QVariant value(int column) const { return query_.value(column); }
    QVariant value(const QString& column) const { return query_.value(column); }
    bool isNull(int column) const { return query_.isNull(column); }
    bool isNull(const QString& column) const { return query_.isNull(column); }
    QSqlRecord record() const { return query_.record(); }
    int numRowsAffected() const { return query_.numRowsAffected(); }
    bool isActive() const { return query_.isActive(); }
    // Ends the statement before its rows have all been read (its locks go with it).
    void finish() { query_.finish(); }

  private:
    friend class Database;
    Database* db_;
    QSqlQuery query_;
    QString sql_;
};

// Steps a query of a connection of its own (not the Database's): false at the end of the rows,
// DbError with the database's message when the step failed.
bool nextRow(QSqlQuery& query);

// One statement with its bound values, for statements kept as data.
struct Statement {
    QString sql;
    QVariantList binds;
};

class Database {
  public:
    enum class OpenMode { Existing, Create };
    // Where the connection keeps its temporary data (sorts, DISTINCT, GROUP BY, sub-query
    // results, the dictionary views): in memory up to a cache as large as a schema's and in a
    // temporary file beyond it, or, for a connection that runs the operator's own statements,
    // in a temporary file behind a small cache, so that a sort of any size takes little memory.
    enum class Temporary { InMemory, InFile };

    // Opens the data source in `folder`. Existing: throws DbError when the folder holds no
    // database. Create: makes the folder and empty schema files. `links` maps a back-office
    // link name to its database file, which may be another user's unless the link is among its
    // own-files-only ones.
    explicit Database(const QString& folder, LinkFiles links = {},
                      OpenMode mode = OpenMode::Existing,
                      Temporary temporary = Temporary::InMemory);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static bool exists(const QString& folder);
    // Why the data source in `folder` may not be opened, naming the folder or file: a folder on
    // its way from `/` that another user may change (see CheckedFolder), the folder itself
    // writable by others (even sticky), or a schema file, or its journal, that is a link, not a
    // plain file, another user's or writable by others. Empty when it may, and when the folder
    // is missing.
    static QString folderRefusal(const QString& folder);
    // Keeps the data source in `folder` its owner's alone, as the settings file is: a folder
    // others may read or enter is narrowed to 0700, and each schema file, journal, write-ahead
    // log and index others may read to its owner's rights, each opened in the folder without
    // following a link; said once per folder on standard error. Create: a missing schema file is
    // made 0600 first, so that the files the engine makes beside it (which take its rights) are
    // 0600 too, whatever the umask. The refusal, saying how to mend it, when rights cannot be
    // narrowed (another owner's); empty otherwise.
    static QString keepToOwner(const QString& folder, OpenMode mode);

    // From here on, statements work on numbers as Oracle's NUMBER (Arithmetic::Decimal in
    // oracle_dialect.h): for the connection that runs the operator's typed queries. The
    // program's own statements keep SQLite's arithmetic.
    void useDecimalArithmetic();

    // From here on, no commit of this connection copies the write-ahead logs into the schema
    // files (SQLite's automatic checkpoint, which runs inside the commit that finds a log past
    // 1000 pages, and takes a second or more after a busy day's import): a commit that does
    // find one past that size hands the copy to a thread of its own (wal_checkpoints.h), and
    // returns. For the program's connection, whose commits are the window's. A log a restart
    // leaves larger than 64 MiB is cut back to that at the next commit.
    void checkpointOnThread();
    // Waits until that thread has no copy due or under way, at most `ms`; false then. For the
    // tests.
    bool waitForCheckpoints(int ms);

    // Runs one statement; its rows are returned positioned before the first (forward only).
    Rows query(const QString& sql, const QVariantList& binds = {});
    // Runs one statement and returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& binds = {});
    int exec(const Statement& statement) { return exec(statement.sql, statement.binds); }
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // True when the query returns at least one row.
    bool hasRow(const QString& sql, const QVariantList& binds = {});

    // Sequences: the next value of a sequence (Oracle's NEXTVAL), creating one.
    qint64 nextSequence(const QString& name);
    void createSequence(const QString& name, qint64 startWith = 1);

    // The columns of SCHEMA.TABLE in order, with their declared types; empty when no such table.
    QList<ColumnInfo> columns(const QString& schema, const QString& table);
    // The schema holding an unqualified table name, in lookup order; empty when none does.
    QString schemaOf(const QString& table);

    void attachLink(const QString& link);
    // From here on the linked tables of `working` (LINK.TABLE, upper case) are read, in the
    // statements translated, from the tables that stand for them ("SCHEMA.TABLE": the working
    // tables a typed query's far tables were read into), typed as those tables declare their
    // columns; every other linked table over its link. An empty map: all over their links again.
    void readLinkedTablesFrom(const QHash<QString, QString>& working);
    bool inTransaction() const { return transactionDepth_ > 0; }
    // True while a transaction is under way whose work has ended: the engine rolled it back after
    // a failed statement, or failTransaction was called. Every statement is then refused and its
    // commit throws, until its owner has ended it.
    bool transactionEnded() const;
    // Ends the work of the transaction under way with `error` (a clean-up of the work that
    // failed, which cannot throw where it runs): every later statement of it is refused with
    // `error`, and so is its commit. The first failure is kept. Nothing when no transaction is
    // under way.
    void failTransaction(const DbError& error);
    // True while the transaction under way belongs to work that has let the event loop run:
    // what runs now is other work, and may not write (its Transaction throws otherWorkRuns()).
    bool otherWorkHoldsTransaction() const;
    // The refusal of a write while otherWorkHoldsTransaction(): it names the work that runs.
    DbError otherWorkRuns() const;

    // Names the work under way for the refusals that other work meets while its transaction is
    // open ("the online trade import"): the transaction begun in its scope is this work's.
    class NamedWork {
      public:
        NamedWork(Database& db, const QString& name);
        ~NamedWork();
        NamedWork(const NamedWork&) = delete;
        NamedWork& operator=(const NamedWork&) = delete;

      private:
        Database& db_;
        QString was_;
    };
    // Runs `work`, statements on this connection, so that the window answers while each of them
    // runs: from inside the statement (SQLite's progress handler, and the long-call check of the
    // Oracle functions) `answer` is called once `everyMs` have passed since the last call.
    // `answer` may let the event loop run; meanwhile the connection is the statement's alone,
    // as SQLite requires, and any other use of it is refused with answeringRefusal(). An
    // exception from `answer` (WorkStopped at the program's exit) interrupts the statement,
    // which SQLite takes back with its transaction, and is thrown again from here.
    void runAnswering(const std::function<void()>& work, const std::function<void()>& answer,
                      int everyMs = kAnswerEveryMs);
    static constexpr int kAnswerEveryMs = 50;
    // A statement of runAnswering that waits for another connection's lock (of the program's
    // database or of a link) answers while it waits, as it does while it works: `answer` is
    // called from inside the wait, and an exception from it ends the wait.
    //
    // The same for work that watches its statements with a progress handler of its own (the
    // query builder's connection): while it stands, `answer(context)` is called from inside
    // every wait for a lock, at most every few milliseconds, and a non-zero answer ends the
    // wait, the statement failing as the handler's interrupt makes it fail. Null: none.
    void setLockWaitAnswer(int (*answer)(void*), void* context) {
        lockWaitAnswer_ = answer;
        lockWaitAnswerContext_ = context;
    }
    // True while a statement of runAnswering lets its `answer` run.
    bool statementAnswering() const { return statementAnswering_; }
    // Throws again what an `answer` threw, once it has interrupted a statement of runAnswering:
    // for a handler between the statement and runAnswering that would otherwise take the
    // interrupted statement's DbError for a failure of its own.
    void rethrowWhatInterrupted() const {
        if (answering_.thrown) std::rethrow_exception(answering_.thrown);
    }
    DbError answeringRefusal() const;

    // Runs `work` once the outermost transaction has ended, committed or rolled back (at once
    // when none is open): for a write through a connection of its own, which must wait for this
    // connection's write lock as for any other's. Its failure after a commit is thrown by
    // commit(); after a rollback it is written to standard error.
    void afterTransaction(std::function<void()> work);

    // Changes to SYSTEM that belong with the SYSADM changes of the transaction under way. SQLite
    // commits the two WAL files one after the other, so a kill or a full disk between the two
    // would leave one schema changed and the other not. These statements are not run now: they
    // are recorded in SYSADM with the transaction's own changes, and once it has committed they
    // run on SYSTEM in a commit of their own, which also notes in SYSTEM that they ran, so each
    // record runs once whenever that happens. They see SYSADM as committed. A transaction must be
    // open; a failure to run them after the commit is thrown by commit(), and they stay pending.
    void changeSystemAfterCommit(const QList<Statement>& statements);
    // Runs the recorded SYSTEM changes that have not run yet (a kill or a failure left them),
    // then forgets them. Every open does this before anything reads; whatever computes from both
    // schemas calls it first and, when it throws, computes nothing. Throws DbError saying what
    // waits and why it could not be written (a full disk, another program's lock).
    //
    // A record that waits is never run over SYSTEM work done after it. SYSTEM is written only
    // inside a transaction (a statement outside one gets a transaction of its own), and each
    // outermost transaction first runs what waits, in order, as SQLite finishes a hot journal
    // before anything else reads it. When that fails, the transaction goes on for SYSADM, but any
    // write to SYSTEM in it, and any new record, is refused with a DbError saying what waits and
    // why. A transaction that has recorded SYSTEM changes does not also write SYSTEM directly:
    // its record would run over those writes.
    void applyPendingSystemChanges();

    // How long a statement waits for another connection to release the database before it
    // fails, in milliseconds, unless the holder shows progress: then until it has shown none for
    // that long.
    static constexpr int kDefaultLockWaitMs = 10000;
    int lockWait() const { return lockWaitMs_; }
    void setLockWait(int ms);
    // The clock of the waits for another connection and of the progress this one shows while it
    // holds the lock, in milliseconds; a steady clock unless set (tests drive one of their own).
    void setLockWaitClock(std::function<qint64()> clock) { lockWaitClock_ = std::move(clock); }

    // The error of a statement that SQLite refused with result code `code` and message
    // `databaseText`; for work on the connection's handle outside this class. A refusal because
    // another connection holds the database is told in words an operator can act on.
    DbError failure(int code, const QString& databaseText, const QString& sql) const;

    QString folder() const { return folder_; }
    QSqlDatabase connection() const;

  private:
    friend class Transaction;
    friend class RowCursor;
    friend class Rows;
    Rows run(const QString& sql, const QVariantList& binds);
    Rows runAll(const Translation& t, const QVariantList& binds);
    Rows runTranslated(const QString& sql, const QVariantList& binds);
    // Runs a statement whose query `use` reads before it is finished; reuses a prepared query.
    void runFinished(const QString& sql, const QVariantList& binds,
                     const std::function<void(Rows&)>& use);
    const Translation& translate(const QString& sql);
    Translation prepareRun(const QString& sql, bool& ddl);
    void runPlain(const QString& sql);
    void beginStep();
    // The refusal of a statement once the transaction under way has ended (transactionEnded).
    DbError endedTransaction() const;
    void setUpConnection(OpenMode mode);
    DbError failure(const QSqlError& error, const QString& sql) const;
    DbError failureWords(int code, const QString& databaseText, const QString& sql) const;
    static int waitForLock(void* self, int attempt);
    static int walCommitted(void* self, sqlite3* connection, const char* schema, int frames);
    static int authorize(void* self, int action, const char* first, const char* second,
                         const char* schema, const char* trigger);
    qint64 systemChangesApplied();
    bool systemChangesWait();
    void beginOutermost();
    bool systemWritable() const;
    DbError systemRefusal() const;
    // Refuses a write of other work into the open transaction (otherWorkHoldsTransaction).
    void refuseOtherWorksWrite(void* stmt) const;
    // Refuses any use of the connection while a statement lets the event loop run.
    void refuseWhileAnswering() const {
        if (statementAnswering_) throw answeringRefusal();
    }
    static int answerFromStatement(void* self);

    QString folder_;
    QMap<QString, QString> links_;
    QSet<QString> ownFileLinks_;  // links whose file must be the operator's own (or root's)
    // The back offices' files attached, their schema names and the views and triggers they hold
    // (upper-case), which the authorizer keeps from writing; the link whose write it refused
    // last, for the refusal's words.
    std::vector<BackOfficeFile> linkFiles_;
    QSet<QString> linkSchemas_;
    QSet<QString> linkObjects_;
    QHash<QString, QString> workingTables_;  // readLinkedTablesFrom
    mutable QString linkWriteRefused_;
    Temporary temporary_ = Temporary::InMemory;
    QString connectionName_;
    std::unique_ptr<WalCheckpoints> checkpoints_;  // checkpointOnThread()
    sqlite3* raw_ = nullptr;  // the connection's handle, once set up
    int transactionDepth_ = 0;
    int savepointCounter_ = 0;
    // The failure that ended the transaction under way (the engine's rollback, failTransaction);
    // a rollback of the transaction's owner runs while `endingTransaction_` stands.
    mutable std::optional<DbError> transactionFailure_;
    bool endingTransaction_ = false;
    // Whose the transaction under way is: the event loop turn it was begun in
    // (EventLoopTurn::depth()) and the work's name; the name of the work in scope (NamedWork).
    int transactionTurn_ = 0;
    QString transactionWork_;
    QString workName_;
    // The statement under way of runAnswering: its `answer`, how often, when it last ran, and
    // what it threw (the statement is interrupted, this is thrown again once it has unwound).
    struct Answering {
        const std::function<void()>* answer = nullptr;
        int everyMs = 0;
        int turn = 0;  // EventLoopTurn::depth() of the work: deeper statements are other work's
        qint64 lastMs = 0;
        std::exception_ptr thrown;
    };
    Answering answering_;
    bool statementAnswering_ = false;
    QList<std::function<void()>> afterTransaction_;
    int lockWaitMs_ = kDefaultLockWaitMs;
    int (*lockWaitAnswer_)(void*) = nullptr;  // setLockWaitAnswer
    void* lockWaitAnswerContext_ = nullptr;
    std::function<qint64()> lockWaitClock_;
    qint64 lockWaitNow() const;
    // The wait for another connection under way: its bound, when the holder's note was last
    // read and who it names, and whether this wait has said what it waits for.
    LockWaitBound lockWaitBound_;
    std::optional<qint64> noteReadAt_;
    QString lockHolder_;
    bool lockWaitTold_ = false;
    bool lockWaitTimedOut_ = false;  // the statement under way gave up waiting
    // The note through which this connection, holding the write lock, shows its progress.
    std::unique_ptr<WriterNoteFile> writerNote_;
    // The gate of SYSTEM writes (applyPendingSystemChanges): the run of waiting records is under
    // way; why the transaction under way may not write SYSTEM (empty: it may); it has recorded
    // SYSTEM changes; the statement last prepared writes SYSTEM; prepared texts that do.
    bool applyingSystem_ = false;
    QString systemRefusal_;
    bool systemRecorded_ = false;
    bool preparedWritesSystem_ = false;
    QSet<QString> systemWriters_;
    // Each distinct statement text is translated once, and prepared once for exec, scalar and
    // hasRow; the caches are emptied by DDL run through this object (DDL run by another program
    // on the same files is not seen until the next start). Bounded, since some statements carry
    // values written into their text.
    static constexpr int kTranslationLimit = 4096;
    static constexpr int kPreparedLimit = 256;
    QHash<QString, Translation> translations_;
    Arithmetic arithmetic_ = Arithmetic::Binary;
    QHash<QString, QHash<QString, QString>> columnTypes_;  // what translations read of tables
    QHash<QString, QSqlQuery> prepared_;
};

// Turns of the event loop inside work. Whatever runs in a turn that began after a transaction
// was begun is other work than the transaction's: a modal window's loop (a message box, a
// dialog) counts by itself; work that lets the loop run in its middle does it through
// LetEventLoopRun, or holds an EventLoopTurn while it runs a loop of its own.
class EventLoopTurn {
  public:
    EventLoopTurn();
    ~EventLoopTurn();
    EventLoopTurn(const EventLoopTurn&) = delete;
    EventLoopTurn& operator=(const EventLoopTurn&) = delete;
    // How deep in turns of the event loop this thread runs now.
    static int depth();
};

// QCoreApplication::processEvents as one turn of the event loop inside work.
void LetEventLoopRun(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Writes that stand or fall together: rolled back unless commit() is called. Nests through
// savepoints within the same work: one begun by other work while this work's transaction is open
// (from a turn of the event loop it lets run) is refused with Database::otherWorkRuns(), and
// never becomes a savepoint of it.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Database& db_;
    QString savepoint_;
    bool done_ = false;
};

// The rows of a query read straight from the database, without a QVariant per value: for
// loops over tens of thousands of rows. The statement is translated as Database::query
// translates it, its values bound as Database::query binds them; a failure throws DbError
// with the database's message. A
// text is valid until the next call of next(); a NULL reads as an empty text, and as 0 where
// a number is read.
class RowCursor {
  public:
    RowCursor(Database& db, const QString& sql, const QVariantList& binds = {});
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    bool next();
    int columnCount() const;
    QString columnName(int column) const;
    // The attached database (main, temp, SYSADM, a link's name) and the column a result column
    // reads as it is declared there; empty for a value worked out.
    std::pair<QString, QString> columnOrigin(int column) const;
    // True when the value is a floating-point number (SQLite's REAL).
    bool isReal(int column) const;
    // True when the value is binary data (SQLite's BLOB), which no column of the program holds.
    bool isBlob(int column) const;
    // The statement again from its start with other values: a statement that writes is run
    // once per rebind and next().
    void rebind(const QVariantList& binds);
    bool isNull(int column) const;
    // The value as QSqlQuery::value(column).toDouble() reads it.
    double number(int column) const;
    // The text in UTF-8, as stored.
    QByteArrayView text(int column) const;

  private:
    void bind(const QVariantList& binds);

    void* stmt_ = nullptr;  // sqlite3_stmt
    Database& db_;
    QString sql_;
};

// An identifier that must be built into SQL text (a day table's name, a column of the column
// model): letters, digits, _, $ and #, starting with a letter, at most 30 characters, optionally
// qualified by a schema. Throws DbError otherwise; returns the name unchanged.
QString checkedIdentifier(const QString& name);

}  // namespace tv
