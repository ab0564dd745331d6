#pragma once

// The files SQLite opens for a back office's database: the database itself, by the name it is
// attached under, and its side files (-journal, -wal, -shm), by names made from that one. The
// database may be another user's, in a sticky folder where its owner may put any file, link or
// FIFO in place of any of these names at any moment: a check of the name followed by SQLite's
// own open of it would check one file and read another, and an open of a FIFO waits for ever.
//
// So every open the SQLite library makes in this process passes here first (its unix VFS lets
// the open call be replaced). An open of a checked back office's file is made in the folder that
// was checked (CheckReadOnlyFile), never through its name again, without following a link and
// without waiting (O_NONBLOCK: an open of a FIFO returns at once), and is looked at on its
// descriptor before SQLite gets it:
// - the database must be the very file that was checked (device and inode), a plain file; a
//   link that SQLite itself would have followed at its name is refused too;
// - a side file must be a plain file of the database's owner, the operator or root (another
//   user of a shared folder may make a side file that does not exist yet);
// - the database is only read, and a side file of another user's database is opened for reading
//   only and never made: SQLite reads a back office in WAL mode through the side files its owner
//   left, and a side file the operator made in the owner's folder would keep the owner's own
//   program from opening its database.
// What is refused fails SQLite's open, and the reason, naming the file, waits for the error
// message (TakeBackOfficeOpenRefusal). Every other open is SQLite's own, unchanged.

#include <QString>
#include <memory>

#include "trusted_folder.h"

namespace tv {

// Makes SQLite's opens in this process pass here (once; later calls do nothing), and sets up
// the VFS every database file is attached through (WatchedReadsVfsName). False when the SQLite
// library does not let its open be replaced: then no back office is to be attached.
bool WatchBackOfficeOpens();

// The VFS every database file of the program is attached through (the ATTACH URI's vfs=): the
// schemas of its own database and a back office's database alike. It is SQLite's unix one, but a
// read of the files that fails is noted, naming the file and the system's error
// (TakeFailedRead). SQLite itself tells a read that fails with EIO as a damaged database
// ("database disk image is malformed"), and any other as "disk I/O error", naming neither the
// file nor its disk.
const char* WatchedReadsVfsName();

// The last read of a database file that failed on this thread: the file as SQLite named it (a
// side file "-wal", "-journal" included), and in words ("its file /bo/bo.db could not be read at
// byte 4096: Input/output error"). Taking it forgets it; `file` is empty when none failed since.
//
// The connection's temporary files (its TEMP schema, its sorts, its statement journals) are
// opened through the same VFS, without a name: a read or a write of one of them that fails is
// noted too, `temporary` set and `file` empty of any name but "a temporary file", so that the
// error names the temporary folder and not the database folder. SQLite tells such a failed read
// as a damaged database too, and a failed write as the database's "disk I/O error".
struct FailedRead {
    QString file;
    QString words;
    bool temporary = false;
};
FailedRead TakeFailedRead();
// The words of the last failed read, taken only when it was a read of the database file
// `database` or of one of its side files; empty, and the read kept, otherwise.
QString TakeFailedReadOf(const QString& database);

// A back office's database file as checked. While one stands for a file, SQLite's opens of that
// file and of its side files are made as above; the last one for a file to go ends that.
class BackOfficeFile {
  public:
    // Takes over the checked file (its folder's descriptor); `checked.path` is not empty.
    explicit BackOfficeFile(CheckedReadFile checked);
    ~BackOfficeFile();
    BackOfficeFile(BackOfficeFile&&) noexcept;
    BackOfficeFile& operator=(BackOfficeFile&&) noexcept;
    BackOfficeFile(const BackOfficeFile&) = delete;
    BackOfficeFile& operator=(const BackOfficeFile&) = delete;

    QString path() const;
    struct Checked;

  private:
    friend class AttachingBackOffice;
    std::shared_ptr<const Checked> checked_;
};

// The ATTACH of a back office's file, for its scope, on this thread: the first file SQLite opens
// is to be that file, opened as above; anything else (its name, followed as a link, leading
// elsewhere) is refused.
class AttachingBackOffice {
  public:
    explicit AttachingBackOffice(const BackOfficeFile& file);
    ~AttachingBackOffice();
    AttachingBackOffice(const AttachingBackOffice&) = delete;
    AttachingBackOffice& operator=(const AttachingBackOffice&) = delete;

    // SQLite opened the file checked; false when it opened nothing (or was refused).
    bool opened() const;

    struct Attaching;

  private:
    std::unique_ptr<Attaching> outer_;  // the attach this one runs inside, if any
};

// Why the last open of a back office's file on this thread was refused, naming the file; empty
// when none was refused since the last call, which forgets it.
QString TakeBackOfficeOpenRefusal();

}  // namespace tv
