#include "owner_only.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "file_rights.h"
#include "small_disk.h"
#include "temp_install.h"

namespace tv {
namespace {

using testing::PermissiveUmask;
using testing::Rights;

constexpr QFileDevice::Permissions kShared =
    kOwnerOnlyFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;

TEST(OwnerOnly, FoldersAreMadeForTheOwnerWhateverTheUmask) {
    PermissiveUmask umask;
    QTemporaryDir dir;
    const QString work = dir.filePath("data/teravolk/work/");
    ASSERT_TRUE(MakeOwnerOnlyFolder(work));
    // The parents it made as well: one open to others would let them replace what is below.
    for (const char* made : {"data", "data/teravolk", "data/teravolk/work"})
        EXPECT_EQ(Rights(dir.filePath(made)), "rwx------") << made;
    // A plain file where a folder is wanted: refused.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(MakeOwnerOnlyFolder(dir.filePath("blocker/work")));

    // A folder that exists is the operator's choice, and is left as it is.
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(shared, kShared | QFileDevice::ExeOwner));
    EXPECT_TRUE(MakeOwnerOnlyFolder(shared));
    EXPECT_EQ(Rights(shared), "rwxr--r--");

    // The settings' working folder, made on the first file asked for in it.
    testing::TempInstall install(false);
    const QString file = install.settings().workFile("Comp_Margin.XLS");
    EXPECT_EQ(Rights(QFileInfo(file).absolutePath()), "rwx------");
}

// A private file replaces the earlier one, open to others or not, as a new file the owner's
// alone: a reader that opened the earlier file never sees the new text.
TEST(OwnerOnly, AFileIsMadeAnewForTheOwnerAndNoEarlierReaderSeesItsText) {
    PermissiveUmask umask;
    QTemporaryDir dir;
    const QString path = dir.filePath("bk.log");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly, kShared));
    old.write("old text\n");
    old.close();
    // Another user's reader, opened while the file was open to others.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ReplacingFile f(path, NewFileRights::OwnerOnly);
    ASSERT_TRUE(f.open()) << f.errorString().toStdString();
    ASSERT_TRUE(f.write("secret\n"));
    ASSERT_TRUE(f.commit()) << f.errorString().toStdString();
    EXPECT_EQ(Rights(path), "rw-------");
    EXPECT_EQ(reader.readAll(), "old text\n");
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "secret\n");
}

// Whatever stands at an export's name, the new file replaces the name, and nothing the name
// pointed to is written; a file not committed leaves the target and the folder as they were.
TEST(ReplacingFile, ReplacesTheNameAndNeverWritesThroughALink) {
    PermissiveUmask umask;
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    auto writeFile = [](const QString& path, const QByteArray& bytes,
                        QFileDevice::Permissions rights) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate, rights));
        f.write(bytes);
    };
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    auto leftBehind = [&dir] {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(".export.txt.");
    };
    enum class Standing { Nothing, PlainFile, OthersFile, LinkToFile, DanglingLink, Folder };
    const struct {
        Standing standing;
        bool commit;
        bool written;        // the target holds the new text
        const char* rights;  // of the target afterwards, when written
    } cases[] = {
        {Standing::Nothing, true, true, "rw-rw-rw-"},
        {Standing::PlainFile, true, true, "rw-r-----"},  // the file's own rights are kept
        // Another user's file open to all in a shared folder passes none of its rights on.
        {Standing::OthersFile, true, true, "rw-rw-rw-"},
        {Standing::LinkToFile, true, true, "rw-rw-rw-"},
        {Standing::DanglingLink, true, true, "rw-rw-rw-"},
        {Standing::Folder, true, false, nullptr},
        {Standing::PlainFile, false, false, nullptr},
        {Standing::LinkToFile, false, false, nullptr},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(int(c.standing)) + (c.commit ? " commit" : "");
        const QString target = dir.filePath("export.txt");
        QFile::remove(target);
        QDir(target).removeRecursively();
        writeFile(victim, "victim's text", kShared);
        switch (c.standing) {
            case Standing::Nothing:
                break;
            case Standing::PlainFile:
                writeFile(target, "old export", kOwnerOnlyFile | QFileDevice::ReadGroup);
                break;
            case Standing::OthersFile:
                writeFile(target, "old export", QFileDevice::Permissions(0x7777));
                if (::chown(QFile::encodeName(target).constData(), 12345, 12345) != 0) {
                    std::printf("[ SKIPPED  ] another user's file needs root\n");
                    continue;
                }
                break;
            case Standing::LinkToFile:
                ASSERT_TRUE(QFile::link(victim, target));
                break;
            case Standing::DanglingLink:
                ASSERT_TRUE(QFile::link(dir.filePath("planted"), target));
                break;
            case Standing::Folder:
                ASSERT_TRUE(QDir().mkdir(target));
                break;
        }
        {
            ReplacingFile out(target);
            ASSERT_TRUE(out.open()) << label << out.errorString().toStdString();
            ASSERT_TRUE(out.write("new export\r\n")) << label;
            if (c.commit) {
                EXPECT_EQ(out.commit(), c.written) << label;
                if (!c.written) {
                    EXPECT_FALSE(out.errorString().isEmpty()) << label;
                }
            }
        }
        EXPECT_EQ(read(victim), "victim's text") << label;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("planted"))) << label;
        // No new file is left behind, and the target's name holds a plain file once written.
        EXPECT_EQ(leftBehind(), QStringList()) << label;
        if (c.written) {
            EXPECT_EQ(read(target), "new export\r\n") << label;
            EXPECT_FALSE(QFileInfo(target).isSymLink()) << label;
            EXPECT_EQ(Rights(target), c.rights) << label;
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, ::geteuid()) << label;
        } else if (c.standing == Standing::PlainFile) {
            EXPECT_EQ(read(target), "old export") << label;
        } else if (c.standing == Standing::LinkToFile) {
            EXPECT_EQ(QFileInfo(target).symLinkTarget(), victim) << label;
        }
    }

    // A folder that cannot be written in: refused at the start, with the reason.
    ReplacingFile nowhere(dir.filePath("no such folder/export.txt"));
    EXPECT_FALSE(nowhere.open());
    EXPECT_FALSE(nowhere.errorString().isEmpty());
}

// In a folder others may write, the new file's name can be taken over while it is written: a
// link or a file of another put there is never written through, nor put at the target.
TEST(ReplacingFile, ANewFileSwappedWhileWrittenIsNeitherWrittenThroughNorPutInPlace) {
    QTemporaryDir dir;
    const QString target = dir.filePath("report.txt");
    const QString victim = dir.filePath("victim");
    for (const bool asLink : {true, false}) {
        SCOPED_TRACE(asLink ? "link" : "file");
        for (const QString& path : {target, victim}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(path == target ? "old report" : "victim's text");
        }
        ReplacingFile out(target);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write("first half\n"));
        const QString fresh = dir.filePath(out.newFileName());
        ASSERT_TRUE(QFile::remove(fresh));
        ASSERT_TRUE(asLink ? QFile::link(victim, fresh) : QFile::copy(victim, fresh));
        out.device()->write("second half\n");
        EXPECT_FALSE(out.commit());
        EXPECT_TRUE(out.errorString().contains("was replaced or removed by another program"))
            << out.errorString().toStdString();
        QFile v(victim), t(target);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly) && t.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), "victim's text");
        EXPECT_EQ(t.readAll(), "old report");
        EXPECT_FALSE(QFileInfo(target).isSymLink());
    }
}

// A full disk is said as such, with the folder and its free space; the target stays as it was.
TEST(ReplacingFile, AFullDiskNamesTheFolderAndItsFreeSpace) {
    QTemporaryDir mountPoint;
    testing::TinyDisk disk(mountPoint.path(), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "no disk of its own: " << disk.error().toStdString();
    const QString target = mountPoint.filePath("big.txt");
    ReplacingFile out(target);
    ASSERT_TRUE(out.open()) << out.errorString().toStdString();
    const QByteArray block(16 * 1024, 'x');
    bool written = true;
    for (int i = 0; i < 16 && written; ++i) written = out.write(block);
    EXPECT_FALSE(written && out.commit());
    EXPECT_TRUE(
        out.errorString().contains("The disk of the folder " + mountPoint.path() + " is full ("))
        << out.errorString().toStdString();
    EXPECT_TRUE(out.errorString().contains(" free): make room on it and try again."));
    EXPECT_EQ(QDir(mountPoint.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
}  // namespace tv
