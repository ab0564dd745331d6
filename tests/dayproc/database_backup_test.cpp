#include "database_backup.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>

#include "database.h"
#include "feed_context.h"
#include "file_rights.h"
#include "interaction.h"
#include "small_disk.h"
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

void MarkBoth(Database& db, const QString& mark) {
    db.exec("DELETE FROM SYSADM.PARTYMST");
    db.exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE) VALUES (?)", {mark});
    db.exec("DELETE FROM SYSTEM.CUREPCAT$_PARAM_FILE");
    db.exec("INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (SYMBOL) VALUES (?)", {mark});
}

// The marks of a backup's two dumps, "SYSADM's/SYSTEM's" ("-" for none).
QString PairIn(const BackupFiles& f) {
    auto shown = [](const QString& v) { return v.isEmpty() ? QString("-") : v; };
    return shown(valueIn(f.sysadmDump, "SELECT PAR_CODE FROM PARTYMST")) + "/" +
           shown(valueIn(f.systemDump, "SELECT SYMBOL FROM \"CUREPCAT$_PARAM_FILE\""));
}

// The bytes of each of a backup's four files, "-" for one not there.
QList<QByteArray> BytesOf(const BackupFiles& f) {
    QList<QByteArray> bytes;
    for (const QString& path : {f.systemDump, f.sysadmDump, f.systemLog, f.sysadmLog}) {
        QFile file(path);
        bytes << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("-"));
    }
    return bytes;
}

// Every entry of a folder, hidden ones too.
QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A statement run as written, past the Oracle dialect: for fixtures the dialect has no form for.
void RunRaw(Database& db, const QString& sql) {
    QSqlQuery q(db.connection());
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

class DatabaseBackupTest : public ::testing::Test {
  protected:
    DatabaseBackupTest() : folder(dir.path() + "/back up") { QDir().mkpath(folder); }
    Database& db() { return install.db(); }
    // Marks both schemas with `mark`.
    void mark(const QString& mark) { MarkBoth(db(), mark); }
    QString pairIn(const QString& name) const { return PairIn(BackupFilesFor(folder, name)); }
    QStringList entries() const { return EntriesOf(folder); }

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

// A failure of either copy is shown and logged, and neither dump of the earlier backup is replaced:
// the two stay one backup.
TEST_F(DatabaseBackupTest, AFailureIsShownAndLoggedAndTheEarlierPairStands) {
    mark("OLD");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "full"));
    mark("NEW");
    // A folder standing where the schema dump must go cannot be replaced by the copy.
    ASSERT_TRUE(QFile::remove(folder + "/full.dat"));
    QDir().mkpath(folder + "/full.dat");
    EXPECT_FALSE(StartBackup(db(), ui, folder, "full"));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tBackup of SYSADM into " + folder +
                                         "/full.dat failed: a folder stands at its name"});
    const QStringList log = readLines(folder + "/full.log");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), "Backup failed: a folder stands at its name");
    EXPECT_EQ(readLines(folder + "/full_1.log").last(),
              "Backup failed: the copy of SYSADM failed, and this copy is not kept without it.");
    EXPECT_EQ(pairIn("full"), "-/OLD");
    EXPECT_EQ(entries(), QStringList({"full.dat", "full.log", "full_1.dat", "full_1.log"}));
}

// The four new files go in place together or not at all: one that cannot go (a folder at its
// name, looked at before any moves; its new file swapped by another program before it, or after
// others went) leaves the earlier pair and logs byte for byte, and says why; the next backup
// clears away what was left.
TEST_F(DatabaseBackupTest, ARefusedMoveLeavesTheEarlierPairAndLogs) {
    // Another program's copy in place of the new file of `prefix`, once at `at`.
    auto swapNewFile = [this](const char* prefix) {
        for (const QString& e : entries())
            if (e.startsWith(prefix)) {
                const QString path = folder + "/" + e;
                if (!QFile::copy(path, path + ".copy") || !QFile::remove(path) ||
                    !QFile::rename(path + ".copy", path))
                    ADD_FAILURE() << "cannot swap " << e.toStdString();
            }
    };
    const struct {
        const char* name;
        BackupStep at;
        const char* prefix;  // the new file swapped; none: a folder stands at bk_1.log
        const char* why;
    } cases[] = {
        {"a folder at a name", BackupStep::AllWritten, nullptr, "a folder stands at "},
        {"swapped before any moved", BackupStep::AllWritten, ".bk.dat.", "was replaced"},
        {"swapped after one moved", BackupStep::SystemDumpInPlace, ".bk.dat.", "was replaced"},
        {"swapped after three moved", BackupStep::SysadmDumpInPlace, ".bk.log.", "was replaced"},
    };
    const BackupFiles f = BackupFilesFor(folder, "bk");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        mark("OLD");
        ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
        if (!c.prefix) {
            ASSERT_TRUE(QFile::remove(f.systemLog));
            ASSERT_TRUE(QDir().mkdir(f.systemLog));
        }
        const QList<QByteArray> before = BytesOf(f);
        mark("NEW");
        ui.takeEvents();
        SetBackupStepHook([&](BackupStep step) {
            if (step == c.at && c.prefix) swapNewFile(c.prefix);
        });
        EXPECT_FALSE(StartBackup(db(), ui, folder, "bk"));
        SetBackupStepHook({});
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(
            ui.messages()[0].startsWith("MESSAGE\tError\tBackup into " + folder + " failed: ") &&
            ui.messages()[0].contains(c.why))
            << ui.messages()[0].toStdString();
        EXPECT_EQ(BytesOf(f), before);
        EXPECT_EQ(pairIn("bk"), "OLD/OLD");
        EXPECT_FALSE(entries().contains(".bk.backup"));
        if (!c.prefix) continue;
        ui.takeEvents();
        ASSERT_TRUE(StartBackup(db(), ui, folder, "bk")) << ui.events().join('\n').toStdString();
        EXPECT_EQ(pairIn("bk"), "NEW/NEW");
        EXPECT_EQ(entries(), QStringList({"bk.dat", "bk.log", "bk_1.dat", "bk_1.log"}));
    }
}

// A backup started while the online trade import holds its transaction open (the import
// answers between its lines) is refused in the program's words, and changes nothing.
TEST_F(DatabaseBackupTest, ABackupDuringTheOnlineImportIsRefused) {
    mark("OLD");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
    const BackupFiles f = BackupFilesFor(folder, "bk");
    const QList<QByteArray> before = BytesOf(f);
    ui.takeEvents();
    {
        const Database::NamedWork work(db(), "the online trade import");
        Transaction import(db());
        db().exec("DELETE FROM SYSADM.PARTYMST");
        const EventLoopTurn turn;
        EXPECT_FALSE(StartBackup(db(), ui, folder, "bk"));
    }
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tNothing was changed: the online trade "
                                         "import is running. Try again once it has ended."});
    EXPECT_EQ(BytesOf(f), before);
    EXPECT_EQ(entries(), QStringList({"bk.dat", "bk.log", "bk_1.dat", "bk_1.log"}));
}

// The copy goes in steps, `yield` called before each, while the program's own connection
// (another window's save) and another program (the live-rate writer) write both schemas at every
// turn: the backup ends, each copy is whole and holds its schema as it stood when the backup
// began, and what was written meanwhile stays in the database.
TEST_F(DatabaseBackupTest, CopiesInStepsTheSchemasAsTheyStoodWhileOthersWrite) {
    // Some 2,500 pages: several steps.
    RunRaw(db(), "CREATE TABLE SYSADM.BULK (ID NUMBER, TXT VARCHAR2(500))");
    RunRaw(db(),
           "INSERT INTO SYSADM.BULK WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM "
           "N WHERE I < 20000) SELECT I, printf('%0400d', I) FROM N");
    mark("OLD");
    Database other(install.dataFolder());
    int turns = 0;
    const bool made = StartBackup(db(), ui, folder, "bk", [&] {
        // A copy that began again at every write would never end.
        if (++turns > 1000) throw WorkStopped{};
        db().exec("UPDATE SYSADM.PARTYMST SET PAR_CODE = ?", {QString("MINE%1").arg(turns)});
        other.exec("UPDATE SYSTEM.CUREPCAT$_PARAM_FILE SET SYMBOL = ?",
                   {QString("THEIRS%1").arg(turns)});
        other.exec("DELETE FROM SYSADM.BULK WHERE ID = ?", {turns});
    });
    ASSERT_TRUE(made) << ui.events().join('\n').toStdString();
    EXPECT_GE(turns, 5);
    EXPECT_EQ(pairIn("bk"), "OLD/OLD");
    const BackupFiles f = BackupFilesFor(folder, "bk");
    for (const QString& dump : {f.systemDump, f.sysadmDump})
        EXPECT_EQ(valueIn(dump, "PRAGMA integrity_check"), "ok") << dump.toStdString();
    EXPECT_TRUE(readLines(f.sysadmLog).contains("table BULK: 20000 rows"));
    EXPECT_EQ(db().scalar("SELECT PAR_CODE FROM SYSADM.PARTYMST").toString(),
              QString("MINE%1").arg(turns));
    EXPECT_EQ(db().scalar("SELECT SYMBOL FROM SYSTEM.CUREPCAT$_PARAM_FILE").toString(),
              QString("THEIRS%1").arg(turns));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.BULK").toInt(), 20000 - turns);
}

// The log's row counts are taken from the pages as the copy writes them, never by reading the
// copy again: they are the rows each table holds, whatever its shape.
TEST_F(DatabaseBackupTest, TheLogCountsTheRowsOfEveryTable) {
    const QString numbers =
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ";
    const struct {
        const char* table;
        QStringList make;
    } cases[] = {
        {"T_EMPTY", {"CREATE TABLE SYSADM.T_EMPTY (A NUMBER)"}},
        {"T_ONE", {"CREATE TABLE SYSADM.T_ONE (A NUMBER)", "INSERT INTO SYSADM.T_ONE VALUES (1)"}},
        // Three levels of pages, with an index beside them.
        {"T_MANY",
         {"CREATE TABLE SYSADM.T_MANY (A NUMBER, B VARCHAR2(40))",
          "INSERT INTO SYSADM.T_MANY " + numbers.arg(60000) +
              "SELECT I, hex(randomblob(16)) FROM N",
          "CREATE INDEX SYSADM.T_MANY_B ON T_MANY (B)"}},
        // Rows longer than a page: the rest of each on pages of its own.
        {"T_LONG",
         {"CREATE TABLE SYSADM.T_LONG (A NUMBER, B BLOB)",
          "INSERT INTO SYSADM.T_LONG " + numbers.arg(300) + "SELECT I, randomblob(10000) FROM N"}},
        // A table kept as an index: its interior pages hold rows too.
        {"T_KEYED",
         {"CREATE TABLE SYSADM.T_KEYED (K VARCHAR2(40) PRIMARY KEY, V NUMBER) WITHOUT ROWID",
          "INSERT INTO SYSADM.T_KEYED " + numbers.arg(40000) +
              "SELECT hex(randomblob(16)), I FROM N"}},
        // Rows deleted: freed pages stay in the file, outside any table.
        {"T_THINNED",
         {"CREATE TABLE SYSADM.T_THINNED (A NUMBER, B VARCHAR2(200))",
          "INSERT INTO SYSADM.T_THINNED " + numbers.arg(30000) +
              "SELECT I, printf('%0150d', I) FROM N",
          "DELETE FROM SYSADM.T_THINNED WHERE A > 5000 AND A % 7 <> 0"}},
    };
    for (const auto& c : cases)
        for (const QString& sql : c.make) RunRaw(db(), sql);
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk")) << ui.events().join('\n').toStdString();
    const BackupFiles f = BackupFilesFor(folder, "bk");
    const QStringList log = readLines(f.sysadmLog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString rows = valueIn(f.sysadmDump, QString("SELECT COUNT(*) FROM %1").arg(c.table));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(log.contains(QString("table %1: %2 rows").arg(c.table, rows)))
            << rows.toStdString() << "\n"
            << log.join('\n').toStdString();
    }
}

// A backup stopped at a turn (its window closed, the program's exit) passes the stop on, says
// nothing and writes no log: the earlier pair and logs stand byte for byte, no new file and no
// record are left, no read is left open on the schemas, and the next backup goes as any.
TEST_F(DatabaseBackupTest, AStoppedBackupLeavesTheEarlierOneAsItWas) {
    mark("OLD");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
    const BackupFiles f = BackupFilesFor(folder, "bk");
    const QList<QByteArray> before = BytesOf(f);
    mark("NEW");
    db().setLockWait(200);
    for (const bool inSysadm : {false, true}) {
        SCOPED_TRACE(inSysadm ? "in the SYSADM copy" : "in the SYSTEM copy");
        ui.takeEvents();
        bool systemWritten = false;
        SetBackupStepHook([&](BackupStep step) {
            if (step == BackupStep::SystemDumpWritten) systemWritten = true;
        });
        EXPECT_THROW(StartBackup(db(), ui, folder, "bk",
                                 [&] {
                                     if (systemWritten == inSysadm) throw WorkStopped{};
                                 }),
                     WorkStopped);
        SetBackupStepHook({});
        EXPECT_EQ(systemWritten, inSysadm);
        EXPECT_TRUE(ui.events().isEmpty()) << ui.events().join('\n').toStdString();
        EXPECT_EQ(BytesOf(f), before);
        EXPECT_EQ(entries(), QStringList({"bk.dat", "bk.log", "bk_1.dat", "bk_1.log"}));
        // A read still open on a schema would keep its log from being emptied into it.
        for (const char* schema : {"SYSTEM", "SYSADM"})
            EXPECT_EQ(
                testing::QueryRows(db(), QString("PRAGMA %1.wal_checkpoint(TRUNCATE)").arg(schema))
                    .value(0)
                    .section(' ', 0, 0),
                "0")
                << schema;
    }
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk")) << ui.events().join('\n').toStdString();
    EXPECT_EQ(pairIn("bk"), "NEW/NEW");
}

// A dump whose write-out to the disk fails (an I/O error), written out while the window answers:
// the backup fails saying so, and the earlier pair stands.
TEST_F(DatabaseBackupTest, AFailedWriteOutOfADumpFailsTheBackup) {
    mark("OLD");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
    mark("NEW");
    ui.takeEvents();
    SetBackupSyncFault([] { return EIO; });
    EXPECT_FALSE(StartBackup(db(), ui, folder, "bk", [] {}));
    SetBackupSyncFault({});
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tBackup of SYSTEM into " + folder +
                                         "/bk_1.dat failed: Input/output error"});
    EXPECT_EQ(pairIn("bk"), "OLD/OLD");
    EXPECT_EQ(entries(), QStringList({"bk.dat", "bk.log", "bk_1.dat", "bk_1.log"}));
}

// The folder written out to the disk after the new pair is exchanged in fails (an I/O error):
// the operator is told, naming the folder, that the backup may not be on the disk, and the record
// stays, with the earlier files beside the pair, until a later look writes the folder out; that
// one, failing too, says so and keeps them.
TEST_F(DatabaseBackupTest, AFailedWriteOutOfTheFolderIsToldAndTheRecordKept) {
    mark("OLD");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
    mark("NEW");
    ui.takeEvents();
    bool failing = false;
    SetBackupStepHook([&](BackupStep step) {
        if (step == BackupStep::LogsInPlace) failing = true;
    });
    SetBackupSyncFault([&] { return failing ? EIO : 0; });
    EXPECT_FALSE(StartBackup(db(), ui, folder, "bk"));
    SetBackupStepHook({});
    EXPECT_EQ(ui.messages(),
              QStringList{"MESSAGE\tError\tBackup into " + folder +
                          ": the new backup is in place, but the folder " + folder +
                          " could not be written out to the disk (Input/output error): the backup "
                          "may not be on the disk. The next backup or View Log of this name "
                          "writes the folder out again."});
    EXPECT_EQ(pairIn("bk"), "NEW/NEW");
    const auto kept = [this] {
        QStringList left;
        for (const QString& e : entries())
            if (e.startsWith('.')) left << e.section('.', 0, 2);
        return left;
    };
    const QStringList keptFiles = {".bk.backup", ".bk.dat", ".bk.log", ".bk_1.dat", ".bk_1.log"};
    EXPECT_EQ(kept(), keptFiles);

    const QStringList left = FinishBackupLeftUndone(folder, "bk");
    EXPECT_EQ(left, QStringList{"The backup recorded in " + folder +
                                "/.bk.backup is in place, but the folder " + folder +
                                " could not be written out to the disk (Input/output error): it "
                                "may not be on the disk. The record is kept, and the next backup "
                                "or View Log of this name writes the folder out again."});
    EXPECT_EQ(kept(), keptFiles);

    failing = false;
    EXPECT_TRUE(FinishBackupLeftUndone(folder, "bk").isEmpty());
    SetBackupSyncFault({});
    EXPECT_EQ(entries(), QStringList({"bk.dat", "bk.log", "bk_1.dat", "bk_1.log"}));
    EXPECT_EQ(pairIn("bk"), "NEW/NEW");
}

// The folder's write-outs around the exchanges: one failing before them (the record of the pair
// not on the disk) stops the backup there, keeping the earlier pair; the last one, after the
// earlier files are removed, is told as a failure although the new pair stands.
TEST_F(DatabaseBackupTest, AFolderThatCannotBeWrittenOutAroundTheExchangesIsTold) {
    const struct {
        BackupStep armedAt;
        int failingCall;  // the folder write-out after that step that fails, from 1
        QString pair, message;
    } cases[] = {
        {BackupStep::AllWritten, 1, "OLD/OLD",
         ": its record " + folder + "/.bk.backup may not be on the disk: the folder " + folder +
             " could not be written out to the disk (Input/output error). The earlier backup "
             "stands."},
        {BackupStep::LogsInPlace, 2, "NEW/NEW",
         ": the new backup is in place, but after the earlier one was removed the folder " +
             folder +
             " could not be written out to the disk (Input/output error): its files may come "
             "back beside the backup. The next backup or View Log of this name removes them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingCall);
        mark("OLD");
        ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
        mark("NEW");
        ui.takeEvents();
        int calls = -1;
        QList<BackupStep> reachedSteps;
        SetBackupStepHook([&](BackupStep step) {
            reachedSteps << step;
            if (step == c.armedAt) calls = 0;
        });
        SetBackupSyncFault([&] { return calls >= 0 && ++calls == c.failingCall ? EIO : 0; });
        EXPECT_FALSE(StartBackup(db(), ui, folder, "bk"));
        SetBackupStepHook({});
        SetBackupSyncFault({});
        EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tBackup into " + folder +
                                             (c.pair == "OLD/OLD" ? " failed" : "") + c.message});
        EXPECT_EQ(reachedSteps.contains(BackupStep::RecordWritten), c.pair == "NEW/NEW");
        EXPECT_EQ(pairIn("bk"), c.pair);
        EXPECT_EQ(entries(), QStringList({"bk.dat", "bk.log", "bk_1.dat", "bk_1.log"}));
        EXPECT_TRUE(FinishBackupLeftUndone(folder, "bk").isEmpty());
    }
}

// A pair taken back on the way (its new file swapped by another program) while the folder cannot
// be written out to the disk: the failure says both, and the earlier pair stands.
TEST_F(DatabaseBackupTest, APairTakenBackThatCannotBeWrittenOutSaysSo) {
    mark("OLD");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
    mark("NEW");
    ui.takeEvents();
    bool failing = false;
    SetBackupStepHook([&](BackupStep step) {
        if (step != BackupStep::SystemDumpInPlace) return;
        failing = true;
        for (const QString& e : entries())
            if (e.startsWith(".bk.dat.")) {
                const QString path = folder + "/" + e;
                ASSERT_TRUE(QFile::copy(path, path + ".copy") && QFile::remove(path) &&
                            QFile::rename(path + ".copy", path));
            }
    });
    SetBackupSyncFault([&] { return failing ? EIO : 0; });
    EXPECT_FALSE(StartBackup(db(), ui, folder, "bk"));
    SetBackupStepHook({});
    SetBackupSyncFault({});
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].endsWith(
        "was replaced or removed by another program while it was written. The earlier backup is "
        "put back, but the folder " +
        folder +
        " could not be written out to the disk (Input/output error): it may not be on "
        "the disk as it stands."))
        << ui.messages()[0].toStdString();
    EXPECT_EQ(pairIn("bk"), "OLD/OLD");
    EXPECT_FALSE(entries().contains(".bk.backup"));
}

// A stand-in viewer in a folder of the operator's own: it writes down what it was handed.
class StandInViewer {
  public:
    StandInViewer() {
        QFile script(program());
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QString("#!/bin/sh\n{ printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$PATH\"; cat \"$1\"; } > "
                    "'%1.tmp' && mv '%1.tmp' '%1'\n")
                .arg(seen())
                .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetBackupLogViewer(program());
    }
    ~StandInViewer() { SetBackupLogViewer("/usr/bin/xdg-open"); }
    QString program() const { return bin.path() + "/xdg-open"; }
    QString seen() const { return bin.path() + "/seen.txt"; }
    // What the viewer was handed, once it has run.
    QStringList handed() const {
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(seen()) && !deadline.hasExpired()) QThread::msleep(20);
        return readLines(seen());
    }

    QTemporaryDir bin;
};

// View Log hands the checked viewer a copy of the log, the operator's alone, never the log's
// name; a viewer named xdg-open earlier on PATH (or in the current folder) is never run.
TEST_F(DatabaseBackupTest, ViewLogShowsTheLogWithTheCheckedViewer) {
    StandInViewer viewer;
    QTemporaryDir planted;
    const QString plantedSeen = planted.path() + "/ran";
    {
        QFile other(planted.path() + "/xdg-open");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(QString("#!/bin/sh\ntouch '%1'\n").arg(plantedSeen).toUtf8());
        other.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", planted.path().toUtf8() + ":.:" + oldPath);

    EXPECT_FALSE(ViewBackupLog(ui, folder, "day 1"));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tInformation\tSpecified File Does not Exist"});

    ASSERT_TRUE(StartBackup(db(), ui, folder, "day 1"));
    ui.takeEvents();
    EXPECT_TRUE(ViewBackupLog(ui, folder, "day 1"));
    EXPECT_TRUE(ui.events().isEmpty()) << ui.events().join('\n').toStdString();
    const QStringList handed = viewer.handed();
    ASSERT_FALSE(handed.isEmpty());
    const QString copy = handed[0].section('|', 1, 1);
    EXPECT_TRUE(handed[0].startsWith("1|") && copy.endsWith("/day 1.log") &&
                !copy.startsWith(folder))
        << handed[0].toStdString();
    // What the viewer runs by name comes from the system's folders, not the operator's PATH.
    EXPECT_EQ(handed[0].section('|', 2), "/usr/bin:/bin");
    EXPECT_EQ(handed.mid(1), readLines(folder + "/day 1.log"));
    EXPECT_EQ(testing::Rights(copy), "rw-------");
    EXPECT_EQ(testing::Rights(QFileInfo(copy).absolutePath()), "rwx------");
    qputenv("PATH", oldPath);
    EXPECT_FALSE(QFile::exists(plantedSeen));

    // A viewer in a folder others may write, or none at its path: not run, and said why.
    const QString log = folder + "/day 1.log";
    ASSERT_TRUE(QFile::setPermissions(viewer.bin.path(), QFileDevice::Permissions(0x7777)));
    ui.takeEvents();
    EXPECT_FALSE(ViewBackupLog(ui, folder, "day 1"));
    EXPECT_EQ(ui.messages(),
              QStringList{"MESSAGE\tError\tThe log " + log + " is not shown: The folder " +
                          viewer.bin.path() + " of the program " + viewer.program() +
                          " can be changed by other users; the program is not run."});
    SetBackupLogViewer("/nonexistent/xdg-open");
    ui.takeEvents();
    EXPECT_FALSE(ViewBackupLog(ui, folder, "day 1"));
    EXPECT_EQ(ui.messages(),
              QStringList{"MESSAGE\tError\tThe log " + log +
                          " is not shown: The program /nonexistent/xdg-open cannot be found: No "
                          "such file or directory."});
}

// What stands at NAME.log is shown only when it is the operator's own plain file, writable by no
// one else, with no other name: another user's planted log, a link to the operator's settings,
// a second name of another file, a FIFO (never waited on) are refused naming the log and why,
// and the viewer is not run.
TEST_F(DatabaseBackupTest, ViewLogShowsOnlyTheOperatorsOwnLog) {
    StandInViewer viewer;
    const QString log = folder + "/night.log";
    const QByteArray l = QFile::encodeName(log);
    const QString secrets = install.settings().file();
    const struct {
        const char* name;
        std::function<bool()> plant;  // false: the case cannot be made here (not root)
        const char* why;
    } cases[] = {
        {"another user's log", [&] { return ::chown(l.constData(), 12345, 12345) == 0; },
         "it belongs to another user"},
        {"a link to the settings", [&] { return QFile::remove(log) && QFile::link(secrets, log); },
         "it is a link"},
        {"a second name of the settings",
         [&] { return QFile::remove(log) && ::link(QFile::encodeName(secrets), l) == 0; },
         "it has 2 names (hard links)"},
        {"a log others may change", [&] { return ::chmod(l.constData(), 0666) == 0; },
         "other users may change it"},
        {"a FIFO", [&] { return QFile::remove(log) && ::mkfifo(l.constData(), 0600) == 0; },
         "it is not a plain file"},
    };
    ASSERT_TRUE(StartBackup(db(), ui, folder, "night"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Backup completed successfully\n");
        }
        ASSERT_EQ(::chmod(l.constData(), 0600), 0);
        if (!c.plant()) continue;
        ui.takeEvents();
        EXPECT_FALSE(ViewBackupLog(ui, folder, "night"));
        EXPECT_EQ(ui.messages(),
                  QStringList{"MESSAGE\tError\tThe log " + log + " is not shown: " + c.why + "."});
    }
    EXPECT_FALSE(QFile::exists(viewer.seen()));
}

// The backup's folder is reached from `/` as the database folder is: one that another user owns,
// or reached through a folder others may write, is not written in nor read from; a shared folder
// others may write, but sticky, is used, its files checked one by one.
TEST_F(DatabaseBackupTest, TheBackupFolderIsTheOperatorsOrSharedAndSticky) {
    const QString theirs = dir.path() + "/theirs";
    const QString open = dir.path() + "/open";
    const QString shared = dir.path() + "/shared";
    for (const QString& f : {theirs, open + "/bk", shared}) ASSERT_TRUE(QDir().mkpath(f));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    if (::chown(QFile::encodeName(theirs).constData(), 12345, 12345) != 0)
        GTEST_SKIP() << "only root can give a folder away";
    const struct {
        QString folder, why;
    } refused[] = {
        {theirs, "the folder " + theirs + " belongs to another user"},
        {open + "/bk", "the folder " + open + " can be written by other users"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString text = "The backup folder " + c.folder + " is not used: " + c.why +
                             ". It, and every folder above it, must be yours (or root's) and "
                             "closed to other users' writes.";
        ui.takeEvents();
        EXPECT_FALSE(StartBackup(db(), ui, c.folder, "night"));
        EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\t" + text});
        EXPECT_TRUE(EntriesOf(c.folder).isEmpty());
        ui.takeEvents();
        EXPECT_FALSE(ViewBackupLog(ui, c.folder, "night"));
        EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tThe log " + c.folder +
                                             "/night.log is not shown: " + text});
    }
    mark("NEW");
    EXPECT_TRUE(StartBackup(db(), ui, shared, "night")) << ui.events().join('\n').toStdString();
    EXPECT_EQ(PairIn(BackupFilesFor(shared, "night")), "NEW/NEW");
}

// A backup killed outright (SIGKILL, as a crash or a power cut ends it) at each of its steps, in
// a process of its own: as the next backup or View Log of the name finds it, the two dumps are the
// earlier pair or the new pair, never one of each, and nothing else is left in the folder.
TEST(DatabaseBackupKill, AKilledBackupLeavesTheEarlierPairOrTheNewOne) {
    testing::TempInstall install;
    const QString data = install.dataFolder();
    QTemporaryDir dir;
    const QString folder = dir.path();
    const BackupFiles f = BackupFilesFor(folder, "night");
    const struct {
        BackupStep step;
        const char* pair;
    } cases[] = {
        {BackupStep::SystemDumpWritten, "OLD/OLD"}, {BackupStep::SysadmDumpWritten, "OLD/OLD"},
        {BackupStep::AllWritten, "OLD/OLD"},        {BackupStep::RecordWritten, "NEW/NEW"},
        {BackupStep::SystemDumpInPlace, "NEW/NEW"}, {BackupStep::SysadmDumpInPlace, "NEW/NEW"},
        {BackupStep::LogsInPlace, "NEW/NEW"},       {BackupStep::RecordRemoved, "NEW/NEW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        {
            Database db(data);
            ScriptedInteraction ui;
            MarkBoth(db, "OLD");
            ASSERT_TRUE(StartBackup(db, ui, folder, "night"));
            MarkBoth(db, "NEW");
        }
        // The test process holds no connection while the child runs.
        const pid_t child = ::fork();
        if (child == 0) {
            Database db(data);
            ScriptedInteraction ui;
            const BackupStep killAt = c.step;
            SetBackupStepHook([killAt](BackupStep step) {
                if (step == killAt) ::kill(::getpid(), SIGKILL);
            });
            StartBackup(db, ui, folder, "night");
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        FinishBackupLeftUndone(folder, "night");
        EXPECT_EQ(PairIn(f), c.pair);
        EXPECT_EQ(EntriesOf(folder),
                  QStringList({"night.dat", "night.log", "night_1.dat", "night_1.log"}));
        // The logs go with their dumps.
        EXPECT_TRUE(readLines(f.sysadmLog).last().startsWith("Backup completed successfully"));
    }
}

// Another user of a shared backup folder swaps a link to a file of the owner's in at every new
// file's name, at every step of a backup: nothing is written through a link, none is put at a
// backup's name, the earlier pair stands, and the next backup clears the links away.
TEST_F(DatabaseBackupTest, LinksSwappedInAtTheNewNamesAreNeverWrittenThroughNorPutInPlace) {
    const QString victim = dir.filePath("victim");
    auto writeVictim = [&] {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
        v.write("victim's text");
    };
    writeVictim();
    mark("OLD");
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk"));
    mark("NEW");
    int swapped = 0;
    SetBackupStepHook([&](BackupStep) {
        for (const QFileInfo& e : QDir(folder).entryInfoList(
                 {".*"}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (e.isSymLink()) continue;
            QFile::remove(e.filePath());
            if (QFile::link(victim, e.filePath())) ++swapped;
        }
    });
    EXPECT_FALSE(StartBackup(db(), ui, folder, "bk"));
    SetBackupStepHook({});
    EXPECT_GE(swapped, 4);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains("was replaced or removed by another program"))
        << ui.messages()[0].toStdString();
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "victim's text");
    const BackupFiles f = BackupFilesFor(folder, "bk");
    for (const QString& file : {f.systemDump, f.systemLog, f.sysadmDump, f.sysadmLog})
        EXPECT_FALSE(QFileInfo(file).isSymLink()) << file.toStdString();
    EXPECT_EQ(pairIn("bk"), "OLD/OLD");

    ui.takeEvents();
    ASSERT_TRUE(StartBackup(db(), ui, folder, "bk")) << ui.events().join('\n').toStdString();
    EXPECT_EQ(pairIn("bk"), "NEW/NEW");
    EXPECT_EQ(entries(), QStringList({"bk.dat", "bk.log", "bk_1.dat", "bk_1.log"}));
}

// The same from a second process that swaps links in at the new names in a loop while backups
// run: whatever it catches, nothing is written through a link and no backup name becomes one.
TEST_F(DatabaseBackupTest, AProcessSwappingLinksInALoopNeverGetsWrittenThrough) {
    const QString victim = dir.filePath("victim");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("victim's text");
    }
    const QByteArray shared = QFile::encodeName(folder);
    const QByteArray target = QFile::encodeName(victim);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        // Ends with the test, however the test ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
            DIR* d = ::opendir(shared.constData());
            if (!d) std::_Exit(1);
            while (dirent* e = ::readdir(d)) {
                if (e->d_name[0] != '.' || e->d_type == DT_LNK || e->d_type == DT_DIR) continue;
                const QByteArray path = shared + '/' + e->d_name;
                if (::unlink(path.constData()) == 0)
                    ::symlink(target.constData(), path.constData());
            }
            ::closedir(d);
        }
    }
    const BackupFiles f = BackupFilesFor(folder, "loop");
    for (int run = 0; run < 20; ++run) {
        ui.takeEvents();
        if (!StartBackup(db(), ui, folder, "loop")) {
            // One failure, after the names of what the other left that was not followed.
            const QStringList shown = ui.messages();
            ASSERT_FALSE(shown.isEmpty());
            for (qsizetype i = 0; i + 1 < shown.size(); ++i)
                EXPECT_TRUE(shown[i].contains("is left as it stands and not used: it is a link"))
                    << shown[i].toStdString();
        }
        for (const QString& file : {f.systemDump, f.systemLog, f.sysadmDump, f.sysadmLog})
            EXPECT_FALSE(QFileInfo(file).isSymLink()) << file.toStdString();
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "victim's text");
    // Once left alone, a backup succeeds and clears away what the other left.
    ui.takeEvents();
    ASSERT_TRUE(StartBackup(db(), ui, folder, "loop")) << ui.events().join('\n').toStdString();
    EXPECT_EQ(EntriesOf(folder), QStringList({"loop.dat", "loop.log", "loop_1.dat", "loop_1.log"}));
}

// Another user of a shared backup folder plants a record of a pair on its way into place, and a
// file it names as the new SYSADM dump: neither is followed unless it is the operator's own
// plain file, writable by no one else, with no other name. Whatever is not followed is left
// where it stands and named to the operator; the backup's own dump is untouched.
TEST_F(DatabaseBackupTest, OnlyTheOperatorsOwnRecordAndFilesAreFollowed) {
    const QString record = folder + "/.night.backup";
    const QString planted = folder + "/.night.dat.planted";
    const QByteArray p = QFile::encodeName(planted);
    const QByteArray r = QFile::encodeName(record);
    auto giveAway = [](const QByteArray& path) {
        return ::chown(path.constData(), 65534, 65534) == 0;
    };
    const struct {
        const char* name;
        std::function<bool()> plant;  // false: the case cannot be made here (not root)
        QString left, why;
    } cases[] = {
        {"record of another user", [&] { return giveAway(r); }, record,
         "it belongs to another user"},
        {"record others may change", [&] { return ::chmod(r.constData(), 0666) == 0; }, record,
         "other users may change it"},
        {"record with a second name",
         [&] {
             return ::link(r.constData(), QFile::encodeName(folder + "/copy").constData()) == 0;
         },
         record, "it has 2 names (hard links)"},
        {"record a link",
         [&] {
             return QFile::rename(record, folder + "/real") &&
                    QFile::link(folder + "/real", record);
         },
         record, "it is a link"},
        {"dump of another user", [&] { return giveAway(p); }, planted,
         "it belongs to another user"},
        {"dump others may change", [&] { return ::chmod(p.constData(), 0622) == 0; }, planted,
         "other users may change it"},
        {"dump with a second name",
         [&] {
             return ::link(p.constData(), QFile::encodeName(folder + "/other").constData()) == 0;
         },
         planted, "it has 2 names (hard links)"},
    };
    mark("OLD");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ASSERT_TRUE(StartBackup(db(), ui, folder, "night"));
        {
            QFile dump(planted);
            ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
            dump.write("not a db!");
        }
        struct stat st {};
        ASSERT_EQ(::stat(p.constData(), &st), 0);
        {
            QFile line(record);
            ASSERT_TRUE(line.open(QIODevice::WriteOnly));
            line.write(QString(".night.dat.planted\tnight.dat\t%1\t%2\n")
                           .arg(quint64(st.st_dev))
                           .arg(quint64(st.st_ino))
                           .toUtf8());
        }
        ASSERT_EQ(::chmod(r.constData(), 0600), 0);
        ASSERT_EQ(::chmod(p.constData(), 0600), 0);
        if (!c.plant()) continue;
        const QStringList left = FinishBackupLeftUndone(folder, "night");
        EXPECT_TRUE(left.contains("The backup file " + c.left +
                                  " is left as it stands and not used: " + c.why + "."))
            << left.join('\n').toStdString();
        EXPECT_EQ(pairIn("night"), "OLD/OLD");
        EXPECT_TRUE(QFileInfo::exists(c.left));
        EXPECT_EQ(QFileInfo(folder + "/night.dat").size() > 9, true);
    }
    // View Log tells the operator, and leaves the other user's files where they stand.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ASSERT_TRUE(StartBackup(db(), ui, folder, "night"));
    ui.takeEvents();
    ASSERT_TRUE(QFile::link(folder + "/night.log", record));
    SetBackupLogViewer("/nonexistent/xdg-open");
    EXPECT_FALSE(ViewBackupLog(ui, folder, "night"));
    SetBackupLogViewer("/usr/bin/xdg-open");
    const QStringList shown = ui.messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "MESSAGE\tInformation\tThe backup file " + record +
                            " is left as it stands and not used: it is a link.");
    EXPECT_TRUE(QFileInfo(record).isSymLink());
    EXPECT_EQ(pairIn("night"), "OLD/OLD");
}

// A schema with no table to copy makes no backup: it fails, and never says it completed.
TEST_F(DatabaseBackupTest, ACopyOfNoTableFails) {
    for (const QString& table :
         testing::QueryRows(db(), "SELECT name FROM SYSTEM.sqlite_master WHERE type = 'table'"))
        db().exec("DROP TABLE SYSTEM.\"" + table + "\"");
    EXPECT_FALSE(StartBackup(db(), ui, folder, "bk"));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tBackup of SYSTEM into " + folder +
                                         "/bk_1.dat failed: no table was copied"});
    EXPECT_EQ(readLines(folder + "/bk_1.log").last(), "Backup failed: no table was copied");
    EXPECT_EQ(entries(), QStringList({"bk.log", "bk_1.log"}));
}

// A backup into a full folder says that its disk is full, with the folder and its free space.
TEST_F(DatabaseBackupTest, AFullBackupFolderSaysTheDiskIsFull) {
    QTemporaryDir mountPoint;
    testing::TinyDisk disk(mountPoint.path(), "96k");
    if (!disk.mounted()) GTEST_SKIP() << "no disk of its own: " << disk.error().toStdString();
    EXPECT_FALSE(StartBackup(db(), ui, mountPoint.path(), "bk"));
    const QStringList shown = ui.messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\tBackup of ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(" into " + mountPoint.path() + "/bk")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("The disk of the folder " + mountPoint.path() + " is full ("))
        << shown[0].toStdString();
    // No new dump is left behind.
    for (const QString& e : EntriesOf(mountPoint.path()))
        EXPECT_TRUE(e.endsWith(".log")) << e.toStdString();
}

}  // namespace
}  // namespace tv
