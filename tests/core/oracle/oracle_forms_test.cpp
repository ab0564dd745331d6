#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QTemporaryDir>

#include "database.h"
#include "qt_printers.h"

namespace tv {
namespace {

// Oracle's forms on the connection of the operator's typed queries (decimal arithmetic).
class OracleFormsTest : public ::testing::Test {
  protected:
    OracleFormsTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {
        db.exec("CREATE TABLE SYSADM.T (ID NUMBER, G VARCHAR2(1), V NUMBER, D DATE)");
        db.exec(
            "INSERT INTO SYSADM.T VALUES (1, 'A', 10, '2024-05-06 10:30:15'), "
            "(2, 'A', 20, '2024-01-31'), (3, 'A', 20, NULL), (4, 'B', NULL, '1999-12-31'), "
            "(5, 'B', 5, '2024-02-29'), (6, 'B', 7, '2024-03-01')");
        // Texts a conversion reads: a number, none, a date, NULL.
        db.exec("CREATE TABLE SYSADM.TXT (ID NUMBER, S VARCHAR2(20))");
        db.exec(
            "INSERT INTO SYSADM.TXT VALUES (1, '12.5'), (2, 'x'), (3, '2024-03-05'), "
            "(4, NULL)");
        db.useDecimalArithmetic();
    }

    // Every row of a query, its values parted by blanks and its rows by '|' ("NULL" for a
    // null), or "error: " and the message.
    QString rows(const QString& sql) {
        try {
            Rows q = db.query(sql);
            QStringList out;
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                out << row.join(' ');
            }
            return out.join('|');
        } catch (const DbError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    }

    struct Case {
        const char* sql;
        const char* expected;  // the rows, or the start of the error
    };
    void check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            const QString got = rows(c.sql);
            if (QLatin1String(c.expected).startsWith(QLatin1String("error: ")))
                EXPECT_TRUE(got.startsWith(c.expected)) << c.sql << "\n -> " << got.toStdString();
            else
                EXPECT_EQ(got.toStdString(), c.expected) << c.sql;
        }
    }

    QTemporaryDir dir;
    Database db;
};

// The analytic functions, their ORDER BY placing NULLs as Oracle's does (last ascending, first
// descending), and KEEP (DENSE_RANK FIRST|LAST ...) over the first or last rows of an order.
TEST_F(OracleFormsTest, AnalyticFunctions) {
    check({
        {"SELECT ID, RANK() OVER (ORDER BY V) FROM SYSADM.T ORDER BY ID",
         "1 3|2 4|3 4|4 6|5 1|6 2"},
        {"SELECT ID, DENSE_RANK() OVER (ORDER BY V DESC) FROM SYSADM.T ORDER BY ID",
         "1 3|2 2|3 2|4 1|5 5|6 4"},
        {"SELECT ID, RANK() OVER (ORDER BY V NULLS FIRST) FROM SYSADM.T ORDER BY ID",
         "1 4|2 5|3 5|4 1|5 2|6 3"},
        {"SELECT ID, ROW_NUMBER() OVER (PARTITION BY G ORDER BY V DESC, ID) FROM SYSADM.T "
         "ORDER BY ID",
         "1 3|2 1|3 2|4 1|5 3|6 2"},
        {"SELECT ID, LAG(V) OVER (ORDER BY ID), LEAD(V, 1, 0) OVER (ORDER BY ID) FROM SYSADM.T "
         "WHERE ID > 3 ORDER BY ID",
         "4 NULL 5|5 NULL 7|6 5 0"},
        {"SELECT ID, COUNT(*) OVER (ORDER BY V), SUM(V) OVER (PARTITION BY G), "
         "MAX(V) OVER (PARTITION BY G ORDER BY ID), MIN(V) OVER () FROM SYSADM.T ORDER BY ID",
         "1 3 50 10 5|2 5 50 20 5|3 5 50 20 5|4 6 12 NULL 5|5 1 12 5 5|6 2 12 7 5"},
        {"SELECT ID, AVG(V) OVER (PARTITION BY G) FROM SYSADM.T WHERE ID IN (1, 5) ORDER BY ID",
         "1 10|5 5"},
        // KEEP: the last V ascending is the NULL one.
        {"SELECT MAX(V) KEEP (DENSE_RANK FIRST ORDER BY ID), "
         "MAX(ID) KEEP (DENSE_RANK LAST ORDER BY V), "
         "MIN(ID) KEEP (DENSE_RANK LAST ORDER BY V NULLS FIRST), "
         "SUM(V) KEEP (DENSE_RANK FIRST ORDER BY G DESC), "
         "COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY V DESC), "
         "AVG(ID) KEEP (DENSE_RANK LAST ORDER BY G DESC, V) FROM SYSADM.T",
         "10 4 2 12 1 2.5"},
        {"SELECT G, MIN(ID) KEEP (DENSE_RANK FIRST ORDER BY V DESC), "
         "MAX(ID) KEEP (DENSE_RANK LAST ORDER BY V DESC) FROM SYSADM.T GROUP BY G ORDER BY G",
         "A 2 1|B 4 5"},
        // ROWNUM beside the analytic functions and aggregates: the rows are taken first.
        {"SELECT ROWNUM AS R, ID, RANK() OVER (ORDER BY V DESC) FROM SYSADM.T WHERE ID > 3 AND "
         "ROWNUM <= 2",
         "1 4 1|2 5 2"},
        {"SELECT COUNT(*), SUM(V) FROM SYSADM.T WHERE ROWNUM <= 3", "3 50"},
        {"SELECT MAX(V) KEEP (DENSE_RANK FIRST ORDER BY ID) OVER (PARTITION BY G) FROM SYSADM.T",
         "error: KEEP as an analytic function (OVER) is not taken"},
        {"SELECT STDDEV(V) KEEP (DENSE_RANK FIRST ORDER BY ID) FROM SYSADM.T",
         "error: KEEP other than after MIN, MAX, SUM, AVG or COUNT is not taken"},
        {"SELECT MAX(V) KEEP (RANK FIRST ORDER BY ID) FROM SYSADM.T",
         "error: KEEP other than (DENSE_RANK FIRST|LAST ORDER BY ...) is not taken"},
    });
}

// EXTRACT, Oracle's DATE and TIMESTAMP literals and intervals of days to seconds added to a
// date; what Oracle refuses (the hour of a DATE) or what is not taken is refused by name.
TEST_F(OracleFormsTest, DatetimeLiteralsExtractAndIntervals) {
    check({
        {"SELECT EXTRACT(YEAR FROM DATE '1998-03-07') FROM dual", "1998"},
        {"SELECT EXTRACT(YEAR FROM D), EXTRACT(MONTH FROM D), EXTRACT(DAY FROM T.D) FROM "
         "SYSADM.T WHERE ID = 1",
         "2024 5 6"},
        {"SELECT EXTRACT(YEAR FROM D) FROM SYSADM.T WHERE ID = 3", "NULL"},
        {"SELECT EXTRACT(HOUR FROM TIMESTAMP '2024-05-06 10:30:15'), "
         "EXTRACT(MINUTE FROM TIMESTAMP '2024-05-06 10:30:15'), "
         "EXTRACT(SECOND FROM TIMESTAMP '2024-05-06 10:30:15') FROM dual",
         "10 30 15"},
        {"SELECT DATE '2024-05-06', DATE '2024-05-06' + 1, DATE '0850-6-15', "
         "TIMESTAMP '2024-05-06 10:00:00', TIMESTAMP '2024-05-06 00:00:00.000' FROM dual",
         "2024-05-06 2024-05-07 0850-06-15 2024-05-06 10:00:00.000000000 "
         "2024-05-06 00:00:00.000000000"},
        {"SELECT COUNT(*) FROM SYSADM.T WHERE D >= DATE '2024-02-01'", "3"},
        {"SELECT D + INTERVAL '1' DAY, D - INTERVAL '1 12:00:00' DAY TO SECOND FROM SYSADM.T "
         "WHERE ID = 2",
         "2024-02-01 2024-01-29 12:00:00"},
        {"SELECT D + INTERVAL '2' HOUR, D + INTERVAL '90' MINUTE, D + INTERVAL '45' SECOND, "
         "D - INTERVAL '10:30' HOUR TO MINUTE, D + INTERVAL '-1' DAY FROM SYSADM.T WHERE ID = 1",
         "2024-05-06 12:30:15 2024-05-06 12:00:15 2024-05-06 10:31:00 2024-05-06 00:00:15 "
         "2024-05-05 10:30:15"},
        {"SELECT EXTRACT(HOUR FROM D) FROM SYSADM.T", "error: EXTRACT of HOUR from a DATE"},
        {"SELECT EXTRACT(MINUTE FROM SYSDATE) FROM dual", "error: EXTRACT of MINUTE from a DATE"},
        {"SELECT EXTRACT(TIMEZONE_HOUR FROM D) FROM SYSADM.T",
         "error: EXTRACT of TIMEZONE_HOUR is not taken"},
        {"SELECT DATE '2024-02-30' FROM dual", "error: DATE '2024-02-30' is not a date"},
        {"SELECT TIMESTAMP '2024-05-06 10:00:00.5' FROM dual", "2024-05-06 10:00:00.500000000"},
        {"SELECT D + INTERVAL '1' MONTH FROM SYSADM.T WHERE ID = 2", "error: ORA-01839"},
        {"SELECT INTERVAL '1' DAY FROM dual", "+01 00:00:00.000000"},
        {"SELECT D + INTERVAL '1:30' DAY TO SECOND FROM SYSADM.T",
         "error: INTERVAL '1:30' DAY TO SECOND is not an interval"},
    });
}

// Oracle's dates run from the year 1 to 9999, and TO_DATE under YYYY reads the digits written;
// the files' reading (two digits under YYYY are this century) stays with the program's own
// statements.
TEST_F(OracleFormsTest, DatesOfYearsOneTo9999) {
    check({
        {"SELECT TO_DATE('1850-06-15', 'YYYY-MM-DD'), TO_DATE('2150-01-01', 'YYYY-MM-DD'), "
         "TO_DATE('0001-01-01', 'YYYY-MM-DD'), TO_DATE('9999-12-31', 'YYYY-MM-DD') FROM dual",
         "1850-06-15 2150-01-01 0001-01-01 9999-12-31"},
        {"SELECT TO_DATE('15-01-26', 'DD-MM-YYYY'), TO_DATE('15-01-26', 'DD-MM-RR'), "
         "TO_DATE('15-01-26', 'DD-MM-YY') FROM dual",
         "0026-01-15 2026-01-15 2026-01-15"},
        {"SELECT TO_CHAR(TO_DATE('1850-06-15', 'YYYY-MM-DD') + 1, 'DD-MON-YYYY'), "
         "ADD_MONTHS(DATE '1850-01-31', 1), EXTRACT(YEAR FROM TO_DATE('0026', 'YYYY')) FROM dual",
         "16-JUN-1850 1850-02-28 26"},
        {"SELECT TO_DATE('10000-01-01', 'YYYY-MM-DD') FROM dual", "error: not a valid date"},
        {"SELECT TO_DATE('0000-01-01', 'YYYY-MM-DD') FROM dual", "error: not a valid date"},
    });
    Database own(dir.filePath("own"), {}, Database::OpenMode::Create);
    EXPECT_EQ(own.scalar("SELECT TO_DATE('05-03-26', 'DD-MM-YYYY') FROM dual").toString(),
              "2026-03-05");
}

// DEFAULT d ON CONVERSION ERROR: where the value does not convert, the default does, under the
// same mask; a value that converts, and NULL, are as ever. The default is a literal; one that
// does not convert either, a mask that is none, and a CAST to a text are Oracle's errors; the
// clause in any other call is Oracle's syntax error.
TEST_F(OracleFormsTest, ConversionsTakeADefaultOnConversionError) {
    check({
        {"SELECT TO_NUMBER(S DEFAULT 0 ON CONVERSION ERROR) FROM SYSADM.TXT ORDER BY ID",
         "12.5|0|0|NULL"},
        {"SELECT TO_NUMBER(S DEFAULT '-1' ON CONVERSION ERROR, '99.9'), "
         "TO_NUMBER(S DEFAULT -1 ON CONVERSION ERROR, '99.9', 'NLS_NUMERIC_CHARACTERS = ''.,''') "
         "FROM SYSADM.TXT ORDER BY ID",
         "12.5 12.5|-1 -1|-1 -1|NULL NULL"},
        {"SELECT TO_DATE(S DEFAULT '01-01-2020' ON CONVERSION ERROR, 'YYYY-MM-DD') FROM "
         "SYSADM.TXT ORDER BY ID",
         "error: not a valid date"},
        {"SELECT TO_DATE(S DEFAULT '2020-01-01' ON CONVERSION ERROR, 'YYYY-MM-DD'), "
         "TO_DATE(S DEFAULT NULL ON CONVERSION ERROR, 'YYYY-MM-DD', "
         "'NLS_DATE_LANGUAGE = AMERICAN'), TO_DATE(S DEFAULT '05-MAR-2024' ON CONVERSION ERROR) "
         "FROM SYSADM.TXT ORDER BY ID",
         "2020-01-01 NULL 2024-03-05|2020-01-01 NULL 2024-03-05|2024-03-05 2024-03-05 "
         "2024-03-05|NULL NULL NULL"},
        {"SELECT TO_TIMESTAMP(S DEFAULT '2020-01-01 10:00' ON CONVERSION ERROR, "
         "'YYYY-MM-DD HH24:MI') FROM SYSADM.TXT WHERE ID = 2",
         "2020-01-01 10:00:00.000000000"},
        {"SELECT CAST(S AS NUMBER(5,1) DEFAULT 0 ON CONVERSION ERROR), "
         "CAST(S AS BINARY_DOUBLE DEFAULT '-1' ON CONVERSION ERROR), "
         "CAST(S AS DATE DEFAULT '2020-01-01' ON CONVERSION ERROR, 'YYYY-MM-DD') "
         "FROM SYSADM.TXT ORDER BY ID",
         "12.5 12.5 2020-01-01|0 -1 2020-01-01|0 -1 2024-03-05|NULL NULL NULL"},
        {"SELECT CAST('x' AS DATE DEFAULT '01-JAN-2020' ON CONVERSION ERROR), "
         "CAST('x' AS TIMESTAMP(3) DEFAULT '01-JAN-2020' ON CONVERSION ERROR) FROM dual",
         "2020-01-01 2020-01-01 00:00:00.000"},
        // CAST under a mask, and to a binary number, reads as Oracle's conversions do.
        {"SELECT CAST('1,234.5' AS NUMBER, '9,999.9'), CAST('05/03/2024' AS DATE, 'DD/MM/YYYY'), "
         "CAST('2.5' AS BINARY_FLOAT), CAST('3' AS DOUBLE PRECISION) FROM dual",
         "1234.5 2024-03-05 2.5 3"},
        {"SELECT CAST('x' AS BINARY_DOUBLE) FROM dual", "error: ORA-01722: invalid number"},
        {"SELECT TO_NUMBER(S DEFAULT 'none' ON CONVERSION ERROR) FROM SYSADM.TXT",
         "error: ORA-01722: invalid number: 'none'"},
        {"SELECT TO_NUMBER(S DEFAULT 0 ON CONVERSION ERROR, 'XX9') FROM SYSADM.TXT",
         "error: TO_NUMBER: invalid number format model"},
        {"SELECT CAST('12345' AS NUMBER(3) DEFAULT 0 ON CONVERSION ERROR) FROM dual",
         "error: ORA-01438"},
        {"SELECT TO_NUMBER(S DEFAULT ID ON CONVERSION ERROR) FROM SYSADM.TXT",
         "error: ORA-43907: This argument must be a literal or bind variable: ID"},
        {"SELECT TO_DATE(S DEFAULT SYSDATE ON CONVERSION ERROR) FROM SYSADM.TXT",
         "error: ORA-43907"},
        {"SELECT CAST(S AS VARCHAR2(5) DEFAULT 'a' ON CONVERSION ERROR) FROM SYSADM.TXT",
         "error: ORA-43928: Conversion error handling is not allowed here"},
        {"SELECT TO_CHAR(ID DEFAULT 'a' ON CONVERSION ERROR) FROM SYSADM.TXT",
         "error: ORA-00907: missing right parenthesis"},
        {"SELECT TO_BINARY_DOUBLE(S DEFAULT 0 ON CONVERSION ERROR) FROM SYSADM.TXT",
         "error: Oracle's function TO_BINARY_DOUBLE is not taken here."},
    });
}

// Oracle's BINARY_FLOAT and BINARY_DOUBLE literals: the number (a BINARY_FLOAT's as a float
// holds it), headed as typed, in any place a number stands.
TEST_F(OracleFormsTest, BinaryFloatAndDoubleLiterals) {
    Rows q = db.query("SELECT 1d, 1f AS X, 1.5F, 2D, 0.1f, .5d, 1e3D, 2.5E-1f, 1d + 1 FROM dual");
    QStringList headings, values;
    ASSERT_TRUE(q.next());
    for (int c = 0; c < q.record().count(); ++c) {
        headings << q.record().fieldName(c);
        values << q.value(c).toString();
    }
    EXPECT_EQ(headings.join(' '), "1D X 1.5F 2D 0.1F .5D 1E3D 2.5E-1F 1D+1");
    EXPECT_EQ(values.join(' '), "1 1 1.5 2 0.100000001 0.5 1000 0.25 2");
    check({
        {"SELECT ID FROM SYSADM.T WHERE V = 20D ORDER BY ID", "2|3"},
        {"SELECT (SELECT 5f FROM dual) * 2 FROM dual", "10"},
        // Only F and D end a number: any other name after one is its alias.
        {"SELECT 1fx FROM dual", "1"},
    });
}

}  // namespace
}  // namespace tv
