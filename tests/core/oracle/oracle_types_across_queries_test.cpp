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
