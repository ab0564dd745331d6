#include "installation_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "interaction.h"
#include "settings.h"
#include "trusted_folder.h"

namespace tv {

namespace {

const char kLockFileName[] = "teravolk.lock";

QString osError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens the lock file, in the database folder open as `folder`, as the plain file it must be, the
// operator's own and known by this one name: a link there is not followed (O_NOFOLLOW), nothing
// else that may stand at the name (a FIFO, a device) is waited on (O_NONBLOCK) or read, and neither
// another user's file nor one with a second name elsewhere (a hard link) is written or emptied. -1
// with errno set otherwise: ELOOP for a link, EINVAL for anything else.
int openLockFile(int folder, int flags) {
    const int fd =
        ::openat(folder, kLockFileName, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// What the holder wrote: its process id and program, or empty while it has not written them yet
// (or when no plain file stands at the name).
QString holderOf(int folder) {
    const int fd = openLockFile(folder, O_RDONLY);
    if (fd < 0) return {};
    char buffer[256];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    if (n <= 0) return {};
    const QStringList words =
        QString::fromUtf8(buffer, int(n)).simplified().split(' ');
    bool ok = false;
    const qint64 pid = words.value(0).toLongLong(&ok);
    if (!ok || pid <= 0) return {};
    QString text = QStringLiteral("process id %1").arg(pid);
    if (words.size() > 1) text += QStringLiteral(" (%1)").arg(words.mid(1).join(' '));
    return text;
}

}  // namespace

QString InstallationLock::lockFile(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(kLockFileName));
}

InstallationLock::InstallationLock(const QString& folder) {
    if (folder.isEmpty()) return;
    const QString file = lockFile(folder);
    // Reached from `/` through folders no one else may change: the lock is then taken on the
    // installation the settings name, and its files are looked up in the folder that passed.
    const CheckedFolder walked =
        CheckedFolder::walk(QDir(folder).absolutePath(), CheckedFolder::Links::FollowOwn);
    if (walked.stop() == CheckedFolder::Stop::Missing ||
        walked.stop() == CheckedFolder::Stop::NotFolder)
        return;
    if (const QString why = FolderRefusal(QStringLiteral("database folder"), folder, walked);
        !why.isEmpty())
        throw InstallationLockError(why);
    // The lock is taken on the folder itself: a lock file can be removed, renamed or replaced
    // while its lock is held, and the next program would then lock a new file. Not handed down
    // to the programs this one starts, so a companion program left running never keeps the
    // installation locked.
    const int dirFd = ::openat(walked.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        throw InstallationLockError(
            QStringLiteral("Cannot lock the installation %1: %2").arg(folder, osError(errno)));
    auto refuse = [&](int error) {
        if (error != EWOULDBLOCK)
            return InstallationLockError(
                QStringLiteral("Cannot lock the installation %1: %2").arg(folder, osError(error)));
        const QString holder = holderOf(dirFd);
        return InstallationLockError(
            QStringLiteral("TERAVOLK is already running on this installation (%1)%2. Only one "
                           "program may work on an installation at a time: this one ends, "
                           "having changed nothing.")
                .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()),
                     holder.isEmpty() ? QString() : QStringLiteral(", as ") + holder));
    };
    if (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const InstallationLockError refused = refuse(error);
        ::close(dirFd);
        throw refused;
    }
    // The file names the holder for the message of a second start; the owner's alone, like the
    // folder. It is locked too, as earlier builds lock only the file.
    // A link, a FIFO, a device, another user's file or a file with a second name standing at its
    // name is not ours to follow, read or write: the folder is locked, so it is removed and a
    // plain file made in its place. A folder there is refused.
    int fd = openLockFile(dirFd, O_RDWR | O_CREAT);
    // Another user's file that the operator may not even open is replaced all the same.
    auto othersFile = [dirFd] {
        struct stat st {};
        return errno == EACCES && ::fstatat(dirFd, kLockFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(st.st_mode) && st.st_uid != ::geteuid();
    };
    if (fd < 0 && (errno == ELOOP || errno == EINVAL || errno == ENXIO || othersFile()) &&
        ::unlinkat(dirFd, kLockFileName, 0) == 0)
        fd = openLockFile(dirFd, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) {
        const int error = errno;
        ::close(dirFd);
        throw InstallationLockError(
            QStringLiteral("Cannot open the lock file %1: %2")
                .arg(file, error == EINVAL ? QStringLiteral("it is not a plain file")
                                           : osError(error)));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        const InstallationLockError refused = refuse(error);
        ::close(dirFd);
        throw refused;
    }
    dirFd_ = dirFd;
    fd_ = fd;
    // Who holds it. A failed write does not stop the program: a second start's message then only
    // lacks the process id.
    QByteArray text = QByteArray::number(QCoreApplication::applicationPid());
    if (QCoreApplication::instance())
        text += ' ' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    text += '\n';
    [[maybe_unused]] const bool written =
        ::ftruncate(fd_, 0) == 0 &&
        ::pwrite(fd_, text.constData(), size_t(text.size()), 0) == text.size();
}

InstallationLock::~InstallationLock() {
    if (dirFd_ < 0) return;
    // The file stays: removed, a program of an earlier build that had just opened it would lock
    // the old file while the next one locks a new file of the same name. Its process id goes;
    // were it left, it would be shown for a program long gone.
    [[maybe_unused]] const bool emptied = ::ftruncate(fd_, 0) == 0;
    ::close(fd_);
    ::close(dirFd_);
}

std::unique_ptr<InstallationLock> LockForRun(const InstallationSettings& settings,
                                             Interaction& ui) {
    try {
        const QString folder = settings.dataSourceFolder();
        auto lock = std::make_unique<InstallationLock>(folder);
        // Its files too, before the program reads a login from them.
        if (const QString why = Database::folderRefusal(folder); !why.isEmpty())
            throw InstallationLockError(why);
        return lock;
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const DbError*>(&e);
        ui.message(error ? error->message() : QString::fromLocal8Bit(e.what()), {},
                   Icon::Exclamation);
        return nullptr;
    }
}

}  // namespace tv
