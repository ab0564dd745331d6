#include <gtest/gtest.h>

#include <QDateTime>

#include "oracle_test_support.h"

namespace tv {
namespace {

// Each statement as a port sends it, with the answer Oracle gives (dates in their stored form).
TEST_F(OracleDialectTest, StatementsGiveOraclesAnswers) {
    db.exec("CREATE TABLE SYSADM.SECUCDS (LTIME NUMBER, TRNDATE DATE, RATE NUMBER)");
    db.exec("INSERT INTO SYSADM.SECUCDS VALUES (?, ?, ?)", {86461, "2010-01-05 09:00:00", 45.5});
    db.exec("INSERT INTO SYSADM.SECUCDS VALUES (?, ?, ?)", {90000, "2010-01-05 10:00:00", 0});
    db.exec("INSERT INTO SYSADM.SECUCDS VALUES (?, ?, ?)", {3600, "2010-01-05 11:00:00", 45.2});
    db.exec("INSERT INTO SYSADM.SECUCDS VALUES (?, ?, ?)", {999999, "2010-01-06 09:00:00", 45});
    db.exec("CREATE TABLE SYSADM.HOLIDAY (HDATE DATE)");
    db.exec("INSERT INTO SYSADM.HOLIDAY VALUES ('2010-01-06')");
    db.exec("CREATE TABLE SYSADM.REPCAT$_PARAM_FILE (SYMBOL VARCHAR2(10), EXPDATE DATE)");
    db.exec(
        "INSERT INTO SYSADM.REPCAT$_PARAM_FILE VALUES ('A', '2010-01-28'), ('B', NULL), "
        "('C', '2010-03-01')");
    db.exec("CREATE TABLE SYSADM.TICK (LTIME NUMBER, TRNDATE DATE)");
    db.exec("INSERT INTO SYSADM.TICK VALUES (86461, NULL)");

    struct Case {
        const char* before;  // a statement run first, or null
        const char* sql;
        QStringList expected;
    } cases[] = {
        {nullptr, "SELECT 7/2 FROM dual", {"3.5"}},
        // An operator after a window function applies to the whole call, OVER clause and all.
        {nullptr,
         "SELECT 10 + (ROW_NUMBER() OVER (ORDER BY LTIME) - 1) * 2, "
         "MAX(LTIME) OVER (ORDER BY LTIME) - 1 FROM SYSADM.SECUCDS ORDER BY LTIME DESC",
         {"16", "999998"}},
        {nullptr, "SELECT (86461/3600)/24 FROM dual", {"1.0007060185185186"}},
        {nullptr, "SELECT 'a' || NULL || 'b' FROM dual", {"ab"}},
        {nullptr, "SELECT NVL('', 'x') FROM dual", {"x"}},
        {nullptr,
         "SELECT LENGTH(''), TRIM('  '), SUBSTR('abc', 5) FROM dual",
         {"NULL", "NULL", "NULL"}},
        {nullptr, "SELECT TO_DATE('05-01-2010','DD-MM-YYYY')+1 FROM dual", {"2010-01-06"}},
        {nullptr,
         "SELECT TO_DATE('06-01-2010','DD-MM-YYYY')-TO_DATE('05-01-2010','DD-MM-YYYY') FROM dual",
         {"1"}},
        {nullptr,
         "SELECT TO_DATE('01-01-1980','DD-MM-YYYY')+((86461/3600)/24) FROM dual",
         {"1980-01-02 00:01:01"}},
        {nullptr, "SELECT INSTR('abcabc','c',1,2) FROM dual", {"6"}},
        // Division and concatenation around them.
        {nullptr,
         "SELECT 2500/1000, 6/3, 10 - 7/2, 2 + 7/2*2, -7/2 FROM dual",
         {"2.5", "2", "6.5", "9", "-3.5"}},
        {nullptr,
         "SELECT NULL || '', 'S' || 80.0 || '-' || 0.5 || '-' || 2500/1000 FROM dual",
         {"NULL", "S80-.5-2.5"}},
        {nullptr,
         "SELECT 'UPTO ' || TO_DATE('05-01-2010','DD-MM-YYYY') FROM dual",
         {"UPTO 05-JAN-2010"}},
        // Text functions: empty text is NULL.
        {nullptr,
         "SELECT LTRIM('000','0'), RTRIM('ab  '), UPPER(''), LOWER('AB'), REPLACE('a-b','-'), "
         "REPLACE('a-b','-',NULL), REPLACE('ab',NULL,'x') FROM dual",
         {"NULL", "ab", "NULL", "ab", "ab", "ab", "ab"}},
        {nullptr,
         "SELECT SUBSTR('abcdef',0,2), SUBSTR('abcdef',-3), SUBSTR('abcdef',-3,2), "
         "SUBSTR('abc',2,0) FROM dual",
         {"ab", "def", "de", "NULL"}},
        {nullptr, "SELECT COUNT(*) FROM dual WHERE TRIM('  ') IS NULL AND '' IS NULL", {"1"}},
        {nullptr,
         "SELECT INSTR('abcabc','c'), INSTR('abcabc','c',4), INSTR('abcabc','c',-1), "
         "INSTR('abcabc','c',-1,2), INSTR('abcabc','bc',-1), INSTR('abc','z'), INSTR('abc','') "
         "FROM dual",
         {"3", "6", "6", "3", "5", "0", "NULL"}},
        // Matches that overlap count for INSTR, not for REPLACE; a partial match gives way to
        // the one inside it.
        {nullptr,
         "SELECT INSTR('aaaa','aa',1,3), INSTR('aaaa','aa',-1,2), INSTR('aaaa','aa',-2), "
         "INSTR('abababc','abc'), INSTR('aabaabaaab','aab',2,2), REPLACE('aaaaa','aa','b') "
         "FROM dual",
         {"3", "2", "3", "5", "8", "bba"}},
        // The forms of the imports: epoch seconds to a date-time.
        {"UPDATE SYSADM.TICK SET TRNDATE=TO_DATE(TO_CHAR(TO_DATE('19700101','YYYYMMDD') + "
         "((LTIME/3600)/24),'YYYYMMDD HH24:MI:SS'),'YYYYMMDD HH24:MI:SS') ",
         "SELECT TRNDATE FROM SYSADM.TICK",
         {"1970-01-02 00:01:01"}},
        {nullptr,
         "SELECT MAX(TO_DATE('01-01-1980','DD-MM-YYYY')+((LTIME/3600)/24)) FROM SYSADM.SECUCDS "
         "WHERE TO_CHAR(TRNDATE,'DD-MON-YYYY')=TO_DATE('05-01-2010','DD-MM-YYYY') AND RATE<>0 ",
         {"1980-01-02 00:01:01"}},
        // A date moved by days, with its day name; the holiday probe.
        {nullptr,
         "select to_date('05-JAN-2010')+-1, to_char(to_date('05-JAN-2010')+-1,'Day') from dual ",
         {"2010-01-04", "Monday   "}},
        {nullptr,
         "select hdate from sysadm.holiday where  hdate=to_date('05-JAN-2010')+1",
         {"2010-01-06"}},
        // The file-date checks: differences of dates in days.
        {nullptr,
         "select to_date('05-01-2010','dd-mm-yy')-to_date('05 JAN 2010','DD MON YYYY') from dual",
         {"0"}},
        {nullptr,
         "select to_date('05-01-2010','dd-mm-yyyy')-to_date('04-JAN-2010','DD-MON-YYYY') from "
         "dual",
         {"1"}},
        {nullptr,
         "select to_date('05-01-2010','dd-mm-yyyy')-to_date('06-JAN-2010') from dual",
         {"-1"}},
        {nullptr,
         "SELECT TO_DATE('28-JAN-10','DD-MON-YY')-TO_DATE('05-01-2010','DD-MM-YYYY')FROM DUAL",
         {"23"}},
        // A DATE column moved by a day, compared, and ordered by a difference.
        {"update sysADM.repcat$_param_file set expdate=expdate-1 where expdate is not null ",
         "SELECT EXPDATE FROM SYSADM.REPCAT$_PARAM_FILE WHERE SYMBOL = 'A'",
         {"2010-01-27"}},
        {nullptr,
         "SELECT NVL(EXPDATE, 'none') FROM SYSADM.REPCAT$_PARAM_FILE WHERE SYMBOL = 'B'",
         {"none"}},
        {nullptr,
         "SELECT SYMBOL FROM SYSADM.REPCAT$_PARAM_FILE WHERE EXPDATE + 1 > "
         "TO_DATE('01-02-2010','DD-MM-YYYY') ORDER BY EXPDATE - TO_DATE('01-01-2010','DD-MM-YYYY') "
         "DESC",
         {"C"}},
        {nullptr,
         "SELECT MAX(EXPDATE) - MIN(EXPDATE), MAX(EXPDATE + 0.5) FROM SYSADM.REPCAT$_PARAM_FILE",
         {"32", "2010-02-28 12:00:00"}},
        // A DATE column is a date where Oracle converts: joined into text, compared with text
        // (in the default format, or the stored form).
        {nullptr,
         "SELECT SYMBOL || '-' || EXPDATE FROM SYSADM.REPCAT$_PARAM_FILE WHERE SYMBOL = 'A'",
         {"A-27-JAN-2010"}},
        {nullptr,
         "SELECT COUNT(*) FROM SYSADM.REPCAT$_PARAM_FILE p, dual WHERE p.EXPDATE = '27-JAN-2010' "
         "OR '01-MAR-2010' = EXPDATE OR p.EXPDATE = '2010-02-28'",
         {"2"}},
        // A bound date is a date, as the ports bind them.
        {nullptr, "SELECT ? + 1, ? - ? FROM dual", {"2024-03-01", "1.25"}},
    };
    const QVariantList dateBinds = {QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 2), QTime(6, 0)),
                                    QDate(2024, 3, 1)};
    for (const Case& c : cases) {
        try {
            if (c.before) db.exec(c.before);
            QStringList got;
            if (QString(c.sql).contains('?')) {
                Rows q = db.query(c.sql, dateBinds);
                ASSERT_TRUE(q.next()) << c.sql;
                for (int i = 0; i < q.record().count(); ++i) got << q.value(i).toString();
            } else {
                got = row(c.sql);
            }
            EXPECT_EQ(got, c.expected) << c.sql;
        } catch (const DbError& e) {
            ADD_FAILURE() << c.sql << ": " << e.message().toStdString();
        }
    }
}

TEST_F(OracleDialectTest, WhatHasNoMeaningIsAnErrorNamingIt) {
    db.exec("CREATE TABLE SYSADM.R (EXPDATE DATE)");
    db.exec("INSERT INTO SYSADM.R VALUES ('2010-01-05')");
    struct Case {
        const char* sql;
        const char* named;
    } cases[] = {
        {"SELECT 1/0 FROM dual", "divisor is equal to zero"},
        {"SELECT SYSDATE + TO_DATE('05-01-2010','DD-MM-YYYY') FROM dual", "sum of two dates"},
        {"SELECT 1 - SYSDATE FROM dual", "subtracted from a number"},
        {"SELECT SYSDATE * 2 FROM dual", "product or a quotient"},
        {"SELECT EXPDATE + EXPDATE FROM SYSADM.R", "sum of two dates"},
        {"SELECT COUNT(*) FROM SYSADM.R WHERE EXPDATE = '2010/01/05'", "not a valid date"},
        {"SELECT ? + ? FROM dual", "a date cannot be added to a date"},
        {"SELECT 'abc' + 1 FROM dual", "invalid number"},
        {"SELECT INSTR('abc','b',1,0) FROM dual", "occurrence"},
    };
    for (const Case& c : cases) {
        try {
            db.scalar(c.sql, QString(c.sql).contains('?')
                                 ? QVariantList{QDate(2010, 1, 5), QDate(2010, 1, 6)}
                                 : QVariantList{});
            ADD_FAILURE() << c.sql << " gave no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(c.named))
                << c.sql << ": " << e.message().toStdString();
        }
    }
    // The value an error quotes keeps its tail past a NUL: SQLite passes messages as C strings.
    try {
        db.scalar("SELECT TO_NUMBER(?) FROM dual", {QString("12") + QChar(0) + "ab"});
        ADD_FAILURE() << "TO_NUMBER gave no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("invalid number: '12\\0ab'")) << e.message().toStdString();
    }
}

// Under decimal arithmetic the operators become the decimal functions, a number written with
// more digits than a double keeps becomes its text, and a comparison with a worked-out side is
// TV_CMP's; a plain column against a number stays as it is, for its index. The program's own
// statements keep SQLite's operators.
TEST(OracleTranslation, DecimalArithmetic) {
    struct Case {
        const char* sql;
        const char* decimal;  // its translation under decimal arithmetic
    } cases[] = {
        {"SELECT 0.1+0.2 FROM dual", "SELECT TV_PLUS(0.1, 0.2) AS \"0.1+0.2\" FROM dual"},
        {"SELECT A*B - C/2 FROM T",
         "SELECT TV_MINUS(TV_TIMES(A, B), TV_DIV(C, 2)) AS \"A*B-C/2\" FROM T"},
        {"SELECT 1234567890.123456789 FROM dual",
         "SELECT '1234567890.123456789' AS \"1234567890.123456789\" FROM dual"},
        {"SELECT -1234567890.123456789, - -1e-20 FROM dual",
         "SELECT '-1234567890.123456789' AS \"-1234567890.123456789\", - -1e-20 AS "
         "\"--1E-20\" FROM dual"},
        {"SELECT 123456789012345678, 9223372036854775808 FROM dual",
         "SELECT 123456789012345678 AS \"123456789012345678\", '9223372036854775808' AS "
         "\"9223372036854775808\" FROM dual"},
        {"SELECT -(A+B), -A, +B FROM T",
         "SELECT TV_MINUS(0, TV_PLUS(A, B)) AS \"-(A+B)\", TV_MINUS(0, A) AS \"-A\", B AS "
         "\"+B\" FROM T"},
        {"SELECT 1 FROM T WHERE 0.1+0.2 = 0.3",
         "SELECT 1 FROM T WHERE TV_CMP(TV_PLUS(0.1, 0.2), 0.3) = 0"},
        {"SELECT 1 FROM T WHERE A >= FLOOR(B) AND C < 2",
         "SELECT 1 FROM T WHERE TV_CMP(A, FLOOR(B)) >= 0 AND C < 2"},
        {"SELECT 1 FROM T WHERE A = 5 AND B = 'X'", "SELECT 1 FROM T WHERE A = 5 AND B = 'X'"},
        {"SELECT 1 FROM T WHERE UPPER(B) = 'X'", "SELECT 1 FROM T WHERE UPPER(B) = 'X'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translateOracle(c.sql, Catalogue{}, Arithmetic::Decimal).statements,
                  QStringList{c.decimal})
            << c.sql;
        const Translation binary = translateOracle(c.sql, Catalogue{});
        EXPECT_FALSE(binary.statements.join(' ').contains("TV_TIMES") ||
                     binary.statements.join(' ').contains("TV_CMP"))
            << c.sql;
    }
    EXPECT_EQ(translateOracle("SELECT 0.1+0.2 FROM dual", Catalogue{}).statements,
              QStringList{"SELECT 0.1+0.2 FROM dual"});
    for (const char* refused : {"SELECT 1234567890123456789012345678901234567890.5 FROM dual",
                                "SELECT 1E126 FROM dual"})
        EXPECT_TRUE(translateOracle(refused, Catalogue{}, Arithmetic::Decimal)
                        .error.contains(QString(refused).section(' ', 1, 1)))
            << refused;
}

}  // namespace
}  // namespace tv
