#include "settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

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
