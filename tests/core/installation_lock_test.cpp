#include "installation_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tv {
namespace {

TEST(InstallationLock, HeldByOneAtATimeAndTakenAgainOnceReleased) {
    QTemporaryDir dir;
    const QString file = InstallationLock::lockFile(dir.path());
    {
        const InstallationLock first(dir.path());
        EXPECT_TRUE(first.held());
        EXPECT_EQ(
            QFileInfo(file).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::Permissions());
        try {
            const InstallationLock second(dir.path());
            ADD_FAILURE() << "a second lock was given";
        } catch (const InstallationLockError& e) {
            EXPECT_TRUE(e.message().contains(
                QStringLiteral("as process id %1 (").arg(QCoreApplication::applicationPid())))
                << e.message().toStdString();
        }
    }
    EXPECT_TRUE(InstallationLock(dir.path()).held());
    // No folder, no installation to hold: the database's opening says what is missing.
    const QString missing = QDir(dir.path()).filePath("none");
    EXPECT_FALSE(InstallationLock(missing).held());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Whatever stands at the lock file's name, it is never followed, written, emptied nor waited on:
// a link, a hard link to another file, another user's file or a FIFO is replaced by a plain file
// of the operator's (the folder is locked), a folder there is refused; and a second start reads
// the holder from nothing but a plain file, so it never hangs.
TEST(InstallationLock, ALinkOrFifoAtTheLockFileIsNeverFollowedNorWaitedOn) {
    QTemporaryDir dir;
    const QString file = InstallationLock::lockFile(dir.path());
    const QString victim = dir.filePath("victim");
    const QByteArray victimText = "victim's text\n";
    enum class Standing { LinkToFile, DanglingLink, HardLink, OthersFile, Fifo, Folder };
    for (const Standing standing :
         {Standing::LinkToFile, Standing::DanglingLink, Standing::HardLink, Standing::OthersFile,
          Standing::Fifo, Standing::Folder}) {
        SCOPED_TRACE(int(standing));
        QFile theirs;
        QFile::remove(file);
        QDir(file).removeRecursively();
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
        v.write(victimText);
        v.close();
        const QByteArray path = QFile::encodeName(file);
        switch (standing) {
            case Standing::LinkToFile:
                ASSERT_TRUE(QFile::link(victim, file));
                break;
            case Standing::DanglingLink:
                ASSERT_TRUE(QFile::link(dir.filePath("planted"), file));
                break;
            case Standing::HardLink:
                ASSERT_EQ(::link(QFile::encodeName(victim).constData(), path.constData()), 0);
                break;
            case Standing::OthersFile:
                // A copy of the victim, given to another user (only root may give a file away,
                // so elsewhere the case is left out), and kept open to be read after.
                ASSERT_TRUE(QFile::copy(victim, file));
                if (::chown(path.constData(), 65534, 65534) != 0) continue;
                theirs.setFileName(file);
                ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
                break;
            case Standing::Fifo:
                ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
                break;
            case Standing::Folder:
                ASSERT_TRUE(QDir().mkdir(file));
                break;
        }
        if (standing == Standing::Folder) {
            EXPECT_THROW(InstallationLock(dir.path()), InstallationLockError);
            continue;
        }
        {
            const InstallationLock held(dir.path());
            EXPECT_TRUE(held.held());
            const QFileInfo lock(file);
            EXPECT_TRUE(lock.isFile() && !lock.isSymLink());
            struct stat st {};
            ASSERT_EQ(::lstat(path.constData(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(st.st_uid, ::geteuid());
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("planted")));
        }
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), victimText);
        v.close();
        if (theirs.isOpen()) {
            EXPECT_EQ(theirs.readAll(), victimText);
            theirs.close();
        }
    }

    // A FIFO put there while a program holds the installation: a second start is refused at once.
    QDir(file).removeRecursively();
    const InstallationLock first(dir.path());
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_THROW(InstallationLock(dir.path()), InstallationLockError);
}

}  // namespace
}  // namespace tv
