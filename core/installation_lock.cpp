#include "installation_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "interaction.h"
#include "settings.h"

namespace tv {

namespace {

QString osError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What the holder wrote: its process id and program, or empty while it has not written them yet.
QString holderOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList words = QString::fromUtf8(f.read(256)).simplified().split(' ');
    bool ok = false;
    const qint64 pid = words.value(0).toLongLong(&ok);
    if (!ok || pid <= 0) return {};
    QString text = QStringLiteral("process id %1").arg(pid);
    if (words.size() > 1) text += QStringLiteral(" (%1)").arg(words.mid(1).join(' '));
    return text;
}

}  // namespace

QString InstallationLock::lockFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("teravolk.lock"));
}

InstallationLock::InstallationLock(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    const QString file = lockFile(folder);
    // The lock is taken on the folder itself: a lock file can be removed, renamed or replaced
    // while its lock is held, and the next program would then lock a new file. Not handed down
    // to the programs this one starts, so a companion program left running never keeps the
    // installation locked.
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        throw InstallationLockError(
            QStringLiteral("Cannot lock the installation %1: %2").arg(folder, osError(errno)));
    auto refuse = [&](int error) {
        if (error != EWOULDBLOCK)
            return InstallationLockError(
                QStringLiteral("Cannot lock the installation %1: %2").arg(folder, osError(error)));
        const QString holder = holderOf(file);
        return InstallationLockError(
            QStringLiteral("TERAVOLK is already running on this installation (%1)%2. Only one "
                           "program may work on an installation at a time: this one ends, "
                           "having changed nothing.")
                .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()),
                     holder.isEmpty() ? QString() : QStringLiteral(", as ") + holder));
    };
    if (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(dirFd);
        throw refuse(error);
    }
    // The file names the holder for the message of a second start; the owner's alone, like the
    // folder. It is locked too, as earlier builds lock only the file.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        ::close(dirFd);
        throw InstallationLockError(
            QStringLiteral("Cannot open the lock file %1: %2").arg(file, osError(error)));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        ::close(dirFd);
        throw refuse(error);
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
        return std::make_unique<InstallationLock>(settings.dataSourceFolder());
    } catch (const InstallationLockError& e) {
        ui.message(e.message(), {}, Icon::Exclamation);
        return nullptr;
    }
}

}  // namespace tv
