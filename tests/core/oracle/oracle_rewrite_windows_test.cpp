#include <gtest/gtest.h>

#include "typed_answers.h"

namespace tv::testing {
namespace {

// A typed query's connection over a small book of trades: expiries a month apart and trade
// times an hour apart, so that a frame's offset in days, hours or an INTERVAL shows which rows
// it takes.
class AnalyticTest : public ::testing::Test {
  protected:
    TypedAnswers t{
        "CREATE TABLE WTRD (ID NUMBER, CLIENT VARCHAR2(10), SYMBOL VARCHAR2(20), LOTS NUMBER, "
        "EXPIRY DATE, TDATE DATE, PRICE NUMBER(12,2))",
        "INSERT INTO WTRD VALUES "
        "(1, 'C1', 'NIFTY', 10, '2024-01-25', '2024-01-01 09:30:00', 100.1), "
        "(2, 'C1', 'NIFTY', 20, '2024-02-29', '2024-01-01 10:30:00', 100.1), "
        "(3, 'C1', 'BANKN', 30, '2024-03-28', '2024-01-02 10:00:00', 0.1), "
        "(4, 'C2', 'NIFTY', 40, '2024-01-25', '2024-01-03 09:00:00', 0.2), "
        "(5, 'C2', 'NIFTY', 50, NULL, '2024-01-05 12:00:00', 0.1), "
        "(6, 'C3', 'USDINR', 60, '2024-02-28', NULL, NULL)"};
};

// A RANGE offset over a date counts days, a fraction of one too, and an INTERVAL of days to
// seconds; NULL keys and a descending order keep their places; a number key is unchanged.
TEST_F(AnalyticTest, RangeOffsetOverADateCountsDays) {
    t.check({
        {"SELECT ID, SUM(LOTS) OVER (ORDER BY EXPIRY RANGE BETWEEN 30 PRECEDING AND CURRENT ROW) "
         "FROM WTRD ORDER BY ID",
         "1|50;2|80;3|110;4|50;5|50;6|60"},
        {"SELECT ID, SUM(LOTS) OVER (ORDER BY EXPIRY DESC RANGE 30 PRECEDING) FROM WTRD "
         "ORDER BY ID",
         "1|50;2|50;3|30;4|50;5|50;6|110"},
        {"SELECT ID, COUNT(*) OVER (ORDER BY TRUNC(TDATE) RANGE BETWEEN 1 PRECEDING AND "
         "CURRENT ROW) FROM WTRD ORDER BY ID",
         "1|2;2|2;3|3;4|2;5|1;6|1"},
        {"SELECT ID, COUNT(*) OVER (ORDER BY TDATE RANGE BETWEEN CURRENT ROW AND 0.5 FOLLOWING) "
         "FROM WTRD ORDER BY ID",
         "1|2;2|1;3|1;4|1;5|1;6|1"},
        // An hour exactly, worked out of numbers or written as an INTERVAL, takes the row an
        // hour before; 59 minutes does not.
        {"SELECT ID, COUNT(*) OVER (ORDER BY TDATE RANGE 1/24 PRECEDING) FROM WTRD "
         "WHERE ID < 3 ORDER BY ID",
         "1|1;2|2"},
        {"SELECT ID, COUNT(*) OVER (ORDER BY TDATE RANGE BETWEEN INTERVAL '1' HOUR PRECEDING "
         "AND CURRENT ROW) FROM WTRD WHERE ID < 3 ORDER BY ID",
         "1|1;2|2"},
        {"SELECT ID, COUNT(*) OVER (ORDER BY TDATE RANGE INTERVAL '59' MINUTE PRECEDING) "
         "FROM WTRD WHERE ID < 3 ORDER BY ID",
         "1|1;2|1"},
        {"SELECT ID, SUM(LOTS) OVER (PARTITION BY CLIENT ORDER BY EXPIRY RANGE BETWEEN "
         "UNBOUNDED PRECEDING AND CURRENT ROW) FROM WTRD ORDER BY ID",
         "1|10;2|30;3|60;4|40;5|90;6|60"},
        {"SELECT ID, SUM(LOTS) OVER (ORDER BY LOTS RANGE BETWEEN 10 PRECEDING AND CURRENT ROW) "
         "FROM WTRD ORDER BY ID",
         "1|10;2|30;3|50;4|70;5|90;6|110"},
        // A DATE key however it is made: a generator's DATE + LEVEL, a WITH's column.
        {"SELECT MAX(S) FROM (SELECT SUM(L) OVER (ORDER BY D RANGE BETWEEN 7 PRECEDING AND "
         "CURRENT ROW) S FROM (SELECT LEVEL L, DATE '2000-01-01' + LEVEL D FROM dual "
         "CONNECT BY LEVEL <= 30))",
         "212"},
        {"SELECT ID, SUM(LOTS) OVER (ORDER BY E RANGE 30 PRECEDING) FROM (WITH W AS "
         "(SELECT ID, LOTS, EXPIRY + 0 E FROM WTRD) SELECT ID, LOTS, E FROM W) ORDER BY ID",
         "1|50;2|80;3|110;4|50;5|50;6|60"},
        {"SELECT COUNT(*) OVER (ORDER BY EXPIRY RANGE INTERVAL '1' MONTH PRECEDING) FROM WTRD",
         "error: an interval of years and months as a RANGE offset is not taken here"},
        {"SELECT COUNT(*) OVER (ORDER BY EXPIRY RANGE LOTS PRECEDING) FROM WTRD",
         "error: A RANGE offset over a date other than a number of days or an INTERVAL "
         "written out is not taken here: LOTS"},
    });
}

// The ranking functions and LAG and LEAD need an ORDER BY in their window; the numbering the
// translation writes for ROWNUM does not.
TEST_F(AnalyticTest, RankingWithoutOrderByIsOraclesError) {
    t.check({
        {"SELECT RANK() OVER () FROM WTRD",
         "error: ORA-30485: missing ORDER BY expression in the window specification: "
         "RANK() OVER ()"},
        {"SELECT ID, ROW_NUMBER() OVER (PARTITION BY CLIENT) FROM WTRD", "error: ORA-30485"},
        {"SELECT NTILE(2) OVER (PARTITION BY CLIENT) FROM WTRD", "error: ORA-30485"},
        {"SELECT LAG(LOTS) OVER (PARTITION BY CLIENT) FROM WTRD", "error: ORA-30485"},
        {"SELECT ID, DENSE_RANK() OVER (ORDER BY CLIENT) FROM WTRD WHERE ID > 3 ORDER BY ID",
         "4|1;5|1;6|2"},
        {"SELECT ROWNUM, ID FROM WTRD WHERE ID < 3", "1|1;2|2"},
    });
}

// NTH_VALUE from the first row or the last, NULLs counted or passed over, over the frame as
// written or Oracle's default (up to the current row's peers).
TEST_F(AnalyticTest, NthValueFromEitherEndWithOrWithoutNulls) {
    t.check({
        {"SELECT ID, NTH_VALUE(LOTS, 2) OVER (ORDER BY ID) FROM WTRD WHERE ID < 4 ORDER BY ID",
         "1|;2|20;3|20"},
        {"SELECT ID, NTH_VALUE(LOTS, 2) FROM LAST OVER (ORDER BY ID) FROM WTRD WHERE ID < 4 "
         "ORDER BY ID",
         "1|;2|10;3|20"},
        {"SELECT ID, NTH_VALUE(LOTS, 1) FROM FIRST OVER (PARTITION BY CLIENT ORDER BY ID DESC) "
         "FROM WTRD ORDER BY ID",
         "1|30;2|30;3|30;4|50;5|50;6|60"},
        {"SELECT DISTINCT NTH_VALUE(TDATE, 5) RESPECT NULLS OVER (ORDER BY ID ROWS BETWEEN "
         "UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) FROM WTRD",
         "2024-01-05 12:00:00"},
        {"SELECT DISTINCT NTH_VALUE(EXPIRY, 2) FROM LAST IGNORE NULLS OVER (ORDER BY ID ROWS "
         "BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) FROM WTRD",
         "2024-01-25"},
        {"SELECT DISTINCT NTH_VALUE(EXPIRY, 2) FROM LAST OVER (ORDER BY ID ROWS BETWEEN "
         "UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) FROM WTRD",
         ""},
        {"SELECT ID, NTH_VALUE(PRICE, 2) OVER (ORDER BY ID ROWS 1 PRECEDING) FROM WTRD "
         "WHERE ID > 2 ORDER BY ID",
         "3|;4|0.2;5|0.1;6|"},
        {"SELECT NTH_VALUE(LOTS, 0) OVER (ORDER BY ID) FROM WTRD",
         "error: ORA-01428: argument '0' is out of range"},
    });
    EXPECT_EQ(t.db.query("SELECT NTH_VALUE(LOTS, 2) FROM LAST OVER (ORDER BY ID) FROM WTRD")
                  .record()
                  .fieldName(0),
              "NTH_VALUE(LOTS,2)FROMLASTOVER(ORDERBYID)");
}

// DISTINCT in an analytic aggregate over a partition: each value once, SUM and AVG in decimal;
// an ORDER BY beside it is Oracle's error.
TEST_F(AnalyticTest, DistinctAnalyticAggregatesTakeEachValueOnce) {
    t.check({
        {"SELECT ID, COUNT(DISTINCT SYMBOL) OVER (PARTITION BY CLIENT) FROM WTRD ORDER BY ID",
         "1|2;2|2;3|2;4|1;5|1;6|1"},
        {"SELECT ID, SUM(DISTINCT PRICE) OVER (PARTITION BY CLIENT), "
         "AVG(DISTINCT PRICE) OVER (PARTITION BY CLIENT) FROM WTRD ORDER BY ID",
         "1|100.2|50.1;2|100.2|50.1;3|100.2|50.1;4|0.3|0.15;5|0.3|0.15;6||"},
        {"SELECT DISTINCT SUM(DISTINCT PRICE) OVER () - 0.1 - 0.2, COUNT(DISTINCT PRICE) OVER () "
         "FROM WTRD",
         "100.1|3"},
        {"SELECT ID, MAX(DISTINCT LOTS) OVER (PARTITION BY CLIENT) FROM WTRD WHERE ID < 3 "
         "ORDER BY ID",
         "1|20;2|20"},
        {"SELECT COUNT(DISTINCT SYMBOL) OVER (ORDER BY ID) FROM WTRD",
         "error: ORA-30487: ORDER BY not allowed here"},
        {"SELECT STDDEV(DISTINCT LOTS) OVER () FROM WTRD",
         "error: DISTINCT in the analytic function STDDEV is not taken here"},
        {"SELECT SUM(DISTINCT TDATE) OVER () FROM WTRD",
         "error: ORA-00932: inconsistent datatypes: expected NUMBER got DATE: "
         "SUM(DISTINCT TDATE)"},
    });
}

// Oracle's errors where SQLite answers: a set operation's ORDER BY names its first query's
// columns; a select list's alias is no column in GROUP BY; a date is not averaged.
TEST_F(AnalyticTest, OraclesErrorsOfNamesAndTypes) {
    t.check({
        {"SELECT ID FROM WTRD WHERE ID = 1 UNION SELECT LOTS FROM WTRD WHERE ID = 2 "
         "ORDER BY LOTS",
         "error: ORA-00904: \"LOTS\": invalid identifier"},
        {"SELECT CLIENT FROM WTRD UNION SELECT SYMBOL FROM WTRD ORDER BY SYMBOL",
         "error: ORA-00904: \"SYMBOL\""},
        {"SELECT ID N FROM WTRD WHERE ID = 1 UNION SELECT LOTS FROM WTRD WHERE ID = 2 "
         "ORDER BY N DESC",
         "20;1"},
        {"SELECT W.ID FROM WTRD W WHERE ID < 3 UNION SELECT 7 FROM dual ORDER BY ID", "1;2;7"},
        {"SELECT SUBSTR(SYMBOL, 1, 1) S, COUNT(*) FROM WTRD GROUP BY S",
         "error: ORA-00904: \"S\": invalid identifier"},
        {"SELECT CLIENT C, COUNT(*) FROM WTRD GROUP BY C",
         "error: ORA-00904: \"C\": invalid identifier"},
        {"SELECT CLIENT, COUNT(*) N FROM WTRD GROUP BY CLIENT HAVING COUNT(*) > 1 ORDER BY N",
         "C2|2;C1|3"},
        {"SELECT AVG(TDATE) FROM WTRD",
         "error: ORA-00932: inconsistent datatypes: expected NUMBER got DATE: AVG(TDATE)"},
        {"SELECT SUM(EXPIRY) OVER (PARTITION BY CLIENT) FROM WTRD",
         "error: ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
        {"SELECT MAX(TDATE) FROM WTRD", "2024-01-05 12:00:00"},
    });
}

}  // namespace
}  // namespace tv::testing
