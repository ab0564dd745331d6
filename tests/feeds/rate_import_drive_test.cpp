// The rate imports as the headless driver reaches them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "database.h"
#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

// The log is named for 12 December, so only the call given 11-12-2026 is refused by its date.
TEST(RateImportDriveTest, ImportsTheLogOfTheDateGiven) {
    testing::TempInstall install;
    const QString file = QDir(install.root()).filePath("MW12DEC2026.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header starts with TimeOfLogging and is skipped; the one record stops at the price, its
    // 13th field, and the fields it leaves out load empty.
    f.write(
        "TimeOfLogging,Instrument\r\n"
        "15:29:59,FUTCUR,USDINR,26DEC2026,XX,XX,,,5,,,,83.25\r\n");
    f.close();

    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"call:RateImport_New 12-12-2026 " + file, "call:RateImport_NewMCX 11-12-2026 " + file,
         "call:RateImport_NewUSE 12-12-2026 " + file,
         "sql:SELECT WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE, CLOSPRICE FROM "
         "SYSADM.CODAILYPRICE ORDER BY EXCHANGE"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    // The refused call is the second one; the NSE member writes both the MCX and NSE rows, USE
    // cuts the symbol to USD, and "XX" reads as strike 0 and type FX.
    EXPECT_EQ(r.lines, (QStringList{
                           "RESULT\t",
                           "MESSAGE\tValidate\tFile Dosn't Belongs To Given Date",
                           "RESULT\t",
                           "RESULT\t",
                           "ROW\t2026-12-12\tFUTCURUSDINR26DEC2026\t0\tFX\tMCX\t83.25",
                           "ROW\t2026-12-12\tFUTCURUSDINR26DEC2026\t0\tFX\tNSE\t83.25",
                           "ROW\t2026-12-12\tFUTCURUSD26DEC2026\t0\tFX\tUSE\t83.25",
                       }));
}

}  // namespace
}  // namespace tv
