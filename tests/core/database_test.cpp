#include "database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

#include "failing_reads.h"
#include "oracle_dialect.h"
#include "qt_printers.h"
#include "small_disk.h"
#include "temp_install.h"

namespace tv {
namespace {

class DatabaseTest : public ::testing::Test {
  protected:
    DatabaseTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {}
    QTemporaryDir dir;
    Database db;
};

TEST_F(DatabaseTest, OpensOnlyAnExistingDataSourceUnlessAskedToCreate) {
    EXPECT_TRUE(Database::exists(dir.filePath("ds")));
    EXPECT_THROW(Database(dir.filePath("missing")), DbError);
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
}

TEST_F(DatabaseTest, SchemasAreAttachedFilesAndUnqualifiedCreatesGoToSystem) {
    db.exec("CREATE TABLE SYSADM.T1 (A VARCHAR2(10))");
    db.exec("create table t2 (b number)");
    db.exec("INSERT INTO SYSADM.T1 VALUES (?)", {"x"});
    EXPECT_EQ(db.scalar("SELECT OWNER FROM DBA_TABLES WHERE TABLE_NAME = 'T1'"), "SYSADM");
    EXPECT_EQ(db.scalar("SELECT OWNER FROM DBA_TABLES WHERE TABLE_NAME = 'T2'"), "SYSTEM");
    // Unqualified names resolve in the schemas, and the data is in the files.
    EXPECT_EQ(db.scalar("SELECT A FROM T1"), "x");
    Database second(dir.filePath("ds"));
    EXPECT_EQ(second.scalar("SELECT COUNT(*) FROM SYSADM.T1").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT DUMMY FROM dual"), "X");
}

TEST_F(DatabaseTest, EmptyTextIsBoundAsNull) {
    db.exec("CREATE TABLE SYSADM.T (A VARCHAR2(10), D DATE)");
    db.exec("INSERT INTO SYSADM.T VALUES (?, ?)", {QString(""), QDate(2024, 3, 5)});
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.T WHERE A IS NULL").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT D FROM SYSADM.T"), "2024-03-05");
}

TEST_F(DatabaseTest, LikeIsCaseSensitive) {
    EXPECT_EQ(db.scalar("SELECT CASE WHEN 'LUVO' LIKE 'luv%' THEN 1 ELSE 0 END FROM dual").toInt(),
              0);
    EXPECT_EQ(db.scalar("SELECT CASE WHEN 'LUVO' LIKE 'LUV%' THEN 1 ELSE 0 END FROM dual").toInt(),
              1);
}

TEST_F(DatabaseTest, OracleDdlIsTranslated) {
    db.exec("CREATE TABLE SYSADM.T (A VARCHAR2(10), N NUMBER(12,2))");
    db.exec("INSERT INTO SYSADM.T (A) VALUES ('a')");
    db.exec("ALTER TABLE SYSADM.T MODIFY A VARCHAR2(20)");  // a no-op here
    db.exec("ALTER TABLE SYSADM.T ADD (B NUMBER(5) DEFAULT 0, C VARCHAR2(16) DEFAULT 'NCDEX')");
    db.exec("ALTER TABLE SYSADM.T ADD D DATE");
    EXPECT_EQ(db.scalar("SELECT B || '/' || C FROM SYSADM.T"), "0/NCDEX");

    db.exec("CREATE INDEX SYSADM.T_IDX ON SYSADM.T(A)");
    db.exec("create index t_idx2 on t(b)");
    EXPECT_EQ(
        db.scalar("SELECT COUNT(*) FROM DBA_INDEXES WHERE OWNER = 'SYSADM' AND TABLE_NAME = 'T'")
            .toInt(),
        2);
    EXPECT_EQ(db.scalar("SELECT COLUMN_NAME FROM DBA_IND_COLUMNS WHERE INDEX_NAME = 'T_IDX2'"),
              "B");

    db.exec("TRUNCATE TABLE SYSADM.T");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.T").toInt(), 0);
    db.exec("ALTER TABLE SYSADM.T DROP CONSTRAINT SYS_C001");
    db.exec("DROP TABLE SYSADM.T PURGE");
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = 'T'"));
}

TEST_F(DatabaseTest, DeclaredTypesStayInTheCatalogue) {
    db.exec("CREATE TABLE SYSADM.T (A VARCHAR2(10), N NUMBER(12,2), P NUMBER, D DATE, C CHAR(1))");
    const QList<ColumnInfo> cols = db.columns("SYSADM", "t");
    ASSERT_EQ(cols.size(), 5);
    EXPECT_EQ(cols[0].baseType, "VARCHAR2");
    EXPECT_EQ(cols[0].length, 10);
    EXPECT_EQ(cols[1].precision, 12);
    EXPECT_EQ(cols[1].scale, 2);
    EXPECT_EQ(cols[2].precision, 0);
    EXPECT_EQ(cols[3].baseType, "DATE");
    EXPECT_EQ(cols[4].length, 1);
    EXPECT_EQ(
        db.scalar(
            "SELECT DATA_TYPE FROM DBA_TAB_COLUMNS WHERE TABLE_NAME = 'T' AND COLUMN_NAME = 'N'"),
        "NUMBER");
}

TEST_F(DatabaseTest, SequencesGiveDistinctValuesPerRow) {
    db.createSequence("SYSDBSEQUENCE");
    EXPECT_EQ(db.nextSequence("SYSDBSEQUENCE"), 1);
    db.exec("CREATE TABLE SYSADM.S (N NUMBER, K NUMBER)");
    db.exec("CREATE TABLE SYSADM.SRC (K NUMBER)");
    for (int k = 0; k < 3; ++k) db.exec("INSERT INTO SYSADM.SRC VALUES (?)", {k});
    db.exec("INSERT INTO SYSADM.S SELECT sysadm.sysdbsequence.nextval, K FROM SYSADM.SRC");
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT N) FROM SYSADM.S").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT MAX(N) FROM SYSADM.S").toInt(), 4);
    EXPECT_EQ(db.nextSequence("sysdbsequence"), 5);
    EXPECT_EQ(db.scalar("SELECT OBJECT_TYPE FROM DBA_OBJECTS WHERE OBJECT_NAME = 'SYSDBSEQUENCE'"),
              "SEQUENCE");
    try {
        db.nextSequence("NOSUCH");
        FAIL() << "a missing sequence must fail";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("sequence does not exist")) << e.message().toStdString();
    }
}

TEST_F(DatabaseTest, OracleFunctionsKeepOracleSemantics) {
    struct Case {
        const char* expr;
        QVariant expected;
    } cases[] = {
        {"NVL(NULL, 'x')", "x"},
        {"DECODE(NULL, NULL, 'null', 'other')", "null"},  // DECODE matches NULL to NULL
        {"DECODE('B', 'A', 1, 'B', 2, 9)", 2},
        {"DECODE('Z', 'A', 1, 9)", 9},
        {"DECODE(1, '1', 'one', 'x')", "one"},
        {"TO_CHAR(TO_DATE('05-03-2024','dd-mm-yyyy'),'DDMONYYYY')", "05MAR2024"},
        {"TO_DATE('05 MAR 2024','DD MON YYYY')", "2024-03-05"},
        {"TO_DATE('05-MAR-2024')", "2024-03-05"},
        {"TO_CHAR(0.5)", ".5"},
        {"TO_CHAR(80.0)", "80"},
        {"TO_NUMBER(' 12.5 ')", 12.5},
        {"ROUND(2.345, 2)", 2.35},
        {"ROUND(1234.5, -2)", 1200},
        {"ROUND(-2.5)", -3},
        {"ROUND(1234567890123456, 2)", "1234567890123456"},
        {"ROUND(-1234567890123456, -1)", "-1234567890123460"},
        {"TRUNC(-2.7)", -2},
        {"TRUNC(1234567890123456789, -2)", "1234567890123456700"},
        {"TRUNC(TO_DATE('05-03-2024 10:30:00','dd-mm-yyyy hh24:mi:ss'))", "2024-03-05"},
        {"LPAD('7', 3, '0')", "007"},
        {"RPAD('ab', 4)", "ab  "},
        {"LENGTH(TO_CHAR(SYSDATE, 'dd-mm-yyyy'))", 10},
    };
    for (const auto& c : cases) {
        const QVariant v = db.scalar(QString("SELECT %1 FROM dual").arg(c.expr));
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.expr;
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expr;
    }
    for (const char* failing : {"TO_NUMBER('12ab')", "TO_DATE('31-02-2010','dd-mm-yyyy')"})
        EXPECT_THROW(db.scalar(QString("SELECT %1 FROM dual").arg(failing)), DbError) << failing;
}

TEST_F(DatabaseTest, MinusAndLiteralsAreHandled) {
    db.exec("CREATE TABLE SYSADM.A (X VARCHAR2(20))");
    for (const char* v : {"1", "2", "minus"}) db.exec("INSERT INTO SYSADM.A VALUES (?)", {v});
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM (SELECT X FROM SYSADM.A MINUS SELECT '1' FROM dual)")
                  .toInt(),
              2);
    // Keywords inside quoted text are not rewritten.
    EXPECT_EQ(db.scalar("SELECT X FROM SYSADM.A WHERE X = 'minus'"), "minus");
    EXPECT_EQ(db.scalar("SELECT 'a@b sysdate x.nextval' FROM dual"), "a@b sysdate x.nextval");
}

TEST_F(DatabaseTest, DatabaseLinksAttachFromTheSettings) {
    const QString boFile = dir.filePath("backoffice.db");
    {
        Database bo(dir.filePath("bo"), {}, Database::OpenMode::Create);
        bo.exec("ATTACH DATABASE ? AS BOX", {boFile});
        bo.exec("CREATE TABLE BOX.PARTYTRN (PARTY_CD VARCHAR2(10), AMT NUMBER)");
        bo.exec("INSERT INTO BOX.PARTYTRN VALUES ('C1', 500)");
    }
    Database linked(dir.filePath("ds"), {{"currlink", boFile}});
    EXPECT_EQ(linked.scalar("SELECT AMT FROM backoff.partytrn@CURRLINK WHERE PARTY_CD = ?", {"C1"})
                  .toInt(),
              500);
    try {
        linked.scalar("SELECT 1 FROM partytrn@NOLINK");
        FAIL() << "an unknown link must fail";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("NOLINK"));
    }
}

TEST_F(DatabaseTest, TransactionsRollBackUnlessCommitted) {
    db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
    {
        Transaction tx(db);
        db.exec("INSERT INTO SYSADM.T VALUES (1)");
    }
    {
        Transaction outer(db);
        db.exec("INSERT INTO SYSADM.T VALUES (2)");
        {
            Transaction inner(db);
            db.exec("INSERT INTO SYSADM.T VALUES (3)");
        }
        outer.commit();
    }
    EXPECT_EQ(db.scalar("SELECT SUM(A) FROM SYSADM.T").toInt(), 2);
}

// A transaction the engine rolls back (an I/O error of a temporary file, inside a nested
// transaction), or whose work a clean-up has ended: no statement of the work runs after it,
// whichever way it would run, and its commit throws the failure; what it wrote before is gone,
// nothing is written outside it, and the connection works again once its owner has ended it.
TEST_F(DatabaseTest, ATransactionThatEndedRunsNoStatementOfItsWorkAfter) {
    const QString temporary = dir.filePath("tmp");
    const testing::SmallTemporaryCache cache(db.connection(), temporary);
    ASSERT_TRUE(cache.ok());
    db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
    db.exec("CREATE TABLE temp.W (V VARCHAR2(4000))");
    testing::FailingWrites failing(QFile::encodeName(temporary));

    const QString ioError = "The disk of the temporary folder " + temporary +
                            ", where the database writes its temporary files, failed: a "
                            "temporary file could not be written at byte ";
    const struct {
        const char* end;
        bool engine;  // the engine's rollback, else a clean-up's failure
    } ends[] = {{"an I/O error of a temporary file", true}, {"a clean-up that failed", false}};
    const struct {
        const char* what;
        std::function<void(Transaction&)> run;
    } statements[] = {
        {"a write", [&](Transaction&) { db.exec("INSERT INTO SYSADM.T VALUES (2)"); }},
        {"a read", [&](Transaction&) { db.scalar("SELECT COUNT(*) FROM SYSADM.T"); }},
        {"a cursor", [&](Transaction&) { RowCursor(db, "SELECT A FROM SYSADM.T").next(); }},
        {"a nested transaction", [&](Transaction&) { Transaction again(db); }},
        {"the commit", [&](Transaction& tx) { tx.commit(); }},
    };
    for (const auto& e : ends)
        for (const auto& s : statements) {
            SCOPED_TRACE(std::string(e.end) + ", then " + s.what);
            {
                Transaction tx(db);
                db.exec("INSERT INTO SYSADM.T VALUES (1)");
                QString failure = "the clean-up failed";
                try {
                    Transaction inner(db);
                    if (e.engine) {
                        testing::FailingWrites::arm(0);
                        RowCursor insert(db, "INSERT INTO temp.W VALUES (?)");
                        for (int i = 0; i < 2000; ++i) {
                            insert.rebind({QString(1000, QChar('a' + i % 26))});
                            insert.next();
                        }
                        ADD_FAILURE() << "no write of a temporary file failed";
                    } else {
                        db.failTransaction(DbError(failure));
                    }
                } catch (const DbError& error) {
                    failure = error.message();
                    EXPECT_TRUE(failure.contains(ioError)) << failure.toStdString();
                }
                EXPECT_TRUE(db.transactionEnded());
                try {
                    s.run(tx);
                    ADD_FAILURE() << "it ran";
                } catch (const DbError& error) {
                    EXPECT_EQ(error.message(), failure);
                }
            }
            EXPECT_FALSE(db.transactionEnded());
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.T").toInt(), 0);
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM temp.W").toInt(), 0);
        }
    // Outside a transaction a clean-up's failure ends nothing.
    db.failTransaction(DbError("the clean-up failed"));
    db.exec("INSERT INTO SYSADM.T VALUES (3)");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.T").toInt(), 1);
}

// Work that lets the event loop run while its transaction is open: what runs meanwhile is other
// work. It may read, but every way of writing is refused naming the work, before anything is
// done, so nothing of it is ever rolled back with the transaction; the work's own nested
// transactions still nest, and other work's own transactions are its own.
TEST_F(DatabaseTest, OtherWorkNeverWritesIntoATransactionThatIsNotItsOwn) {
    db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
    db.exec("INSERT INTO SYSADM.T VALUES (0)");
    db.createSequence("S");
    const QString refusal =
        "Nothing was changed: the online trade import is running. Try again once it has ended.";
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"a transaction", [&] { Transaction tx(db); }},
        {"a write outside one", [&] { db.exec("INSERT INTO SYSADM.T VALUES (9)"); }},
        {"a query that writes", [&] { db.query("DELETE FROM SYSADM.T"); }},
        {"DDL", [&] { db.exec("CREATE TABLE SYSADM.U (B NUMBER)"); }},
        {"a write to SYSTEM", [&] { db.exec("CREATE TABLE SYSTEM.X (D NUMBER)"); }},
        {"a cursor that writes", [&] { RowCursor(db, "UPDATE SYSADM.T SET A = 9").next(); }},
        {"a sequence", [&] { db.nextSequence("S"); }},
        {"waiting SYSTEM changes", [&] { db.applyPendingSystemChanges(); }},
        {"recorded SYSTEM changes",
         [&] { db.changeSystemAfterCommit({{"CREATE TABLE SYSTEM.V (C NUMBER)", {}}}); }},
    };
    int refused = 0;
    {
        const Database::NamedWork work(db, "the online trade import");
        Transaction import(db);
        db.exec("INSERT INTO SYSADM.T VALUES (1)");
        db.changeSystemAfterCommit({{"CREATE TABLE SYSTEM.W (C NUMBER)", {}}});
        {
            const EventLoopTurn turn;  // the import answers between two lines
            EXPECT_TRUE(db.otherWorkHoldsTransaction());
            for (const auto& [what, write] : writes) {
                try {
                    write();
                    ADD_FAILURE() << what << " was let into the import's transaction";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.message(), refusal) << what;
                    ++refused;
                }
            }
            // Reading is other work's right: it sees the import as it stands.
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.T").toInt(), 2);
            RowCursor read(db, "SELECT A FROM SYSADM.T ORDER BY A");
            EXPECT_TRUE(read.next());
        }
        // The import's own nested work nests again once the turn has ended.
        EXPECT_FALSE(db.otherWorkHoldsTransaction());
        {
            Transaction step(db);
            db.exec("INSERT INTO SYSADM.T VALUES (2)");
            step.commit();
        }
        EXPECT_EQ(db.nextSequence("S"), 1);
    }  // the import fails: rolled back, and only its own writes with it
    EXPECT_EQ(refused, static_cast<int>(std::size(writes)));
    EXPECT_EQ(db.scalar("SELECT SUM(A) FROM SYSADM.T").toInt(), 0);
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME IN ('U', 'V', 'W', 'X')"));

    // A turn of work that holds no transaction: other work's transaction is its own, and work
    // that runs in a turn of that transaction's work is refused in turn, under a name of its own.
    {
        const EventLoopTurn refreshYields;
        const Database::NamedWork work(db, "the closing price import");
        Transaction prices(db);
        db.exec("INSERT INTO SYSADM.T VALUES (5)");
        {
            const EventLoopTurn pricesAnswer;
            try {
                Transaction tx(db);
                ADD_FAILURE() << "a save joined the price import";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains("the closing price import is running")) << e.what();
            }
        }
        prices.commit();
    }
    // Unnamed work is refused too.
    {
        Transaction tx(db);
        const EventLoopTurn turn;
        try {
            db.exec("INSERT INTO SYSADM.T VALUES (7)");
            ADD_FAILURE() << "a write joined unnamed work";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains("other work of the program is running")) << e.what();
        }
    }
    EXPECT_EQ(db.scalar("SELECT SUM(A) FROM SYSADM.T").toInt(), 5);
}

// The turns are those the event loop really takes: a timer that fires while the work lets the
// loop run, and work inside a modal loop (a message box) the transaction's work waits in.
TEST_F(DatabaseTest, WorkRunFromTheEventLoopInsideATransactionIsOtherWork) {
    db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
    {
        const Database::NamedWork work(db, "the SPAN file import");
        Transaction import(db);
        std::optional<QString> refused;
        QTimer::singleShot(0, [&] {
            try {
                Transaction tx(db);
            } catch (const DbError& e) {
                refused = e.message();
            }
        });
        QDeadlineTimer deadline(5000);
        while (!refused && !deadline.hasExpired()) LetEventLoopRun();
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->contains("the SPAN file import is running")) << refused->toStdString();

        refused.reset();
        QEventLoop messageBox;
        QTimer::singleShot(0, [&] {
            try {
                db.exec("INSERT INTO SYSADM.T VALUES (2)");
            } catch (const DbError& e) {
                refused = e.message();
            }
            messageBox.quit();
        });
        QTimer::singleShot(5000, &messageBox, &QEventLoop::quit);
        messageBox.exec();
        ASSERT_TRUE(refused);
        import.commit();
    }
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM SYSADM.T"));
    // With no transaction open the same save from the loop is saved.
    bool saved = false;
    QTimer::singleShot(0, [&] {
        Transaction tx(db);
        db.exec("INSERT INTO SYSADM.T VALUES (3)");
        tx.commit();
        saved = true;
    });
    QDeadlineTimer deadline(5000);
    while (!saved && !deadline.hasExpired()) LetEventLoopRun();
    EXPECT_EQ(db.scalar("SELECT SUM(A) FROM SYSADM.T").toInt(), 3);
}

TEST_F(DatabaseTest, ASecondProcessMayWriteWhileThisOneReads) {
    db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
    db.exec("INSERT INTO SYSADM.T VALUES (1)");
    Database writer(dir.filePath("ds"));
    Rows reading = db.query("SELECT A FROM SYSADM.T");
    ASSERT_TRUE(reading.next());
    writer.exec("INSERT INTO SYSADM.T VALUES (2)");  // WAL: no wait for the reader
    reading.finish();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.T").toInt(), 2);
}

TEST_F(DatabaseTest, ErrorsCarryTheDatabasesMessage) {
    try {
        db.exec("SELECT * FROM SYSADM.NO_SUCH_TABLE");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("NO_SUCH_TABLE")) << e.message().toStdString();
    }
}

TEST(CheckedIdentifier, AcceptsNamesAndRefusesSqlText) {
    for (const char* ok : {"NC05012024", "SYSADM.NC05012024", "CUREPCAT$_PARAM_FILE", "A_B#1"})
        EXPECT_EQ(checkedIdentifier(ok), ok);
    for (const char* bad : {"", "1ABC", "T; DROP TABLE X", "A.B.C", "T'", "A B", "SYSADM.",
                            "A123456789012345678901234567890"})
        EXPECT_THROW(checkedIdentifier(bad), DbError) << bad;
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST_F(DatabaseTest, ModifyKeepsTypesButNeedsTheTableAndColumn) {
    db.exec("CREATE TABLE SYSADM.T (A VARCHAR2(10), B NUMBER)");
    db.exec("ALTER TABLE SYSADM.T MODIFY (A VARCHAR2(20), B NUMBER(5,2))");
    EXPECT_EQ(db.columns("SYSADM", "T")[0].length, 10);
    EXPECT_THROW(db.exec("ALTER TABLE SYSADM.NO_SUCH MODIFY STRIKEPRICE NUMBER"), DbError);
    EXPECT_THROW(db.exec("ALTER TABLE SYSADM.T MODIFY STRIKEPRICE NUMBER"), DbError);
}

TEST_F(DatabaseTest, CreateAsSelectKeepsTheDeclaredTypes) {
    db.exec("CREATE TABLE SYSADM.SRC (A VARCHAR2(10), N NUMBER(12,2) DEFAULT 0)");
    db.exec("INSERT INTO SYSADM.SRC VALUES ('x', 1.5)");
    db.exec("create table SYSADM.EMPTYCOPY as select * from SYSADM.SRC where rownum<1");
    db.exec("CREATE TABLE SYSADM.FULLCOPY AS SELECT * FROM SYSADM.SRC");
    const QList<ColumnInfo> cols = db.columns("SYSADM", "EMPTYCOPY");
    ASSERT_EQ(cols.size(), 2);
    EXPECT_EQ(cols[0].declaredType, "VARCHAR2(10)");
    EXPECT_EQ(cols[1].declaredType, "NUMBER(12,2)");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.EMPTYCOPY").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT N FROM SYSADM.FULLCOPY").toDouble(), 1.5);
}

TEST_F(DatabaseTest, PackagesAreSeenByTheDictionary) {
    const char* exists =
        "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OBJECT_NAME = 'RMSPKG' AND OWNER = 'SYSADM' "
        "AND OBJECT_TYPE = ?";
    EXPECT_THROW(db.exec("DROP PACKAGE SYSADM.RMSPKG"), DbError);  // Oracle: no such object
    EXPECT_THROW(db.exec("CREATE PACKAGE BODY SYSADM.RMSPKG AS END;"), DbError);
    db.exec("CREATE OR REPLACE PACKAGE SYSADM.RMSPKG AS PROCEDURE UPD_LRATE(a NUMBER); END;");
    db.exec("CREATE OR REPLACE PACKAGE BODY SYSADM.RMSPKG AS PROCEDURE UPD_LRATE(a NUMBER) IS "
            "BEGIN NULL; END; END;");
    EXPECT_EQ(db.scalar(exists, {"PACKAGE"}).toInt(), 1);
    EXPECT_EQ(db.scalar(exists, {"PACKAGE BODY"}).toInt(), 1);
    EXPECT_THROW(db.exec("CREATE PACKAGE SYSADM.RMSPKG AS END;"), DbError);  // exists already
    db.exec("DROP PACKAGE SYSADM.RMSPKG");
    EXPECT_EQ(db.scalar(exists, {"PACKAGE"}).toInt(), 0);
    EXPECT_EQ(db.scalar(exists, {"PACKAGE BODY"}).toInt(), 0);
}

// The raw cursor reads what QSqlQuery::value(...).toString()/.toDouble() read, binds as
// Database::query binds, and fails with the database's message.
TEST_F(DatabaseTest, RowCursorReadsWhatTheQueryReads) {
    db.exec("CREATE TABLE SYSADM.R (K NUMBER, T VARCHAR2(20), N NUMBER, D DATE)");
    db.exec("INSERT INTO SYSADM.R VALUES (?, ?, ?, ?)", {1, "USDINR", 82.125, QDate(2027, 1, 27)});
    db.exec("INSERT INTO SYSADM.R VALUES (?, ?, ?, ?)", {2, QString(""), 5000, QVariant()});
    db.exec("INSERT INTO SYSADM.R VALUES (?, ?, ?, ?)", {3, "Ünïcode *", QVariant(), "junk"});
    db.exec("INSERT INTO SYSADM.R (K, N) VALUES (4, 'x12')");
    const QString sql = "SELECT T, N, D FROM SYSADM.R WHERE K >= ? ORDER BY K";
    Rows q = db.query(sql, {1});
    RowCursor row(db, sql, {1});
    int rows = 0;
    while (q.next()) {
        ASSERT_TRUE(row.next());
        ++rows;
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(rows * 10 + c);
            EXPECT_EQ(row.isNull(c), q.value(c).isNull());
            EXPECT_EQ(QString::fromUtf8(row.text(c)), q.value(c).toString());
            EXPECT_EQ(row.number(c), q.value(c).toDouble());
        }
    }
    EXPECT_EQ(rows, 4);
    EXPECT_FALSE(row.next());
    EXPECT_THROW(RowCursor(db, "SELECT NOPE FROM SYSADM.R"), DbError);
}

// SYSTEM changes recorded with a transaction's SYSADM changes run once, after its commit, whatever
// commit fails (as on a full disk): 1 SYSADM's with the record, 2 SYSTEM's, 3 the record's
// removal. What stays recorded is run by the next attempt, never a second time.
// A step that fails part-way through the rows (a read error of the disk, a value that is no
// number) is thrown by every reader, never taken for the end of the rows.
TEST_F(DatabaseTest, AStepThatFailsPartWayIsThrownNeverTakenForTheEnd) {
    db.exec("CREATE TABLE SYSADM.T (ID NUMBER, N VARCHAR2(10), PAD VARCHAR2(4000))");
    {
        Transaction tx(db);
        for (int i = 1; i <= 400; ++i)
            db.exec("INSERT INTO SYSADM.T VALUES (?, ?, ?)",
                    {i, i == 300 ? "abc" : "12.5", QString(800, QLatin1Char('p'))});
        tx.commit();
    }
    const struct {
        const char* what;
        int failingRead;  // -1: no read fails
        const char* sql;
        QString said;
    } cases[] = {
        {"a read error of the disk", 5, "SELECT ID, PAD FROM SYSADM.T",
         "Could not read the database: its file " + QDir(dir.filePath("ds")).filePath("SYSADM.db")},
        {"a value that is no number", -1, "SELECT ID, TO_NUMBER(N) FROM SYSADM.T",
         "invalid number"},
    };
    const std::function<int(Database&, const char*)> readers[] = {
        [](Database& d, const char* sql) {
            int n = 0;
            for (auto rows = d.query(sql); rows.next();) ++n;
            return n;
        },
        [](Database& d, const char* sql) {
            int n = 0;
            for (RowCursor rows(d, sql); rows.next();) ++n;
            return n;
        },
    };
    for (const auto& c : cases) {
        for (const auto& read : readers) {
            // A connection of its own each time, so that every page is read from the disk.
            testing::FailingReads failing("SYSADM.db");
            Database reader(dir.filePath("ds"));
            testing::FailingReads::arm(c.failingRead);
            try {
                const int n = read(reader, c.sql);
                ADD_FAILURE() << c.what << ": " << n << " rows read as if they were all";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(c.said))
                    << c.what << ": " << e.message().toStdString();
            }
            testing::FailingReads::stop();
            EXPECT_EQ(testing::FailingReads::failed(), c.failingRead >= 0) << c.what;
        }
    }
}

TEST_F(DatabaseTest, SystemChangesRecordedWithSysadmRunOnceWhicheverCommitFails) {
    db.exec("CREATE TABLE SYSTEM.S (A NUMBER)");
    db.exec("CREATE TABLE SYSADM.A (A NUMBER)");
    {
        Transaction rolledBack(db);
        db.exec("INSERT INTO SYSADM.A VALUES (0)");
        db.changeSystemAfterCommit({{"INSERT INTO SYSTEM.S VALUES (?)", {0}}});
    }
    sqlite3* raw = *static_cast<sqlite3* const*>(db.connection().driver()->handle().constData());
    struct Refusal {
        int commit = 0, seen = 0;
    } refusal;
    const struct {
        int failing;
        int rowsAfterFailure;  // in SYSADM.A and SYSTEM.S, before the next attempt
    } cases[] = {{2, 1}, {3, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        db.exec("DELETE FROM SYSADM.A");
        db.exec("DELETE FROM SYSTEM.S");
        refusal = {c.failing, 0};
        sqlite3_commit_hook(
            raw,
            [](void* r) {
                auto* f = static_cast<Refusal*>(r);
                return ++f->seen == f->commit ? 1 : 0;
            },
            &refusal);
        try {
            Transaction tx(db);
            db.exec("INSERT INTO SYSADM.A VALUES (1)");
            // Not the same when run twice.
            db.changeSystemAfterCommit(
                {{"INSERT INTO SYSTEM.S SELECT COUNT(*) + 1 FROM SYSTEM.S", {}},
                 {"INSERT INTO SYSTEM.S VALUES (?)", {7}}});
            tx.commit();
            ADD_FAILURE() << "the failing commit went unreported";
        } catch (const DbError& e) {
            if (c.failing > 1) {
                EXPECT_TRUE(e.message().contains("could not be written yet"))
                    << e.message().toStdString();
            }
        }
        sqlite3_commit_hook(raw, nullptr, nullptr);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.A").toInt(), c.rowsAfterFailure);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSTEM.S").toInt(),
                  c.failing == 2 ? 0 : 2 * c.rowsAfterFailure);
        // As the next open does.
        db.applyPendingSystemChanges();
        db.applyPendingSystemChanges();
        EXPECT_EQ(testing::QueryRows(db, "SELECT A FROM SYSTEM.S ORDER BY A"),
                  c.rowsAfterFailure ? QStringList({"1", "7"}) : QStringList());
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.TV_SYSTEM_REDO").toInt(), 0);
    }
}

// Records SYSTEM changes with a SYSADM change whose own run after the commit fails, as on a disk
// that is full just then: the record waits.
void recordLeftWaiting(Database& db, const QList<Statement>& changes) {
    sqlite3* raw = *static_cast<sqlite3* const*>(db.connection().driver()->handle().constData());
    static int commits = 0;
    commits = 0;
    sqlite3_commit_hook(raw, [](void*) { return ++commits == 2 ? 1 : 0; }, nullptr);
    Transaction tx(db);
    db.exec("INSERT INTO SYSADM.A VALUES (1)");
    db.changeSystemAfterCommit(changes);
    EXPECT_THROW(tx.commit(), DbError);
    sqlite3_commit_hook(raw, nullptr, nullptr);
}

// Each way of writing SYSTEM, as the importers, the day's procedures and the tools write it.
const struct SystemWriter {
    const char* name;
    std::function<void(Database&)> write;  // adds the row 2 to SYSTEM.P
} kSystemWriters[] = {
    {"a statement outside a transaction",
     [](Database& db) { db.exec("INSERT INTO SYSTEM.P VALUES (?)", {2}); }},
    {"a statement in a transaction",
     [](Database& db) {
         Transaction tx(db);
         db.exec("INSERT INTO SYSTEM.P VALUES (?)", {2});
         tx.commit();
     }},
    {"a query prepared on the connection",
     [](Database& db) {
         Transaction tx(db);
         QSqlQuery q(db.connection());
         if (!q.prepare("INSERT INTO SYSTEM.P VALUES (2)")) throw DbError(q.lastError().text());
         if (!q.exec()) throw DbError(q.lastError().text());
         tx.commit();
     }},
    {"changes recorded with SYSADM's",
     [](Database& db) {
         Transaction tx(db);
         db.changeSystemAfterCommit({{"INSERT INTO SYSTEM.P VALUES (?)", {2}}});
         tx.commit();
     }},
};

// A record left waiting is run before any later write to SYSTEM, in this session or the next,
// never after it: the later write stands.
TEST_F(DatabaseTest, AWaitingRecordRunsBeforeLaterSystemWorkNeverOverIt) {
    db.exec("CREATE TABLE SYSADM.A (A NUMBER)");
    db.exec("CREATE TABLE SYSTEM.P (A NUMBER)");
    enum Writer { ThisSession, OpenedBefore, OpenedAfter };
    for (const SystemWriter& writer : kSystemWriters) {
        for (const Writer who : {ThisSession, OpenedBefore, OpenedAfter}) {
            SCOPED_TRACE(std::string(writer.name) + ", writer " + std::to_string(who));
            db.exec("DELETE FROM SYSTEM.P");
            db.exec("INSERT INTO SYSTEM.P VALUES (1)");
            // A program open before the record was left (as the live-rate writer or a tool),
            // whose open did not see it, or the next session, whose open runs it.
            std::optional<Database> other;
            if (who == OpenedBefore) other.emplace(dir.filePath("ds"));
            recordLeftWaiting(db, {{"DELETE FROM SYSTEM.P", {}}});
            ASSERT_EQ(testing::QueryRows(db, "SELECT A FROM SYSTEM.P"), QStringList{"1"});
            if (who == OpenedAfter) other.emplace(dir.filePath("ds"));
            writer.write(other ? *other : db);
            other.reset();
            Database next(dir.filePath("ds"));
            EXPECT_EQ(testing::QueryRows(next, "SELECT A FROM SYSTEM.P"), QStringList{"2"});
            EXPECT_EQ(next.scalar("SELECT COUNT(*) FROM SYSADM.TV_SYSTEM_REDO").toInt(), 0);
        }
    }
}

// A record whose statements cannot run waits and says so on each attempt. Until it has run, every
// write to SYSTEM is refused, saying why, and changes nothing; SYSADM is written as before. Once
// it can run, the next write to SYSTEM runs it first.
TEST_F(DatabaseTest, WhileARecordCannotRunSystemWritesAreRefusedSayingWhy) {
    db.exec("CREATE TABLE SYSADM.A (A NUMBER)");
    db.exec("CREATE TABLE SYSTEM.P (A NUMBER)");
    db.exec("INSERT INTO SYSTEM.P VALUES (1)");
    {
        Transaction tx(db);
        db.exec("INSERT INTO SYSADM.A VALUES (1)");
        db.changeSystemAfterCommit({{"INSERT INTO SYSTEM.LATER VALUES (?)", {5}}});
        EXPECT_THROW(tx.commit(), DbError);
    }
    EXPECT_NO_THROW(Database(dir.filePath("ds")));
    auto saysWhy = [](const DbError& e) {
        return e.message().contains("could not be written yet") && e.message().contains("LATER");
    };
    try {
        db.applyPendingSystemChanges();
        ADD_FAILURE() << "nothing said";
    } catch (const DbError& e) {
        EXPECT_TRUE(saysWhy(e)) << e.message().toStdString();
    }
    for (const SystemWriter& writer : kSystemWriters) {
        SCOPED_TRACE(writer.name);
        try {
            writer.write(db);
            ADD_FAILURE() << "SYSTEM was written while a record waits";
        } catch (const DbError& e) {
            // A query of the caller's own is refused by the database, in its words.
            if (QString(writer.name) != "a query prepared on the connection") {
                EXPECT_TRUE(saysWhy(e) && e.message().startsWith("Nothing was saved"))
                    << e.message().toStdString();
            }
        }
    }
    EXPECT_THROW(db.exec("CREATE TABLE SYSTEM.LATER (A NUMBER)"), DbError);
    EXPECT_EQ(testing::QueryRows(db, "SELECT A FROM SYSTEM.P"), QStringList{"1"});
    db.exec("INSERT INTO SYSADM.A VALUES (2)");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.A").toInt(), 2);

    // Mended from outside the program.
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath("ds/SYSTEM.db")).constData(), &outside),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(outside, "CREATE TABLE LATER (A NUMBER)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(outside);
    db.exec("INSERT INTO SYSTEM.LATER VALUES (?)", {6});
    EXPECT_EQ(testing::QueryRows(db, "SELECT A FROM SYSTEM.LATER ORDER BY rowid"),
              QStringList({"5", "6"}));
}

// A transaction that recorded SYSTEM changes does not then write SYSTEM itself: the record,
// run after the commit, would overwrite that write.
TEST_F(DatabaseTest, ATransactionThatRecordedSystemChangesDoesNotWriteSystemDirectly) {
    db.exec("CREATE TABLE SYSTEM.P (A NUMBER)");
    Transaction tx(db);
    db.exec("INSERT INTO SYSTEM.P VALUES (1)");
    db.changeSystemAfterCommit({{"DELETE FROM SYSTEM.P", {}}});
    EXPECT_THROW(db.exec("INSERT INTO SYSTEM.P VALUES (1)"), DbError);
    EXPECT_THROW(db.exec("INSERT INTO SYSTEM.P VALUES (?)", {2}), DbError);
}

// A full disk or an I/O error names the database folder and says whether its disk is full; a
// full disk reported while the database folder's has room is the temporary folder's, when that
// is on a disk of its own.
TEST_F(DatabaseTest, DiskErrorsNameTheFolderAndWhetherItsDiskIsFull) {
    const QString folder = QDir::toNativeSeparators(dir.filePath("ds"));
    QTemporaryDir mountPoint;
    testing::TinyDisk tiny(mountPoint.path(), "1m");
    const auto temporaryFolder = [](const QString& path) {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory =
            path.isEmpty() ? nullptr : sqlite3_mprintf("%s", QFile::encodeName(path).constData());
    };
    const struct {
        int code;
        QString temporary, sql, expected;
    } cases[] = {
        {SQLITE_FULL, dir.path(), "INSERT INTO SYSADM.T VALUES (1)",
         "Could not add rows to SYSADM.T: database or disk is full. The disk of the database "
         "folder " +
             folder + " is full ("},
        {SQLITE_IOERR_WRITE, dir.path(), "COMMIT",
         "Could not save the changes: disk I/O error. The disk of the database folder " + folder +
             " is not full ("},
        {SQLITE_FULL, mountPoint.path(), "SELECT * FROM SYSADM.T ORDER BY 1",
         "Could not read the database: database or disk is full. The disk of the temporary "
         "folder " +
             mountPoint.path() +
             ", where the database writes its temporary files, is full (0 bytes free): make room "
             "on it and try again. The disk of the database folder " +
             folder + " is not full ("},
    };
    for (const auto& c : cases) {
        // The last case: the temporary folder on a small disk of its own, filled.
        if (c.temporary == mountPoint.path() && !(tiny.mounted() && tiny.fill())) {
            temporaryFolder({});
            GTEST_SKIP() << "a small disk cannot be mounted: " << tiny.error().toStdString();
        }
        temporaryFolder(c.temporary);
        const QString message = db.failure(c.code, sqlite3_errstr(c.code), c.sql).message();
        EXPECT_TRUE(message.startsWith(c.expected)) << message.toStdString();
    }
    temporaryFolder({});
}

// A statement made long by its rows, not by time: its answer is asked every thousand steps.
class AnsweringStatementTest : public DatabaseTest {
  protected:
    void SetUp() override {
        db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
        fill();
    }
    void fill() {
        Transaction tx(db);
        RowCursor insert(db, "INSERT INTO SYSADM.T VALUES (?)");
        for (int i = 0; i < kRows; ++i) {
            insert.rebind({i});
            insert.next();
        }
        tx.commit();
    }
    void deleteEven() {
        Transaction tx(db);
        db.exec("DELETE FROM SYSADM.T WHERE MOD(A, 2) = 0");
        tx.commit();
    }
    int rows() { return db.scalar("SELECT COUNT(*) FROM SYSADM.T").toInt(); }
    static constexpr int kRows = 20000;
};

TEST_F(AnsweringStatementTest, TheEventLoopRunsInsideTheStatementWhichKeepsTheConnection) {
    int answers = 0;
    bool timerFired = false;
    QStringList refused;
    QTimer::singleShot(0, [&] { timerFired = true; });
    const Database::NamedWork work(db, "the refresh");
    db.runAnswering([&] { deleteEven(); },
                    [&] {
                        ++answers;
                        LetEventLoopRun();
                        // SQLite allows no other statement on the connection here, nor a
                        // transaction.
                        try {
                            db.scalar("SELECT COUNT(*) FROM SYSADM.T");
                        } catch (const DbError& e) {
                            refused << e.message();
                        }
                        EXPECT_THROW(Transaction{db}, DbError);
                        QSqlQuery direct(db.connection());
                        EXPECT_FALSE(direct.prepare("SELECT 1"));
                    },
                    0);
    EXPECT_GT(answers, 1);
    EXPECT_TRUE(timerFired);
    ASSERT_EQ(refused.size(), answers);
    EXPECT_EQ(refused.front(),
              "Nothing was done: the refresh is running a long step. Try again once it has ended.");
    EXPECT_EQ(rows(), kRows / 2);
    EXPECT_FALSE(db.inTransaction());
}

// An exit from inside the statement: the statement is interrupted, its transaction rolled back,
// and the exit passes on; the connection is then free and answers no more.
TEST_F(AnsweringStatementTest, AnAnswerThatThrowsEndsTheStatementWithNothingDeleted) {
    struct Stop {};
    int answers = 0;
    EXPECT_THROW(db.runAnswering([&] { deleteEven(); },
                                 [&] {
                                     ++answers;
                                     throw Stop{};
                                 },
                                 0),
                 Stop);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), kRows);
    deleteEven();
    EXPECT_EQ(rows(), kRows / 2);
    EXPECT_EQ(answers, 1);
}

// Emptying a whole table runs row by row, never as one step of the engine: the answer is asked
// from inside it, and an exit from there keeps every row.
TEST_F(AnsweringStatementTest, AWholeTableIsEmptiedInStepsTheAnswerSees) {
    struct Stop {};
    for (const char* emptying : {"DELETE FROM SYSADM.T", "TRUNCATE TABLE SYSADM.T",
                                 "delete from t"}) {
        SCOPED_TRACE(emptying);
        EXPECT_THROW(db.runAnswering([&] { db.exec(emptying); }, [] { throw Stop{}; }, 0), Stop);
        EXPECT_EQ(rows(), kRows);
        int answers = 0;
        db.runAnswering([&] { EXPECT_EQ(db.exec(emptying), kRows); }, [&] { ++answers; }, 0);
        EXPECT_GT(answers, 1);
        EXPECT_EQ(rows(), 0);
        fill();
    }
}

// A DROP deletes the schema's own rows of what it drops: that delete is let run as asked, or the
// drop would do nothing and say nothing.
TEST_F(DatabaseTest, DropsStillDropInEverySchema) {
    for (const char* schema : {"SYSADM", "SYSTEM", "temp"}) {
        SCOPED_TRACE(schema);
        const QString s = schema;
        {
            // Made as they stand, past the dialect; SYSTEM is written inside a transaction.
            Transaction tx(db);
            for (const QString& made :
                 {"CREATE TABLE " + s + ".D (A NUMBER)", "CREATE INDEX " + s + ".D_I ON D(A)",
                  "CREATE VIEW " + s + ".D_V AS SELECT A FROM D",
                  "CREATE TRIGGER " + s + ".D_T AFTER INSERT ON D BEGIN SELECT 1; END"}) {
                QSqlQuery q(db.connection());
                ASSERT_TRUE(q.exec(made)) << q.lastError().text().toStdString();
            }
            tx.commit();
        }
        const QString catalogue = "SELECT COUNT(*) FROM " + s + ".sqlite_master";
        const int before = db.scalar(catalogue).toInt();
        db.exec("DROP TRIGGER " + s + ".D_T");
        db.exec("DROP VIEW " + s + ".D_V");
        db.exec("DROP INDEX " + s + ".D_I");
        EXPECT_EQ(db.scalar(catalogue).toInt(), before - 3);
        db.exec("DROP TABLE " + s + ".D");
        EXPECT_EQ(db.scalar(catalogue).toInt(), before - 4);
    }
}

// Answering work inside answering work (an import's copy inside the refresh): the outer answer
// serves, and an exit from it leaves the inner work as the exit, not as the interrupted
// statement's DbError, which a handler on the way would take for a failure of its own.
TEST_F(AnsweringStatementTest, AnExitLeavesInnerAnsweringWorkAsTheExit) {
    struct Stop {};
    int outerAnswers = 0, innerAnswers = 0;
    bool takenForAFailure = false;
    EXPECT_THROW(db.runAnswering(
                     [&] {
                         try {
                             db.runAnswering([&] { deleteEven(); }, [&] { ++innerAnswers; }, 0);
                         } catch (const DbError&) {
                             takenForAFailure = true;
                         }
                     },
                     [&] {
                         ++outerAnswers;
                         throw Stop{};
                     },
                     0),
                 Stop);
    EXPECT_EQ(outerAnswers, 1);
    EXPECT_EQ(innerAnswers, 0);
    EXPECT_FALSE(takenForAFailure);
    EXPECT_EQ(rows(), kRows);
}

// Other work's statements, run while the work lets the event loop run between its statements,
// are not interrupted for the work's answer.
TEST_F(AnsweringStatementTest, OtherWorksStatementsBetweenTheStatementsDoNotAnswer) {
    int answers = 0;
    int otherRows = 0;
    db.runAnswering(
        [&] {
            const EventLoopTurn turn;
            otherRows =
                db.scalar("SELECT COUNT(*) FROM SYSADM.T A, SYSADM.T B WHERE B.A < 3").toInt();
        },
        [&] { ++answers; }, 0);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(otherRows, kRows * 3);
}

}  // namespace
}  // namespace tv
