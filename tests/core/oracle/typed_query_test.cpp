#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "database.h"
#include "qt_printers.h"
#include "typed_answers.h"

namespace tv {
namespace {

// Typed queries (decimal arithmetic) against a small table of each kind of value: every rule
// is a table of queries and Oracle's answers, or the error Oracle raises.
class TypedQueryTest : public ::testing::Test {
  protected:
    TypedQueryTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {
        db.exec(
            "CREATE TABLE TQ (ID NUMBER, G VARCHAR2(5), V NUMBER, S VARCHAR2(10), D DATE, "
            "A NUMBER, B NUMBER)");
        const char* rows[] = {
            "1, 'A', 0.1, '10', '2024-01-01', 1.23456789, 1.23456789",
            "2, 'A', 0.2, '9', '2024-01-01 10:00:00', 1.2, 1.3",
            "3, 'B', 0.3, '100', '2024-01-02', 1.1, 1.1",
            "4, 'C', 0.15, NULL, '2024-01-03', 1.5, 1",
            "5, 'C', 0.15, NULL, NULL, NULL, NULL",
            "6, NULL, 0.25, NULL, NULL, NULL, NULL",
            "7, NULL, NULL, NULL, NULL, NULL, NULL",
        };
        for (const char* r : rows) db.exec(QStringLiteral("INSERT INTO TQ VALUES (%1)").arg(r));
        // Products that differ only past a double's digits, and a CHAR column.
        db.exec("CREATE TABLE LONGP (K NUMBER, X NUMBER, Y NUMBER, C CHAR(2))");
        db.exec(
            "INSERT INTO LONGP VALUES (1, 1.00000001, 1.00000001, 'A'), (2, 1.00000002, 1, 'A '), "
            "(3, 1.00000001, 1.00000001, 'AB'), (4, 1.00000002, 1, NULL)");
        db.exec("CREATE VIEW TQV AS SELECT ID, V FROM TQ");
        db.exec("CREATE TABLE TENTHS (V NUMBER)");
        Transaction tx(db);
        for (int i = 0; i < 100; ++i) db.exec("INSERT INTO TENTHS VALUES (0.1)");
        tx.commit();
        db.useDecimalArithmetic();
    }

    QString answer(const QString& sql) { return testing::typedAnswer(db, sql); }
    using Case = testing::TypedCase;
    void check(std::initializer_list<Case> cases) { testing::checkTypedCases(db, cases); }

    QTemporaryDir dir;
    Database db;
};

// NULLs last ascending and first descending, unless NULLS FIRST/LAST is written; numbers of
// any length in their order.
TEST_F(TypedQueryTest, OrderPutsNullsWhereOracleDoesAndNumbersByValue) {
    check({
        {"SELECT ID FROM TQ WHERE ID > 3 ORDER BY V", "4;5;6;7"},
        {"SELECT ID FROM TQ WHERE ID > 3 ORDER BY V DESC", "7;6;4;5"},
        {"SELECT ID FROM TQ WHERE ID > 3 ORDER BY V NULLS FIRST, ID", "7;4;5;6"},
        {"SELECT ID FROM TQ WHERE ID > 3 ORDER BY V DESC NULLS LAST, ID", "6;4;5;7"},
        {"SELECT ID FROM (SELECT ID FROM TQ ORDER BY V DESC) WHERE ROWNUM <= 2", "7;3"},
        {"SELECT ID, COUNT(*) OVER (ORDER BY V) FROM TQ WHERE ID >= 6 ORDER BY ID", "6|1;7|2"},
        {"SELECT ID FROM TQ WHERE A IS NOT NULL ORDER BY A*B", "3;4;1;2"},
        {"SELECT ID FROM TQ WHERE A IS NOT NULL ORDER BY A*B DESC", "2;1;4;3"},
        {"SELECT MAX(A*B), MIN(A*B) FROM TQ", "1.56|1.21"},
        {"SELECT SUM(A*B) FROM TQ", "5.7941578750190521"},
        {"SELECT COUNT(*) FROM TQ WHERE 1.23456789*1.23456789 BETWEEN 1 AND 2", "7"},
        {"SELECT COUNT(*) FROM TQ WHERE A*B NOT BETWEEN 1.5 AND 2", "1"},
    });
}

// A select list's alias or position orders as the expression it names: a long product by its
// value, an alias before a table's column of the same name.
TEST_F(TypedQueryTest, OrderByAnAliasOrPositionOrdersTheNumbers) {
    check({
        {"SELECT ID, A*B AS P FROM TQ WHERE A IS NOT NULL ORDER BY P",
         "3|1.21;4|1.5;1|1.5241578750190521;2|1.56"},
        {"SELECT ID, A*B P FROM TQ ORDER BY P DESC, ID",
         "5|;6|;7|;2|1.56;1|1.5241578750190521;4|1.5;3|1.21"},
        {"SELECT ID, A*B FROM TQ WHERE A IS NOT NULL ORDER BY 2 DESC",
         "2|1.56;1|1.5241578750190521;4|1.5;3|1.21"},
        {"SELECT ID, A*B AS V FROM TQ WHERE A IS NOT NULL ORDER BY V",
         "3|1.21;4|1.5;1|1.5241578750190521;2|1.56"},
        {"SELECT ID AS N, V FROM TQ WHERE ID < 4 ORDER BY N DESC", "3|0.3;2|0.2;1|0.1"},
        {"SELECT G, SUM(A*B) S FROM TQ WHERE A IS NOT NULL GROUP BY G ORDER BY S",
         "B|1.21;C|1.5;A|3.0841578750190521"},
        {"SELECT P FROM (SELECT A*B AS P FROM TQ) WHERE P IS NOT NULL ORDER BY P",
         "1.21;1.5;1.5241578750190521;1.56"},
        {"SELECT MAX(P), MIN(P) FROM (SELECT A*B AS P FROM TQ)", "1.56|1.21"},
        {"SELECT V.ID, S.P FROM TQV V JOIN (SELECT ID, A*B P FROM TQ) S ON S.ID = V.ID "
         "ORDER BY S.P, V.ID",
         "3|1.21;4|1.5;1|1.5241578750190521;2|1.56;5|;6|;7|"},
        {"SELECT DISTINCT A*B P FROM TQ WHERE A IS NOT NULL ORDER BY P DESC",
         "1.56;1.5241578750190521;1.5;1.21"},
        {"SELECT T.*, A*B P FROM TQV T, TQ WHERE T.ID = TQ.ID AND A IS NOT NULL ORDER BY 2, 3",
         "1|0.1|1.5241578750190521;4|0.15|1.5;2|0.2|1.56;3|0.3|1.21"},
    });
}

// A compound's ORDER BY orders a number column by value, whichever branch gives the long
// numbers, and places NULLs as Oracle does; a text column stays in text order.
TEST_F(TypedQueryTest, CompoundOrderByOrdersNumberColumnsByValue) {
    check({
        {"SELECT ID, A*B P FROM TQ WHERE A IS NOT NULL UNION ALL SELECT ID, A*B FROM TQ "
         "WHERE ID = 7 ORDER BY P",
         "3|1.21;4|1.5;1|1.5241578750190521;2|1.56;7|"},
        {"SELECT A*B FROM TQ UNION SELECT A*B FROM TQ ORDER BY 1 DESC",
         ";1.56;1.5241578750190521;1.5;1.21"},
        {"SELECT A*B FROM TQ UNION SELECT A*B FROM TQ ORDER BY 1 DESC NULLS LAST",
         "1.56;1.5241578750190521;1.5;1.21;"},
        {"SELECT ID, A*B AS P FROM TQ WHERE ID > 3 UNION ALL SELECT ID, A*B FROM TQ WHERE "
         "ID = 1 ORDER BY P NULLS FIRST, ID",
         "5|;6|;7|;4|1.5;1|1.5241578750190521"},
        {"SELECT K, X*Y P FROM LONGP UNION ALL SELECT 10, 1.5 FROM dual ORDER BY P DESC, 1",
         "10|1.5;1|1.0000000200000001;3|1.0000000200000001;2|1.00000002;4|1.00000002"},
        {"SELECT A FROM TQ WHERE ID = 4 UNION ALL SELECT X*Y FROM LONGP WHERE K < 3 "
         "ORDER BY 1 DESC",
         "1.5;1.0000000200000001;1.00000002"},
        {"SELECT A*B P FROM TQ INTERSECT SELECT A*B FROM TQ WHERE ID < 3 ORDER BY P",
         "1.5241578750190521;1.56"},
        {"SELECT A*B P FROM TQ WHERE A IS NOT NULL MINUS SELECT A*B FROM TQ WHERE ID = 3 "
         "ORDER BY P",
         "1.5;1.5241578750190521;1.56"},
        {"SELECT P FROM (SELECT A*B P FROM TQ UNION SELECT A*B FROM TQ ORDER BY 1) "
         "WHERE ROWNUM <= 3",
         "1.21;1.5;1.5241578750190521"},
        {"SELECT G FROM TQ UNION SELECT S FROM TQ ORDER BY 1", "10;100;9;A;B;C;"},
        {"SELECT G FROM TQ UNION SELECT S FROM TQ ORDER BY 1 DESC", ";C;B;A;9;100;10"},
    });
}

// Ordering a compound by a number column leaves its columns' names as they are without it.
TEST_F(TypedQueryTest, CompoundOrderByKeepsColumnNames) {
    auto names = [this](const QString& sql) {
        QStringList out;
        Rows q = db.query(sql);
        for (int c = 0; c < q.record().count(); ++c) out << q.record().fieldName(c);
        return out;
    };
    for (const char* compound :
         {"SELECT K, X*Y, X*Y AS \"p\", C FROM LONGP UNION ALL SELECT K, X, Y, C FROM LONGP",
          "SELECT X*Y + 1, X FROM LONGP UNION SELECT X, X * Y FROM LONGP"}) {
        const QString sql = QString::fromUtf8(compound);
        const QStringList plain = names(sql);
        EXPECT_EQ(names(sql + " ORDER BY 2 DESC"), plain) << compound;
        EXPECT_EQ(names(sql + " ORDER BY 1, 2"), plain) << compound;
    }
    EXPECT_EQ(answer("SELECT ID, A*B AS \"p\" FROM TQ WHERE ID < 4 UNION ALL SELECT ID, A FROM TQ "
                     "WHERE ID = 4 ORDER BY \"p\"")
                  .toStdString(),
              "3|1.21;4|1.5;1|1.5241578750190521;2|1.56");
}

// GROUP BY and DISTINCT put equal decimals together and tell apart those that differ past a
// double's digits.
TEST_F(TypedQueryTest, GroupByAndDistinctOnLongNumbers) {
    check({
        {"SELECT X*Y, COUNT(*) FROM LONGP GROUP BY X*Y ORDER BY 1",
         "1.00000002|2;1.0000000200000001|2"},
        {"SELECT COUNT(DISTINCT X*Y) FROM LONGP", "2"},
        {"SELECT DISTINCT X*Y FROM LONGP ORDER BY 1", "1.00000002;1.0000000200000001"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT X*Y FROM LONGP)", "2"},
        {"SELECT COUNT(*) FROM (SELECT X*Y P FROM LONGP UNION SELECT 2/2*X*Y FROM LONGP)", "2"},
        {"SELECT K FROM LONGP WHERE X*Y = 1.0000000200000001 ORDER BY K", "1;3"},
    });
}

// SUM and AVG add as decimals, plain and analytic; equal sums are equal.
TEST_F(TypedQueryTest, SumAndAvgAreDecimal) {
    check({
        {"SELECT SUM(V), AVG(V), FLOOR(SUM(V)) FROM TENTHS", "10|0.1|10"},
        {"SELECT COUNT(*) FROM TENTHS HAVING SUM(V) = 10", "100"},
        {"SELECT MAX(S) FROM (SELECT SUM(V) OVER (ORDER BY ROWID) AS S FROM TENTHS)", "10"},
        {"SELECT G, SUM(V) FROM TQ WHERE G IS NOT NULL GROUP BY G ORDER BY SUM(V), G",
         "A|0.3;B|0.3;C|0.3"},
        {"SELECT COUNT(DISTINCT S) FROM (SELECT SUM(V) AS S FROM TQ WHERE G IS NOT NULL "
         "GROUP BY G)",
         "1"},
        {"SELECT G FROM TQ WHERE G IS NOT NULL GROUP BY G HAVING SUM(V) IN (0.3) ORDER BY G",
         "A;B;C"},
        {"SELECT SUM(V), AVG(V) FROM TQ WHERE ID = 7", "|"},
        {"SELECT SUM(S) FROM TQ", "119"},
        {"SELECT ID FROM TQ WHERE ID < 7 ORDER BY 1 / ID, ID", "6;5;4;3;2;1"},
        {"SELECT MAX(1 / ID), MIN(1 / ID), COUNT(DISTINCT 1 / (ID - ID + 3)) FROM TQ "
         "WHERE ID IN (3, 4)",
         ".3333333333333333333333333333333333333333|0.25|1"},
        {"SELECT COUNT(*) FROM TQ WHERE ID / 3 > 0.333 AND ID / 3 < 0.334", "1"},
        {"SELECT AVG(ID), AVG(ID) * 3 FROM TQ WHERE ID IN (1, 2, 4)",
         "2.33333333333333333333333333333333333333|6.99999999999999999999999999999999999999"},
    });
}

// A number compared with a text reads the text as a number; a text that is no number is
// Oracle's invalid number. Text literals compare blank-padded; a date compared with a text
// reads the text as a date in BETWEEN and IN too; LIKE reads a number as TO_CHAR writes it.
TEST_F(TypedQueryTest, ComparisonsConvertAsOracleDoes) {
    check({
        {"SELECT COUNT(*) FROM TQ WHERE 10 > '9' AND 1 = '1' AND 1 IN ('1', '2')", "7"},
        {"SELECT COUNT(*) FROM TQ WHERE S > 9", "2"},
        {"SELECT COUNT(*) FROM TQ WHERE S BETWEEN 5 AND 50", "2"},
        {"SELECT COUNT(*) FROM TQ WHERE S IN (9, 100)", "2"},
        {"SELECT COUNT(*) FROM TQ WHERE 'a' = 'a '", "7"},
        {"SELECT COUNT(*) FROM TQ WHERE D BETWEEN '01-JAN-2024' AND '02-JAN-2024'", "3"},
        {"SELECT COUNT(*) FROM TQ WHERE D IN ('01-JAN-2024')", "1"},
        {"SELECT ID FROM TQ WHERE V LIKE '.2%'", "2;6"},
        {"SELECT COUNT(*) FROM TQ WHERE V LIKE '0%'", "0"},
        {"SELECT COUNT(*) FROM TQ WHERE 'abc' > 5", "error: "},
    });
}

// A CHAR column beside a text literal compares blank-padded, as two literals do; a VARCHAR2
// column does not.
TEST_F(TypedQueryTest, CharColumnsCompareBlankPadded) {
    check({
        {"SELECT K FROM LONGP WHERE C = 'A' ORDER BY K", "1;2"},
        {"SELECT K FROM LONGP WHERE 'A ' = C ORDER BY K", "1;2"},
        {"SELECT K FROM LONGP WHERE C <> 'A  ' ORDER BY K", "3"},
        {"SELECT K FROM LONGP WHERE C > 'A' ORDER BY K", "3"},
        {"SELECT K FROM LONGP WHERE C IN ('A', 'X') ORDER BY K", "1;2"},
        {"SELECT K FROM LONGP WHERE C NOT IN ('AB ') ORDER BY K", "1;2"},
        {"SELECT K FROM LONGP WHERE C BETWEEN 'A ' AND 'A' ORDER BY K", "1;2"},
        {"SELECT COUNT(*) FROM TQ WHERE S = '10 '", "0"},
        {"SELECT COUNT(*) FROM dual WHERE 'ac' > 'ab' AND 'ab' > 'a ' AND 'ab' > 'a' AND "
         "'ab' = 'ab' AND 'a ' = 'a'",
         "1"},
    });
}

// A text compared with a date is read as a date of any year from 1 to 9999.
TEST_F(TypedQueryTest, DateTextsOfYearsOneTo9999) {
    check({
        {"SELECT COUNT(*) FROM TQ WHERE D > '15-JUN-1850'", "4"},
        {"SELECT COUNT(*) FROM TQ WHERE D < '31-DEC-9999' AND D >= '01-JAN-0001'", "4"},
        {"SELECT COUNT(*) FROM dual WHERE DATE '1066-10-14' = '14-OCT-1066'", "1"},
        {"SELECT COUNT(*) FROM dual WHERE DATE '2150-01-01' IN ('01-JAN-2150')", "1"},
        {"SELECT COUNT(*) FROM TQ WHERE D > '32-JAN-2024'", "error: "},
    });
}

// CAST follows Oracle's types: rounded to the scale, checked against the precision, a number
// written as Oracle writes it, a CHAR padded.
TEST_F(TypedQueryTest, CastFollowsOraclesTypes) {
    check({
        {"SELECT CAST(1.5 AS INTEGER), CAST(12.345 AS NUMBER(5,2)), CAST(-2.5 AS NUMBER(3)) "
         "FROM dual",
         "2|12.35|-3"},
        {"SELECT CAST(0.5 AS VARCHAR2(10)), '[' || CAST(1.5 AS CHAR(5)) || ']' FROM dual",
         ".5|[1.5  ]"},
        {"SELECT CAST('12.5' AS NUMBER) + 1, CAST(NULL AS NUMBER(3)) FROM dual", "13.5|"},
        {"SELECT TO_CHAR(CAST('05-JAN-2024' AS DATE), 'YYYY-MM-DD') FROM dual", "2024-01-05"},
        {"SELECT CAST(123456 AS NUMBER(3)) FROM dual", "error: ORA-01438"},
        {"SELECT CAST(99.995 AS NUMBER(4,2)) FROM dual", "error: ORA-01438"},
        {"SELECT CAST('abc' AS NUMBER) FROM dual", "error: ORA-01722"},
        {"SELECT CAST('abcdef' AS VARCHAR2(3)) FROM dual", "error: ORA-25137"},
    });
}

// Where Oracle raises an error, so does a typed query, with Oracle's code.
TEST_F(TypedQueryTest, ErrorsWhereOracleRaisesThem) {
    check({
        {"SELECT (SELECT ID FROM TQ WHERE G = 'A') FROM dual", "error: ORA-01427"},
        {"SELECT COUNT(*) FROM TQ WHERE ID = (SELECT ID FROM TQ WHERE G = 'C')",
         "error: ORA-01427"},
        {"SELECT ID FROM TQ WHERE ID = (SELECT ID FROM TQ WHERE G = 'B')", "3"},
        {"SELECT T.ID, (SELECT MAX(U.ID) FROM TQ U WHERE U.G = T.G) FROM TQ T WHERE T.ID < 3 "
         "ORDER BY T.ID",
         "1|2;2|2"},
        {"SELECT G, V FROM TQ GROUP BY G", "error: ORA-00979"},
        {"SELECT G, COUNT(*) FROM TQ", "error: ORA-00937"},
        {"SELECT G, COUNT(*) AS N FROM TQ WHERE G IS NOT NULL GROUP BY G ORDER BY G",
         "A|2;B|1;C|2"},
        {"SELECT UPPER(T.G) K, MAX(V) + 1 FROM TQ T WHERE G = 'B' GROUP BY UPPER(T.G)", "B|1.3"},
        {"SELECT ID * 2 AS X FROM TQ WHERE X > 2", "error: ORA-00904"},
        {"SELECT \"x\" FROM TQ", "error: ORA-00904: \"x\": invalid identifier"},
        {"SELECT ID FROM TQ WHERE G = \"a\"", "error: ORA-00904: \"a\": invalid identifier"},
        {"SELECT \"ID\" FROM TQ T WHERE T.\"ID\" = 2", "2"},
        {"SELECT (SELECT COUNT(*) FROM TQ WHERE ID <= S.\"x\") FROM (SELECT ID \"x\" FROM TQ) S "
         "WHERE S.\"x\" = 2",
         "2"},
        {"SELECT (SELECT ID FROM TQ WHERE G = 'A' AND ROWNUM <= 2) FROM dual", "error: ORA-01427"},
        {"SELECT (SELECT ID FROM TQ WHERE G = 'A' AND ROWNUM <= 1) FROM dual", "1"},
        {"SELECT (SELECT ID FROM (SELECT ID FROM TQ ORDER BY ID DESC) WHERE ROWNUM < 3) "
         "FROM dual",
         "error: ORA-01427"},
        {"SELECT (SELECT ID FROM (SELECT ID FROM TQ ORDER BY ID DESC) WHERE ROWNUM = 1) "
         "FROM dual",
         "7"},
        {"SELECT X * 2 AS Y FROM (SELECT ID X FROM TQ) WHERE Y > 2", "error: ORA-00904"},
        {"SELECT ID * 2 AS Z FROM (SELECT * FROM TQ) T WHERE Z > 2", "error: ORA-00904"},
        {"SELECT ID * 2 AS Z FROM TQV WHERE Z > 2", "error: ORA-00904"},
        {"SELECT X * 2 AS Y FROM (SELECT ID X FROM TQ) WHERE X = 3", "6"},
        {"WITH W AS (SELECT ID X FROM TQ) SELECT X * 2 Y FROM W WHERE Y > 2", "error: ORA-00904"},
        {"WITH W (N) AS (SELECT ID FROM TQ) SELECT N * 2 Y FROM W WHERE N = 3", "6"},
        {"WITH W AS (SELECT G, V FROM TQ) SELECT G, V FROM W GROUP BY G", "error: ORA-00979"},
        {"SELECT T.ID, (SELECT U.ID FROM TQ U WHERE U.G = T.G AND ROWNUM <= 2) FROM TQ T "
         "WHERE T.ID = 3",
         "3|3"},
        {"SELECT T.ID, (SELECT U.ID FROM TQ U WHERE U.G = T.G AND ROWNUM <= 2) FROM TQ T "
         "WHERE T.ID = 1",
         "error: ORA-01427"},
        {"SELECT ID AS V FROM TQV WHERE V = 0.2", "2"},
        {"SELECT NVL(V, 'x') FROM TQ", "error: ORA-01722"},
        {"SELECT CASE WHEN ID > 1 THEN 1 ELSE 'x' END FROM TQ", "error: ORA-00932"},
        {"SELECT ID FROM TQ UNION SELECT G FROM TQ", "error: ORA-01790"},
        {"SELECT ID FROM TQ WHERE ID < 3 UNION SELECT 5 FROM dual", "1;2;5"},
    });
}

}  // namespace
}  // namespace tv
