#include "query_builder.h"

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "catalogue_reads.h"
#include "database.h"
#include "far_query_tables.h"
#include "figure_text.h"
#include "interaction.h"
#include "oracle_builtin_names.h"
#include "oracle_dialect.h"
#include "oracle_values.h"
#include "owner_only.h"
#include "query_like.h"
#include "trusted_folder.h"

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

// The temporary files of one query connection (its sorts, DISTINCT, GROUP BY, sub-query results
// and temporary tables): made in the installation's work folder rather than wherever TMPDIR
// points, counted as they grow, and held to a bound while a query runs. The connection is opened
// on a VFS of its own that hands every named file (the schema files, their WAL) to the default
// VFS as it is, and gives each temporary file a name in the work folder; SQLite removes it from
// the folder as soon as it is open, so a kill leaves nothing behind.
struct ReadOnlyQueryConnection::TempFiles {
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    QByteArray vfsName;
    QByteArray folder;  // as the file system spells it
    QString shownFolder;
    // What the open temporary files hold now, in bytes.
    qint64 bytes = 0;
    // The most they may hold; 0 for no bound (while the connection is set up).
    qint64 limit = 0;
    // Why the last write or open failed, for the query's message.
    bool pastLimit = false;
    bool diskFull = false;
    int openErrno = 0;  // a temporary file could not be made

    void reset() {
        pastLimit = false;
        diskFull = false;
        openErrno = 0;
    }
    ~TempFiles() {
        if (base) sqlite3_vfs_unregister(&vfs);
    }
};

struct ReadOnlyQueryConnection::State {
    enum class Stop { None, TimeLimit, Operator, Exit, ResultRows, ResultBytes, Memory };

    QString deniedFunction;  // the function the authorizer refused last
    // The back-office links of the installation, which the connection attaches itself (as the
    // program's connection does, read only, the file checked) when a query names TABLE@LINK.
    QSet<QString> links;
    // While the program itself looks at what a query's compiled program reads: its own look at
    // the catalogue's definitions is let through.
    bool inspecting = false;
    // While the program reads a query's far tables into working tables of their own and lets
    // them go (FarQueryTables): its own statements write those, and only those.
    bool copyingFarTables = false;
    // The schemas of the working tables of the query under way, by link.
    QHash<QString, QString> farSchemas;
    const QueryWatch* watch = nullptr;
    qint64 limitMs = 0;
    QElapsedTimer clock;
    qint64 lastYieldMs = 0;
    Stop stop = Stop::None;
    HeapBound heap;
    // What the program's heap held when the query's translation began: the translation's own
    // memory (its tokens, its tree, the text it writes) counts against the query's bound.
    qint64 heapBefore = 0;
};

namespace {

using ReaderState = ReadOnlyQueryConnection::State;

using TempFiles = ReadOnlyQueryConnection::TempFiles;

// A temporary file of a query connection: the default VFS's file behind a header that counts
// what it holds.
struct TempFile {
    sqlite3_file file;  // its methods are kTempFileMethods
    TempFiles* owner;
    sqlite3_int64 size;
    char* path;  // valid until the file is closed, as the default VFS keeps it
};
// Where the default VFS's own file lies behind the header.
constexpr int kRealFileOffset = (sizeof(TempFile) + 15) & ~15;

sqlite3_file* realFile(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealFileOffset);
}
TempFile* tempFile(sqlite3_file* f) {
    return reinterpret_cast<TempFile*>(f);
}
TempFiles* tempFilesOf(sqlite3_vfs* vfs) {
    return static_cast<TempFiles*>(vfs->pAppData);
}

int tempClose(sqlite3_file* f) {
    TempFile* t = tempFile(f);
    sqlite3_file* real = realFile(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    t->owner->bytes -= t->size;
    t->size = 0;
    sqlite3_free(t->path);
    t->path = nullptr;
    return rc;
}
// The default VFS's own method `M` of a temporary file's real file.
template <auto M>
struct ToRealFile;
template <typename R, typename... A, R (*sqlite3_io_methods::*M)(sqlite3_file*, A...)>
struct ToRealFile<M> {
    static R call(sqlite3_file* f, A... args) {
        sqlite3_file* real = realFile(f);
        return (real->pMethods->*M)(real, args...);
    }
};

// A write that would take the connection's temporary files past their bound is refused as a full
// disk would refuse it, before it takes the room: a sort merges its runs inside one step of the
// statement, out of the progress check's reach.
int tempWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    TempFile* t = tempFile(f);
    TempFiles& owner = *t->owner;
    const sqlite3_int64 growth = std::max<sqlite3_int64>(0, offset + amount - t->size);
    if (owner.limit > 0 && owner.bytes + growth > owner.limit) {
        owner.pastLimit = true;
        return SQLITE_FULL;
    }
    sqlite3_file* real = realFile(f);
    const int rc = real->pMethods->xWrite(real, buffer, amount, offset);
    if (rc == SQLITE_OK) {
        t->size += growth;
        owner.bytes += growth;
    } else if ((rc & 0xff) == SQLITE_FULL) {
        owner.diskFull = true;
    }
    return rc;
}
int tempTruncate(sqlite3_file* f, sqlite3_int64 size) {
    TempFile* t = tempFile(f);
    sqlite3_file* real = realFile(f);
    const int rc = real->pMethods->xTruncate(real, size);
    if (rc == SQLITE_OK && size < t->size) {
        t->owner->bytes -= t->size - size;
        t->size = size;
    }
    return rc;
}
int tempFileControl(sqlite3_file* f, int op, void* arg) {
    // No room is taken ahead of the writes, which are counted as they come.
    if (op == SQLITE_FCNTL_SIZE_HINT) return SQLITE_OK;
    sqlite3_file* real = realFile(f);
    return real->pMethods->xFileControl(real, op, arg);
}
// Version 1: no shared memory, which a temporary file never has, and no memory mapping, whose
// writes would pass the count by.
const sqlite3_io_methods kTempFileMethods = {
    1,
    tempClose,
    ToRealFile<&sqlite3_io_methods::xRead>::call,
    tempWrite,
    tempTruncate,
    ToRealFile<&sqlite3_io_methods::xSync>::call,
    ToRealFile<&sqlite3_io_methods::xFileSize>::call,
    ToRealFile<&sqlite3_io_methods::xLock>::call,
    ToRealFile<&sqlite3_io_methods::xUnlock>::call,
    ToRealFile<&sqlite3_io_methods::xCheckReservedLock>::call,
    tempFileControl,
    ToRealFile<&sqlite3_io_methods::xSectorSize>::call,
    ToRealFile<&sqlite3_io_methods::xDeviceCharacteristics>::call,
    nullptr,  // xShmMap
    nullptr,  // xShmLock
    nullptr,  // xShmBarrier
    nullptr,  // xShmUnmap
    nullptr,  // xFetch
    nullptr,  // xUnfetch
};

int tempVfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    TempFiles& owner = *tempFilesOf(vfs);
    if (name) return owner.base->xOpen(owner.base, name, f, flags, outFlags);
    // A temporary file: a fresh name in the work folder, removed as soon as it is open.
    static std::atomic<quint64> made{0};
    TempFile* t = tempFile(f);
    t->file.pMethods = nullptr;
    t->owner = &owner;
    t->size = 0;
    const QByteArray path = owner.folder + "/teravolk-query-" + QByteArray::number(::getpid()) +
                            '-' + QByteArray::number(++made) + ".tmp";
    // Ended by two NULs, as the names SQLite makes itself are.
    t->path = static_cast<char*>(sqlite3_malloc64(path.size() + 2));
    if (!t->path) return SQLITE_NOMEM;
    std::memcpy(t->path, path.constData(), path.size());
    t->path[path.size()] = t->path[path.size() + 1] = '\0';
    const int rc = owner.base->xOpen(
        owner.base, t->path, realFile(f),
        flags | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE, outFlags);
    if (rc != SQLITE_OK) {
        owner.openErrno = errno ? errno : EIO;
        sqlite3_file* real = realFile(f);
        if (real->pMethods) real->pMethods->xClose(real);
        sqlite3_free(t->path);
        t->path = nullptr;
        return rc;
    }
    t->file.pMethods = &kTempFileMethods;
    return SQLITE_OK;
}

// The rest of the VFS is the default one's: its method `M`.
template <auto M>
struct ToBaseVfs;
template <typename R, typename... A, R (*sqlite3_vfs::*M)(sqlite3_vfs*, A...)>
struct ToBaseVfs<M> {
    static R call(sqlite3_vfs* vfs, A... args) {
        sqlite3_vfs* base = tempFilesOf(vfs)->base;
        return (base->*M)(base, args...);
    }
};

// Sets up `temp` as a VFS of its own over the default one, its temporary files in `workFolder`.
void setUpTempFiles(TempFiles& temp, const QString& workFolder) {
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base) throw DbError(QStringLiteral("SQLite offers no file system."));
    temp.shownFolder = QDir::toNativeSeparators(QDir(workFolder).absolutePath());
    temp.folder = QFile::encodeName(QDir(workFolder).absolutePath());
    temp.vfsName = "teravolk-query-" + QByteArray::number(quintptr(&temp), 16);
    sqlite3_vfs& v = temp.vfs;
    v.iVersion = std::min(base->iVersion, 2);
    v.szOsFile = kRealFileOffset + base->szOsFile;
    v.mxPathname = base->mxPathname;
    v.zName = temp.vfsName.constData();
    v.pAppData = &temp;
    v.xOpen = tempVfsOpen;
    v.xDelete = ToBaseVfs<&sqlite3_vfs::xDelete>::call;
    v.xAccess = ToBaseVfs<&sqlite3_vfs::xAccess>::call;
    v.xFullPathname = ToBaseVfs<&sqlite3_vfs::xFullPathname>::call;
    v.xDlOpen = ToBaseVfs<&sqlite3_vfs::xDlOpen>::call;
    v.xDlError = ToBaseVfs<&sqlite3_vfs::xDlError>::call;
    v.xDlSym = ToBaseVfs<&sqlite3_vfs::xDlSym>::call;
    v.xDlClose = ToBaseVfs<&sqlite3_vfs::xDlClose>::call;
    v.xRandomness = ToBaseVfs<&sqlite3_vfs::xRandomness>::call;
    v.xSleep = ToBaseVfs<&sqlite3_vfs::xSleep>::call;
    v.xCurrentTime = ToBaseVfs<&sqlite3_vfs::xCurrentTime>::call;
    v.xGetLastError = base->xGetLastError ? ToBaseVfs<&sqlite3_vfs::xGetLastError>::call : nullptr;
    v.xCurrentTimeInt64 =
        v.iVersion >= 2 ? ToBaseVfs<&sqlite3_vfs::xCurrentTimeInt64>::call : nullptr;
    if (sqlite3_vfs_register(&v, 0) != SQLITE_OK)
        throw DbError(QStringLiteral("The query connection's file system could not be set up."));
    temp.base = base;
}

// Opens the query connection on the VFS of `temp`. The database layer opens its connections on
// the default VFS, so this one is the default while the connection is made; the program opens
// its connections on one thread.
std::unique_ptr<Database> openOnTempFiles(const QString& folder, const LinkFiles& links,
                                          TempFiles& temp) {
    struct DefaultVfs {
        sqlite3_vfs* prior = sqlite3_vfs_find(nullptr);
        explicit DefaultVfs(sqlite3_vfs* vfs) { sqlite3_vfs_register(vfs, 1); }
        ~DefaultVfs() { sqlite3_vfs_register(prior, 1); }
    } asDefault(&temp.vfs);
    return std::make_unique<Database>(folder, links, Database::OpenMode::Existing,
                                      Database::Temporary::InFile);
}

int watchProgress(void* p);

// The rows of a browse as the grid shows them.
QueryGrid readAll(Rows& q) {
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

// A double of a typed query as the grid shows it: the decimal the query's arithmetic reads it as
// (its 15 significant digits), every one of them, with a zero before the point.
QString typedNumberText(double value) {
    return withLeadingZero(numberText(value));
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
    // A heading may be a back office's column name: its control and bidi characters are written
    // out, as a message box writes them, so that none hides or reorders the grid's headings.
    // Such a column, headed by the engine as the back office's file declares it (in lower case,
    // say), is headed as Oracle names a column not quoted: upper-cased.
    for (int c = 0; c < columns; ++c) {
        QString heading = rows.columnName(c);
        const auto [schema, column] = rows.columnOrigin(c);
        const bool far =
            s.links.contains(schema.toUpper()) || s.farSchemas.contains(schema.toUpper());
        if (far && heading == column) heading = heading.toUpper();
        grid.headers << VisibleText(heading);
    }
    qint64 held = 0;
    while (rows.next()) {
        if (grid.rows.size() >= watch.maxResultRows) stop(ReaderState::Stop::ResultRows);
        if (watchProgress(&s)) throw DbError(QStringLiteral("stopped"));
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            QString value;
            if (rows.isReal(c))
                value = typedNumberText(rows.number(c));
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

// The catalogue of a schema, by every name SQLite gives it (a statement's sqlite_schema is read
// as sqlite_master, and temp's as sqlite_temp_master).
bool catalogueTable(const QString& name) {
    static const QStringList names = {"sqlite_master", "sqlite_schema", "sqlite_temp_master",
                                      "sqlite_temp_schema"};
    return names.contains(name, Qt::CaseInsensitive);
}

// The catalogue's column of each object's definition: a table's shows its columns, which the
// dictionary views keep back for a table no query may read, and an index's the columns it
// holds. No query reads it; the dictionary views show the rest.
constexpr int kCatalogueSqlColumn = 4;  // type, name, tbl_name, rootpage, sql
bool catalogueDefinition(const QString& table, const QString& column) {
    return catalogueTable(table) && column.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0;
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
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            found.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                    .toUpper());
    // A list cut short by a failed step would let a name through as unknown, or keep one out.
    const QString failure =
        rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (!failure.isEmpty()) throw DbError(failure, QString::fromUtf8(sql));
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
            "DATE", "TIME", "DATETIME", "JULIANDAY", "UNIXEPOCH", "STRFTIME", "TIMEDIFF",
            // Window functions, Oracle's analytic functions of the same names and meaning.
            "ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE",
            "CUME_DIST", "PERCENT_RANK"};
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
    // The program's own copy of a far table: its working tables and their temporary databases.
    if (static_cast<ReaderState*>(state)->copyingFarTables) {
        switch (action) {
            case SQLITE_ATTACH:
            case SQLITE_DETACH:
            case SQLITE_TRANSACTION:
                return SQLITE_OK;
            case SQLITE_CREATE_TABLE:
            case SQLITE_INSERT:
            case SQLITE_UPDATE:
            case SQLITE_READ:
                // A working table's database, its catalogue included; anything else as always.
                if (schema && QString::fromUtf8(schema).startsWith(QLatin1String("TV_FAR_")))
                    return SQLITE_OK;
                break;
            case SQLITE_PRAGMA:
                if (qstricmp(a1, "query_only") == 0) return SQLITE_OK;
                break;
            default:
                break;
        }
    }
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ: {
            const QString table = QString::fromUtf8(a1 ? a1 : "");
            const QString column = QString::fromUtf8(a2 ? a2 : "");
            if (hiddenTable(a1) || hiddenColumn(table, column)) return SQLITE_DENY;
            // The program's own look at the definitions: at what a query's compiled program
            // reads, and at a view's query to type its columns.
            if (catalogueDefinition(table, column) && !static_cast<ReaderState*>(state)->inspecting &&
                !ReadingViewDefinitions())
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
        case SQLITE_ATTACH:
            // The connection's own attach of a link, whose file is bound; a name written into a
            // statement is never attached.
            return !a1 && !static_cast<ReaderState*>(state)->links.isEmpty() ? SQLITE_OK
                                                                              : SQLITE_DENY;
        case SQLITE_DETACH:
            // A link whose attach failed is let go.
            return static_cast<ReaderState*>(state)->links.contains(
                       QString::fromUtf8(a1 ? a1 : "").toUpper())
                       ? SQLITE_OK
                       : SQLITE_DENY;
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

// A statement prepared on the query connection, finalized when it goes. Its failures are told
// as the connection's database tells them (a failed read of a file names the file).
class Prepared {
  public:
    Prepared(const Database& words, sqlite3* db, QByteArrayView sql)
        : words_(words), sql_(QString::fromUtf8(sql)) {
        rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, nullptr);
        // The engine's words, which the query's message is made of (the EXPLAIN of a query
        // nests one level deeper than the query, and may be refused where the query was not).
        if (rc_ != SQLITE_OK) why_ = QString::fromUtf8(sqlite3_errmsg(db));
    }
    ~Prepared() { sqlite3_finalize(st_); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return st_; }
    // The next row: false after the last one. A failure to prepare or to step (the watch
    // stopped it) throws, so no check ends early without saying so.
    bool step() const {
        if (!st_)
            throw words_.failure(
                rc_, why_.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc_)) : why_, sql_);
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw words_.failure(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st_))), sql_);
    }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, column)));
    }

  private:
    const Database& words_;
    QString sql_;
    QString why_;  // the engine's words for a failed prepare
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_OK;
};

// True when SQLite reads more than one statement in `sql`: after the first statement its
// tokenizer sees end (the first semicolon that completes the text before it, as
// sqlite3_complete tells), the text holds anything but blanks, comments and semicolons. SQLite's
// own reading, so a semicolon inside a quoted text or name ('', "", [], ``), a comment or a
// trigger's body splits nothing, and a second statement is refused rather than left unrun.
// Asked of the operator's text, before its translation, whose statements stand where SQLite
// reads them. The text is read once, left to right, with sqlite3_complete's tokens and states;
// every kWatchBytes bytes read the watch is asked, so that the time limit and Stop hold for any
// length of text, however few semicolons it has.
bool severalStatements(const QString& sql, ReaderState& s) {
    const QByteArray text = sql.toUtf8();
    const char* const z = text.constData();
    const qsizetype n = text.size();
    constexpr qsizetype kWatchBytes = 64 * 1024;
    qsizetype nextWatch = kWatchBytes;
    // Called with the place reached, in every loop, so that no long token goes unwatched.
    auto reached = [&](qsizetype at) {
        if (at < nextWatch) return;
        nextWatch = at + kWatchBytes;
        if (watchProgress(&s)) throw DbError(QStringLiteral("stopped"));
    };
    enum Token { Semi, Blank, Other, Explain, Create, Temp, Trigger, End };
    // sqlite3_complete's states: 0 nothing yet, 1 a statement has just ended, 2 inside one,
    // 3 after EXPLAIN, 4 after CREATE, 5 inside CREATE TRIGGER, 6 after a semicolon in its body,
    // 7 after its END.
    static constexpr unsigned char kNext[8][8] = {
        {1, 0, 2, 3, 4, 2, 2, 2}, {1, 1, 2, 3, 4, 2, 2, 2}, {1, 2, 2, 2, 2, 2, 2, 2},
        {1, 3, 3, 2, 4, 2, 2, 2}, {1, 4, 2, 2, 2, 4, 5, 2}, {6, 5, 5, 5, 5, 5, 5, 5},
        {6, 6, 5, 5, 5, 5, 5, 7}, {1, 7, 5, 5, 5, 5, 5, 5}};
    auto idChar = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalnum(u) || c == '_' || c == '$';
    };
    auto word = [&](qsizetype at, qsizetype len, const char* w) {
        return len == qsizetype(std::strlen(w)) && qstrnicmp(z + at, w, len) == 0;
    };
    int state = 0;
    bool ended = false;  // a statement has ended: from here on only blanks and semicolons
    for (qsizetype i = 0; i < n; ++i) {
        reached(i);
        Token token = Other;
        const char c = z[i];
        switch (c) {
            case ';':
                token = Semi;
                break;
            case ' ':
            case '\r':
            case '\t':
            case '\n':
            case '\f':
                token = Blank;
                break;
            case '/':
                if (i + 1 < n && z[i + 1] == '*') {
                    // An open comment runs to the end of the text, as SQLite reads it.
                    for (i += 2; i < n && !(z[i] == '*' && i + 1 < n && z[i + 1] == '/'); ++i)
                        reached(i);
                    if (i >= n) return false;
                    ++i;
                    token = Blank;
                }
                break;
            case '-':
                if (i + 1 < n && z[i + 1] == '-') {
                    for (i += 2; i < n && z[i] != '\n'; ++i) reached(i);
                    token = Blank;
                }
                break;
            case '[':
            case '`':
            case '"':
            case '\'': {
                // A quote doubled inside is two quoted pieces side by side: the same token.
                const char close = c == '[' ? ']' : c;
                for (++i; i < n && z[i] != close; ++i) reached(i);
                if (i >= n) return ended;  // open to the end: no statement SQLite would run
                break;
            }
            default:
                if ((c == 'q' || c == 'Q') && i + 2 < n && z[i + 1] == '\'' &&
                    !std::isspace(static_cast<unsigned char>(z[i + 2])) &&
                    (i == 0 || !idChar(z[i - 1]))) {
                    // Oracle's q-quoted text, as the dialect reads it: a quote inside ends nothing.
                    const char open = z[i + 2];
                    const char close = open == '[' ? ']' : open == '{' ? '}'
                                     : open == '<' ? '>' : open == '(' ? ')' : open;
                    for (i += 3; i + 1 < n && !(z[i] == close && z[i + 1] == '\''); ++i) reached(i);
                    if (i + 1 >= n) return ended;
                    ++i;
                } else if (idChar(c)) {
                    qsizetype len = 1;
                    while (i + len < n && idChar(z[i + len])) reached(i + len++);
                    if (word(i, len, "create"))
                        token = Create;
                    else if (word(i, len, "trigger"))
                        token = Trigger;
                    else if (word(i, len, "temp") || word(i, len, "temporary"))
                        token = Temp;
                    else if (word(i, len, "end"))
                        token = End;
                    else if (word(i, len, "explain"))
                        token = Explain;
                    i += len - 1;
                }
                break;
        }
        if (ended) {
            if (token != Semi && token != Blank) return true;
            continue;
        }
        state = kNext[state][token];
        if (token == Semi && state == 1) ended = true;
    }
    return false;
}

// The statement a RowCursor has just prepared on `db`: the one that is not among `before`.
// Null when there is not exactly one.
sqlite3_stmt* newStatement(sqlite3* db, const QSet<sqlite3_stmt*>& before) {
    sqlite3_stmt* found = nullptr;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) {
        if (before.contains(st)) continue;
        if (found) return nullptr;
        found = st;
    }
    return found;
}

QSet<sqlite3_stmt*> statementsOf(sqlite3* db) {
    QSet<sqlite3_stmt*> out;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        out.insert(st);
    return out;
}

// An identifier as SQL text, quoted.
QString quotedName(const QString& name) {
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
}

// What a query's compiled program reads: which tables and indexes its cursors open, and which
// columns it takes from them. The authorizer hears of the columns a statement names, but not of
// all that SQLite reads for it (the columns a USING or NATURAL join compares are read unasked), so
// the program itself is looked at before the query runs.
class ProgramReads {
  public:
    ProgramReads(const Database& words, sqlite3* db) : words_(words), db_(db) {
        const Prepared list(words, db, "SELECT seq, name FROM pragma_database_list");
        while (list.step()) schemas_.insert(sqlite3_column_int(list.get(), 0), list.text(1));
    }

    // What the program of `sql` reads that no query may read, as "SCHEMA.TABLE" or
    // "SCHEMA.TABLE.COLUMN"; empty when nothing.
    QString refused(QByteArrayView sql) {
        const Prepared explain(words_, db_, QByteArray("EXPLAIN ") + sql.toByteArray());
        struct Op {
            QString code;
            int p1, p2, p3, p5;
        };
        QList<Op> ops;
        while (explain.step())
            ops.append({explain.text(1), sqlite3_column_int(explain.get(), 2),
                        sqlite3_column_int(explain.get(), 3), sqlite3_column_int(explain.get(), 4),
                        sqlite3_column_int(explain.get(), 6)});
        // A cursor's number may serve more than one table in a program: every table opened on
        // it counts for each of its reads.
        QHash<int, QList<const Object*>> cursors;
        constexpr int kRootInRegister = 0x10;  // OPFLAG_P2ISREG: the root page is found as it runs
        for (const Op& op : ops) {
            if (op.code != QLatin1String("OpenRead") && op.code != QLatin1String("ReopenIdx") &&
                op.code != QLatin1String("OpenWrite"))
                continue;
            if (op.p5 & kRootInRegister) return QStringLiteral("a table chosen as it runs");
            const Object& object = lookUp(op.p3, op.p2);
            if (!object.refusal.isEmpty()) return object.refusal;
            cursors[op.p1].append(&object);
        }
        for (const Op& op : ops) {
            const bool column = op.code == QLatin1String("Column");
            if (!column && op.code != QLatin1String("RowData") &&
                op.code != QLatin1String("RowCell"))
                continue;
            for (const Object* object : cursors.value(op.p1))
                for (const auto& [storage, name] : object->refusedColumns)
                    if (!column || storage == op.p2) return object->name + '.' + name;
        }
        return {};
    }

  private:
    struct Object {
        QString name;     // SCHEMA.NAME
        QString refusal;  // set when no query may open it at all
        // The columns of a table no query may read, by their place in the table's rows.
        QList<std::pair<int, QString>> refusedColumns;
    };

    // The table or index at `root` of the schema numbered `schema`.
    const Object& lookUp(int schema, int root) {
        const qint64 key = (qint64(schema) << 32) | quint32(root);
        if (auto it = objects_.constFind(key); it != objects_.constEnd()) return it.value();
        Object& o = objects_[key];
        const QString schemaName = schemas_.value(schema);
        if (root == 1) {  // every schema's catalogue
            o.name = schemaName + QStringLiteral(".sqlite_schema");
            o.refusedColumns = {{kCatalogueSqlColumn, QStringLiteral("sql")}};
            return o;
        }
        const Prepared entry(words_, db_,
                             QStringLiteral("SELECT type, name, tbl_name, sql FROM "
                                            "%1.sqlite_schema WHERE rootpage = %2")
                                 .arg(quotedName(schemaName))
                                 .arg(root)
                                 .toUtf8());
        if (!entry.step()) {
            o.name = o.refusal = QStringLiteral("%1 (page %2)").arg(schemaName).arg(root);
            return o;
        }
        const QString type = entry.text(0);
        const QString table = entry.text(2);
        o.name = schemaName + '.' + entry.text(1);
        if (hiddenTable(table.toUtf8().constData())) {
            o.refusal = schemaName + '.' + table;
            return o;
        }
        const QList<std::pair<int, QString>> refusedOfTable = refusedColumns(schemaName, table);
        if (refusedOfTable.isEmpty()) return o;
        if (type == QLatin1String("index")) {
            // An index holding a refused column, or an expression or condition that may use
            // it, gives the column away in its order or its rows.
            const QString indexSql = entry.text(3);
            bool holds = false;
            for (const auto& [storage, name] : refusedOfTable)
                holds = holds || indexSql.contains(name, Qt::CaseInsensitive);
            const Prepared columns(words_, db_,
                                   QStringLiteral("SELECT cid, name FROM "
                                                  "pragma_index_xinfo(?1, ?2)")
                                       .toUtf8());
            const QByteArray index = entry.text(1).toUtf8(), inSchema = schemaName.toUtf8();
            sqlite3_bind_text(columns.get(), 1, index.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(columns.get(), 2, inSchema.constData(), -1, SQLITE_STATIC);
            while (!holds && columns.step())
                holds = sqlite3_column_int(columns.get(), 0) == -2 ||
                        hiddenColumn(table, columns.text(1));
            if (holds) o.refusal = o.name;
            return o;
        }
        // A table without rowid keeps its key's columns first: its rows are not read in
        // declared order, so it is not opened at all.
        if (entry.text(3).contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive)) {
            o.refusal = o.name;
            return o;
        }
        o.refusedColumns = refusedOfTable;
        return o;
    }

    // The columns of `table` no query may read, with their places in its stored rows (generated
    // columns that are not stored take none).
    QList<std::pair<int, QString>> refusedColumns(const QString& schema, const QString& table) {
        QList<std::pair<int, QString>> out;
        const Prepared columns(words_, db_, "SELECT name, hidden FROM pragma_table_xinfo(?1, ?2)");
        const QByteArray name = table.toUtf8(), inSchema = schema.toUtf8();
        sqlite3_bind_text(columns.get(), 1, name.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(columns.get(), 2, inSchema.constData(), -1, SQLITE_STATIC);
        constexpr int kVirtualGenerated = 2;
        int storage = 0;
        while (columns.step()) {
            const QString column = columns.text(0);
            if (hiddenColumn(table, column)) out.append({storage, column});
            if (sqlite3_column_int(columns.get(), 1) != kVirtualGenerated) ++storage;
        }
        return out;
    }

    const Database& words_;
    sqlite3* db_;
    QHash<int, QString> schemas_;
    QHash<qint64, Object> objects_;
};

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

// The bytes the program's heap holds now, its mapped blocks included (glibc's count).
qint64 heapHeld() {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// Asked now and then while a typed query is translated: as while it runs (watchProgress), and
// past the query's memory bound by what the translation took.
int watchTranslation(void* p) {
    auto* s = static_cast<ReaderState*>(p);
    if (s->watch && heapHeld() - s->heapBefore > s->watch->maxMemoryBytes) {
        s->stop = ReaderState::Stop::Memory;
        return 1;
    }
    return watchProgress(p);
}

// A size as the messages give it: whole megabytes as such, anything else in bytes.
QString sizeText(qint64 bytes) {
    constexpr qint64 kMegabyte = 1024 * 1024;
    return bytes % kMegabyte == 0 ? QStringLiteral("%1 MB").arg(bytes / kMegabyte)
                                  : QStringLiteral("%1 bytes").arg(bytes);
}

// Oracle's forms that the dialect does not take, as SQLite refuses them: by the form's name.
QString untakenOracleForm(const QString& sql) {
    static const struct {
        const char* pattern;
        const char* name;
    } forms[] = {
        {R"x(\bUNPIVOT\b)x", "UNPIVOT"},
        {R"x(\bPIVOT\b)x", "PIVOT"},
        {R"x(\bWITHIN\s+GROUP\b)x", "WITHIN GROUP (LISTAGG and the like)"},
        {R"x(\b(?:IGNORE|RESPECT)\s+NULLS\b)x", "IGNORE NULLS / RESPECT NULLS"},
        {R"x(\bFOR\s+UPDATE\b)x", "FOR UPDATE"},
        {R"x(\bMODEL\b)x", "MODEL clause"},
        {R"x(\bMATCH_RECOGNIZE\b)x", "MATCH_RECOGNIZE"},
        {R"x(\bSAMPLE\s*\()x", "SAMPLE clause"},
        {R"x(\bAS\s+OF\s+(?:TIMESTAMP|SCN)\b)x", "flashback query (AS OF)"},
        {R"x(\bPRIOR\b)x", "PRIOR of a hierarchical query"},
    };
    // Quoted texts and names are no forms.
    static const QRegularExpression quoted(QStringLiteral(R"x('(?:[^']|'')*'|"(?:[^"]|"")*")x"));
    const QString code = QString(sql).replace(quoted, QStringLiteral("''"));
    for (const auto& form : forms) {
        const QRegularExpression re(QLatin1String(form.pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(code).hasMatch()) return QLatin1String(form.name);
    }
    return {};
}

// A name the engine gives from the translated statement, as the operator wrote it: the
// dialect's own functions stand for Oracle's operators and forms.
QString asWritten(const QString& name) {
    static const QHash<QString, QString> written = {
        {"TV_PLUS", "+"},
        {"TV_MINUS", "-"},
        {"TV_TIMES", "*"},
        {"TV_DIV", "/"},
        {"TV_CONCAT", "||"},
        {"TV_CMP", "a comparison"},
        {"TV_ORDER_KEY", "ORDER BY"},
        {"TV_ORDER_VALUE", "MIN or MAX"},
        {"TV_CAST_NUMBER", "CAST"},
        {"TV_CAST_TEXT", "CAST"},
        {"TV_AS_DATE", "a date"},
        {"TV_EXTRACT", "EXTRACT"},
        {"TV_TIMESTAMP", "TIMESTAMP"},
        {"TV_DSINTERVAL", "INTERVAL"},
        {"TV_DATE_KEY", "a comparison"},
        {"TV_DATE_VALUE", "a date"},
        {"TV_TRIM", "TRIM"},
        {"TV_REQUIRE", "a sub-query"},
        {"TV_ONE_ROW", "a sub-query"},
        {"TV_BETWEEN", "BETWEEN"},
        {"TV_ALL", "ALL"},
        {"TV_ANY", "ANY"},
        {"TV_QUANTIFIED", "ALL or ANY"},
        {"TV_EXTREMES", "ALL or ANY"},
        {"TV_DECODE_KEY", "DECODE"},
        {"TV_DECODE_RESULT", "DECODE"},
        {"TV_NVL2_RESULT", "NVL2"},
        {"TV_LISTAGG", "LISTAGG"},
        {"TV_USER", "USER"},
        {"TV_UID", "UID"},
        {"TV_CHAIN", "+, -, * or /"},
        {"TV_STEPS", "+, -, * or /"},
        {"TV_COUNT_DISTINCT", "COUNT"},
        {"TV_SUM_DISTINCT", "SUM"},
        {"TV_AVG_DISTINCT", "AVG"},
        {"TV_PATH_PART", "SYS_CONNECT_BY_PATH"},
    };
    const QString upper = name.toUpper();
    if (const auto it = written.constFind(upper); it != written.constEnd()) return *it;
    // A conversion with DEFAULT ... ON CONVERSION ERROR (TV_DEFAULT_TO_NUMBER).
    if (upper.startsWith(QLatin1String(kConversionDefaultPrefix)))
        return asWritten(upper.mid(qstrlen(kConversionDefaultPrefix)));
    if (upper.startsWith(QLatin1String("TV_KEEP_"))) return QStringLiteral("KEEP");
    return name;
}

// The database engine's refusal of a statement in the program's words, naming what it names
// (the token, the table, the column, the function); any other message (the dialect's, a
// function's) as it stands.
QString inProgramsWords(const QString& message, const QString& sql) {
    static const struct {
        const char* engine;
        const char* program;
    } words[] = {
        {R"x(^near "(.*)": syntax error$)x", "The query's text is not understood at \"%1\"."},
        {R"x(^unrecognized token: "(.*)"$)x",
         "The query's text holds %1, which is not understood."},
        {R"x(^incomplete input$)x", "The query's text ends before its statement does."},
        {R"x(^no such table: (.*)$)x", "The table or view %1 does not exist."},
        {R"x(^no such column: (.*)$)x", "The column %1 is in none of the query's tables."},
        {R"x(^ambiguous column name: (.*)$)x",
         "The column %1 is in more than one of the query's tables: name its table."},
        {R"x(^no such function: (.*)$)x", "The function %1 does not exist."},
        {R"x(^wrong number of arguments to function (.*)\(\)$)x",
         "The function %1 is given the wrong number of arguments."},
        {R"x(^misuse of aggregate(?: function)?:? (.*)\(\)$)x",
         "The group function %1 is used where it cannot stand."},
        {R"x(^misuse of window function (.*)\(\)$)x",
         "The analytic function %1 is used where it cannot stand."},
        {R"x(^(.*)\(\) may not be used as a window function$)x",
         "The function %1 cannot be used as an analytic function (OVER)."},
        {R"x(^no such window: (.*)$)x", "The window %1 is not defined."},
        {R"x(^access to (.*) is prohibited$)x", "The query reads %1, which no query may read."},
        {R"x(^not authorized$)x", "The query does what no query may do here."},
        {R"x(^a GROUP BY clause is required before HAVING$)x",
         "The query has a HAVING without a GROUP BY."},
        {R"x(^aggregate functions are not allowed in the GROUP BY clause$)x",
         "The query groups by a group function."},
        {R"x(^(\S+) ORDER BY term out of range.*$)x",
         "The query's %1 ORDER BY term names no column of its select list."},
        {R"x(^(\S+) (?:ORDER|GROUP) BY term does not match any column in the result set$)x",
         "The query's %1 ORDER BY term is not a column of every part of its compound."},
        {R"x(^SELECTs to the left and right of (.*) do not have the same number of result columns$)x",
         "The queries joined by %1 have different numbers of columns."},
        {R"x(^sub-select returns (\d+) columns - expected 1$)x",
         "A sub-query gives %1 columns where one value is wanted."},
        {R"x(^row value misused$)x",
         "A list of values in parentheses stands where one value is "
         "wanted."},
        {R"x(^no tables specified$)x", "The query selects * without a FROM."},
        {R"x(^(?:parser stack overflow|Expression tree is too large.*)$)x",
         "The query is nested too deep to be read."},
        {R"x(^too many (?:columns|terms).*$)x",
         "The query has more columns or parts than one "
         "query may have."},
        {R"x(^integer overflow$)x", "A sum passed the largest whole number that can be held."},
        {R"x(^no such collation sequence: (.*)$)x", "The collation %1 does not exist."},
        {R"x(^too many arguments on function (.*)$)x",
         "The function %1 is given the wrong number of arguments."},
        {R"x(^(.+) clause should come after (.*) not before$)x",
         "The query's %1 stands before its %2: write it after."},
        {R"x(^IN\(\.\.\.\) element has (\d+) terms? - expected (\d+)$)x",
         "A list compared by IN gives %1 values where %2 are compared."},
        {R"x(^(\S+) GROUP BY term out of range.*$)x",
         "The query's %1 GROUP BY term names no column of its select list."},
        {R"x(^misuse of aliased aggregate (.*)$)x",
         "The alias %1 names a group function, which cannot stand there."},
        {R"x(^misuse of aliased window function (.*)$)x",
         "The alias %1 names an analytic function, which cannot stand there."},
        {R"x(^circular reference: (.*)$)x", "The alias %1 is defined by itself."},
        {R"x(^unknown join type: (.*)$)x", "The join %1 is not understood."},
        {R"x(^a JOIN clause is required before (.*)$)x", "The query has %1 without a JOIN."},
        {R"x(^a NATURAL join may not have an ON or USING clause$)x",
         "A NATURAL JOIN cannot have ON or USING."},
        {R"x(^cannot join using column (.*) - column not present in both tables$)x",
         "The column %1 of USING is not in both tables of the join."},
        {R"x(^ambiguous reference to (.*) in USING\(\)$)x",
         "The column %1 of USING is in more than one of the query's tables: name its table."},
        {R"x(^ON clause references tables to its right$)x",
         "A join's ON names a table that comes after it."},
        {R"x(^hex literal too big: (.*)$)x", "The number %1 is too large."},
        {R"x(^variable number must be between.*$)x",
         "A parameter of the query is numbered past the most a query may have."},
        {R"x(^too many FROM clause terms.*$|^at most \d+ tables in a join$)x",
         "The query reads more tables than one query may."},
        {R"x(^more than \d+ aggregate terms$)x",
         "The query has more group functions than one query may."},
        {R"x(^HAVING clause on a non-aggregate query$)x",
         "The query has a HAVING without a GROUP BY or a group function."},
        {R"x(^DISTINCT aggregates must have exactly one argument$)x",
         "A group function with DISTINCT takes one argument."},
        {R"x(^unsupported use of NULLS (.*)$)x", "NULLS %1 cannot stand there."},
        {R"x(^FILTER (?:clause )?may (?:not|only) be used with .*$)x",
         "FILTER is taken only after a group function."},
        {R"x(^DISTINCT is not supported for window functions$)x",
         "An analytic function (OVER) cannot take DISTINCT."},
        {R"x(^RANGE with offset PRECEDING/FOLLOWING requires one ORDER BY expression$)x",
         "An analytic function's RANGE with PRECEDING or FOLLOWING needs one ORDER BY term."},
        {R"x(^frame (starting|ending) offset must be a non-negative (?:integer|number)$)x",
         "The %1 bound of an analytic function's window must be a number not below 0."},
        {R"x(^unsupported frame \w+$)x",
         "The analytic function's window (ROWS, RANGE) is not taken as written."},
        {R"x(^argument of ntile must be a positive integer$)x",
         "NTILE takes a whole number above 0."},
        {R"x(^second argument to (\S+)\(\) must be a positive integer$)x",
         "The second argument of %1 must be a whole number above 0."},
        {R"x(^(?:recursive aggregate queries not supported|)x"
         R"x(cannot use window functions in recursive queries|multiple recursive references: .*|)x"
         R"x(recursive reference in a subquery: .*|multiple references to recursive table: .*)$)x",
         "The query's recursive WITH is not taken as written."},
        {R"x(^duplicate WITH table name: (.*)$)x", "The WITH query %1 is named twice."},
        {R"x(^too many references to "(.*)": max \d+$)x",
         "The query names %1 more often than one query may."},
        {R"x(^unable to use function (.*) in the requested context$)x",
         "The function %1 cannot be used there."},
        {R"x(^unsafe use of (.*)$)x", "The function %1 cannot be used there."},
        {R"x(^(.*) prohibited in .*$)x", "The query uses %1, which cannot be used there."},
        {R"x(^access to (.*) prohibited$)x", "The query reads %1, which no query may read."},
        {R"x(^only a single result allowed for a SELECT that is part of an expression$)x",
         "A sub-query gives more than one column where one value is wanted."},
        {R"x(^LIKE or GLOB pattern too complex$)x", "A LIKE pattern is too complex to match."},
        {R"x(^ESCAPE expression must be a single character$)x",
         "The ESCAPE of a LIKE must be one character."},
        {R"x(^statement too long$)x", "The query's text is longer than one query may be."},
        {R"x(^no such index: .*$|^no query solution$)x",
         "The query's INDEXED BY cannot be followed."},
    };
    // A quoted name is an identifier, as in Oracle: one that names no column is its invalid
    // identifier.
    static const QRegularExpression noColumn(QStringLiteral(R"x(^no such column: (.*)$)x"));
    if (const auto m = noColumn.match(message);
        m.hasMatch() && sql.contains('"' + m.captured(1).section('.', -1) + '"'))
        return QStringLiteral("ORA-00904: \"%1\": invalid identifier")
            .arg(m.captured(1).section('.', -1));
    // A table of a database link is named as typed ([schema.]table@LINK), not as the engine
    // reads it (LINK.table).
    static const QRegularExpression noLinkedTable(
        QStringLiteral(R"x(^no such table: ([A-Za-z][\w$#]*)\.([A-Za-z][\w$#]*)$)x"));
    if (const auto m = noLinkedTable.match(message); m.hasMatch()) {
        const QRegularExpression typed(
            QStringLiteral(R"x((?:\b[A-Za-z][\w$#]*\.)?\b%1@%2\b)x")
                .arg(QRegularExpression::escape(m.captured(2)),
                     QRegularExpression::escape(m.captured(1))),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto t = typed.match(sql); t.hasMatch())
            return QStringLiteral("The table or view %1 does not exist.").arg(t.captured(0));
    }
    // A pseudo-column of Oracle's, or a function it calls without parentheses, that no table
    // has: Oracle's, not taken here.
    static const QSet<QString> oracleWords = {
        "LOCALTIMESTAMP",    "SESSIONTIMEZONE", "DBTIMEZONE", "SYSTIMESTAMP", "CURRENT_DATE",
        "CURRENT_TIMESTAMP", "USER",            "UID",        "SYSDATE",      "ORA_ROWSCN"};
    if (const auto m = noColumn.match(message);
        m.hasMatch() && oracleWords.contains(m.captured(1).toUpper()))
        return QStringLiteral("Oracle's %1 is not taken here.").arg(m.captured(1).toUpper());
    // A function the engine does not know: Oracle's, not taken here, or none of Oracle's.
    static const QRegularExpression noFunction(QStringLiteral(R"x(^no such function: (.*)$)x"));
    if (const auto m = noFunction.match(message);
        m.hasMatch() && isOracleBuiltinFunction(m.captured(1)))
        return QStringLiteral("Oracle's function %1 is not taken here.").arg(m.captured(1));
    for (const auto& w : words) {
        const QRegularExpression re(QLatin1String(w.engine));
        const auto m = re.match(message);
        if (!m.hasMatch()) continue;
        if (QLatin1String(w.engine).startsWith(QLatin1String("^near ")) ||
            QLatin1String(w.engine).startsWith(QLatin1String("^incomplete")))
            if (const QString form = untakenOracleForm(sql); !form.isEmpty())
                return QStringLiteral("The query uses Oracle's %1, which is not taken here.")
                    .arg(form);
        // A word the translation wrote for the engine (a sub-query's LIMIT, a CASE) is not
        // what the operator typed: the text is not understood, at no place named.
        if (QLatin1String(w.engine).startsWith(QLatin1String("^near ")) &&
            !sql.contains(asWritten(m.captured(1)), Qt::CaseInsensitive))
            return QStringLiteral("The query's text is not understood.");
        QString out = QLatin1String(w.program);
        for (int k = 1; k <= m.lastCapturedIndex(); ++k) out = out.arg(asWritten(m.captured(k)));
        return out;
    }
    // Any other refusal in the engine's shape (its own lower-case words before what it names):
    // in the program's words, naming the token or clause the engine names.
    static const QRegularExpression engineShape(QStringLiteral(
        R"x(^(?:no such |near |unrecognized |misuse of |too many |unknown |unsupported |)x"
        R"x(ambiguous |circular |recursive |multiple |duplicate |cannot |a JOIN |ON clause |)x"
        R"x(DISTINCT |FILTER |RANGE |frame |argument of |second argument |hex literal |)x"
        R"x(variable number |IN\(|sub-select |row value |\d+(?:st|nd|rd|th) |[A-Z]+ clause |)x"
        R"x(aggregate |window |parser |Expression tree |incomplete |not authorized)|)x"
        R"x( (?:is|are) not (?:allowed|supported))x"));
    if (engineShape.match(message).hasMatch()) {
        static const QRegularExpression quotedName(QStringLiteral(R"x("([^"]*)")x"));
        static const QRegularExpression clause(QStringLiteral(
            R"x(\b(ORDER BY|GROUP BY|HAVING|WHERE|LIMIT|OFFSET|JOIN|ON|USING|FILTER|OVER|)x"
            R"x(PARTITION BY|RANGE|ROWS|DISTINCT|WITH|VALUES|UNION|EXCEPT|INTERSECT|IN)\b)x"));
        QString named;
        if (const auto q = quotedName.match(message); q.hasMatch())
            named = q.captured(1);
        else if (const int colon = message.lastIndexOf(QLatin1String(": ")); colon >= 0)
            named = message.mid(colon + 2).trimmed();
        else if (const auto c = clause.match(message); c.hasMatch())
            named = c.captured(1);
        return named.isEmpty() ? QStringLiteral("The query cannot be run as it is written.")
                               : QStringLiteral("The query cannot be run as it is written, at %1.")
                                     .arg(asWritten(named));
    }
    return message;
}

// The last guard on what the operator reads: no name the dialect writes for the engine (its
// TV_ functions, SYSDATE's date function) that the operator did not type. A message quoting one
// after its last ": " is given without the quote; any other, in general words. A back office's
// refusal is let through whole: what it names stands in the back office's own file.
QString withoutDialectNames(const QString& message, const QString& sql) {
    if (message.startsWith(QLatin1String("The back office of link "))) return message;
    static const QRegularExpression written(
        QStringLiteral(R"x(\bTV_[A-Z0-9_]+|datetime\('now', ?'localtime'\))x"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = written.globalMatch(message); it.hasNext();) {
        const auto m = it.next();
        if (sql.contains(m.captured(0), Qt::CaseInsensitive)) continue;
        const qsizetype colon = message.lastIndexOf(QLatin1String(": "), m.capturedStart());
        return colon > 0 ? message.left(colon)
                         : QStringLiteral("The query cannot be run as it is written.");
    }
    return message;
}

QString secondsText(double seconds) {
    return QString::number(seconds) +
           (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

sqlite3* rawHandle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

// The far tables a query names, read before it runs into working tables of their own and let go
// once it has run (FarQueryTables), by the program's own statements: the connection lets them
// write those tables meanwhile, and only then.
class FarTablesOfQuery {
  public:
    FarTablesOfQuery(ReaderState& s, Database& db) : s_(s), db_(db) {}
    ~FarTablesOfQuery() {
        if (!tables_) return;
        const OwnWrites own(*this);
        tables_.reset();
        s_.farSchemas.clear();
    }
    FarTablesOfQuery(const FarTablesOfQuery&) = delete;
    FarTablesOfQuery& operator=(const FarTablesOfQuery&) = delete;

    void read(const QString& sql) {
        const OwnWrites own(*this);
        tables_.emplace(db_, sql);
        s_.farSchemas = tables_->schemas();
    }

  private:
    struct OwnWrites {
        explicit OwnWrites(FarTablesOfQuery& of) : s(of.s_), raw(rawHandle(of.db_)) {
            s.copyingFarTables = true;
            sqlite3_exec(raw, "PRAGMA query_only = OFF", nullptr, nullptr, nullptr);
        }
        ~OwnWrites() {
            sqlite3_exec(raw, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
            s.copyingFarTables = false;
        }
        ReaderState& s;
        sqlite3* raw;
    };

    ReaderState& s_;
    Database& db_;
    std::optional<FarQueryTables> tables_;
};

}  // namespace

QStringList QueryBuilderTables(Database& db) {
    Rows q = db.query(
        QStringLiteral(" select table_name from dba_tables where owner='SYSADM' and table_name "
                       "not like '%_LOG%' and table_name<>'USERFILE'"));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

QueryGrid BrowseTable(Database& db, const QString& table, const QString& selectionType) {
    QString sql;
    QVariantList binds;
    if (selectionType == QLatin1String("Rows")) {
        sql = QStringLiteral("select * from sysadm.") + checkedIdentifier(table);
    } else if (selectionType == QLatin1String("Columns")) {
        sql = QStringLiteral("select * from dba_tab_columns where table_name=? and "
                             "owner='SYSADM'");
        binds = {table};
    } else if (selectionType == QLatin1String("Indexes")) {
        sql = QStringLiteral("select * from dba_ind_columns where table_name=? and "
                             "table_owner='SYSADM'");
        binds = {table};
    } else {
        return {};
    }
    Rows q = db.query(sql, binds);
    QueryGrid grid = readAll(q);
    // A column no typed query may read is not shown by a browse of the table's rows either.
    for (qsizetype c = grid.headers.size() - 1; c >= 0; --c) {
        if (!hiddenColumn(table, grid.headers[c])) continue;
        grid.headers.removeAt(c);
        for (QStringList& row : grid.rows) row.removeAt(c);
    }
    // Shown as a typed query's headings are.
    for (QString& heading : grid.headers) heading = VisibleText(heading);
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

ReadOnlyQueryConnection::ReadOnlyQueryConnection(const QString& folder, const QString& workFolder,
                                                 Arithmetic arithmetic, const LinkFiles& links)
    : temp_(std::make_unique<TempFiles>()), state_(std::make_unique<State>()) {
    setUpTempFiles(*temp_, workFolder);
    db_ = openOnTempFiles(folder, links, *temp_);
    for (auto it = links.cbegin(); it != links.cend(); ++it) state_->links.insert(it.key().toUpper());
    sqlite3* raw = rawHandle(*db_);
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    // The connection's own set-up is done; from here on it only reads. Its sorts work on this
    // thread, where the watch and the count of the temporary files are.
    QSqlQuery q(db_->connection());
    for (const char* pragma : {"PRAGMA query_only = ON", "PRAGMA threads = 0"}) {
        if (!q.exec(QLatin1String(pragma))) throw DbError(q.lastError().databaseText());
        q.finish();  // the second one answers with a row
    }
    // The operator's numbers are Oracle's: decimal, every digit kept.
    if (arithmetic == Arithmetic::Decimal) db_->useDecimalArithmetic();
    sqlite3_set_authorizer(raw, readOnlyAuthorizer, state_.get());
    // SQLite's own LIKE and GLOB can work for seconds inside one call.
    if (!registerBoundedLike(raw, watchProgress, state_.get()))
        throw DbError(QStringLiteral("The query connection's LIKE could not be set up: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(raw))));
}

ReadOnlyQueryConnection::~ReadOnlyQueryConnection() = default;

void ReadOnlyQueryConnection::setOperator(const QString& id, qint64 number) {
    setOracleUser(rawHandle(*db_), id.toUpper(), number);
}

QueryGrid ReadOnlyQueryConnection::run(const QString& sql, const QueryWatch& watch) {
    sqlite3* raw = rawHandle(*db_);
    State& s = *state_;
    QSet<QString> links = std::move(s.links);
    s = State{};
    s.links = std::move(links);
    s.watch = &watch;
    temp_->reset();
    temp_->limit = std::max<qint64>(1, watch.maxTempBytes);
    s.limitMs = qMax<qint64>(1, qRound64(watch.timeLimitSeconds * 1000));
    s.clock.start();
    // This connection runs the operator's statements only, so the value bound is its own limit:
    // SQLite's functions and the dialect's refuse a longer text or blob before taking memory.
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH,
                  static_cast<int>(std::clamp<qint64>(watch.maxValueBytes, 1, INT_MAX)));
    sqlite3_progress_handler(raw, 4000, watchProgress, &s);
    setLongCallCheck(raw, watchProgress, &s);
    // A wait for a lock (a back office's owner writing its file) is watched as the steps are.
    db_->setLockWaitAnswer(watchProgress, &s);
    s.heap.arm(watch.maxMemoryBytes);
    struct Unwatch {
        sqlite3* raw;
        Database& db;
        State& s;
        TempFiles& temp;
        ~Unwatch() {
            sqlite3_progress_handler(raw, 0, nullptr, nullptr);
            setLongCallCheck(raw, nullptr, nullptr);
            db.setLockWaitAnswer(nullptr, nullptr);
            s.heap.lift();
            s.watch = nullptr;
            temp.limit = 0;
        }
    } unwatch{raw, *db_, s, *temp_};
    const QString outOfMemory =
        QStringLiteral("The query was stopped: its result needs more memory than there is.");
    const QString pastMemoryBound =
        QStringLiteral(
            "The query was stopped: it needed more than %1 of memory, the most a "
            "query may use.")
            .arg(sizeText(watch.maxMemoryBytes));
    // Declared before the query's rows, so that it lets its tables go after them.
    FarTablesOfQuery far(s, *db_);
    try {
        // Read straight from SQLite: a driver's query holds a whole row before it is counted.
        // The text's translation counts against the time limit and answers Stop and the exit
        // as the statement's steps do.
        if (sql.size() > watch.maxTextChars)
            throw DbError(QStringLiteral("The query's text is %1 characters long, longer than the "
                                         "%2 characters one query may have.")
                              .arg(sql.size())
                              .arg(watch.maxTextChars),
                          sql);
        if (severalStatements(sql, s))
            throw DbError(QStringLiteral("Only one statement can be run at a time."), sql);
        std::optional<RowCursor> rows;
        const QSet<sqlite3_stmt*> before = statementsOf(raw);
        {
            s.heapBefore = heapHeld();
            const TranslationCheck translating(sql, watchTranslation, &s);
            // A far table is read as the pulls read it, then the query over what was read.
            far.read(sql);
            rows.emplace(*db_, sql);
        }
        if (rows->columnCount() == 0)
            throw DbError(QStringLiteral("Only queries can be run here."), sql);
        // The program the cursor will run, as SQLite compiled it from the translated text.
        sqlite3_stmt* prepared = newStatement(raw, before);
        if (!prepared)
            throw DbError(QStringLiteral("The query could not be checked before it runs."), sql);
        const QString refused = [&] {
            struct Inspecting {
                bool& flag;
                ~Inspecting() { flag = false; }
            } inspecting{s.inspecting = true};
            return ProgramReads(*db_, raw).refused(sqlite3_sql(prepared));
        }();
        if (!refused.isEmpty())
            throw DbError(
                QStringLiteral("The query reads %1, which no query may read.").arg(refused), sql);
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
            case State::Stop::Memory:
                throw DbError(pastMemoryBound, sql);
            case State::Stop::None:
                break;
        }
        const TempFiles& temp = *temp_;
        if (temp.pastLimit)
            throw DbError(QStringLiteral("The query was stopped: its temporary files in the work "
                                         "folder %1 came to more than %2, the most a query may "
                                         "use.")
                              .arg(temp.shownFolder, sizeText(watch.maxTempBytes)),
                          sql);
        if (temp.diskFull) {
            throw DbError(
                QStringLiteral("The query was stopped: the disk of the work folder %1 is "
                               "full (%2 free): make room on it and try again.")
                    .arg(temp.shownFolder, QLocale::c().formattedDataSize(
                                               FolderFreeBytes(temp.shownFolder).value_or(0))),
                sql);
        }
        if (temp.openErrno)
            throw DbError(
                QStringLiteral("The query's temporary file could not be made in the work "
                               "folder %1: %2.")
                    .arg(temp.shownFolder, QString::fromLocal8Bit(std::strerror(temp.openErrno))),
                sql);
        if (e.message() == QLatin1String(sqlite3_errstr(SQLITE_TOOBIG)))
            throw DbError(QStringLiteral("The query was stopped: it made a value longer than %1, "
                                         "the most one value may hold.")
                              .arg(sizeText(watch.maxValueBytes)),
                          sql);
        if (e.message() == QLatin1String(sqlite3_errstr(SQLITE_NOMEM)))
            throw DbError(pastMemoryBound, sql);
        if (!s.deniedFunction.isEmpty())
            throw DbError(
                QStringLiteral("The function %1 cannot be used in a query.").arg(s.deniedFunction),
                sql);
        // No refusal reaches the operator in the database engine's words.
        throw DbError(withoutDialectNames(inProgramsWords(e.message(), sql), sql), sql);
    }
}

QueryBuilder::QueryBuilder(Database& db, Interaction& ui, const QString& workFolder,
                           const LinkFiles& links)
    : db_(db), ui_(ui), workFolder_(workFolder), links_(links) {}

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
        if (!reader_) {
            // A folder that cannot be made is named when the query needs a temporary file; one
            // another user may change is refused, as the temporary files hold what was read.
            MakeOwnerOnlyFolder(workFolder_);
            if (const QString why =
                    UntrustedFolderRefusal(QStringLiteral("working folder"), workFolder_);
                !why.isEmpty())
                throw DbError(why);
            reader_ = std::make_unique<ReadOnlyQueryConnection>(
                db_.folder(), workFolder_, Arithmetic::Decimal, links_);
            readerOperator_.reset();
        }
        if (!operatorId.isEmpty() && readerOperator_ != std::pair(operatorId, operatorNumber)) {
            reader_->setOperator(operatorId, operatorNumber);
            readerOperator_ = std::pair(operatorId, operatorNumber);
        }
        out.grid = std::make_unique<QueryGrid>(reader_->run(text, watch));
    } catch (const DbError& e) {
        out.failed = true;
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
