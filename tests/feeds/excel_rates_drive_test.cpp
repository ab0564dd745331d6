// The Excel market-watch import, its workbook's attachment and the broadcast rates as the
// headless driver reaches them.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(ExcelRatesDriveTest, SheetAndBroadcastRatesThroughTheDriver) {
    testing::TempInstall install;
    const QString xls = QStringLiteral(TEST_SOURCE_DIR "/data/market_watch.xls");
    const QString missing = QDir(install.root()).filePath("missing.xls");
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"sql:UPDATE SYSADM.PARAMETER SET MCXRATE_NEW='Y', RATEFILE='" + missing + "'",
         "call:InitRateExcel", "call:RateImport_NOW 12-12-2026 " + xls + " BSE",
         "sql:SELECT CONTNAME, STRIKEPRICE, OPTIONTYPE, CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE"
         " EXCHANGE='BSE' AND WDATE='2026-12-12' ORDER BY ROWID LIMIT 3",
         "sql:INSERT INTO SYSADM.SECUMCURR (TOKEN, INSTRUMENT, SYMBH, EXPDATE, STRIKE, CALLPUT,"
         " RATE, LTIME, TRNDATE) VALUES (1, 'FUTCUR', 'USDINR    ', '2013-09-26', 0, 'XX', 61.75,"
         " 0, '" +
             today + " 09:00:00')",
         "call:RateImport_BR MCX",
         "sql:SELECT CONTNAME, OPTIONTYPE, CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='MCX'",
         "call:GetLastclosTime_MCXSX", "call:GetLastclosTime_NSE"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    ASSERT_EQ(r.lines.size(), 10) << r.lines.join('\n').toStdString();
    EXPECT_TRUE(
        r.lines[0].startsWith("MESSAGE\tError\tThe market-watch workbook could not be "
                              "attached. "))
        << r.lines[0].toStdString();
    EXPECT_EQ(r.lines.mid(1), (QStringList{
                                  "RESULT\t",
                                  "RESULT\t",
                                  "ROW\tFUTCURUSDINR26DEC2026\t0\tFX\t83.25",
                                  "ROW\tFUTIRD10YGS726DEC2026\t0\tFX\t101.5",
                                  "ROW\tOPTCURUSDINR26DEC2026\t84\tCE\t.75",
                                  "RESULT\t",
                                  "ROW\tFUTCURUSDINR26SEP2013\tFX\t61.75",
                                  "RESULT\t01-01-1970 00:00:00",
                                  "RESULT\t",
                              }));
}

// Start-up attaches the rate workbook when "MCX Rate(New)" is on; the refresh then takes the
// sheet's prices.
TEST(ExcelRatesDriveTest, StartUpAttachesTheWorkbookAndTheRefreshReadsIt) {
    const QStringList login = {"open:Main", "key:Text1=tester", "key:Text2=secret",
                               "click:Command2"};
    const QString xls = QStringLiteral(TEST_SOURCE_DIR "/data/market_watch.xls");
    for (const bool readable : {false, true}) {
        testing::TempInstall install;
        const QString file = readable ? xls : QDir(install.root()).filePath("missing.xls");
        const testing::DriveRun r = testing::RunDrive(
            DRIVE_PROGRAM, install.configFile(),
            QStringList{"sql:UPDATE SYSADM.PARAMETER SET MCXRATE_NEW='Y', RATEFILE='" + file +
                        "'"} +
                login +
                QStringList{"caption", "click:Command1",
                            "sql:SELECT COUNT(*) FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='NSE'"});
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        const QStringList errors = r.lines.filter("MESSAGE\tError\t");
        // Not attached: the error box once at start-up; the refresh passes over the save.
        EXPECT_EQ(errors.size(), readable ? 0 : 1) << r.lines.join('\n').toStdString();
        EXPECT_TRUE(r.lines.contains("CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)"))
            << r.lines.join('\n').toStdString();
        EXPECT_EQ(r.lines.last(), readable ? "ROW\t7" : "ROW\t0");
    }
}

// With "BroadCast Rate" on, a refresh takes the NSE and MCX prices from the token masters and
// shows the time of each master's latest rate of the day.
TEST(ExcelRatesDriveTest, BroadcastRefreshTakesTheMastersRatesAndShowsTheirTimes) {
    testing::TempInstall install;
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString insert =
        "sql:INSERT INTO SYSADM.%1 (TOKEN, INSTRUMENT, %2, EXPDATE, STRIKE, CALLPUT, RATE, LTIME,"
        " TRNDATE) VALUES (1, 'FUTCUR', 'USDINR    ', '2013-09-26', 0, '%3', %4, %5, '" +
        today + " 09:00:00')";
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"sql:UPDATE SYSADM.PARAMETER SET BR_RATE='Y', NCDEXENABLE='Y'",
         insert.arg("SECUCDS", "SYMBC", "FX", "61.5", "3600"),
         insert.arg("SECUMCURR", "SYMBH", "XX", "61.75", "7200"), "open:Main", "key:Text1=tester",
         "key:Text2=secret", "click:Command2", "click:Command1",
         "sql:SELECT EXCHANGE, CONTNAME, OPTIONTYPE, CLOSPRICE FROM SYSADM.CODAILYPRICE"
         " ORDER BY EXCHANGE",
         "get:Text25", "get:Text16"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    ASSERT_GE(r.lines.size(), 4) << r.lines.join('\n').toStdString();
    EXPECT_EQ(
        r.lines.mid(r.lines.size() - 4),
        (QStringList{"ROW\tMCX\tFUTCURUSDINR26SEP2013\tFX\t61.75",
                     "ROW\tNSE\tFUTCURUSDINR26SEP2013\tFX\t61.5",
                     "VALUE\tText25\t01-01-1980 01:00:00", "VALUE\tText16\t01-01-1970 02:00:00"}))
        << r.lines.join('\n').toStdString();
}

}  // namespace
}  // namespace tv
