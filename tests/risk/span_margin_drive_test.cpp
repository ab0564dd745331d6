// The SPAN routines over stored net positions and risk parameters, called through
// teravolk-drive as the refresh calls them.

#include <gtest/gtest.h>

#include "drive_run.h"
#include "span_margin_data.h"
#include "temp_install.h"

namespace tv {
namespace {

// Each test gets a fresh install from TempInstall, filled by this constructor with the same
// scenario values the pure SPAN tests use, so the drive results can be traced the same way.
class SpanMarginDriveTest : public ::testing::Test {
  protected:
    // Client A also holds a January long on MCX, where no risk parameters are stored, which is why
    // its MCX margin comes out 0.
    SpanMarginDriveTest() {
        // Long 2 lots of January, short 1 lot of February; a closed option marked long-only.
        db().exec(
            "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, NET_QTY, LOTSIZE, MULTIPLIER, "
            "CLIENTCODE_OLD) VALUES "
            "('A', 'NSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 2000, 1000, 1, NULL), "
            "('A', 'NSE', 'FUTCUR', 'USDINR', '2011-02-24', 'FX', 0, -1000, 1000, 1, NULL), "
            "('A', 'MCX', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 2000, 1000, 1, NULL), "
            // B holds the same on BSE, in a 2000-unit contract whose lot NETPOS does not carry.
            "('B', 'BSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 4000, NULL, 1, NULL), "
            "('B', 'BSE', 'FUTCUR', 'USDINR', '2011-02-24', 'FX', 0, -2000, NULL, 1, NULL), "
            "('C', 'NSE', 'OPTCUR', 'USDINR', '2011-01-27', 'CE', 45, 5000, 1000, 1, '*'), "
            "('D', 'NSE', 'OPTCUR', 'USDINR', '2011-01-27', 'CE', 45, 5000, 1000, 1, NULL)");
        // Market lots for B's BSE contracts only: B's NETPOS rows carry no LOTSIZE, so its 4000
        // and -2000 units count here as 2 long lots and 1 short lot.
        db().exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
            "CONTNAME, MKTLOT, COMULTIPLIER) VALUES "
            "('BSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FUTCURUSDINR27JAN2011', 2000, 1), "
            "('BSE', 'FUTCUR', 'USDINR', '2011-02-24', 'FUTCURUSDINR24FEB2011', 2000, 1)");
        // Six NSE rows: a 'C' futures price row, risk arrays for January (50, -50, 120) and
        // February (55, -55, 125), a January 45 call at premium 0.25 and delta 0.5 with scenario
        // 100, the short-option rate 30 in an 'S' row, and the calendar-spread rate 150.
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, INDEXTYPE, "
            "INSTRUMENT_TYPE, EXPDATE, STRIKEPRICE, CALLPUTFLAG, PRICE, DELTA, PARA01, "
            "PARA02, PARA03, SPREADVAL) VALUES "
            "('NSE', 'USDINR', 'FUT', 'C', '2011-01-27', 0, NULL, 45.5, 1, 0, 0, 0, 0), "
            "('NSE', 'USDINR', 'FUT', NULL, '2011-01-27', 0, NULL, 0, 1, 50, -50, 120, 0), "
            "('NSE', 'USDINR', 'FUT', NULL, '2011-02-24', 0, NULL, 0, 1, 55, -55, 125, 0), "
            "('NSE', 'USDINR', 'OPT', NULL, '2011-01-27', 45, 'C', 0.25, 0.5, 100, 0, 0, "
            "0), "
            "('NSE', 'USDINR', 'OPT', 'S', NULL, NULL, 'P', 0, NULL, 0, 0, 0, 30), "
            "('NSE', 'USDINR', 'OPT', NULL, NULL, 0, 'P', 0, 0, 0, 0, 0, 150)");
        // Only PARA01 to PARA03 are inserted; the two-digit padding turns 4 to 16 into PARA04 to
        // PARA16, so every row ends up with all sixteen scenarios as numbers, the later ones zero.
        for (int i = 4; i <= 16; ++i)
            db().exec(QString("UPDATE SYSTEM.CUREPCAT$_PARAM_FILE SET PARA%1 = 0")
                          .arg(i, 2, 10, QChar('0')));
        // Copies every row once, giving twelve.
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE SELECT * FROM "
            "SYSTEM.CUREPCAT$_PARAM_FILE");
        // The rows past the sixth are moved to BSE, so BSE carries the same parameters as NSE;
        // that is why B's BSE figures match A's NSE figures.
        db().exec("UPDATE SYSTEM.CUREPCAT$_PARAM_FILE SET EXCHANGE = 'BSE' WHERE rowid > 6");
        // Only A is in the client master; C and D hold long options, so the short-option minimum
        // does not come into their figures.
        db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('A', 'Client A')");
    }

    Database& db() { return install.db(); }

    // Runs the drive program on the steps against this install's configuration and returns its
    // output lines; a non-zero exit fails the test and names the steps.
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString();
        return r.lines;
    }

    testing::TempInstall install;
};

// Traced for A: scenario sums 2x50-55 = 45, -100+55 = -45, 240-125 = 115, so scan 115, NOV 0,
// spread min(2, 1) x 150 = 150, margin 265. With January as near expiry it is scanned alone, 240 +
// 55 = 295, and no spread is left. D: 5 lots x 100 = 500 scan, NOV 5000 x 0.25 = 1250, margin 500
// - 1250 = -750.
TEST_F(SpanMarginDriveTest, TheFourRoutinesAsTheRefreshCallsThem) {
    EXPECT_EQ(drive({"call:SpanMargin_CURR A USDINR 10-01-2011 \"\" NSE",
                     "call:scan_CURR A USDINR 10-01-2011 \"\" NSE",
                     "call:NOV_CURR A USDINR 10-01-2011 NSE",
                     "call:INTRA_CURR A USDINR 10-01-2011 \"\" NSE",
                     "call:SpanMargin_CURR A USDINR 10-01-2011 27-01-2011 NSE",
                     // Only February's short lot is left from 28 January on; nothing at all on MCX.
                     "call:SpanMargin_CURR A USDINR 28-01-2011 \"\" NSE",
                     "call:SpanMargin_CURR A USDINR 10-01-2011 \"\" MCX",
                     // Lots in the contract's 2000 units give B the figures of A.
                     "call:SpanMargin_CURR B USDINR 10-01-2011 \"\" BSE",
                     // A long-only option counts nowhere; an unmarked one lowers the margin.
                     "call:SpanMargin_CURR C USDINR 10-01-2011 \"\" NSE",
                     "call:SpanMargin_CURR D USDINR 10-01-2011 \"\" NSE",
                     "call:NOV_CURR D USDINR 10-01-2011 NSE"}),
              (QStringList{"RESULT\t265", "RESULT\t115", "RESULT\t0", "RESULT\t150", "RESULT\t295",
                           "RESULT\t55", "RESULT\t0", "RESULT\t265", "RESULT\t0", "RESULT\t-750",
                           "RESULT\t1250"}));
}

// A date that cannot be read gives a MESSAGE line marked Error followed by an empty RESULT, so the
// two failing calls give two lines each and the scan one, five in all.
TEST_F(SpanMarginDriveTest, DatesThatAreNoDatesAreShownAsErrors) {
    const QStringList lines = drive({"call:SpanMargin_CURR A USDINR 31-02-2011 \"\" NSE",
                                     "call:INTRA_CURR A USDINR 10-01-2011 xx NSE",
                                     "call:scan_CURR A USDINR 10-01-2011 xx NSE"});
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("MESSAGE\tError\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("31-02-2011"));
    EXPECT_EQ(lines[1], "RESULT\t");
    EXPECT_TRUE(lines[2].startsWith("MESSAGE\tError\t")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "RESULT\t");
    // The scan compares the near expiry as text and does not fail.
    EXPECT_EQ(lines[4], "RESULT\t115");
}

// One margin per client, symbol and exchange held in NETPOS: A on NSE and MCX, B on BSE, C and D
// on NSE, five keys; the loop checks each against a single SpanMargin_CURR call with the same
// dates.
TEST_F(SpanMarginDriveTest, AllClientsInOnePassGiveWhatEachCallGives) {
    const auto margins = SpanMarginsForAll(db(), "10-01-2011", "");
    EXPECT_EQ(margins.size(), 5);
    EXPECT_DOUBLE_EQ(margins.value({"B", "USDINR", "BSE"}), 265);
    for (auto it = margins.begin(); it != margins.end(); ++it)
        EXPECT_DOUBLE_EQ(it.value(), SpanMargin_CURR(db(), it.key().client, it.key().symbol,
                                                     "10-01-2011", "", it.key().exchange))
            << it.key().client.toStdString();
    EXPECT_DOUBLE_EQ(margins.value({"A", "USDINR", "NSE"}), 265);
}

}  // namespace
}  // namespace tv
