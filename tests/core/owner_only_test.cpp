#include "owner_only.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "file_rights.h"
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
    EXPECT_EQ(Rights(work), "rwx------");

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

    QFile f(path);
    ASSERT_TRUE(CreateOwnerOnlyFile(f, QIODevice::Text)) << f.errorString().toStdString();
    f.write("secret\n");
    f.close();
    EXPECT_EQ(Rights(path), "rw-------");
    EXPECT_EQ(reader.readAll(), "old text\n");
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "secret\n");

    // A folder in the file's place: refused with the reason.
    ASSERT_TRUE(QDir().mkdir(dir.filePath("taken")));
    QFile taken(dir.filePath("taken"));
    EXPECT_FALSE(CreateOwnerOnlyFile(taken));
    EXPECT_FALSE(taken.errorString().isEmpty());
}

}  // namespace
}  // namespace tv
