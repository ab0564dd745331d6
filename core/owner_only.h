#pragma once

// Files and folders that only their owner may open: the backups (every client and the
// operators' password hashes) and their logs, the working folder and the loader's files in it.
// The rights are given when the file or folder is made, so no other user finds it open even for
// a moment, whatever the process's umask.

#include <QFile>
#include <QString>

namespace tv {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;  // 0600
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    kOwnerOnlyFile | QFileDevice::ExeOwner;  // 0700

// Makes `folder` when it is missing (missing parents as mkpath makes them), for its owner only.
// An existing folder is left as it is: the settings may name a folder that others share. False
// when it cannot be made.
bool MakeOwnerOnlyFolder(const QString& folder);

// Opens `file` for writing as a new file for its owner only. A file of that name is removed
// first: rewriting it in place would leave it open to whoever could open it before. `extra` adds
// open flags (Text, Append). False, with the reason in file.errorString(), when it cannot.
bool CreateOwnerOnlyFile(QFile& file, QIODevice::OpenMode extra = {});

}  // namespace tv
