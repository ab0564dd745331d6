#include "database_backup.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include "database.h"
#include "file_rights.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A value read from a backup file opened as a database of its own.
QString valueIn(const QString& file, const QString& sql) {
    const QString name = QUuid::createUuid().toString();
    QString value;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", name);
        copy.setDatabaseName(file);
        if (copy.open()) {
            QSqlQuery q(copy);
            if (q.exec(sql) && q.next()) value = q.value(0).toString();
        }
        copy.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

class DatabaseBackupTest : public ::testing::Test {
  protected:
    DatabaseBackupTest() : folder(dir.path() + "/back up") { QDir().mkpath(folder); }
    Database& db() { return install.db(); }

    testing::TempInstall install;
    ScriptedInteraction ui;
    QTemporaryDir dir;
    QString folder;
};

TEST_F(DatabaseBackupTest, CopiesBothSchemasWithTheLatestWrites) {
    db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE) VALUES ('JUST_NOW')");
    db().exec("INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (SYMBOL) VALUES ('USDINR')");
    ASSERT_TRUE(StartBackup(db(), ui, folder + "/", "day 1"));
    EXPECT_TRUE(ui.events().isEmpty()) << ui.events().join('\n').toStdString();

    const BackupFiles f = BackupFilesFor(folder, "day 1");
    EXPECT_EQ(f.sysadmDump, folder + "/day 1.dat");
    EXPECT_EQ(valueIn(f.sysadmDump, "SELECT PAR_CODE FROM PARTYMST"), "JUST_NOW");
    EXPECT_EQ(valueIn(f.systemDump, "SELECT SYMBOL FROM \"CUREPCAT$_PARAM_FILE\""), "USDINR");

    const QStringList log = readLines(f.sysadmLog);
    EXPECT_TRUE(log.contains("table PARTYMST: 1 rows")) << log.join('\n').toStdString();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith("Backup completed successfully")) << log.last().toStdString();
    const QStringList systemLog = readLines(f.systemLog);
    EXPECT_TRUE(systemLog.contains("table CUREPCAT$_PARAM_FILE: 1 rows"));

    // Start again: the same files, replaced by the newer copy.
    db().exec("DELETE FROM SYSADM.PARTYMST");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "day 1"));
    EXPECT_EQ(valueIn(f.sysadmDump, "SELECT COUNT(*) FROM PARTYMST"), "0");
}

// The dumps hold every client and the operators' password hashes: they and their logs are the
// owner's alone, made so under any umask, also where an earlier backup was open to others.
TEST_F(DatabaseBackupTest, DumpsAndLogsAreTheOwnersAlone) {
    testing::PermissiveUmask umask;
    const BackupFiles f = BackupFilesFor(folder, "bk");
    for (const QString& earlier : {f.sysadmDump, f.sysadmLog}) {
        QFile old(earlier);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadGroup | QFile::ReadOther));
    }
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk")) << ui.events().join('\n').toStdString();
    for (const QString& file : {f.systemDump, f.systemLog, f.sysadmDump, f.sysadmLog})
        EXPECT_EQ(testing::Rights(file), "rw-------") << file.toStdString();
    EXPECT_EQ(valueIn(f.sysadmDump, "SELECT COUNT(*) FROM USERFILE"), "1");
}

TEST_F(DatabaseBackupTest, MissingFolderStartsNothing) {
    for (const QString& bad : {QString(), dir.path() + "/none"}) {
        ui.takeEvents();
        EXPECT_FALSE(StartBackup(db(), ui, bad, "x"));
        EXPECT_EQ(ui.messages(),
                  QStringList{"MESSAGE\tInformation\tSpecified Path Does not Exist"});
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DatabaseBackupTest, AFailureIsShownAndLogged) {
    // A folder standing where the schema dump must go cannot be replaced by the copy.
    QDir().mkpath(folder + "/full.dat");
    EXPECT_FALSE(StartBackup(db(), ui, folder, "full"));
    const QStringList shown = ui.messages();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\tBackup of SYSADM into"))
        << shown[0].toStdString();
    const QStringList log = readLines(folder + "/full.log");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith("Backup failed: ")) << log.last().toStdString();
    // The other schema's copy stands.
    EXPECT_TRUE(readLines(folder + "/full_1.log").last().startsWith("Backup completed"));
    EXPECT_FALSE(QFile::exists(folder + "/full.dat.part"));
}

TEST_F(DatabaseBackupTest, ViewLogStartsTheViewerWithTheLogsPath) {
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir bin;
    const QString seen = bin.path() + "/seen.txt";
    {
        QFile script(bin.path() + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1.tmp' && mv '%1.tmp' "
                             "'%1'\n")
                         .arg(seen)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);

    EXPECT_FALSE(ViewBackupLog(ui, folder, "day 1"));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tInformation\tSpecified File Does not Exist"});

    ASSERT_TRUE(StartBackup(db(), ui, folder, "day 1"));
    ui.takeEvents();
    EXPECT_TRUE(ViewBackupLog(ui, folder, "day 1"));
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(seen) && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_EQ(readLines(seen), QStringList{"1|" + folder + "/day 1.log"});

    // No viewer on PATH: said so.
    qputenv("PATH", QByteArray("/nonexistent"));
    EXPECT_FALSE(ViewBackupLog(ui, folder, "day 1"));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tCannot start xdg-open to show the log " +
                                         folder + "/day 1.log."});
    qputenv("PATH", oldPath);
}

}  // namespace
}  // namespace tv
