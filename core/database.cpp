#include "database.h"

#include "catalogue_reads.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QCoreApplication>
#include <QSqlResult>
#include <QThread>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include "back_office_files.h"
#include "back_office_link.h"
#include "bounded_printf.h"
#include "oracle_dialect.h"
#include "oracle_functions.h"
#include "oracle_types.h"
#include "owner_only.h"
#include "oracle_values.h"
#include "trusted_folder.h"
#include "wal_checkpoints.h"

namespace tv {

namespace {

constexpr const char* kSchemas[] = {"SYSTEM", "SYSADM"};  // lookup order of unqualified names

QString schemaFile(const QString& folder, const char* schema) {
    return QDir(folder).filePath(QLatin1String(schema) + QStringLiteral(".db"));
}

QVariant boundValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (v.typeId()) {
        case QMetaType::QString:
            if (v.toString().isEmpty()) return QVariant();  // Oracle keeps '' as NULL
            return v;
        case QMetaType::QDate:
            return isoDateText(v.toDate());
        case QMetaType::QDateTime:
            return isoDateTimeText(v.toDateTime());
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            return v;
    }
}

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a statement that could not be done was to do, in the operator's words.
QString whatFailed(const QString& sql) {
    static const QRegularExpression write(
        QStringLiteral(
            R"re(^\s*(?:(INSERT|REPLACE)\s+(?:OR\s+\w+\s+)?INTO|(UPDATE)|(DELETE)\s+FROM))re"
            R"re(\s+("?[\w$#]+"?(?:\s*\.\s*"?[\w$#]+"?)?))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression start(QStringLiteral(R"(^\s*(BEGIN|SAVEPOINT)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression end(QStringLiteral(R"(^\s*(COMMIT|END|RELEASE)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression layout(QStringLiteral(R"(^\s*(CREATE|DROP|ALTER)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = write.match(sql);
    if (m.hasMatch()) {
        const QString table = m.captured(4).remove(QLatin1Char('"')).remove(QLatin1Char(' '));
        if (!m.captured(1).isEmpty())
            return QStringLiteral("Could not add rows to %1").arg(table.toUpper());
        if (!m.captured(2).isEmpty())
            return QStringLiteral("Could not change rows of %1").arg(table.toUpper());
        return QStringLiteral("Could not delete rows of %1").arg(table.toUpper());
    }
    if (start.match(sql).hasMatch())
        return QStringLiteral("Could not start writing to the database");
    if (end.match(sql).hasMatch()) return QStringLiteral("Could not save the changes");
    if (layout.match(sql).hasMatch())
        return QStringLiteral("Could not change the database's tables");
    return QStringLiteral("Could not read the database");
}

// Below this much free space a disk counts as full: a commit writes whole pages to the WAL file
// and may grow its index besides.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

// The folder SQLite writes its temporary files in (sorts and temporary tables past their cache),
// found as its Unix VFS finds it: the one PRAGMA temp_store_directory set, else SQLITE_TMPDIR,
// TMPDIR, /var/tmp, /usr/tmp, /tmp, the first that is a folder it may write in. Empty when none
// is.
QString sqliteTemporaryFolder() {
    QList<QByteArray> candidates;
    if (sqlite3_temp_directory) candidates << QByteArray(sqlite3_temp_directory);
    for (const char* name : {"SQLITE_TMPDIR", "TMPDIR"})
        if (const char* value = std::getenv(name)) candidates << QByteArray(value);
    candidates << "/var/tmp" << "/usr/tmp" << "/tmp" << ".";
    for (const QByteArray& c : std::as_const(candidates)) {
        struct stat st {};
        if (!c.isEmpty() && ::stat(c.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::access(c.constData(), W_OK | X_OK) == 0)
            return QFile::decodeName(c);
    }
    return {};
}

// Whether two folders are on one disk (file system).
bool onOneDisk(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Whether the disk of the database folder is full, with its free space: said with every full-disk
// or I/O error, since SQLite's own words ("disk I/O error") do not tell the operator which disk,
// nor that freeing room on it is what helps. A full disk reported while the database folder's
// has room, where the temporary folder is on a disk of its own, is the temporary folder's: what
// the database writes stays in its folder, a temporary file goes with its statement.
QString diskState(const QString& folder, bool reportedFull) {
    const QString shown = QDir::toNativeSeparators(folder);
    const std::optional<qint64> free = FolderFreeBytes(folder);
    if (!free)
        return QStringLiteral(
                   "The free space on the disk of the database folder %1 cannot be "
                   "read: %2.")
            .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
    const QString amount = QLocale::c().formattedDataSize(*free);
    if (const QString temporary = reportedFull && *free >= kNearlyFullBytes
                                      ? sqliteTemporaryFolder()
                                      : QString();
        !temporary.isEmpty() && !onOneDisk(folder, temporary)) {
        const std::optional<qint64> room = FolderFreeBytes(temporary);
        return QStringLiteral(
                   "The disk of the temporary folder %1, where the database writes its temporary "
                   "files, is full (%2 free): make room on it and try again. The disk of the "
                   "database folder %3 is not full (%4 free).")
            .arg(QDir::toNativeSeparators(temporary),
                 room ? QLocale::c().formattedDataSize(*room) : QStringLiteral("unknown"), shown,
                 amount);
    }
    if (reportedFull || *free < kNearlyFullBytes)
        return QStringLiteral(
                   "The disk of the database folder %1 is full (%2 free): make room on "
                   "it and try again.")
            .arg(shown, amount);
    return QStringLiteral("The disk of the database folder %1 is not full (%2 free).")
        .arg(shown, amount);
}

// The statements of a record of SYSTEM changes, as kept in SYSADM.
QByteArray encodeStatements(const QList<Statement>& statements) {
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << quint32(statements.size());
    for (const Statement& s : statements) stream << s.sql << s.binds;
    return out;
}

QList<Statement> decodeStatements(const QByteArray& data) {
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 count = 0;
    stream >> count;
    QList<Statement> out;
    // Each statement takes bytes of its own: a count beyond the record's size is no record.
    if (count > quint32(data.size())) stream.setStatus(QDataStream::ReadCorruptData);
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        Statement s;
        stream >> s.sql >> s.binds;
        out << s;
    }
    if (stream.status() != QDataStream::Ok)
        throw DbError(QStringLiteral("The record of changes waiting for SYSTEM in SYSADM.%1 cannot "
                                     "be read.")
                          .arg(QLatin1String(kSystemRedoTable)));
    return out;
}

}  // namespace

DbError::DbError(const QString& message, const QString& sql)
    : std::runtime_error(message.toStdString()), message_(message), sql_(sql) {}

ColumnInfo parseDeclaredType(const QString& name, const QString& declaredType) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z0-9_ ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\))?\s*$)"));
    ColumnInfo c;
    c.name = name.toUpper();
    c.declaredType = declaredType.toUpper();
    const auto m = re.match(declaredType);
    if (!m.hasMatch()) {
        c.baseType = c.declaredType;
        return c;
    }
    c.baseType = m.captured(1).toUpper();
    if (m.captured(2).isEmpty()) return c;
    const int first = m.captured(2).toInt();
    if (c.baseType.contains(QLatin1String("CHAR"))) {
        c.length = first;
    } else {
        c.precision = first;
        c.scale = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    }
    return c;
}

namespace {
thread_local int viewDefinitionsRead = 0;
// While it stands, the program reads views' definitions for a translation.
struct ViewDefinitionsRead {
    ViewDefinitionsRead() { ++viewDefinitionsRead; }
    ~ViewDefinitionsRead() { --viewDefinitionsRead; }
    ViewDefinitionsRead(const ViewDefinitionsRead&) = delete;
    ViewDefinitionsRead& operator=(const ViewDefinitionsRead&) = delete;
};
}  // namespace

bool ReadingViewDefinitions() {
    return viewDefinitionsRead > 0;
}

Rows::Rows(Database& db, QSqlQuery query, QString sql)
    : db_(&db), query_(std::move(query)), sql_(std::move(sql)) {}

bool Rows::next() {
    db_->beginStep();
    if (query_.next()) return true;
    const QSqlError error = query_.lastError();
    if (error.type() == QSqlError::NoError) return false;
    throw db_->failure(error, sql_);
}

bool nextRow(QSqlQuery& query) {
    if (query.next()) return true;
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError) return false;
    throw DbError(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                  query.lastQuery());
}

RowCursor::RowCursor(Database& db, const QString& sql, const QVariantList& binds) : db_(db) {
    db.refuseWhileAnswering();
    db.beginStep();
    bool ddl = false;
    const Translation t = db.prepareRun(sql, ddl);
    if (t.statements.size() != 1 || ddl)
        throw DbError(QStringLiteral("A row cursor reads one query."), sql);
    sql_ = t.statements.front();
    const QVariant handle = db.connection().driver()->handle();
    sqlite3* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    const QByteArray text = sql_.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    db.preparedWritesSystem_ = false;
    if (sqlite3_prepare_v2(raw, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        const DbError error =
            db.preparedWritesSystem_ && !db.systemWritable()
                ? (db.otherWorkHoldsTransaction() ? db.otherWorkRuns() : db.systemRefusal())
                : db.failure(sqlite3_errcode(raw), QString::fromUtf8(sqlite3_errmsg(raw)), sql_);
        sqlite3_finalize(stmt);
        throw error;
    }
    stmt_ = stmt;
    try {
        db.refuseOtherWorksWrite(stmt);
        bind(binds);
    } catch (const DbError&) {
        sqlite3_finalize(stmt);
        stmt_ = nullptr;
        throw;
    }
}

void RowCursor::rebind(const QVariantList& binds) {
    sqlite3_reset(static_cast<sqlite3_stmt*>(stmt_));
    bind(binds);
}

void RowCursor::bind(const QVariantList& binds) {
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant v = boundValue(binds[i]);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                   v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), static_cast<int>(utf8.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw db_.failure(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), sql_);
    }
}

RowCursor::~RowCursor() {
    sqlite3_finalize(static_cast<sqlite3_stmt*>(stmt_));
}

bool RowCursor::next() {
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    db_.beginStep();
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw db_.failure(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))), sql_);
}

int RowCursor::columnCount() const {
    return sqlite3_column_count(static_cast<sqlite3_stmt*>(stmt_));
}

QString RowCursor::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(static_cast<sqlite3_stmt*>(stmt_), column));
}

std::pair<QString, QString> RowCursor::columnOrigin(int column) const {
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    return {QString::fromUtf8(sqlite3_column_database_name(stmt, column)),
            QString::fromUtf8(sqlite3_column_origin_name(stmt, column))};
}

bool RowCursor::isReal(int column) const {
    return sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), column) == SQLITE_FLOAT;
}

bool RowCursor::isBlob(int column) const {
    return sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), column) == SQLITE_BLOB;
}

bool RowCursor::isNull(int column) const {
    return sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), column) == SQLITE_NULL;
}

double RowCursor::number(int column) const {
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, column);
        case SQLITE_NULL:
            return 0;
        default:
            // A text reads as the program reads it, not by SQLite's looser rule.
            return QString::fromUtf8(text(column)).toDouble();
    }
}

QByteArrayView RowCursor::text(int column) const {
    auto* stmt = static_cast<sqlite3_stmt*>(stmt_);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(stmt, column)) : QByteArrayView();
}

QString checkedIdentifier(const QString& name) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:[A-Za-z][A-Za-z0-9_$#]{0,29}\.)?[A-Za-z][A-Za-z0-9_$#]{0,29}$)"));
    if (!re.match(name).hasMatch())
        throw DbError(QStringLiteral("not a valid name for a database object: '%1'").arg(name));
    return name;
}

bool Database::exists(const QString& folder) {
    return QFileInfo::exists(schemaFile(folder, "SYSADM")) &&
           QFileInfo::exists(schemaFile(folder, "SYSTEM"));
}

namespace {

// The files the engine keeps of a schema in the database folder: the schema file, its rollback
// journal, its write-ahead log and the log's shared index.
constexpr const char* kSchemaFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

QString schemaFileName(const char* schema, const char* suffix) {
    return QLatin1String(schema) + QStringLiteral(".db") + QLatin1String(suffix);
}

}  // namespace

QString Database::folderRefusal(const QString& folder) {
    const QString what = QStringLiteral("database folder");
    const CheckedFolder walked =
        CheckedFolder::walk(QDir(folder).absolutePath(), CheckedFolder::Links::FollowOwn);
    // Not even a sticky one: another user could make a file the engine opens by its name (a
    // write-ahead log of theirs, reading every page written) before the engine makes it.
    auto openToOthers = [&folder](const QString& at) {
        return QStringLiteral(
                   "The database folder %1 can be written by other users, who could put files "
                   "of theirs in it; the database is not opened. Make it its owner's alone "
                   "(chmod 700 %2), and remove from it any file that is not the database's.")
            .arg(folder, at);
    };
    if (walked.stop() == CheckedFolder::Stop::OthersMayChange && !walked.foreign() &&
        walked.at() == QFileInfo(folder).canonicalFilePath())
        return openToOthers(walked.at());
    if (const QString why = FolderRefusal(what, folder, walked); !why.isEmpty()) return why;
    if (!walked.reached()) return {};
    struct stat folderSt {};
    if (::fstat(walked.fd(), &folderSt) != 0)
        return QStringLiteral("The database folder %1 cannot be read: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (folderSt.st_mode & (S_IWGRP | S_IWOTH)) return openToOthers(walked.at());
    // Looked up in the folder that passed: the names stay these files while the database is open.
    for (const char* schema : kSchemas) {
        for (const char* suffix : kSchemaFileSuffixes) {
            const QString name = schemaFileName(schema, suffix);
            const QString file = QDir(folder).filePath(name);
            struct stat st {};
            if (::fstatat(walked.fd(), QFile::encodeName(name).constData(), &st,
                          AT_SYMLINK_NOFOLLOW) != 0) {
                const int error = errno;
                if (error == ENOENT) continue;
                return QStringLiteral("The database file %1 cannot be read: %2")
                    .arg(file, QString::fromLocal8Bit(std::strerror(error)));
            }
            QString why;
            if (S_ISLNK(st.st_mode))
                why = QStringLiteral("is a link");
            else if (!S_ISREG(st.st_mode))
                why = QStringLiteral("is not a plain file");
            else if (!OperatorOrRootOwns(st))
                why = QStringLiteral("belongs to another user");
            else if (st.st_mode & (S_IWGRP | S_IWOTH))
                why = QStringLiteral("can be changed by other users");
            if (!why.isEmpty())
                return QStringLiteral("The database file %1 %2; the database is not opened.")
                    .arg(file, why);
        }
    }
    return {};
}

QString Database::keepToOwner(const QString& folder, OpenMode mode) {
    const CheckedFolder walked =
        CheckedFolder::walk(QDir(folder).absolutePath(), CheckedFolder::Links::FollowOwn);
    if (!walked.reached()) return {};  // folderRefusal names what stands in the way
    auto systemText = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    auto mend = [&](const QString& what, const QString& path, int error, const char* rights) {
        return QStringLiteral(
                   "The %1 %2 can be read by other users, and its rights cannot be "
                   "narrowed (%3); the database is not opened. Make it its owner's "
                   "alone (chmod %4 %2).")
            .arg(what, path, systemText(error), QLatin1String(rights));
    };
    const int dir = ::openat(walked.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return QStringLiteral("The database folder %1 cannot be opened: %2")
            .arg(folder, systemText(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeDir{dir};
    bool narrowed = false;
    struct stat st {};
    if (::fstat(dir, &st) != 0)
        return QStringLiteral("The database folder %1 cannot be read: %2")
            .arg(folder, systemText(errno));
    if (st.st_mode & 077) {
        if (::fchmod(dir, S_IRWXU) != 0)
            return mend(QStringLiteral("database folder"), folder, errno, "700");
        narrowed = true;
    }
    for (const char* schema : kSchemas) {
        // A new schema file is made for its owner alone, whatever the umask, before the engine
        // opens it: the engine gives its journal, log and index the schema file's rights.
        if (mode == OpenMode::Create) {
            const int made =
                ::openat(dir, QFile::encodeName(schemaFileName(schema, "")).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (made >= 0) {
                const bool owned = ::fchmod(made, 0600) == 0;
                const int error = errno;
                ::close(made);
                if (!owned)
                    return QStringLiteral(
                               "The database file %1 cannot be made for its owner "
                               "only: %2")
                        .arg(schemaFile(folder, schema), systemText(error));
            }
        }
        // Files made before (by an earlier build, or under a wider umask): narrowed on what was
        // opened in the folder that passed, never through a link. Opened by path only (O_PATH):
        // closing any other descriptor of a database file would drop the engine's locks on it
        // that this process holds (POSIX locks go with the first close), and another program
        // would then take the shared memory index for unused and reset it under this one.
        for (const char* suffix : kSchemaFileSuffixes) {
            const QString name = schemaFileName(schema, suffix);
            if (::fstatat(dir, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) !=
                    0 ||
                !S_ISREG(st.st_mode) || !(st.st_mode & 077))
                continue;  // missing, already its owner's alone, or what folderRefusal names
            const int fd =
                ::openat(dir, QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            const Closer closeFile{fd};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & 077)) continue;
            const QByteArray byDescriptor = "/proc/self/fd/" + QByteArray::number(fd);
            if (::chmod(byDescriptor.constData(), st.st_mode & 0700) != 0)
                return mend(QStringLiteral("database file"), QDir(folder).filePath(name), errno,
                            "600");
            narrowed = true;
        }
    }
    static QSet<QString> told;
    const QString shown = QDir(folder).absolutePath();
    if (narrowed && !told.contains(shown)) {
        told.insert(shown);
        std::fprintf(stderr,
                     "teravolk: the database folder %s, or a file of the database in it, could "
                     "be read by other users; they are now their owner's alone.\n",
                     qPrintable(shown));
    }
    return {};
}

Database::Database(const QString& folder, LinkFiles links, OpenMode mode, Temporary temporary)
    : folder_(QDir(folder).absolutePath()),
      temporary_(temporary),
      connectionName_(QStringLiteral("tv-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        links_[it.key().toUpper()] = it.value();
    for (const QString& link : std::as_const(links.ownFilesOnly)) ownFileLinks_ << link.toUpper();
    if (!links_.isEmpty()) WatchBackOfficeOpens();
    // The database holds the operators' logins: one whose folder or files another user may
    // change is not opened.
    if (const QString why = folderRefusal(folder_); !why.isEmpty()) throw DbError(why);
    if (mode == OpenMode::Existing && !exists(folder_))
        throw DbError(
            QStringLiteral("No database found in the data-source folder %1.").arg(folder_));
    if (mode == OpenMode::Create && !MakeOwnerOnlyFolder(folder_))
        throw DbError(QStringLiteral("Cannot create the data-source folder %1.").arg(folder_));
    if (mode == OpenMode::Create)
        if (const QString why = folderRefusal(folder_); !why.isEmpty()) throw DbError(why);
    // The database and the files the engine makes beside it are the operator's alone.
    if (const QString why = keepToOwner(folder_, mode); !why.isEmpty()) throw DbError(why);
    try {
        setUpConnection(mode);
    } catch (...) {
        QSqlDatabase::removeDatabase(connectionName_);
        throw;
    }
    // Before anything reads: SYSTEM changes a kill or a full disk left waiting. When they still
    // cannot be written the open goes on (a tool may be what frees the disk); whatever computes
    // from both schemas asks again and refuses.
    if (mode == OpenMode::Existing) {
        try {
            applyPendingSystemChanges();
        } catch (const DbError& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
}

Database::~Database() {
    // The thread's copy under way ends first: the connection's close copies what is left.
    checkpoints_.reset();
    prepared_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

void Database::useDecimalArithmetic() {
    const QVariant handle = connection().driver()->handle();
    sqlite3* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    registerDecimalFunctions(raw);
    // "x" is an identifier, as in Oracle: never SQLite's fallback to a text.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    arithmetic_ = Arithmetic::Decimal;
    translations_.clear();
    prepared_.clear();
}

void Database::checkpointOnThread() {
    if (checkpoints_) return;
    const QVariant handle = connection().driver()->handle();
    sqlite3* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    QStringList files;
    for (const char* schema : kSchemas) files << schemaFile(folder_, schema);
    checkpoints_ = std::make_unique<WalCheckpoints>(files);
    // In place of SQLite's automatic checkpoint, which is this same hook.
    sqlite3_wal_hook(raw, &Database::walCommitted, this);
    for (const char* schema : kSchemas)
        runPlain(QStringLiteral("PRAGMA %1.journal_size_limit = %2")
                     .arg(QLatin1String(schema))
                     .arg(64 * 1024 * 1024));
}

bool Database::waitForCheckpoints(int ms) {
    return !checkpoints_ || checkpoints_->waitUntilIdle(ms);
}

// Called by SQLite after each commit to a schema in WAL mode, with the pages its log holds.
int Database::walCommitted(void* self, sqlite3*, const char* schema, int frames) {
    auto* db = static_cast<Database*>(self);
    for (int i = 0; i < int(std::size(kSchemas)); ++i)
        if (schema && sqlite3_stricmp(schema, kSchemas[i]) == 0)
            db->checkpoints_->committed(i, frames);
    return SQLITE_OK;
}

QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(connectionName_, false);
}

void Database::setUpConnection(OpenMode) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // The main database is an empty in-memory one: the schemas are the attached files, and the
    // in-memory one holds only "dual".
    // Its temporary files are opened through the VFS that notes a failed read or write, so that
    // the error names the temporary folder (unless the default VFS is another's: the query
    // connection's keeps them in its work folder).
    const bool watched = WatchBackOfficeOpens();
    db.setDatabaseName(watched && sqlite3_vfs_find(nullptr) == sqlite3_vfs_find("unix")
                           ? QStringLiteral("file::memory:?vfs=") +
                                 QLatin1String(WatchedReadsVfsName())
                           : QStringLiteral(":memory:"));
    // For the read-only attachment of a back office's database (attachLink).
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open()) throw DbError(db.lastError().text());

    const QVariant handle = db.driver()->handle();
    sqlite3* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    // A back office's views and triggers (attachLink) run in this connection: no schema is
    // trusted to call a function with side effects, only the direct statements of the program.
    if (sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK)
        throw DbError(
            QStringLiteral("The database connection cannot be kept from trusting the "
                           "schemas it reads."));
    raw_ = raw;
    registerOracleFunctions(raw);
    if (!registerBoundedPrintf(raw))
        throw DbError(QStringLiteral("The database connection's printf could not be set up: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(raw))));
    sqlite3_busy_handler(raw, &Database::waitForLock, this);
    sqlite3_set_authorizer(raw, &Database::authorize, this);

    // The schemas are read through the VFS that notes a failed read, naming the file: SQLite
    // itself tells a disk's read error as a damaged database.
    for (const char* schema : kSchemas) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + QLatin1String(schema));
        const QString file = schemaFile(folder_, schema);
        q.addBindValue(
            watched ? QStringLiteral("file:") +
                          QString::fromLatin1(QFile::encodeName(file).toPercentEncoding("/")) +
                          QStringLiteral("?vfs=") + QLatin1String(WatchedReadsVfsName())
                    : file);
        if (!q.exec()) throw failure(q.lastError(), q.lastQuery());
    }
    // A connection with its temporary data in a file keeps small caches: a sort holds in memory
    // about as much as the main schema's cache, and each temporary table its own cache.
    const bool inFile = temporary_ == Temporary::InFile;
    const char* cacheSize = inFile ? "-2048" : "-65536";
    for (const char* schema : kSchemas) {
        runPlain(QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(QLatin1String(schema)));
        runPlain(QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(QLatin1String(schema)));
        // The refresh sorts and groups the day's trades: keep its pages in memory.
        runPlain(QStringLiteral("PRAGMA %1.cache_size = %2")
                     .arg(QLatin1String(schema), QLatin1String(cacheSize)));
        // Deleted rows are still overwritten on the pages that are written anyway, but freed
        // pages are not zeroed one by one: some SQLite builds do that by default, which writes
        // every page of a table the refresh empties twice (the emptying, then the checkpoint).
        runPlain(QStringLiteral("PRAGMA %1.secure_delete = FAST").arg(QLatin1String(schema)));
    }
    // Set before the dictionary's views are made: a change of temp_store drops TEMP objects.
    // Temporary::InMemory keeps temporary tables, sorts and statement journals in memory up to
    // a temporary cache as large as a schema's, and beyond it in a temporary file, so that a
    // busy day's copies take bounded memory; a store wholly in memory also makes each statement
    // journal a chain walked at every release.
    runPlain(QStringLiteral("PRAGMA temp_store = FILE"));
    runPlain(QStringLiteral("PRAGMA temp.cache_size = %1").arg(QLatin1String(cacheSize)));
    if (inFile) runPlain(QStringLiteral("PRAGMA main.cache_size = -2048"));
    runPlain(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    runPlain(QStringLiteral("CREATE TABLE main.DUAL (DUMMY VARCHAR2(1))"));
    runPlain(QStringLiteral("INSERT INTO main.DUAL VALUES ('X')"));
    runPlain(QStringLiteral("CREATE TABLE IF NOT EXISTS SYSADM.%1 (NAME VARCHAR2(30) PRIMARY KEY, "
                            "LASTVAL INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1)")
                 .arg(QLatin1String(kSequenceTable)));
    runPlain(QStringLiteral("CREATE TABLE IF NOT EXISTS SYSADM.%1 (OWNER VARCHAR2(30), "
                            "OBJECT_NAME VARCHAR2(30), OBJECT_TYPE VARCHAR2(30), SOURCE CLOB, "
                            "UNIQUE (OWNER, OBJECT_NAME, OBJECT_TYPE))")
                 .arg(QLatin1String(kPackageTable)));
    for (const QString& view : dictionaryViewStatements()) runPlain(view);
}

qint64 Database::lockWaitNow() const {
    return lockWaitClock_ ? lockWaitClock_() : steadyMs();
}

// Called by SQLite while another connection holds a lock this one needs: waits in short steps, so
// that a lock held for moments is taken soon after it is released, for lockWait() and beyond it
// as long as the holder's note shows progress (lock_wait.h). The work the statement is part of
// answers meanwhile as it answers while its statements work, and may end the wait.
int Database::waitForLock(void* self, int attempt) {
    auto* db = static_cast<Database*>(self);
    // Checked first: what ended a wait once ends it at once when SQLite asks again.
    const bool ended = db->answering_.answer ? answerFromStatement(db) != 0
                       : db->lockWaitAnswer_  ? db->lockWaitAnswer_(db->lockWaitAnswerContext_) != 0
                                              : false;
    if (ended) return 0;
    const qint64 now = db->lockWaitNow();
    if (attempt == 0) {
        db->lockWaitBound_ = LockWaitBound(db->lockWaitMs_, now);
        db->noteReadAt_.reset();
        db->lockWaitTold_ = false;
    }
    constexpr qint64 kReadNoteEveryMs = 50;
    if (!db->noteReadAt_ || now - *db->noteReadAt_ >= kReadNoteEveryMs) {
        db->noteReadAt_ = now;
        const std::optional<WriterNote> note = ReadWriterNote(db->folder_);
        db->lockWaitBound_.saw(note ? std::optional(note->progress) : std::nullopt, now);
        if (note) db->lockHolder_ = note->holder;
    }
    if (!db->lockWaitBound_.waitOn(now)) {
        db->lockWaitTimedOut_ = true;
        return 0;
    }
    if (!db->lockWaitTold_ && db->lockWaitBound_.pastBound(now)) {
        db->lockWaitTold_ = true;
        const QString program = QCoreApplication::instance()
                                    ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                    : QStringLiteral("TERAVOLK");
        std::fprintf(stderr, "%s: the database is held by %s, which is still working: waiting "
                             "for it to end.\n",
                     qPrintable(program), qPrintable(db->lockHolder_));
    }
    // Longer steps once the lock has stood for a while: a wait may last as long as an import.
    const bool brief = now - db->lockWaitBound_.startMs() < 100;
    std::this_thread::sleep_for(brief ? std::chrono::microseconds(100)
                                      : std::chrono::microseconds(1000));
    return 1;
}

// Called by SQLite for each thing a statement being prepared would do: notes a write to SYSTEM,
// and refuses it where SYSTEM may not be written now (applyPendingSystemChanges). Statements
// prepared through the connection's handle by others pass here too.
//
// A DELETE is let run a row at a time (SQLITE_IGNORE for it turns off SQLite's one-step clear of a
// table, whose single step no progress handler sees). The delete of a schema's own catalogue rows
// and the delete of a dropped table's rows that come with a DROP are let through as asked: there
// SQLITE_IGNORE would drop nothing.
int Database::authorize(void* self, int action, const char* first, const char*, const char* schema,
                        const char* trigger) {
    auto* db = static_cast<Database*>(self);
    // Nothing is prepared on the connection while one of its statements lets the event loop run.
    if (db->statementAnswering_) return SQLITE_DENY;
    // The table or view whose DROP was authorized by the call before, on this thread: the delete
    // of its rows is asked next, in the same prepare.
    thread_local QByteArray dropped;
    const QByteArray afterDrop = std::exchange(dropped, QByteArray());
    int allowed = SQLITE_OK;
    switch (action) {
        case SQLITE_DELETE:
            // A DROP of a table or view asks for the delete of its rows next; as asked too.
            if (first && !afterDrop.isEmpty() && afterDrop == first) break;
            if (!first || (sqlite3_stricmp(first, "sqlite_master") != 0 &&
                           sqlite3_stricmp(first, "sqlite_temp_master") != 0 &&
                           sqlite3_stricmp(first, "sqlite_schema") != 0 &&
                           sqlite3_stricmp(first, "sqlite_temp_schema") != 0))
                allowed = SQLITE_IGNORE;
            break;
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_VIEW:
            dropped = first ? QByteArray(first) : QByteArray();
            if (action == SQLITE_DROP_TEMP_TABLE || action == SQLITE_DROP_TEMP_VIEW)
                return SQLITE_OK;
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_REINDEX:
        case SQLITE_ANALYZE:
            break;
        case SQLITE_ALTER_TABLE:
            schema = first;  // here the schema comes first
            break;
        default:
            return SQLITE_OK;
    }
    // A back office is only read; a view or trigger of its schema writes nowhere.
    if (!db->linkSchemas_.isEmpty()) {
        const QString into = QString::fromUtf8(schema ? schema : "").toUpper();
        const QString from = QString::fromUtf8(trigger ? trigger : "").toUpper();
        if (db->linkSchemas_.contains(into) || (trigger && db->linkObjects_.contains(from))) {
            db->linkWriteRefused_ = db->linkSchemas_.contains(into) ? into : from;
            return SQLITE_DENY;
        }
    }
    if (!schema || sqlite3_stricmp(schema, "SYSTEM") != 0) return allowed;
    db->preparedWritesSystem_ = true;
    return db->systemWritable() ? allowed : SQLITE_DENY;
}

bool Database::systemWritable() const {
    return applyingSystem_ ||
           (transactionDepth_ > 0 && systemRefusal_.isEmpty() && !systemRecorded_);
}

DbError Database::systemRefusal() const {
    if (transactionDepth_ == 0)
        return DbError(QStringLiteral("SYSTEM is written inside a transaction."));
    if (!systemRefusal_.isEmpty())
        return DbError(QStringLiteral("Nothing was saved: SYSTEM is written only after the changes "
                                      "waiting for it. %1")
                           .arg(systemRefusal_));
    return DbError(QStringLiteral("SYSTEM is not written directly after changes to it were "
                                  "recorded in the same transaction: they would run over it."));
}

void Database::setLockWait(int ms) {
    lockWaitMs_ = std::max(0, ms);
}

DbError Database::failure(int code, const QString& databaseText, const QString& sql) const {
    DbError error = failureWords(code, databaseText, sql);
    // The first failure after which the engine has rolled the transaction back is what ends its
    // work: every later statement of it is refused with it.
    if (transactionDepth_ > 0 && !endingTransaction_ && !transactionFailure_ && raw_ &&
        sqlite3_get_autocommit(raw_))
        transactionFailure_ = error;
    return error;
}

DbError Database::failureWords(int code, const QString& databaseText, const QString& sql) const {
    // What a back office's file was refused for says more than SQLite's "unable to open".
    if (const QString refused = TakeBackOfficeOpenRefusal(); !refused.isEmpty())
        return DbError(QStringLiteral("%1: %2 (%3).").arg(whatFailed(sql), refused, databaseText),
                       sql);
    if ((code & 0xff) == SQLITE_AUTH && !linkWriteRefused_.isEmpty())
        return DbError(QStringLiteral("%1: the back office of the link %2 is only read.")
                           .arg(whatFailed(sql), std::exchange(linkWriteRefused_, QString())),
                       sql);
    // A statement over a back office refused for what that back office holds: said naming it. A
    // value past the bound is worded by whoever set the bound. A read of its file that failed is
    // its own wherever it was made: at a statement that names another link, or none (a BEGIN).
    const bool unread = (code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CORRUPT;
    for (const QString& link : (code & 0xff) == SQLITE_TOOBIG ? QSet<QString>() : linkSchemas_) {
        static const QRegularExpression notName(QStringLiteral(R"([^\w$#])"));
        const qsizetype at = sql.indexOf(link + QLatin1Char('.'), 0, Qt::CaseInsensitive);
        const bool named = at >= 0 && (at == 0 || notName.match(sql.mid(at - 1, 1)).hasMatch());
        if (!named && !unread) continue;
        const QString words = BackOfficeRefusalWords(code, databaseText, links_.value(link));
        if (words.isEmpty()) {
            if (unread) continue;
            break;
        }
        return DbError(QStringLiteral("The back office of link %1 (%2) is not read: %3.")
                           .arg(link, links_.value(link), words),
                       sql);
    }
    // A read of the program's own database that failed, named by its file.
    if (unread)
        if (const FailedRead read = TakeFailedRead(); !read.file.isEmpty()) {
            // A temporary file's, told as a full temporary disk is: the folder is the one to
            // look at, not the database's.
            if (read.temporary)
                return DbError(
                    QStringLiteral("%1: disk I/O error. The disk of the temporary "
                                   "folder %2, where the database writes its "
                                   "temporary files, failed: %3.")
                        .arg(whatFailed(sql), QDir::toNativeSeparators(sqliteTemporaryFolder()),
                             read.words),
                    sql);
            return DbError(QStringLiteral("%1: %2, an error of the disk it is on.")
                               .arg(whatFailed(sql), read.words),
                           sql);
        }
    if ((code & 0xff) == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR)
        return DbError(QStringLiteral("%1: %2. %3")
                           .arg(whatFailed(sql), databaseText,
                                diskState(folder_, (code & 0xff) == SQLITE_FULL)),
                       sql);
    if ((code & 0xff) != SQLITE_BUSY) return DbError(databaseText, sql);
    // Another connection (the program, an operator tool, the live-rate writer) holds the lock.
    const QString seconds = QString::number(lockWaitMs_ / 1000.0, 'g', 3);
    const QString waited =
        !lockWaitTimedOut_ ? QString()
        : lockWaitBound_.holderWorked()
            ? QStringLiteral(" (%1) and has shown no progress for %2 seconds")
                  .arg(lockHolder_, seconds)
            : QStringLiteral(" and did not release it within %1 seconds").arg(seconds);
    return DbError(QStringLiteral("%1: another program holds the database%2 (%3).")
                       .arg(whatFailed(sql), waited, databaseText),
                   sql);
}

DbError Database::failure(const QSqlError& error, const QString& sql) const {
    return failure(error.nativeErrorCode().toInt(), error.databaseText(), sql);
}

// What an earlier step left is not this one's: a lock wait that timed out, a failed read noted
// (a read that failed where no failure was told, as in a backup's copy).
void Database::beginStep() {
    if (transactionEnded()) throw endedTransaction();
    lockWaitTimedOut_ = false;
    TakeFailedRead();
}

bool Database::transactionEnded() const {
    return transactionDepth_ > 0 && !endingTransaction_ &&
           (transactionFailure_ || (raw_ && sqlite3_get_autocommit(raw_)));
}

DbError Database::endedTransaction() const {
    if (transactionFailure_) return *transactionFailure_;
    return DbError(
        QStringLiteral("The transaction under way was ended by the database after a "
                       "failed statement; nothing of its work was kept."));
}

void Database::failTransaction(const DbError& error) {
    if (transactionDepth_ > 0 && !transactionFailure_) transactionFailure_ = error;
}

void Database::runPlain(const QString& sql) {
    refuseWhileAnswering();
    beginStep();
    QSqlQuery q(connection());
    if (!q.exec(sql)) throw failure(q.lastError(), sql);
}

namespace {

sqlite3_stmt* statementOf(const QSqlQuery& q) {
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    return handle.isValid() ? *static_cast<sqlite3_stmt* const*>(handle.constData()) : nullptr;
}

}  // namespace

Rows Database::runTranslated(const QString& sql, const QVariantList& binds) {
    refuseWhileAnswering();
    beginStep();
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    preparedWritesSystem_ = false;
    if (!q.prepare(sql)) {
        if (!preparedWritesSystem_ || systemWritable()) throw failure(q.lastError(), sql);
        if (otherWorkHoldsTransaction()) throw otherWorkRuns();
        if (inTransaction()) throw systemRefusal();
        // A write to SYSTEM outside a transaction: in one of its own, which runs what waits first.
        Transaction tx(*this);
        Rows done = runTranslated(sql, binds);
        tx.commit();
        return done;
    }
    if (otherWorkHoldsTransaction()) refuseOtherWorksWrite(statementOf(q));
    for (const QVariant& v : binds) q.addBindValue(boundValue(v));
    if (!q.exec()) throw failure(q.lastError(), sql);
    return Rows(*this, std::move(q), sql);
}

const Translation& Database::translate(const QString& sql) {
    if (auto it = translations_.constFind(sql); it != translations_.constEnd()) return it.value();
    Catalogue catalogue;
    catalogue.schemaOf = [this](const QString& table) { return schemaOf(table); };
    catalogue.columnDefinitions = [this](const QString& table) {
        const int dot = table.indexOf('.');
        const QString schema = dot < 0 ? schemaOf(table) : table.left(dot);
        const QString name = dot < 0 ? table : table.mid(dot + 1);
        if (schema.isEmpty()) return QString();
        QStringList defs;
        for (const ColumnInfo& c : columns(schema, name))
            defs << c.name + ' ' + c.declaredType +
                        (c.defaultValue.isNull()
                             ? QString()
                             : QStringLiteral(" DEFAULT ") + c.defaultValue.toString());
        return defs.join(QStringLiteral(", "));
    };
    catalogue.workingTable = [this](const QString& linkedTable) {
        return workingTables_.value(linkedTable.toUpper());
    };
    catalogue.columnTypes = [this, &catalogue](const QString& table) {
        auto it = columnTypes_.constFind(table);
        if (it != columnTypes_.constEnd()) return it.value();
        QHash<QString, QString> types;
        // A linked table read into a working table: every column as that table declares it.
        if (const QString working = workingTables_.value(table.toUpper()); !working.isEmpty()) {
            for (const ColumnInfo& c :
                 columns(working.section('.', 0, 0), working.section('.', 1)))
                types.insert(c.name.toUpper(), c.declaredType);
            columnTypes_.insert(table, types);
            return types;
        }
        const int dot = table.indexOf('.');
        const QString schema = dot < 0 ? schemaOf(table) : table.left(dot);
        const QString name = dot < 0 ? table : table.mid(dot + 1);
        static const QRegularExpression plainName(QStringLiteral(R"(^[A-Za-z][\w$#]*$)"));
        // TEMP: the connection's own tables, made with the layout of one of the schemas' tables.
        const bool known = !schema.isEmpty() && plainName.match(schema).hasMatch() &&
                           (schema.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0 ||
                            schema.compare(QLatin1String("SYSADM"), Qt::CaseInsensitive) == 0 ||
                            schema.compare(QLatin1String("TEMP"), Qt::CaseInsensitive) == 0);
        if (known)
            for (const ColumnInfo& c : columns(schema, name)) types.insert(c.name, c.declaredType);
        // An attached link's table: its DATE and TIMESTAMP columns as its file declares them, so
        // that they are read as the instants they are. Its other columns are read as stored, as
        // before: a back office's file may declare anything, and its values are what its owner
        // left there (its views, whose queries name the far schema's tables, as stored too).
        if (!known && linkSchemas_.contains(schema.toUpper()))
            for (const ColumnInfo& c : columns(schema, name))
                if (oracle_sql::declaredType(c.declaredType) == oracle_sql::Type::Date)
                    types.insert(c.name, c.declaredType);
        if (known && types.isEmpty()) {
            // A view's columns, typed as its query gives them (a column it shows as that column
            // is declared, a literal or an expression as the dialect types it).
            QStringList names, shown;
            QString view;
            {
                const ViewDefinitionsRead reading;
                Rows q = runTranslated(
                    QStringLiteral("SELECT p.name, p.type, m.sql FROM %1.sqlite_master m, "
                                   "pragma_table_info(m.name, '%1') p WHERE m.type = 'view' AND "
                                   "UPPER(m.name) = UPPER(?) ORDER BY p.cid")
                        .arg(checkedIdentifier(schema)),
                    {name});
                while (q.next()) {
                    names << q.value(0).toString().toUpper();
                    shown << q.value(1).toString().toUpper();
                    view = q.value(2).toString();
                }
            }
            // Not yet known while its query is typed: a view that reads itself is not followed.
            columnTypes_.insert(table, {});
            const QStringList typed = viewColumnTypes(view, catalogue);
            for (int k = 0; k < names.size(); ++k)
                types.insert(names[k], typed.size() == names.size() && !typed[k].isEmpty()
                                           ? typed[k]
                                           : shown[k]);
        }
        columnTypes_.insert(table, types);
        return types;
    };
    catalogue.columnNames = [this](const QString& linked) {
        const QString working = workingTables_.value(linked.toUpper());
        const QString table = working.isEmpty() ? linked : working;
        const int dot = table.indexOf('.');
        const QString schema = dot < 0 ? schemaOf(table) : table.left(dot);
        QStringList names;
        if (schema.isEmpty()) return names;
        Rows q = runTranslated(
            QStringLiteral("SELECT p.name FROM %1.sqlite_master m, pragma_table_info(m.name, "
                           "'%1') p WHERE m.type = 'table' AND UPPER(m.name) = UPPER(?) "
                           "ORDER BY p.cid")
                .arg(checkedIdentifier(schema)),
            {dot < 0 ? table : table.mid(dot + 1)});
        while (q.next()) names << q.value(0).toString();
        return names;
    };
    Translation t = translateOracle(sql, catalogue, arithmetic_);
    if (!t.error.isEmpty()) throw DbError(t.error, sql);
    if (translations_.size() >= kTranslationLimit) translations_.clear();
    return translations_.insert(sql, std::move(t)).value();
}

// The translation of a statement, with the links it needs attached; DDL empties the caches.
Translation Database::prepareRun(const QString& sql, bool& ddl) {
    Translation t = translate(sql);  // a copy: DDL below empties the cache
    bool attached = false;
    for (const QString& link : t.links) {
        attached = attached || !linkSchemas_.contains(link);
        attachLink(link);
    }
    if (attached) {
        // A linked table's columns are typed as its file declares them once the file is
        // attached: what was translated before is translated again.
        translations_.clear();
        columnTypes_.clear();
        t = translate(sql);
        for (const QString& link : t.links) attachLink(link);
    }
    static const QRegularExpression ddlStart(QStringLiteral(R"(^\s*(CREATE|ALTER|DROP|RENAME)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    ddl = ddlStart.match(sql).hasMatch();
    if (ddl) {
        // Translations may depend on the catalogue, and a prepared query must not hold a table
        // that is being dropped.
        translations_.clear();
        columnTypes_.clear();
        prepared_.clear();
        systemWriters_.clear();
    }
    return t;
}

Rows Database::run(const QString& sql, const QVariantList& binds) {
    bool ddl = false;
    return runAll(prepareRun(sql, ddl), binds);
}

Rows Database::runAll(const Translation& t, const QVariantList& binds) {
    if (t.statements.isEmpty()) return Rows(*this, QSqlQuery(connection()), QString());
    if (t.statements.size() == 1) return runTranslated(t.statements.front(), binds);
    Rows last(*this, QSqlQuery(connection()), QString());
    // Other work's reads need no transaction, and each of its writes is refused before it runs.
    if (otherWorkHoldsTransaction()) {
        for (const QString& s : t.statements) last = runTranslated(s, binds);
        return last;
    }
    // One Oracle statement that is several here stands or falls as one.
    Transaction tx(*this);
    for (const QString& s : t.statements) last = runTranslated(s, binds);
    tx.commit();
    return last;
}

void Database::runFinished(const QString& sql, const QVariantList& binds,
                           const std::function<void(Rows&)>& use) {
    refuseWhileAnswering();
    beginStep();
    bool ddl = false;
    const Translation t = prepareRun(sql, ddl);
    if (t.statements.size() != 1 || ddl) {
        Rows q = t.statements.size() == 1 ? runTranslated(t.statements.front(), binds)
                                          : runAll(t, binds);
        use(q);
        q.finish();
        return;
    }
    // The query is finished before this returns, so one prepared query per text serves every
    // call.
    const QString& text = t.statements.front();
    auto it = prepared_.find(text);
    if (it == prepared_.end()) {
        if (prepared_.size() >= kPreparedLimit) {
            prepared_.clear();
            systemWriters_.clear();
        }
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        preparedWritesSystem_ = false;
        const bool ok = q.prepare(text);
        if (preparedWritesSystem_)
            systemWriters_.insert(text);
        else
            systemWriters_.remove(text);
        if (ok)
            it = prepared_.emplace(text, std::move(q));
        else if (!preparedWritesSystem_ || systemWritable())
            throw failure(q.lastError(), text);
    }
    // A prepared write to SYSTEM passed the gate when it was prepared, not necessarily now.
    if (systemWriters_.contains(text) && !systemWritable()) {
        if (otherWorkHoldsTransaction()) throw otherWorkRuns();
        if (inTransaction()) throw systemRefusal();
        Transaction tx(*this);
        runFinished(sql, binds, use);
        tx.commit();
        return;
    }
    QSqlQuery& q = it.value();
    if (otherWorkHoldsTransaction()) refuseOtherWorksWrite(statementOf(q));
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, boundValue(binds[i]));
    beginStep();
    struct Finish {
        QSqlQuery& q;
        ~Finish() { q.finish(); }
    } finish{q};
    if (!q.exec()) throw failure(q.lastError(), text);
    // The prepared query is lent to the rows while they are read, and kept again after.
    Rows rows(*this, std::move(q), text);
    struct GiveBack {
        QSqlQuery& slot;
        Rows& rows;
        ~GiveBack() { slot = std::move(rows.query_); }
    } giveBack{q, rows};
    use(rows);
}

Rows Database::query(const QString& sql, const QVariantList& binds) {
    return run(sql, binds);
}

int Database::exec(const QString& sql, const QVariantList& binds) {
    int n = 0;
    runFinished(sql, binds, [&](Rows& q) { n = q.isActive() ? q.numRowsAffected() : 0; });
    return n;
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) {
    QVariant v;
    runFinished(sql, binds, [&](Rows& q) {
        if (q.next()) v = q.value(0);
    });
    return v;
}

bool Database::hasRow(const QString& sql, const QVariantList& binds) {
    bool found = false;
    runFinished(sql, binds, [&](Rows& q) { found = q.next(); });
    return found;
}

qint64 Database::nextSequence(const QString& name) {
    // The query reads, but the sequence it steps is written.
    if (otherWorkHoldsTransaction()) throw otherWorkRuns();
    const QVariant v = scalar(QStringLiteral("SELECT TV_NEXTVAL(?) FROM dual"), {name});
    return v.toLongLong();
}

void Database::createSequence(const QString& name, qint64 startWith) {
    exec(QStringLiteral("INSERT INTO SYSADM.%1 (NAME, LASTVAL, INCREMENT_BY) VALUES (?, ?, 1)")
             .arg(QLatin1String(kSequenceTable)),
         {name.toUpper(), startWith - 1});
}

QList<ColumnInfo> Database::columns(const QString& schema, const QString& table) {
    QList<ColumnInfo> out;
    Rows q = runTranslated(QStringLiteral("SELECT p.name, p.type, p.dflt_value FROM %1.sqlite_master m, "
                                     "pragma_table_info(m.name, '%1') p WHERE m.type = 'table' AND "
                                     "UPPER(m.name) = UPPER(?) ORDER BY p.cid")
                          .arg(checkedIdentifier(schema)),
                      {table});
    while (q.next()) {
        ColumnInfo c = parseDeclaredType(q.value(0).toString(), q.value(1).toString());
        c.defaultValue = q.value(2);
        out << c;
    }
    return out;
}

QString Database::schemaOf(const QString& table) {
    for (const char* schema : kSchemas) {
        Rows q = runTranslated(
            QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table', 'view') "
                           "AND UPPER(name) = UPPER(?)")
                .arg(QLatin1String(schema)),
            {table});
        if (q.next()) return QLatin1String(schema);
    }
    return {};
}

void Database::attachLink(const QString& link) {
    const QString name = checkedIdentifier(link).toUpper();
    // A link is a name of the settings' [links] and nothing else: TABLE@SYSTEM is not the
    // schema SYSTEM, and a link named as a schema would be read as the schema.
    if (!links_.contains(name))
        throw DbError(QStringLiteral("The database link %1 is not set up in the installation "
                                     "settings.")
                          .arg(name));
    if (IsSchemaName(name))
        throw DbError(QStringLiteral("The database link %1 takes the name of a schema of the "
                                     "database; it is not used. Give the link another name in "
                                     "the installation settings.")
                          .arg(name));
    if (linkSchemas_.contains(name)) return;
    const QString file = links_.value(name);
    // A back office's database is only read, and may be another user's (a shared back office),
    // but only through folders no one else may change; it is attached read only, and what SQLite
    // opens for it is the file checked.
    if (!WatchBackOfficeOpens())
        throw DbError(QStringLiteral("The database of link %1 (%2) is not opened: the SQLite "
                                     "library in use does not let the program check the files "
                                     "it opens.")
                          .arg(name, file));
    CheckedReadFile checked = CheckReadOnlyFile(QDir(file).absolutePath());
    if (checked.missing)
        throw DbError(QStringLiteral("The database of link %1 is not found: %2").arg(name, file));
    if (checked.path.isEmpty())
        throw DbError(QStringLiteral("The database of link %1 (%2) is not opened: %3")
                          .arg(name, file, checked.problem));
    // Named by a relative path, beside settings that may lie in a shared folder: only a file of
    // the operator's own is read, as a relative working folder is.
    if (ownFileLinks_.contains(name) && checked.owner != ::geteuid() && checked.owner != 0)
        throw DbError(QStringLiteral("The database of link %1 (%2) is not opened: %3 belongs to "
                                     "another user (uid %4), and the settings name it by a "
                                     "relative path, which names only a file of the operator's "
                                     "own. Name a shared back office by its full path.")
                          .arg(name, file, checked.path)
                          .arg(checked.owner));
    BackOfficeFile opened(std::move(checked));
    TakeBackOfficeOpenRefusal();
    const auto refusal = [&](const QSqlQuery& q) {
        const QString refused = TakeBackOfficeOpenRefusal();
        if (!refused.isEmpty()) return refused;
        const QSqlError e = q.lastError();
        const QString words =
            BackOfficeRefusalWords(e.nativeErrorCode().toInt(), e.databaseText(), file);
        return words.isEmpty() ? failure(e, q.lastQuery()).message() : words;
    };
    // Its catalogue is another party's too: read under the bound of a back office's values.
    const BoundBackOfficeValues bound(*this);
    const auto detach = [&] {
        QSqlQuery(connection()).exec(QStringLiteral("DETACH DATABASE ") + name);
    };
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + name);
    q.addBindValue(QStringLiteral("file:") +
                   QString::fromLatin1(QFile::encodeName(opened.path()).toPercentEncoding("/")) +
                   QStringLiteral("?mode=ro&vfs=") + QLatin1String(WatchedReadsVfsName()));
    bool attached = false;
    bool checkedFileOpened = false;
    {
        const AttachingBackOffice attaching(opened);
        attached = q.exec();
        checkedFileOpened = attaching.opened();
    }
    if (!attached)
        throw DbError(QStringLiteral("The database of link %1 (%2) cannot be opened: %3")
                          .arg(name, file, refusal(q)));
    q.finish();
    if (!checkedFileOpened) {
        detach();
        throw DbError(QStringLiteral("The database of link %1 (%2) is not opened: %3 was not "
                                     "opened as it was checked; try again.")
                          .arg(name, file, opened.path()));
    }
    // SQLite reads an attached file only when a statement needs it: a file that is no database
    // is found now, while the link's file can still be named. The names of its views and
    // triggers are kept for the authorizer.
    QSqlQuery probe(connection());
    if (!probe.exec(QStringLiteral("SELECT UPPER(name) FROM %1.sqlite_master WHERE type IN "
                                   "('view', 'trigger')")
                        .arg(name))) {
        const QString why = refusal(probe);
        probe.finish();
        detach();
        throw DbError(
            QStringLiteral("The database of link %1 (%2) cannot be read: %3").arg(name, file, why));
    }
    while (nextRow(probe)) linkObjects_.insert(probe.value(0).toString());
    linkSchemas_.insert(name);
    linkFiles_.push_back(std::move(opened));
}

void Database::readLinkedTablesFrom(const QHash<QString, QString>& working) {
    if (working == workingTables_) return;
    workingTables_ = working;
    // What was translated read the linked tables otherwise.
    translations_.clear();
    columnTypes_.clear();
    prepared_.clear();
}

void Database::afterTransaction(std::function<void()> work) {
    if (!inTransaction()) {
        work();
        return;
    }
    afterTransaction_ << std::move(work);
}

// SYSTEM's header keeps the number of the last record of SYSTEM changes that ran: written in the
// same commit as the changes, it says whether a record still in SYSADM has run.
qint64 Database::systemChangesApplied() {
    Rows q = runTranslated(QStringLiteral("PRAGMA SYSTEM.user_version"), {});
    return q.next() ? q.value(0).toLongLong() : 0;
}

void Database::changeSystemAfterCommit(const QList<Statement>& statements) {
    if (otherWorkHoldsTransaction()) throw otherWorkRuns();
    if (!inTransaction())
        throw DbError(QStringLiteral("Changes to SYSTEM are recorded inside a transaction."));
    // Recorded behind changes that cannot be written, they would be one more thing waiting.
    if (!systemRefusal_.isEmpty()) throw systemRefusal();
    if (statements.isEmpty()) return;
    const QString table = QStringLiteral("SYSADM.") + QLatin1String(kSystemRedoTable);
    runPlain(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (SEQ INTEGER PRIMARY KEY, "
                            "STATEMENTS BLOB NOT NULL)")
                 .arg(table));
    // Numbered past both the records waiting and the last one that ran, so a number SYSTEM
    // notes as done is never given again.
    Rows last = runTranslated(QStringLiteral("SELECT MAX(SEQ) FROM %1").arg(table), {});
    const qint64 seq =
        std::max(last.next() ? last.value(0).toLongLong() : 0, systemChangesApplied()) + 1;
    last.finish();
    runTranslated(QStringLiteral("INSERT INTO %1 (SEQ, STATEMENTS) VALUES (?, ?)").arg(table),
                  {seq, encodeStatements(statements)});
    systemRecorded_ = true;
    afterTransaction([this] { applyPendingSystemChanges(); });
}

bool Database::systemChangesWait() {
    {
        Rows q = runTranslated(QStringLiteral("SELECT 1 FROM SYSADM.sqlite_master WHERE "
                                                   "type = 'table' AND name = ?"),
                                    {QLatin1String(kSystemRedoTable)});
        if (!q.next()) return false;
    }
    Rows q = runTranslated(QStringLiteral("SELECT 1 FROM SYSADM.%1 WHERE SEQ > ? LIMIT 1")
                                    .arg(QLatin1String(kSystemRedoTable)),
                                {systemChangesApplied()});
    return q.next();
}

// BEGIN of an outermost transaction. Under its write lock no other program can record SYSTEM
// changes, so what waits is looked for there; it is run outside (its run commits twice), and the
// transaction begun again.
void Database::beginOutermost() {
    systemRefusal_.clear();
    systemRecorded_ = false;
    // The write lock is taken now, waiting for another connection that holds it: taken later, on
    // the first write after a read, SQLite could not wait for it and the transaction would fail
    // at once.
    runPlain(QStringLiteral("BEGIN IMMEDIATE"));
    if (applyingSystem_) return;
    for (int attempt = 1;; ++attempt) {
        bool waits = false;
        try {
            waits = systemChangesWait();
        } catch (const DbError&) {
            runPlain(QStringLiteral("ROLLBACK"));
            throw;
        }
        if (!waits) return;
        runPlain(QStringLiteral("ROLLBACK"));
        try {
            if (attempt > 3)
                throw DbError(QStringLiteral("Changes to SYSTEM recorded by another program keep "
                                             "arriving; try again."));
            applyPendingSystemChanges();
        } catch (const DbError& e) {
            runPlain(QStringLiteral("BEGIN IMMEDIATE"));
            systemRefusal_ = e.message();
            return;
        }
        runPlain(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

void Database::applyPendingSystemChanges() {
    if (otherWorkHoldsTransaction()) throw otherWorkRuns();
    if (inTransaction())
        throw DbError(QStringLiteral("Changes waiting for SYSTEM run outside a transaction."));
    struct Applying {
        bool& flag;
        bool was = flag;
        ~Applying() { flag = was; }
    } applying{applyingSystem_};
    applyingSystem_ = true;
    const QString table = QStringLiteral("SYSADM.") + QLatin1String(kSystemRedoTable);
    {
        Rows q = runTranslated(QStringLiteral("SELECT 1 FROM SYSADM.sqlite_master WHERE "
                                                   "type = 'table' AND name = ?"),
                                    {QLatin1String(kSystemRedoTable)});
        if (!q.next()) return;
        q.finish();
        Rows waiting = runTranslated(QStringLiteral("SELECT 1 FROM %1").arg(table), {});
        if (!waiting.next()) return;
    }
    try {
        {
            // SYSTEM alone is written here: its changes and the number of the last record run.
            Transaction tx(*this);
            const qint64 applied = systemChangesApplied();
            QList<QPair<qint64, QByteArray>> records;
            {
                Rows q = runTranslated(
                    QStringLiteral("SELECT SEQ, STATEMENTS FROM %1 WHERE SEQ > ? ORDER BY SEQ")
                        .arg(table),
                    {applied});
                while (q.next())
                    records.append({q.value(0).toLongLong(), q.value(1).toByteArray()});
            }
            for (const auto& [seq, data] : records)
                for (const Statement& s : decodeStatements(data)) exec(s);
            if (!records.isEmpty())
                runPlain(
                    QStringLiteral("PRAGMA SYSTEM.user_version = %1").arg(records.last().first));
            tx.commit();
        }
        // SYSADM alone: the records that ran are forgotten. A kill before this leaves them to the
        // next open, which finds them noted as done in SYSTEM.
        Transaction tx(*this);
        runTranslated(QStringLiteral("DELETE FROM %1 WHERE SEQ <= ?").arg(table),
                      {systemChangesApplied()});
        tx.commit();
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Changes to SYSTEM (the SPAN parameters) that belong with "
                                     "changes already saved in SYSADM could not be written yet: "
                                     "they wait, and are written at the next start or refresh; "
                                     "until then no margin is computed. %1")
                          .arg(e.message()),
                      e.sql());
    }
}

namespace {

thread_local int turnsInWork = 0;  // EventLoopTurn objects alive on this thread

}  // namespace

EventLoopTurn::EventLoopTurn() {
    ++turnsInWork;
}

EventLoopTurn::~EventLoopTurn() {
    --turnsInWork;
}

int EventLoopTurn::depth() {
    const QThread* thread = QThread::currentThread();
    return turnsInWork + (thread ? thread->loopLevel() : 0);
}

void LetEventLoopRun(QEventLoop::ProcessEventsFlags flags) {
    const EventLoopTurn turn;
    QCoreApplication::processEvents(flags);
}

bool Database::otherWorkHoldsTransaction() const {
    return transactionDepth_ > 0 && EventLoopTurn::depth() > transactionTurn_;
}

DbError Database::otherWorkRuns() const {
    const QString work =
        transactionWork_.isEmpty() ? QStringLiteral("other work of the program") : transactionWork_;
    return DbError(QStringLiteral("Nothing was changed: %1 is running. Try again once it has "
                                  "ended.")
                       .arg(work));
}

void Database::refuseOtherWorksWrite(void* stmt) const {
    if (stmt && otherWorkHoldsTransaction() &&
        !sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(stmt)))
        throw otherWorkRuns();
}

DbError Database::answeringRefusal() const {
    const QString work = !transactionWork_.isEmpty() ? transactionWork_
                         : !workName_.isEmpty()      ? workName_
                                                     : QStringLiteral("other work of the program");
    return DbError(QStringLiteral("Nothing was done: %1 is running a long step. Try again once it "
                                  "has ended.")
                       .arg(work));
}

int Database::answerFromStatement(void* self) {
    auto* db = static_cast<Database*>(self);
    Answering& a = db->answering_;
    if (a.thrown) return 1;
    // Statements of other work, run in a turn of the event loop the work lets run between its
    // statements, are not the work's to answer for.
    if (db->statementAnswering_ || EventLoopTurn::depth() != a.turn) return 0;
    // Holding the write lock, the work shows the connections that wait for it that it works.
    if (db->transactionDepth_ > 0) {
        if (!db->writerNote_) db->writerNote_ = std::make_unique<WriterNoteFile>(db->folder_);
        db->writerNote_->progress(
            db->transactionWork_.isEmpty() ? db->workName_ : db->transactionWork_,
            db->lockWaitNow());
    }
    // SQLite asks every thousand steps; the clock decides whether the window is due.
    if (steadyMs() - a.lastMs < a.everyMs) return 0;
    db->statementAnswering_ = true;
    try {
        (*a.answer)();
    } catch (...) {
        // Nothing may pass through SQLite's frames: the statement is interrupted instead.
        a.thrown = std::current_exception();
    }
    db->statementAnswering_ = false;
    a.lastMs = steadyMs();
    return a.thrown ? 1 : 0;
}

void Database::runAnswering(const std::function<void()>& work, const std::function<void()>& answer,
                            int everyMs) {
    refuseWhileAnswering();
    // Within work that answers already, that one's answer serves; what interrupts a statement
    // here leaves this inner work as it leaves the outer.
    if (!answer || answering_.answer) {
        try {
            work();
        } catch (const DbError&) {
            rethrowWhatInterrupted();
            throw;
        }
        return;
    }
    const QVariant handle = connection().driver()->handle();
    sqlite3* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    // Often enough that a check of the clock is all most calls cost.
    constexpr int kStepsPerCheck = 1000;
    answering_ = Answering{&answer, everyMs, EventLoopTurn::depth(), steadyMs(), nullptr};
    sqlite3_progress_handler(raw, kStepsPerCheck, &Database::answerFromStatement, this);
    setLongCallCheck(raw, &Database::answerFromStatement, this);
    std::exception_ptr thrown;
    {
        struct Unwatch {
            Database& db;
            sqlite3* raw;
            std::exception_ptr& thrown;
            ~Unwatch() {
                sqlite3_progress_handler(raw, 0, nullptr, nullptr);
                setLongCallCheck(raw, nullptr, nullptr);
                thrown = std::exchange(db.answering_, Answering{}).thrown;
            }
        } unwatch{*this, raw, thrown};
        try {
            work();
        } catch (const DbError&) {
            // The interrupted statement's error; what interrupted it is thrown below.
            if (!answering_.thrown) throw;
        }
    }
    if (thrown) std::rethrow_exception(thrown);
}

Database::NamedWork::NamedWork(Database& db, const QString& name)
    : db_(db), was_(std::exchange(db.workName_, name)) {}

Database::NamedWork::~NamedWork() {
    db_.workName_ = was_;
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.refuseWhileAnswering();
    // Other work that runs in a turn of the event loop the transaction's work lets run would
    // become a savepoint of it, and be rolled back with it.
    if (db_.otherWorkHoldsTransaction()) throw db_.otherWorkRuns();
    if (db_.transactionDepth_ == 0) {
        db_.beginOutermost();
        db_.transactionTurn_ = EventLoopTurn::depth();
        db_.transactionWork_ = db_.workName_;
    } else {
        savepoint_ = QStringLiteral("tv_sp%1").arg(++db_.savepointCounter_);
        db_.runPlain(QStringLiteral("SAVEPOINT ") + savepoint_);
    }
    ++db_.transactionDepth_;
}

void Transaction::commit() {
    if (done_) return;
    // Work the engine rolled back, or whose clean-up failed, is not committed: its writes since
    // are refused, and what was written before is gone.
    if (db_.transactionEnded()) throw db_.endedTransaction();
    if (savepoint_.isEmpty())
        db_.runPlain(QStringLiteral("COMMIT"));
    else
        db_.runPlain(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    done_ = true;
    --db_.transactionDepth_;
    if (db_.transactionDepth_ > 0) return;
    std::optional<DbError> first;
    for (const auto& work : std::exchange(db_.afterTransaction_, {})) {
        try {
            work();
        } catch (const DbError& e) {
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}

Transaction::~Transaction() {
    if (done_) return;
    --db_.transactionDepth_;
    // A transaction the engine has rolled back is not rolled back again: a ROLLBACK TO would
    // fail, and a ROLLBACK find none.
    const bool rolledBack = db_.raw_ && sqlite3_get_autocommit(db_.raw_);
    const bool ending = std::exchange(db_.endingTransaction_, true);
    try {
        if (rolledBack) {
        } else if (savepoint_.isEmpty()) {
            db_.runPlain(QStringLiteral("ROLLBACK"));
        } else {
            db_.runPlain(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
            db_.runPlain(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
        }
    } catch (const DbError&) {
        // Nothing sensible is left to do while unwinding; the connection reports later errors.
    }
    db_.endingTransaction_ = ending;
    if (db_.transactionDepth_ > 0) return;
    db_.transactionFailure_.reset();
    for (const auto& work : std::exchange(db_.afterTransaction_, {})) {
        try {
            work();
        } catch (const std::exception& e) {
            // Nothing may leave a destructor.
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
}

}  // namespace tv
