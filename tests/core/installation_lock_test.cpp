#include "installation_lock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tv
