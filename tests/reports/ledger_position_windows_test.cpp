// The deposit report, the open-position drill-down, the MTM summary and the client position
// detail, driven as the operator uses them.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "drive_run.h"
#include "ledger_position_fixture.h"
#include "temp_install.h"

namespace tv {
namespace {

using testing::AddTrade;
using testing::DriveRun;

// Trade and ledger day for every test here. The open-position test enters the same day as
// 15-01-2099 in its date picker, and kExpiry prints as 29-01-2099 in the grids.
const QDate kDay(2099, 1, 15);
const QDate kExpiry(2099, 1, 29);

// Each test gets its own temporary install. drive() runs the drive program against that install's
// configuration, so rows written through db() before the call are what the windows read.
class LedgerPositionWindows : public ::testing::Test {
  protected:
    DriveRun drive(const QStringList& steps) {
        return testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
    }
    Database& db() { return install.db(); }
    testing::TempInstall install;
};

// The lines from the n-th line starting with `start` on, up to the next line that is no ROW.
QStringList block(const QStringList& lines, const QString& start, int n = 1) {
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        // Because of short-circuit evaluation, n counts down only on lines that start with
        // `start`. So n = 2 skips the first match and takes the second, and if fewer than n lines
        // match, the result is empty.
        if (!lines[i].startsWith(start) || --n > 0) continue;
        out << lines[i];
        // The block ends at the first line not starting with "ROW\t", so a following HEADER, VALUE
        // or MESSAGE line is never taken in.
        for (int j = i + 1; j < lines.size() && lines[j].startsWith("ROW\t"); ++j) out << lines[j];
        break;
    }
    return out;
}

TEST_F(LedgerPositionWindows, DepositReportShowsOnF8AndFromItsMenu) {
    // The second amount counts against the first: A1 nets to 100 − 30.25 = 69.75, B1 nets to zero,
    // and C1 has only the 12 side, giving −12.00.
    testing::AddLedger(db(), "A1", kDay, 100, 30.25);
    testing::AddLedger(db(), "B1", kDay, 5, 5);
    testing::AddLedger(db(), "C1", kDay, {}, 12);
    // F8 and the m_show menu item both run the report for the code in Text2. Command1 with the box
    // cleared lists every code.
    const DriveRun r =
        drive({"open:DepositRep", "caption", "set:Text2=A1", "key:Text2={F8}", "dump:Grid1",
               "get:Label1", "set:Text2=B1", "click:m_show", "dump:Grid1",
               "set:Text2=", "click:Command1", "dump:Grid1", "key:Text2={ESC}", "caption"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.value(0), "CAPTION\tDeposit Report");
    EXPECT_EQ(block(r.lines, "HEADER", 1), (QStringList{"HEADER\tCode\tBal", "ROW\tA1\t69.75"}));
    EXPECT_EQ(r.lines.value(3),
              "VALUE\tLabel1\tAs On " + QDate::currentDate().toString("dd-MM-yyyy"));
    // B1 nets to exactly zero, so its block is the header alone: zero balances are left out.
    EXPECT_EQ(block(r.lines, "HEADER", 2), (QStringList{"HEADER\tCode\tBal"}));
    // With no code, A1 and C1 show, and B1 again does not.
    EXPECT_EQ(block(r.lines, "HEADER", 3),
              (QStringList{"HEADER\tCode\tBal", "ROW\tA1\t69.75", "ROW\tC1\t-12.00"}));
}

TEST_F(LedgerPositionWindows, OpenPositionsDrillDownFromSymbolToClientToUserId) {
    const char* fo = "FOTRNMAST";
    // At the symbol level only the BF rows of clients other than the house count: 5 − 2 = 3. U7's
    // status-11 trade and the HOUSE trade are left out, and EURINR nets 3 − 3 = 0 and does not
    // appear.
    AddTrade(db(), fo, kDay, {"C1", "USDINR", kExpiry, "BF", 5, 80, "U1"});
    AddTrade(db(), fo, kDay, {"C2", "USDINR", kExpiry, "BF", -2, 80, "U2"});
    AddTrade(db(), fo, kDay, {"C2", "USDINR", kExpiry, "11", 6, 80, "U7"});
    AddTrade(db(), fo, kDay, {"C1", "EURINR", kExpiry, "BF", 3, 90, "U1"});
    AddTrade(db(), fo, kDay, {"C2", "EURINR", kExpiry, "BF", -3, 90, "U2"});
    AddTrade(db(), fo, kDay, {"HOUSE", "USDINR", kExpiry, "BF", 100, 80, "U9"});
    // HOUSE's quantity of 100 never shows at any level once it is set through SetHouseCodes.
    testing::SetHouseCodes(db(), "HOUSE", "HOUSE");
    // Grid clicks are given as (column,row). (2,1) lies off the drill column, (1,1) opens the
    // clicked symbol's clients, (1,2) opens the user ids from C2's row, and the last (1,1) lands
    // at the lowest level.
    const DriveRun r =
        drive({"open:Open_Pos", "caption", "set:DTPicker1=15-01-2099", "click:Command2",
               "dump:Grid1", "click:Grid1(2,1)", "dump:Grid1", "click:Grid1(1,1)", "dump:Grid1",
               "click:Grid1(1,2)", "dump:Grid1", "click:Grid1(1,1)", "dump:Grid1"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.value(0), "CAPTION\tOpen Position Only");
    const QStringList symbols = {"HEADER\tSymbol\tExpiry Date\tQty", "ROW\tUSDINR\t29-01-2099\t3"};
    EXPECT_EQ(block(r.lines, "HEADER", 1), symbols);
    EXPECT_EQ(block(r.lines, "HEADER", 2), symbols);  // a click off column 1 does nothing
    EXPECT_EQ(
        block(r.lines, "HEADER", 3),
        (QStringList{"HEADER\tclient Code\tUser ID\tSymbol\tExpiry Date\tQty",
                     "ROW\tC1\tU1\tUSDINR\t29-01-2099\t5", "ROW\tC2\tU2\tUSDINR\t29-01-2099\t-2"}));
    // From C2's row: the user ids of every client and status.
    const QStringList users = {"HEADER\tUser ID\tSymbol\tExpiry Date\tQty",
                               "ROW\tU1\tUSDINR\t29-01-2099\t5", "ROW\tU2\tUSDINR\t29-01-2099\t-2",
                               "ROW\tU7\tUSDINR\t29-01-2099\t6"};
    // Unlike the client level, this level takes in U7's status-11 trade of 6, yet still has no
    // HOUSE row.
    EXPECT_EQ(block(r.lines, "HEADER", 4), users);
    EXPECT_EQ(block(r.lines, "HEADER", 5), users);  // no level below the user ids
}

TEST_F(LedgerPositionWindows, MtmSummaryImportsTheWorkbookAndBandsEachClient) {
    const char* fo = "FOTRNMAST";
    struct Client {
        const char* code;
        double qty, price;
        QVariant credit;
    };
    // At a closing price of 82: losses of 80, 60, 1 and 80 and a profit of 2.
    const Client clients[] = {{"C1", 10, 90, 100},
                              {"C2", 10, 88, 100},
                              {"C3", 1, 83, {}},
                              {"C4", 1, 80, 100},
                              {"C5", 10, 90, 99}};
    for (const Client& c : clients) {
        AddTrade(db(), fo, kDay, {c.code, "USDINR", kExpiry, "11", c.qty, c.price});
        // A null credit skips the ledger row altogether.
        if (!c.credit.isNull()) testing::AddLedger(db(), c.code, kDay, c.credit, {});
    }
    QTemporaryDir dir;
    const QString book = dir.filePath("prices.xlsx");
    ASSERT_TRUE(testing::WritePriceBook(
        book, {{"FUTCUR USDINR 29JAN2099", "82"}, {"OPTCUR USDINR 29JAN2099", "1"}}));

    // Command2 is clicked before any file is chosen, which gives the missing-file message. The
    // queued file answer is then taken up by Command1, after which Text1 holds the book path, and
    // after F9 Text2 reads 1.
    QStringList steps = {"open:MTMSumm",        "caption",
                         "dump:Grid1",          "click:Command2",
                         "set:DTP1=15-01-2099", "answer:file=" + book,
                         "click:Command1",      "get:Text1",
                         "key:Text1={F9}",      "get:Text2",
                         "dump:Grid1"};
    // Colours are read from column 2, the MTM column, for rows 1 to 5 in client order.
    for (int row = 1; row <= 5; ++row) steps << QString("color:Grid1(2,%1)").arg(row);
    // Runs an import of a file that does not exist through the call step, then shows the grid
    // again to check that the earlier prices still apply.
    steps << "call:excelimport 15-01-2099 " + dir.filePath("gone.xlsx") << "click:m_show"
          << "dump:Grid1";
    const DriveRun r = drive(steps);
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.value(0), "CAPTION\tMTM Summary");
    EXPECT_EQ(block(r.lines, "HEADER", 1).size(), 11);  // ten empty rows at load
    EXPECT_TRUE(r.lines.contains("MESSAGE\tValidate\tImport File is Missing!"));
    EXPECT_TRUE(r.lines.contains("VALUE\tText1\t" + book));
    EXPECT_TRUE(r.lines.contains("VALUE\tText2\t1"));
    const QStringList shown = {"HEADER\tCode\tMTM\tBalance", "ROW\tC1\t-80.00\t100.00",
                               "ROW\tC2\t-60.00\t100.00",    "ROW\tC3\t-1.00\t0.00",
                               "ROW\tC4\t2.00\t100.00",      "ROW\tC5\t-80.00\t99.00"};
    EXPECT_EQ(block(r.lines, "HEADER", 2), shown);
    // C1 and C5 both lose 80 but differ in balance, 100 against 99, and get different colours.
    // C2's loss and C4's profit share one colour, as do C3 and C5.
    EXPECT_EQ(r.lines.filter("COLOR\t"), (QStringList{"COLOR\tGrid1\t2\t1\t#0000ff\t#ffffff\t0",
                                                      "COLOR\tGrid1\t2\t2\t#008080\t#ffffff\t0",
                                                      "COLOR\tGrid1\t2\t3\t#c04000\t#ffffff\t0",
                                                      "COLOR\tGrid1\t2\t4\t#008080\t#ffffff\t0",
                                                      "COLOR\tGrid1\t2\t5\t#c04000\t#ffffff\t0"}));
    // A workbook that cannot be read is named, and the prices stay.
    const QStringList errors = r.lines.filter("MESSAGE\tError\t");
    // There is exactly one Error message, because the earlier missing-file case is reported as
    // Validate, not Error.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("gone.xlsx"));
    EXPECT_EQ(block(r.lines, "HEADER", 3), shown);
}

TEST_F(LedgerPositionWindows, TheStepAfterImportSeesTheWholeImport) {
    // The import lets the event loop run after every row; the next step waits for its end.
    QTemporaryDir dir;
    const QString book = dir.filePath("prices.xlsx");
    // There are three futures rows, so a step that ran before the import finished would see Text2
    // or the table count below 3.
    ASSERT_TRUE(testing::WritePriceBook(book, {{"FUTCUR USDINR 29JAN2099", "82"},
                                               {"FUTCUR EURINR 29JAN2099", "90"},
                                               {"FUTCUR GBPINR 29JAN2099", "100"}}));
    const DriveRun r =
        drive({"open:MTMSumm", "set:DTP1=15-01-2099", "set:Text1=" + book, "click:Command2",
               "get:Text2", "sql:SELECT COUNT(*) FROM SYSADM.FODAILYPRICE"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    // Only the get and sql steps print, so any message raised by the import would show up here as
    // an extra line.
    EXPECT_EQ(r.lines, (QStringList{"VALUE\tText2\t3", "ROW\t3"}));
}

TEST_F(LedgerPositionWindows, ClientDetailGrowsItsGridsAndExportsThePosition) {
    const char* symbols[] = {"AUDINR", "CADINR", "CHFINR", "EURINR", "GBPINR", "JPYINR", "USDINR"};
    for (const char* s : symbols) {
        // Each symbol gets one buy of qty 1 at 10 and a margin row of SPAN 100 and MTM 5, so every
        // margin total is 105.00.
        AddTrade(db(), "COTRNMAST", kDay, {"C1", s, kExpiry, "11", 1, 10});
        db().exec(
            "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, SPAN, MTMVALUE) VALUES "
            "('C1', ?, 100, 5)",
            {s});
    }
    const QString today = QDate::currentDate().toString("dd-MM-yyyy");
    // The working date is today: the positions are dated so.
    db().exec("UPDATE SYSADM.COTRNMAST SET TRADE_DATE = ?", {isoDateText(QDate::currentDate())});
    // Removes any report left from an earlier run, so the file read below is the one Command7
    // writes.
    QFile::remove(install.settings().workFile("report.txt"));

    const DriveRun r = drive({"call:ShowClientDetail C1", "caption", "get:Label4", "get:Label8",
                              "dump:Grid2", "dump:Grid3", "click:Command7"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.value(0), "CAPTION\tClient Position & Margin Detail");
    EXPECT_EQ(r.lines.value(1), "VALUE\tLabel4\t Client Position: C1");
    EXPECT_EQ(r.lines.value(2), "VALUE\tLabel8\tClient's Symbol Wise Margin: C1");
    const QStringList positions = block(r.lines, "HEADER", 1);
    ASSERT_EQ(positions.size(), 10);  // seven positions, two empty rows
    EXPECT_EQ(positions[0],
              "HEADER\tSymbol\tExpiry Date\tStrike Price\tOption Type\tBF Qty\tBuy Qty\tSale "
              "Qty\tNet Qty\tNet Value\tClos. Rate\tMTM");
    // With no closing price the rate is 0.00, so MTM is 1 × (0 − 10) = −10.00 for each symbol.
    // Seven symbols give the −70.00 total in the exported file.
    EXPECT_EQ(positions[1], "ROW\tAUDINR\t29-01-2099\t\tFX\t0\t1\t0\t1\t10.00\t0.00\t-10.00");
    EXPECT_EQ(positions[8].count('\t'), 11);
    // Row 8 is the first empty row: eleven tabs, with every cell after ROW blank.
    EXPECT_EQ(positions[8].section('\t', 1), QString(10, '\t'));
    const QStringList margins = block(r.lines, "HEADER", 2);
    ASSERT_EQ(margins.size(), 9);  // seven symbols, one empty row
    EXPECT_EQ(margins[0], "HEADER\tSymbol\tSPAN\tMTM\tTotal");
    // USDINR comes last among the seven symbols, at index 7, just before the one empty row.
    EXPECT_EQ(margins[7], "ROW\tUSDINR\t100.00\t5.00\t105.00");
    EXPECT_EQ(margins[8], "ROW\t\t\t\t");

    const QString report = install.settings().workFile("report.txt");
    EXPECT_TRUE(r.lines.contains("MESSAGE\tMessage\tClient Net Position Exported to " + report));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Each symbol, with a space on both sides, must appear on exactly one line of the export.
    for (const char* s : symbols) EXPECT_EQ(lines.filter(QString(" %1 ").arg(s)).size(), 1) << s;
    EXPECT_TRUE(lines.filter("Total MTM").value(0).endsWith("-70.00"));
    // The second line of the export carries today's date, which matches the working date set
    // above.
    EXPECT_TRUE(lines.value(1).contains(today));
}

}  // namespace
}  // namespace tv
