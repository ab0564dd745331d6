#include "input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace tv {

namespace {

enum class Kind { Regular, Missing, Directory, Fifo, Device, Socket, Unreadable };

Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return Kind::Regular;
    if (S_ISDIR(mode)) return Kind::Directory;
    if (S_ISFIFO(mode)) return Kind::Fifo;
    if (S_ISSOCK(mode)) return Kind::Socket;
    return Kind::Device;
}

QString problemText(Kind kind, int error = 0) {
    switch (kind) {
        case Kind::Regular:
            return {};
        case Kind::Missing:
            return QStringLiteral("does not exist");
        case Kind::Directory:
            return QStringLiteral("is a directory, not a file");
        case Kind::Fifo:
            return QStringLiteral("is a FIFO, not a file");
        case Kind::Device:
            return QStringLiteral("is a device, not a file");
        case Kind::Socket:
            return QStringLiteral("is a socket, not a file");
        case Kind::Unreadable:
            break;
    }
    return QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
}

Kind statKind(const QByteArray& name, int& error) {
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) return kindOf(st.st_mode);
    error = errno;
    return error == ENOENT || error == ENOTDIR ? Kind::Missing : Kind::Unreadable;
}

}  // namespace

QString InputFileProblem(const QString& path) {
    if (path.isEmpty()) return problemText(Kind::Missing);
    int error = 0;
    const Kind kind = statKind(QFile::encodeName(path), error);
    if (kind != Kind::Regular) return problemText(kind, error);
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return problemText(Kind::Unreadable, errno);
    return {};
}

QString FileProblemMessage(const QString& message, const QString& path) {
    if (path.trimmed().isEmpty()) return message + QStringLiteral("\nNo file is named.");
    QString why = InputFileProblem(path);
    if (why.isEmpty()) why = QStringLiteral("cannot be used");
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode) &&
        ::stat(QFile::encodeName(path).constData(), &st) != 0)
        why += QStringLiteral(" (a link to a missing file)");
    return QStringLiteral("%1\n%2 %3").arg(message, path, why);
}

bool IsMissingFileProblem(const QString& path) {
    if (path.isEmpty()) return true;
    int error = 0;
    const Kind kind = statKind(QFile::encodeName(path), error);
    return kind != Kind::Regular && kind != Kind::Unreadable;
}

QString OpenInputFile(QFile& file) {
    const QString path = file.fileName();
    if (path.isEmpty()) return problemText(Kind::Missing);
    int error = 0;
    const Kind before = statKind(QFile::encodeName(path), error);
    if (before != Kind::Regular) return problemText(before, error);
    if (!file.open(QIODevice::ReadOnly)) {
        const bool gone = file.error() == QFileDevice::OpenError && !QFile::exists(path);
        return gone ? problemText(Kind::Missing)
                    : QStringLiteral("cannot be read (%1)").arg(file.errorString());
    }
    // What was opened is looked at again: a device put in the file's place since is not read.
    struct stat st {};
    const Kind opened = ::fstat(file.handle(), &st) == 0 ? kindOf(st.st_mode) : Kind::Unreadable;
    if (opened != Kind::Regular) {
        error = errno;
        file.close();
        return problemText(opened, error);
    }
    return {};
}

}  // namespace tv
