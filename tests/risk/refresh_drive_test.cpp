// The refresh through teravolk-drive, as the operator runs it from the main window: "Show" with
// the windows it raises, the countdown that runs it by itself, and "Pause".

#include <gtest/gtest.h>

#include <QDate>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

const QStringList kLogin = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};

class RefreshDriveTest : public ::testing::Test {
  protected:
    RefreshDriveTest() {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // A trade of today in a contract without a price, expiring on an alert date.
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (TRADENO, CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, "
            "SYMBOL, EXPIRYDATE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, TRADEPRICE, "
            "TRADE_DATE, TRADESTATUS, MULTIPLIER) VALUES (7, 'NEWC', 'NSE', 'FUTCUR', 'EURINR', "
            "'2030-01-29', 'FUTCUREURINR29JAN2030', 'FX', 0, 1000, 90, ?, '11', 1)",
            {today});
        db().exec("INSERT INTO SYSADM.EXPALERT (EXPIRYDATE) VALUES ('2030-01-29')");
        db().exec("UPDATE SYSADM.PARAMETER SET BSEENABLE='Y', TRADEFILE=?",
                  {install.root() + "/missing.txt"});
    }

    Database& db() { return install.db(); }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r =
            testing::RunDrive(DRIVE_PROGRAM, install.configFile(), kLogin + steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }

    testing::TempInstall install;
};

TEST_F(RefreshDriveTest, ShowAsksForTheMissingRateAndRaisesTheExpiryAlert) {
    db().exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER, SYMBOL, "
        "EXPIRYDATE, INSTRUMENT_TYPE) VALUES ('NSE', 'FUTCUREURINR29JAN2030', 1000, 1, 'EURINR', "
        "'2030-01-29', 'FUTCUR')");
    const QStringList lines = drive(
        {"click:Command1", "caption", "dump:Grid1", "call:Command1_Click", "set:Grid1(3,1)=90.25",
         "click:Command2", "click:Command3", "caption", "dump:Grid2", "click:Command3", "caption",
         "get:Label15", "sql:select par_code from sysadm.partymst where par_code='NEWC'",
         "sql:select contname, closprice from sysadm.codailyprice",
         "sql:select 'SM', clientcd, symbol from sysadm.symbolmargin",
         "sql:select 'LM', clientcd from sysadm.livemargin"});
    // The NSE trade and rate imports report their missing files, and so does the BSE trade
    // import; then the entry window lists the contract.
    EXPECT_EQ(lines.value(0), "MESSAGE\tInformation\tTrade File is Missing or Invalid: " +
                                  install.root() + "/missing.txt does not exist");
    EXPECT_EQ(lines.value(1), "MESSAGE\tValidate\tFile Name is Missing or Invalid!");
    EXPECT_EQ(lines.value(2), "MESSAGE\tInformation\tTrade File is Missing or Invalid");
    EXPECT_GT(lines.indexOf("CAPTION\tClosing Rate Entry"), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("ROW\tEURINR\t29-Jan-2030\t0.0000\tNSE\tFX\t0\tFUTCUR"))
        << lines.join('\n').toStdString();
    // A second start while the first waits for the window is refused.
    EXPECT_TRUE(lines.contains("RESULT\tFalse"));
    EXPECT_TRUE(lines.contains("MESSAGE\tMessage\tClosing Rates Successfully Updated!"));
    EXPECT_TRUE(lines.contains("CAPTION\tExpiry Alert"));
    EXPECT_TRUE(lines.contains("ROW\t7\tNEWC\tEURINR\t29-01-2030\t1000\t90\t"));
    EXPECT_TRUE(lines.contains("VALUE\tLabel15\t"));
    EXPECT_TRUE(lines.contains("ROW\tNEWC"));
    EXPECT_TRUE(lines.contains("ROW\tFUTCUREURINR29JAN2030\t90.25"));
    // After the rate, the cycle went on to the client's symbol margin and live margin.
    EXPECT_TRUE(lines.contains("ROW\tSM\tNEWC\tEURINR")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("ROW\tLM\tNEWC")) << lines.join('\n').toStdString();
}

TEST_F(RefreshDriveTest, TheRateEntryTakesPricesTypedAtTheKeyboard) {
    // Five more contracts without a price: six rows to move through.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    int tradeNo = 8;
    for (const char* symbol : {"AUDINR", "CADINR", "CHFINR", "GBPINR", "USDINR"})
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (TRADENO, CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, "
            "SYMBOL, EXPIRYDATE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, TRADEPRICE, "
            "TRADE_DATE, TRADESTATUS, MULTIPLIER) VALUES (?, 'NEWC', 'NSE', 'FUTCUR', ?, "
            "'2030-01-29', ?, 'FX', 0, 1000, 90, ?, '11', 1)",
            {tradeNo++, symbol, QString("FUTCUR") + symbol + "29JAN2030", today});
    // The window opens over the refresh with the first price in edit mode: typing fills it and
    // F9 saves what is being typed. The arrows keep to the price column; left goes to the row
    // above, and from the first row stays there.
    const QStringList lines = drive(
        {"click:Command1", "key:Grid1=81.5{F9}",
         "key:Grid1={DOWN}{DOWN}{DOWN}{DOWN}{LEFT}77{ENTER}", "key:Grid1={DOWN}{DOWN}{UP}5",
         "key:Grid1={RIGHT}{LEFT}{UP}{UP}{UP}{LEFT}{LEFT}12{F9}",
         // A click on the symbol lands on that row's price, on the expiry on the price of the
         // row above the one left.
         "click:Grid1(1,6)", "key:Grid1=9{F9}", "click:Grid1(2,3)", "key:Grid1=4{F9}",
         "dump:Grid1", "click:Command3",
         "sql:select count(*) from sysadm.codailyprice where closprice<>0"});
    QStringList prices;  // the price column of the grid's rows that list a contract
    for (const QString& line : lines)
        if (line.startsWith("ROW\t") && line.count('\t') == 7 && line.section('\t', 1, 1) != "")
            prices << line.section('\t', 3, 3);
    ASSERT_EQ(prices.size(), 6) << lines.join('\n').toStdString();
    EXPECT_EQ(prices, (QStringList{"12.0000", "0.0000", "0.0000", "77.0000", "4.0000", "9.0000"}))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count("MESSAGE\tMessage\tClosing Rates Successfully Updated!"), 4);
    EXPECT_TRUE(lines.contains("ROW\t4")) << lines.join('\n').toStdString();
}

TEST_F(RefreshDriveTest, CountdownRunsTheRefreshAndPauseHoldsIt) {
    // Three seconds to the refresh; the rate is there, so no window is raised but the alert.
    db().exec("UPDATE SYSADM.PARAMETER SET REFTIME=0.05");
    db().exec("DELETE FROM SYSADM.EXPALERT");
    db().exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXPIRYDATE, "
        "EXCHANGE, CLOSPRICE) VALUES (?, 'FUTCUREURINR29JAN2030', 0, 'FX', '2030-01-29', 'NSE', "
        "90)",
        {QDate::currentDate().toString(Qt::ISODate)});
    const QStringList lines =
        drive({"get:Label14", "wait:3600", "get:Label14",
               "sql:select par_code from sysadm.partymst where par_code='NEWC'", "click:Command4",
               "get:Command4", "wait:1500", "get:Label14", "click:Command4", "get:Command4",
               "wait:1200", "get:Label14"});
    EXPECT_TRUE(lines.contains("VALUE\tLabel14\tData Refresh in: 3") ||
                lines.contains("VALUE\tLabel14\tNext Import will start in: 2"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("ROW\tNEWC")) << lines.join('\n').toStdString();
    const int paused = lines.indexOf("VALUE\tCommand4\tResume");
    ASSERT_GE(paused, 0);
    // Paused, the countdown stands; resumed, it goes on from there.
    const QString held = lines.value(paused + 1);
    EXPECT_TRUE(held.startsWith("VALUE\tLabel14\t")) << held.toStdString();
    EXPECT_EQ(lines.value(paused + 2), "VALUE\tCommand4\tPause");
    EXPECT_NE(lines.value(paused + 3), held);
}

TEST_F(RefreshDriveTest, ExpiryAlertDatesAreCheckedAsTypedAndSaved) {
    const QStringList lines =
        drive({"click:m_expalert", "caption", "click:Grid1(1,2)", "key:Grid1=251012{ENTER}",
               "set:Grid1(1,3)=31022012", "set:Grid1(1,1)=", "click:Command2", "dump:Grid2",
               "click:Command1", "sql:select expirydate from sysadm.expalert", "dump:Grid1"});
    EXPECT_TRUE(lines.contains("CAPTION\tExpiry Alert"));
    EXPECT_TRUE(lines.contains("MESSAGE\tValidate\tInvalid Date"));
    EXPECT_TRUE(lines.contains("MESSAGE\tMessage\tExpiry Saved Successfully"));
    // The saved list was shown on opening; "Show(F8)" lists its trade.
    EXPECT_TRUE(lines.contains("ROW\t7\tNEWC\tEURINR\t29-01-2030\t1000\t90\t"))
        << lines.join('\n').toStdString();
    const int saved = lines.indexOf("MESSAGE\tMessage\tExpiry Saved Successfully");
    EXPECT_EQ(lines.mid(saved + 1, 1), QStringList{"ROW\t2012-10-25"});
    EXPECT_EQ(lines.mid(saved + 3, 3), (QStringList{"ROW\t", "ROW\t25-10-2012", "ROW\t"}));
}

}  // namespace
}  // namespace tv
