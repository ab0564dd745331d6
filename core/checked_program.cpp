/*
 * Checks a program named by an absolute path and keeps it open by descriptor, so that later runs
 * execute exactly the file that was checked rather than whatever the path names by then. open
 * walks the folder chain with CheckedFolder, opens the last component relative to the walked
 * folder's descriptor and refuses links, non-regular files, files of other owners, files writable
 * by group or others, and files this process may not execute. The resulting object owns two
 * descriptors, the program's and its folder's, and closes both when destroyed. startDetached and
 * runIn both execute through the program descriptor, not the path.
 */
#include "checked_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

// The process's environment: handed on as is, or copied with PATH replaced when startDetached is
// given a path.
extern char** environ;

namespace tv {

namespace {

// The text of errno value `error` in the local encoding, used in every refusal and run error.
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether this process may execute the file by its rights (root: when anyone may).
bool executable(const struct stat& st) {
    // Only the effective ids are compared: owner bits when this process owns the file, otherwise
    // group bits when the file's group is the effective group, otherwise the bits for others.
    if (::geteuid() == 0) return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    if (st.st_uid == ::geteuid()) return (st.st_mode & S_IXUSR) != 0;
    if (st.st_gid == ::getegid()) return (st.st_mode & S_IXGRP) != 0;
    return (st.st_mode & S_IXOTH) != 0;
}

// Reports errno of a failed step of the child to the parent, then ends the child.
[[noreturn]] void childFailed(int pipe) {
    // errno is read first, before write can change it; the parent takes these sizeof(int) bytes as
    // the failure, and an empty pipe as success.
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(pipe, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

std::optional<CheckedProgram> CheckedProgram::open(const QString& path, QString* refusal) {
    auto refuse = [refusal](const QString& why) -> std::optional<CheckedProgram> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    // Relative and empty paths are refused before any lookup, so the result never depends on the
    // working directory.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return refuse(QStringLiteral("The program %1 is not named by its full path; it is not run.")
                          .arg(path));
    // cleanPath drops trailing slashes and dots, so the part after the last slash is the file's
    // name; "/" alone leaves an empty name, which is refused below.
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString name = clean.mid(slash + 1);
    CheckedFolder folder =
        CheckedFolder::walk(slash == 0 ? QStringLiteral("/") : clean.left(slash));
    switch (folder.stop()) {
        case CheckedFolder::Stop::Reached:
            break;
        case CheckedFolder::Stop::OthersMayChange:
            return refuse(
                QStringLiteral("The folder %2 of the program %1 can be changed by other users; "
                               "the program is not run.")
                    .arg(path, folder.at()));
        case CheckedFolder::Stop::Link:
            return refuse(QStringLiteral("The program %1 is reached through the link %2; it is "
                                         "not run. Name the program by a path without links.")
                              .arg(path, folder.at()));
        case CheckedFolder::Stop::Missing:
        case CheckedFolder::Stop::NotFolder:
        case CheckedFolder::Stop::Failed:
            // NotFolder reports ENOTDIR's text; Missing and Failed report the error the walk kept.
            return refuse(QStringLiteral("The program %1 cannot be found: %2")
                              .arg(path, systemError(folder.stop() == CheckedFolder::Stop::NotFolder
                                                         ? ENOTDIR
                                                         : folder.error())));
    }
    if (name.isEmpty())
        return refuse(QStringLiteral("%1 is not a program file; it is not run.").arg(path));
    // Opened relative to the walked folder, so the checked folders are not looked up by name
    // again; with O_PATH and O_NOFOLLOW a final symlink yields a descriptor of the link itself,
    // which the S_ISLNK test then refuses.
    const int program =
        ::openat(folder.fd(), QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (program < 0 || ::fstat(program, &st) != 0) {
        const int error = errno;
        if (program >= 0) ::close(program);
        return refuse(
            QStringLiteral("The program %1 cannot be found: %2").arg(path, systemError(error)));
    }
    auto refuseProgram = [&](const QString& why) {
        ::close(program);
        return refuse(why);
    };
    if (S_ISLNK(st.st_mode))
        return refuseProgram(
            QStringLiteral("The program %1 is a link; it is not run. Name the program file itself.")
                .arg(path));
    if (!S_ISREG(st.st_mode))
        return refuseProgram(QStringLiteral("%1 is not a program file; it is not run.").arg(path));
    if (!OperatorOrRootOwns(st))
        return refuseProgram(
            QStringLiteral("The program %1 belongs to another user; it is not run.").arg(path));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refuseProgram(
            QStringLiteral("The program %1 can be changed by other users; it is not run.")
                .arg(path));
    if (!executable(st))
        return refuseProgram(
            QStringLiteral("The program %1 cannot be run: %2").arg(path, systemError(EACCES)));
    // Both descriptors pass to the new object, whose destructor closes them.
    return CheckedProgram(path, program, folder.release());
}

CheckedProgram::CheckedProgram(CheckedProgram&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      folderFd_(std::exchange(other.folderFd_, -1)) {}

CheckedProgram& CheckedProgram::operator=(CheckedProgram&& other) noexcept {
    if (this != &other) {
        // Closes this object's own descriptors before taking the other's; the destructor leaves
        // both at -1.
        this->~CheckedProgram();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        folderFd_ = std::exchange(other.folderFd_, -1);
    }
    return *this;
}

CheckedProgram::~CheckedProgram() {
    if (fd_ >= 0) ::close(fd_);
    if (folderFd_ >= 0) ::close(folderFd_);
    fd_ = folderFd_ = -1;
}

bool CheckedProgram::startDetached(const QStringList& arguments, WorkIn folder, QString* error,
                                   const QString& path) const {
    // Everything the child needs is made before it is forked: after the fork it only calls
    // what is safe there.
    std::vector<QByteArray> words{QFile::encodeName(path_)};
    for (const QString& a : arguments) words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> variables;
    std::vector<char*> envp;
    if (!path.isEmpty()) {
        // PATH goes first, and every other PATH= entry is dropped so the child sees only the given
        // one.
        variables.push_back("PATH=" + QFile::encodeName(path));
        for (char** v = environ; *v; ++v)
            if (std::strncmp(*v, "PATH=", 5) != 0) variables.emplace_back(*v);
        for (QByteArray& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
    }
    char** const environment = path.isEmpty() ? environ : envp.data();
    const int program = fd_;
    // -1 leaves the child in the caller's working directory.
    const int workIn = folder == WorkIn::ProgramFolder ? folderFd_ : -1;
    auto fail = [&](int e) {
        if (error) *error = systemError(e);
        return false;
    };
    int report[2];
    // The pipe is close-on-exec, so a successful fexecve closes the grandchild's write end and the
    // parent's read returns 0.
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(errno);
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(e);
    }
    if (child == 0) {
        // A session of its own, and a grandchild that no one waits for: the program outlives
        // the window that started it.
        ::close(report[0]);
        ::setsid();
        // The middle child exits at once, so the parent's waitpid returns quickly and the
        // grandchild is left to init, never becoming a zombie of this process.
        const pid_t grandchild = ::fork();
        if (grandchild < 0) childFailed(report[1]);
        if (grandchild > 0) ::_exit(0);
        if (workIn >= 0 && ::fchdir(workIn) != 0) childFailed(report[1]);
        // Handed down to the program itself: a script's interpreter reads it as /dev/fd/N.
        if (::fcntl(program, F_SETFD, 0) != 0) childFailed(report[1]);
        ::fexecve(program, argv.data(), environment);
        childFailed(report[1]);
    }
    ::close(report[1]);
    int status = 0;
    // Waits only for the middle child, retrying after signal interruptions.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t n;
    // Blocks until the grandchild either execs, giving end of file, or writes its errno; the
    // middle child also writes here when its fork fails.
    while ((n = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // A full errno means some step before the program started failed; a short or empty read means
    // fexecve went through.
    if (n == ssize_t(sizeof childError)) return fail(childError);
    return true;
}

void CheckedProgram::runIn(QProcess& process) const {
    // /proc/self/fd/N names this descriptor in the child too, since the child inherits it across
    // the fork under the same number.
    const int program = fd_;
    process.setProgram(QStringLiteral("/proc/self/fd/%1").arg(program));
    // The descriptor is close-on-exec in this process, so no other child inherits it; in this
    // child alone it is kept, for the exec of /proc/self/fd/N (and a script's interpreter).
    process.setChildProcessModifier([program] { ::fcntl(program, F_SETFD, 0); });
}

}  // namespace tv
