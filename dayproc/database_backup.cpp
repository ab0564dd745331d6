#include "database_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "database.h"
#include "interaction.h"
#include "owner_only.h"

namespace tv {

namespace {

std::function<void(BackupStep)>& stepHook() {
    static std::function<void(BackupStep)> hook;
    return hook;
}

void reached(BackupStep step) {
    if (stepHook()) stepHook()(step);
}

// ---- A database file that is an open descriptor ----------------------------------------------
// SQLite opens a database by its name, following a link standing there, and a name in a folder
// others may write can be swapped between any two opens. The dumps are therefore written by the
// backup API into a connection whose only file is the descriptor the new file was made with: a
// VFS of its own, which opens nothing by name. The file needs no journal and no locks: nothing
// else knows it until it is renamed into place, and it is written out whole before that.

constexpr const char* kFdVfs = "tv-backup-fd";
constexpr const char* kFdPrefix = "tv-fd:";

struct FdFile {
    sqlite3_file base;
    int fd;
};

int fdOf(sqlite3_file* f) {
    return reinterpret_cast<FdFile*>(f)->fd;
}

int fdClose(sqlite3_file* f) {
    ::close(fdOf(f));
    return SQLITE_OK;
}

int fdRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    auto* out = static_cast<char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(fdOf(f), out + done, size_t(amount - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SQLITE_IOERR_READ;
        if (n == 0) break;
        done += int(n);
    }
    if (done == amount) return SQLITE_OK;
    std::memset(out + done, 0, size_t(amount - done));
    return SQLITE_IOERR_SHORT_READ;
}

int fdWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    const auto* in = static_cast<const char*>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pwrite(fdOf(f), in + done, size_t(amount - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 && IsDiskFull(errno) ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        done += int(n);
    }
    return SQLITE_OK;
}

int fdTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return ::ftruncate(fdOf(f), size) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int fdSync(sqlite3_file*, int) {
    return SQLITE_OK;  // written out once whole, before it is put in place
}

int fdFileSize(sqlite3_file* f, sqlite3_int64* size) {
    struct stat st {};
    if (::fstat(fdOf(f), &st) != 0) return SQLITE_IOERR_FSTAT;
    *size = st.st_size;
    return SQLITE_OK;
}

int fdLock(sqlite3_file*, int) {
    return SQLITE_OK;
}

int fdCheckReservedLock(sqlite3_file*, int* out) {
    *out = 0;
    return SQLITE_OK;
}

int fdFileControl(sqlite3_file*, int, void*) {
    return SQLITE_NOTFOUND;
}

int fdSectorSize(sqlite3_file*) {
    return 4096;
}

int fdDeviceCharacteristics(sqlite3_file*) {
    return 0;
}

sqlite3_io_methods fdMethods() {
    sqlite3_io_methods m{};
    m.iVersion = 1;
    m.xClose = fdClose;
    m.xRead = fdRead;
    m.xWrite = fdWrite;
    m.xTruncate = fdTruncate;
    m.xSync = fdSync;
    m.xFileSize = fdFileSize;
    m.xLock = fdLock;
    m.xUnlock = fdLock;
    m.xCheckReservedLock = fdCheckReservedLock;
    m.xFileControl = fdFileControl;
    m.xSectorSize = fdSectorSize;
    m.xDeviceCharacteristics = fdDeviceCharacteristics;
    return m;
}

const sqlite3_io_methods kFdMethods = fdMethods();

sqlite3_vfs* defaultVfs() {
    static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    file->pMethods = nullptr;
    // Only the database itself, named by its descriptor; a journal is never wanted.
    const size_t prefix = std::strlen(kFdPrefix);
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name || std::strncmp(name, kFdPrefix, prefix) != 0)
        return SQLITE_CANTOPEN;
    const int fd = ::fcntl(std::atoi(name + prefix), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return SQLITE_CANTOPEN;
    reinterpret_cast<FdFile*>(file)->fd = fd;
    file->pMethods = &kFdMethods;
    if (outFlags) *outFlags = flags;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int) {
    return SQLITE_OK;
}

int vfsAccess(sqlite3_vfs*, const char*, int, int* out) {
    *out = 0;  // no journal, no WAL file
    return SQLITE_OK;
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return defaultVfs()->xRandomness(defaultVfs(), size, out);
}

int vfsSleep(sqlite3_vfs*, int micro) {
    return defaultVfs()->xSleep(defaultVfs(), micro);
}

int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return defaultVfs()->xCurrentTime(defaultVfs(), now);
}

int vfsGetLastError(sqlite3_vfs*, int, char*) {
    return 0;
}

sqlite3_vfs* fdVfs() {
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        v.iVersion = 1;
        v.szOsFile = sizeof(FdFile);
        v.mxPathname = 512;
        v.zName = kFdVfs;
        v.xOpen = vfsOpen;
        v.xDelete = vfsDelete;
        v.xAccess = vfsAccess;
        v.xFullPathname = vfsFullPathname;
        v.xRandomness = vfsRandomness;
        v.xSleep = vfsSleep;
        v.xCurrentTime = vfsCurrentTime;
        v.xGetLastError = vfsGetLastError;
        return v;
    }();
    static std::once_flag registered;
    std::call_once(registered, [] { sqlite3_vfs_register(&vfs, 0); });
    return &vfs;
}

// A connection to the database in `fd`; closed with its object.
class FdDatabase {
  public:
    FdDatabase(int fd, bool readOnly) {
        fdVfs();
        const QByteArray name = kFdPrefix + QByteArray::number(fd);
        const int rc = sqlite3_open_v2(
            name.constData(), &db_,
            readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kFdVfs);
        if (rc != SQLITE_OK) fail(rc);
    }
    ~FdDatabase() { sqlite3_close(db_); }
    FdDatabase(const FdDatabase&) = delete;
    FdDatabase& operator=(const FdDatabase&) = delete;
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int rc) const {
        throw DbError(db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                          : QString::fromUtf8(sqlite3_errstr(rc)));
    }

  private:
    sqlite3* db_ = nullptr;
};

struct CopiedTable {
    QString name;
    qint64 rows = 0;
};

// The tables of a finished copy with their row counts, read from the copy itself through its
// descriptor, so the log names what the file really holds.
QList<CopiedTable> tablesOf(int fd) {
    const FdDatabase copy(fd, true);
    auto rows = [&copy](const QByteArray& sql, auto each) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(copy.handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            copy.fail(sqlite3_errcode(copy.handle()));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) each(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) copy.fail(rc);
    };
    QList<CopiedTable> tables;
    rows(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY name",
        [&](sqlite3_stmt* s) {
            tables.push_back(
                {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), 0});
        });
    for (CopiedTable& t : tables)
        rows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"")
                 .arg(QString(t.name).replace('"', QLatin1String("\"\"")))
                 .toUtf8(),
             [&](sqlite3_stmt* s) { t.rows = sqlite3_column_int64(s, 0); });
    return tables;
}

sqlite3* rawHandle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

// Copies the attached schema into the new file `dump`, page by page from one read of it, and
// returns its tables. Throws DbError with the reason.
QList<CopiedTable> copySchema(Database& db, const char* schema, ReplacingFile& dump) {
    sqlite3* source = rawHandle(db);
    if (!source) throw DbError(QStringLiteral("the database is not open"));
    {
        const FdDatabase copy(dump.handle(), false);
        // Written straight into the file: it has no other reader until it is whole.
        sqlite3_exec(copy.handle(), "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source, schema);
        if (!backup) copy.fail(sqlite3_errcode(copy.handle()));
        const int step = sqlite3_backup_step(backup, -1);
        const int rc = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE || rc != SQLITE_OK) {
            const int code = step != SQLITE_DONE && step != SQLITE_OK ? step : rc;
            if (code == SQLITE_FULL)
                throw DbError(QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral(". ") +
                              DiskFullText(QFileInfo(dump.target()).absolutePath()));
            copy.fail(code);
        }
    }
    // The schema's file is in WAL mode, and its first page says so: the copy is made an ordinary
    // database file, which opens anywhere without a WAL beside it (even read-only).
    const char rollback[2] = {1, 1};
    if (::pwrite(dump.handle(), rollback, 2, 18) != 2) {
        const int error = errno;
        dump.fail(error);
        throw DbError(dump.errorString());
    }
    QList<CopiedTable> tables = tablesOf(dump.handle());
    // A copy that holds no table is no backup of the schema.
    if (tables.isEmpty()) throw DbError(QStringLiteral("no table was copied"));
    if (!dump.finish()) throw DbError(dump.errorString());
    return tables;
}

QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Where a backup's files are: the folder that holds them and their base name (a name typed with a
// slash names a folder below the one given).
struct BackupPlace {
    QString dir, base;
};

BackupPlace placeOf(const QString& folder, const QString& name) {
    const QFileInfo dump(BackupFilesFor(folder, name).sysadmDump);
    return {dump.absolutePath(), dump.fileName().chopped(4)};
}

// The record of a pair on its way into place: one line per new file, "fresh name, name, device,
// inode", so that only the files this backup made are ever renamed into place.
QString recordFile(const BackupPlace& at) {
    return QDir(at.dir).filePath(QLatin1Char('.') + at.base + QStringLiteral(".backup"));
}

QStringList finalNames(const BackupPlace& at) {
    const BackupFiles f = BackupFilesFor(at.dir, at.base);
    QStringList names;
    for (const QString& p : {f.systemDump, f.sysadmDump, f.systemLog, f.sysadmLog})
        names << QFileInfo(p).fileName();
    return names;
}

// Why a file of a backup's folder is not followed: what its descriptor (opened without following
// a link) shows, unless it is the operator's own plain file, writable by no one else, with no
// other name; empty when it is. Another user of a shared folder could plant it otherwise.
QString notOwnFile(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return QStringLiteral("it is a link");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("it is not a plain file");
    if (st.st_uid != ::geteuid()) return QStringLiteral("it belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("other users may change it");
    if (st.st_nlink != 1)
        return QStringLiteral("it has %1 names (hard links)").arg(quint64(st.st_nlink));
    return {};
}

// The record's text, read at most 4 KB of it from the descriptor that was checked; null when
// there is no record, or one not followed (then `refused` says why).
QByteArray readRecord(int folderFd, const QString& name, QString* refused) {
    const int fd = ::openat(folderFd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        // A link is looked at, never followed; anything else not there is no record.
        if (errno == ELOOP &&
            ::fstatat(folderFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            *refused = notOwnFile(st);
        return {};
    }
    QByteArray text;
    if (::fstat(fd, &st) != 0) {
        *refused = QString::fromLocal8Bit(std::strerror(errno));
    } else if (const QString why = notOwnFile(st); !why.isEmpty()) {
        *refused = why;
    } else if (st.st_size > 4096) {
        *refused = QStringLiteral("it is larger than a record");
    } else {
        text.resize(4096);
        const ssize_t n = ::pread(fd, text.data(), size_t(text.size()), 0);
        text.resize(n > 0 ? int(n) : 0);
    }
    ::close(fd);
    return text;
}

// What stands at `name` in the folder, looked at without following a link.
bool statAt(int folderFd, const QString& name, struct stat* st) {
    const int fd =
        ::openat(folderFd, QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool seen = ::fstat(fd, st) == 0;
    ::close(fd);
    return seen;
}

QString leftText(const QString& folder, const QString& name, const QString& why) {
    return QStringLiteral("The backup file %1 is left as it stands and not used: %2.")
        .arg(QDir(folder).filePath(name), why);
}

// One schema's part of a backup: its new dump and log, and what the log says.
struct Part {
    const char* schema;
    QString dumpPath, logPath;
    std::unique_ptr<ReplacingFile> dump, log;
    QStringList lines;
};

}  // namespace

void SetBackupStepHook(std::function<void(BackupStep)> hook) {
    stepHook() = std::move(hook);
}

BackupFiles BackupFilesFor(const QString& folder, const QString& name) {
    const QDir dir(folder);
    return {dir.filePath(name + QStringLiteral("_1.dat")),
            dir.filePath(name + QStringLiteral("_1.log")),
            dir.filePath(name + QStringLiteral(".dat")),
            dir.filePath(name + QStringLiteral(".log"))};
}

QStringList FinishBackupLeftUndone(const QString& where, const QString& name) {
    const BackupPlace at = placeOf(where, name);
    const QString& folder = at.dir;
    const int folderFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return {};
    QStringList left;
    const QStringList names = finalNames(at);
    const QString record = QFileInfo(recordFile(at)).fileName();
    QString refused;
    const QByteArray text = readRecord(folderFd, record, &refused);
    QStringList kept;  // named to the operator: left where they stand
    if (!refused.isEmpty()) left << leftText(folder, record, refused);
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 4) continue;
        const QString from = QFile::decodeName(f[0]);
        const QString to = QFile::decodeName(f[1]);
        bool devOk = false, inoOk = false;
        const FileId id{dev_t(f[2].toULongLong(&devOk)), ino_t(f[3].toULongLong(&inoOk))};
        // Only this backup's own names, and only the very files it made, each the operator's
        // own: checked on what was opened, and renamed only while the name still stands for it.
        if (!devOk || !inoOk || !names.contains(to) || from.contains(QLatin1Char('/')) ||
            !from.startsWith(QLatin1Char('.') + to + QLatin1Char('.')))
            continue;
        struct stat st {};
        if (!statAt(folderFd, from, &st)) continue;  // put in place already
        QString why = notOwnFile(st);
        if (why.isEmpty() && FileId{st.st_dev, st.st_ino} != id)
            why = QStringLiteral("it is not the file the record names");
        if (!why.isEmpty()) {
            left << leftText(folder, from, why);
            kept << from;
            continue;
        }
        RenameOwnFileAt(folderFd, folder, from, to, id, nullptr);
    }
    // New files that never came into place: from a backup killed before its record, or left by
    // an earlier build (NAME.dat.part). Only the operator's own are removed (a link itself, never
    // what it names); another user's are left, and named.
    QStringList prefixes{QLatin1Char('.') + record + QLatin1Char('.')};
    for (const QString& n : names) prefixes << QLatin1Char('.') + n + QLatin1Char('.');
    QStringList stray;
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot)) {
        for (const QString& p : prefixes)
            if (entry.startsWith(p)) stray << entry;
        if (entry == names[0] + QStringLiteral(".part") ||
            entry == names[1] + QStringLiteral(".part"))
            stray << entry;
    }
    if (!text.isNull()) stray << record;
    bool removed = false;
    for (const QString& entry : stray) {
        const QByteArray path = QFile::encodeName(entry);
        struct stat st {};
        if (kept.contains(entry) || !statAt(folderFd, entry, &st) || S_ISDIR(st.st_mode)) continue;
        if (st.st_uid != ::geteuid() || (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))) {
            left << leftText(folder, entry,
                             st.st_uid != ::geteuid() ? QStringLiteral("it belongs to another user")
                                                      : QStringLiteral("it is not a plain file"));
            continue;
        }
        removed = ::unlinkat(folderFd, path.constData(), 0) == 0 || removed;
    }
    if (removed) {
        [[maybe_unused]] const int synced = ::fsync(folderFd);
    }
    ::close(folderFd);
    return left;
}

namespace {

// Tells the operator what a backup's folder holds that was not followed.
void tellLeft(Interaction& ui, const QStringList& left) {
    if (!left.isEmpty())
        ui.message(left.join(QLatin1Char('\n')), QStringLiteral("Information"), Icon::Exclamation);
}

}  // namespace

bool StartBackup(Database& db, Interaction& ui, const QString& folder, const QString& name) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ui.message(QStringLiteral("Specified Path Does not Exist"), QStringLiteral("Information"),
                   Icon::Information);
        return false;
    }
    tellLeft(ui, FinishBackupLeftUndone(folder, name));
    const BackupFiles files = BackupFilesFor(folder, name);
    const BackupPlace at = placeOf(folder, name);
    Part parts[] = {{"SYSTEM", files.systemDump, files.systemLog, {}, {}, {}},
                    {"SYSADM", files.sysadmDump, files.sysadmLog, {}, {}, {}}};
    const BackupStep written[] = {BackupStep::SystemDumpWritten, BackupStep::SysadmDumpWritten};
    QString failure;  // shown to the operator
    int failedPart = -1;
    for (int i = 0; i < 2 && failedPart < 0; ++i) {
        Part& p = parts[i];
        p.lines << QStringLiteral("Backup of schema %1 into %2")
                       .arg(QLatin1String(p.schema), p.dumpPath)
                << QStringLiteral("Started %1").arg(now());
        try {
            // The dumps hold every client and the operators' password hashes; the logs name them.
            if (QFileInfo(p.dumpPath).isDir() && !QFileInfo(p.dumpPath).isSymLink())
                throw DbError(QStringLiteral("a folder stands at its name"));
            p.dump = std::make_unique<ReplacingFile>(p.dumpPath, NewFileRights::OwnerOnly);
            if (!p.dump->open())
                throw DbError(QStringLiteral("Cannot write the file %1: %2")
                                  .arg(p.dumpPath, p.dump->errorString()));
            const QList<CopiedTable> tables = copySchema(db, p.schema, *p.dump);
            qint64 rows = 0;
            for (const CopiedTable& t : tables) {
                p.lines << QStringLiteral("table %1: %2 rows").arg(t.name).arg(t.rows);
                rows += t.rows;
            }
            p.lines << QStringLiteral("Backup completed successfully: %1 tables, %2 rows.")
                           .arg(tables.size())
                           .arg(rows);
            reached(written[i]);
        } catch (const DbError& e) {
            failedPart = i;
            p.dump.reset();
            failure = QStringLiteral("Backup of %1 into %2 failed: %3")
                          .arg(QLatin1String(p.schema), p.dumpPath, e.message());
            p.lines << QStringLiteral("Backup failed: %1").arg(e.message());
        }
    }
    // The other half of a failed backup is not put in place either: the earlier pair stands.
    if (failedPart >= 0) {
        for (Part& p : parts) {
            if (p.dump) {
                p.dump.reset();
                p.lines.removeLast();
                p.lines << QStringLiteral(
                               "Backup failed: the copy of %1 failed, and this copy is "
                               "not kept without it.")
                               .arg(QLatin1String(parts[failedPart].schema));
            } else if (p.lines.isEmpty()) {
                p.lines << QStringLiteral("Backup of schema %1 into %2")
                               .arg(QLatin1String(p.schema), p.dumpPath)
                        << QStringLiteral("Backup failed: the copy of %1 failed first.")
                               .arg(QLatin1String(parts[failedPart].schema));
            }
        }
    }
    for (Part& p : parts) {
        p.log = std::make_unique<ReplacingFile>(p.logPath, NewFileRights::OwnerOnly);
        if (!p.log->open() || !p.log->write((p.lines.join('\n') + '\n').toUtf8()) ||
            !p.log->finish()) {
            if (failure.isEmpty())
                failure = QStringLiteral("Backup into %1 failed: cannot write the log %2: %3")
                              .arg(folder, p.logPath, p.log->errorString());
        }
    }
    auto fail = [&ui](const QString& text) {
        ui.message(text, QStringLiteral("Error"), Icon::Information);
        return false;
    };
    if (failedPart >= 0) {
        // Each failed log stands, so that View Log shows why.
        for (Part& p : parts)
            if (p.log) p.log->commit();
        return fail(failure);
    }
    if (!failure.isEmpty()) return fail(failure);
    reached(BackupStep::AllWritten);

    // Nothing but a file may be replaced: a folder at a name would stop the pair half-way.
    for (const Part& p : parts)
        for (const QString& path : {p.dumpPath, p.logPath})
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                return fail(QStringLiteral("Backup into %1 failed: a folder stands at %2.")
                                .arg(folder, path));
    struct Move {
        ReplacingFile* file;
        QString from, to;
        BackupStep step;
    };
    Move moves[] = {{parts[0].dump.get(), {}, {}, BackupStep::SystemDumpInPlace},
                    {parts[1].dump.get(), {}, {}, BackupStep::SysadmDumpInPlace},
                    {parts[0].log.get(), {}, {}, BackupStep::LogsInPlace},
                    {parts[1].log.get(), {}, {}, BackupStep::LogsInPlace}};
    QByteArray record;
    for (Move& m : moves) {
        m.from = m.file->newFileName();
        m.to = QFileInfo(m.file->target()).fileName();
        record += QFile::encodeName(m.from) + '\t' + QFile::encodeName(m.to) + '\t' +
                  QByteArray::number(quint64(m.file->newFileId().dev)) + '\t' +
                  QByteArray::number(quint64(m.file->newFileId().ino)) + '\n';
    }
    ReplacingFile recordOut(recordFile(at), NewFileRights::OwnerOnly);
    if (!recordOut.open() || !recordOut.write(record) || !recordOut.commit())
        return fail(
            QStringLiteral("Backup into %1 failed: %2").arg(folder, recordOut.errorString()));
    // From here the new pair stands: a kill leaves the record, and the next backup or View Log of
    // this name finishes the renames.
    for (Move& m : moves) m.file->release();
    reached(BackupStep::RecordWritten);
    QString trouble;
    for (int i = 0; i < 4; ++i) {
        const Move& m = moves[i];
        QString why;
        if (!RenameOwnFile(at.dir, m.from, m.to, m.file->newFileId(), &why) && trouble.isEmpty())
            trouble = QStringLiteral("Backup into %1 failed: %2").arg(folder, why);
        if (i != 2) reached(m.step);
    }
    if (!trouble.isEmpty()) return fail(trouble);
    ::unlink(QFile::encodeName(recordFile(at)).constData());
    SyncFolder(at.dir);
    reached(BackupStep::RecordRemoved);
    return true;
}

bool ViewBackupLog(Interaction& ui, const QString& folder, const QString& name) {
    const QString log = BackupFilesFor(folder, name).sysadmLog;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        tellLeft(ui, FinishBackupLeftUndone(folder, name));
    if (folder.isEmpty() || !QFileInfo(log).isFile()) {
        ui.message(QStringLiteral("Specified File Does not Exist"), QStringLiteral("Information"),
                   Icon::Information);
        return false;
    }
    const QString viewer = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (viewer.isEmpty() || !QProcess::startDetached(viewer, {log})) {
        ui.message(QStringLiteral("Cannot start xdg-open to show the log %1.").arg(log),
                   QStringLiteral("Error"), Icon::Information);
        return false;
    }
    return true;
}

}  // namespace tv
