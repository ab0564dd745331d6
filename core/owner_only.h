#pragma once

// Files and folders that only their owner may open: the backups (every client and the
// operators' password hashes) and their logs, the working folder and the loader's files in it.
// The rights are given when the file or folder is made, so no other user finds it open even for
// a moment, whatever the process's umask.
//
// And the one way every file the program and its tools write is written (ReplacingFile): a new
// file of a fresh name beside the target, made with O_CREAT|O_EXCL|O_NOFOLLOW, written through
// the descriptor it was made with, then written out to the disk and renamed over the target. A
// link standing at the target, or swapped in at the fresh name, is never written through; a
// reader of the target sees the old file or the new one, never a part; a kill leaves the old one.

#include <sys/types.h>

#include <QFile>
#include <QString>
#include <memory>
#include <optional>

class QIODevice;

namespace tv {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;  // 0600
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    kOwnerOnlyFile | QFileDevice::ExeOwner;  // 0700

// Makes `folder` when it is missing, and each of its parents that is missing, every one of them
// for its owner only. An existing folder is left as it is: the settings may name a folder that
// others share. False when it cannot be made.
bool MakeOwnerOnlyFolder(const QString& folder);

// What a full disk is told by: the folder written to, that its disk is full, and its free space
// ("The disk of the folder /x is full (12 KB free): make room on it and try again.").
QString DiskFullText(const QString& folder);
// The room left on the disk of `folder`, in bytes; nullopt, with errno set, when it cannot be read.
std::optional<qint64> FolderFreeBytes(const QString& folder);

// Whether `error` (an errno) says the disk or the owner's quota is full.
bool IsDiskFull(int error);

// The rights of the new file: those of the operator's own plain file it replaces (a new one, or
// one replacing another user's file, gets 0666 less the umask), or exactly 0600 whatever stood
// there and whatever the umask.
enum class NewFileRights { FromTarget, OwnerOnly };

// Which file a name stood for when it was made (st_dev, st_ino).
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

// A file written whole or not at all (see above). Destroyed before commit(), the new file is
// removed and the target stays as it was.
class ReplacingFile {
  public:
    explicit ReplacingFile(const QString& target, NewFileRights rights = NewFileRights::FromTarget);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the new file. False, with the reason in errorString(), when it cannot.
    bool open();
    bool write(const QByteArray& bytes);
    // The new file as a device, for writers that take one (QPdfWriter, QTextStream); a write
    // that fails through it fails commit() with its reason.
    QIODevice* device();
    // The descriptor of the new file, for writers of their own; one that fails says so through
    // fail().
    int handle();
    bool fail(int error);

    // Writes the new file out to the disk, still under its fresh name.
    bool finish();
    // finish(), then renames the new file over the target and writes the folder out.
    bool commit();
    // Forgets the new file: it is neither renamed nor removed (a record kept elsewhere names it).
    void release();

    QString target() const { return target_; }
    // The fresh name, without its folder, and the file it names; empty before open().
    QString newFileName() const;
    FileId newFileId() const { return id_; }
    QString errorString() const { return error_; }

  private:
    class Device;
    bool failed(const QString& why);
    bool failedWith(int error);
    bool flushPending();
    bool writeOut(const char* data, qint64 size);
    QString target_;
    NewFileRights rights_;
    QString temp_;
    int fd_ = -1;
    FileId id_;
    bool finished_ = false;
    std::unique_ptr<Device> device_;
    QByteArray pending_;  // written, not yet handed to the descriptor
    QString error_;
};

// Renames the file `from` over `to`, both names in `folder`, when `from` still stands for the
// file `id` that was made there, and checks that `to` then does: a name swapped for another's
// file or link on the way is removed, never left at `to`. False, with the reason in `error`.
bool RenameOwnFile(const QString& folder, const QString& from, const QString& to, FileId id,
                   QString* error);
// The same in the folder open as `folderFd` (`folder` names it in messages): the names are
// looked up, opened without following a link, checked by the descriptor, and renamed relative
// to the folder that was opened, never through its name again.
bool RenameOwnFileAt(int folderFd, const QString& folder, const QString& from, const QString& to,
                     FileId id, QString* error);

// Writes a folder's entries out to the disk, so that a rename in it outlasts a power cut.
void SyncFolder(const QString& folder);

}  // namespace tv
