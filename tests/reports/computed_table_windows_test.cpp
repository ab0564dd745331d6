// The computed-table report windows driven as the operator uses them.

#include <gtest/gtest.h>

#include <QFile>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"
#include "workbook_reader.h"

namespace tv {
namespace {

using testing::DriveRun;

// Each test gets a fresh TempInstall. Members are built before the constructor body runs, so the
// install already exists when schema check groups 1 to 3 are run against its database, before any
// test body starts.
class ComputedTableWindows : public ::testing::Test {
  protected:
    ComputedTableWindows() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    }

    Database& db() { return install.db(); }

    // Runs DRIVE_PROGRAM against this install's config file with the given steps. A non-zero exit
    // records a failure that prints every output line, but the result is still returned, so the
    // test's own checks run and report as well.
    DriveRun drive(const QStringList& steps) {
        const DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r;
    }

    testing::TempInstall install;
};

// The lines after the n-th HEADER line (from 0) up to the next non-ROW line.
QStringList gridAt(const QStringList& lines, int n) {
    QStringList rows;
    int seen = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // `seen` goes up only on HEADER lines, because `||` stops early on other lines, so it
        // equals n at the n-th header. For n = 1, the first header makes seen 0 and is skipped,
        // and the second makes it 1 and matches.
        if (!lines[i].startsWith("HEADER\t") || ++seen != n) continue;
        // Collects the consecutive ROW lines after the matched header. mid(4) drops the
        // four-character "ROW\t" prefix, leaving the tab-joined cells.
        for (int j = i + 1; j < lines.size() && lines[j].startsWith("ROW\t"); ++j)
            rows << lines[j].mid(4);
        // Only the first matching header is used. If there are fewer than n + 1 headers, the
        // result stays empty.
        break;
    }
    return rows;
}

// Keeps matching lines in their output order, so callers can compare them to ordered expectations
// or index into them.
QStringList linesStarting(const QStringList& lines, const QString& start) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(start)) out << l;
    return out;
}

// Ten tabs join eleven empty cells, one for each of the eleven columns in the net position grid's
// HEADER line.
const QString kEmpty11 = QString(10, '\t');

// Logs in through Text1, Text2 and Command2, then records the state of each main window menu item.
// It then opens each item's window, records its caption and clicks Command2 before moving to the
// next item, and ends with the caption shown after the last window is left.
TEST_F(ComputedTableWindows, MainWindowItemsOpenTheirWindowsModally) {
    const QStringList items = {"m_scripnetpos", "m_symbolwisemargin", "m_comp_margin", "m_drcrlist",
                               "m_turnover_detail"};
    QStringList steps = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};
    // All STATE steps run before any window is opened, so the expected STATE lines describe the
    // menu as it is right after login.
    for (const QString& item : items) steps << "state:" + item;
    for (const QString& item : items)
        steps << "click:" + item << "caption"
              << "click:Command2";
    steps << "caption";
    const DriveRun r = drive(steps);
    EXPECT_EQ(linesStarting(r.lines, "STATE"),
              (QStringList{"STATE\tm_scripnetpos\t1\t1", "STATE\tm_symbolwisemargin\t1\t1",
                           "STATE\tm_comp_margin\t1\t1", "STATE\tm_drcrlist\t1\t1",
                           "STATE\tm_turnover_detail\t1\t1"}));
    const QStringList captions = linesStarting(r.lines, "CAPTION");
    // Five window captions plus one final caption, taken after the last window is left.
    ASSERT_EQ(captions.size(), 6);
    EXPECT_EQ(captions.mid(0, 5),
              (QStringList{"CAPTION\tScripwise Net Position", "CAPTION\tSymbol/Clientwise Margin",
                           "CAPTION\tComparative Margin Sheet", "CAPTION\tDebtor/Creditor List",
                           "CAPTION\tTurnover Detail"}));
    // Only the start of the last caption is fixed, so the rest of the main window title can vary
    // without breaking the test.
    EXPECT_TRUE(captions[5].startsWith("CAPTION\tTERAVOLK"));
}

// Ten USDINR rows fill exactly the ten-row block, which tests the point where the totals row moves
// from row 11 to row 12. The lone EURINR row is reached later through the option type filter.
TEST_F(ComputedTableWindows, NetPositionTotalsRowFollowsTheInitialRows) {
    // Ten USDINR lines and one EURINR line.
    for (int i = 0; i < 10; ++i)
        db().exec(
            "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, SYMBOL, EXPIRYDATE, OPTIONTYPE, "
            "STRIKEPRICE, BFQTY, PURQTY, SALEQTY, LOTSIZE, MKTLOT, NET_VALUE, CLOSE_RATE, MTM) "
            "VALUES (?, 'NSE', 'USDINR', '2099-01-29', 'FX', 0, 1, 2000, 1000, 1000, 2, 10.5, "
            "82.25, 1.5)",
            {QString("C%1").arg(i)});
    // The expected CE row shows buy 3, which is PURQTY 3000 over LOTSIZE 1000. Its net value of -5
    // and MTM of 2 carry straight into the totals row.
    db().exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, "
        "BFQTY, PURQTY, SALEQTY, LOTSIZE, MKTLOT, NET_VALUE, CLOSE_RATE, MTM) VALUES "
        "('D1', 'MCX', 'EURINR', '2099-02-26', 'CE', 90.5, 0, 3000, 0, 1000, 3, -5, 1.5, 2)");

    // Steps in order: read the defaults, dump the empty grid, search a symbol with no rows, search
    // USDINR through F8, read one cell colour, filter by option CE with a six-digit expiry, then
    // type 31 February.
    const DriveRun r =
        drive({"open:ScripwiseNetPos", "get:Combo2", "get:Combo3", "dump:Grid1", "set:Combo1=XYZ",
               "click:Command1", "dump:Grid1", "set:Combo1=USDINR", "key:Text1={F8}", "dump:Grid1",
               "color:Grid1(1,12)", "set:Combo1=", "set:Combo3=CE", "key:Text2=260299{TAB}",
               "get:Text2", "click:Command1", "dump:Grid1", "key:Text2=310299{TAB}", "focus"});
    EXPECT_EQ(r.lines.mid(0, 3),
              (QStringList{"VALUE\tCombo2\tALL", "VALUE\tCombo3\tALL",
                           "HEADER\tClient\tContract\tOption Type\tStriekprice\tBF Qty\tBuy "
                           "Qty\tSale Qty\tNet Qty\tNet Value\tClos. Rate\tMTM"}));
    // Before any search the grid holds 22 rows, all with eleven empty cells.
    EXPECT_EQ(gridAt(r.lines, 0), QStringList(22, kEmpty11));

    // No row: 10 empty rows, the totals as row 11.
    const QString zeroTotal = "Total\t\t\t\t0\t0\t0\t0.00\t0.00\t0.0000\t0.00";
    // Fewer than ten matches are padded with empty rows up to ten, so the totals sit on row 11.
    // The closing rate total stays 0.0000 because it is not summed.
    EXPECT_EQ(gridAt(r.lines, 1), QStringList(10, kEmpty11) + QStringList{zeroTotal});

    // Exactly ten: one empty row, then the totals.
    const QStringList ten = gridAt(r.lines, 2);
    ASSERT_EQ(ten.size(), 12);
    // The expected buy and sale quantities are PURQTY and SALEQTY over LOTSIZE: 2000 / 1000 = 2
    // and 1000 / 1000 = 1. Net is 1 + 2 - 1 = 2.
    EXPECT_EQ(ten[0], "C0\tUSDINR(29-01-2099)\tFX\t0.00\t1\t2\t1\t2.00\t10.50\t82.2500\t1.50");
    EXPECT_EQ(ten[10], kEmpty11);
    // The expected totals are ten times each row: BF 10, buy 20, sale 10, net 20.00, value 105.00,
    // MTM 15.00. The closing rate stays 0.0000.
    EXPECT_EQ(ten[11], "Total\t\t\t\t10\t20\t10\t20.00\t105.00\t0.0000\t15.00");
    // Only one COLOR step ran, so the first COLOR line is that cell's, and its last field is the
    // value checked.
    EXPECT_EQ(linesStarting(r.lines, "COLOR").value(0).section('\t', -1), "1");

    // Option type and an expiry typed as six digits.
    EXPECT_EQ(linesStarting(r.lines, "VALUE\tText2").value(0), "VALUE\tText2\t26-02-2099");
    const QStringList ce = gridAt(r.lines, 3);
    // One matching row, nine padding rows and the totals make eleven.
    ASSERT_EQ(ce.size(), 11);
    EXPECT_EQ(ce[0], "D1\tEURINR(26-02-2099)\tCE\t90.50\t0\t3\t0\t3.00\t-5.00\t1.5000\t2.00");
    EXPECT_EQ(ce[10], "Total\t\t\t\t0\t3\t0\t3.00\t-5.00\t0.0000\t2.00");

    // A day February lacks is refused, the focus stays.
    EXPECT_GE(r.lines.indexOf("MESSAGE\tValidate\tInvalid Date"), 0);
    // After "Invalid Date", the first FOCUS line still names Text2, so the operator stays in the
    // expiry box.
    EXPECT_EQ(linesStarting(r.lines, "FOCUS").value(0), "FOCUS\tText2");
}

// Three buttons each fill their own grid. Command1 lists SYMBOLMARGIN rows, and Command3 and
// Command4 sum COTRNMAST units for the clients of the branch picked in Combo2.
TEST_F(ComputedTableWindows, SymbolMarginGridsFillFromTheirOwnButtons) {
    db().exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, BRANCHIND) VALUES ('A', 'B01'), ('B', 'B01')");
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('A', 'USDINR', 'NSE', 100, 5.5)");
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, "
        "TRADESTATUS, UNIT) VALUES ('A', 'USDINR', '2099-01-29', 0, 'FX', '13', 5), "
        "('A', 'USDINR', '2099-01-29', 0, 'FX', '11', 3), "
        "('B', 'USDINR', '2099-01-29', 0, 'FX', '11', -2)");
    const DriveRun r =
        drive({"open:SymbolClientMargin", "click:Command1", "dump:Grid1", "set:Combo2=B01",
               "click:Command3", "dump:Grid2", "click:Command4", "dump:Grid3"});
    const QStringList margins = gridAt(r.lines, 0);
    // A single margin row is padded to ten rows, with SPAN and MTMVALUE shown to two decimals.
    ASSERT_EQ(margins.size(), 10);
    EXPECT_EQ(margins[0], "USDINR\tA\t100.00\t5.50");
    // The branch's clients together: 5 + 3 - 2.
    EXPECT_EQ(gridAt(r.lines, 1).value(0), "\tUSDINR\t29-01-2099\t0\tFX\t5\t6");
    // The third grid gives the same branch total of 6 per symbol, without the contract columns.
    EXPECT_EQ(gridAt(r.lines, 2).value(0), "USDINR\t6");
}

// Client A's MCX margin is dated 26 January and B's is dated 27 January. Only B's 80 shows, on the
// date that Text2 holds.
TEST_F(ComputedTableWindows, ComparativeSheetTotalsItsColumnsAndExportsNumbers) {
    db().exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('A', 'ALPHA'), "
        "('B', 'BETA')");
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('A', 'USDINR', 'NSE', 100.13, 0), ('B', 'USDINR', 'MCX', 50, 0)");
    db().exec(
        "INSERT INTO SYSADM.FOMARGIN (WDATE, CLIENTCD, EXCHANGE, MARGIN) VALUES "
        "('2099-01-27', 'B', 'MCX', 80), ('2099-01-26', 'A', 'MCX', 1)");
    const QString workbook = install.settings().workFile("Comp_Margin.XLS");
    const DriveRun r = drive({"open:Comp_Margin", "get:Text2", "key:Text2={F8}", "dump:Grid1",
                              "dump:grid2", "click:Check1", "state:Text2", "state:Label1",
                              "click:Command3", "click:Check1", "state:Text2"});
    // Text2 starts at 27-01-2099, the later of the two FOMARGIN dates inserted.
    EXPECT_EQ(linesStarting(r.lines, "VALUE\tText2").value(0), "VALUE\tText2\t27-01-2099");
    const QStringList rows = gridAt(r.lines, 0);
    ASSERT_EQ(rows.size(), 16);
    // The difference is the third column minus the fourth plus the fifth minus the sixth. For A
    // that is 0 - 0 + 100.13 - 0 = 100.13. A's MCX margin of 1, dated the 26th, is not counted.
    EXPECT_EQ(rows[0], "A\tALPHA\t0.00\t0.00\t100.13\t0.00\t100.13");
    EXPECT_EQ(rows[1], "B\tBETA\t50.00\t80.00\t0.00\t0.00\t-30.00");
    // The total row sums each column: (50 - 80) + (100.13 - 0) = 70.13.
    EXPECT_EQ(gridAt(r.lines, 1), QStringList{"Total\t\t50.00\t80.00\t100.13\t0.00\t70.13"});
    // The first field of the Text2 STATE line changes from 0 to 1 between the first and the second
    // click on Check1.
    EXPECT_EQ(linesStarting(r.lines, "STATE"),
              (QStringList{"STATE\tText2\t0\t1", "STATE\tLabel1\t0\t1", "STATE\tText2\t1\t1"}));
    EXPECT_GE(r.lines.indexOf("MESSAGE\tMessage\tFile Exported Successfully"), 0);

    ASSERT_TRUE(QFile::exists(workbook)) << workbook.toStdString();
    // The export writes one sheet, named "Compare Margin", to Comp_Margin.XLS in the install's
    // work folder.
    EXPECT_EQ(WorkbookSheetNames(workbook), QStringList{"Compare Margin"});
    const WorkbookTable t = ReadWorkbookTable(workbook);
    EXPECT_EQ(t.headings.value(6), "Margin Difference");
    ASSERT_GE(t.rowCount(), 2);
    EXPECT_EQ(t.value(1, 0), QVariant("B"));
    // Amounts are exported as numeric cells, not text, so the spreadsheet can calculate with them.
    EXPECT_EQ(t.value(1, 3).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(t.value(1, 6).toDouble(), -30.0);
}

// Clients are grouped by branch, and a NULL branch is listed under HO. Each group has a branch
// heading row, its client rows and a subtotal row.
TEST_F(ComputedTableWindows, DebtorCreditorListColoursItsSections) {
    db().exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, BRANCHIND) VALUES "
        "('A', 'ALPHA', 'B01'), ('B', 'BETA', NULL)");
    db().exec(
        "INSERT INTO SYSADM.CLIENT_SUMM (CODE, MCX_DEPOSIT, NCDEX_DEPOSIT, MCX_MTM, NCDEX_MTM) "
        "VALUES ('A', 5000, 0, -7000, 0), ('B', 100, 0, 0, 0)");
    const DriveRun r =
        drive({"open:DRCRList", "dump:Grid1", "click:Command1", "dump:Grid1", "color:Grid1(1,1)",
               "color:Grid1(3,3)", "color:Grid1(1,4)", "color:Grid1(1,2)"});
    EXPECT_EQ(r.lines.value(0), "HEADER\tCode\tName\tDeposit\tP/L\tFinal Debit\tCredit");
    // Before Command1 the grid already holds 18 empty rows, and the filled grid keeps that size.
    EXPECT_EQ(gridAt(r.lines, 0).size(), 18);
    const QStringList rows = gridAt(r.lines, 1);
    ASSERT_EQ(rows.size(), 18);
    // A's deposit of 5000 and P/L of -7000 net to -2000, shown as a final debit of 2000.00 with
    // credit 0.00. B's 100 + 0 goes to credit.
    EXPECT_EQ(rows.mid(0, 7),
              (QStringList{"Branch\tB01\t\t\t\t", "A\tALPHA\t5000.00\t-7000.00\t2000.00\t0.00",
                           "\t\t5000.00\t-7000.00\t2000.00\t0.00", "Branch\tHO\t\t\t\t",
                           "B\tBETA\t100.00\t0.00\t0.00\t100.00", "\t\t100.00\t0.00\t0.00\t100.00",
                           "\t\t\t\t\t"}));
    const QStringList colours = linesStarting(r.lines, "COLOR");
    // One COLOR line is recorded for each of the four color steps, in step order.
    ASSERT_EQ(colours.size(), 4);
    // Blue text on the first header and the subtotals, the later header bold.
    EXPECT_EQ(colours[0].section('\t', 5, 6), "#0000ff\t0");
    EXPECT_EQ(colours[1].section('\t', 5, 6), "#0000ff\t0");
    EXPECT_EQ(colours[2].section('\t', 6, 6), "1");
    EXPECT_NE(colours[2].section('\t', 5, 5), "#0000ff");
    EXPECT_NE(colours[3].section('\t', 5, 5), "#0000ff");
}

// Trade status 11 rows count and the status 13 row does not. Each quantity is taken as its
// absolute value: 20 × 6.25 + 10 × 6.5 = 125 + 65 = 190.
TEST_F(ComputedTableWindows, TurnoverListsEachClient) {
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, TRADESTATUS, TRN_QTY, TRADEPRICE, MULTIPLIER) "
        "VALUES ('A', '11', 20, 6.25, 1), ('A', '11', -10, 6.5, 1), ('A', '13', 5, 1, 1)");
    const DriveRun r = drive({"open:Turnover_Detail", "click:Command1", "dump:Grid1"});
    const QStringList rows = gridAt(r.lines, 0);
    // The single client's row is padded to ten grid rows.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0], "A\t190.00");
}

}  // namespace
}  // namespace tv
