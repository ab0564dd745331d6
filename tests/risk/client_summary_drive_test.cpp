// A full refresh through teravolk-drive, as the operator runs "Show" on the main window: the
// client summary in the client grid, its totals, the segment summary and the margin-exceeded
// panel.

#include <gtest/gtest.h>

#include <QDate>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

const QStringList kLogin = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};

class ClientSummaryDriveTest : public ::testing::Test {
  protected:
    ClientSummaryDriveTest() {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Two clients long one EURINR future each, priced 1 rupee above their trades.
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (TRADENO, CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, "
            "SYMBOL, EXPIRYDATE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, TRADEPRICE, "
            "TRADE_DATE, TRADESTATUS, MULTIPLIER) VALUES "
            "(1, 'C1', 'NSE', 'FUTCUR', 'EURINR', '2030-01-29', 'FUTCUREURINR29JAN2030', 'FX', 0, "
            " 1000, 90, ?, '11', 1), "
            "(2, 'C2', 'NSE', 'FUTCUR', 'EURINR', '2030-01-29', 'FUTCUREURINR29JAN2030', 'FX', 0, "
            " 3000, 90, ?, '11', 1)",
            {today, today});
        db().exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER, SYMBOL, "
            "EXPIRYDATE, INSTRUMENT_TYPE) VALUES ('NSE', 'FUTCUREURINR29JAN2030', 1000, 1, "
            "'EURINR', '2030-01-29', 'FUTCUR')");
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, "
            "EXPIRYDATE, EXCHANGE, CLOSPRICE) VALUES (?, 'FUTCUREURINR29JAN2030', 0, 'FX', "
            "'2030-01-29', 'NSE', 91)",
            {today});
        // The SPAN parameters' price of the future, and a 10 % MTM-value margin; C1's deposit is
        // small, C2's large, C3 has a deposit only.
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, INDEXTYPE, "
            "INSTRUMENT_TYPE, EXPDATE, PRICE) VALUES ('NSE', 'EURINR', 'FUT', 'C', '2030-01-29', "
            "91)");
        db().exec(
            "INSERT INTO SYSADM.COMTMPER (INSTRUMENT, MTMVALPER, TYPE) VALUES ('EURINR', 10, "
            "NULL)");
        db().exec(
            "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, CREDIT, DEBIT) VALUES "
            "('C1', 'NSE', 9000, 0), ('C2', 'NSE', 1000000, 0), ('C3', 'NSE', 500, 0)");
        db().exec(
            "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, LIMIT_PER) VALUES "
            "('C1', 'Client One', 50), ('C2', 'Client Two', 50), ('C3', 'Client Three', 50)");
    }

    Database& db() { return install.db(); }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r =
            testing::RunDrive(DRIVE_PROGRAM, install.configFile(), kLogin + steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }

    static int indexStarting(const QStringList& lines, const QString& prefix, int from = 0) {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix)) return i;
        return -1;
    }

    // The ROW lines after line `from`.
    static QStringList section(const QStringList& lines, int from) {
        QStringList out;
        for (int i = from + 1; i < lines.size() && lines[i].startsWith("ROW\t"); ++i)
            out << lines[i];
        return out;
    }

    testing::TempInstall install;
};

TEST_F(ClientSummaryDriveTest, ShowFillsTheClientGridTotalsSegmentsAndThePanel) {
    const QStringList lines = drive(
        {"click:Command1",
         "sql:SELECT CODE, NCDEX_DEPOSIT, NCDEX_MARGIN, NCDEX_MTM, TOTAL_MTM "
         "FROM SYSADM.CLIENT_SUMM ORDER BY CODE",
         "dump:Grid1", "dump:Grid4", "dump:Grid9", "dump:grid11", "state:Frame1", "dump:Grid10"});
    const QString all = lines.join('\n');
    // "Active Clients Only" is ticked at start: the deposit-only client is left out.
    // C1: MTM 1000, margin 10 % of 91000; C2: MTM 3000, margin 27300.
    EXPECT_TRUE(lines.contains("ROW\tC1\t9000\t9100\t1000\t1000")) << all.toStdString();
    EXPECT_TRUE(lines.contains("ROW\tC2\t1000000\t27300\t3000\t3000")) << all.toStdString();
    EXPECT_FALSE(all.contains("ROW\tC3")) << all.toStdString();

    const int grid1 = indexStarting(lines, "HEADER\tCODE\t");
    ASSERT_GE(grid1, 0) << all.toStdString();
    const QStringList rows = section(lines, grid1);
    ASSERT_EQ(rows.size(), 75) << all.toStdString();
    // Total MTM ascending; columns in the column model's order: code, MCX deposit, margin and
    // MTM, NSE deposit, margin and MTM, ...
    const QStringList first = rows[0].split('\t');
    EXPECT_EQ(first.mid(1, 8), (QStringList{"C1", "0", "0", "0", "9000", "9100", "1000", "0"}));
    EXPECT_EQ(rows[1].split('\t').value(1), "C2");
    EXPECT_EQ(rows[2], QString("ROW") + QString("\t").repeated(first.size() - 1));

    // Totals in lakhs: NSE deposit 10,09,000, margin 36,400, MTM 4,000.
    const int totals = indexStarting(lines, "ROW\tTOTALS :", grid1);
    ASSERT_GE(totals, 0) << all.toStdString();
    const QStringList total = lines[totals].split('\t');
    EXPECT_EQ(total.mid(5, 3), (QStringList{"10.09", "0.36", "0.04"})) << all.toStdString();

    // The NSE segment: margin 0.364 lakh, futures MTM 4000, SPAN 0 and exposure 36400.
    EXPECT_TRUE(lines.contains("ROW\tNSESX\t0.00\tSave\t0.36\t\t4000\t0.00\t0\t36400"))
        << all.toStdString();
    EXPECT_TRUE(lines.contains("ROW\t4000.00\t0.00")) << all.toStdString();

    // C1 uses 9100 of 10000 (deposit plus profit): 91 % over a limit of 50.
    EXPECT_TRUE(lines.contains("STATE\tFrame1\t1\t1")) << all.toStdString();
    EXPECT_TRUE(lines.contains("ROW\tC1\tClient One\t10000.00\t9100.00\t50.00\t91.00"))
        << all.toStdString();
    EXPECT_FALSE(all.contains("ROW\tC2\tClient Two")) << all.toStdString();
}

TEST_F(ClientSummaryDriveTest, SavedDataOnlyShowsTheStoredSummaryAgain) {
    // The positions go after the first refresh: the saved-data refresh computes nothing, so the
    // stored summary comes back while the segment figures read the tables as they stand.
    const QStringList lines =
        drive({"click:Command1", "sql:DELETE FROM SYSADM.NETPOS", "set:Check3=1", "click:Command1",
               "sql:SELECT CODE, NCDEX_MTM FROM SYSADM.CLIENT_SUMM ORDER BY CODE", "dump:Grid1",
               "dump:Grid9"});
    const QString all = lines.join('\n');
    const int stored = lines.indexOf("ROW\tC1\t1000");
    ASSERT_GE(stored, 0) << all.toStdString();
    EXPECT_EQ(lines.value(stored + 1), "ROW\tC2\t3000");
    const int grid1 = indexStarting(lines, "HEADER\tCODE\t", stored);
    ASSERT_GE(grid1, 0) << all.toStdString();
    EXPECT_TRUE(lines.value(grid1 + 1).startsWith("ROW\tC1\t0\t0\t0\t9000\t9100\t1000\t"))
        << all.toStdString();
    EXPECT_TRUE(lines.contains("ROW\tNSESX\t0.00\tSave\t0.36\t\t0\t0.00\t0\t36400"))
        << all.toStdString();
}

}  // namespace
}  // namespace tv
