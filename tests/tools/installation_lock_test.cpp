// One program per installation, with real processes: a second start while a driver holds the
// installation ends at once with the holder's process id, changing nothing; a holder killed
// outright leaves nothing behind; the helpers that rebuild the data wait, the operator tool
// does not.

#include "installation_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>

#include "drive_run.h"
#include "login.h"
#include "temp_install.h"

namespace tv {
namespace {

// A driver that holds the installation, waiting, until it is killed (SIGKILL, as a crash).
class Holder {
  public:
    explicit Holder(const QString& configFile) {
        process_.start(DRIVE_PROGRAM, {"--config", configFile, "sql:SELECT 'held'", "wait:600000"});
        // The lock is taken before the first step runs.
        QString out;
        while (!out.contains("ROW\theld") && process_.waitForReadyRead(30000))
            out += QString::fromUtf8(process_.readAllStandardOutput());
        holding_ = out.contains("ROW\theld");
    }
    ~Holder() { kill(); }
    bool holding() const { return holding_; }
    qint64 pid() const { return process_.processId(); }
    void kill() {
        process_.kill();
        process_.waitForFinished(30000);
    }

  private:
    QProcess process_;
    bool holding_ = false;
};

// The installation's files, each with its size and last change.
QStringList fileStamps(const QString& folder) {
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        out << QStringLiteral("%1 %2 %3")
                   .arg(f.fileName())
                   .arg(f.size())
                   .arg(f.lastModified().toMSecsSinceEpoch());
    return out;
}

// An installation a driver holds; `before` are its files as they were once it held it.
class InstallationLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(first.holding());
        before = fileStamps(install.dataFolder());
    }
    // How a second start names the holder.
    QString holderText() const {
        return QStringLiteral("as process id %1 (teravolk-drive)").arg(first.pid());
    }

    testing::TempInstall install;
    const QString config = install.configFile();
    Holder first{config};
    QStringList before;
};

TEST_F(InstallationLockTest, SecondStartEndsAtOnceAndAKilledHolderLeavesNothingBehind) {
    const testing::DriveRun second = testing::RunDrive(
        DRIVE_PROGRAM, config,
        {"sql:INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2024-01-26')", "open:Main"});
    EXPECT_EQ(second.exitCode, 2);
    ASSERT_EQ(second.lines.size(), 2) << second.lines.join('\n').toStdString();
    EXPECT_TRUE(
        second.lines[0].startsWith("MESSAGE\tTERAVOLK\tTERAVOLK is already running on "
                                   "this installation"))
        << second.lines[0].toStdString();
    EXPECT_TRUE(second.lines[0].contains(holderText())) << second.lines[0].toStdString();
    EXPECT_EQ(second.lines[1], "END\tstart-up failed");
    EXPECT_EQ(fileStamps(install.dataFolder()), before);

    first.kill();
    EXPECT_EQ(
        testing::RunDrive(DRIVE_PROGRAM, config, {"sql:SELECT COUNT(*) FROM SYSADM.HOLIDAY"}).lines,
        QStringList{"ROW\t0"});
}

TEST_F(InstallationLockTest, DataRebuildsAreRefusedBesideTheProgramButOperatorsAreKept) {
    for (const QStringList& args :
         {QStringList{"--demo-day"},
          QStringList{"--company", "X", "--user", "U", "--password", "P", "--demo"}}) {
        const testing::ProgramRun r =
            testing::RunProgram(INIT_PROGRAM, QStringList{"--config", config} + args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("already running on this installation") &&
                    r.err.contains(holderText()))
            << r.err.toStdString();
    }
    EXPECT_EQ(fileStamps(install.dataFolder()), before);

    const testing::ProgramRun added = testing::RunProgram(
        INIT_PROGRAM, {"--config", config, "--add-user", "alice", "--password", "Wonder"});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(CheckLogin(install.db(), "ALICE", "WONDER"));

    first.kill();
    const testing::ProgramRun demoDay =
        testing::RunProgram(INIT_PROGRAM, {"--config", config, "--demo-day"});
    EXPECT_EQ(demoDay.exitCode, 0) << demoDay.err.toStdString();
}

// The lock holds on the folder: whatever is done to the lock file while the first program runs,
// a second start is refused.
TEST_F(InstallationLockTest, ASecondStartIsRefusedHoweverTheLockFileIsTamperedWith) {
    const QString file = InstallationLock::lockFile(install.dataFolder());
    const struct {
        const char* tamper;
        std::function<bool()> act;
    } cases[] = {
        {"renamed", [&] { return QFile::rename(file, file + ".old"); }},
        {"replaced",
         [&] {
             QFile f(file);
             return f.open(QIODevice::WriteOnly) && f.write("not a process id\n") > 0;
         }},
        {"removed", [&] { return QFile::remove(file); }},
        // Never opened to be waited on: a second start is refused at once, not hung.
        {"a FIFO in its place",
         [&] { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tamper);
        ASSERT_TRUE(c.act());
        const testing::DriveRun second =
            testing::RunDrive(DRIVE_PROGRAM, config,
                              {"sql:INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2024-01-26')"});
        EXPECT_EQ(second.exitCode, 2);
        EXPECT_TRUE(second.lines.value(0).startsWith(
            "MESSAGE\tTERAVOLK\tTERAVOLK is already running on this installation"))
            << second.lines.join('\n').toStdString();
    }
    first.kill();
    EXPECT_EQ(
        testing::RunDrive(DRIVE_PROGRAM, config, {"sql:SELECT COUNT(*) FROM SYSADM.HOLIDAY"}).lines,
        QStringList{"ROW\t0"});
}

}  // namespace
}  // namespace tv
