#pragma once

// File rights as a test checks them, and a umask that takes no rights away.

#include <sys/stat.h>

#include <QFile>
#include <QString>

#include "qt_printers.h"

namespace tv::testing {

// The rights of `path` as ls shows them ("rw-------"), without Qt's "current user" copies.
inline QString Rights(const QString& path) {
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permission bits[] = {
        QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner,
        QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
        QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther};
    QString out;
    for (int i = 0; i < 9; ++i)
        out += p.testFlag(bits[i]) ? QLatin1Char("rwx"[i % 3]) : QLatin1Char('-');
    return out;
}

// umask(0) for the scope: whatever is made gets exactly the rights it is made with.
class PermissiveUmask {
  public:
    PermissiveUmask() : old_(::umask(0)) {}
    ~PermissiveUmask() { ::umask(old_); }
    PermissiveUmask(const PermissiveUmask&) = delete;
    PermissiveUmask& operator=(const PermissiveUmask&) = delete;

  private:
    mode_t old_;
};

}  // namespace tv::testing
