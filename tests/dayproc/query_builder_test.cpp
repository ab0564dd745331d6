#include "query_builder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "database.h"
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

// A query that never ends by itself: it counts the rows of an endless recursion.
const QString kEndless =
    "SELECT (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) SELECT COUNT(*) "
    "FROM C) FROM SYSADM.PARTYMST";

QString refusal(ReadOnlyQueryConnection& reader, const QString& sql, const QueryWatch& watch = {}) {
    try {
        reader.run(sql, watch);
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

TEST_F(QueryBuilderTest, OnlyTheFunctionsTheDialectOffersAreCalled) {
    ReadOnlyQueryConnection reader(install.dataFolder());
    // Oracle's as translated, SQLite's core and date functions, and the dictionary views.
    const QueryGrid offered = reader.run(
        "SELECT NVL(PAR_NAME, 'X'), DECODE(PAR_CODE, 'C1', 'ONE'), TO_CHAR(1.5), "
        "LPAD(PAR_CODE, 4, '0'), PAR_CODE || '-' || PAR_NAME, UPPER(LOWER(PAR_NAME)), "
        "COUNT(*), MAX(LENGTH(PAR_CODE)), ABS(-2), COALESCE(NULL, 3), "
        "TO_CHAR(SYSDATE, 'YYYY') > '2000', (SELECT COUNT(*) FROM DBA_TAB_COLUMNS WHERE "
        "TABLE_NAME = 'PARTYMST') > 0 FROM SYSADM.PARTYMST WHERE PAR_NAME LIKE 'O%' AND "
        "SQLITE_VERSION() > '3' AND ZEROBLOB(2) IS NOT NULL");
    EXPECT_EQ(offered.rows, (QList<QStringList>{{"ONE", "ONE", "1.5", "00C1", "C1-ONE", "ONE", "1",
                                                 "2", "2", "3", "1", "1"}}));
    struct Case {
        const char* sql;
        const char* named;
    } refused[] = {
        {"SELECT fts3_tokenizer('simple') FROM SYSADM.PARTYMST", "fts3_tokenizer"},
        {"SELECT LOAD_EXTENSION('/tmp/x.so') FROM SYSADM.PARTYMST", "load_extension"},
        {"SELECT JSON('{}') FROM SYSADM.PARTYMST", "json"},
        {"SELECT ROW_NUMBER() OVER () FROM SYSADM.PARTYMST", "row_number"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(refusal(reader, c.sql),
                  QString("The function %1 cannot be used in a query.").arg(c.named))
            << c.sql;
    // The connection goes on after a refusal.
    EXPECT_EQ(reader.run("SELECT PAR_CODE FROM SYSADM.PARTYMST").rows,
              (QList<QStringList>{{"C1"}}));
}

// The gateway password an older release kept in clear, and the login table's figures, by every
// way a statement could reach them; the browse of the gateway table's rows leaves the password
// out too.
TEST_F(QueryBuilderTest, NoGatewayPasswordAndNoFigureOfTheLoginTable) {
    db().exec(
        "CREATE TABLE SYSADM.MSGSETTING ( MSGGATEWAY VARCHAR2(30),MSGUSERID VARCHaR2(30), "
        "MSGPWD VARCHAR2(30),MSGSENDER VARCHAR2(30),msgIPIN VARCHAR2(100))");
    db().exec(
        "INSERT INTO SYSADM.MSGSETTING (MSGGATEWAY, MSGUSERID, MSGPWD) VALUES "
        "('GW', 'ACME', 'Hunter2pw')");
    db().exec("CREATE VIEW SYSADM.V_GATEWAY AS SELECT * FROM SYSADM.MSGSETTING");
    db().exec("ANALYZE SYSADM.USERFILE");
    const char* refused[] = {
        "SELECT * FROM SYSADM.MSGSETTING",
        "SELECT MSGUSERID FROM SYSADM.MSGSETTING WHERE MSGPWD LIKE 'H%'",
        "SELECT LENGTH(msgpwd) FROM sysadm.msgsetting",
        "SELECT * FROM SYSADM.V_GATEWAY",
        "SELECT * FROM SYSADM.PARTYMST, dbstat",
        "SELECT COUNT(*) FROM dbstat('SYSADM') WHERE 'SYSADM.' IS NOT NULL",
        "SELECT * FROM SYSADM.sqlite_stat1",
        "SELECT * FROM sqlite_stmt, SYSADM.PARTYMST",
    };
    ReadOnlyQueryConnection reader(install.dataFolder());
    for (const char* sql : refused) {
        const QString message = refusal(reader, sql);
        EXPECT_FALSE(message.isEmpty()) << sql;
        EXPECT_FALSE(message.contains("Hunter2pw")) << sql;
    }
    // The catalogue of the login table shows nothing; that of the gateway table its columns; the
    // gateway's other columns and its row count are read.
    EXPECT_EQ(reader.run("SELECT * FROM pragma_table_info('USERFILE', 'SYSADM')").rows.size(), 0);
    EXPECT_EQ(reader.run("SELECT COUNT(*) FROM DBA_TAB_COLUMNS WHERE TABLE_NAME = 'USERFILE'").rows,
              (QList<QStringList>{{"0"}}));
    EXPECT_EQ(
        reader.run("SELECT COUNT(*) FROM DBA_TAB_COLUMNS WHERE TABLE_NAME = 'MSGSETTING'").rows,
        (QList<QStringList>{{"5"}}));
    EXPECT_EQ(reader.run("SELECT MSGUSERID, COUNT(*) FROM SYSADM.MSGSETTING").rows,
              (QList<QStringList>{{"ACME", "1"}}));
    const QueryGrid browsed = BrowseTable(db(), "MSGSETTING", "Rows");
    EXPECT_EQ(browsed.headers, (QStringList{"MSGGATEWAY", "MSGUSERID", "MSGSENDER", "msgIPIN"}));
    EXPECT_EQ(browsed.rows, (QList<QStringList>{{"GW", "ACME", "", ""}}));
}

TEST_F(QueryBuilderTest, AQueryStopsAtTheTimeLimitOrWhenTheOperatorStopsIt) {
    ReadOnlyQueryConnection reader(install.dataFolder());
    QueryWatch watch;
    watch.timeLimitSeconds = 0.2;
    EXPECT_EQ(refusal(reader, kEndless, watch),
              "The query ran longer than the time limit of 0.2 seconds and was stopped ([query] "
              "time_limit_seconds in the settings).");

    // The operator's Stop is seen once the query has let the operator's events in.
    watch.timeLimitSeconds = 30;
    int yields = 0;
    watch.yield = [&] { ++yields; };
    watch.stopRequested = [&] { return yields > 0; };
    EXPECT_EQ(refusal(reader, kEndless, watch), "The query was stopped by the operator.");
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(reader.run("SELECT PAR_CODE FROM SYSADM.PARTYMST").rows,
              (QList<QStringList>{{"C1"}}));

    // Through the builder: the message box, the limit from the installation's settings as the
    // window passes it, and the next query runs.
    QueryBuilder b(db(), ui);
    install.settings().setValue("query/time_limit_seconds", "1");
    b.watch.timeLimitSeconds = install.settings().queryTimeLimitSeconds();
    EXPECT_FALSE(b.run(kEndless).grid);
    EXPECT_EQ(ui.messages(),
              QStringList{"MESSAGE\tTERAVOLK\tThe query ran longer than the time limit of 1 second "
                          "and was stopped ([query] time_limit_seconds in the settings)."});
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(b.run("SELECT PAR_CODE FROM SYSADM.PARTYMST").grid);
}

// The most memory the process has held so far, in megabytes.
qint64 peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST_F(QueryBuilderTest, AValuePastItsBoundStopsTheQueryBeforeItTakesTheMemory) {
    ReadOnlyQueryConnection reader(install.dataFolder());
    QueryWatch small;
    small.maxValueBytes = 1000;
    const QString pastSmall =
        "The query was stopped: it made a value longer than 1000 bytes, the most one value may "
        "hold.";
    const QueryWatch standard;
    const QString pastStandard =
        "The query was stopped: it made a value longer than 65536 bytes, the most one value may "
        "hold.";
    struct Case {
        const char* sql;
        const QueryWatch& watch;
        const QString& message;
    } cases[] = {
        {"SELECT LENGTH(LPAD('x',999999999,'ab')) FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT RPAD('x',999999999) FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT ZEROBLOB(999999999) FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT PRINTF('%.*c', 999999999, 'x') FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT format('%999999999d', 1) FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT Printf('%.*c', 1001, 'x') FROM SYSADM.PARTYMST", small, pastSmall},
        {"SELECT printf('%s%s', RPAD('a',600,'a'), RPAD('b',600,'b')) FROM SYSADM.PARTYMST", small,
         pastSmall},
        {"SELECT REPLACE(RPAD('a',40000,'a'),'a','bb') FROM SYSADM.PARTYMST", standard,
         pastStandard},
        // Each piece within the bound, the whole past it.
        {"SELECT RPAD('a',600,'a') || RPAD('b',600,'b') FROM SYSADM.PARTYMST", small, pastSmall},
        {"SELECT REPLACE(RPAD('a',600,'a'),'a','bb') FROM SYSADM.PARTYMST", small, pastSmall},
        // 600 characters of two bytes each.
        {"SELECT LPAD('x',600,'\u00e9') FROM SYSADM.PARTYMST", small, pastSmall},
        {"SELECT GROUP_CONCAT(RPAD(A.PAR_CODE,400,'-')) FROM SYSADM.PARTYMST A, "
         "SYSADM.PARTYMST B, SYSADM.PARTYMST C",
         small, pastSmall},
    };
    db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C2', 'TWO')");
    const qint64 before = peakMegabytes();
    for (const Case& c : cases) EXPECT_EQ(refusal(reader, c.sql, c.watch), c.message) << c.sql;
    EXPECT_LT(peakMegabytes() - before, 50);
    // Up to the bound, values are made.
    EXPECT_EQ(reader
                  .run("SELECT LENGTH(LPAD('x',1000,'ab')), LENGTH(RPAD('a',500,'a') || "
                       "RPAD('b',500,'b')), LENGTH(REPLACE(RPAD('a',500,'a'),'a','bb')), "
                       "LENGTH(PRINTF('%.*c', 1000, 'x')) FROM SYSADM.PARTYMST WHERE PAR_CODE='C1'",
                       small)
                  .rows,
              (QList<QStringList>{{"1000", "1000", "1000", "1000"}}));
}

TEST_F(QueryBuilderTest, AResultPastItsBoundStopsTheQueryWithAMessage) {
    ReadOnlyQueryConnection reader(install.dataFolder());
    // Rows counted from a recursion, as many as asked, or without end.
    auto counting = [](const char* value, const char* upTo = "") {
        return QString(
                   "SELECT %1 FROM (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 "
                   "FROM C%2) SELECT X FROM C) WHERE EXISTS (SELECT 1 FROM SYSADM.PARTYMST)")
            .arg(value, upTo);
    };
    QueryWatch watch;
    watch.maxResultRows = 50;
    EXPECT_EQ(reader.run(counting("X", " WHERE X < 50"), watch).rows.size(), 50);
    EXPECT_EQ(refusal(reader, counting("X", " WHERE X < 51"), watch),
              "The query was stopped: its result came to more than 50 rows, the most a result "
              "may hold.");
    watch = {};
    watch.maxResultBytes = 20000;
    EXPECT_EQ(refusal(reader, counting("RPAD(X, 1000, '-')"), watch),
              "The query was stopped: its result came to more than 20000 bytes, the most a "
              "result may hold.");
    // The standard bound ends a result that never ends.
    EXPECT_EQ(refusal(reader, counting("X")),
              "The query was stopped: its result came to more than 100000 rows, the most a result "
              "may hold.");
}

// A query's outcome: its message, or its rows and the last of them.
QString outcome(ReadOnlyQueryConnection& reader, const QString& sql, const QueryWatch& watch) {
    try {
        const QueryGrid grid = reader.run(sql, watch);
        return QString("%1 rows, last: %2")
            .arg(grid.rows.size())
            .arg(grid.rows.isEmpty() ? QString() : grid.rows.back().join(' '));
    } catch (const DbError& e) {
        return e.message();
    }
}

TEST_F(QueryBuilderTest, SortsAndSlowCallsStayWithinTheBoundsOfTheQuery) {
    ReadOnlyQueryConnection reader(install.dataFolder());
    std::vector<qint64> limitsWhileYielding;
    // The slow calls with a limit of one second; the rest with time to spare on a busy machine,
    // a bound of memory below what their data takes, or a small result.
    QueryWatch tight;
    tight.timeLimitSeconds = 1;
    tight.maxMemoryBytes = 8 * 1024 * 1024;
    tight.yield = [&] { limitsWhileYielding.push_back(sqlite3_hard_heap_limit64(-1)); };
    QueryWatch sorting = tight;
    sorting.timeLimitSeconds = 30;
    QueryWatch smallResult;
    smallResult.timeLimitSeconds = 30;
    smallResult.maxResultBytes = 1024 * 1024;
    const QString pastTime =
        "The query ran longer than the time limit of 1 second and was stopped ([query] "
        "time_limit_seconds in the settings).";
    // 300 rows of 32,000 bytes, more than the memory bound: sorted, grouped, made distinct and
    // queued in the temporary file.
    const QString generated =
        "(WITH RECURSIVE G(X, V) AS (SELECT 1, RPAD('1', 32000, '-') UNION%1 SELECT X + 1, "
        "RPAD(X + 1, 32000, '-') FROM G WHERE X < 300) SELECT X, V FROM G)";
    const QString rows = generated.arg(" ALL");
    // Forty calls, each scanning 60,000 characters for a piece of 3,000 it never finds.
    QStringList likes, globs, wide, wider;
    for (int i = 0; i < 40; ++i) {
        likes << QString("(RPAD(PAR_CODE, 60000, 'a') LIKE '%' || RPAD('a', %1, 'a') || 'b')")
                     .arg(3000 + i);
        globs << QString("(RPAD(PAR_CODE, 60000, 'a') GLOB '*' || RPAD('a', %1, 'a') || 'b')")
                     .arg(3000 + i);
    }
    for (int i = 0; i < 600; ++i) {
        wider << QString("RPAD(PAR_CODE, 65536, '%1')").arg(i);
        if (i < 200) wide << wider.back();
    }
    struct Case {
        QString sql;
        const QueryWatch& watch;
        QString outcome;
    } cases[] = {
        {"SELECT SUBSTR(V, 1, 3) FROM " + rows + " ORDER BY V DESC", sorting,
         "300 rows, last: 1--"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT V FROM " + rows + ")", sorting,
         "1 rows, last: 300"},
        {"SELECT COUNT(*) FROM (SELECT V, COUNT(*) FROM " + rows + " GROUP BY V)", sorting,
         "1 rows, last: 300"},
        {"SELECT MAX(N) FROM (SELECT COUNT(*) OVER (ORDER BY V) N FROM " + rows + ")", sorting,
         "1 rows, last: 300"},
        {"SELECT COUNT(*) FROM (SELECT V FROM " + rows + " UNION SELECT V FROM " + rows + ")",
         sorting, "1 rows, last: 300"},
        {"SELECT COUNT(*) FROM " + generated.arg(""), sorting, "1 rows, last: 300"},
        // What SQLite holds at once: 200 values of 64 KB in one row.
        {"SELECT " + wide.join(", ") + " FROM SYSADM.PARTYMST", sorting,
         "The query was stopped: it needed more than 8 MB of memory, the most a query may use."},
        // 600 such values stop at the result's bound before the row is held whole for the grid.
        {"SELECT " + wider.join(", ") + " FROM SYSADM.PARTYMST", smallResult,
         "The query was stopped: its result came to more than 1 MB, the most a result may hold."},
        // No row comes back: only the checks inside the calls end them.
        {"SELECT 1 FROM SYSADM.PARTYMST WHERE " + likes.join(" OR "), tight, pastTime},
        {"SELECT 1 FROM SYSADM.PARTYMST WHERE " + globs.join(" OR "), tight, pastTime},
    };
    const qint64 before = peakMegabytes();
    for (const Case& c : cases)
        EXPECT_EQ(outcome(reader, c.sql, c.watch), c.outcome) << c.sql.left(200).toStdString();
#ifndef __SANITIZE_ADDRESS__
    // Under AddressSanitizer freed memory waits in its quarantine: the peak says nothing there.
    EXPECT_LT(peakMegabytes() - before, 80);
#else
    (void)before;
#endif
    // SQLite's heap limit is the process's: the program's work that runs while a query yields,
    // and everything after the query, are not held to the query's bound.
    EXPECT_FALSE(limitsWhileYielding.empty());
    for (qint64 limit : limitsWhileYielding) EXPECT_EQ(limit, 0);
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0);
    EXPECT_EQ(sqlite3_soft_heap_limit64(-1), 0);
}

TEST_F(QueryBuilderTest, StopAndExitReachIntoALongFunctionCall) {
    ReadOnlyQueryConnection reader(install.dataFolder());
    // One call that would build half a gigabyte: only a check inside it ends it early.
    const QString sql = "SELECT LENGTH(LPAD('x',500000000,'ab')) FROM SYSADM.PARTYMST";
    QueryWatch watch;
    watch.maxValueBytes = 1000000000;
    const qint64 before = peakMegabytes();
    watch.stopRequested = [] { return true; };
    EXPECT_EQ(refusal(reader, sql, watch), "The query was stopped by the operator.");
    watch.stopRequested = {};
    watch.exitRequested = [] { return true; };
    EXPECT_EQ(refusal(reader, sql, watch), "The query was stopped: the program is ending.");
    EXPECT_LT(peakMegabytes() - before, 50);
}

TEST_F(QueryBuilderTest, TheProgramsExitStopsAQueryAtOnceWithoutAMessage) {
    QueryBuilder b(db(), ui);
    b.watch.timeLimitSeconds = 30;
    // The exit comes in with the operator's events, as the main window's Exit does.
    bool ending = false;
    int yields = 0;
    b.watch.yield = [&] { ending = ++yields == 1; };
    b.watch.exitRequested = [&] { return ending; };
    const auto out = b.run(kEndless);
    EXPECT_FALSE(out.grid);
    EXPECT_EQ(yields, 1);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_FALSE(b.running());
}

}  // namespace
}  // namespace tv
