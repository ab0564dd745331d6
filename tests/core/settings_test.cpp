#include "settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "file_rights.h"
#include "temp_install.h"

namespace tv {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions rights(const QString& path) {
    // The owner's and everyone else's rights, without Qt's "current user" copies.
    return QFile::permissions(path) & (kOwnerOnly | QFileDevice::ExeOwner | kOthers);
}

TEST(InstallationSettings, TheSecretsAreTheOwnersAlone) {
    QTemporaryDir dir;
    const QString file = dir.filePath("conf/teravolk.ini");
    ::testing::internal::CaptureStderr();
    InstallationSettings settings(file);
    EXPECT_EQ(rights(file), kOwnerOnly);
    settings.setValue("secrets/drop_tables_code", "K3y");
    EXPECT_EQ(rights(file), kOwnerOnly);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Found readable by others: narrowed, on reading and on writing back, and said once.
    for (int round = 0; round < 2; ++round) {
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(QFile::setPermissions(
            file, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        InstallationSettings again(file);
        EXPECT_EQ(rights(file), kOwnerOnly);
        ASSERT_TRUE(QFile::setPermissions(file, kOwnerOnly | QFileDevice::ReadOther));
        again.setValue("secrets/drop_tables_code", "K4y");
        EXPECT_EQ(rights(file), kOwnerOnly);
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("secrets/drop_tables_code"), "K4y");
        const std::string told = ::testing::internal::GetCapturedStderr();
        if (round == 0)
            EXPECT_EQ(told, "teravolk: the settings file " + file.toStdString() +
                                " could be read by other users; it is now readable and writable by "
                                "its owner only.\n");
        else
            EXPECT_EQ(told, "");
    }
}

TEST(InstallationSettings, MadeUnderAnOpenUmaskItsFoldersAreTheOwnersAlone) {
    testing::PermissiveUmask umask;
    QTemporaryDir dir;
    ::testing::internal::CaptureStderr();
    InstallationSettings settings(dir.filePath("config/teravolk/teravolk.ini"));
    ::testing::internal::GetCapturedStderr();
    for (const char* folder : {"config", "config/teravolk"})
        EXPECT_EQ(testing::Rights(dir.filePath(folder)), "rwx------") << folder;
    EXPECT_EQ(testing::Rights(settings.file()), "rw-------");
}

// What a settings file must be before anything it names is opened or run; a refused one is
// named in the message and left as it stands.
TEST(InstallationSettings, RefusesWhatIsNotTheOperatorsOwnSettingsFile) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.ini");
    InstallationSettings made(good);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup));
    const QString dangling = dir.filePath("dangling.ini");
    ASSERT_TRUE(QFile::link(dir.filePath("planted.ini"), dangling));
    auto copyWithRights = [&](const char* name, QFileDevice::Permissions p) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(good, path));
        EXPECT_TRUE(QFile::setPermissions(path, p));
        return path;
    };
    const QString groupWritable = copyWithRights("group.ini", kOwnerOnly | QFileDevice::WriteGroup);
    const QString otherWritable = copyWithRights("other.ini", kOwnerOnly | QFileDevice::WriteOther);
    const QString foreign = copyWithRights("foreign.ini", kOwnerOnly);
    const bool canGiveAway = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

    using M = InstallationSettings::Missing;
    const struct {
        QString path;
        M missing;
        const char* says;
    } cases[] = {
        {dir.filePath("typo.ini"), M::Refuse, "does not exist"},
        {dir.filePath("none/typo.ini"), M::Refuse, "does not exist"},
        {folder, M::Refuse, "is a folder"},
        {folder, M::Create, "is a folder"},
        {dangling, M::Create, "does not exist"},
        {groupWritable, M::Refuse, "can be changed by other users"},
        {otherWritable, M::Create, "can be changed by other users"},
        {foreign, M::Refuse, "belongs to another user"},
    };
    for (const auto& c : cases) {
        if (c.path == foreign && !canGiveAway) continue;  // only root can give a file away
        const QFileDevice::Permissions rights = QFile::permissions(c.path);
        try {
            InstallationSettings refused(c.path, c.missing);
            ADD_FAILURE() << "used: " << c.path.toStdString();
        } catch (const SettingsError& e) {
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        EXPECT_EQ(QFile::permissions(c.path), rights) << c.path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("typo.ini")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("planted.ini")));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // forRun: a named file must exist; without one the default file is made on first start.
    EXPECT_THROW(InstallationSettings::forRun(dir.filePath("typo.ini")), SettingsError);
    EXPECT_EQ(InstallationSettings::forRun(good).file(), good);
    // A file that turns writable by others after it was read is refused when it is checked again.
    EXPECT_EQ(made.refusal(), "");
    ASSERT_TRUE(QFile::setPermissions(good, kOwnerOnly | QFileDevice::WriteOther));
    EXPECT_TRUE(made.refusal().contains("can be changed by other users"));
}

TEST(InstallationSettings, TheDataSourceFolderIsTheOwnersAlone) {
    testing::TempInstall install;
    EXPECT_EQ(rights(install.dataFolder()), kOwnerOnly | QFileDevice::ExeOwner);
}

TEST(InstallationSettings, QueryTimeLimit) {
    testing::TempInstall install(false);
    struct Case {
        const char* value;
        double seconds;
    } cases[] = {{nullptr, 60}, {"0.25", 0.25}, {"5", 5}, {"0", 60}, {"-3", 60}, {"soon", 60}};
    for (const Case& c : cases) {
        if (c.value) install.settings().setValue("query/time_limit_seconds", c.value);
        EXPECT_EQ(install.settings().queryTimeLimitSeconds(), c.seconds)
            << (c.value ? c.value : "");
    }
}

}  // namespace
}  // namespace tv
