#include <QDate>
#include <gtest/gtest.h>

#include "oracle_test_support.h"
#include "typed_answers.h"

namespace tv {
namespace {

// Text read under a mask as Oracle reads it by default: other punctuation or none, a month's
// name where its number stands, numbers without leading zeros. A statement that reads each
// row under its own mask reads each under its own.
TEST_F(OracleDialectTest, ToDateReadsTextAsOracleDoesByDefault) {
    struct Case {
        const char* text;
        const char* mask;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"2027-02-24", "YYYY-MM-DD", "2027-02-24"},  {"2027/02/24", "YYYY-MM-DD", "2027-02-24"},
        {"20270127", "YYYY-MM-DD", "2027-01-27"},    {"2027-MAR-29", "YYYY-MM-DD", "2027-03-29"},
        {"2027-march-29", "YYYY-MM-DD", "2027-03-29"}, {"2027-4-5", "YYYY-MM-DD", "2027-04-05"},
        {"2027.12.31", "YYYY-MM-DD", "2027-12-31"},  {"24/02/2027", "DD-MM-YYYY", "2027-02-24"},
        {"24-Feb-2027", "DD-MM-YYYY", "2027-02-24"}, {"24FEB2027", "DDMONYYYY", "2027-02-24"},
        {"24 FEB 2027", "DD-MON-YYYY", "2027-02-24"}, {"2027-13-01", "YYYY-MM-DD", nullptr},
        {"2027-02-30", "YYYY-MM-DD", nullptr},       {"2027-FOO-01", "YYYY-MM-DD", nullptr},
        {"2027-02-24x", "YYYY-MM-DD", nullptr},
    };
    db.exec("CREATE TABLE SYSADM.DATETEXT (T VARCHAR2(20), M VARCHAR2(20))");
    QStringList expected;
    for (const Case& c : cases) {
        if (!c.stored) {
            EXPECT_THROW(db.scalar("SELECT TO_DATE(?, ?) FROM dual", {c.text, c.mask}), DbError)
                << c.text;
            continue;
        }
        EXPECT_EQ(db.scalar("SELECT TO_DATE(?, ?) FROM dual", {c.text, c.mask}).toString(),
                  c.stored)
            << c.text << " as " << c.mask;
        db.exec("INSERT INTO SYSADM.DATETEXT VALUES (?, ?)", {c.text, c.mask});
        expected << c.stored;
    }
    Rows q = db.query("SELECT TO_DATE(T, M) FROM SYSADM.DATETEXT ORDER BY rowid");
    QStringList got;
    while (q.next()) got << q.value(0).toString();
    EXPECT_EQ(got, expected);
}

// ROUND and TRUNC of a date by each format of Oracle's table.
TEST_F(OracleFunctionsTest, DatesRoundAndTruncateByFormat) {
    struct Case {
        const char* date;
        const char* format;
        const char* truncated;
        const char* rounded;
    } cases[] = {
        {"2024-05-17 15:45:40", "CC", "2001-01-01", "2001-01-01"},
        {"2051-01-01", "SCC", "2001-01-01", "2101-01-01"},
        {"2024-06-30 23:59:59", "YYYY", "2024-01-01", "2024-01-01"},
        {"2024-07-01", "YEAR", "2024-01-01", "2025-01-01"},
        {"2024-07-01", "yy", "2024-01-01", "2025-01-01"},
        {"2024-05-15", "Q", "2024-04-01", "2024-04-01"},
        {"2024-05-16", "Q", "2024-04-01", "2024-07-01"},
        {"2024-06-01", "Q", "2024-04-01", "2024-07-01"},
        {"2024-05-15 23:00:00", "MM", "2024-05-01", "2024-05-01"},
        {"2024-05-16", "MONTH", "2024-05-01", "2024-06-01"},
        {"2024-12-16", "MON", "2024-12-01", "2025-01-01"},
        {"2024-05-17 11:59:59", "DD", "2024-05-17", "2024-05-17"},
        {"2024-05-17 12:00:00", "DDD", "2024-05-17", "2024-05-18"},
        {"2024-05-17 12:00:00", "J", "2024-05-17", "2024-05-18"},
        // 17 May 2024 is a Friday: the week starts on the Sunday before.
        {"2024-05-17", "DAY", "2024-05-12", "2024-05-19"},
        {"2024-05-14", "DY", "2024-05-12", "2024-05-12"},
        {"2024-05-15 12:00:00", "D", "2024-05-12", "2024-05-19"},
        {"2024-05-17", "IW", "2024-05-13", "2024-05-20"},
        {"2024-05-17", "W", "2024-05-15", "2024-05-15"},
        {"2024-01-10", "WW", "2024-01-08", "2024-01-08"},
        {"2024-12-31", "WW", "2024-12-30", "2025-01-01"},
        {"2021-01-02", "IYYY", "2019-12-30", nullptr},
        {"2024-05-17 15:29:30", "HH", "2024-05-17 15:00:00", "2024-05-17 15:00:00"},
        {"2024-05-17 15:30:00", "HH24", "2024-05-17 15:00:00", "2024-05-17 16:00:00"},
        {"2024-05-17 23:45:00", "HH12", "2024-05-17 23:00:00", "2024-05-18"},
        {"2024-05-17 15:45:30", "MI", "2024-05-17 15:45:00", "2024-05-17 15:46:00"},
    };
    for (const Case& c : cases) {
        const QVariantList binds = {c.date, c.format};
        EXPECT_EQ(answer("SELECT TRUNC(?, ?) FROM dual", binds), c.truncated)
            << c.date << " " << c.format;
        if (c.rounded) {
            EXPECT_EQ(answer("SELECT ROUND(?, ?) FROM dual", binds), c.rounded)
                << c.date << " " << c.format;
        }
    }
}

// Oracle's further date format elements in TO_CHAR and TO_DATE, with its documented examples:
// J, DDD, WW, IW, Q, the suffixes TH and SP, FX and A.M./P.M.; a text that ends before the
// mask's time of day; NLS parameters naming the installation's.
TEST_F(OracleFunctionsTest, FurtherDateFormatElements) {
    struct Case {
        const char* date;
        const char* mask;
        const char* text;
    } cases[] = {
        // Oracle's documented examples.
        {"1998-04-03", "fmDDTH \"of\" Month, YYYY", "3RD of April, 1998"},
        {"1998-04-03", "DDTH \"of\" Month", "03RD of April    "},
        {"1998-04-07", "fmDay\"'s Special\"", "Tuesday's Special"},
        {"2000-01-01", "J", "2451545"},
        {"2007-04-03 02:01:01", "FMyyyyTH, mmTH, ddTH, hhTH, miTH, ssTH",
         "2007th, 4th, 3rd, 2nd, 1st, 1st"},
        {"2000-04-03 02:01:00", "mmSP, ddSP, hh24SP, miSP, ssSP", "four, three, two, one, zero"},
        {"2000-04-03 02:01:00", "mmSPTH, ddTHSP hh24SPTH, miTHSP, ssSPTH",
         "fourth, third second, first, zeroeth"},
        // The case is the element's, not the suffix's.
        {"2030-12-01", "Ddth Month", "01st December "},
        {"2030-12-01", "fmDDth Month", "1ST December"},
        // The rules beside them. 17 May 2024 is a Friday, the 138th day of the year.
        {"2024-05-17 15:45:10", "DDD", "138"},
        {"2024-01-05", "DDD", "005"},
        {"2024-01-05", "FMDDD", "5"},
        {"2024-05-17", "WW", "20"},
        {"2024-01-07", "WW", "01"},
        {"2024-01-08", "WW", "02"},
        {"2024-05-17", "IW", "20"},
        {"2021-01-02", "IW", "53"},
        {"2024-05-17", "Q", "2"},
        {"2024-12-31", "Q", "4"},
        {"2024-05-17", "DDTH", "17TH"},
        {"2024-05-17", "ddth", "17th"},
        {"2024-05-22", "fmDdth", "22nd"},
        {"2024-05-11", "fmDDTH", "11TH"},
        {"2024-05-17", "DDSP", "SEVENTEEN"},
        {"2024-05-17", "DDSPTH", "SEVENTEENTH"},
        {"2024-05-21", "DdSPTH", "Twenty-First"},
        {"2024-05-22", "ddspth", "twenty-second"},
        {"2024-05-22", "DDTHSP", "TWENTY-SECOND"},
        {"2024-12-17", "MMSPTH", "TWELFTH"},
        {"2024-05-17", "YYYYSP", "TWO THOUSAND TWENTY-FOUR"},
        {"2024-05-17", "QTH", "2ND"},
        {"2000-01-01", "JSP",
         "TWO MILLION FOUR HUNDRED FIFTY-ONE THOUSAND FIVE HUNDRED FORTY-FIVE"},
        {"2024-05-17 15:45:10", "HH:MI A.M.", "03:45 P.M."},
        {"2024-05-17 09:05:10", "hh:mi a.m.", "09:05 a.m."},
        {"2024-05-17 00:30:00", "HH12 P.M.", "12 A.M."},
        {"2024-05-17", "FXDD-MM-YYYY", "17-05-2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answer("SELECT TO_CHAR(?, ?) FROM dual", {c.date, c.mask}).toStdString(), c.text)
            << c.date << " " << c.mask;

    struct Read {
        const char* text;
        const char* mask;
        const char* date;  // nullptr: not a valid date
    } reads[] = {
        // Oracle's documented examples (FX: the text must match the mask exactly).
        {"15/ JAN /1998", "DD-MON-YYYY", "1998-01-15"},
        {"15/JAN/1998", "FXDD-MON-YYYY", nullptr},
        {"15-JAN-1998", "FXDD-MON-YYYY", "1998-01-15"},
        {"1-JAN-1998", "FXDD-MON-YYYY", nullptr},
        {"01-JAN-1998", "FXDD-MON-YYYY", "1998-01-01"},
        {"1-JAN-1998", "FXFMDD-MON-YYYY", "1998-01-01"},
        // The rules beside them.
        {"2451545", "J", "2000-01-01"},
        {"2024-138", "YYYY-DDD", "2024-05-17"},
        {"2024-366", "YYYY-DDD", "2024-12-31"},
        {"2023-366", "YYYY-DDD", nullptr},
        {"03:45 P.M. 17-05-2024", "HH:MI A.M. DD-MM-YYYY", "2024-05-17 15:45:00"},
        {"12:10 a.m. 17-05-2024", "HH:MI A.M. DD-MM-YYYY", "2024-05-17 00:10:00"},
        {"03:45 PM 17-05-2024", "HH:MI A.M. DD-MM-YYYY", nullptr},
        // Time fields at the end of the mask left out of the text read as midnight.
        {"15-01-2001", "DD-MM-YYYY HH24:MI", "2001-01-15"},
        {"15-01-2001 ", "DD-MM-YYYY HH24:MI:SS", "2001-01-15"},
        {"15-01-2001 10", "DD-MM-YYYY HH24:MI", "2001-01-15 10:00:00"},
        {"15-01-2001", "DD-MM-YYYY HH:MI A.M.", "2001-01-15"},
        {"15-01", "DD-MM-YYYY HH24:MI", nullptr},
        {"15-01-2001", "FXDD-MM-YYYY HH24:MI", nullptr},
    };
    for (const Read& r : reads) {
        const QString got = answer("SELECT TO_DATE(?, ?) FROM dual", {r.text, r.mask});
        if (r.date) {
            EXPECT_EQ(got.toStdString(), r.date) << r.text << " " << r.mask;
        } else {
            EXPECT_TRUE(got.startsWith("error: not a valid date for the format"))
                << r.text << " " << r.mask << ": " << got.toStdString();
        }
    }

    // NLS parameters that name what the installation uses are taken.
    struct Nls {
        const char* expr;
        const char* expected;
    } nls[] = {
        // Oracle's documented example.
        {"TO_DATE('January 15, 1989, 11:00 A.M.', 'Month dd, YYYY, HH:MI A.M.', "
         "'NLS_DATE_LANGUAGE = American')",
         "1989-01-15 11:00:00"},
        {"TO_CHAR(TO_DATE('2024-05-17', 'YYYY-MM-DD'), 'fmDay DD Month', "
         "'nls_date_language = AMERICAN')",
         "Friday 17 May"},
        {"TO_CHAR(1234.5, 'FML9G999D00', 'NLS_NUMERIC_CHARACTERS = ''.,'' "
         "NLS_CURRENCY = ''Rs.''')",
         "Rs.1,234.50"},
        {"TO_NUMBER('1,234.5', '9G999D9', 'NLS_NUMERIC_CHARACTERS=''.,''')", "1234.5"},
        {"TO_CHAR(SYSDATE, 'YYYY', 'NLS_CALENDAR = Gregorian') = STRFTIME('%Y', 'now', "
         "'localtime')",
         "1"},
        {"TO_CHAR(1, '9', NULL)", "NULL"},
    };
    for (const Nls& c : nls)
        EXPECT_EQ(answer(QStringLiteral("SELECT %1 FROM dual").arg(c.expr)).toStdString(), c.expected)
            << c.expr;
}

// HH and HH12 read the hours 1 to 12, HH24 0 to 23; a field past its range is Oracle's error
// naming it. RRRR reads two digits as RR does; YYYY takes the digits as written.
TEST(OracleDateMasks, HoursAndYearsReadAsOracleReadsThem) {
    testing::TypedAnswers t;
    t.check({
        {"SELECT TO_DATE('13:00','HH:MI') FROM dual", "error: ORA-01849"},
        {"SELECT TO_DATE('00:30','HH:MI') FROM dual", "error: ORA-01849"},
        {"SELECT TO_DATE('13:00','HH12:MI') FROM dual", "error: ORA-01849"},
        {"SELECT TO_DATE('24:00','HH24:MI') FROM dual", "error: ORA-01850"},
        {"SELECT TO_DATE('10:60','HH24:MI') FROM dual", "error: ORA-01851"},
        {"SELECT TO_CHAR(TO_DATE('11:30','HH:MI'),'HH24:MI'), "
         "TO_CHAR(TO_DATE('12:30 AM','HH:MI AM'),'HH24:MI'), "
         "TO_CHAR(TO_DATE('01:05 PM','HH12:MI PM'),'HH24:MI') FROM dual",
         "11:30|00:30|13:05"},
        {"SELECT TO_DATE('15-01-49','DD-MM-RRRR'), TO_DATE('15-01-50','DD-MM-RRRR'), "
         "TO_DATE('15-01-1949','DD-MM-RRRR') FROM dual",
         "2049-01-15|1950-01-15|1949-01-15"},
        {"SELECT TO_DATE('15-01-49','DD-MM-YYYY') FROM dual", "0049-01-15"},
    });
}

// The elements W, YEAR, CC, Y,YYY, YYY, Y, SSSSS and IYYY written by TO_CHAR; TO_DATE reads
// Y,YYY, YYY, Y and SSSSS and refuses the others by name, as elements it only writes.
TEST(OracleDateMasks, YearWeekCenturyAndSecondsElements) {
    testing::TypedAnswers t;
    const QString thisDecade = QString::number(QDate::currentDate().year() / 10 * 10 + 4);
    t.check({
        {"SELECT TO_CHAR(TO_DATE('2024-03-17 13:05:09','YYYY-MM-DD HH24:MI:SS'), "
         "'W|CC|Y,YYY|YYY|Y|SSSSS|IYYY') FROM dual",
         "3|21|2,024|024|4|47109|2024"},
        {"SELECT TO_CHAR(DATE '2024-12-30', 'IYYY IY I'), TO_CHAR(DATE '2021-01-01', 'IYYY'), "
         "TO_CHAR(DATE '2000-06-01', 'CC'), TO_CHAR(DATE '2001-01-01', 'CC') FROM dual",
         "2025 25 5|2020|20|21"},
        {"SELECT TO_CHAR(DATE '2024-01-01','YEAR'), TO_CHAR(DATE '1999-01-01','Year'), "
         "TO_CHAR(DATE '2000-01-01','year'), TO_CHAR(DATE '1900-01-01','YEAR') FROM dual",
         "TWENTY TWENTY-FOUR|Nineteen Ninety-Nine|two thousand|NINETEEN HUNDRED"},
        {"SELECT TO_CHAR(DATE '2024-03-31', 'FMW, WTH'), TO_CHAR(DATE '2024-03-01', 'W') "
         "FROM dual",
         "5, 5TH|1"},
        {"SELECT TO_DATE('2,024-03-17','Y,YYY-MM-DD'), "
         "TO_CHAR(TO_DATE('2024-03-17 47109','YYYY-MM-DD SSSSS'),'HH24:MI:SS') FROM dual",
         "2024-03-17|13:05:09"},
        {"SELECT TO_DATE('86400','SSSSS') FROM dual", "error: ORA-01853"},
        {"SELECT TO_DATE('2024','IYYY') FROM dual",
         "error: TO_DATE: the date format element IYYY only writes"},
        {"SELECT TO_DATE('3','W') FROM dual", "error: TO_DATE: the date format element W only"},
    });
    EXPECT_EQ(t.answer("SELECT TO_CHAR(TO_DATE('4-03-17','Y-MM-DD'),'YYYY') FROM dual"),
              thisDecade);
}

}  // namespace
}  // namespace tv
