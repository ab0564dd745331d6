#include "data_refresh.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "database.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

const QDate kToday(2026, 12, 13);
const QStringList kPrefixes = {"MCX", "NC", "MC", "UC", "BC", "NCDEX"};

// Every table the full refresh empties, one row each, and per-day tables of today, yesterday
// and another schema.
class DataRefreshTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db().exec("CREATE TABLE SYSADM.REPCAT$_PARAM_FILE_NCDEX (EXCHANGE VARCHAR2(6))");
        const char* rows[][2] = {{"SYSADM.CODAILYPRICE", "EXCHANGE"},
                                 {"SYSADM.NETPOS", "CODE"},
                                 {"SYSADM.PARTYTRN", "PARTY_CD"},
                                 {"SYSADM.SYMBOLMARGIN", "EXCHANGE"},
                                 {"SYSADM.LIVEMARGIN", "EXCHANGE"},
                                 {"SYSADM.FOMARGIN", "EXCHANGE"},
                                 {"SYSADM.REPCAT$_PARAM_FILE", "EXCHANGE"},
                                 {"SYSADM.REPCAT$_PARAM_FILE_NCDEX", "EXCHANGE"},
                                 {"SYSTEM.CUREPCAT$_PARAM_FILE", "EXCHANGE"},
                                 {"SYSADM.POSITION", "EXCHANGE"},
                                 {"SYSADM.SECUCDS", "TOKEN"},
                                 {"SYSADM.SECUMCURR", "TOKEN"},
                                 {"SYSADM.SECUBSX", "TOKEN"}};
        for (const auto& r : rows) {
            db().exec(QString("INSERT INTO %1 (%2) VALUES ('1')").arg(r[0], r[1]));
            emptiedByFull << r[0];
        }
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADESTATUS, TRADENO) VALUES "
            "('NSE', '13', 1), ('NSE', '11', 2), ('MCX', NULL, 3), ('BSE', '17', 4)");
        for (const QString& prefix : kPrefixes) {
            makeTable("SYSADM." + prefix + "13122026");
            makeTable("SYSADM." + prefix + "12122026");
        }
        makeTable("SYSTEM.NC13122026");
        makeTable("SYSADM.NC131220260");
    }

    Database& db() { return install.db(); }
    void makeTable(const QString& name) {
        db().exec(QString("CREATE TABLE %1 (TRADENO NUMBER)").arg(name));
    }
    QStringList dayTables() {
        QStringList out;
        Rows q = db().query(
            "SELECT OWNER || '.' || TABLE_NAME FROM DBA_TABLES WHERE TABLE_NAME LIKE '%2026%' "
            "ORDER BY 1");
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    QStringList trades() {
        QStringList out;
        Rows q = db().query("SELECT TRADENO FROM SYSADM.COTRNMAST ORDER BY TRADENO");
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    bool run(const char* answer, bool tradesOnly, const QString& workingDate = "13-12-2026") {
        ui.queue(QString(answer));
        return RunDataRefresh(db(), ui, tradesOnly, workingDate, kToday);
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    QStringList emptiedByFull;
};

TEST_F(DataRefreshTest, NoChangesNothing) {
    const QStringList before = dayTables();
    for (bool tradesOnly : {false, true}) {
        EXPECT_FALSE(run("no", tradesOnly));
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tConfirm\tAre You Sure"});
    }
    EXPECT_EQ(dayTables(), before);
    EXPECT_EQ(trades().size(), 4);
    for (const QString& t : emptiedByFull) EXPECT_EQ(count(t), 1) << t.toStdString();
}

TEST_F(DataRefreshTest, TheFullRefreshEmptiesEveryTableAndDropsOnlyTheDaysTables) {
    ASSERT_TRUE(run("yes", false));
    EXPECT_EQ(ui.messages(), (QStringList{"MESSAGE\tConfirm\tAre You Sure",
                                          "MESSAGE\tMessage\tData is Refreshed Successfully"}));
    EXPECT_TRUE(trades().isEmpty());
    for (const QString& t : emptiedByFull) EXPECT_EQ(count(t), 0) << t.toStdString();
    QStringList kept;
    for (const QString& prefix : kPrefixes) kept << "SYSADM." + prefix + "12122026";
    kept << "SYSADM.NC131220260"
         << "SYSTEM.NC13122026";
    kept.sort();
    EXPECT_EQ(dayTables(), kept);
}

TEST_F(DataRefreshTest, TodayTradesOnlyKeepsBroughtForwardAndStatuslessTrades) {
    ASSERT_TRUE(run("yes", true));
    EXPECT_EQ(ui.messages().last(), "MESSAGE\tMessage\tData is Refreshed Successfully");
    EXPECT_EQ(trades(), (QStringList{"1", "3"}));
    for (const QString& t : emptiedByFull) EXPECT_EQ(count(t), 1) << t.toStdString();
    EXPECT_FALSE(dayTables().contains("SYSADM.NCDEX13122026"));
    EXPECT_FALSE(dayTables().contains("SYSADM.MCX13122026"));
    EXPECT_TRUE(dayTables().contains("SYSADM.NC12122026"));
}

TEST_F(DataRefreshTest, AnOtherWorkingDateHasItsTablesDroppedToo) {
    // Yesterday's tables were left marked as copied: the next import of that day's file would
    // otherwise copy nothing into the emptied trade table.
    ASSERT_TRUE(run("yes", true, "12-12-2026"));
    EXPECT_EQ(dayTables(), (QStringList{"SYSADM.NC131220260", "SYSTEM.NC13122026"}));
}

TEST_F(DataRefreshTest, TheDayTablesInTheirOrder) {
    struct Case {
        bool tradesOnly;
        QString workingDate;
        QStringList expected;
    } cases[] = {
        {false,
         "13-12-2026",
         {"MCX13122026", "NC13122026", "MC13122026", "UC13122026", "BC13122026", "NCDEX13122026"}},
        {true,
         "",
         {"MCX13122026", "NCDEX13122026", "NC13122026", "MC13122026", "UC13122026", "BC13122026"}},
        {true,
         "01-02-2026",
         {"MCX13122026", "MCX01022026", "NCDEX13122026", "NCDEX01022026", "NC13122026",
          "NC01022026", "MC13122026", "MC01022026", "UC13122026", "UC01022026", "BC13122026",
          "BC01022026"}},
        {false,
         "31-02-2026",
         {"MCX13122026", "NC13122026", "MC13122026", "UC13122026", "BC13122026", "NCDEX13122026"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataRefreshDayTables(c.tradesOnly, kToday, c.workingDate), c.expected)
            << c.workingDate.toStdString();
}

TEST_F(DataRefreshTest, MissingCommodityRiskTablesAreSkipped) {
    db().exec("DROP TABLE SYSADM.REPCAT$_PARAM_FILE_NCDEX");
    db().exec("DROP TABLE SYSADM.REPCAT$_PARAM_FILE");
    ASSERT_TRUE(run("yes", false));
    EXPECT_EQ(ui.messages().last(), "MESSAGE\tMessage\tData is Refreshed Successfully");
    EXPECT_EQ(count("SYSADM.SECUBSX"), 0);
}

// The program's exit comes from inside a statement of the refresh (its answer throws): every
// table is as it was, and nothing says the data was refreshed.
TEST_F(DataRefreshTest, AnExitFromInsideTheRefreshChangesNothing) {
    struct Exit {};
    {
        // A trade table whose emptying takes steps enough to answer.
        Transaction tx(db());
        RowCursor insert(db(), "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADESTATUS, TRADENO) "
                               "VALUES ('NSE', '11', ?)");
        for (int i = 0; i < 5000; ++i) {
            insert.rebind({100 + i});
            insert.next();
        }
        tx.commit();
    }
    const QStringList before = dayTables();
    for (bool tradesOnly : {false, true}) {
        SCOPED_TRACE(tradesOnly ? "today's trades only" : "full");
        ui.queue("yes");
        EXPECT_THROW(db().runAnswering(
                         [&] { RunDataRefresh(db(), ui, tradesOnly, "13-12-2026", kToday); },
                         [] { throw Exit{}; }, 0),
                     Exit);
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tConfirm\tAre You Sure"});
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(trades().size(), 5004);
        EXPECT_EQ(dayTables(), before);
        for (const QString& t : emptiedByFull) EXPECT_EQ(count(t), 1) << t.toStdString();
    }
}

TEST_F(DataRefreshTest, AStatementFailingLateKeepsEverything) {
    const QStringList before = dayTables();
    // The full refresh's last table is missing; the trades-only delete is refused.
    db().exec("DROP TABLE SYSADM.SECUBSX");
    for (bool tradesOnly : {false, true}) {
        if (tradesOnly) {
            QSqlQuery trigger(db().connection());
            ASSERT_TRUE(
                trigger.exec("CREATE TRIGGER SYSADM.NO_DELETE BEFORE DELETE ON COTRNMAST "
                             "WHEN OLD.TRADENO = 4 BEGIN SELECT RAISE(ABORT, 'kept'); "
                             "END"));
        }
        EXPECT_FALSE(run("yes", tradesOnly));
        const QStringList messages = ui.messages();
        ui.takeEvents();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[1].startsWith("MESSAGE\tError\t")) << messages[1].toStdString();
        EXPECT_TRUE(messages[1].contains(tradesOnly ? "kept" : "SECUBSX"))
            << messages[1].toStdString();
        EXPECT_EQ(dayTables(), before);
        EXPECT_EQ(trades().size(), 4);
        EXPECT_EQ(count("SYSADM.CODAILYPRICE"), 1);
        EXPECT_EQ(count("SYSTEM.CUREPCAT$_PARAM_FILE"), 1);
    }
}

}  // namespace
}  // namespace tv
