/*
 * Checks that a DATE compares, groups, orders and joins as one instant whichever text holds it. It
 * also checks how a DATE meets a TIMESTAMP through sub-queries, WITH clauses and unions, and that
 * TIMESTAMP differences are INTERVAL DAY TO SECOND values ordered as durations. Every test starts
 * from instants(), a fresh testing::TypedAnswers over three small tables. It then hands
 * {statement, expected} pairs to check(), where rows are joined by ';', columns by '|', and errors
 * are written "error: ...".
 */
#include <gtest/gtest.h>

#include "typed_answers.h"

namespace tv {
namespace {

// One day, 31 January 2024, held in every text a writer leaves in a DATE column (the stored
// form, a back office's midnight, a fraction of a second), beside the day before and after;
// a TIMESTAMP column held without a fraction, as another writer leaves it.
testing::TypedAnswers instants() {
    // In TRD, rows 1–3 hold 31 January in three texts, row 4 is one second before it and row 5 is
    // the next day. TS is 10:20:30 on row 1, midnight on rows 2 and 3, 23:59:59.5 the day before
    // on row 4, and NULL on row 5. BO holds 31 January (K 10) and 1 February (K 20). DAYS holds
    // three texts of 31 January and one of 1 February.
    return testing::TypedAnswers({
        "CREATE TABLE TRD (ID NUMBER, D DATE, TS TIMESTAMP)",
        "INSERT INTO TRD VALUES (1, '2024-01-31', '2024-01-31 10:20:30'), "
        "(2, '2024-01-31 00:00:00', '2024-01-31 00:00:00'), "
        "(3, '2024-01-31 00:00:00.000', '2024-01-31 00:00:00.000000'), "
        "(4, '2024-01-30 23:59:59', '2024-01-30 23:59:59.5'), "
        "(5, '2024-02-01', NULL)",
        "CREATE TABLE BO (K NUMBER, D DATE)",
        "INSERT INTO BO VALUES (10, '2024-01-31 00:00:00'), (20, '2024-02-01 00:00:00')",
        "CREATE TABLE DAYS (D DATE)",
        "INSERT INTO DAYS VALUES ('2024-01-31'), ('2024-01-31 00:00:00'), "
        "('2024-01-31 00:00:00.000'), ('2024-02-01 00:00:00')",
    });
}

// Worked counts. D = DATE '2024-01-31' matches rows 1–3, so 3. A strict > leaves only row 5. = ANY
// over BO adds row 5 to rows 1–3, giving 4. LEAST(D, 1 February) = D holds on all five rows, since
// no D lies later.
TEST(OracleInstants, ADateComparesAsAnInstantWhateverTextHoldsIt) {
    // Each test builds its own fixture through instants().
    auto t = instants();
    // In the last entry, rows 2 and 3 show only the day because their time is midnight, while row
    // 4 shows its 23:59:59.
    t.check({
        {"SELECT COUNT(*) FROM TRD WHERE D = DATE '2024-01-31'", "3"},
        {"SELECT COUNT(*) FROM TRD WHERE D <> DATE '2024-01-31'", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE D > DATE '2024-01-31'", "1"},
        {"SELECT COUNT(*) FROM TRD WHERE D >= DATE '2024-01-31'", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE D < DATE '2024-01-31'", "1"},
        {"SELECT COUNT(*) FROM TRD WHERE D <= DATE '2024-01-31'", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE D = '31-JAN-2024'", "3"},
        {"SELECT COUNT(*) FROM TRD WHERE D IN (DATE '2024-01-31', DATE '2024-02-01')", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE D NOT IN (DATE '2024-01-31')", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE D BETWEEN DATE '2024-01-31' AND DATE '2024-01-31'", "3"},
        {"SELECT COUNT(*) FROM TRD WHERE D = ANY (SELECT D FROM BO)", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE D >= ALL (SELECT D FROM BO)", "1"},
        {"SELECT COUNT(*) FROM TRD WHERE D IN (SELECT D FROM BO WHERE K = 10)", "3"},
        {"SELECT SUM(CASE D WHEN DATE '2024-01-31' THEN 1 ELSE 0 END), "
         "SUM(DECODE(D, DATE '2024-01-31', 1, 0)), COUNT(NULLIF(D, DATE '2024-01-31')) FROM TRD",
         "3|3|2"},
        {"SELECT COUNT(*) FROM TRD WHERE GREATEST(D, DATE '2024-01-31') = DATE '2024-01-31'", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE LEAST(D, DATE '2024-02-01') = D", "5"},
        {"SELECT COUNT(*) FROM TRD A JOIN BO B ON A.D = B.D", "4"},
        {"SELECT COUNT(*) FROM TRD A, BO B WHERE A.D = B.D AND B.K = 10", "3"},
        // Shown as a DATE is: the day, its time where it has one.
        {"SELECT D FROM TRD WHERE ID IN (2, 3, 4) ORDER BY ID",
         "2024-01-31;2024-01-31;2024-01-30 23:59:59"},
    });
}

// Rows 1–3 form a single group, so there are three groups and three distinct values.
TEST(OracleInstants, ADateGroupsAndOrdersAsAnInstant) {
    // A fresh fixture, so the counts below rest on the same five TRD rows.
    auto t = instants();
    // TRD's distinct days {30th, 31st, 1st} minus BO's {31st, 1st} leaves one. When ordering by D
    // DESC, rows 1–3 tie and ID decides, giving 5;1;2;3;4. The sub-query aliases TS as D, so the
    // order follows TS: 4, then 2 and 3 tied at midnight, then 1.
    t.check({
        {"SELECT D, COUNT(*) FROM TRD GROUP BY D ORDER BY D",
         "2024-01-30 23:59:59|1;2024-01-31|3;2024-02-01|1"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT D FROM TRD)", "3"},
        {"SELECT COUNT(DISTINCT D) FROM TRD", "3"},
        {"SELECT COUNT(*) FROM (SELECT D FROM TRD UNION SELECT D FROM BO)", "3"},
        {"SELECT COUNT(*) FROM (SELECT D FROM TRD INTERSECT SELECT D FROM BO)", "2"},
        {"SELECT COUNT(*) FROM (SELECT D FROM TRD MINUS SELECT D FROM BO)", "1"},
        // Equal instants tie, so the next key decides.
        {"SELECT ID FROM TRD ORDER BY D DESC, ID", "5;1;2;3;4"},
        {"SELECT ID FROM TRD ORDER BY D, ID DESC", "4;3;2;1;5"},
        // A name of the select list orders by what the list shows.
        {"SELECT ID FROM (SELECT ID, TS D FROM TRD WHERE ID < 5 ORDER BY D, ID)", "4;2;3;1"},
        {"SELECT MAX(D) FROM TRD WHERE D <= DATE '2024-01-31'", "2024-01-31"},
        {"SELECT MIN(D), MAX(D) FROM TRD WHERE ID < 4", "2024-01-31|2024-01-31"},
        {"SELECT MAX(X) FROM (SELECT D X FROM BO UNION ALL SELECT D FROM TRD)", "2024-02-01"},
    });
}

// A query that reads a table's columns without naming them (a *, a NATURAL join, USING) reads
// its DATEs as the instants they are, and carries them so to the queries around it.
TEST(OracleInstants, ADateReadWithoutItsNameIsAnInstant) {
    // A fresh fixture for the star, NATURAL and USING reads.
    auto t = instants();
    // In the X–Y self-join of DAYS, the three 31 January rows meet each other (9) and 1 February
    // meets itself (1), giving 10. TRD joined to itself USING (D) gives 3×3 + 1 + 1 = 11. Joining
    // on a name that is a DATE on one side and a TIMESTAMP on the other is expected to fail with
    // the program's own message, not with a count.
    t.check({
        {"SELECT * FROM DAYS", "2024-01-31;2024-01-31;2024-01-31;2024-02-01"},
        {"SELECT * FROM TRD WHERE ID = 3", "3|2024-01-31|2024-01-31 00:00:00.000000"},
        {"SELECT DISTINCT * FROM DAYS ORDER BY D", "2024-01-31;2024-02-01"},
        {"SELECT DISTINCT X.* FROM DAYS X ORDER BY 1", "2024-01-31;2024-02-01"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT * FROM DAYS)", "2"},
        {"SELECT COUNT(*) FROM (SELECT * FROM DAYS) WHERE D = DATE '2024-01-31'", "3"},
        {"WITH W AS (SELECT * FROM DAYS) SELECT COUNT(*) FROM W, BO WHERE W.D = BO.D", "4"},
        {"SELECT COUNT(*) FROM (SELECT * FROM DAYS) X, (SELECT DAYS.* FROM DAYS) Y "
         "WHERE X.D = Y.D",
         "10"},
        {"SELECT COUNT(*) FROM DAYS JOIN BO USING (D)", "4"},
        {"SELECT D FROM DAYS JOIN BO USING (D) WHERE K = 20", "2024-02-01"},
        {"SELECT COUNT(*) FROM DAYS LEFT JOIN BO USING (D) WHERE K IS NULL", "0"},
        {"SELECT K, COUNT(*) FROM DAYS NATURAL JOIN BO GROUP BY K ORDER BY K", "10|3;20|1"},
        {"SELECT COUNT(*) FROM TRD A JOIN TRD B USING (D)", "11"},
        {"SELECT COUNT(*) FROM DAYS NATURAL JOIN (SELECT D FROM BO)", "4"},
        // A DATE beside a TIMESTAMP: each would be given as it is held.
        {"SELECT COUNT(*) FROM TRD JOIN (SELECT ID, TS D FROM TRD) X USING (D)",
         "error: A join by NATURAL or USING on D, a DATE beside a TIMESTAMP"},
        {"SELECT COUNT(*) FROM DAYS NATURAL JOIN (SELECT TS D FROM TRD)",
         "error: A join by NATURAL or USING on D"},
    });
}

// A DATE meets a TIMESTAMP made in a query inside, or declared in a table, as the instant it is:
// the TIMESTAMP's type crosses every boundary, as the other types do.
TEST(OracleInstants, ADateMeetsATimestampAcrossEveryBoundary) {
    // A fresh fixture, whose TS column supplies the declared TIMESTAMPs.
    auto t = instants();
    // Worked counts. CAST(D AS TIMESTAMP) equals D on all five rows. D IN (SELECT TS ...) meets
    // only the two midnight TS values, yet counts rows 1–3, giving 3. (D, ID) pairs match only
    // rows 2 and 3. TS > D holds on row 1 and on row 4 (by half a second). NVL(TS, D) = D holds on
    // rows 2, 3 and 5. A TIMESTAMP is shown with six fraction digits whether or not it was stored
    // with a fraction.
    t.check({
        {"SELECT COUNT(*) FROM (SELECT D, CAST(D AS TIMESTAMP) X FROM TRD) WHERE D = X", "5"},
        {"SELECT COUNT(*) FROM (SELECT D, CAST(D AS TIMESTAMP) X FROM TRD) WHERE D < X", "0"},
        {"SELECT COUNT(*) FROM (SELECT D, CAST(D AS TIMESTAMP) X FROM TRD) "
         "WHERE D BETWEEN X AND X",
         "5"},
        {"SELECT COUNT(*) FROM (SELECT D, CAST(D AS TIMESTAMP) X FROM TRD) WHERE D IN (X)", "5"},
        {"WITH W AS (SELECT D, TO_TIMESTAMP('2024-01-31', 'YYYY-MM-DD') X FROM TRD) "
         "SELECT COUNT(*) FROM W WHERE D = X",
         "3"},
        {"SELECT COUNT(*) FROM TRD WHERE D = (SELECT MAX(CAST(D AS TIMESTAMP)) FROM BO "
         "WHERE K = 10)",
         "3"},
        {"SELECT COUNT(*) FROM TRD WHERE D IN (SELECT CAST(D AS TIMESTAMP) FROM BO)", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE D IN (SELECT TS FROM TRD)", "3"},
        {"SELECT COUNT(*) FROM TRD WHERE (D, ID) IN (SELECT TS, ID FROM TRD)", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE D > ALL (SELECT TS FROM TRD WHERE TS IS NOT NULL)", "1"},
        {"SELECT COUNT(*) FROM TRD WHERE D IN (SELECT D FROM BO WHERE K = 20 UNION "
         "SELECT CAST(D AS TIMESTAMP) FROM BO WHERE K = 10)",
         "4"},
        {"SELECT DECODE(TS, D, 'Y', 'N') FROM TRD ORDER BY ID", "N;Y;Y;N;N"},
        {"SELECT COUNT(*) FROM TRD WHERE NVL(TS, D) = D", "3"},
        {"SELECT COUNT(*) FROM (SELECT D FROM BO UNION SELECT CAST(D AS TIMESTAMP) FROM BO)", "2"},
        {"SELECT COUNT(*) FROM (SELECT D FROM TRD WHERE ID = 2 UNION SELECT TS FROM TRD "
         "WHERE ID = 3)",
         "1"},
        // A TIMESTAMP column, held with a fraction or without.
        {"SELECT COUNT(*) FROM TRD WHERE TS = DATE '2024-01-31'", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE TS > D", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE TS IN (DATE '2024-01-31', "
         "TIMESTAMP '2024-01-31 10:20:30')",
         "3"},
        {"SELECT COUNT(DISTINCT TS) FROM TRD", "3"},
        {"SELECT ID FROM TRD WHERE TS IS NOT NULL ORDER BY TS DESC, ID", "1;2;3;4"},
        {"SELECT TS FROM TRD WHERE ID IN (1, 4) ORDER BY ID",
         "2024-01-31 10:20:30.000000;2024-01-30 23:59:59.500000"},
        {"SELECT X FROM (SELECT D X FROM BO WHERE K = 10 UNION ALL SELECT TS FROM TRD "
         "WHERE ID = 4) ORDER BY X",
         "2024-01-30 23:59:59.500000;2024-01-31 00:00:00.000000"},
        // Bounds in parentheses.
        {"SELECT COUNT(*) FROM DAYS WHERE D BETWEEN (TIMESTAMP '2024-01-31 00:00:00') "
         "AND (TIMESTAMP '2024-01-31 00:00:00')",
         "3"},
        {"SELECT COUNT(*) FROM TRD WHERE TS BETWEEN (DATE '2024-01-31') "
         "AND (TIMESTAMP '2024-01-31 00:00:00')",
         "2"},
        {"SELECT COUNT(*) FROM DAYS WHERE D NOT BETWEEN (TIMESTAMP '2024-01-30 00:00:00' + "
         "INTERVAL '1' DAY) AND ((TIMESTAMP '2024-01-31 00:00:00'))",
         "1"},
    });
}

// A TIMESTAMP minus a DATE or a TIMESTAMP is an INTERVAL DAY TO SECOND whatever makes the two;
// DATE minus DATE stays the days.
TEST(OracleInstants, ATimestampDifferenceIsAnInterval) {
    // A fresh fixture whose TS and D give the differences worked below.
    auto t = instants();
    // Row 1's TS - D is +00 10:20:30, and doubled it is +00 20:41:00. Mixing an interval with a
    // plain number is expected to be refused with ORA-00932 or ORA-30081. Ordered by D - TS, the
    // rows go 1 (−10:20:30), 4 (−0.5 s), then 2 and 3 (zero). 10 May 00:00:00 minus row 4's 30
    // January 23:59:59 is +100 00:00:01, which ranks above row 5's 99 days. In the last entry,
    // rows 2 and 4 differ by 1/86400 of a day, which rounds to 1 second.
    t.check({
        {"SELECT TS - D, D - TS FROM TRD WHERE ID = 1", "+00 10:20:30.000000|-00 10:20:30.000000"},
        {"SELECT B.TS - A.TS FROM TRD A, TRD B WHERE A.ID = 2 AND B.ID = 1", "+00 10:20:30.000000"},
        {"SELECT X - D FROM (SELECT D, CAST(D AS TIMESTAMP(0)) + INTERVAL '1' HOUR X FROM TRD "
         "WHERE ID = 2)",
         "+00 01:00:00.000000"},
        {"SELECT COUNT(*) FROM TRD WHERE TS - D > INTERVAL '10' HOUR", "1"},
        {"SELECT COUNT(*) FROM TRD WHERE TS - D BETWEEN INTERVAL '0' SECOND AND INTERVAL '1' DAY",
         "4"},
        {"SELECT EXTRACT(HOUR FROM (TS - D)), EXTRACT(MINUTE FROM TS - D) FROM TRD WHERE ID = 1",
         "10|20"},
        {"SELECT (TS - D) * 2 FROM TRD WHERE ID = 1", "+00 20:41:00.000000"},
        {"SELECT ROUND((TS - D) * 24, 2) FROM TRD",
         "error: ORA-00932: inconsistent datatypes: expected NUMBER got INTERVAL DAY TO SECOND"},
        {"SELECT COUNT(*) FROM TRD WHERE TS - D > 0", "error: ORA-00932"},
        {"SELECT SUM(TS - D) FROM TRD",
         "error: A sum or an average of intervals is not taken here: SUM(TS - D)"},
        {"SELECT TS - D + 1 FROM TRD", "error: ORA-30081"},
        {"SELECT DATE '2024-02-01' - D FROM TRD WHERE ID = 2", "1"},
        // Ordered, and their extremes taken, as durations: below zero before above it, a
        // hundred days after ninety-nine.
        {"SELECT ID FROM TRD WHERE ID < 5 ORDER BY D - TS, ID", "1;4;2;3"},
        {"SELECT ID, D - TS X FROM TRD WHERE ID IN (1, 4) ORDER BY X DESC",
         "4|-00 00:00:00.500000;1|-00 10:20:30.000000"},
        {"SELECT ID, D - TS FROM TRD WHERE ID IN (1, 2, 4) ORDER BY 2",
         "1|-00 10:20:30.000000;4|-00 00:00:00.500000;2|+00 00:00:00.000000"},
        {"SELECT ID, D - TS FROM TRD WHERE ID IN (1, 2) UNION ALL SELECT ID, TS - D FROM TRD "
         "WHERE ID = 1 ORDER BY 2",
         "1|-00 10:20:30.000000;2|+00 00:00:00.000000;1|+00 10:20:30.000000"},
        {"SELECT ID, RANK() OVER (ORDER BY D - TS) FROM TRD WHERE ID < 5 ORDER BY ID",
         "1|1;2|3;3|3;4|2"},
        {"SELECT MIN(D - TS), MAX(D - TS), MAX(TS - D) - MIN(TS - D) FROM TRD",
         "-00 10:20:30.000000|+00 00:00:00.000000|+00 10:20:30.000000"},
        {"SELECT MIN(X), MAX(X) FROM (SELECT TS - D X FROM TRD UNION ALL "
         "SELECT TIMESTAMP '2024-05-10 00:00:00' - D FROM TRD)",
         "+00 00:00:00.000000|+100 00:00:01.000000"},
        {"SELECT DISTINCT MIN(D - TS) OVER () FROM TRD", "-00 10:20:30.000000"},
        {"SELECT COUNT(*) FROM TRD WHERE (SELECT MIN(D - TS) FROM TRD) < INTERVAL '-10' HOUR", "5"},
        {"SELECT ROUND((MAX(D) - MIN(D)) * 86400) FROM TRD WHERE ID IN (2, 4)", "1"},
    });
}

}  // namespace
}  // namespace tv
