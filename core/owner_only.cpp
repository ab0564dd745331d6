#include "owner_only.h"

#include <QDir>
#include <QFileInfo>

namespace tv {

bool MakeOwnerOnlyFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir()) return true;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return false;
    // mkdir with 0700 itself: the umask can only take rights away. Made by another process in
    // the meantime, the folder is left as that one made it.
    if (!QDir().mkdir(path, kOwnerOnlyFolder)) return QFileInfo(path).isDir();
    // Exactly 0700, also under a umask that took some of the owner's rights.
    return QFile::setPermissions(path, kOwnerOnlyFolder);
}

bool CreateOwnerOnlyFile(QFile& file, QIODevice::OpenMode extra) {
    const QFileInfo old(file.fileName());
    if ((old.exists() || old.isSymLink()) && !file.remove()) return false;
    // NewOnly: a file or link slipped in after the removal makes the open fail rather than
    // receive the text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | extra, kOwnerOnlyFile)) return false;
    // Exactly 0600, also under a umask that took some of the owner's rights.
    if (file.setPermissions(kOwnerOnlyFile)) return true;
    file.close();
    return false;
}

}  // namespace tv
