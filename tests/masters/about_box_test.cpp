#include "about_box.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "drive_run.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(AboutBox, ShowsTheCompanyAndSaysWhenNoSystemInformationProgramIsSet) {
    testing::TempInstall install;
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"open:frmAbout", "caption", "get:lblTitle", "get:lblVersion", "get:Label2",
         "get:cmdSysInfo", "click:cmdSysInfo", "key:cmdOK={ESC}", "open:frmAbout", "caption"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines,
              (QStringList{"CAPTION\tAbout Vellodo", "VALUE\tlblTitle\tTarquen",
                           "VALUE\tlblVersion\tVersion- (1.0.1)", "VALUE\tLabel2\tTEST BROKING",
                           "VALUE\tcmdSysInfo\t&System Info...",
                           "MESSAGE\tTERAVOLK\tSystem Information Is Unavailable At "
                           "This Time",
                           "CAPTION\tAbout Vellodo"}));
}

TEST(AboutBox, TheConfiguredProgramMustBeAnExistingAbsoluteFile) {
    testing::TempInstall install;
    const QString marker = QDir(install.root()).filePath("marker two");
    const struct {
        QString setting;
        bool found;
    } cases[] = {
        {"", false},
        {"touch " + marker, false},  // not absolute: no search along PATH
        {"/no/such/program", false},
        {"/usr/bin/touch \"" + marker + "\"", true},
    };
    for (const auto& c : cases) {
        install.settings().setValue("programs/system_info", c.setting);
        const auto program = SysInfoProgramOf(install.settings());
        EXPECT_EQ(program.has_value(), c.found) << c.setting.toStdString();
        if (program) {
            EXPECT_EQ(program->program, "/usr/bin/touch");
            EXPECT_EQ(program->arguments, QStringList{marker});
        }
    }
}

TEST(AboutBox, SystemInfoStartsTheConfiguredProgramWithoutAShell) {
    testing::TempInstall install;
    const QString marker = QDir(install.root()).filePath("started;echo x");
    install.settings().setValue("programs/system_info", "/usr/bin/touch \"" + marker + "\"");
    const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                                                  {"open:frmAbout", "click:cmdSysInfo"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.lines.isEmpty()) << r.lines.join('\n').toStdString();
    // The program runs detached: wait a bounded time for its file.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
}

// The settings file replaced or opened to others after the program read it: the program it
// names is not run, and the operator is told which file was refused.
TEST(AboutBox, SystemInfoRunsNothingFromASettingsFileOthersMayChange) {
    testing::TempInstall install;
    const QString marker = QDir(install.root()).filePath("started");
    install.settings().setValue("programs/system_info", "/usr/bin/touch \"" + marker + "\"");
    ASSERT_TRUE(SysInfoProgramOf(install.settings()).has_value());
    ASSERT_TRUE(QFile::setPermissions(install.configFile(), QFileDevice::ReadOwner |
                                                                QFileDevice::WriteOwner |
                                                                QFileDevice::WriteGroup));
    ScriptedInteraction ui;
    EXPECT_FALSE(StartSysInfo(install.settings(), ui));
    const QStringList shown = ui.messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\tThe settings file " + install.configFile() +
                                    " can be changed by other users"))
        << shown[0].toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

// A program in a folder others may write could be anyone's: it is not run, and named.
TEST(AboutBox, SystemInfoRunsNoProgramThatOthersMayReplace) {
    testing::TempInstall install;
    const QString open = QDir(install.root()).filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    const QString program = open + "/info";
    ASSERT_TRUE(QFile::copy("/usr/bin/touch", program));
    const QString marker = QDir(install.root()).filePath("started");
    install.settings().setValue("programs/system_info", program + " \"" + marker + "\"");
    ScriptedInteraction ui;
    EXPECT_FALSE(StartSysInfo(install.settings(), ui));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tThe folder " + open + " of the program " +
                                         program + " can be changed by other users; the program "
                                         "is not run."});
    EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
}  // namespace tv
