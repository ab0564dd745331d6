/*
 * Checks the per-lot margin report in three ways: RoundHalfEven on decimal halves, PerLotMargins
 * and PerLotExpiries called straight against the database, and the SPAN_PER window and reports
 * menu driven through the drive program. The fixture first runs three startup schema check groups
 * on a temporary database. Its helpers then write percentage rows into COMTMPER, and sixteen-value
 * risk arrays ('FUT') and underlying prices ('OPT') into CUREPCAT$_PARAM_FILE. Direct calls take
 * an exchange and an expiry written like 29-Dec-2098, while rows store 2098-12-29. A result holds
 * text rows plus an optional error, and the rows stop at the line that failed.
 */
#include "span_per_lot.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "drive_run.h"
#include "password.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

// 2.675 has no exact double and lies just below the half, so plain rounding would give 2.67. The
// expected 2.68 shows the half is judged on the decimal figure. Halves go to the even neighbour,
// so 1.125 gives 1.12, 1.135 gives 1.14 and 2.5 gives 2.
TEST(RoundHalfEven, HalvesGoToTheEvenDigitOfTheDecimalFigure) {
    struct Case {
        double value;
        int digits;
        double rounded;
    };
    const Case cases[] = {{1.125, 2, 1.12},    {1.135, 2, 1.14},   {2.675, 2, 2.68},
                          {1.38857, 2, 1.39},  {-1.125, 2, -1.12}, {1837.5, 2, 1837.5},
                          {0.011986, 2, 0.01}, {2.5, 0, 2},        {3.5, 0, 4}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfEven(c.value, c.digits), c.rounded) << c.value;
}

class SpanPerLotTest : public ::testing::Test {
  protected:
    // Runs schema check groups 1 to 3 before any helper inserts, so every test starts from the
    // same tables.
    SpanPerLotTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    }

    // The type defaults to a null QVariant and is bound as NULL, the form most percentage rows
    // here use.
    void percentage(const QString& instrument, const QVariant& lotSize, double per,
                    const QVariant& type = {}) {
        install.db().exec(
            "INSERT INTO SYSADM.COMTMPER (INSTRUMENT, LOTSIZE, MTMVALPER, TYPE) VALUES (?,?,?,?)",
            {instrument, lotSize, per, type});
    }

    // A futures risk-array row: the 16 scenario values from `first` down by 10, with `largest`
    // at the 7th.
    void futures(const QString& exchange, const QString& symbol, const QString& expiry,
                 const QVariant& first, double largest, const QVariant& instrumentType = {}) {
        // The binds follow the SQL's placeholders: exchange, symbol, expiry, instrument type, then
        // PARA01 to PARA16. The 'FUT' index type is written in the SQL text, not bound.
        QVariantList binds{exchange, symbol, expiry, instrumentType, first};
        // Scenarios 2 to 16 hold −20 to −160 except the 7th, so the row's maximum is `largest`
        // unless `first` is bigger. With 100 and 850.5, the maximum is 850.5.
        for (int i = 2; i <= 16; ++i) binds << (i == 7 ? largest : -10.0 * i);
        QStringList paras;
        // The zero-padded names PARA01 to PARA16 match the sixteen ? placeholders joined in below.
        for (int i = 1; i <= 16; ++i) paras << QString("PARA%1").arg(i, 2, 10, QChar('0'));
        install.db().exec(QString("INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, "
                                  "INDEXTYPE, EXPDATE, INSTRUMENT_TYPE, %1) VALUES (?, ?, 'FUT', "
                                  "?, ?, %2)")
                              .arg(paras.join(','), QStringList(16, "?").join(',')),
                          binds);
    }

    // Underlying rows have no expiry, so they are never listed as an expiry.
    void underlying(const QString& exchange, const QString& symbol, const QVariant& price) {
        install.db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, INDEXTYPE, "
            "PRICE) VALUES (?, ?, 'OPT', ?)",
            {exchange, symbol, price});
    }

    // The worked examples, with rows the report must leave out.
    void workedExamples() {
        // For USDINR on NSE, the span % is 850.5 / (1000 × 61.25) × 100 = 1.38857, shown 1.39.
        // Exposure is 3% of 61250 = 1837.5, the total is 850.5 + 1837.5 = 2688, and per share it
        // is 2688 / 1000 = 2.688.
        percentage("USDINR", 1000, 3, "FUTCUR");
        percentage("USDINR", 1000, 9, "OPTCUR");  // option percentages are not used
        // JPYINR's span % is 700 / (100000 × 58.4) × 100 = 0.011986, shown 0.01, and its total is
        // 700 + 1752 = 2452.
        percentage("JPYINR", 100000, 3);
        percentage("EURINR", 1000, 2);  // no futures row for the expiry
        percentage("GBPINR", 1000, 2);  // no underlying price row
        percentage("CHFINR", 1000, 2);  // an underlying price of 0
        futures("NSE", "USDINR", "2098-12-29", 100, 850.5);
        futures("NSE", "JPYINR", "2098-12-29", 100, 700);
        futures("NSE", "EURINR", "2099-01-27", 100, 500);
        futures("NSE", "GBPINR", "2098-12-29", 100, 500);
        futures("NSE", "CHFINR", "2098-12-29", 100, 500);
        // The OPTCUR risk array's 999 is never taken, so USDINR's span stays at 850.5.
        futures("NSE", "USDINR", "2098-12-29", 100, 999, "OPTCUR");  // an option's risk array
        // MCX is reported on its own: 600 / 61500 × 100 = 0.9756, shown 0.98, and 3% of 61500 =
        // 1845.
        futures("MCX", "USDINR", "2098-12-29", 100, 600);
        underlying("NSE", "USDINR", 61.25);
        underlying("NSE", "JPYINR", 58.4);
        underlying("NSE", "EURINR", 70);
        underlying("NSE", "CHFINR", 0);
        underlying("MCX", "USDINR", 61.5);
    }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        // When the exit code is not 0, the steps and the full output are printed together.
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString() << "\n"
                                 << r.lines.join('\n').toStdString();
        return r.lines;
    }

    testing::TempInstall install;
};

TEST_F(SpanPerLotTest, TheWorkedExamplesAndTheRowsLeftOut) {
    workedExamples();
    const PerLotReport nse = PerLotMargins(install.db(), "NSE", "29-Dec-2098");
    EXPECT_FALSE(nse.error.has_value());
    EXPECT_EQ(
        nse.rows,
        (QList<QStringList>{
            {"JPYINR", "100000", "58.4", "700", "0.01", "1752", "3", "3.01", "2452", "0.02452"},
            {"USDINR", "1000", "61.25", "850.5", "1.39", "1837.5", "3", "4.39", "2688", "2.688"}}));
    const PerLotReport mcx = PerLotMargins(install.db(), "MCX", "29-Dec-2098");
    EXPECT_EQ(mcx.rows, (QList<QStringList>{{"USDINR", "1000", "61.5", "600", "0.98", "1845", "3",
                                             "3.98", "2445", "2.445"}}));
    // An empty expiry matches nothing, and so does an exchange without rows.
    EXPECT_TRUE(PerLotMargins(install.db(), "NSE", "").rows.isEmpty());
    EXPECT_TRUE(PerLotMargins(install.db(), "BSE", "29-Dec-2098").rows.isEmpty());
}

TEST_F(SpanPerLotTest, ExposureHalvesRoundToEven) {
    // 0.1125 % of 1 x 1000 is exactly 1.125.
    percentage("USDINR", 1000, 0.1125);
    // A span of 2 on a value of 1000 is 0.2%. The total % adds the unrounded 0.1125 to give
    // 0.3125, while the money uses the rounded 1.12: 2 + 1.12 = 3.12, and 3.12 / 1000 = 0.00312.
    futures("NSE", "USDINR", "2098-12-29", 1, 2);
    underlying("NSE", "USDINR", 1);
    const PerLotReport r = PerLotMargins(install.db(), "NSE", "29-Dec-2098");
    ASSERT_EQ(r.rows.size(), 1);
    // mid(3) skips the symbol, lot size and price.
    EXPECT_EQ(r.rows[0].mid(3),
              (QStringList{"2", "0.2", "1.12", "0.1125", "0.3125", "3.12", "0.00312"}));
}

TEST_F(SpanPerLotTest, ALineThatCannotBeWorkedOutEndsTheReport) {
    percentage("AUDINR", 1000, 2);
    percentage("USDINR", 0, 3);  // lot size 0: no span %, and no span per share
    percentage("ZARINR", 1000, 2);
    futures("NSE", "AUDINR", "2098-12-29", 100, 200);
    futures("NSE", "USDINR", "2098-12-29", 100, 200);
    futures("NSE", "ZARINR", "2098-12-29", 100, 200);
    for (const char* s : {"AUDINR", "USDINR", "ZARINR"}) underlying("NSE", s, 50);
    PerLotReport r = PerLotMargins(install.db(), "NSE", "29-Dec-2098");
    EXPECT_EQ(r.error.value_or(""), "Division by zero");
    // AUDINR works out in full: a span of 200 on 50000 is 0.4%, and 2% exposure is 1000. The
    // USDINR row stops after nine cells, with span % and total % blank, and ZARINR never appears.
    EXPECT_EQ(r.rows, (QList<QStringList>{
                          {"AUDINR", "1000", "50", "200", "0.4", "1000", "2", "2.4", "1200", "1.2"},
                          {"USDINR", "0", "50", "0", "", "0", "3", "", "0"}}));

    // With every lot size set to 1000, USDINR now works out. ZARINR, with its first scenario
    // cleared, is cut off after symbol, lot size and price, and the error names it.
    install.db().exec("UPDATE SYSADM.COMTMPER SET LOTSIZE = 1000");
    install.db().exec(
        "UPDATE SYSTEM.CUREPCAT$_PARAM_FILE SET PARA01 = NULL WHERE SYMBOL = 'ZARINR'");
    r = PerLotMargins(install.db(), "NSE", "29-Dec-2098");
    EXPECT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows.last(), (QStringList{"ZARINR", "1000", "50"}));
    EXPECT_TRUE(r.error.value_or("").contains("ZARINR"));
}

TEST_F(SpanPerLotTest, TheExpiryListHoldsTheFirstElevenDates) {
    // Twelve monthly MCX expiries plus one date shared by NSE and BSE give thirteen distinct
    // dates. Taken in date order and cut at eleven, the list drops November and December 2099 and
    // holds 29-Dec-2098 once.
    for (int m = 1; m <= 12; ++m)
        futures("MCX", "USDINR", QString("2099-%1-15").arg(m, 2, 10, QChar('0')), 1, 2);
    futures("NSE", "USDINR", "2098-12-29", 1, 2);
    futures("BSE", "USDINR", "2098-12-29", 1, 2);
    underlying("NSE", "USDINR", 61.25);  // no expiry: not listed
    const QStringList expiries = PerLotExpiries(install.db());
    ASSERT_EQ(expiries.size(), 11);
    EXPECT_EQ(expiries.first(), "29-Dec-2098");
    EXPECT_EQ(expiries[1], "15-Jan-2099");
    EXPECT_EQ(expiries.last(), "15-Oct-2099");
}

TEST_F(SpanPerLotTest, TheWindowShowsPrintsAndReplacesALongerResult) {
    workedExamples();
    const QString pdf = install.root() + "/margin.pdf";
    const QStringList lines =
        drive({"open:SPAN_PER", "caption", "get:Combo2", "get:Combo1", "state:Command3",
               "set:Combo1=29-Dec-2098", "click:Command1", "state:Command3", "dump:Grid1",
               "set:Combo2=MCX", "key:Combo2={F8}", "dump:Grid1", "answer:file=" + pdf,
               "key:Combo2={F12}", "key:Combo2={ESC}", "caption"});
    QStringList empty;
    // Thirteen blank rows of ten cells follow the data rows in each dump.
    for (int i = 0; i < 13; ++i) empty << "ROW\t\t\t\t\t\t\t\t\t\t";
    const QString header =
        "HEADER\tSymbol\tLotSize\tPrice\tSpan\tSpan %\tExpo. Margin\tExpo. Mgn %\tTotal "
        "%\tTotal Margin\tSpan per Share";
    // Command3's second field goes from 0 to 1 once Show has run.
    QStringList expected = {"CAPTION\tSymbol Wise Margin (Per Lot)",
                            "VALUE\tCombo2\tNSE",
                            "VALUE\tCombo1\t",
                            "STATE\tCommand3\t1\t0",
                            "STATE\tCommand3\t1\t1",
                            header,
                            "ROW\tJPYINR\t100000\t58.4\t700\t0.01\t1752\t3\t3.01\t2452\t0.02452",
                            "ROW\tUSDINR\t1000\t61.25\t850.5\t1.39\t1837.5\t3\t4.39\t2688\t2.688"};
    expected += empty;
    // The MCX result has one row where NSE had two. The grid keeps its fifteen rows and blanks the
    // row the NSE result used, hence the extra empty row.
    expected += {header, "ROW\tUSDINR\t1000\t61.5\t600\t0.98\t1845\t3\t3.98\t2445\t2.445"};
    expected += empty;
    expected << "ROW\t\t\t\t\t\t\t\t\t\t";
    // The queued file answer sends F12's print to the PDF path checked below.
    expected += {"PRINT\tSymbol Wise Margin (Per Lot)", "CAPTION\tSymbol Wise Margin (Per Lot)"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

TEST_F(SpanPerLotTest, WithoutAnExpiryShowFindsNothingAndTheGridIsExported) {
    workedExamples();
    const QString file = install.settings().workFile("SymbolMargin.xls");
    // Show without an expiry finds no rows yet still sets Command3's second field to 1. Command4
    // then exports the grid to SymbolMargin.xls in the work folder.
    EXPECT_EQ(drive({"open:SPAN_PER", "click:Command1", "state:Command3", "click:Command4"}),
              (QStringList{"STATE\tCommand3\t1\t1",
                           "MESSAGE\tMessage\tFile Successfully Exported : " + file}));
    EXPECT_GT(QFileInfo(file).size(), 0);
}

TEST_F(SpanPerLotTest, AMissingLotSizeBlocksTheReport) {
    workedExamples();
    // A single COMTMPER row without a lot size stops Show with the message, even with type OPTCUR,
    // and Command3 stays at 0.
    percentage("XAUINR", QVariant(), 5, "OPTCUR");
    EXPECT_EQ(drive({"open:SPAN_PER", "set:Combo1=29-Dec-2098", "click:Command1", "state:Command3",
                     "answer:cancel", "key:Combo2={F12}"}),
              (QStringList{"MESSAGE\tValidate\tLotsize is Missing for some Symbol",
                           "STATE\tCommand3\t1\t0",
                           // The menu's F12 prints even before a "Show".
                           "PRINT\tSymbol Wise Margin (Per Lot)"}));
}

TEST_F(SpanPerLotTest, TheReportsMenuOpensItAlsoInTheRestrictedMode) {
    // A default login password in the settings and a USERFILE row hashed from the same text in
    // capitals set up the restricted mode.
    install.settings().setValue("secrets/default_login_password", "sesame");
    install.db().exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES ('ORBELL', ?)",
                      {HashPassword("SESAME")});
    const QStringList lines =
        drive({"open:Main", "click:Command3", "state:m_master", "state:symmar", "get:symmar",
               "click:symmar", "caption", "click:Command2", "caption"});
    ASSERT_GE(lines.size(), 5);
    // Only the last five lines are compared. In this mode m_master's second field reads 0 while
    // symmar's reads 1, clicking symmar opens the report, and the caption read after Command2 is
    // the main window's.
    EXPECT_EQ(lines.mid(lines.size() - 5),
              (QStringList{"STATE\tm_master\t1\t0", "STATE\tsymmar\t1\t1",
                           "VALUE\tsymmar\tSymbolWise Margin ( Per Lot)",
                           "CAPTION\tSymbol Wise Margin (Per Lot)",
                           "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)"}));
}

}  // namespace
}  // namespace tv
