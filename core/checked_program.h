#pragma once

// A program the installation names and the operator's process runs: the companion programs of
// [programs] (system_info, broadcast_reader) and the .xls reader. Whoever may change the file,
// or any folder on its way, or a link on its way, could have the operator run a program of
// theirs. So the program is opened once, walking its path folder by folder without following a
// link anywhere, each folder the operator's or root's and not writable by others (unless
// sticky); what was opened is checked (a plain file, the operator's or root's, writable by its
// owner only, executable), and that very file is run: the child executes the open descriptor
// (fexecve, or /proc/self/fd/N), never the path again. A name swapped after the check runs the
// file that was checked, or nothing.

#include <QString>
#include <QStringList>
#include <optional>

#include "trusted_folder.h"

class QProcess;

namespace tv {

class CheckedProgram {
  public:
    // Opens and checks the program at `path` (an absolute path). nullopt when it may not be
    // run, with the reason, naming the program, in `refusal`: "The program /x/p can be changed
    // by other users; it is not run."
    static std::optional<CheckedProgram> open(const QString& path, QString* refusal);

    CheckedProgram(CheckedProgram&& other) noexcept;
    CheckedProgram& operator=(CheckedProgram&& other) noexcept;
    ~CheckedProgram();
    CheckedProgram(const CheckedProgram&) = delete;
    CheckedProgram& operator=(const CheckedProgram&) = delete;

    QString path() const { return path_; }

    // Where the started program works: the caller's current folder, or the folder that holds
    // the program (the folder that was checked, not its name looked up again).
    enum class WorkIn { CurrentFolder, ProgramFolder };

    // Starts the checked file with `arguments` and does not wait for it: it runs on in a session
    // of its own, with this process's environment, or with `path` in place of its PATH when
    // given (for a program that runs others by name). False, with the reason in `error`, when it
    // could not be started.
    bool startDetached(const QStringList& arguments, WorkIn folder = WorkIn::CurrentFolder,
                       QString* error = nullptr, const QString& path = {}) const;

    // Sets `process` to run the checked file: its program is /proc/self/fd/N, the descriptor
    // as the child inherits it (handed down to that child only). `process` must not outlive
    // this object while it starts.
    void runIn(QProcess& process) const;

  private:
    CheckedProgram(QString path, int fd, int folderFd)
        : path_(std::move(path)), fd_(fd), folderFd_(folderFd) {}
    QString path_;
    int fd_ = -1;        // the program, opened with O_PATH
    int folderFd_ = -1;  // its folder
};

}  // namespace tv
