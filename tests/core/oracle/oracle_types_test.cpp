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

}  // namespace
}  // namespace tv
