#pragma once

// An I/O error injected into the database files a test opens: while a FailingReads stands, every
// connection opened is opened through a file layer of its own over the system's, which, once
// armed, fails a read (SQLITE_IOERR_READ, as a disk's EIO gives it) of a file whose name holds
// `part` after `readsBefore` reads of such files have passed. Open the Database after it, so
// that its files are read through it, then arm it.

#include <sqlite3.h>

#include <QByteArray>
#include <atomic>

namespace tv::testing {

class FailingReads {
  public:
    explicit FailingReads(const QByteArray& part) {
        state().suffix = part;
        state().left = -1;
        state().failed = false;
        static sqlite3_vfs vfs = [] {
            sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
            sqlite3_vfs v = *real;
            v.zName = "tv-failing-reads";
            v.pAppData = real;
            v.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
            v.xOpen = &open;
            return v;
        }();
        real_ = sqlite3_vfs_find(nullptr);
        sqlite3_vfs_register(&vfs, 1);
    }
    ~FailingReads() {
        stop();
        if (sqlite3_vfs* v = sqlite3_vfs_find("tv-failing-reads")) sqlite3_vfs_unregister(v);
        if (real_) sqlite3_vfs_register(real_, 1);
    }
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // The read after `readsBefore` more reads of the files fails.
    static void arm(int readsBefore) { state().left = readsBefore; }
    // Fails no read from now on (the files stay readable for the test's own checks).
    static void stop() { state().left = -1; }
    // True once a read has been failed.
    static bool failed() { return state().failed; }

  private:
    struct State {
        QByteArray suffix;
        std::atomic<int> left{-1};
        bool failed = false;
    };
    static State& state() {
        static State s;
        return s;
    }
    // The file as the system's layer opened it follows this head.
    struct File {
        sqlite3_file base;
        bool watched;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        const int rc = real->xOpen(real, name, f->real(), flags, outFlags);
        if (rc != SQLITE_OK) {
            f->base.pMethods = nullptr;
            return rc;
        }
        const QByteArray path(name ? name : "");
        f->watched = !state().suffix.isEmpty() && path.contains(state().suffix);
        static sqlite3_io_methods methods[4];
        const int version = f->real()->pMethods->iVersion;
        sqlite3_io_methods& m = methods[version];
        m = *f->real()->pMethods;
        m.xClose = [](sqlite3_file* p) {
            auto* self = reinterpret_cast<File*>(p);
            return self->real()->pMethods->xClose(self->real());
        };
        m.xRead = [](sqlite3_file* p, void* buffer, int amount, sqlite3_int64 offset) {
            auto* self = reinterpret_cast<File*>(p);
            if (self->watched && state().left >= 0 && state().left-- == 0) {
                state().failed = true;
                return SQLITE_IOERR_READ;
            }
            return self->real()->pMethods->xRead(self->real(), buffer, amount, offset);
        };
        m.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xWrite(s->real(), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xTruncate(s->real(), size);
        };
        m.xSync = [](sqlite3_file* p, int flags) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xSync(s->real(), flags);
        };
        m.xFileSize = [](sqlite3_file* p, sqlite3_int64* size) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xFileSize(s->real(), size);
        };
        m.xLock = [](sqlite3_file* p, int lock) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xLock(s->real(), lock);
        };
        m.xUnlock = [](sqlite3_file* p, int lock) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xUnlock(s->real(), lock);
        };
        m.xCheckReservedLock = [](sqlite3_file* p, int* out) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xCheckReservedLock(s->real(), out);
        };
        m.xFileControl = [](sqlite3_file* p, int op, void* arg) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xFileControl(s->real(), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* p) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xSectorSize(s->real());
        };
        m.xDeviceCharacteristics = [](sqlite3_file* p) {
            auto* s = reinterpret_cast<File*>(p);
            return s->real()->pMethods->xDeviceCharacteristics(s->real());
        };
        if (version >= 2) {
            m.xShmMap = [](sqlite3_file* p, int pg, int sz, int ext, void volatile** out) {
                auto* s = reinterpret_cast<File*>(p);
                return s->real()->pMethods->xShmMap(s->real(), pg, sz, ext, out);
            };
            m.xShmLock = [](sqlite3_file* p, int offset, int n, int flags) {
                auto* s = reinterpret_cast<File*>(p);
                return s->real()->pMethods->xShmLock(s->real(), offset, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file* p) {
                auto* s = reinterpret_cast<File*>(p);
                s->real()->pMethods->xShmBarrier(s->real());
            };
            m.xShmUnmap = [](sqlite3_file* p, int del) {
                auto* s = reinterpret_cast<File*>(p);
                return s->real()->pMethods->xShmUnmap(s->real(), del);
            };
        }
        if (version >= 3) {
            // No memory-mapped reads: every page is read through xRead, where the error waits.
            m.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
                *out = nullptr;
                return SQLITE_OK;
            };
            m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        }
        f->base.pMethods = &m;
        return SQLITE_OK;
    }

    sqlite3_vfs* real_ = nullptr;
};

}  // namespace tv::testing
