#include "typed_answers.h"

namespace tv {
namespace {

const std::initializer_list<const char*> kTables = {
    "CREATE TABLE T (ID NUMBER, N NUMBER, S VARCHAR2(10), TDATE DATE)",
    "INSERT INTO T VALUES (9, 1, 'x', '2024-01-01'), (10, NULL, NULL, NULL)",
};

// DECODE compares expr and every search as the first search's type and returns its result as
// the first result's (a text where that is NULL); only the search reached and the result
// returned are converted.
TEST(OracleCoercion, DecodeTakesTheFirstSearchAndFirstResultTypes) {
    testing::TypedAnswers t(kTables);
    t.check({
        {"SELECT DECODE(1,'01','x','y'), DECODE(0.5,'0.5','x','y'), DECODE(1,'1','x','y'), "
         "DECODE('01',1,'x','y') FROM dual",
         "y|y|x|x"},
        {"SELECT DECODE('a',1,'x','y') FROM dual", "error: ORA-01722"},
        {"SELECT DECODE(2,1,10,'abc') FROM dual", "error: ORA-01722"},
        {"SELECT DECODE(1,1,10,'abc'), DECODE(3,1,'one',2,'two'), DECODE(NULL,NULL,'n','v'), "
         "DECODE(2,1,10,'20') + 1 FROM dual",
         "10||n|21"},
        {"SELECT DECODE(1,2,'x','1x',2,1,'y') FROM dual", "error: ORA-01722"},
        {"SELECT DECODE(1,1,'y','1x',2,'z') FROM dual", "y"},
        // A first result NULL returns text: 10 sorts before 9.
        {"SELECT DECODE(ID,1,NULL,ID) K FROM T ORDER BY K", "10;9"},
        {"SELECT DECODE(TDATE,'01-JAN-2024','x','y'), DECODE(TDATE,DATE '2024-01-01','x','y') "
         "FROM T WHERE ID = 9",
         "x|x"},
        {"SELECT DECODE(TDATE,1,'x') FROM T", "error: ORA-00932"},
    });
    // The header of a column is the call as written, as Oracle heads it (upper-cased).
    Rows q = t.db.query("SELECT DECODE(ID,9,'a','b'), NVL2(S,1,2) FROM T");
    EXPECT_EQ(q.record().fieldName(0), "DECODE(ID,9,'A','B')");
    EXPECT_EQ(q.record().fieldName(1), "NVL2(S,1,2)");
}

// NVL2 returns expr3 as expr2's type; COALESCE, NULLIF and a simple CASE take one type family:
// a number beside a text is ORA-00932, where a searched CASE's comparison converts.
TEST(OracleCoercion, Nvl2CoalesceNullifAndSimpleCase) {
    testing::TypedAnswers t(kTables);
    t.check({
        {"SELECT NVL2(NULL,1,'x') FROM dual", "error: ORA-01722"},
        {"SELECT NVL2(NULL,1,'2') + 1, NVL2(1,'a',5), NVL2(NULL,'a',5) FROM dual", "3|a|5"},
        {"SELECT NVL2(S, 'set', 'none') FROM T ORDER BY ID", "set;none"},
        {"SELECT COALESCE(1,'a') FROM dual",
         "error: ORA-00932: inconsistent datatypes: "
         "expected NUMBER got CHAR"},
        {"SELECT COALESCE(N, S) FROM T", "error: ORA-00932"},
        {"SELECT COALESCE(NULL, N, 3), COALESCE(S, 'none') FROM T ORDER BY ID", "1|x;3|none"},
        {"SELECT NULLIF(1,'1') FROM dual", "error: ORA-00932"},
        {"SELECT NULLIF(1,1), NULLIF('a','b') FROM dual", "|a"},
        {"SELECT CASE 1 WHEN '1' THEN 'a' END FROM dual",
         "error: ORA-00932: inconsistent "
         "datatypes: expected NUMBER got CHAR"},
        {"SELECT CASE N WHEN 1 THEN 'a' WHEN 'x' THEN 'b' END FROM T", "error: ORA-00932"},
        {"SELECT CASE 1 WHEN 1 THEN CASE 'a' WHEN 'a' THEN 'b' END END, "
         "CASE WHEN 1 = '1' THEN 'c' END, CASE S WHEN 'x' THEN 1 ELSE 0 END FROM T ORDER BY ID",
         "b|c|1;b|c|0"},
    });
}

// A date compared with a number is Oracle's ORA-00932; a date beside a date, or a number of
// days, compares.
TEST(OracleCoercion, DateComparedWithANumber) {
    testing::TypedAnswers t(kTables);
    t.check({
        {"SELECT ID FROM T WHERE TDATE > 5",
         "error: ORA-00932: inconsistent datatypes: "
         "expected DATE got NUMBER"},
        {"SELECT ID FROM T WHERE 5 < TDATE", "error: ORA-00932"},
        {"SELECT ID FROM T WHERE TDATE BETWEEN 1 AND 2", "error: ORA-00932"},
        {"SELECT ID FROM T WHERE TDATE - 1 > DATE '2023-12-30' AND TDATE - DATE '2023-12-31' > 0",
         "9"},
    });
}

}  // namespace
}  // namespace tv
