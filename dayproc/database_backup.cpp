#include "database_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "checked_program.h"
#include "database.h"
#include "interaction.h"
#include "owner_only.h"
#include "trusted_folder.h"

namespace tv {

namespace {

std::function<void(BackupStep)>& stepHook() {
    static std::function<void(BackupStep)> hook;
    return hook;
}

void reached(BackupStep step) {
    if (stepHook()) stepHook()(step);
}

std::function<int()>& syncFault() {
    static std::function<int()> fault;
    return fault;
}

// Writes the backup folder's entries out to the disk: 0, or the error that kept them from it.
// Some file systems cannot write a folder out (EINVAL); the renames then stand as they keep them.
int syncFolder(int folderFd) {
    if (syncFault())
        if (const int error = syncFault()()) return error;
    if (::fsync(folderFd) == 0 || errno == EINVAL) return 0;
    return errno;
}

// ---- A database file that is an open descriptor ----------------------------------------------
// SQLite opens a database by its name, following a link standing there, and a name in a folder
// others may write can be swapped between any two opens. The dumps are therefore written by the
// backup API into a connection whose only file is the descriptor the new file was made with: a
// VFS of its own, which opens nothing by name. The file needs no journal and no locks: nothing
// else knows it until it is renamed into place, and it is written out whole before that.

constexpr const char* kFdVfs = "tv-backup-fd";
constexpr const char* kFdPrefix = "tv-fd:";

class PageTally;

struct FdFile {
    sqlite3_file base;
    int fd;
    PageTally* tally;  // notes each page written, when set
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

void notePage(PageTally* tally, const char* page, int size, sqlite3_int64 offset);

int fdWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    const auto* in = static_cast<const char*>(buffer);
    if (PageTally* tally = reinterpret_cast<FdFile*>(f)->tally) notePage(tally, in, amount, offset);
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
    reinterpret_cast<FdFile*>(file)->tally = nullptr;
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
    // From here on every page written into the file is noted in `tally`.
    void notePagesIn(PageTally* tally) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
            file && file->pMethods == &kFdMethods)
            reinterpret_cast<FdFile*>(file)->tally = tally;
    }
    [[noreturn]] void fail(int rc) const {
        throw DbError(db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                          : QString::fromUtf8(sqlite3_errstr(rc)));
    }

  private:
    sqlite3* db_ = nullptr;
};

// ---- The rows of a copy, counted as its pages are written -------------------------------------
// Every page the backup writes passes fdWrite whole, and its b-tree header says what it holds: a
// table's rows are the cells of the leaf pages under its root (in a tree shaped as an index, the
// cells of its interior pages too). Noted as the pages pass, they are counted without reading the
// finished copy again.
class PageTally {
  public:
    void note(const unsigned char* page, int size, sqlite3_int64 offset);
    // The rows of the tree whose root is page `root`; nullopt when the pages noted do not make
    // it a whole tree.
    std::optional<qint64> rowsOf(qint64 root) const;

  private:
    enum Kind : quint8 {
        kNone = 0,
        kInteriorIndex = 2,
        kInteriorTable = 5,
        kLeafIndex = 10,
        kLeafTable = 13,
    };
    struct Page {
        Kind kind = kNone;
        quint16 cells = 0;
    };
    static constexpr int kDeepest = 64;  // far deeper than a tree of 2^32 pages can be

    int pageSize_ = 0;
    bool broken_ = false;                            // a write that was not one whole page
    std::vector<Page> pages_;                        // by page number, from 1
    QHash<quint32, std::vector<quint32>> children_;  // of the interior pages
};

void notePage(PageTally* tally, const char* page, int size, sqlite3_int64 offset) {
    tally->note(reinterpret_cast<const unsigned char*>(page), size, offset);
}

quint32 bigEndian(const unsigned char* p, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

void PageTally::note(const unsigned char* p, int size, sqlite3_int64 offset) {
    if (pageSize_ == 0) pageSize_ = size;
    if (size != pageSize_ || size < 512 || offset < 0 || offset % size != 0) {
        broken_ = true;
        return;
    }
    const quint64 number = quint64(offset / size) + 1;
    if (number > std::numeric_limits<quint32>::max()) {
        broken_ = true;
        return;
    }
    if (pages_.size() <= number) pages_.resize(number + 1);
    // Written again (the first page is, at the end): what it holds now counts.
    Page& page = pages_[number];
    page = {};
    children_.remove(quint32(number));
    const int h = number == 1 ? 100 : 0;  // the first page begins with the file's header
    const auto kind = Kind(p[h]);
    const int cells = int(bigEndian(p + h + 3, 2));
    if (kind == kLeafIndex || kind == kLeafTable) {
        if (h + 8 + 2 * cells <= size) page = {kind, quint16(cells)};
        return;
    }
    if (kind != kInteriorIndex && kind != kInteriorTable) return;
    const int pointers = h + 12;
    if (pointers + 2 * cells > size) return;
    std::vector<quint32> children;
    children.reserve(size_t(cells) + 1);
    for (int i = 0; i < cells; ++i) {
        const int at = int(bigEndian(p + pointers + 2 * i, 2));
        if (at < pointers + 2 * cells || at + 4 > size) return;
        children.push_back(bigEndian(p + at, 4));  // each cell begins with its left child
    }
    children.push_back(bigEndian(p + h + 8, 4));  // the right-most child
    page = {kind, quint16(cells)};
    children_.insert(quint32(number), std::move(children));
}

std::optional<qint64> PageTally::rowsOf(qint64 root) const {
    if (broken_ || root < 1 || quint64(root) >= pages_.size()) return std::nullopt;
    const Kind rootKind = pages_[size_t(root)].kind;
    const bool table = rootKind == kInteriorTable || rootKind == kLeafTable;
    std::vector<bool> seen(pages_.size());
    std::vector<std::pair<quint32, int>> due{{quint32(root), 0}};
    qint64 rows = 0;
    while (!due.empty()) {
        const auto [number, depth] = due.back();
        due.pop_back();
        if (number < 1 || number >= pages_.size() || seen[number] || depth > kDeepest)
            return std::nullopt;
        seen[number] = true;
        const Page& page = pages_[number];
        const bool interior = page.kind == kInteriorIndex || page.kind == kInteriorTable;
        const bool tablePage = page.kind == kInteriorTable || page.kind == kLeafTable;
        if (page.kind == kNone || tablePage != table) return std::nullopt;
        // A table's interior cells only point the way; an index's each hold an entry.
        if (page.kind != kInteriorTable) rows += page.cells;
        if (!interior) continue;
        for (const quint32 child : children_.value(number)) due.push_back({child, depth + 1});
    }
    return rows;
}

struct CopiedTable {
    QString name;
    qint64 rows = 0;
};

// The tables of a finished copy, read from the copy itself through its descriptor so the log
// names what the file really holds, with their rows as `tally` noted them while the copy was
// written (a table it cannot count is counted in the copy).
QList<CopiedTable> tablesOf(int fd, const PageTally& tally) {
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
    QList<qint64> roots;
    rows(
        "SELECT name, rootpage FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
        "'sqlite\\_%' ESCAPE '\\' ORDER BY name",
        [&](sqlite3_stmt* s) {
            tables.push_back(
                {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), 0});
            roots.push_back(sqlite3_column_int64(s, 1));
        });
    for (qsizetype i = 0; i < tables.size(); ++i) {
        CopiedTable& t = tables[i];
        if (const std::optional<qint64> counted = tally.rowsOf(roots[i])) {
            t.rows = *counted;
            continue;
        }
        rows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"")
                 .arg(QString(t.name).replace('"', QLatin1String("\"\"")))
                 .toUtf8(),
             [&](sqlite3_stmt* s) { t.rows = sqlite3_column_int64(s, 0); });
    }
    return tables;
}

sqlite3* rawHandle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

// ---- A schema as it stood when the backup began -----------------------------------------------
// The copy goes in steps, with turns of the event loop between them, while the program and the
// live-rate writer go on writing. The backup API reads its source in a read transaction: one that
// each step took of its own would restart the copy whenever another connection wrote between two
// steps (the live-rate writer does every 100 ms), and changes made through the program's own
// connection would go into the copy as they came. So the copy reads through a connection of its
// own to the schema's file, which the program's connection opened, in one read transaction held
// from before the first step to after the last: the copy is the schema as it stood when the
// backup began, whatever is written meanwhile, and no writer waits for it.
class SchemaSnapshot {
  public:
    SchemaSnapshot(Database& db, const char* schema) {
        sqlite3* shared = rawHandle(db);
        const char* file = shared ? sqlite3_db_filename(shared, schema) : nullptr;
        if (!file || !*file) throw DbError(QStringLiteral("the database is not open"));
        const int rc =
            sqlite3_open_v2(file, &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        // Beginning a read meets another connection's lock only for moments (its WAL being
        // reset); it waits as the program's connection waits.
        sqlite3_busy_timeout(db_, db.lockWait());
        sqlite3_stmt* first = nullptr;
        int step = SQLITE_OK;
        if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &first, nullptr) !=
                SQLITE_OK ||
            ((step = sqlite3_step(first)) != SQLITE_ROW && step != SQLITE_DONE)) {
            sqlite3_finalize(first);
            fail(sqlite3_errcode(db_));
        }
        sqlite3_finalize(first);
    }
    // Ends the read: closing takes back the transaction.
    ~SchemaSnapshot() { sqlite3_close_v2(db_); }
    SchemaSnapshot(const SchemaSnapshot&) = delete;
    SchemaSnapshot& operator=(const SchemaSnapshot&) = delete;
    sqlite3* handle() const { return db_; }

  private:
    [[noreturn]] void fail(int rc) {
        const QString why =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DbError(why);
    }
    sqlite3* db_ = nullptr;
};

// Pages copied in one step: a step of a few milliseconds on a busy day's schema.
constexpr int kPagesPerStep = 256;

// Writes the new file out to the disk (ReplacingFile::finish) while `yield` is called every few
// milliseconds: a busy day's copy can keep the disk busy for a while. The write-out runs on a
// thread with a descriptor of its own, which a stop at a turn leaves to end by itself; finish()
// then finds nothing left to write. A failure is the file's failure, never retried (a second
// write-out may report success for pages the first failed to write).
bool finishAnswering(ReplacingFile& dump, const std::function<void()>& yield) {
    if (!yield) return dump.finish();
    const int own = dump.handle();
    if (own < 0) return dump.finish();  // which says why
    const int fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return dump.fail(errno);
    struct WriteOut {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        int error = 0;
    };
    const auto out = std::make_shared<WriteOut>();
    const int fault = syncFault() ? syncFault()() : 0;
    std::thread([out, fd, fault] {
        const int error = fault ? fault : ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        const std::lock_guard<std::mutex> lock(out->mutex);
        out->done = true;
        out->error = error;
        out->ended.notify_all();
    }).detach();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(out->mutex);
            if (out->ended.wait_for(lock, std::chrono::milliseconds(10),
                                    [&] { return out->done; })) {
                if (out->error) return dump.fail(out->error);
                break;
            }
        }
        yield();
    }
    return dump.finish();
}

// Copies the schema read by `source` into the new file `dump`, in steps of pages with `yield`
// called before each and while the copy is written out (it may throw to stop the copy; the new
// file is then left to its owner to remove), and returns its tables. Throws DbError with the
// reason.
QList<CopiedTable> copySchema(const SchemaSnapshot& source, ReplacingFile& dump,
                              const std::function<void()>& yield) {
    PageTally tally;
    {
        FdDatabase copy(dump.handle(), false);
        // Written straight into the file: it has no other reader until it is whole.
        sqlite3_exec(copy.handle(), "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
        copy.notePagesIn(&tally);
        struct Backup {
            sqlite3_backup* b;
            ~Backup() {
                if (b) sqlite3_backup_finish(b);
            }
        } backup{sqlite3_backup_init(copy.handle(), "main", source.handle(), "main")};
        if (!backup.b) copy.fail(sqlite3_errcode(copy.handle()));
        int step = SQLITE_OK;
        while (step == SQLITE_OK) {
            if (yield) yield();
            step = sqlite3_backup_step(backup.b, kPagesPerStep);
        }
        const int rc = sqlite3_backup_finish(std::exchange(backup.b, nullptr));
        if (step != SQLITE_DONE || rc != SQLITE_OK) {
            const int code = step != SQLITE_DONE ? step : rc;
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
    QList<CopiedTable> tables = tablesOf(dump.handle(), tally);
    // A copy that holds no table is no backup of the schema.
    if (tables.isEmpty()) throw DbError(QStringLiteral("no table was copied"));
    if (!finishAnswering(dump, yield)) throw DbError(dump.errorString());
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

// A reason as the end of a message: one full stop, whether the reason brings its own or not.
QString closed(const QString& why) {
    return why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.');
}

// A backup's folder, walked from `/` as the database folder is, and open for the names in it to
// be looked up and renamed relative to it. A folder others may write is used only when it is
// sticky (a shared backup folder), where no one but a name's owner may replace it; the files in
// it are then checked one by one. `refusal` names the folder (or one above it) that another user
// may change; fd is -1 then, or when the folder cannot be opened (`error`).
struct OpenFolder {
    explicit OpenFolder(const QString& folder,
                        const QString& what = QStringLiteral("backup folder")) {
        if (folder.isEmpty()) {
            error = ENOENT;
            return;
        }
        const CheckedFolder walked =
            CheckedFolder::walk(QDir(folder).absolutePath(), CheckedFolder::Links::FollowOwn);
        if (walked.stop() == CheckedFolder::Stop::OthersMayChange ||
            walked.stop() == CheckedFolder::Stop::Link) {
            refusal = FolderRefusal(what, folder, walked);
            return;
        }
        if (!walked.reached()) {
            error = walked.stop() == CheckedFolder::Stop::NotFolder ? ENOTDIR
                    : walked.error()                                ? walked.error()
                                                                    : ENOENT;
            return;
        }
        fd = ::openat(walked.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) error = errno;
    }
    ~OpenFolder() {
        if (fd >= 0) ::close(fd);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd = -1;
    int error = 0;
    QString refusal;
};

// One new file of a pair on its way into place, and how it went there: exchanged with the
// earlier file (which then stands at the fresh name until the pair is whole), put at a name that
// held nothing, or renamed over the earlier file where the file system can do no more.
struct PairMove {
    QString from, to;
    FileId id;
    enum class Done { No, Exchanged, Placed, Replaced } done = Done::No;
    FileId earlier;  // the file it was exchanged with
};

// Whether `name` in the folder is the operator's own plain file `id`.
bool standsFor(int folderFd, const QString& name, FileId id) {
    struct stat st {};
    return statAt(folderFd, name, &st) && notOwnFile(st).isEmpty() &&
           FileId{st.st_dev, st.st_ino} == id;
}

QString replacedText(const QString& folder, const QString& name) {
    return QStringLiteral(
               "the new file %1 was replaced or removed by another program while it "
               "was written")
        .arg(QDir(folder).filePath(name));
}

// Why the new files cannot all be put in place, looked at before any is: the folder must let the
// operator rename in it, each new file must still be the one made, and each name must take a file
// (no folder stands there, nor, in a folder where only a file's owner may replace it, another
// user's file). Empty when every one may go.
QString whyNotPlaceable(int folderFd, const QString& folder, const QList<PairMove>& moves) {
    struct stat dir {};
    if (::fstat(folderFd, &dir) != 0 || ::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("the folder %1 cannot be written in: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    const uid_t me = ::geteuid();
    for (const PairMove& m : moves) {
        if (m.done != PairMove::Done::No) continue;
        if (!standsFor(folderFd, m.from, m.id)) return replacedText(folder, m.from);
        struct stat st {};
        if (!statAt(folderFd, m.to, &st)) continue;
        const QString path = QDir(folder).filePath(m.to);
        if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder stands at %1").arg(path);
        if ((dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir.st_uid != me)
            return QStringLiteral(
                       "%1 belongs to another user, and in this folder only its owner "
                       "may replace it")
                .arg(path);
    }
    return {};
}

int renameAt(int folderFd, const QString& from, const QString& to, unsigned flags) {
    return ::renameat2(folderFd, QFile::encodeName(from).constData(), folderFd,
                       QFile::encodeName(to).constData(), flags);
}

// The end of a message when the folder could not be written out to the disk.
QString notWrittenOut(const QString& folder, int error) {
    return QStringLiteral("the folder %1 could not be written out to the disk (%2)")
        .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

// Takes back the moves done, the last first: each earlier file returns to its name, and the new
// one to its fresh name. A file renamed over its earlier one cannot be taken back. Returns the
// error that kept the folder from being written out to the disk afterwards, or 0.
int undoMoves(int folderFd, QList<PairMove>& moves) {
    for (qsizetype i = moves.size() - 1; i >= 0; --i) {
        PairMove& m = moves[i];
        struct stat st {};
        // Only the very file it was exchanged with goes back to the name.
        if (m.done == PairMove::Done::Exchanged && statAt(folderFd, m.from, &st) &&
            FileId{st.st_dev, st.st_ino} == m.earlier &&
            renameAt(folderFd, m.to, m.from, RENAME_EXCHANGE) == 0)
            m.done = PairMove::Done::No;
        else if (m.done == PairMove::Done::Placed &&
                 renameAt(folderFd, m.to, m.from, RENAME_NOREPLACE) == 0)
            m.done = PairMove::Done::No;
    }
    return syncFolder(folderFd);
}

// Puts every new file at its name, or none: all are looked at first (whyNotPlaceable), and one
// refused on the way takes back those already done. Each is exchanged with the earlier file, so
// that it can be taken back; the earlier files are removed by removeLeftOver() once the pair is
// whole and on the disk. `each` is called after each move. `unsynced` is set to the error that
// kept the folder from being written out to the disk after the moves (or after they were taken
// back), 0 when it was.
bool putPairInPlace(int folderFd, const QString& folder, QList<PairMove>& moves, QString* why,
                    int* unsynced, const std::function<void(int)>& each = {}) {
    *unsynced = 0;
    *why = whyNotPlaceable(folderFd, folder, moves);
    if (!why->isEmpty()) return false;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        PairMove& m = moves[i];
        if (m.done != PairMove::Done::No) continue;
        // Looked at again just before: another program may have swapped it since.
        if (!standsFor(folderFd, m.from, m.id)) {
            *why = replacedText(folder, m.from);
            *unsynced = undoMoves(folderFd, moves);
            return false;
        }
        struct stat st {};
        bool exchange = statAt(folderFd, m.to, &st);
        int rc = renameAt(folderFd, m.from, m.to, exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE);
        if (rc != 0 && (errno == ENOENT || errno == EEXIST)) {
            // The name was taken or freed in between.
            exchange = !exchange;
            rc = renameAt(folderFd, m.from, m.to, exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE);
        }
        if (rc == 0) {
            m.done = exchange ? PairMove::Done::Exchanged : PairMove::Done::Placed;
            // What the new file was exchanged with stands at its fresh name now.
            if (exchange && statAt(folderFd, m.from, &st)) m.earlier = {st.st_dev, st.st_ino};
        } else if (errno == EINVAL &&
                   ::renameat(folderFd, QFile::encodeName(m.from).constData(), folderFd,
                              QFile::encodeName(m.to).constData()) == 0) {
            // A file system that can only rename (some network ones).
            m.done = PairMove::Done::Replaced;
        } else {
            const int e = errno;
            *why = QStringLiteral("%1 cannot be put in place: %2")
                       .arg(QDir(folder).filePath(m.to),
                            QString::fromLocal8Bit(std::strerror(e)) +
                                (IsDiskFull(e) ? QStringLiteral(". ") + DiskFullText(folder)
                                               : QString()));
            *unsynced = undoMoves(folderFd, moves);
            return false;
        }
        if (!standsFor(folderFd, m.to, m.id)) {
            // Swapped between the look and the rename: what was put at the name goes back.
            *why = replacedText(folder, m.from);
            *unsynced = undoMoves(folderFd, moves);
            return false;
        }
        if (each) each(int(i));
    }
    *unsynced = syncFolder(folderFd);
    return true;
}

// Removes the earlier files the pair's new files were exchanged with, and the new files of a pair
// not put in place. What a power cut brings back of them is cleared away by the next backup or
// View Log of the name, as after a kill: their removal need not reach the disk at once. Returns
// the error that kept the folder from being written out to the disk, or 0.
int removeLeftOver(int folderFd, const QList<PairMove>& moves) {
    for (const PairMove& m : moves)
        if (m.done == PairMove::Done::Exchanged ||
            (m.done == PairMove::Done::No && standsFor(folderFd, m.from, m.id)))
            ::unlinkat(folderFd, QFile::encodeName(m.from).constData(), 0);
    return syncFolder(folderFd);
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

void SetBackupSyncFault(std::function<int()> fault) {
    syncFault() = std::move(fault);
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
    // A folder that is refused is named by the backup or View Log that asked.
    const OpenFolder opened(folder);
    const int folderFd = opened.fd;
    if (folderFd < 0) return {};
    QStringList left;
    const QStringList names = finalNames(at);
    const QString record = QFileInfo(recordFile(at)).fileName();
    QString refused;
    const QByteArray text = readRecord(folderFd, record, &refused);
    QStringList kept;  // named to the operator: left where they stand
    if (!refused.isEmpty()) left << leftText(folder, record, refused);
    QList<PairMove> moves;
    bool whole = true;  // every file the record names is at its name or its fresh name
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 4) continue;
        PairMove m;
        m.from = QFile::decodeName(f[0]);
        m.to = QFile::decodeName(f[1]);
        bool devOk = false, inoOk = false;
        m.id = FileId{dev_t(f[2].toULongLong(&devOk)), ino_t(f[3].toULongLong(&inoOk))};
        // Only this backup's own names, and only the very files it made, each the operator's
        // own: checked on what was opened, and moved only while the name still stands for it.
        if (!devOk || !inoOk || !names.contains(m.to) || m.from.contains(QLatin1Char('/')) ||
            !m.from.startsWith(QLatin1Char('.') + m.to + QLatin1Char('.')))
            continue;
        struct stat st {};
        const bool fromSeen = statAt(folderFd, m.from, &st);
        if (standsFor(folderFd, m.to, m.id)) {
            // Moved already: exchanged with the earlier file, which now stands at the fresh name
            // (taken for it only when it is the operator's own).
            const bool earlier = fromSeen && notOwnFile(st).isEmpty();
            m.done = earlier ? PairMove::Done::Exchanged : PairMove::Done::Placed;
            if (earlier) m.earlier = {st.st_dev, st.st_ino};
        } else if (!fromSeen) {
            whole = false;  // neither at its name nor at its fresh name
        } else {
            QString why = notOwnFile(st);
            if (why.isEmpty() && FileId{st.st_dev, st.st_ino} != m.id)
                why = QStringLiteral("it is not the file the record names");
            if (!why.isEmpty()) {
                left << leftText(folder, m.from, why);
                kept << m.from;
                whole = false;
            }
        }
        moves << m;
    }
    // The pair goes in place whole, or what was moved is taken back and the earlier pair stands.
    QString why;
    int unsynced = 0;
    if (!moves.isEmpty() && !(whole && putPairInPlace(folderFd, folder, moves, &why, &unsynced))) {
        if (const int error = undoMoves(folderFd, moves)) unsynced = error;
        if (!why.isEmpty())
            left << QStringLiteral(
                        "The backup recorded in %1 is not put in place: %2; the "
                        "earlier backup stands%3.")
                        .arg(QDir(folder).filePath(record), why,
                             unsynced ? QStringLiteral(", but ") + notWrittenOut(folder, unsynced) +
                                            QStringLiteral(": it may not be on the disk as it "
                                                           "stands")
                                      : QString());
    } else if (unsynced) {
        // In place, but not known to be on the disk: the record, and the earlier files beside
        // the pair, stay until it is.
        left << QStringLiteral(
                    "The backup recorded in %1 is in place, but %2: it may not be on the disk. "
                    "The record is kept, and the next backup or View Log of this name writes "
                    "the folder out again.")
                    .arg(QDir(folder).filePath(record), notWrittenOut(folder, unsynced));
        return left;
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
    // Leftovers a power cut brings back are cleared away again by the next look.
    if (removed) syncFolder(folderFd);
    return left;
}

namespace {

// Tells the operator what a backup's folder holds that was not followed.
void tellLeft(Interaction& ui, const QStringList& left) {
    if (!left.isEmpty())
        ui.message(left.join(QLatin1Char('\n')), QStringLiteral("Information"), Icon::Exclamation);
}

}  // namespace

bool StartBackup(Database& db, Interaction& ui, const QString& folder, const QString& name,
                 const std::function<void()>& yield) {
    // While work holds a transaction open on the program's connection (the online trade import
    // answers between its lines), it holds the write lock: a backup run in one of its turns would
    // keep every other writer waiting for the whole copy, and copy the day without the lines the
    // operator sees coming in.
    if (db.inTransaction()) {
        ui.message(db.otherWorkRuns().message(), QStringLiteral("Error"), Icon::Information);
        return false;
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ui.message(QStringLiteral("Specified Path Does not Exist"), QStringLiteral("Information"),
                   Icon::Information);
        return false;
    }
    const BackupPlace at = placeOf(folder, name);
    // The dumps hold the operators' password hashes: nothing is written where another user may
    // put a file of theirs in their place.
    if (const QString why = OpenFolder(at.dir).refusal; !why.isEmpty()) {
        ui.message(why, QStringLiteral("Error"), Icon::Information);
        return false;
    }
    tellLeft(ui, FinishBackupLeftUndone(folder, name));
    const BackupFiles files = BackupFilesFor(folder, name);
    Part parts[] = {{"SYSTEM", files.systemDump, files.systemLog, {}, {}, {}},
                    {"SYSADM", files.sysadmDump, files.sysadmLog, {}, {}, {}}};
    const BackupStep written[] = {BackupStep::SystemDumpWritten, BackupStep::SysadmDumpWritten};
    // Both schemas as they stand now, at one moment: read so until both copies are made. Each
    // log says when that was.
    const QString began = now();
    std::unique_ptr<SchemaSnapshot> sources[2];
    QString unreadable[2];
    for (int i = 0; i < 2; ++i) {
        try {
            sources[i] = std::make_unique<SchemaSnapshot>(db, parts[i].schema);
        } catch (const DbError& e) {
            unreadable[i] = e.message();
        }
    }
    QString failure;  // shown to the operator
    int failedPart = -1;
    for (int i = 0; i < 2 && failedPart < 0; ++i) {
        Part& p = parts[i];
        p.lines << QStringLiteral("Backup of schema %1 into %2")
                       .arg(QLatin1String(p.schema), p.dumpPath)
                << QStringLiteral("Started %1").arg(began);
        try {
            if (!sources[i]) throw DbError(unreadable[i]);
            // The dumps hold every client and the operators' password hashes; the logs name them.
            if (QFileInfo(p.dumpPath).isDir() && !QFileInfo(p.dumpPath).isSymLink())
                throw DbError(QStringLiteral("a folder stands at its name"));
            p.dump = std::make_unique<ReplacingFile>(p.dumpPath, NewFileRights::OwnerOnly);
            if (!p.dump->open())
                throw DbError(QStringLiteral("Cannot write the file %1: %2")
                                  .arg(p.dumpPath, p.dump->errorString()));
            const QList<CopiedTable> tables = copySchema(*sources[i], *p.dump, yield);
            sources[i].reset();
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
    for (auto& source : sources) source.reset();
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

    const OpenFolder opened(at.dir);
    const int folderFd = opened.fd;
    if (folderFd < 0)
        return fail(QStringLiteral("Backup into %1 failed: %2")
                        .arg(folder, opened.refusal.isEmpty()
                                         ? QString::fromLocal8Bit(std::strerror(opened.error))
                                         : closed(opened.refusal)));
    ReplacingFile* const newFiles[] = {parts[0].dump.get(), parts[1].dump.get(), parts[0].log.get(),
                                       parts[1].log.get()};
    QList<PairMove> moves;
    QByteArray record;
    for (ReplacingFile* f : newFiles) {
        moves.push_back(
            {f->newFileName(), QFileInfo(f->target()).fileName(), f->newFileId(), {}, {}});
        const PairMove& m = moves.last();
        record += QFile::encodeName(m.from) + '\t' + QFile::encodeName(m.to) + '\t' +
                  QByteArray::number(quint64(m.id.dev)) + '\t' +
                  QByteArray::number(quint64(m.id.ino)) + '\n';
    }
    // Every name is looked at before the record says the pair stands: one that cannot take its
    // file (a folder there, another user's file in a sticky folder) leaves the earlier backup
    // and its logs as they are.
    if (const QString why = whyNotPlaceable(folderFd, at.dir, moves); !why.isEmpty())
        return fail(QStringLiteral("Backup into %1 failed: %2").arg(folder, closed(why)));
    ReplacingFile recordOut(recordFile(at), NewFileRights::OwnerOnly);
    if (!recordOut.open() || !recordOut.write(record) || !recordOut.commit())
        return fail(
            QStringLiteral("Backup into %1 failed: %2").arg(folder, recordOut.errorString()));
    const QByteArray recordName = QFile::encodeName(QFileInfo(recordFile(at)).fileName());
    // Only a record on the disk lets what a power cut leaves be finished or taken back: without
    // it, no file is exchanged. The new files go with this function's end.
    if (const int error = syncFolder(folderFd)) {
        ::unlinkat(folderFd, recordName.constData(), 0);
        syncFolder(folderFd);
        return fail(QStringLiteral("Backup into %1 failed: its record %2 may not be on the disk: "
                                   "%3. The earlier backup stands.")
                        .arg(folder, recordFile(at), notWrittenOut(at.dir, error)));
    }
    // From here the new pair stands: a kill leaves the record, and the next backup or View Log of
    // this name finishes the moves (or takes them back).
    for (ReplacingFile* f : newFiles) f->release();
    reached(BackupStep::RecordWritten);
    const BackupStep steps[] = {BackupStep::SystemDumpInPlace, BackupStep::SysadmDumpInPlace,
                                BackupStep::LogsInPlace, BackupStep::LogsInPlace};
    QString why;
    int unsynced = 0;
    const bool placed = putPairInPlace(folderFd, at.dir, moves, &why, &unsynced, [&steps](int i) {
        if (i != 2) reached(steps[i]);
    });
    if (!placed) {
        // Taken back whole: the new files and the record go, the earlier pair stands. A power
        // cut that brings the record back brings a whole pair back with it.
        removeLeftOver(folderFd, moves);
        ::unlinkat(folderFd, recordName.constData(), 0);
        syncFolder(folderFd);
        return fail(
            QStringLiteral("Backup into %1 failed: %2")
                .arg(folder, closed(why) + (unsynced ? QStringLiteral(" The earlier backup is put "
                                                                      "back, but ") +
                                                           notWrittenOut(at.dir, unsynced) +
                                                           QStringLiteral(": it may not be on the "
                                                                          "disk as it stands.")
                                                     : QString())));
    }
    if (unsynced) {
        // In place, but not known to be on the disk: the record, and the earlier files beside
        // the pair, stay until it is, so that what a power cut leaves is finished as a kill's.
        return fail(QStringLiteral("Backup into %1: the new backup is in place, but %2: the "
                                   "backup may not be on the disk. The next backup or View Log "
                                   "of this name writes the folder out again.")
                        .arg(folder, notWrittenOut(at.dir, unsynced)));
    }
    ::unlinkat(folderFd, recordName.constData(), 0);
    const int unremoved = removeLeftOver(folderFd, moves);
    reached(BackupStep::RecordRemoved);
    if (unremoved) {
        // The pair is on the disk; the record and the earlier files a power cut may bring back
        // are cleared away by the next look.
        return fail(QStringLiteral("Backup into %1: the new backup is in place, but after the "
                                   "earlier one was removed %2: its files may come back beside "
                                   "the backup. The next backup or View Log of this name "
                                   "removes them.")
                        .arg(folder, notWrittenOut(at.dir, unremoved)));
    }
    return true;
}

namespace {

constexpr qint64 kLargestLog = 4 * 1024 * 1024;

QString& logViewer() {
    static QString viewer = QStringLiteral("/usr/bin/xdg-open");
    return viewer;
}

// The folder of the logs handed to the viewer: the operator's alone, made once in the checked
// temporary folder, and removed with the program.
const ScratchFolder* privateLogFolder(QString* why) {
    static const ScratchFolder made(QStringLiteral("teravolk-log"));
    if (!made.isValid()) {
        *why = made.refusal();
        return nullptr;
    }
    return &made;
}

// A copy of the log open as `fd`, for the viewer: the viewer (and whatever program it hands the
// file to, possibly one that runs already) reads it by a name no one else may change, and what
// it shows is what was checked. Empty, with the reason in `why`, when it cannot be made.
QString copyForViewer(int fd, const QString& name, qint64 size, QString* why) {
    const ScratchFolder* folder = privateLogFolder(why);
    if (!folder) return {};
    QByteArray text(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, text.data() + done, size_t(size - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        if (n == 0) break;
        done += n;
    }
    text.truncate(done);
    const QString copy = folder->filePath(name);
    ReplacingFile out(copy, NewFileRights::OwnerOnly);
    if (!out.open() || !out.write(text) || !out.commit()) {
        *why = out.errorString();
        return {};
    }
    return copy;
}

}  // namespace

void SetBackupLogViewer(const QString& program) {
    logViewer() = program;
}

bool ViewBackupLog(Interaction& ui, const QString& folder, const QString& name) {
    const QString log = BackupFilesFor(folder, name).sysadmLog;
    const auto notShown = [&ui, &log](const QString& why) {
        ui.message(QStringLiteral("The log %1 is not shown: %2").arg(log, closed(why)),
                   QStringLiteral("Error"), Icon::Information);
        return false;
    };
    const BackupPlace at = placeOf(folder, name);
    const QByteArray logName = QFile::encodeName(QFileInfo(log).fileName());
    const OpenFolder opened(folder.isEmpty() ? QString() : at.dir);
    if (!opened.refusal.isEmpty()) return notShown(opened.refusal);
    if (opened.fd >= 0) tellLeft(ui, FinishBackupLeftUndone(folder, name));
    // Opened once in the folder that passed, without following a link, and what was opened
    // checked: another user's log planted at the name, or a link to one of the operator's
    // files, is not shown.
    const int fd = folder.isEmpty() || opened.fd < 0
                       ? -1
                       : ::openat(opened.fd, logName.constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = opened.fd < 0 ? opened.error : errno;
        struct stat st {};
        if (error == ELOOP &&
            ::fstatat(opened.fd, logName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return notShown(notOwnFile(st));
        if (!folder.isEmpty() && error != ENOENT && error != ENOTDIR)
            return notShown(QString::fromLocal8Bit(std::strerror(error)));
        ui.message(QStringLiteral("Specified File Does not Exist"), QStringLiteral("Information"),
                   Icon::Information);
        return false;
    }
    struct stat st {};
    QString why =
        ::fstat(fd, &st) != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : notOwnFile(st);
    if (why.isEmpty() && st.st_size > kLargestLog)
        why = QStringLiteral("it is larger than a backup's log (%1 bytes)").arg(kLargestLog);
    const QString copy =
        why.isEmpty() ? copyForViewer(fd, QFileInfo(log).fileName(), st.st_size, &why) : QString();
    ::close(fd);
    if (!why.isEmpty()) return notShown(why);
    // The viewer is a fixed program, opened folder by folder and run from what was checked: a
    // viewer of the same name earlier on PATH, or in the current folder, is never run.
    QString refusal;
    const std::optional<CheckedProgram> viewer = CheckedProgram::open(logViewer(), &refusal);
    if (!viewer) return notShown(refusal);
    // xdg-open runs the desktop's handler by name: from the system's folders only, never from a
    // folder of the operator's PATH that another user may write.
    if (!viewer->startDetached({copy}, CheckedProgram::WorkIn::CurrentFolder, &refusal,
                               QStringLiteral("/usr/bin:/bin")))
        return notShown(QStringLiteral("%1 cannot be started: %2").arg(logViewer(), refusal));
    return true;
}

}  // namespace tv
