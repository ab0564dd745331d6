#pragma once

// Files and folders that only their owner may open: the backups (every client and the
// operators' password hashes) and their logs, the working folder and the loader's files in it.
// The rights are given when the file or folder is made, so no other user finds it open even for
// a moment, whatever the process's umask. And files that replace another whole (the exports),
// without ever writing through a link that someone left at their name.

#include <QFile>
#include <QString>

namespace tv {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;  // 0600
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    kOwnerOnlyFile | QFileDevice::ExeOwner;  // 0700

// Makes `folder` when it is missing, and each of its parents that is missing, every one of them
// for its owner only. An existing folder is left as it is: the settings may name a folder that
// others share. False when it cannot be made.
bool MakeOwnerOnlyFolder(const QString& folder);

// Opens `file` for writing as a new file for its owner only. A file of that name is removed
// first: rewriting it in place would leave it open to whoever could open it before. `extra` adds
// open flags (Text, Append). False, with the reason in file.errorString(), when it cannot.
bool CreateOwnerOnlyFile(QFile& file, QIODevice::OpenMode extra = {});

// A file written whole or not at all. The text goes to a new file of a fresh random name in the
// target's folder, made with O_EXCL|O_NOFOLLOW, and commit() renames it over the target: a link
// standing at the target is replaced, never followed, and a reader of the target sees the old
// file or the new one, never a part. A file that replaces a plain file keeps its rights; a new
// one gets the umask's. Destroyed before commit(), the new file is removed and the target stays
// as it was.
class ReplacingFile {
  public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the new file. False, with the reason in errorString(), when it cannot.
    bool open();
    bool write(const QByteArray& bytes);
    // Writes the new file out to the disk and renames it over the target.
    bool commit();
    QString errorString() const { return error_; }

  private:
    bool failed(const QString& why);
    QString target_;
    QString temp_;
    QFile file_;
    QString error_;
};

}  // namespace tv
