#pragma once

// One program at a time on an installation. Two programs on one database share the loader's
// staging table and the day's computed tables, and each would import the day's trades again.
// The program, the headless driver and the helpers that rebuild an installation's data hold an
// advisory lock (flock) on the database folder itself for as long as they run, so removing,
// renaming or replacing a file in it lets no second program in; "teravolk.lock" in the folder
// names the holder's process id for the message of a second start (and is locked as well, as
// earlier builds lock only that file). The kernel drops the locks when their holder ends,
// however it ends, so a killed or crashed program leaves nothing to clear away, and a process
// id written by a dead holder is never taken for a live one.

#include <QString>
#include <memory>

#include "database.h"

namespace tv {

class Interaction;
class InstallationSettings;

// The lock could not be had: another process holds it, or its file cannot be made.
class InstallationLockError : public DbError {
  public:
    using DbError::DbError;
};

class InstallationLock {
  public:
    // The lock file of a database folder.
    static QString lockFile(const QString& folder);

    // Takes the lock of the installation whose database folder is `folder`, and holds it until
    // the object is destroyed. A folder that does not exist (or none named) holds no
    // installation: nothing is locked, and opening the database reports what is missing.
    // The folder is reached from `/` through folders no one else may change (CheckedFolder), and
    // the lock file looked up in it. Throws InstallationLockError, having changed nothing, when
    // another process holds the lock, the lock file cannot be made, or the folder or one above
    // it is another user's or writable by others.
    explicit InstallationLock(const QString& folder);
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    bool held() const { return dirFd_ >= 0; }

  private:
    int dirFd_ = -1;  // the database folder, locked
    int fd_ = -1;     // the lock file
};

// The lock a program holds for its whole run, taken before it opens the database, its files
// checked (Database::folderRefusal). When it cannot be had the operator is told why (another one
// already runs, with its process id; a folder or file another user may change, named) and the
// result is null: the program then ends at once.
std::unique_ptr<InstallationLock> LockForRun(const InstallationSettings& settings, Interaction& ui);

}  // namespace tv
