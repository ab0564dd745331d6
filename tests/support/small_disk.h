#pragma once

// A disk of its own for a test, `size` big, mounted over an empty folder (tmpfs: mounting needs
// root, as here and in CI); a test without it skips.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tv::testing {

class TinyDisk {
  public:
    TinyDisk(const QString& path, const QByteArray& size) : path_(QFile::encodeName(path)) {
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0,
                           QByteArray("mode=0700,size=" + size).constData()) == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;
    bool mounted() const { return mounted_; }
    QString error() const { return QString::fromLocal8Bit(std::strerror(error_)); }

    // Fills the disk but for `room` bytes with a file of its own; false when it cannot.
    bool fill(qint64 room = 0) {
        const int fd =
            ::open(fillerPath().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray block(64 * 1024, '\0');
        qint64 written = 0;
        for (ssize_t n; (n = ::write(fd, block.constData(), block.size())) > 0;) written += n;
        const bool full =
            errno == ENOSPC && ::ftruncate(fd, std::max<qint64>(0, written - room)) == 0;
        ::close(fd);
        return full;
    }
    // Gives back what fill() took.
    void empty() { ::unlink(fillerPath().constData()); }

  private:
    QByteArray fillerPath() const { return path_ + "/filler"; }
    QByteArray path_;
    bool mounted_ = false;
    int error_ = 0;
};

}  // namespace tv::testing
