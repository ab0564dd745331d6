#pragma once

// An I/O error injected into the database files a test reads, as a failing disk gives it: while a
// FailingReads stands and once it is armed, a read (pread64 or read, the system calls SQLite's
// unix VFS reads with) of a file whose path holds `part` fails with `error` (EIO unless told)
// after `readsBefore` reads of such files have passed; SQLite itself sees the system's error. It
// reaches every connection, those open before it too: the program's own database and an
// attached back office alike.
//
// FailingWrites does the same for writes (pwrite64 and write). SQLite's temporary files are open
// without a name in the folder it writes them in ("/tmp/x/etilqs_... (deleted)"): their `part`
// is that folder.

#include <sqlite3.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <cerrno>
#include <climits>
#include <string>

namespace tv::testing {

template <bool Writes>
class FailingIo {
  public:
    explicit FailingIo(const QByteArray& part) {
        state().part = part;
        state().left = -1;
        state().failed = false;
        vfs_ = sqlite3_vfs_find("unix");
        positioned_ = vfs_->xGetSystemCall(vfs_, positionedCall());
        plain_ = vfs_->xGetSystemCall(vfs_, plainCall());
        vfs_->xSetSystemCall(vfs_, positionedCall(),
                             reinterpret_cast<sqlite3_syscall_ptr>(&failingPositioned));
        vfs_->xSetSystemCall(vfs_, plainCall(),
                             reinterpret_cast<sqlite3_syscall_ptr>(&failingPlain));
    }
    ~FailingIo() {
        stop();
        vfs_->xSetSystemCall(vfs_, positionedCall(), positioned_);
        vfs_->xSetSystemCall(vfs_, plainCall(), plain_);
    }
    FailingIo(const FailingIo&) = delete;
    FailingIo& operator=(const FailingIo&) = delete;

    // The call after `callsBefore` more calls on the files fails with `error`.
    static void arm(int callsBefore, int error = EIO) {
        state().error = error;
        state().left = callsBefore;
        state().failed = false;
    }
    // Fails no call from now on (the files stay usable for the test's own checks).
    static void stop() { state().left = -1; }
    // True once a call has been failed since the last arm.
    static bool failed() { return state().failed; }

  private:
    struct State {
        QByteArray part;
        int left = -1;
        int error = EIO;
        bool failed = false;
    };
    static const char* positionedCall() { return Writes ? "pwrite64" : "pread64"; }
    static const char* plainCall() { return Writes ? "write" : "read"; }
    static State& state() {
        static State s;
        return s;
    }
    static bool fails(int fd) {
        State& s = state();
        if (s.left < 0) return false;
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
        if (n <= 0 || !QByteArray(path, int(n)).contains(s.part)) return false;
        if (s.left-- > 0) return false;
        s.failed = true;
        errno = s.error;
        return true;
    }
    // The buffer is the call's own: read into, or written from.
    static ssize_t failingPositioned(int fd, void* buffer, size_t n, off_t offset) {
        if (fails(fd)) return -1;
        return reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(positioned_)(fd, buffer, n,
                                                                                     offset);
    }
    static ssize_t failingPlain(int fd, void* buffer, size_t n) {
        if (fails(fd)) return -1;
        return reinterpret_cast<ssize_t (*)(int, void*, size_t)>(plain_)(fd, buffer, n);
    }

    sqlite3_vfs* vfs_ = nullptr;
    static inline sqlite3_syscall_ptr positioned_ = nullptr;
    static inline sqlite3_syscall_ptr plain_ = nullptr;
};

using FailingReads = FailingIo<false>;
using FailingWrites = FailingIo<true>;

// While it stands, SQLite writes its temporary files in `folder` (made if missing), and the
// connection's TEMP schema keeps a few pages in memory, so that a temporary table's pages go to
// its file: where a FailingReads or FailingWrites of `folder` reaches them.
class SmallTemporaryCache {
  public:
    SmallTemporaryCache(const QSqlDatabase& connection, const QString& folder)
        : ok_(QDir().mkpath(folder)) {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(folder).constData());
        auto* raw = *static_cast<sqlite3* const*>(connection.driver()->handle().constData());
        ok_ = ok_ && sqlite3_exec(raw, "PRAGMA temp.cache_size = 10", nullptr, nullptr, nullptr) ==
                         SQLITE_OK;
    }
    ~SmallTemporaryCache() {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = nullptr;
    }
    SmallTemporaryCache(const SmallTemporaryCache&) = delete;
    SmallTemporaryCache& operator=(const SmallTemporaryCache&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

}  // namespace tv::testing
