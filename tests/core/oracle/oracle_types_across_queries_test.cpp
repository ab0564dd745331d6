#include <gtest/gtest.h>

#include "typed_answers.h"

namespace tv {
namespace {

// A value keeps the type its select list gave it when it crosses into the query around it: a
// scalar sub-query, an IN or ANY/ALL query, an inline view, a WITH's query, each column of a set
// operation. A text literal is CHAR, so a CHAR(4) column meets it blank-padded wherever it comes
// from; a VARCHAR2 stays unpadded; a set operation of CHARs of different lengths is a VARCHAR2.
testing::TypedAnswers branches() {
    return testing::TypedAnswers({
        "CREATE TABLE TRD (ID NUMBER, BRANCH CHAR(4), NAME VARCHAR2(4), TDATE DATE)",
        "INSERT INTO TRD VALUES (1, 'DEL', 'DEL', '2024-01-02'), (2, 'DEL', 'X', '2024-01-03'), "
        "(3, 'MUM', 'MUM', '2024-01-02'), (4, 'KOL', NULL, '2024-01-05')",
        "CREATE TABLE CC (C CHAR(4))",
        "INSERT INTO CC VALUES ('AB'), ('ABC')",
    });
}

TEST(OracleTypesAcrossQueries, CharComparedBlankPaddedAcrossEveryBoundary) {
    auto t = branches();
    t.check({
        // Scalar sub-query, on either side, and a literal in parentheses.
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH = (SELECT 'DEL' FROM dual)", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE (SELECT 'MUM' FROM dual) = BRANCH", "1"},
        {"SELECT COUNT(*) FROM TRD WHERE (SELECT BRANCH FROM TRD WHERE ID = 3) = 'MUM'", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH = ('KOL')", "1"},
        {"SELECT COUNT(*) FROM TRD WHERE (SELECT MAX(BRANCH) FROM TRD) = 'MUM'", "4"},
        {"SELECT ID FROM TRD GROUP BY ID HAVING MIN(BRANCH) = 'KOL'", "4"},
        // IN and quantified queries, the set operation's column CHAR(3).
        {"SELECT BRANCH, COUNT(*) FROM TRD WHERE BRANCH IN (SELECT 'DEL' FROM dual) "
         "GROUP BY BRANCH",
         "DEL |2"},
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH NOT IN (SELECT 'DEL' FROM dual)", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE 'MUM' IN (SELECT BRANCH FROM TRD)", "4"},
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH = ANY (SELECT 'DEL' FROM dual UNION "
         "SELECT 'MUM' FROM dual)",
         "3"},
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH > ANY (SELECT 'DEL' FROM dual)", "2"},
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH <> ALL (SELECT 'DEL' FROM dual)", "2"},
        // Inline views, a compound one, and a view's column named from a sub-query inside.
        {"SELECT COUNT(*) FROM TRD T, (SELECT 'DEL' B FROM dual) X WHERE T.BRANCH = X.B", "2"},
        {"SELECT COUNT(*) FROM TRD T JOIN (SELECT 'DEL' B FROM dual UNION ALL "
         "SELECT 'KOL' FROM dual) X ON T.BRANCH = X.B",
         "3"},
        {"SELECT COUNT(*) FROM (SELECT BRANCH B FROM TRD) X WHERE X.B IN ('DEL', 'MUM')", "3"},
        {"SELECT COUNT(*) FROM (SELECT 'DEL' B FROM dual) X WHERE EXISTS "
         "(SELECT 1 FROM TRD T WHERE T.BRANCH = X.B)",
         "1"},
        {"SELECT COUNT(NULLIF(X.B, 'DEL')) FROM (SELECT BRANCH B FROM TRD) X", "2"},
        // WITH, its columns named in the query or listed after its name.
        {"WITH X AS (SELECT 'DEL' B FROM dual) SELECT COUNT(*) FROM TRD T, X WHERE T.BRANCH = X.B",
         "2"},
        {"WITH X (B) AS (SELECT 'MUM' FROM dual) SELECT COUNT(*) FROM TRD WHERE BRANCH IN "
         "(SELECT B FROM X)",
         "1"},
    });
}

TEST(OracleTypesAcrossQueries, VarcharStaysUnpadded) {
    auto t = branches();
    t.check({
        // A VARCHAR2 'DEL' is not the CHAR(4) 'DEL '.
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH IN (SELECT NAME FROM TRD)", "0"},
        {"SELECT COUNT(*) FROM TRD T, (SELECT NAME N FROM TRD) X WHERE T.BRANCH = X.N", "0"},
        // CHAR(3) beside CHAR(4) in a set operation gives a VARCHAR2.
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH IN (SELECT 'DEL' FROM dual UNION "
         "SELECT 'MUMB' FROM dual)",
         "0"},
        {"SELECT COUNT(*) FROM TRD WHERE BRANCH IN (SELECT 'DEL' FROM dual UNION "
         "SELECT NULL FROM dual)",
         "2"},
    });
}

TEST(OracleTypesAcrossQueries, DatesAndNumbersOfAViewKeepTheirTypes) {
    auto t = branches();
    t.check({
        {"SELECT COUNT(*) FROM (SELECT TDATE D FROM TRD) X WHERE X.D = '02-JAN-2024'", "2"},
        {"WITH W AS (SELECT ID, TDATE D FROM TRD) SELECT ID FROM W WHERE D > '03-JAN-2024'", "4"},
        {"SELECT COUNT(*) FROM (SELECT 3 K FROM dual) X WHERE K = '3.0'", "1"},
        {"SELECT COUNT(*) FROM (SELECT TDATE D FROM TRD) X WHERE X.D = 1", "error: ORA-00932"},
    });
}

// A query's column is typed by the expression that makes it, never by the name a table of another
// query gives its own column: RTRIM of a CHAR(4) named BRANCH is a VARCHAR2, a set operation of a
// CHAR(4) and a CHAR(3) is one, through an inline view, a WITH, a * and a stored view.
TEST(OracleTypesAcrossQueries, AColumnIsTypedByWhatMakesItNotByItsName) {
    testing::TypedAnswers t({
        "CREATE TABLE D_BR (BRANCH CHAR(4))",
        "INSERT INTO D_BR VALUES ('DEL'), ('MUM'), ('DEL')",
        "CREATE VIEW V_PROG AS SELECT 'DEL' BRANCH, MIN(RTRIM(BRANCH)) R FROM D_BR",
    });
    t.check({
        {"SELECT BRANCH || '#', COUNT(*) FROM (SELECT RTRIM(BRANCH) BRANCH FROM D_BR) "
         "GROUP BY BRANCH ORDER BY 1",
         "DEL#|2;MUM#|1"},
        {"SELECT COUNT(*) FROM (SELECT RTRIM(BRANCH) BRANCH FROM D_BR) WHERE BRANCH = 'DEL '",
         "0"},
        {"SELECT BRANCH || '#', COUNT(*) FROM (SELECT BRANCH FROM D_BR UNION ALL "
         "SELECT 'DEL' FROM dual) GROUP BY BRANCH ORDER BY 1",
         "DEL #|2;DEL#|1;MUM #|1"},
        {"WITH W AS (SELECT RTRIM(BRANCH) BRANCH FROM D_BR) "
         "SELECT COUNT(*) FROM W WHERE BRANCH = 'DEL '",
         "0"},
        // Through a *, and through a * of a WITH's query.
        {"SELECT COUNT(*) FROM (SELECT * FROM (SELECT RTRIM(BRANCH) BRANCH FROM D_BR)) "
         "WHERE BRANCH = 'DEL '",
         "0"},
        {"WITH W AS (SELECT RTRIM(BRANCH) BRANCH FROM D_BR) "
         "SELECT MAX(X.BRANCH || '#') FROM (SELECT W.* FROM W) X",
         "MUM#"},
        {"SELECT MAX(BRANCH || '#') FROM (SELECT * FROM (SELECT BRANCH FROM D_BR))", "MUM #"},
        // The inner query's own BRANCH is still the table's CHAR(4), correlated or not.
        {"SELECT COUNT(*) FROM (SELECT BRANCH FROM D_BR WHERE BRANCH = 'DEL ')", "2"},
        {"SELECT COUNT(*) FROM (SELECT RTRIM(BRANCH) BRANCH FROM D_BR) X WHERE EXISTS "
         "(SELECT 1 FROM dual WHERE X.BRANCH = 'MUM ')",
         "0"},
        {"SELECT BRANCH || '#', R || '#' FROM V_PROG", "DEL#|DEL#"},
        {"SELECT COUNT(*) FROM V_PROG WHERE R = 'DEL '", "0"},
    });
}

// A row value compares each pair as = compares it: CHAR values blank-padded, a text beside a
// number read as a number, beside a date as a date, in IN of a query and of a list of rows.
TEST(OracleTypesAcrossQueries, ARowValueComparesEachPairAsEqualsDoes) {
    testing::TypedAnswers t({
        "CREATE TABLE O6_TRD (ID NUMBER, BR CHAR(4), SIDE CHAR(1), NM VARCHAR2(4), TDATE DATE)",
        "INSERT INTO O6_TRD VALUES (1, 'DEL', 'S', 'DEL', '2025-03-04'), "
        "(2, 'DEL', 'S', 'X', '2025-03-04'), (3, 'MUM', 'B', 'MUM', '2025-03-03')",
    });
    t.check({
        {"SELECT COUNT(*) FROM O6_TRD WHERE (BR, SIDE) IN (SELECT 'DEL', 'S' FROM dual)", "2"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE (BR, SIDE) IN (('DEL', 'S'))", "2"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE (BR, SIDE) NOT IN (('DEL', 'S'), ('KOL', 'B'))", "1"},
        {"SELECT COUNT(*) FROM O6_TRD A WHERE (A.BR, A.SIDE) IN "
         "(SELECT B.BR, B.SIDE FROM O6_TRD B WHERE B.ID = 3)",
         "1"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE (BR, ID) IN (('DEL', '1'), ('MUM', '3.0'))", "2"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE (TDATE, SIDE) IN (('04-MAR-2025', 'S'))", "2"},
        // A VARCHAR2 keeps its blanks.
        {"SELECT COUNT(*) FROM O6_TRD WHERE (NM, SIDE) IN (('DEL ', 'S'))", "0"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE (NM, ID) IN (SELECT NM, ID FROM O6_TRD WHERE ID = 1)",
         "1"},
    });
}

// NULLIF compares as = does: a CHAR and a literal blank-padded, a VARCHAR2 as it is.
TEST(OracleTypesAcrossQueries, NullifComparesAsEqualsDoes) {
    auto t = branches();
    t.check({
        {"SELECT COUNT(NULLIF(BRANCH, 'MUM')) FROM TRD", "3"},
        {"SELECT NULLIF(C, 'AB') || '#' FROM CC ORDER BY C", "#;ABC #"},
        {"SELECT NULLIF('AB ', 'AB') FROM dual", ""},
        {"SELECT NULLIF(NAME, 'DEL ') FROM TRD WHERE ID = 1", "DEL"},
        {"SELECT COUNT(*) FROM TRD WHERE NULLIF(BRANCH, 'KOL') = 'DEL'", "2"},
    });
}

}  // namespace
}  // namespace tv
