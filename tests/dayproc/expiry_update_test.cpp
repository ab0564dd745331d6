#include "expiry_update.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "database.h"
#include "installer.h"
#include "interaction.h"
#include "small_disk.h"
#include "temp_install.h"

namespace tv {
namespace {

const QString kDone = "MESSAGE\tMessage\tExpiry Date Changes Successfully";

class ExpiryUpdateTest : public ::testing::Test {
  protected:
    // The test's connection to the installation in `folder`, opened when first asked for.
    Database& db() {
        if (!db_) db_ = std::make_unique<Database>(folder);
        return *db_;
    }
    void close() { db_.reset(); }

    // One NSE and one MCX future of 26-12-2026 in each table, and an NSE option.
    void addOldExpiry() {
        for (const char* exchange : {"NSE", "MCX"}) {
            db().exec(
                "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, INSTRUMENT_TYPE, SYMBOL, "
                "EXPIRYDATE, SECURITYNAME, TRADESTATUS) VALUES (?, 1, 'FUTCUR', 'USDINR', "
                "'2026-12-26', 'FUTCURUSDINR26DEC2026', '13')",
                {QString(exchange)});
            db().exec(
                "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, "
                "EXPIRYDATE, CONTNAME, MKTLOT) VALUES (?, 'FUTCUR', 'USDINR', '2026-12-26', "
                "'FUTCURUSDINR26DEC2026', 1000)",
                {QString(exchange)});
            db().exec(
                "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
                "OPTIONTYPE, EXPIRYDATE, CLOSPRICE) VALUES ('2026-12-12', ?, "
                "'FUTCURUSDINR26DEC2026', 0, 'FX', '2026-12-26', 84.5)",
                {QString(exchange)});
            db().exec(
                "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, "
                "SYMBOL, INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE) VALUES (?, '2026-12-12', "
                "'FUTCUR', 'USDINR', 'FUT', '2026-12-26', 84.5, 0)",
                {QString(exchange)});
        }
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
            "OPTIONTYPE, EXPIRYDATE, CLOSPRICE) VALUES ('2026-12-12', 'NSE', "
            "'OPTCURUSDINR26DEC2026', 85, 'CE', '2026-12-26', 0.25)");
    }

    QStringList rows(const QString& sql) {
        QStringList out;
        Rows q = db().query(sql);
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
            out << fields.join('|');
        }
        return out;
    }
    QStringList all() {
        return rows(
                   "SELECT EXCHANGE, EXPIRYDATE, SECURITYNAME, TRADENO FROM SYSADM.COTRNMAST "
                   "ORDER BY 1, 2, 4") +
               rows(
                   "SELECT EXCHANGE, EXPIRYDATE, CONTNAME, MKTLOT FROM SYSADM.COCONTRACTS "
                   "ORDER BY 1, 2, 3, 4") +
               rows(
                   "SELECT EXCHANGE, EXPIRYDATE, CONTNAME, STRIKEPRICE, CLOSPRICE FROM "
                   "SYSADM.CODAILYPRICE ORDER BY 1, 2, 3, 4, 5") +
               rows(
                   "SELECT EXCHANGE, EXPDATE, SYMBOL, PRICE FROM SYSTEM.CUREPCAT$_PARAM_FILE "
                   "ORDER BY 1, 2, 4");
    }
    ExpiryUpdateResult run(const QString& exchange, const QString& oldExp, const QString& newExp) {
        ui.takeEvents();
        return RunExpiryUpdate(db(), ui, exchange, oldExp, newExp);
    }

    testing::TempInstall install;
    QString folder = install.dataFolder();
    ScriptedInteraction ui;

  private:
    std::unique_ptr<Database> db_;
};

TEST_F(ExpiryUpdateTest, RollsOnlyTheChosenExchangeAndRebuildsTheNames) {
    addOldExpiry();
    ASSERT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(ui.messages(), QStringList{kDone});
    EXPECT_EQ(all(), (QStringList{
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|1",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1000",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|1000",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|0|84.5",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|0|84.5",
                         "NSE|2026-12-29|OPTCURUSDINR29DEC2026|85|0.25",
                         "MCX|2026-12-26|USDINR|84.5",
                         "NSE|2026-12-29|USDINR|84.5",
                     }));
}

TEST_F(ExpiryUpdateTest, PriceNamesKeepTheirHeadAndSymbolPart) {
    // A name of fifteen characters or fewer has no symbol part; the trade and contract names
    // are rebuilt from their own columns.
    const struct {
        QString old, rolled;
    } cases[] = {
        {"FUTCURUSDINR26DEC2026", "FUTCURUSDINR05JAN2027"},
        {"FUTCUR26DEC2026", "FUTCUR05JAN2027"},
        {"FUTIRF1", "FUTIRF05JAN2027"},
        {"FUTCURX26DEC2026", "FUTCURX05JAN2027"},
    };
    for (const auto& c : cases)
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE) "
            "VALUES ('2026-12-12', 'MCX', ?, '2026-12-26')",
            {c.old});
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "SECURITYNAME) VALUES ('MCX', 'FUTCUR', 'EURINR', '2026-12-26', 'WHATEVER')");
    ASSERT_EQ(run("MCX", "26-12-2026", "05-01-2027"), ExpiryUpdateResult::Done);
    for (const auto& c : cases)
        EXPECT_TRUE(
            db().hasRow("SELECT 1 FROM SYSADM.CODAILYPRICE WHERE CONTNAME=? AND "
                        "EXPIRYDATE='2027-01-05'",
                        {c.rolled}))
            << c.old.toStdString();
    EXPECT_EQ(db().scalar("SELECT SECURITYNAME FROM SYSADM.COTRNMAST").toString(),
              "FUTCUREURINR05JAN2027");
}

TEST_F(ExpiryUpdateTest, RefusalsAndFailuresChangeNothing) {
    addOldExpiry();
    const QStringList before = all();
    const struct {
        QString oldExp, newExp;
        ExpiryUpdateResult result;
        QString message;
    } cases[] = {
        {"", "29-12-2026", ExpiryUpdateResult::OldMissing,
         "MESSAGE\tValidate\tCurrent Expiry Date is Missing!"},
        {"26-12-2026", "", ExpiryUpdateResult::NewMissing,
         "MESSAGE\tValidate\tNew Expiry Date is Missing"},
        // Month first: not a date for dd-mm-yyyy.
        {"26-12-2026", "12-29-2026", ExpiryUpdateResult::Failed, "MESSAGE\tError\t"},
        {"12-26-2026", "29-12-2026", ExpiryUpdateResult::Failed, "MESSAGE\tError\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run("NSE", c.oldExp, c.newExp), c.result) << c.newExp.toStdString();
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages()[0].startsWith(c.message)) << ui.messages()[0].toStdString();
        EXPECT_EQ(all(), before);
    }
}

TEST_F(ExpiryUpdateTest, NoRowsOnTheOldDateIsStillASuccess) {
    addOldExpiry();
    const QStringList before = all();
    EXPECT_EQ(run("NSE", "25-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(ui.messages(), QStringList{kDone});
    EXPECT_EQ(all(), before);
}

TEST_F(ExpiryUpdateTest, ARollIntoAnExpiryWithRowsDoublesNothing) {
    addOldExpiry();
    // The new expiry already has NSE rows: a contract, a price and a risk parameter of the
    // same date, contract, strike and type, one price of another date, and a trade.
    db().exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "CONTNAME, MKTLOT) VALUES ('NSE', 'FUTCUR', 'USDINR', '2026-12-29', "
        "'FUTCURUSDINR29DEC2026', 2000)");
    db().exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
        "OPTIONTYPE, EXPIRYDATE, CLOSPRICE) VALUES ('2026-12-12', 'NSE', "
        "'FUTCURUSDINR29DEC2026', 0, 'FX', '2026-12-29', 90), ('2026-12-11', 'NSE', "
        "'FUTCURUSDINR29DEC2026', 0, 'FX', '2026-12-29', 91)");
    db().exec(
        "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, "
        "SYMBOL, INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE) VALUES ('NSE', '2026-12-12', "
        "'FUTCUR', 'USDINR', 'FUT', '2026-12-29', 90, 0)");
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, INSTRUMENT_TYPE, SYMBOL, "
        "EXPIRYDATE, SECURITYNAME) VALUES ('NSE', 2, 'FUTCUR', 'USDINR', '2026-12-29', "
        "'FUTCURUSDINR29DEC2026')");
    ASSERT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(all(), (QStringList{
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|1",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|2",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1000",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|2000",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|0|84.5",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|0|84.5",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|0|91",
                         "NSE|2026-12-29|OPTCURUSDINR29DEC2026|85|0.25",
                         "MCX|2026-12-26|USDINR|84.5",
                         "NSE|2026-12-29|USDINR|84.5",
                     }));

    // The same date in both boxes renames in place and removes nothing.
    const QStringList before = all();
    ASSERT_EQ(run("NSE", "29-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(all(), before);
}

TEST_F(ExpiryUpdateTest, RolledParameterRowsReplaceTheirSeriesWhateverIsNull) {
    // As the SPAN import leaves them: the instrument type on a portfolio's first row only, no
    // call/put flag on a future, no strike where the file gives none.
    struct Row {
        const char* type;  // instrument type, nullptr for NULL
        const char* index;
        QVariant strike;
        const char* callPut;
        const char* expiry;
        double price;
        const char* wdate = "2026-12-12";
    };
    const QVariant none;
    const QList<Row> stored = {
        {"FUTCUR", "FUT", none, nullptr, "2026-12-26", 84.5},
        {"OPTCUR", "OPT", 85, "C", "2026-12-26", 1.5},
        {nullptr, "OPT", 85, "P", "2026-12-26", 1.25},
        {nullptr, "OPT", 86, "C", "2026-12-26", 1.0},
        // Already on the new expiry: the same series (each replaced), one other strike and one
        // other date (both kept).
        {nullptr, "FUT", none, nullptr, "2026-12-29", 90},
        {nullptr, "OPT", 85, "C", "2026-12-29", 9.5},
        {"OPTCUR", "OPT", 85, "P", "2026-12-29", 9.25},
        {nullptr, "OPT", 87, "C", "2026-12-29", 9.0},
        {nullptr, "OPT", 85, "C", "2026-12-29", 8.5, "2026-12-11"},
    };
    for (const Row& r : stored)
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, SYMBOL, "
            "INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE, CALLPUTFLAG) VALUES ('NSE', ?, ?, 'USDINR', "
            "?, ?, ?, ?, ?)",
            {QString(r.wdate), r.type ? QVariant(QString(r.type)) : QVariant(), QString(r.index),
             QString(r.expiry), r.price, r.strike,
             r.callPut ? QVariant(QString(r.callPut)) : QVariant()});
    ASSERT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(rows("SELECT WDATE, EXPDATE, INDEXTYPE, STRIKEPRICE, CALLPUTFLAG, PRICE FROM "
                   "SYSTEM.CUREPCAT$_PARAM_FILE ORDER BY 1, 3, 4, 5"),
              (QStringList{
                  "2026-12-11|2026-12-29|OPT|85|C|8.5",
                  "2026-12-12|2026-12-29|FUT|||84.5",
                  "2026-12-12|2026-12-29|OPT|85|C|1.5",
                  "2026-12-12|2026-12-29|OPT|85|P|1.25",
                  "2026-12-12|2026-12-29|OPT|86|C|1",
                  "2026-12-12|2026-12-29|OPT|87|C|9",
              }));
}

TEST_F(ExpiryUpdateTest, AFailingLastStatementKeepsAllFourTables) {
    addOldExpiry();
    const QStringList before = all();
    QSqlQuery trigger(db().connection());
    ASSERT_TRUE(
        trigger.exec("CREATE TRIGGER SYSADM.NO_ROLL BEFORE UPDATE ON CODAILYPRICE "
                     "BEGIN SELECT RAISE(ABORT, 'prices are locked'); END"));
    EXPECT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Failed);
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tprices are locked"});
    EXPECT_EQ(all(), before);
}

// Which commit of a roll kills it, in rollKilledBeforeCommit.
int killingCommit = 0;
int commitsSeen = 0;

// The NSE roll of 26-12-2026 to 29-12-2026 in a process of its own, killed outright (SIGKILL, as
// a crash or a power cut ends it) just before its `commit`th commit: 1 the SYSADM changes with
// the record of SYSTEM's, 2 the SYSTEM changes, 3 the record's removal; 0 kills nothing. The
// test process holds no connection while the child runs.
int rollKilledBeforeCommit(const QString& folder, int commit) {
    const pid_t child = ::fork();
    if (child == 0) {
        Database db(folder);
        killingCommit = commit;
        sqlite3_commit_hook(
            *static_cast<sqlite3* const*>(db.connection().driver()->handle().constData()),
            [](void*) {
                if (++commitsSeen == killingCommit) ::kill(::getpid(), SIGKILL);
                return 0;
            },
            nullptr);
        ScriptedInteraction ui;
        const bool done =
            RunExpiryUpdate(db, ui, "NSE", "26-12-2026", "29-12-2026") == ExpiryUpdateResult::Done;
        std::_Exit(done ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_F(ExpiryUpdateTest, AKilledRollLeavesParametersAndContractsOnOneExpiry) {
    addOldExpiry();
    const QStringList before = all();
    ASSERT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    const QStringList after = all();
    close();
    for (int commit : {1, 2, 3, 0}) {
        SCOPED_TRACE(commit);
        testing::TempInstall fresh;
        folder = fresh.dataFolder();
        addOldExpiry();
        close();
        const int status = rollKilledBeforeCommit(folder, commit);
        EXPECT_TRUE(commit > 0 ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                               : WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // As the next program sees it: the roll done whole once SYSADM's commit is made.
        EXPECT_EQ(all(), commit == 1 ? before : after);
        // Nothing is left waiting.
        if (db().hasRow("SELECT 1 FROM SYSADM.sqlite_master WHERE name = 'TV_SYSTEM_REDO'")) {
            EXPECT_FALSE(db().hasRow("SELECT 1 FROM SYSADM.TV_SYSTEM_REDO"));
        }
        close();
    }
}

// On a disk with little room left the roll is done whole or not at all, and says the disk is
// full. Where its SYSTEM part cannot follow at once, what computes refuses, saying why, until the
// disk has room; then the next open finishes it.
TEST_F(ExpiryUpdateTest, OnANearlyFullDiskTheRollIsWholeOrAbsentAndTheFullDiskIsNamed) {
    QTemporaryDir mountPoint;
    testing::TinyDisk disk(mountPoint.path(), "16m");
    if (!disk.mounted())
        GTEST_SKIP() << "a small disk cannot be mounted: " << disk.error().toStdString();
    auto expiries = [](Database& d) {
        QStringList out;
        for (const char* table : {"SYSADM.COTRNMAST", "SYSADM.COCONTRACTS", "SYSADM.CODAILYPRICE"})
            out << testing::QueryRows(d, QStringLiteral("SELECT DISTINCT EXPIRYDATE FROM %1 WHERE "
                                                        "EXCHANGE = 'NSE'")
                                             .arg(table));
        out << testing::QueryRows(
            d, "SELECT DISTINCT EXPDATE FROM SYSTEM.CUREPCAT$_PARAM_FILE WHERE EXCHANGE = 'NSE'");
        return out;
    };
    const QStringList before(4, "2026-12-26"), after(4, "2026-12-29");
    QStringList outcomes;
    for (const qint64 room : {0, 64, 80, 96, 128, 256, 512, 1024, 2048}) {
        SCOPED_TRACE(room);
        folder = QDir(mountPoint.path()).filePath(QStringLiteral("ds%1").arg(room));
        CreateDataSource(folder, {"TEST BROKING", "TESTER", "secret"});
        addOldExpiry();
        {
            // Enough parameters that SYSTEM's part of the roll writes more than SYSADM's.
            Transaction tx(db());
            for (int i = 1; i <= 3000; ++i)
                db().exec(
                    "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, SYMBOL, "
                    "INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE, CALLPUTFLAG) VALUES ('NSE', "
                    "'2026-12-12', 'USDINR', 'OPT', '2026-12-26', 0.5, ?, 'C')",
                    {80 + i / 100.0});
            tx.commit();
        }
        close();
        ASSERT_TRUE(disk.fill(room * 1024));
        QString outcome;
        const QString full = "The disk of the database folder " + folder + " is full";
        try {
            Database d(folder);
            ScriptedInteraction ui;
            const ExpiryUpdateResult result =
                RunExpiryUpdate(d, ui, "NSE", "26-12-2026", "29-12-2026");
            outcome = result == ExpiryUpdateResult::Done ? "done" : "refused";
            if (result != ExpiryUpdateResult::Done) {
                ASSERT_EQ(ui.messages().size(), 1);
                EXPECT_TRUE(ui.messages()[0].contains(full)) << ui.messages()[0].toStdString();
            }
            // What a reader sees while the disk stays full: one expiry, or a refusal to compute.
            const QStringList seen = expiries(d);
            if (seen != before && seen != after) {
                outcome += ", waiting";
                EXPECT_EQ(seen,
                          QStringList({"2026-12-29", "2026-12-29", "2026-12-29", "2026-12-26"}));
                try {
                    Database reader(folder);
                    reader.applyPendingSystemChanges();
                    ADD_FAILURE() << "a reader was let compute with the roll half done";
                } catch (const DbError& e) {
                    EXPECT_TRUE(e.message().contains(full)) << e.message().toStdString();
                }
            }
        } catch (const DbError& e) {
            // The open itself needs room for its WAL index.
            outcome = "not opened";
            EXPECT_TRUE(e.message().contains(full)) << e.message().toStdString();
        }
        disk.empty();
        {
            Database reader(folder);
            const bool rolled = outcome == "done" || outcome.endsWith("waiting");
            EXPECT_EQ(expiries(reader), rolled ? after : before);
        }
        outcomes << outcome;
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    // From no room to plenty, each way the roll can end was met: the open, SYSADM's commit or
    // SYSTEM's refused, and the roll done.
    for (const char* outcome : {"not opened", "refused", "refused, waiting", "done"})
        EXPECT_TRUE(outcomes.contains(outcome)) << outcomes.join(" / ").toStdString();
}

}  // namespace
}  // namespace tv
