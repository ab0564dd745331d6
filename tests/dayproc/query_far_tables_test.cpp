#include <gtest/gtest.h>

#include <QDir>

#include "database.h"
#include "interaction.h"
#include "query_builder.h"
#include "temp_install.h"

namespace tv {
namespace {

// A back office's table in a typed query answers as the same rows held locally: its values are
// read as the pulls read them (dates in the back office's forms, numbers, CHARs padded) into a
// working table typed as the far table declares its columns.
class QueryFarTablesTest : public ::testing::Test {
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
                    "i < 200000) INSERT INTO BIG SELECT i, '29-01-2025' FROM c"});
    }
    Database& db() { return install.db(); }
    QString work() {
        QDir().mkpath(install.settings().workFolder());
        return install.settings().workFolder();
    }
    void backOffice(const QStringList& statements) {
        const QString file = QDir(install.root()).filePath("bo.db");
        ASSERT_EQ(testing::MakeSqliteFile(file, statements), "");
        install.settings().setValue("links/BO", file);
    }
    // What a typed query shows: its headings and rows, each joined by '|', all by ';'; or the
    // messages it gave.
    QString shown(QueryBuilder& b, const QString& sql) {
        ui.takeEvents();
        const QueryBuilder::RunOutcome out = b.run(sql);
        if (!out.grid) return ui.messages().join('\n');
        QStringList rows{out.grid->headers.join('|')};
        for (const QStringList& row : out.grid->rows) rows << row.join('|');
        return rows.join(';');
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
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
              "COUNT(*);200000");
}

}  // namespace
}  // namespace tv
