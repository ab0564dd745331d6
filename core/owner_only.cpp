#include "owner_only.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tv {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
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

bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

std::optional<qint64> FolderFreeBytes(const QString& folder) {
    struct statvfs fs {};
    if (::statvfs(encoded(folder).constData(), &fs) != 0) return std::nullopt;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

QString DiskFullText(const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    const std::optional<qint64> free = FolderFreeBytes(folder);
    if (!free)
        return QStringLiteral(
                   "The disk of the folder %1 is full (its free space cannot be read: "
                   "%2): make room on it and try again.")
            .arg(shown, systemError(errno));
    return QStringLiteral(
               "The disk of the folder %1 is full (%2 free): make room on it and try "
               "again.")
        .arg(shown, QLocale::c().formattedDataSize(*free));
}

void SyncFolder(const QString& folder) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems cannot write a folder out; the rename then stands as they keep it.
    [[maybe_unused]] const int synced = ::fsync(fd);
    ::close(fd);
}

bool RenameOwnFileAt(int folderFd, const QString& folder, const QString& from, const QString& to,
                     FileId id, QString* error) {
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    // The name opened without following a link, and the file opened compared: what is renamed
    // is what was checked.
    auto standsFor = [&](const QByteArray& name) {
        const int fd = ::openat(folderFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        const bool same =
            ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FileId{st.st_dev, st.st_ino} == id;
        ::close(fd);
        return same;
    };
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QDir dir(folder);
    // In a folder others may write, the new file's name can be taken over while it is written:
    // whatever then stands there is not put at the target.
    if (!standsFor(source))
        return fail(QStringLiteral("the new file %1 was replaced or removed by another program "
                                   "while it was written")
                        .arg(dir.filePath(from)));
    if (::renameat(folderFd, source.constData(), folderFd, target.constData()) != 0) {
        const int e = errno;
        return fail(IsDiskFull(e) ? systemError(e) + QStringLiteral(". ") + DiskFullText(folder)
                                  : systemError(e));
    }
    if (!standsFor(target)) {
        // Swapped between the look and the rename: what was put at the target goes again.
        ::unlinkat(folderFd, target.constData(), 0);
        return fail(QStringLiteral("the new file %1 was replaced by another program while it was "
                                   "written")
                        .arg(dir.filePath(from)));
    }
    // Some file systems cannot write a folder out; the rename then stands as they keep it.
    [[maybe_unused]] const int synced = ::fsync(folderFd);
    return true;
}

bool RenameOwnFile(const QString& folder, const QString& from, const QString& to, FileId id,
                   QString* error) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = systemError(errno);
        return false;
    }
    const bool renamed = RenameOwnFileAt(fd, folder, from, to, id, error);
    ::close(fd);
    return renamed;
}

// The new file as a device: writes go straight to its descriptor, and the first failure is kept
// for commit() to report.
class ReplacingFile::Device : public QIODevice {
  public:
    explicit Device(ReplacingFile& owner) : owner_(owner) {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!owner_.flushPending() || !owner_.writeOut(data, size)) {
            setErrorString(owner_.error_);
            return -1;
        }
        return size;
    }

  private:
    ReplacingFile& owner_;
};

ReplacingFile::ReplacingFile(const QString& target, NewFileRights rights)
    : target_(target), rights_(rights) {}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.isEmpty()) ::unlink(encoded(temp_).constData());
}

bool ReplacingFile::failed(const QString& why) {
    // The first reason stands: a later step failing on a closed file says less.
    if (error_.isEmpty() || fd_ >= 0 || !temp_.isEmpty()) error_ = why;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(encoded(temp_).constData());
    temp_.clear();
    return false;
}

bool ReplacingFile::failedWith(int error) {
    if (IsDiskFull(error))
        return failed(systemError(error) + QStringLiteral(". ") +
                      DiskFullText(QFileInfo(target_).absolutePath()));
    return failed(systemError(error));
}

bool ReplacingFile::fail(int error) {
    return failedWith(error);
}

QString ReplacingFile::newFileName() const {
    return temp_.isEmpty() ? QString() : QFileInfo(temp_).fileName();
}

bool ReplacingFile::open() {
    const QFileInfo target(target_);
    const QString name = target.fileName();
    if (name.isEmpty()) return failed(QStringLiteral("no file name is given"));
    struct stat old {};
    // Only the operator's own file passes its rights on: another user's file left at the name
    // (0777 in a shared folder) would give that user the operator's export.
    const bool ownFile = ::lstat(encoded(target_).constData(), &old) == 0 && S_ISREG(old.st_mode) &&
                         old.st_uid == ::geteuid();
    const bool ownerOnly = rights_ == NewFileRights::OwnerOnly;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Hidden, and named after the target, so that one left by a crash says what it was.
        const QString temp =
            QDir(target.absolutePath())
                .filePath(QLatin1Char('.') + name.left(100) + QLatin1Char('.') +
                          QString::number(QRandomGenerator::system()->generate64(), 36));
        const int fd =
            ::open(encoded(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   ownerOnly ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failedWith(errno);
        }
        fd_ = fd;
        temp_ = temp;
        struct stat made {};
        if (::fstat(fd, &made) != 0) return failedWith(errno);
        id_ = {made.st_dev, made.st_ino};
        // Exactly 0600 also under a umask that took some of the owner's rights.
        const mode_t mode = ownerOnly ? 0600 : ownFile ? (old.st_mode & 0777) : 0;
        if ((ownerOnly || ownFile) && ::fchmod(fd, mode) != 0) return failedWith(errno);
        return true;
    }
    return failed(QStringLiteral("no new file could be made beside it"));
}

bool ReplacingFile::write(const QByteArray& bytes) {
    if (fd_ < 0 || finished_)
        return failed(error_.isEmpty() ? QStringLiteral("the file is not open") : error_);
    // Many short lines go out in few writes.
    constexpr qsizetype kPendingBytes = 64 * 1024;
    pending_ += bytes;
    return pending_.size() < kPendingBytes || flushPending();
}

bool ReplacingFile::flushPending() {
    const QByteArray pending = std::exchange(pending_, {});
    return writeOut(pending.constData(), pending.size());
}

bool ReplacingFile::writeOut(const char* data, qint64 size) {
    if (fd_ < 0) return false;
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failedWith(n < 0 ? errno : EIO);
        done += n;
    }
    return true;
}

int ReplacingFile::handle() {
    // What write() holds goes first, so that the descriptor's writes follow it.
    return flushPending() ? fd_ : -1;
}

QIODevice* ReplacingFile::device() {
    if (!device_) device_ = std::make_unique<Device>(*this);
    return device_.get();
}

bool ReplacingFile::finish() {
    if (finished_) return true;
    if (fd_ < 0) return failed(error_.isEmpty() ? QStringLiteral("the file is not open") : error_);
    if (!flushPending()) return false;
    if (::fsync(fd_) != 0) return failedWith(errno);
    const int fd = fd_;
    fd_ = -1;
    // close() can report a write the disk refused late (NFS).
    if (::close(fd) != 0) return failedWith(errno);
    finished_ = true;
    return true;
}

bool ReplacingFile::commit() {
    if (!finish()) return false;
    const QFileInfo target(target_);
    QString why;
    // rename() replaces the name itself: a link standing there goes, its target is untouched.
    if (!RenameOwnFile(target.absolutePath(), newFileName(), target.fileName(), id_, &why))
        return failed(why);
    temp_.clear();
    return true;
}

void ReplacingFile::release() {
    temp_.clear();
}

}  // namespace tv
