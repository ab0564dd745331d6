#include "owner_only.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace tv {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

bool MakeOwnerOnlyFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // The folders to make, the outermost first: a parent made with the umask's rights would let
    // others rename or replace what the program keeps below it.
    QStringList missing;
    for (QString at = path; !QFileInfo(at).isDir();) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at) return false;
        at = up;
    }
    for (const QString& f : missing) {
        // mkdir with 0700 itself: the umask can only take rights away. Made by another process in
        // the meantime, the folder is left as that one made it.
        if (!QDir().mkdir(f, kOwnerOnlyFolder)) {
            if (QFileInfo(f).isDir()) continue;
            return false;
        }
        // Exactly 0700, also under a umask that took some of the owner's rights.
        if (!QFile::setPermissions(f, kOwnerOnlyFolder)) return false;
    }
    return true;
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

ReplacingFile::ReplacingFile(const QString& target) : target_(target) {}

ReplacingFile::~ReplacingFile() {
    file_.close();
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
}

bool ReplacingFile::failed(const QString& why) {
    error_ = why;
    file_.close();
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
    return false;
}

bool ReplacingFile::open() {
    const QFileInfo target(target_);
    const QString name = target.fileName();
    if (name.isEmpty()) return failed(QStringLiteral("no file name is given"));
    struct stat old {};
    const bool plainFile =
        ::lstat(QFile::encodeName(target_).constData(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Hidden, and named after the target, so that one left by a crash says what it was.
        const QString temp =
            QDir(target.absolutePath())
                .filePath(QLatin1Char('.') + name.left(100) + QLatin1Char('.') +
                          QString::number(QRandomGenerator::system()->generate64(), 36));
        const int fd = ::open(QFile::encodeName(temp).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failed(systemError(errno));
        }
        temp_ = temp;
        if (plainFile && ::fchmod(fd, old.st_mode & 0777) != 0) {
            const int error = errno;
            ::close(fd);
            return failed(systemError(error));
        }
        if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return failed(file_.errorString());
        }
        return true;
    }
    return failed(QStringLiteral("no new file could be made beside it"));
}

bool ReplacingFile::write(const QByteArray& bytes) {
    if (!file_.isOpen()) return failed(QStringLiteral("the file is not open"));
    if (file_.write(bytes) != bytes.size()) return failed(file_.errorString());
    return true;
}

bool ReplacingFile::commit() {
    if (!file_.isOpen()) return failed(QStringLiteral("the file is not open"));
    if (!file_.flush()) return failed(file_.errorString());
    if (::fsync(file_.handle()) != 0) return failed(systemError(errno));
    file_.close();
    // rename() replaces the name itself: a link standing there goes, its target is untouched.
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
        return failed(systemError(errno));
    temp_.clear();
    return true;
}

}  // namespace tv
