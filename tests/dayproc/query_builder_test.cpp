#include "query_builder.h"

#include <gtest/gtest.h>

#include "drive_run.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

class QueryBuilderTest : public ::testing::Test {
  protected:
    QueryBuilderTest() {
        db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'ONE')");
        db().exec("CREATE TABLE SYSADM.TRADE_LOGS (A NUMBER)");
        db().exec("CREATE TABLE SYSADM.LOGBOOK (A NUMBER)");
        db().exec("CREATE TABLE SYSADM.SMSLOG (CODE VARCHAR2(10))");
        db().exec("INSERT INTO SYSADM.TRADE_LOGS VALUES (7)");
    }
    Database& db() { return install.db(); }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    testing::TempInstall install;
    ScriptedInteraction ui;
};

TEST_F(QueryBuilderTest, TableListLeavesOutLogTablesAndTheLoginTable) {
    const QStringList tables = QueryBuilderTables(db());
    for (const char* shown : {"PARTYMST", "QUERYTABLE", "LOGBOOK", "COTRNMAST"})
        EXPECT_TRUE(tables.contains(shown)) << shown;
    for (const char* hidden : {"USERFILE", "SMSLOG", "TRADE_LOGS"})
        EXPECT_FALSE(tables.contains(hidden)) << hidden;
}

TEST_F(QueryBuilderTest, BrowsesRowsColumnsAndIndexes) {
    QueryGrid rows = BrowseTable(db(), "PARTYMST", "Rows");
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][rows.headers.indexOf("PAR_CODE")], "C1");
    QueryGrid columns = BrowseTable(db(), "LOGBOOK", "Columns");
    ASSERT_EQ(columns.rows.size(), 1);
    EXPECT_TRUE(columns.rows[0].contains("A"));
    EXPECT_TRUE(BrowseTable(db(), "LOGBOOK", "Indexes").rows.isEmpty());
    db().exec("CREATE INDEX SYSADM.LOGBOOK_I ON SYSADM.LOGBOOK(A)");
    QueryGrid indexes = BrowseTable(db(), "LOGBOOK", "Indexes");
    ASSERT_EQ(indexes.rows.size(), 1);
    EXPECT_TRUE(indexes.rows[0].contains("LOGBOOK_I"));
}

TEST_F(QueryBuilderTest, GuardsInTheirOrder) {
    struct Case {
        const char* text;
        QueryGuard guard;
    } cases[] = {
        {"", QueryGuard::Empty},
        {"UPDATE SYSADM.PARTYMST SET PAR_NAME='X'", QueryGuard::NotSelect},
        {" SELECT * FROM SYSADM.PARTYMST", QueryGuard::NotSelect},
        {"\nSELECT * FROM SYSADM.PARTYMST", QueryGuard::NotSelect},
        {"Select * FROM SYSADM.PARTYMST", QueryGuard::NotSelect},
        {"SELECT * FROM DUAL", QueryGuard::MissingExpression},
        {"select * from sysadm.netpos", QueryGuard::MissingExpression},
        {"SELECT * FROM SYSADM.NETPOS, SYS.OBJ", QueryGuard::MissingExpression},
        {"SELECT * FROM SYSADM.NETPOS, SYSTEM.CUREPCAT$_PARAM_FILE", QueryGuard::MissingExpression},
        {"SELECT * FROM SYSADM.USERFILE", QueryGuard::NoSuchTable},
        {"SELECT * FROM SYSADM.TRADE_LOGS", QueryGuard::NoSuchTable},
        {"SELECT * FROM SYSADM.SMSLOG", QueryGuard::Pass},
        {"SELECT * FROM SYSADM.NETPOS", QueryGuard::Pass},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckTypedQuery(c.text), c.guard) << c.text;
}

TEST_F(QueryBuilderTest, GuardMessagesAndWhatTheyDoToTheBox) {
    QueryBuilder b(db(), ui);
    EXPECT_TRUE(b.run("UPDATE SYSADM.PARTYMST SET PAR_NAME='X'").emptyBox);
    EXPECT_FALSE(b.run("SELECT * FROM DUAL").emptyBox);
    EXPECT_TRUE(b.run("SELECT * FROM SYSADM.USERFILE").emptyBox);
    EXPECT_EQ(ui.messages(), (QStringList{"MESSAGE\tError\tOnly Queris Are Allowed",
                                          "MESSAGE\tError\tMissing Expression!",
                                          "MESSAGE\tError\tTable or View does not Exist!"}));
}

TEST_F(QueryBuilderTest, RunsAQueryAndALogTableWithoutUnderscore) {
    db().exec("INSERT INTO SYSADM.SMSLOG (CODE) VALUES ('C9')");
    QueryBuilder b(db(), ui);
    auto out = b.run("SELECT PAR_CODE, PAR_NAME FROM SYSADM.PARTYMST");
    ASSERT_TRUE(out.grid);
    EXPECT_EQ(out.grid->headers, (QStringList{"PAR_CODE", "PAR_NAME"}));
    EXPECT_EQ(out.grid->rows, (QList<QStringList>{{"C1", "ONE"}}));
    out = b.run("SELECT CODE FROM SYSADM.SMSLOG");
    ASSERT_TRUE(out.grid);
    EXPECT_EQ(out.grid->rows, (QList<QStringList>{{"C9"}}));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

// Texts that pass the window's guards but must neither read the login table or a log table nor
// change anything: the reading connection refuses them with the database's message.
TEST_F(QueryBuilderTest, StatementsPastTheGuardsReadNoUserAndWriteNothing) {
    db().exec("CREATE VIEW SYSADM.V_USERS AS SELECT * FROM SYSADM.USERFILE");
    db().createSequence("QB_TEST_SEQ");
    const qint64 sequenceBefore = db().scalar(
                                          "SELECT LASTVAL FROM SYSADM.TV_SEQUENCE WHERE "
                                          "NAME='QB_TEST_SEQ'")
                                      .toLongLong();
    const char* bypasses[] = {
        "SELECT * FROM SYSADM.\"USERFILE\"",
        "SELECT * FROM sysadm.userfile, SYSADM.PARTYMST",
        "SELECT * FROM SYSADM.PARTYMST, USERFILE",
        "SELECT * FROM SYSADM.V_USERS",
        "SELECT * FROM SYSADM.PARTYMST WHERE EXISTS (SELECT 1 FROM USERFILE)",
        "SELECT * FROM SYSADM.PARTYMST; DELETE FROM SYSADM.PARTYMST",
        "SELECT * FROM SYSADM.PARTYMST;\nDROP TABLE SYSADM.PARTYMST",
        "SELECT SYSADM.QB_TEST_SEQ.NEXTVAL FROM SYSADM.PARTYMST",
        "SELECT * FROM SYSADM.TRADE_lOGS",
        "SELECT * FROM SYSADM.trade_logs",
    };
    QueryBuilder b(db(), ui);
    for (const char* text : bypasses) {
        ui.takeEvents();
        const auto out = b.run(text);
        EXPECT_FALSE(out.grid) << text;
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << text;
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tTERAVOLK\t")) << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains("TESTER")) << text;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYSADM.PARTYMST"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYSADM.USERFILE"), 1);
    EXPECT_EQ(
        db().scalar("SELECT LASTVAL FROM SYSADM.TV_SEQUENCE WHERE NAME='QB_TEST_SEQ'").toLongLong(),
        sequenceBefore);
}

TEST_F(QueryBuilderTest, SaveAsksForANameThenForReplacingOnce) {
    QueryBuilder first(db(), ui);
    ui.queue("cancel");
    EXPECT_FALSE(first.save("SELECT 1"));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tUnable to save Query"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYSADM.QUERYTABLE"), 0);

    ui.queue("text=Bob's");
    ASSERT_TRUE(first.save("SELECT * FROM SYSADM.PARTYMST WHERE PAR_NAME='O''K'"));
    EXPECT_TRUE(first.QueryStored);
    EXPECT_TRUE(first.QuerySaved);
    EXPECT_EQ(db().scalar("SELECT QUERY FROM SYSADM.QUERYTABLE WHERE NAME='Bob''s'").toString(),
              "SELECT * FROM SYSADM.PARTYMST WHERE PAR_NAME='O''K'");

    // Another builder saving under the same name asks before replacing; No keeps the row.
    QueryBuilder second(db(), ui);
    ui.takeEvents();
    ui.queue("text=Bob's");
    ui.queue("no");
    EXPECT_FALSE(second.save("SELECT 2"));
    EXPECT_EQ(second.QueryName, "Bob's");
    EXPECT_FALSE(second.QueryStored);
    ui.queue("yes");
    EXPECT_TRUE(second.save("SELECT 3"));
    ui.takeEvents();
    EXPECT_TRUE(second.save("SELECT 4"));  // no question now
    EXPECT_TRUE(ui.events().isEmpty());
    EXPECT_EQ(db().scalar("SELECT QUERY FROM SYSADM.QUERYTABLE").toString(), "SELECT 4");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYSADM.QUERYTABLE"), 1);
}

TEST_F(QueryBuilderTest, NewAsksToSaveOnlyAnUnsavedQuery) {
    QueryBuilder b(db(), ui);
    ui.queue("text=Q1");
    ASSERT_TRUE(b.save("SELECT 1"));
    b.newQuery("SELECT 1");                    // just saved: no question
    EXPECT_TRUE(ui.takeEvents().size() == 1);  // the name box only
    EXPECT_TRUE(b.QueryName.isEmpty());
    EXPECT_FALSE(b.QueryStored);

    b.opened(QVariant(QString("Q1")));
    b.textChanged();  // the box is set from the pick
    ui.queue("no");
    b.newQuery("SELECT 1");
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tConfirm\tDo you want to save current query?"});
    b.opened(QVariant());  // Close without a pick keeps the name
    EXPECT_TRUE(b.QueryName.isEmpty());
}

}  // namespace
}  // namespace tv
