#include <gtest/gtest.h>

#include "oracle_test_support.h"
#include "typed_answers.h"

namespace tv {
namespace {

// UPDATE ... SET column = TO_DATE(...): a date column keeps the date, a text column receives it
// in the default date format, as Oracle converts it.
TEST_F(OracleDialectTest, UpdateSetsADateIntoDateAndTextColumns) {
    db.exec("CREATE TABLE SYSADM.SETTLE (NAME VARCHAR2(20), SETLDATE DATE, NOTE VARCHAR2(20))");
    db.exec("INSERT INTO SYSADM.SETTLE (NAME) VALUES ('A')");
    db.exec("UPDATE SYSADM.SETTLE SET SETLDATE = TO_DATE(?, 'YYYY-MM-DD'), "
            "NOTE = TO_DATE('2027-MAR-29', 'YYYY-MM-DD') WHERE NAME = 'A'",
            {"20270224"});
    EXPECT_EQ(row("SELECT SETLDATE, NOTE FROM SYSADM.SETTLE"),
              QStringList({"2027-02-24", "29-MAR-2027"}));
    db.exec("UPDATE SYSADM.SETTLE SET NOTE = NULL, SETLDATE = '05-JAN-2027'");
    EXPECT_EQ(row("SELECT SETLDATE, NOTE FROM SYSADM.SETTLE"), QStringList({"2027-01-05", "NULL"}));
    // A comparison in the WHERE clause still reads the text as a date.
    EXPECT_EQ(db.exec("UPDATE SYSADM.SETTLE SET NOTE = 'x' WHERE SETLDATE = '05-JAN-2027'"), 1);
}

// A CHAR(n) value has n characters wherever it is read: the table keeps what was inserted and
// the typed query pads it. Against a VARCHAR2 it compares unpadded, against a CHAR or a text
// literal blank-padded; LIKE does not pad its pattern.
TEST(OracleCharType, ValuesArePaddedToTheirLength) {
    testing::TypedAnswers t({
        "CREATE TABLE CH (K NUMBER, C CHAR(5), V VARCHAR2(5))",
        "INSERT INTO CH VALUES (1, 'AB', 'AB'), (2, 'AB', 'AB   '), (3, NULL, NULL)",
        "CREATE TABLE CH2 (C CHAR(5), N NCHAR)",
        "INSERT INTO CH2 VALUES ('AB', 'x')",
        "CREATE TABLE TR (CODE VARCHAR2(5), CAT CHAR(3))",
        "INSERT INTO TR VALUES ('C002', 'RE'), ('C003', 'RE ')",
    });
    t.check({
        {"SELECT K FROM CH WHERE C = V", "2"},
        {"SELECT LENGTH(C), C || '|', LENGTH(V) FROM CH ORDER BY K", "5|AB   ||2;5|AB   ||5;|||"},
        {"SELECT COUNT(*) FROM CH WHERE C LIKE 'AB'", "0"},
        {"SELECT COUNT(*) FROM CH WHERE C LIKE 'AB%' AND C LIKE '%  '", "2"},
        {"SELECT CAT || '/' || CODE, RPAD(CAT,5,'*') FROM TR ORDER BY CODE",
         "RE /C002|RE **;RE /C003|RE **"},
        {"SELECT CAT, COUNT(*) FROM TR GROUP BY CAT", "RE |2"},
        {"SELECT COUNT(*) FROM CH WHERE C = 'AB' AND C = 'AB ' AND C IN ('AB', 'X') AND "
         "C BETWEEN 'AA' AND 'AB'",
         "2"},
        {"SELECT COUNT(*) FROM dual WHERE CAST('ab' AS CHAR(4)) = 'ab'", "1"},
        {"SELECT LENGTH(X.C) FROM (SELECT K, C FROM CH) X WHERE X.K = 1", "5"},
        {"SELECT COUNT(*) FROM CH JOIN CH2 USING (C)", "2"},
        {"SELECT COUNT(*) FROM CH, CH2 WHERE CH.C = CH2.C", "2"},
        {"SELECT N || '|', LENGTH(N) FROM CH2", "x||1"},
        {"SELECT K, V AS C FROM CH WHERE K < 3 ORDER BY C DESC", "2|AB   ;1|AB"},
        {"SELECT CASE CAT WHEN 'RE' THEN 'r' ELSE 'o' END, DECODE(CAT, 'RE', 'r', 'o') FROM TR",
         "r|r;r|r"},
        {"SELECT CASE CAT WHEN 'RE' THEN 'r' ELSE 'o' END, DECODE(CAT, 'RE', 'r', 'o') FROM TR",
         "r|r;r|r"},
    });
    // A padded column keeps its name, upper-cased as Oracle reads it, as the column's header.
    Rows q = t.db.query("SELECT C, T.V, t.c, C AS K FROM CH T");
    QStringList headers;
    for (int c = 0; c < q.record().count(); ++c) headers << q.record().fieldName(c);
    EXPECT_EQ(headers, (QStringList{"C", "V", "C", "K"}));
}

// UPPER, LOWER and INITCAP return their argument's type, and so do MIN, MAX and the analytic
// functions that give a row's value: of a CHAR(5), a CHAR(5), which meets a text literal
// blank-padded wherever it is compared. The text functions that return a VARCHAR2 (RPAD, TRIM,
// REPLACE, NVL, DECODE's result) compare as they are.
TEST(OracleCharType, FunctionsOfTheArgumentsTypeGiveACHAR) {
    testing::TypedAnswers t({
        "CREATE TABLE CF (ID NUMBER, C CHAR(5), V VARCHAR2(5))",
        "INSERT INTO CF VALUES (1, 'ab', 'ab'), (2, 'ab   ', 'ab   '), (3, 'cd', 'cd'), "
        "(8, 'ab', 'AB')",
    });
    t.check({
        {"SELECT ID FROM CF WHERE UPPER(C) = 'AB' ORDER BY ID", "1;2;8"},
        {"SELECT ID FROM CF WHERE LOWER(C) = 'ab' ORDER BY ID", "1;2;8"},
        {"SELECT ID FROM CF WHERE INITCAP(C) = 'Ab' ORDER BY ID", "1;2;8"},
        {"SELECT ID FROM CF WHERE UPPER(C) IN ('AB', 'X') ORDER BY ID", "1;2;8"},
        {"SELECT ID FROM CF WHERE UPPER(C) BETWEEN 'AB' AND 'AB' ORDER BY ID", "1;2;8"},
        {"SELECT ID FROM CF WHERE 'AB ' = UPPER(LOWER(C)) ORDER BY ID", "1;2;8"},
        {"SELECT ID, CASE UPPER(C) WHEN 'AB' THEN 'y' ELSE 'n' END FROM CF ORDER BY ID",
         "1|y;2|y;3|n;8|y"},
        {"SELECT ID, CASE C WHEN 'ab  ' THEN 'y' ELSE 'n' END FROM CF ORDER BY ID",
         "1|y;2|y;3|n;8|y"},
        {"SELECT COUNT(*) FROM CF WHERE UPPER(C) = UPPER(CAST('ab' AS CHAR(3)))", "3"},
        {"SELECT LENGTH(UPPER(C)), UPPER(C) || '|' FROM CF WHERE ID = 1", "5|AB   |"},
        {"SELECT COUNT(*) FROM CF GROUP BY ID HAVING MAX(UPPER(C)) = 'AB'", "1;1;1"},
        {"SELECT ID, LAG(UPPER(C)) OVER (ORDER BY ID) FROM CF WHERE ID < 3", "1|;2|AB   "},
        // Against a VARCHAR2 a CHAR compares unpadded; the VARCHAR2 functions compare as
        // they are.
        {"SELECT ID FROM CF WHERE UPPER(C) = UPPER(V) ORDER BY ID", "2"},
        {"SELECT COUNT(*) FROM CF WHERE RPAD(C, 4) = 'ab' OR TRIM(C) = 'ab  '", "0"},
        {"SELECT COUNT(*) FROM CF WHERE REPLACE(C, 'x') = 'ab'", "0"},
        {"SELECT COUNT(*) FROM CF WHERE NVL(C, 'x') = 'ab'", "0"},
        {"SELECT COUNT(*) FROM CF WHERE DECODE(ID, 1, C) = 'ab'", "0"},
    });
}

// A CHAR value sorts as its padded value wherever it is ordered, as GROUP BY, DISTINCT and =
// take it: rows stored 'ab' and 'ab   ' in a CHAR(5) are one value to ORDER BY, an analytic
// function's ORDER BY (RANK, DENSE_RANK, LAG, CUME_DIST), KEEP and LISTAGG's WITHIN GROUP, the
// next key deciding between them. An alias of the select list orders by the item it names.
TEST(OracleCharType, ValuesSortAsTheirPaddedValue) {
    testing::TypedAnswers t({
        "CREATE TABLE CS (ID NUMBER, C CHAR(5), V VARCHAR2(5))",
        "INSERT INTO CS VALUES (1, 'ab', 'z'), (2, 'ab   ', 'y'), (3, 'ab', 'x'), (4, 'a', 'w'), "
        "(5, 'cd', 'v')",
    });
    t.check({
        {"SELECT ID, RANK() OVER (ORDER BY C) FROM CS ORDER BY ID", "1|2;2|2;3|2;4|1;5|5"},
        {"SELECT ID, DENSE_RANK() OVER (ORDER BY C DESC) FROM CS ORDER BY ID",
         "1|2;2|2;3|2;4|3;5|1"},
        {"SELECT ID, LAG(ID) OVER (ORDER BY C, ID) FROM CS ORDER BY ID", "1|4;2|1;3|2;4|;5|3"},
        {"SELECT ID, CUME_DIST() OVER (ORDER BY C) FROM CS ORDER BY ID",
         "1|0.8;2|0.8;3|0.8;4|0.2;5|1"},
        {"SELECT ID FROM CS ORDER BY C, ID", "4;1;2;3;5"},
        {"SELECT ID FROM CS ORDER BY C DESC, ID", "5;1;2;3;4"},
        {"SELECT ID, C FROM CS ORDER BY C, ID DESC", "4|a    ;3|ab   ;2|ab   ;1|ab   ;5|cd   "},
        {"SELECT ID FROM CS ORDER BY UPPER(C), ID", "4;1;2;3;5"},
        {"SELECT ID, V AS C FROM CS ORDER BY C", "5|v;4|w;3|x;2|y;1|z"},
        {"SELECT MIN(ID) KEEP (DENSE_RANK LAST ORDER BY C DESC) FROM CS", "4"},
        {"SELECT MAX(ID) KEEP (DENSE_RANK FIRST ORDER BY C DESC) FROM CS WHERE ID < 5", "3"},
        {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY C, ID DESC) FROM CS", "4,3,2,1,5"},
        {"SELECT COUNT(DISTINCT C), MIN(C) || '|', MAX(C) || '|' FROM CS WHERE ID < 4",
         "1|ab   ||ab   |"},
    });
}

}  // namespace
}  // namespace tv
