#include "back_office_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tv {

struct AttachingBackOffice::Attaching {
    const BackOfficeFile::Checked* file = nullptr;
    bool seen = false;  // SQLite's first open during the ATTACH has come
    bool opened = false;
};

struct BackOfficeFile::Checked {
    std::string path;  // as SQLite opens it
    QString shown;
    int folderFd = -1;
    std::string name;  // in the folder
    FileId id;
    uid_t owner = 0;

    ~Checked() {
        if (folderFd >= 0) ::close(folderFd);
    }
};

namespace {

using Checked = BackOfficeFile::Checked;

// open(2) as SQLite's unix VFS calls it.
using OpenCall = int (*)(const char*, int, int);
std::atomic<OpenCall> sqliteOpen{nullptr};

// The files that stand checked, by the name SQLite opens them by; more than one connection may
// have checked the same name.
std::mutex registryMutex;
std::unordered_map<std::string, std::vector<std::weak_ptr<const Checked>>> registry;
std::atomic<bool> anyRegistered{false};

thread_local AttachingBackOffice::Attaching attaching;
thread_local QString refusal;

constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

int refuse(const QString& why, int error) {
    refusal = why;
    errno = error;
    return -1;
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int openChecked(const Checked& file, const char* suffix, int flags, int mode) {
    const bool database = *suffix == '\0';
    const QString shown = file.shown + QLatin1String(suffix);
    // A back office is only read, and another user's side files are never made or written: the
    // refusal is the one SQLite meets on a file it may not write, so it goes on reading.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0;
    if (writes && (database || file.owner != ::geteuid())) {
        errno = EACCES;
        return -1;
    }
    const std::string name = file.name + suffix;
    const int fd = ::openat(file.folderFd, name.c_str(),
                            flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return refuse(shown + QStringLiteral(" is a link; it is not followed"), error);
        // A side file that is not there is SQLite's to judge.
        if (!database) return -1;
        return refuse(QStringLiteral("%1 cannot be opened: %2").arg(shown, errorText(error)),
                      error);
    }
    struct stat st {};
    QString why;
    if (::fstat(fd, &st) != 0)
        why = QStringLiteral("cannot be read: %1").arg(errorText(errno));
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("is not a plain file");
    else if (database && FileId{st.st_dev, st.st_ino} != file.id)
        why = QStringLiteral("was replaced after it was checked");
    else if (!database && st.st_uid != file.owner && !OperatorOrRootOwns(st))
        why = QStringLiteral("belongs to another user (uid %1) than its database (uid %2)")
                  .arg(st.st_uid)
                  .arg(file.owner);
    if (why.isEmpty()) return fd;  // O_NONBLOCK changes nothing for a plain file
    ::close(fd);
    return refuse(shown + QLatin1Char(' ') + why + QStringLiteral("; it is not read"), EPERM);
}

std::shared_ptr<const Checked> registered(const char* path, const char** suffix) {
    const std::string name(path);
    const std::lock_guard lock(registryMutex);
    auto alive = [](const auto& files) -> std::shared_ptr<const Checked> {
        for (const auto& file : files)
            if (auto checked = file.lock()) return checked;
        return nullptr;
    };
    if (auto it = registry.find(name); it != registry.end()) {
        *suffix = "";
        return alive(it->second);
    }
    for (const char* side : kSideSuffixes) {
        const size_t n = std::strlen(side);
        if (name.size() <= n || name.compare(name.size() - n, n, side) != 0) continue;
        if (auto it = registry.find(name.substr(0, name.size() - n)); it != registry.end()) {
            *suffix = side;
            return alive(it->second);
        }
    }
    return nullptr;
}

int openWatched(const char* path, int flags, int mode) {
    AttachingBackOffice::Attaching& a = attaching;
    if (a.file && !a.seen) {
        a.seen = true;
        // SQLite follows a link at the name before it opens: the name now leads elsewhere.
        if (a.file->path != path)
            return refuse(
                a.file->shown + QStringLiteral(" was replaced by a link after it was checked; it "
                                               "is not followed"),
                EPERM);
        const int fd = openChecked(*a.file, "", flags, mode);
        a.opened = fd >= 0;
        return fd;
    }
    if (anyRegistered.load()) {
        const char* suffix = "";
        if (const auto file = registered(path, &suffix))
            return openChecked(*file, suffix, flags, mode);
    }
    return sqliteOpen.load()(path, flags, mode);
}

// ---- The reads of the database files -----------------------------------------------------
//
// Every database file (the program's own schemas, a back office's) is attached through a VFS of
// its own over SQLite's unix one, which notes a read of its files that fails. SQLite's unix VFS
// tells a read that fails with EIO (a disk's error) as a damaged database, "database disk image
// is malformed", and any other failed read as the connection's "disk I/O error": neither names
// the file, nor that its disk failed.

constexpr const char kReadsVfsName[] = "teravolk-reads";

thread_local FailedRead readFailure;

// A watched file: the unix VFS's own file behind a header that names it.
struct WatchedFile {
    sqlite3_file file;  // its methods are a copy of the unix file's (watchedMethods)
    char* name;         // as SQLite named it, for the message; sqlite3_malloc'd
};
constexpr int kUnixFileOffset = (sizeof(WatchedFile) + 15) & ~15;

sqlite3_file* unixFile(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kUnixFileOffset);
}

template <auto M>
struct ToUnixFile;
template <typename R, typename... A, R (*sqlite3_io_methods::*M)(sqlite3_file*, A...)>
struct ToUnixFile<M> {
    static R call(sqlite3_file* f, A... args) {
        sqlite3_file* real = unixFile(f);
        return (real->pMethods->*M)(real, args...);
    }
};

int watchedClose(sqlite3_file* f) {
    auto* w = reinterpret_cast<WatchedFile*>(f);
    sqlite3_file* real = unixFile(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(std::exchange(w->name, nullptr));
    return rc;
}

// Notes the failed read or write of `f` at `offset`, with the system's error `error` as the
// failed call left it (nothing ran since).
void noteFailure(sqlite3_file* f, const QString& done, sqlite3_int64 offset, int error) {
    const char* name = reinterpret_cast<WatchedFile*>(f)->name;
    const QString why = error ? errorText(error) : QStringLiteral("an I/O error");
    if (!name) {
        readFailure = {QStringLiteral("a temporary file"),
                       QStringLiteral("a temporary file could not be %1 at byte %2: %3")
                           .arg(done)
                           .arg(offset)
                           .arg(why),
                       true};
        return;
    }
    const QString file = QFile::decodeName(name);
    readFailure = {file,
                   QStringLiteral("its file %1 could not be %2 at byte %3: %4")
                       .arg(file, done)
                       .arg(offset)
                       .arg(why),
                   false};
}

int watchedRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = unixFile(f);
    const int rc = real->pMethods->xRead(real, buffer, amount, offset);
    // A short read is the end of the file, which SQLite reads as zeros.
    if ((rc & 0xff) != SQLITE_IOERR || rc == SQLITE_IOERR_SHORT_READ) return rc;
    noteFailure(f, QStringLiteral("read"), offset, errno);
    return rc;
}

// A write to a temporary file that failed (a database file's own writes are told by the disk
// state of its folder).
int watchedWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = unixFile(f);
    const int rc = real->pMethods->xWrite(real, buffer, amount, offset);
    if ((rc & 0xff) == SQLITE_IOERR && !reinterpret_cast<WatchedFile*>(f)->name)
        noteFailure(f, QStringLiteral("written"), offset, errno);
    return rc;
}

// The unix file's methods with the close and the read watched; made once, from the first file's
// methods (the unix VFS gives every file of one locking style the same methods).
const sqlite3_io_methods* watchedMethods(const sqlite3_io_methods* unix) {
    static std::mutex mutex;
    // Never freed: a connection may close its files as late as the program's end.
    static auto& made =
        *new std::vector<std::pair<const sqlite3_io_methods*, sqlite3_io_methods*>>();
    const std::lock_guard lock(mutex);
    for (const auto& [of, methods] : made)
        if (of == unix) return methods;
    auto* m = new sqlite3_io_methods{};
    m->iVersion = unix->iVersion;
    m->xClose = watchedClose;
    m->xRead = watchedRead;
    m->xWrite = watchedWrite;
    m->xTruncate = ToUnixFile<&sqlite3_io_methods::xTruncate>::call;
    m->xSync = ToUnixFile<&sqlite3_io_methods::xSync>::call;
    m->xFileSize = ToUnixFile<&sqlite3_io_methods::xFileSize>::call;
    m->xLock = ToUnixFile<&sqlite3_io_methods::xLock>::call;
    m->xUnlock = ToUnixFile<&sqlite3_io_methods::xUnlock>::call;
    m->xCheckReservedLock = ToUnixFile<&sqlite3_io_methods::xCheckReservedLock>::call;
    m->xFileControl = ToUnixFile<&sqlite3_io_methods::xFileControl>::call;
    m->xSectorSize = ToUnixFile<&sqlite3_io_methods::xSectorSize>::call;
    m->xDeviceCharacteristics = ToUnixFile<&sqlite3_io_methods::xDeviceCharacteristics>::call;
    if (unix->iVersion >= 2) {
        m->xShmMap = ToUnixFile<&sqlite3_io_methods::xShmMap>::call;
        m->xShmLock = ToUnixFile<&sqlite3_io_methods::xShmLock>::call;
        m->xShmBarrier = ToUnixFile<&sqlite3_io_methods::xShmBarrier>::call;
        m->xShmUnmap = ToUnixFile<&sqlite3_io_methods::xShmUnmap>::call;
    }
    if (unix->iVersion >= 3) {
        m->xFetch = ToUnixFile<&sqlite3_io_methods::xFetch>::call;
        m->xUnfetch = ToUnixFile<&sqlite3_io_methods::xUnfetch>::call;
    }
    made.emplace_back(unix, m);
    return m;
}

sqlite3_vfs* unixVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int watchedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* w = reinterpret_cast<WatchedFile*>(f);
    w->file.pMethods = nullptr;
    w->name = name ? sqlite3_mprintf("%s", name) : nullptr;
    if (name && !w->name) return SQLITE_NOMEM;
    sqlite3_file* real = unixFile(f);
    sqlite3_vfs* unix = unixVfs(vfs);
    const int rc = unix->xOpen(unix, name, real, flags, outFlags);
    if (rc != SQLITE_OK || !real->pMethods) {
        if (real->pMethods) real->pMethods->xClose(real);
        sqlite3_free(std::exchange(w->name, nullptr));
        return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    }
    w->file.pMethods = watchedMethods(real->pMethods);
    return SQLITE_OK;
}

template <auto M>
struct ToUnixVfs;
template <typename R, typename... A, R (*sqlite3_vfs::*M)(sqlite3_vfs*, A...)>
struct ToUnixVfs<M> {
    static R call(sqlite3_vfs* vfs, A... args) {
        sqlite3_vfs* unix = unixVfs(vfs);
        return (unix->*M)(unix, args...);
    }
};

bool registerReadsVfs(sqlite3_vfs* unix) {
    static sqlite3_vfs v{};
    v.iVersion = 2;
    v.szOsFile = kUnixFileOffset + unix->szOsFile;
    v.mxPathname = unix->mxPathname;
    v.zName = kReadsVfsName;
    v.pAppData = unix;
    v.xOpen = watchedOpen;
    v.xDelete = ToUnixVfs<&sqlite3_vfs::xDelete>::call;
    v.xAccess = ToUnixVfs<&sqlite3_vfs::xAccess>::call;
    v.xFullPathname = ToUnixVfs<&sqlite3_vfs::xFullPathname>::call;
    v.xDlOpen = ToUnixVfs<&sqlite3_vfs::xDlOpen>::call;
    v.xDlError = ToUnixVfs<&sqlite3_vfs::xDlError>::call;
    v.xDlSym = ToUnixVfs<&sqlite3_vfs::xDlSym>::call;
    v.xDlClose = ToUnixVfs<&sqlite3_vfs::xDlClose>::call;
    v.xRandomness = ToUnixVfs<&sqlite3_vfs::xRandomness>::call;
    v.xSleep = ToUnixVfs<&sqlite3_vfs::xSleep>::call;
    v.xCurrentTime = ToUnixVfs<&sqlite3_vfs::xCurrentTime>::call;
    v.xGetLastError = unix->xGetLastError ? ToUnixVfs<&sqlite3_vfs::xGetLastError>::call : nullptr;
    v.xCurrentTimeInt64 = ToUnixVfs<&sqlite3_vfs::xCurrentTimeInt64>::call;
    return sqlite3_vfs_register(&v, 0) == SQLITE_OK;
}

}  // namespace

bool WatchBackOfficeOpens() {
    static const bool watched = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall ||
            !vfs->xCurrentTimeInt64)
            return false;
        const auto plain = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        if (!plain) return false;
        sqliteOpen = plain;
        // Every unix VFS of the library shares this call: the default one and its variants.
        return vfs->xSetSystemCall(vfs, "open",
                                   reinterpret_cast<sqlite3_syscall_ptr>(&openWatched)) ==
                   SQLITE_OK &&
               registerReadsVfs(vfs);
    }();
    return watched;
}

const char* WatchedReadsVfsName() {
    return kReadsVfsName;
}

FailedRead TakeFailedRead() {
    return std::exchange(readFailure, FailedRead{});
}

QString TakeFailedReadOf(const QString& database) {
    if (readFailure.file.isEmpty() || readFailure.temporary || database.isEmpty()) return {};
    QString file = readFailure.file;
    for (const char* side : kSideSuffixes)
        if (file.endsWith(QLatin1String(side))) file.chop(int(std::strlen(side)));
    // Named as SQLite names it (links followed) or as the settings name it.
    const auto same = [](const QString& a, const QString& b) {
        if (a == b) return true;
        const QString canonical = QFileInfo(a).canonicalFilePath();
        return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
    };
    if (!same(file, database)) return {};
    return TakeFailedRead().words;
}

BackOfficeFile::BackOfficeFile(CheckedReadFile checked) {
    auto file = std::make_shared<Checked>();
    file->path = QFile::encodeName(checked.path).toStdString();
    file->shown = checked.path;
    file->folderFd = std::exchange(checked.folderFd, -1);
    file->name = checked.name.toStdString();
    file->id = checked.id;
    file->owner = checked.owner;
    const std::lock_guard lock(registryMutex);
    registry[file->path].push_back(file);
    anyRegistered = true;
    checked_ = std::move(file);
}

BackOfficeFile::BackOfficeFile(BackOfficeFile&&) noexcept = default;
BackOfficeFile& BackOfficeFile::operator=(BackOfficeFile&&) noexcept = default;

BackOfficeFile::~BackOfficeFile() {
    if (!checked_) return;
    const std::string path = checked_->path;
    const std::lock_guard lock(registryMutex);
    checked_.reset();
    auto it = registry.find(path);
    if (it == registry.end()) return;
    std::erase_if(it->second, [](const auto& file) { return file.expired(); });
    if (it->second.empty()) registry.erase(it);
    anyRegistered = !registry.empty();
}

QString BackOfficeFile::path() const {
    return checked_ ? checked_->shown : QString();
}

AttachingBackOffice::AttachingBackOffice(const BackOfficeFile& file)
    : outer_(std::make_unique<Attaching>(std::exchange(
          attaching, Attaching{file.checked_.get(), false, false}))) {}

// An attach of another connection, from a turn of the event loop the first one's statement lets
// run, ends before the first one goes on.
AttachingBackOffice::~AttachingBackOffice() {
    attaching = *outer_;
}

bool AttachingBackOffice::opened() const {
    return attaching.opened;
}

QString TakeBackOfficeOpenRefusal() {
    return std::exchange(refusal, QString());
}

}  // namespace tv
