#pragma once

// A disk of its own for a test, `size` big, mounted over an empty folder (tmpfs: mounting needs
// root, as here and in CI); a test without it skips.

#include <sys/mount.h>

#include <QFile>
#include <QString>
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

  private:
    QByteArray path_;
    bool mounted_ = false;
    int error_ = 0;
};

}  // namespace tv::testing
