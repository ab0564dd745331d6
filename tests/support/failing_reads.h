#pragma once

// An I/O error injected into the database files a test reads, as a failing disk gives it: while a
// FailingReads stands and once it is armed, a read (pread64 or read, the system calls SQLite's
// unix VFS reads with) of a file whose path holds `part` fails with `error` (EIO unless told)
// after `readsBefore` reads of such files have passed; SQLite itself sees the system's error. It
// reaches every connection, those open before it too: the program's own database and an
// attached back office alike.

#include <sqlite3.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <string>

namespace tv::testing {

class FailingReads {
  public:
    explicit FailingReads(const QByteArray& part) {
        state().part = part;
        state().left = -1;
        state().failed = false;
        vfs_ = sqlite3_vfs_find("unix");
        pread_ = vfs_->xGetSystemCall(vfs_, "pread64");
        read_ = vfs_->xGetSystemCall(vfs_, "read");
        vfs_->xSetSystemCall(vfs_, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(&failingPread));
        vfs_->xSetSystemCall(vfs_, "read", reinterpret_cast<sqlite3_syscall_ptr>(&failingRead));
    }
    ~FailingReads() {
        stop();
        vfs_->xSetSystemCall(vfs_, "pread64", pread_);
        vfs_->xSetSystemCall(vfs_, "read", read_);
    }
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // The read after `readsBefore` more reads of the files fails with `error`.
    static void arm(int readsBefore, int error = EIO) {
        state().error = error;
        state().left = readsBefore;
    }
    // Fails no read from now on (the files stay readable for the test's own checks).
    static void stop() { state().left = -1; }
    // True once a read has been failed.
    static bool failed() { return state().failed; }

  private:
    struct State {
        QByteArray part;
        int left = -1;
        int error = EIO;
        bool failed = false;
    };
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
    static ssize_t failingPread(int fd, void* buffer, size_t n, off_t offset) {
        if (fails(fd)) return -1;
        return reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(pread_)(fd, buffer, n,
                                                                                offset);
    }
    static ssize_t failingRead(int fd, void* buffer, size_t n) {
        if (fails(fd)) return -1;
        return reinterpret_cast<ssize_t (*)(int, void*, size_t)>(read_)(fd, buffer, n);
    }

    sqlite3_vfs* vfs_ = nullptr;
    static inline sqlite3_syscall_ptr pread_ = nullptr;
    static inline sqlite3_syscall_ptr read_ = nullptr;
};

// The same for writes (pwrite64 and write): while a FailingWrites stands and once it is armed, a
// write of a file whose path holds `part` fails with `error` (EIO unless told) after
// `writesBefore` writes of such files have passed. SQLite's temporary files are open without a
// name in the folder it writes them in ("/tmp/x/etilqs_... (deleted)"): `part` that folder.
class FailingWrites {
  public:
    explicit FailingWrites(const QByteArray& part) {
        state().part = part;
        state().left = -1;
        state().failed = false;
        vfs_ = sqlite3_vfs_find("unix");
        pwrite_ = vfs_->xGetSystemCall(vfs_, "pwrite64");
        write_ = vfs_->xGetSystemCall(vfs_, "write");
        vfs_->xSetSystemCall(vfs_, "pwrite64",
                             reinterpret_cast<sqlite3_syscall_ptr>(&failingPwrite));
        vfs_->xSetSystemCall(vfs_, "write", reinterpret_cast<sqlite3_syscall_ptr>(&failingWrite));
    }
    ~FailingWrites() {
        stop();
        vfs_->xSetSystemCall(vfs_, "pwrite64", pwrite_);
        vfs_->xSetSystemCall(vfs_, "write", write_);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    static void arm(int writesBefore, int error = EIO) {
        state().error = error;
        state().left = writesBefore;
        state().failed = false;
    }
    static void stop() { state().left = -1; }
    static bool failed() { return state().failed; }

  private:
    struct State {
        QByteArray part;
        int left = -1;
        int error = EIO;
        bool failed = false;
    };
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
        s.left = -1;
        errno = s.error;
        return true;
    }
    static ssize_t failingPwrite(int fd, const void* buffer, size_t n, off_t offset) {
        if (fails(fd)) return -1;
        return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(pwrite_)(
            fd, buffer, n, offset);
    }
    static ssize_t failingWrite(int fd, const void* buffer, size_t n) {
        if (fails(fd)) return -1;
        return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(write_)(fd, buffer, n);
    }

    sqlite3_vfs* vfs_ = nullptr;
    static inline sqlite3_syscall_ptr pwrite_ = nullptr;
    static inline sqlite3_syscall_ptr write_ = nullptr;
};

}  // namespace tv::testing
