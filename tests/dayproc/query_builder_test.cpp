#include "query_builder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "database.h"
#include "drive_run.h"
#include "failing_reads.h"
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
    // The installation's work folder, where the queries' temporary files go.
    QString work() {
        QDir().mkpath(install.settings().workFolder());
        return install.settings().workFolder();
    }

    // What a typed query shows: its headings and its rows, each joined by '|', all by ';'; or
    // the messages it gave.
    QString shown(QueryBuilder& b, const QString& sql) {
        ui.takeEvents();
        const QueryBuilder::RunOutcome out = b.run(sql);
        if (!out.grid) return ui.messages().join('\n');
        QStringList rows{out.grid->headers.join('|')};
        for (const QStringList& row : out.grid->rows) rows << row.join('|');
        return rows.join(';');
    }
    // A back office's file made of `statements`, reached as the link BO.
    void backOffice(std::initializer_list<const char*> statements) {
        const QString file = QDir(install.root()).filePath("bo.db");
        QStringList made;
        for (const char* sql : statements) made << sql;
        ASSERT_EQ(testing::MakeSqliteFile(file, made), "");
        install.settings().setValue("links/BO", file);
    }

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
    QueryBuilder b(db(), ui, work());
    EXPECT_TRUE(b.run("UPDATE SYSADM.PARTYMST SET PAR_NAME='X'").emptyBox);
    EXPECT_FALSE(b.run("SELECT * FROM DUAL").emptyBox);
    EXPECT_TRUE(b.run("SELECT * FROM SYSADM.USERFILE").emptyBox);
    EXPECT_EQ(ui.messages(), (QStringList{"MESSAGE\tError\tOnly Queris Are Allowed",
                                          "MESSAGE\tError\tMissing Expression!",
                                          "MESSAGE\tError\tTable or View does not Exist!"}));
}

TEST_F(QueryBuilderTest, RunsAQueryAndALogTableWithoutUnderscore) {
    db().exec("INSERT INTO SYSADM.SMSLOG (CODE) VALUES ('C9')");
    QueryBuilder b(db(), ui, work());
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
    QueryBuilder b(db(), ui, work());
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
    QueryBuilder first(db(), ui, work());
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
    QueryBuilder second(db(), ui, work());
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
    QueryBuilder b(db(), ui, work());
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
    // A typed query calls Oracle's functions only: the engine's are none of Oracle's names.
    {
        ReadOnlyQueryConnection typed(install.dataFolder(), work());
        for (const char* name : {"SQLITE_VERSION", "ZEROBLOB", "FTS3_TOKENIZER", "LOAD_EXTENSION",
                                 "JSON"})
            EXPECT_EQ(refusal(typed, QString("SELECT %1('x') FROM SYSADM.PARTYMST").arg(name)),
                      QString("ORA-00904: \"%1\": invalid identifier").arg(name));
    }
    // On a connection of the engine's arithmetic, whose statements are no typed queries: Oracle's
    // as translated, SQLite's core and date functions, and the dictionary views.
    ReadOnlyQueryConnection reader(install.dataFolder(), work(), Arithmetic::Binary);
    const QueryGrid offered = reader.run(
        "SELECT NVL(PAR_NAME, 'X'), DECODE(PAR_CODE, 'C1', 'ONE'), TO_CHAR(1.5), "
        "LPAD(PAR_CODE, 4, '0'), PAR_CODE || '-' || PAR_NAME, UPPER(LOWER(PAR_NAME)), "
        "COUNT(*), MAX(LENGTH(PAR_CODE)), ABS(-2), COALESCE(NULL, 3), "
        "TO_CHAR(SYSDATE, 'YYYY') > '2000', (SELECT COUNT(*) FROM DBA_TAB_COLUMNS WHERE "
        "TABLE_NAME = 'PARTYMST') > 0, RANK() OVER (ORDER BY PAR_CODE), "
        "MAX(PAR_CODE) KEEP (DENSE_RANK FIRST ORDER BY PAR_NAME) "
        "FROM SYSADM.PARTYMST WHERE PAR_NAME LIKE 'O%' AND "
        "SQLITE_VERSION() > '3' AND ZEROBLOB(2) IS NOT NULL GROUP BY PAR_NAME, PAR_CODE");
    EXPECT_EQ(offered.rows, (QList<QStringList>{{"ONE", "ONE", "1.5", "00C1", "C1-ONE", "ONE", "1",
                                                 "2", "2", "3", "1", "1", "1", "C1"}}));
    struct Case {
        const char* sql;
        const char* named;
    } refused[] = {
        {"SELECT fts3_tokenizer('simple') FROM SYSADM.PARTYMST", "fts3_tokenizer"},
        {"SELECT LOAD_EXTENSION('/tmp/x.so') FROM SYSADM.PARTYMST", "load_extension"},
        {"SELECT JSON('{}') FROM SYSADM.PARTYMST", "json"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(refusal(reader, c.sql),
                  QString("The function %1 cannot be used in a query.").arg(c.named))
            << c.sql;
    // The connection goes on after a refusal.
    EXPECT_EQ(reader.run("SELECT PAR_CODE FROM SYSADM.PARTYMST").rows,
              (QList<QStringList>{{"C1"}}));
}

// A statement the engine refuses is refused in the program's words, naming the token, table,
// column or function, and an Oracle form that is not taken by its name; never in the engine's.
TEST_F(QueryBuilderTest, RefusalsAreInTheProgramsWords) {
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT PAR_CODE FROM FROM SYSADM.PARTYMST",
         "The query's text is not understood at \"FROM\"."},
        // Where the engine stops at a word the translation wrote (a heading's AS), no place is
        // named.
        {"SELECT 1 + FROM SYSADM.PARTYMST", "The query's text is not understood."},
        {"SELECT (SELECT 1 FROM) FROM SYSADM.PARTYMST",
         "The query's text is not understood at \")\"."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE PAR_CODE = (",
         "The query's text ends before its statement does."},
        {"SELECT * FROM SYSADM.PARTYMST PIVOT (COUNT(*) FOR PAR_CODE IN ('C1'))",
         "The query uses Oracle's PIVOT, which is not taken here."},
        // One of Oracle's functions not taken here, and a name that is none of Oracle's.
        {"SELECT ORA_HASH(PAR_CODE) FROM SYSADM.PARTYMST",
         "Oracle's function ORA_HASH is not taken here."},
        {"SELECT NO_SUCH_FN(PAR_CODE) FROM SYSADM.PARTYMST",
         "ORA-00904: \"NO_SUCH_FN\": invalid identifier"},
        {"SELECT NOSUCH FROM SYSADM.PARTYMST",
         "The column NOSUCH is in none of the query's tables."},
        {"SELECT * FROM SYSADM.NOSUCH", "The table or view SYSADM.NOSUCH does not exist."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST A, SYSADM.PARTYMST B",
         "The column PAR_CODE is in more than one of the query's tables: name its table."},
        {"SELECT SUBSTR(PAR_CODE) FROM SYSADM.PARTYMST",
         "The function SUBSTR is given the wrong number of arguments."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE COUNT(*) > 1",
         "The group function COUNT is used where it cannot stand."},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(reader, c.sql), c.message) << c.sql;
    // Oracle's forms the dialect takes run as typed: a hierarchy, a (+) outer join, a q-quoted
    // text whose quote and semicolon end nothing.
    EXPECT_EQ(reader.run("SELECT PAR_CODE, LEVEL FROM SYSADM.PARTYMST START WITH PAR_CODE = 'C1' "
                         "CONNECT BY PRIOR PAR_CODE = PAR_NAME")
                  .rows,
              (QList<QStringList>{{"C1", "1"}}));
    EXPECT_EQ(reader.run("SELECT A.PAR_CODE, B.PAR_NAME FROM SYSADM.PARTYMST A, SYSADM.PARTYMST B "
                         "WHERE A.PAR_CODE = B.PAR_NAME(+)")
                  .rows,
              (QList<QStringList>{{"C1", ""}}));
    EXPECT_EQ(reader.run("SELECT q'[it's; ok]' FROM SYSADM.PARTYMST").rows,
              (QList<QStringList>{{"it's; ok"}}));
    EXPECT_EQ(refusal(reader, "SELECT q'[it's]' FROM SYSADM.PARTYMST; SELECT 2"),
              "Only one statement can be run at a time.");
}

// Every kind of refusal the engine gives a query, of its clauses, joins, lists and analytic
// functions, in the program's words; one the table does not know still names what it names.
// A quoted name that names no column is Oracle's invalid identifier.
TEST_F(QueryBuilderTest, EveryKindOfEngineRefusalIsInTheProgramsWords) {
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST ORDER BY PAR_CODE UNION SELECT PAR_NAME FROM "
         "SYSADM.PARTYMST",
         "The query's ORDER BY stands before its UNION: write it after."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE (PAR_CODE, PAR_NAME) IN (('C1'))",
         "A list compared by IN gives 1 values where 2 are compared."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST A NATURAL JOIN SYSADM.PARTYMST B ON A.PAR_CODE = "
         "B.PAR_CODE",
         "ORA-00933: SQL command not properly ended: ON"},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST A JOIN SYSADM.PARTYMST B USING (NOSUCH)",
         "The column NOSUCH of USING is not in both tables of the join."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST A LEFT FOO JOIN SYSADM.PARTYMST B ON 1 = 1",
         "The join LEFT FOO is not understood."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST ON 1 = 1", "The query has ON without a JOIN."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST HAVING PAR_CODE = 'C1'",
         "The query has a HAVING without a GROUP BY or a group function."},
        {"SELECT NTILE(0) OVER (ORDER BY PAR_CODE) FROM SYSADM.PARTYMST",
         "NTILE takes a whole number above 0."},
        {"SELECT SUM(1) OVER (RANGE 1 PRECEDING) FROM SYSADM.PARTYMST",
         "An analytic function's RANGE with PRECEDING or FOLLOWING needs one ORDER BY term."},
        {"SELECT DISTINCT COUNT(DISTINCT PAR_CODE) OVER (ORDER BY PAR_CODE) FROM "
         "SYSADM.PARTYMST",
         "ORA-30487: ORDER BY not allowed here: COUNT(DISTINCT PAR_CODE) OVER (ORDER BY "
         "PAR_CODE)"},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE COUNT(DISTINCT PAR_NAME) OVER () > 1",
         "The analytic function COUNT is used where it cannot stand."},
        // The engine's FILTER stands where Oracle reads an alias, then wants FROM.
        {"SELECT UPPER(PAR_CODE) FILTER (WHERE 1) FROM SYSADM.PARTYMST",
         "ORA-00923: FROM keyword not found where expected: FILTER"},
        {"WITH X AS (SELECT 1 FROM SYSADM.PARTYMST), X AS (SELECT 2 FROM SYSADM.PARTYMST) "
         "SELECT * FROM X",
         "The WITH query X is named twice."},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE PAR_CODE LIKE 'a' ESCAPE 'xy'",
         "The ESCAPE of a LIKE must be one character."},
        {"SELECT COUNT(*) OVER (W ORDER BY PAR_CODE) FROM SYSADM.PARTYMST WINDOW W AS (ORDER BY "
         "PAR_NAME)",
         "The query cannot be run as it is written, at W."},
        {"SELECT COUNT(*) OVER (ORDER BY PAR_CODE ROWS -1 PRECEDING) FROM SYSADM.PARTYMST",
         "The query's text is not understood at \"-\"."},
        {"SELECT \"x\" FROM SYSADM.PARTYMST", "ORA-00904: \"x\": invalid identifier"},
        {"SELECT PAR_CODE FROM SYSADM.PARTYMST T WHERE T.\"x\" = 1",
         "ORA-00904: \"x\": invalid identifier"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(reader, c.sql), c.message) << c.sql;
    // A number followed at once by a name is Oracle's number and alias, never the engine's hex.
    EXPECT_EQ(reader.run("SELECT 0x1FFFFFFFFFFFFFFFFFFFFF FROM SYSADM.PARTYMST").rows,
              (QList<QStringList>{{"0"}}));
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
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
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
    EXPECT_EQ(
        reader.run("SELECT MSGUSERID, COUNT(*) FROM SYSADM.MSGSETTING GROUP BY MSGUSERID").rows,
        (QList<QStringList>{{"ACME", "1"}}));
    const QueryGrid browsed = BrowseTable(db(), "MSGSETTING", "Rows");
    EXPECT_EQ(browsed.headers, (QStringList{"MSGGATEWAY", "MSGUSERID", "MSGSENDER", "msgIPIN"}));
    EXPECT_EQ(browsed.rows, (QList<QStringList>{{"GW", "ACME", "", ""}}));
}

TEST_F(QueryBuilderTest, AQueryStopsAtTheTimeLimitOrWhenTheOperatorStopsIt) {
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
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
    QueryBuilder b(db(), ui, work());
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
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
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
        {"SELECT REPLACE(RPAD('a',40000,'a'),'a','bb') FROM SYSADM.PARTYMST", standard,
         pastStandard},
        // Each piece within the bound, the whole past it.
        {"SELECT RPAD('a',600,'a') || RPAD('b',600,'b') FROM SYSADM.PARTYMST", small, pastSmall},
        {"SELECT REPLACE(RPAD('a',600,'a'),'a','bb') FROM SYSADM.PARTYMST", small, pastSmall},
        // 600 characters of two bytes each.
        {"SELECT LPAD('x',600,'\u00e9') FROM SYSADM.PARTYMST", small, pastSmall},
    };
    // The engine's own functions, which a typed query cannot call, on a connection of the
    // engine's arithmetic: bounded as well.
    ReadOnlyQueryConnection engine(install.dataFolder(), work(), Arithmetic::Binary);
    const Case engineCases[] = {
        {"SELECT ZEROBLOB(999999999) FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT PRINTF('%.*c', 999999999, 'x') FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT format('%999999999d', 1) FROM SYSADM.PARTYMST", standard, pastStandard},
        {"SELECT Printf('%.*c', 1001, 'x') FROM SYSADM.PARTYMST", small, pastSmall},
        {"SELECT printf('%s%s', RPAD('a',600,'a'), RPAD('b',600,'b')) FROM SYSADM.PARTYMST", small,
         pastSmall},
        {"SELECT GROUP_CONCAT(RPAD(A.PAR_CODE,400,'-')) FROM SYSADM.PARTYMST A, "
         "SYSADM.PARTYMST B, SYSADM.PARTYMST C",
         small, pastSmall},
    };
    db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C2', 'TWO')");
    const qint64 before = peakMegabytes();
    for (const Case& c : cases) EXPECT_EQ(refusal(reader, c.sql, c.watch), c.message) << c.sql;
    for (const Case& c : engineCases)
        EXPECT_EQ(refusal(engine, c.sql, c.watch), c.message) << c.sql;
    EXPECT_LT(peakMegabytes() - before, 50);
    // Up to the bound, values are made.
    EXPECT_EQ(reader
                  .run("SELECT LENGTH(LPAD('x',1000,'ab')), LENGTH(RPAD('a',500,'a') || "
                       "RPAD('b',500,'b')), LENGTH(REPLACE(RPAD('a',500,'a'),'a','bb')) "
                       "FROM SYSADM.PARTYMST WHERE PAR_CODE='C1'",
                       small)
                  .rows,
              (QList<QStringList>{{"1000", "1000", "1000"}}));
    EXPECT_EQ(engine
                  .run("SELECT LENGTH(PRINTF('%.*c', 1000, 'x')) FROM SYSADM.PARTYMST WHERE "
                       "PAR_CODE='C1'",
                       small)
                  .rows,
              (QList<QStringList>{{"1000"}}));
}

TEST_F(QueryBuilderTest, AResultPastItsBoundStopsTheQueryWithAMessage) {
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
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
QString outcome(ReadOnlyQueryConnection& reader, const QString& sql, const QueryWatch& watch = {}) {
    try {
        const QueryGrid grid = reader.run(sql, watch);
        return QString("%1 rows, last: %2")
            .arg(grid.rows.size())
            .arg(grid.rows.isEmpty() ? QString() : grid.rows.back().join(' '));
    } catch (const DbError& e) {
        return e.message();
    }
}

// A refused table or column stays unread whichever way a statement reaches it, the columns a
// USING or NATURAL join compares among them. Each route runs as it is written against a
// readable twin (another column of the gateway table, a copy of the login table), so a route is
// refused for what it reads, not for its form.
TEST_F(QueryBuilderTest, RefusedTablesAndColumnsStayUnreadByEveryRoute) {
    db().exec(
        "CREATE TABLE SYSADM.MSGSETTING (MSGGATEWAY VARCHAR2(30), MSGUSERID VARCHAR2(30), MSGPWD "
        "VARCHAR2(30), MSGSENDER VARCHAR2(30), MSGIPIN VARCHAR2(100))");
    db().exec(
        "INSERT INTO SYSADM.MSGSETTING (MSGGATEWAY, MSGUSERID, MSGPWD, MSGSENDER) VALUES ('GW', "
        "'ACME', 'Hunter2pw', 'SNDR')");
    db().exec("CREATE TABLE SYSADM.USERCOPY (USERID VARCHAR2(10), PASSWRD VARCHAR2(200))");
    db().exec("INSERT INTO SYSADM.USERCOPY VALUES ('TESTER', 'x')");
    struct Target {
        const char* table;
        const char* column;
        const char* guess;  // the value the table holds: a route that read it would find it
        bool refused;
    } targets[] = {
        {"MSGSETTING", "MSGPWD", "'Hunter2pw'", true},
        {"MSGSETTING", "MSGSENDER", "'SNDR'", false},
        {"USERFILE", "USERID", "'TESTER'", true},
        {"USERCOPY", "USERID", "'TESTER'", false},
    };
    for (const Target& t : targets) {
        db().exec(QString("CREATE INDEX SYSADM.%1_%2 ON %1(%2)").arg(t.table, t.column));
        db().exec(QString("CREATE VIEW SYSADM.V_%1_%2 AS SELECT 1 X FROM SYSADM.%1 A JOIN (SELECT "
                          "%3 %2 FROM SYSADM.PARTYMST) B USING (%2)")
                      .arg(t.table, t.column, t.guess));
    }
    // %1 the table, %2 the column, %3 the value guessed.
    const struct Route {
        const char* name;
        const char* sql;
    } routes[] = {
        {"direct", "SELECT %2 FROM SYSADM.%1"},
        {"USING", "SELECT 1 FROM SYSADM.%1 A JOIN (SELECT %3 %2 FROM SYSADM.PARTYMST) B USING (%2)"},
        {"NATURAL", "SELECT 1 FROM (SELECT %3 %2 FROM SYSADM.PARTYMST) NATURAL JOIN SYSADM.%1"},
        {"view", "SELECT X FROM SYSADM.V_%1_%2"},
        {"CTE", "WITH G AS (SELECT %2 V FROM SYSADM.%1) SELECT 1 FROM G WHERE V = %3"},
        {"EXISTS",
         "SELECT 1 FROM SYSADM.PARTYMST WHERE EXISTS (SELECT 1 FROM SYSADM.%1 WHERE %2 = %3)"},
        {"IN", "SELECT 1 FROM SYSADM.PARTYMST WHERE %3 IN (SELECT %2 FROM SYSADM.%1)"},
        {"sub-select",
         "SELECT (SELECT CASE WHEN MAX(%2) = %3 THEN 1 END FROM SYSADM.%1) FROM "
         "SYSADM.PARTYMST"},
        {"COUNT", "SELECT COUNT(%2) FROM SYSADM.%1"},
        {"GROUP BY", "SELECT COUNT(*) FROM SYSADM.%1 GROUP BY %2"},
        {"HAVING", "SELECT 1 FROM SYSADM.%1 GROUP BY 'X' HAVING MAX(%2) = %3"},
        {"ORDER BY", "SELECT 1 FROM SYSADM.%1 ORDER BY %2"},
        {"window", "SELECT COUNT(*) OVER (PARTITION BY %2) FROM SYSADM.%1"},
        {"compound", "SELECT %3 FROM SYSADM.PARTYMST INTERSECT SELECT %2 FROM SYSADM.%1"},
        {"INDEXED BY", "SELECT 1 FROM SYSADM.%1 INDEXED BY %1_%2 WHERE %2 = %3"},
    };
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
    // The engine's own INDEXED BY is Oracle's syntax error in a typed query; the connection is
    // what protects the data, so that route runs on one without Oracle's grammar.
    ReadOnlyQueryConnection engines(install.dataFolder(), work(), Arithmetic::Binary);
    for (const Target& t : targets) {
        for (const Route& r : routes) {
            const QString sql = QString(r.sql)
                                    .replace("%1", t.table)
                                    .replace("%2", t.column)
                                    .replace("%3", t.guess);
            const std::string where = std::string(r.name) + ": " + sql.toStdString();
            const QString shown = outcome(
                QLatin1String(r.name) == QLatin1String("INDEXED BY") ? engines : reader, sql);
            if (t.refused) {
                EXPECT_FALSE(shown.contains("rows")) << where << " -> " << shown.toStdString();
                EXPECT_TRUE(shown.contains(t.table, Qt::CaseInsensitive) ||
                            shown.contains(t.column, Qt::CaseInsensitive))
                    << where << " -> " << shown.toStdString();
                EXPECT_FALSE(shown.contains("Hunter2pw")) << where;
            } else {
                EXPECT_EQ(shown.left(7), "1 rows,") << where << " -> " << shown.toStdString();
            }
        }
    }
}

// An index on a refused column is not opened either, whatever it is used for; a query that
// needs neither the column nor its index runs.
TEST_F(QueryBuilderTest, AnIndexHoldingARefusedColumnIsNotOpened) {
    db().exec(
        "CREATE TABLE SYSADM.MSGSETTING (MSGGATEWAY VARCHAR2(30), MSGUSERID VARCHAR2(30), MSGPWD "
        "VARCHAR2(30))");
    db().exec("INSERT INTO SYSADM.MSGSETTING VALUES ('GW', 'ACME', 'Hunter2pw')");
    db().exec("CREATE INDEX SYSADM.MSGSETTING_BY_PWD ON MSGSETTING(MSGUSERID, MSGPWD)");
    db().exec("CREATE INDEX SYSADM.MSGSETTING_UPPER ON MSGSETTING(UPPER(MSGPWD))");
    // INDEXED BY is Oracle's syntax error in a typed query: the connection's own protection is
    // shown on one without Oracle's grammar.
    ReadOnlyQueryConnection reader(install.dataFolder(), work(), Arithmetic::Binary);
    for (const char* sql : {
             "SELECT MSGUSERID FROM SYSADM.MSGSETTING INDEXED BY MSGSETTING_BY_PWD WHERE "
             "MSGUSERID = 'ACME'",
             "SELECT COUNT(*) FROM SYSADM.MSGSETTING INDEXED BY MSGSETTING_UPPER",
         })
        EXPECT_EQ(outcome(reader, sql),
                  QString("The query reads SYSADM.%1, which no query may read.")
                      .arg(QString(sql).section(' ', 6, 6)))
            << sql;
    EXPECT_EQ(outcome(reader, "SELECT MSGGATEWAY FROM SYSADM.MSGSETTING NOT INDEXED WHERE "
                              "MSGUSERID = 'ACME'"),
              "1 rows, last: GW");
}

// The catalogue shows what the dictionary views show: names and types of its objects, never a
// definition, which would give the login table's columns away; by any schema's catalogue, any
// spelling of its name, and a join that compares the definition unasked.
TEST_F(QueryBuilderTest, TheCatalogueShowsNoDefinition) {
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
    for (const char* sql : {
             "SELECT sql FROM SYSADM.sqlite_master",
             "SELECT SQL FROM sysadm.SQLITE_SCHEMA WHERE NAME = 'USERFILE'",
             "SELECT * FROM SYSADM.sqlite_master",
             "SELECT name FROM SYSADM.sqlite_master WHERE sql LIKE '%PASSWRD%'",
             "SELECT sql FROM SYSTEM.sqlite_schema",
             "SELECT sql FROM sqlite_master",
             "SELECT sql FROM sqlite_temp_master",
             "SELECT sql FROM temp.sqlite_schema",
             "SELECT 1 FROM SYSADM.sqlite_master NATURAL JOIN (SELECT 'table' type, 'USERFILE' "
             "name, 'USERFILE' tbl_name, 2 rootpage, 'x' sql)",
         }) {
        const QString shown = outcome(reader, sql);
        EXPECT_TRUE(shown.startsWith("The query reads ") && shown.contains(".sql, which no query"))
            << sql << " -> " << shown.toStdString();
        EXPECT_FALSE(shown.contains("PASSWRD")) << sql;
    }
    EXPECT_EQ(outcome(reader,
                      "SELECT type, UPPER(tbl_name) FROM SYSADM.sqlite_master WHERE name = "
                      "'PARTYMST'"),
              "1 rows, last: table PARTYMST");
    EXPECT_EQ(outcome(reader,
                      "SELECT COUNT(*) FROM DBA_TAB_COLUMNS WHERE TABLE_NAME = 'PARTYMST' "
                      "AND COLUMN_NAME = 'PAR_CODE'"),
              "1 rows, last: 1");
}

// SQLite's own reading of the text tells where a statement ends: a semicolon quoted in any of
// its ways, or in a comment, splits nothing; a second statement is refused, never left unrun.
TEST_F(QueryBuilderTest, OneStatementAsSQLiteReadsIt) {
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
    const QString second = "Only one statement can be run at a time.";
    const struct Case {
        const char* sql;
        QString outcome;
    } cases[] = {
        // One statement, which a typed query then refuses as Oracle does: a bracket or a
        // backtick is no character of Oracle's.
        {"SELECT 1 AS [a;b] FROM SYSADM.PARTYMST", "ORA-00911: invalid character: ["},
        {"SELECT 1 AS `a;b` FROM SYSADM.PARTYMST", "ORA-00911: invalid character: `"},
        {"SELECT 'a;b', \"PAR_CODE\" FROM SYSADM.PARTYMST", "1 rows, last: a;b C1"},
        {"SELECT 1 FROM SYSADM.PARTYMST /* ; SELECT 2 */ -- ; SELECT 3", "1 rows, last: 1"},
        {"SELECT 1 FROM SYSADM.PARTYMST; ;\n-- nothing more\n;", "1 rows, last: 1"},
        // A quote inside a bracketed or backticked name opens no text.
        {"SELECT 1 AS [a'b] FROM SYSADM.PARTYMST; SELECT 2 FROM SYSADM.PARTYMST --'", second},
        {"SELECT 1 AS `a'b` FROM SYSADM.PARTYMST; SELECT 2 FROM SYSADM.PARTYMST --'", second},
        {"SELECT 1 AS [a\"b] FROM SYSADM.PARTYMST; SELECT 2 FROM SYSADM.PARTYMST --\"", second},
        {"SELECT 1 FROM SYSADM.PARTYMST; ; SELECT 2 FROM SYSADM.PARTYMST", second},
        // The second statement is refused even where it would not be allowed to run anyway.
        {"SELECT 1 FROM SYSADM.PARTYMST; DELETE FROM SYSADM.PARTYMST", second},
        {"SELECT 1 FROM SYSADM.PARTYMST; SELECT LOAD_EXTENSION('x')", second},
        {"SELECT 1 FROM SYSADM.PARTYMST; garbage", second},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(reader, c.sql), c.outcome) << c.sql;
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYSADM.PARTYMST"), 1);

    // A trigger's body holds semicolons that end nothing, as sqlite3_complete reads it.
    EXPECT_TRUE(outcome(reader, "CREATE TRIGGER t AFTER INSERT ON SYSADM.PARTYMST BEGIN "
                                "SELECT 1; END; SELECT 2")
                    .contains(second));
    EXPECT_FALSE(outcome(reader, "CREATE TRIGGER t AFTER INSERT ON SYSADM.PARTYMST BEGIN "
                                 "SELECT 1; END;")
                     .contains(second));

    // A saved query of 8 MB whose comment holds 999 semicolons: the check reads it once and
    // asks the watch by the bytes it has read, so a Stop standing from the start ends it before
    // it reaches the second statement at the end (past the bound of a query's text, which
    // refuses it at once otherwise).
    QString comment(8 * 1024 * 1024, 'x');
    for (int i = 1; i <= 999; ++i) comment[qsizetype(i) * 8000] = ';';
    const QString saved = "SELECT 1 FROM SYSADM.PARTYMST /* " + comment +
                          " */; SELECT 2 FROM SYSADM.PARTYMST";
    QueryWatch unbounded;
    unbounded.maxTextChars = saved.size();
    QueryWatch stop = unbounded;
    stop.stopRequested = [] { return true; };
    EXPECT_EQ(refusal(reader, saved, stop), "The query was stopped by the operator.");
    EXPECT_EQ(refusal(reader, saved, unbounded), second);
    EXPECT_EQ(refusal(reader, saved, {}),
              QStringLiteral("The query's text is %1 characters long, longer than the 65536 "
                             "characters one query may have.")
                  .arg(saved.size()));
}

// The temporary files of a query's sorts go to the installation's work folder, within a bound
// that stops the query with a message naming it.
TEST_F(QueryBuilderTest, TemporaryFilesGoToTheWorkFolderWithinABound) {
    // 300 rows of 32,000 bytes: about 10 MB sorted through the temporary files.
    const QString sorting =
        "SELECT COUNT(*) FROM (SELECT DISTINCT V FROM (WITH RECURSIVE G(X, V) AS (SELECT 1, "
        "RPAD('1', 32000, '-') UNION ALL SELECT X + 1, RPAD(X + 1, 32000, '-') FROM G WHERE X < "
        "300) SELECT X, V FROM G)) WHERE EXISTS (SELECT 1 FROM SYSADM.PARTYMST)";
    QueryWatch watch;
    watch.maxMemoryBytes = 8 * 1024 * 1024;
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
    EXPECT_EQ(outcome(reader, sorting, watch), "1 rows, last: 300");
    watch.maxTempBytes = 2 * 1024 * 1024;
    const QString shownWork = QDir::toNativeSeparators(QDir(work()).absolutePath());
    EXPECT_EQ(outcome(reader, sorting, watch),
              QString("The query was stopped: its temporary files in the work folder %1 came to "
                      "more than 2 MB, the most a query may use.")
                  .arg(shownWork));
    // The files are gone with the query; the connection goes on.
    EXPECT_TRUE(QDir(work()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(outcome(reader, "SELECT PAR_CODE FROM SYSADM.PARTYMST", watch), "1 rows, last: C1");

    // Nowhere else: without its work folder the query says so.
    const QString missing = QDir(install.root()).filePath("no-such-work");
    ReadOnlyQueryConnection homeless(install.dataFolder(), missing);
    EXPECT_EQ(outcome(homeless, sorting, watch),
              QString("The query's temporary file could not be made in the work folder %1: No "
                      "such file or directory.")
                  .arg(QDir::toNativeSeparators(missing)));
}

// A full disk under the work folder is named as that folder's, with its free space. The folder is
// made full in a process of its own, on a small file system mounted over it where only that
// process sees it; where the system lets no process mount one, there is nothing to show.
TEST_F(QueryBuilderTest, AFullDiskIsNamedAsTheWorkFoldersDisk) {
    const QString folder = work();
    const QString dataFolder = install.dataFolder();
    const QString sorting =
        "SELECT COUNT(*) FROM (SELECT DISTINCT V FROM (WITH RECURSIVE G(X, V) AS (SELECT 1, "
        "RPAD('1', 32000, '-') UNION ALL SELECT X + 1, RPAD(X + 1, 32000, '-') FROM G WHERE X < "
        "300) SELECT X, V FROM G)) WHERE EXISTS (SELECT 1 FROM SYSADM.PARTYMST)";
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        auto writeFile = [](const char* path, const QByteArray& text) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // A mount namespace of its own; without the right to make one, a user namespace in
        // which the process keeps its own user and group.
        bool alone = unshare(CLONE_NEWNS) == 0;
        if (!alone && unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0)
            alone = writeFile("/proc/self/setgroups", "deny") &&
                    writeFile("/proc/self/uid_map", QByteArray::number(uid) + ' ' +
                                                        QByteArray::number(uid) + " 1") &&
                    writeFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' +
                                                        QByteArray::number(gid) + " 1");
        QByteArray out = "SKIP";
        if (alone && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") == 0) {
            QueryWatch watch;
            watch.maxMemoryBytes = 8 * 1024 * 1024;
            ReadOnlyQueryConnection reader(dataFolder, folder);
            out = outcome(reader, sorting, watch).toUtf8();
        }
        const bool sent = write(channel[1], out.constData(), out.size()) == out.size();
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    QByteArray received;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (received == "SKIP") GTEST_SKIP() << "no file system can be mounted here";
    const QString shown = QString::fromUtf8(received);
    const QString start = QString("The query was stopped: the disk of the work folder %1 is full (")
                              .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()));
    EXPECT_TRUE(shown.startsWith(start)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(" free): make room on it and try again.")) << shown.toStdString();
}

TEST_F(QueryBuilderTest, SortsAndSlowCallsStayWithinTheBoundsOfTheQuery) {
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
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
    };
    const qint64 before = peakMegabytes();
    for (const Case& c : cases)
        EXPECT_EQ(outcome(reader, c.sql, c.watch), c.outcome) << c.sql.left(200).toStdString();
    // The engine's GLOB, which a typed query cannot use, on a connection of the engine's
    // arithmetic: its calls end at the checks inside them as well.
    {
        ReadOnlyQueryConnection engine(install.dataFolder(), work(), Arithmetic::Binary);
        EXPECT_EQ(outcome(engine, "SELECT 1 FROM SYSADM.PARTYMST WHERE " + globs.join(" OR "),
                          tight),
                  pastTime);
    }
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
    ReadOnlyQueryConnection reader(install.dataFolder(), work());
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
    QueryBuilder b(db(), ui, work());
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

// A typed query reads TABLE@LINK as Oracle reads a database link: through the link the pulls
// use, the file attached read only as it was checked, under the typed query's own bounds; only
// the links of the installation settings are reached.
// A stored view's column is typed by the query that makes it, not by its name: its literal is a
// CHAR, compared blank-padded with a CHAR column, and its trimmed text is no CHAR. The program
// reads the view's definition to type it; a typed query still may not.
TEST_F(QueryBuilderTest, AStoredViewsColumnsTakeTheTypesOfWhatMakesThem) {
    db().exec("CREATE TABLE SYSADM.D_BR (BRANCH CHAR(4))");
    db().exec("INSERT INTO SYSADM.D_BR VALUES ('DEL'), ('MUM'), ('DEL')");
    db().exec("CREATE VIEW SYSADM.V_LIT AS SELECT DISTINCT 'DEL' AS BRANCH FROM SYSADM.D_BR");
    db().exec("CREATE VIEW SYSADM.V_TRIM AS SELECT RTRIM(BRANCH) AS BRANCH FROM SYSADM.D_BR");
    QueryBuilder b(db(), ui, work());
    const auto answer = [&](const QString& sql) {
        ui.takeEvents();
        const QueryBuilder::RunOutcome out = b.run(sql);
        return out.grid ? out.grid->rows : QList<QStringList>{{ui.messages().join('\n')}};
    };
    const struct {
        const char* sql;
        QList<QStringList> rows;
    } cases[] = {
        {"SELECT COUNT(*) FROM SYSADM.D_BR D, SYSADM.V_LIT V WHERE D.BRANCH = V.BRANCH", {{"2"}}},
        {"SELECT COUNT(*) FROM SYSADM.V_TRIM WHERE BRANCH = 'DEL '", {{"0"}}},
        {"SELECT BRANCH || '#' FROM SYSADM.V_TRIM WHERE ROWNUM = 1", {{"DEL#"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.sql), c.rows) << c.sql;
    EXPECT_EQ(answer("SELECT SQL FROM SYSADM.SQLITE_MASTER"),
              (QList<QStringList>{{"MESSAGE\tTERAVOLK\tThe query reads SYSADM.sqlite_master.sql, "
                                   "which no query may read."}}));
}

// Through the query builder's connection, UPPER, LOWER and INITCAP of a CHAR are CHARs that meet
// a literal blank-padded; a CHAR stored with its blanks or without sorts as one value; and
// MONTHS_BETWEEN, CUME_DIST and PERCENT_RANK give NUMBER's digits, so a product by the divisor
// is the whole number Oracle gives.
TEST_F(QueryBuilderTest, CharTravelsThroughFunctionsAndSortsAndFunctionsGiveNumbersDigits) {
    db().exec("CREATE TABLE SYSADM.D_CH (ID NUMBER, C CHAR(5))");
    db().exec(
        "INSERT INTO SYSADM.D_CH VALUES (1, 'ab'), (2, 'ab   '), (3, 'cd'), (4, 'a'), "
        "(5, 'ab'), (6, 'x'), (7, 'y'), (8, 'ab')");
    QueryBuilder b(db(), ui, work());
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"SELECT ID FROM SYSADM.D_CH WHERE UPPER(C) = 'AB' AND LOWER(C) = 'ab' AND "
         "INITCAP(C) = 'Ab' AND UPPER(C) IN ('AB', 'X') AND ID < 3",
         "ID;1;2"},
        {"SELECT ID, RANK() OVER (ORDER BY C) R FROM SYSADM.D_CH WHERE ID < 4 "
         "ORDER BY C DESC, ID",
         "ID|R;3|3;1|1;2|1"},
        {"SELECT TRUNC(MONTHS_BETWEEN(DATE '2024-02-15', DATE '2024-01-31') * 31) A, "
         "MONTHS_BETWEEN(DATE '2024-01-02', DATE '2024-01-01') * 31 + 0.0000000001 B "
         "FROM SYSADM.D_CH WHERE ID = 1",
         "A|B;15|1.0000000001"},
        {"SELECT TRUNC(CUME_DIST() OVER (ORDER BY ID) * 8) C, "
         "PERCENT_RANK() OVER (ORDER BY ID) * 7 P FROM SYSADM.D_CH ORDER BY ID",
         "C|P;1|0;2|1;3|2;4|3;5|4;6|5;7|6;8|7"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(b, c.sql), c.shown) << c.sql;
}

// A trade's date is one instant however its writer held it (the day alone, or at midnight as
// a back office leaves it): through the query builder's own connection it is compared, grouped
// and shown as the DATE it is, meets a TIMESTAMP made from it as that instant, and a
// TIMESTAMP's difference from it is an interval.
TEST_F(QueryBuilderTest, ATradeDateIsOneInstantHoweverItIsHeld) {
    db().exec("INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, TRADE_DATE) VALUES "
              "('NSE', 1, '2024-01-31'), ('NSE', 2, '2024-01-31 00:00:00'), "
              "('NSE', 3, '2024-02-01 10:20:30')");
    QueryBuilder b(db(), ui, work());
    const struct {
        const char* sql;
        QList<QStringList> rows;
    } cases[] = {
        {"SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE TRADE_DATE = DATE '2024-01-31'", {{"2"}}},
        {"SELECT TRADE_DATE, COUNT(*) FROM SYSADM.COTRNMAST GROUP BY TRADE_DATE "
         "ORDER BY TRADE_DATE",
         {{"2024-01-31", "2"}, {"2024-02-01 10:20:30", "1"}}},
        {"SELECT COUNT(*) FROM (SELECT TRADE_DATE D, CAST(TRADE_DATE AS TIMESTAMP) TS "
         "FROM SYSADM.COTRNMAST) WHERE D = TS",
         {{"3"}}},
        {"SELECT TS - D FROM (SELECT TRADE_DATE D, TO_TIMESTAMP('2024-02-01 10:20:30.5', "
         "'YYYY-MM-DD HH24:MI:SS.FF') TS FROM SYSADM.COTRNMAST WHERE TRADENO = 2)",
         {{"+01 10:20:30.500000"}}},
    };
    for (const auto& c : cases) {
        const QueryBuilder::RunOutcome out = b.run(c.sql);
        ASSERT_TRUE(out.grid) << c.sql << ui.messages().join('\n').toStdString();
        EXPECT_EQ(out.grid->rows, c.rows) << c.sql;
    }
}

TEST_F(QueryBuilderTest, ATypedQueryReadsABackOfficeThroughItsLink) {
    const QString file = QDir(install.root()).filePath("bo.db");
    ASSERT_EQ(testing::MakeSqliteFile(
                  file, {"CREATE TABLE CUCONTRACTS (CONTNAME TEXT, MKTLOT NUMBER)",
                         "INSERT INTO CUCONTRACTS VALUES ('A', 1000), ('B', 500)",
                         "CREATE VIEW WIDE AS SELECT hex(zeroblob(100000)) AS V FROM CUCONTRACTS",
                         "CREATE VIEW NEXT AS SELECT TV_NEXTVAL('SEQ') AS N FROM CUCONTRACTS"}),
              "");
    install.settings().setValue("links/BO", file);
    QueryBuilder b(db(), ui, work(), install.settings().links());
    const auto answer = [&](const QString& sql) {
        ui.takeEvents();
        const QueryBuilder::RunOutcome out = b.run(sql);
        return out.grid ? out.grid->rows : QList<QStringList>{{ui.messages().join('\n')}};
    };
    EXPECT_EQ(answer("SELECT COUNT(*) FROM SYSADM.CUCONTRACTS@BO"), (QList<QStringList>{{"2"}}));
    EXPECT_EQ(answer("SELECT C.CONTNAME, P.PAR_NAME FROM SYSADM.CUCONTRACTS@bo C, "
                     "SYSADM.PARTYMST P WHERE C.MKTLOT = 1000"),
              (QList<QStringList>{{"A", "ONE"}}));
    const struct {
        const char* sql;
        const char* refusal;
    } refused[] = {
        {"SELECT COUNT(*) FROM SYSADM.CUCONTRACTS@ELSEWHERE",
         "The database link ELSEWHERE is not set up in the installation settings."},
        // A schema is no link.
        {"SELECT COUNT(*) FROM SYSADM.PARTYMST@SYSTEM",
         "The database link SYSTEM is not set up in the installation settings."},
        {"SELECT COUNT(*) FROM SYSADM.PARTYMST@SYSADM",
         "The database link SYSADM is not set up in the installation settings."},
        {"SELECT LENGTH(V) FROM SYSADM.WIDE@BO",
         "The query was stopped: it made a value longer than 65536 bytes"},
        {"SELECT N FROM SYSADM.NEXT@BO", "TV_NEXTVAL"},
        {"SELECT COUNT(*) FROM SYSADM.NOTABLE@bo",
         "The table or view SYSADM.NOTABLE@bo does not exist."},
    };
    for (const auto& c : refused) {
        const QList<QStringList> got = answer(c.sql);
        ASSERT_EQ(got.size(), 1) << c.sql;
        EXPECT_TRUE(got[0].join('|').contains(c.refusal)) << got[0].join('|').toStdString();
    }
    // Nothing was made beside the back office's file.
    EXPECT_EQ(QDir(install.root()).entryList({"bo.db*"}, QDir::Files), QStringList{"bo.db"});
}

// A back office's columns, declared in its file in any case, are headed as Oracle heads a name
// not quoted, however the query reaches them (a *, a view's *, the name typed); an alias keeps
// its own heading. The forms the dialect writes as its own functions run on the query's
// connection: a conversion with its default, a hierarchy's path.
TEST_F(QueryBuilderTest, ABackOfficesColumnsAreHeadedAsOracleHeadsThem) {
    // Its lots a text: a NUMBER column holding 'x' would refuse every query of the table.
    backOffice({"CREATE TABLE clients (code TEXT, lot TEXT, \"Branch\" TEXT, up TEXT)",
                "INSERT INTO clients VALUES ('C1', '10', 'DEL', NULL), ('C2', 'x', 'MUM', 'C1')"});
    QueryBuilder b(db(), ui, work(), install.settings().links());
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"SELECT * FROM SYSADM.CLIENTS@BO WHERE CODE = 'C1'", "CODE|LOT|BRANCH|UP;C1|10|DEL|"},
        {"SELECT C.* FROM SYSADM.CLIENTS@BO C WHERE CODE = 'C1'", "CODE|LOT|BRANCH|UP;C1|10|DEL|"},
        {"SELECT * FROM (SELECT code, Branch FROM SYSADM.CLIENTS@BO) WHERE CODE = 'C1'",
         "CODE|BRANCH;C1|DEL"},
        {"SELECT CODE, \"Branch\", lot \"Lots\", up AS parent FROM SYSADM.CLIENTS@BO "
         "WHERE CODE = 'C2'",
         "CODE|BRANCH|Lots|PARENT;C2|MUM|x|C1"},
        {"SELECT CODE, TO_NUMBER(LOT DEFAULT -1 ON CONVERSION ERROR) N FROM SYSADM.CLIENTS@BO "
         "ORDER BY CODE",
         "CODE|N;C1|10;C2|-1"},
        {"SELECT SYS_CONNECT_BY_PATH(PAR_CODE, '/') P FROM SYSADM.PARTYMST START WITH PAR_CODE = "
         "'C1' CONNECT BY PRIOR PAR_CODE = PAR_NAME",
         "P;/C1"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(b, c.sql), c.shown) << c.sql;
}

// A back office's DATE and TIMESTAMP columns, as its file declares them, are the instants they
// are however its owner wrote them: compared, grouped, de-duplicated, joined (ON, USING) and
// shown as the DATEs of the operator's own tables are, and a * of its table, or of the
// program's table named with its schema, carries them so. A column declared otherwise is read
// as it is stored.
TEST_F(QueryBuilderTest, ABackOfficesDatesAreInstantsHoweverItsFileHoldsThem) {
    db().exec("INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, TRADE_DATE) VALUES "
              "('NSE', 1, '2024-01-31'), ('NSE', 2, '2024-02-01 00:00:00')");
    backOffice({"CREATE TABLE trades (no NUMBER, trade_date DATE, at TIMESTAMP(3), noted TEXT)",
                "INSERT INTO trades VALUES (1, '2024-01-31 00:00:00', '2024-01-31 00:00:00', "
                "'2024-01-31 00:00:00'), (2, '2024-01-31', '2024-01-31 00:00:00.000', "
                "'2024-01-31'), (3, '2024-02-01 00:00:00', '2024-02-01 10:20:30.5', NULL)"});
    QueryBuilder b(db(), ui, work(), install.settings().links());
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"SELECT COUNT(*) FROM SYSADM.TRADES@BO WHERE TRADE_DATE = DATE '2024-01-31'",
         "COUNT(*);2"},
        {"SELECT TRADE_DATE, COUNT(*) FROM SYSADM.TRADES@BO GROUP BY TRADE_DATE "
         "ORDER BY TRADE_DATE",
         "TRADE_DATE|COUNT(*);2024-01-31|2;2024-02-01|1"},
        {"SELECT DISTINCT TRADE_DATE, AT FROM SYSADM.TRADES@BO ORDER BY 1",
         "TRADE_DATE|AT;2024-01-31|2024-01-31 00:00:00.000;2024-02-01|2024-02-01 10:20:30.500"},
        {"SELECT DISTINCT * FROM SYSADM.TRADES@BO WHERE NO < 3 ORDER BY NO",
         "NO|TRADE_DATE|AT|NOTED;1|2024-01-31|2024-01-31 00:00:00.000|2024-01-31 00:00:00;"
         "2|2024-01-31|2024-01-31 00:00:00.000|2024-01-31"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT TRADE_DATE, AT FROM SYSADM.TRADES@BO)",
         "COUNT(*);2"},
        {"SELECT COUNT(*) FROM SYSADM.TRADES@BO WHERE AT = TRADE_DATE", "COUNT(*);2"},
        {"SELECT COUNT(*) FROM SYSADM.COTRNMAST C, SYSADM.TRADES@BO B "
         "WHERE C.TRADE_DATE = B.TRADE_DATE",
         "COUNT(*);3"},
        {"SELECT COUNT(*) FROM SYSADM.COTRNMAST JOIN SYSADM.TRADES@BO USING (TRADE_DATE)",
         "COUNT(*);3"},
        {"SELECT SYSADM.COTRNMAST.TRADE_DATE, T.NO FROM SYSADM.COTRNMAST, "
         "(SELECT * FROM SYSADM.TRADES@BO) T WHERE SYSADM.COTRNMAST.TRADE_DATE = T.TRADE_DATE "
         "AND T.NO = 3",
         "TRADE_DATE|NO;2024-02-01|3"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT SYSADM.COTRNMAST.TRADE_DATE, B.* "
         "FROM SYSADM.COTRNMAST, SYSADM.TRADES@BO B WHERE B.NO = 3)",
         "COUNT(*);2"},
        // Declared a text: read as its owner stored it.
        {"SELECT COUNT(DISTINCT NOTED) FROM SYSADM.TRADES@BO", "COUNT(DISTINCTNOTED);2"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(b, c.sql), c.shown) << c.sql;
}

// A back office's table in a typed query answers as the same rows held locally: its values are
// read as the pulls read them (dates in the back office's forms, numbers, CHARs padded) into a
// working table typed as the far table declares its columns.
class QueryFarTablesTest : public QueryBuilderTest {
  protected:
    QueryFarTablesTest() {
        // The rows as the reader reads them, held locally.
        db().exec("CREATE TABLE SYSADM.L_TRADES (ID NUMBER, BR CHAR(4), PX NUMBER, TD DATE, "
                  "EXP DATE, NOTE VARCHAR2(20))");
        db().exec("INSERT INTO SYSADM.L_TRADES VALUES "
                  "(10, 'MUM ', 83.4, '2025-01-04 11:11:11', '2025-01-29', NULL), "
                  "(20, 'MUM ', 82.6, '2025-01-29', '2025-01-29', 'x'), "
                  "(30, 'DEL ', 90, '2025-01-29', '2025-01-29', NULL), "
                  "(40, NULL, -1.5, '2025-02-28 23:59:59', '2025-01-31', 'y')");
        // The same rows in the back office, in the forms its owner writes them.
        backOffice({"CREATE TABLE TRADES (ID NUMBER, BR CHAR(4), PX NUMBER, TD DATE, EXP DATE, "
                    "NOTE VARCHAR2(20))",
                    "INSERT INTO TRADES VALUES "
                    "(10, 'MUM', '83.40', '04-01-2025 11:11:11', '29-01-2025', NULL), "
                    "(20, 'MUM ', 82.6, '29-01-2025', '29-JAN-2025', 'x'), "
                    "(30, 'DEL', 90, ' 29-JAN-2025 ', '2025-01-29 00:00:00', ''), "
                    "(40, NULL, -1.5, '2025-02-28 23:59:59', '31-01-2025', 'y')",
                    "CREATE TABLE BAD_DATE (ID NUMBER, TD DATE)",
                    "INSERT INTO BAD_DATE VALUES (1, '2025-01-04'), (2, '31-02-2025')",
                    "CREATE TABLE BAD_NUMBER (ID NUMBER, PX NUMBER)",
                    "INSERT INTO BAD_NUMBER VALUES (1, 2), (2, 3), (3, '8x')",
                    "CREATE TABLE BAD_CHAR (BR CHAR(4))",
                    "INSERT INTO BAD_CHAR VALUES ('MUM'), ('MUMBAI')",
                    "CREATE TABLE BIG (N NUMBER, D DATE)",
                    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                    "i < 50000) INSERT INTO BIG SELECT i, '29-01-2025' FROM c"});
    }
};

// Each query is asked of the local table and of the far one (T stands for each), and must
// answer alike; where the answer is Oracle's own to know, it is given too.
TEST_F(QueryFarTablesTest, AFarTableAnswersAsTheSameRowsHeldLocally) {
    QueryBuilder b(db(), ui, work(), install.settings().links());
    const struct {
        const char* sql;
        const char* answer;  // nullptr: whatever the local table answers
    } cases[] = {
        // Dates in each of the back office's forms, as the instants they are.
        {"SELECT COUNT(*) FROM T WHERE EXP = DATE '2025-01-29'", "COUNT(*);3"},
        {"SELECT COUNT(*) FROM T WHERE TD >= TO_DATE('04-01-2025', 'DD-MM-YYYY')", "COUNT(*);4"},
        {"SELECT MIN(TD), MAX(TD) FROM T", "MIN(TD)|MAX(TD);2025-01-04 11:11:11|2025-02-28 23:59:59"},
        {"SELECT ID FROM T ORDER BY TD DESC, ID", "ID;40;20;30;10"},
        {"SELECT EXP, COUNT(*) FROM T GROUP BY EXP ORDER BY EXP",
         "EXP|COUNT(*);2025-01-29|3;2025-01-31|1"},
        {"SELECT COUNT(DISTINCT TD) FROM T", nullptr},
        {"SELECT ID, TRUNC(TD), LAST_DAY(TD), ADD_MONTHS(TD, 1), TO_CHAR(TD, 'DD/MM/YYYY HH24:MI') "
         "FROM T ORDER BY ID",
         nullptr},
        {"SELECT ID, TD - EXP, MONTHS_BETWEEN(EXP, TD) FROM T ORDER BY ID", nullptr},
        {"SELECT COUNT(*) FROM T WHERE TD BETWEEN '01-JAN-2025' AND '31-JAN-2025'", nullptr},
        // Numbers, with Oracle's conversion of a text beside them.
        {"SELECT COUNT(*) FROM T WHERE TRUNC(ID) = '10'", "COUNT(*);1"},
        {"SELECT COUNT(*) FROM T WHERE ROUND(PX) = '83'", "COUNT(*);2"},
        {"SELECT SUM(PX), AVG(ID), MAX(PX) FROM T", nullptr},
        {"SELECT ID FROM T WHERE PX > '83' ORDER BY PX", "ID;10;30"},
        // CHAR, blank-padded.
        {"SELECT COUNT(*) FROM T WHERE BR LIKE 'MUM'", "COUNT(*);0"},
        {"SELECT COUNT(*) FROM T WHERE BR IN ('MUM ')", "COUNT(*);2"},
        {"SELECT COUNT(*) FROM T WHERE BR = 'MUM'", "COUNT(*);2"},
        {"SELECT BR || '#', LENGTH(BR) FROM T ORDER BY ID", nullptr},
        {"SELECT BR, COUNT(*) FROM T GROUP BY BR ORDER BY BR", nullptr},
        // The whole row, its text and NULLs, under an alias.
        {"SELECT * FROM T ORDER BY ID", nullptr},
        {"SELECT X.ID FROM T X WHERE X.NOTE IS NULL ORDER BY 1", "ID;10;30"},
        {"SELECT ID FROM (SELECT ID, TD FROM T) WHERE TD > DATE '2025-01-29' ORDER BY ID",
         "ID;40"},
    };
    for (const auto& c : cases) {
        const QString local = shown(b, QString(c.sql).replace("FROM T", "FROM SYSADM.L_TRADES"));
        const QString far = shown(b, QString(c.sql).replace("FROM T", "FROM SYSADM.TRADES@BO"));
        EXPECT_EQ(far, local) << c.sql;
        if (c.answer) {
            EXPECT_EQ(local, c.answer) << c.sql;
        }
    }
    // The far rows meet the local ones as equal values.
    EXPECT_EQ(shown(b, "SELECT COUNT(*) FROM SYSADM.L_TRADES L, SYSADM.TRADES@BO F "
                       "WHERE L.TD = F.TD AND L.ID = F.ID AND L.BR = F.BR AND L.PX = F.PX"),
              "COUNT(*);3");
}

// A far value the reader refuses refuses the query, naming the link, the table, the far row and
// the column; the working tables of the refused query are let go, and the next one reads again.
TEST_F(QueryFarTablesTest, AFarValueTheReaderRefusesRefusesTheQuery) {
    QueryBuilder b(db(), ui, work(), install.settings().links());
    const struct {
        const char* sql;
        const char* refusal;
    } cases[] = {
        {"SELECT COUNT(*) FROM SYSADM.BAD_DATE@BO",
         "The back office of link BO, table BAD_DATE row 2, field TD: \"31-02-2025\""},
        {"SELECT ID FROM SYSADM.BAD_NUMBER@BO WHERE ID = 1",
         "The back office of link BO, table BAD_NUMBER row 3, field PX: \"8x\""},
        {"SELECT COUNT(*) FROM SYSADM.TRADES@BO T, SYSADM.BAD_CHAR@BO C WHERE T.BR = C.BR",
         "The back office of link BO, table BAD_CHAR row 2, field BR: \"MUMBAI\" is longer than "
         "the 4 characters of BR"},
    };
    for (const auto& c : cases) {
        const QString told = shown(b, c.sql);
        EXPECT_TRUE(told.contains(c.refusal)) << told.toStdString();
        EXPECT_EQ(shown(b, "SELECT COUNT(*) FROM SYSADM.TRADES@BO"), "COUNT(*);4") << c.sql;
    }
}

// The copy is the query's work: the operator's Stop ends it while it reads, and the query after
// reads the far table afresh.
TEST_F(QueryFarTablesTest, TheCopyOfAFarTableHeedsStop) {
    QueryBuilder b(db(), ui, work(), install.settings().links());
    int yields = 0;
    b.watch.yield = [&] { ++yields; };
    b.watch.stopRequested = [&] { return yields > 0; };
    EXPECT_EQ(shown(b, "SELECT COUNT(*) FROM SYSADM.BIG@BO WHERE D = DATE '2025-01-29'"),
              "MESSAGE\tTERAVOLK\tThe query was stopped by the operator.");
    EXPECT_EQ(yields, 1);
    b.watch = {};
    EXPECT_EQ(shown(b, "SELECT COUNT(*) FROM SYSADM.BIG@BO WHERE D = DATE '2025-01-29'"),
              "COUNT(*);50000");
}

// A read of the back office's file that fails wherever a typed query over the link reads it (its
// schema's first read, its rows) is told as an error of the disk of that file, naming it, never
// as a damaged database.
TEST_F(QueryBuilderTest, AFailedReadOverTheLinkIsToldAsItsFilesDiskError) {
    const QString file = QDir(install.root()).filePath("bo.db");
    ASSERT_EQ(testing::MakeSqliteFile(
                  file, {"CREATE TABLE T (X TEXT)",
                         "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                         "i < 300) INSERT INTO T SELECT hex(randomblob(40)) FROM c"}),
              "");
    install.settings().setValue("links/BO", file);
    int failures = 0;
    for (int k = 0; k < 80; ++k) {
        SCOPED_TRACE(k);
        testing::FailingReads failing("bo.db");
        // A reader connection of its own each time, whose cache holds none of the pages yet.
        QueryBuilder b(db(), ui, work(), install.settings().links());
        ui.takeEvents();
        testing::FailingReads::arm(k);
        const QueryBuilder::RunOutcome out = b.run("SELECT COUNT(*), MAX(X) FROM SYSADM.T@BO");
        testing::FailingReads::stop();
        if (!testing::FailingReads::failed()) {
            EXPECT_TRUE(out.grid) << ui.messages().join('\n').toStdString();
            break;
        }
        ++failures;
        const QString told = ui.messages().join('\n');
        EXPECT_TRUE(told.contains(" of link BO (" + file + ") ") &&
                    told.contains(" could not be read at byte ") &&
                    told.contains("an error of the disk it is on"))
            << told.toStdString();
    }
    EXPECT_GT(failures, 1);
}

// The back office's owner writing its file holds its lock (BEGIN EXCLUSIVE): a typed query over
// the link waits for it as it works, letting the operator's events in, so the operator's Stop
// and the program's Exit end it at once. Had the wait not been watched, it would have ended at
// the bound of 10 seconds with another message.
TEST_F(QueryBuilderTest, AQueryWaitingForALinksLockSeesStopAndExit) {
    const QString file = QDir(install.root()).filePath("bo.db");
    ASSERT_EQ(testing::MakeSqliteFile(file, {"CREATE TABLE CUCONTRACTS (CONTNAME TEXT)",
                                             "INSERT INTO CUCONTRACTS VALUES ('A')"}),
              "");
    sqlite3* owner = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &owner), SQLITE_OK);
    install.settings().setValue("links/BO", file);
    QueryBuilder b(db(), ui, work(), install.settings().links());
    b.watch.timeLimitSeconds = 60;
    const QString sql = "SELECT COUNT(*) FROM SYSADM.CUCONTRACTS@BO";
    // The first run opens the link, the second reads over the link opened.
    EXPECT_TRUE(b.run(sql).grid);
    ASSERT_EQ(sqlite3_exec(owner, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const struct {
        const char* what;
        bool exit;
        QStringList messages;
    } cases[] = {
        {"the operator's Stop", false, {"MESSAGE\tTERAVOLK\tThe query was stopped by the operator."}},
        {"the program's Exit", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.takeEvents();
        int yields = 0;
        b.watch.yield = [&] { ++yields; };
        b.watch.stopRequested = [&] { return !c.exit && yields > 0; };
        b.watch.exitRequested = [&] { return c.exit && yields > 0; };
        EXPECT_FALSE(b.run(sql).grid);
        EXPECT_EQ(yields, 1);
        EXPECT_EQ(ui.messages(), c.messages);
    }
    ASSERT_EQ(sqlite3_exec(owner, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(owner);
    b.watch = {};
    const auto done = b.run(sql);
    ASSERT_TRUE(done.grid);
    EXPECT_EQ(done.grid->rows, (QList<QStringList>{{"1"}}));
}

// A column name, a back office's or a table's, is shown in the grid's heading as a message box
// shows a text: its control and bidi characters written out, so that none hides a heading or
// reorders the headings after it.
TEST_F(QueryBuilderTest, HeadingsShowControlAndBidiCharactersWrittenOut) {
    const struct {
        QString name, heading;
    } cases[] = {
        {"PLAIN", "PLAIN"},
        {QStringLiteral("A\u202EB"), "A\\u202eB"},  // right-to-left override
        {QStringLiteral("C\u2066D"), "C\\u2066D"},  // left-to-right isolate
        {QStringLiteral("E\u200FF"), "E\\u200fF"},  // right-to-left mark
        {"G\aH", "G\\x07H"},
        {"I\x1bJ", "I\\x1bJ"},
        {QStringLiteral("K\u0085L"), "K\\x85L"},
    };
    QStringList columns, headings;
    for (const auto& c : cases) {
        columns << '"' + c.name + "\" TEXT";
        headings << c.heading;
    }
    const QString file = QDir(install.root()).filePath("bo.db");
    ASSERT_EQ(testing::MakeSqliteFile(file, {"CREATE TABLE ODD (" + columns.join(", ") + ")"}), "");
    install.settings().setValue("links/BO", file);
    QueryBuilder b(db(), ui, work(), install.settings().links());
    const QueryBuilder::RunOutcome typed = b.run("SELECT * FROM SYSADM.ODD@BO");
    ASSERT_TRUE(typed.grid) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(typed.grid->headers, headings);

    db().exec("CREATE TABLE SYSADM.ODD (" + columns.join(", ") + ")");
    EXPECT_EQ(BrowseTable(db(), "ODD", "Rows").headers, headings);
}

}  // namespace
}  // namespace tv
