// The trade-table report windows driven as the operator uses them.

#include <gtest/gtest.h>

#include <QDate>

#include "drive_run.h"
#include "temp_install.h"
#include "trade_table_fixture.h"

namespace tv {
namespace {

using testing::DriveRun;

// Opens Main, types the user into Text1 and the password into Text2, then clicks Command2. Each
// step names its action before the colon.
const QStringList kLogin = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};

class TradeTableWindows : public ::testing::Test {
  protected:
    // The fixture day is today: the working date the program starts with.
    TradeTableWindows() { testing::AddTradeTableDay(install.db(), QDate::currentDate()); }

    // Runs the driver program on this install's configuration with the steps. It returns the exit
    // code and the printed lines.
    DriveRun drive(const QStringList& steps) {
        return testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
    }

    testing::TempInstall install;
};

// The ROW lines of a dump: the grid's filled rows and the count of empty ones.
struct Dump {
    // Each filled row's cells after the "ROW" tag, tab-separated.
    QStringList filled;
    int empty = 0;
};
// Skips lines from `from` until the first ROW line, then stops at the first other line. This reads
// one grid's block, so a HEADER index can be passed. A row counts as empty when its cells are only
// tabs: "ROW\t\t\t" leaves "\t\t", two tabs in two characters.
Dump rowsOf(const QStringList& lines, int from = 0) {
    Dump d;
    for (int i = from; i < lines.size(); ++i) {
        if (!lines[i].startsWith("ROW\t")) {
            if (!d.filled.isEmpty() || d.empty) break;
            continue;
        }
        const QString cells = lines[i].mid(4);
        if (cells.count('\t') == cells.size())
            ++d.empty;
        else
            d.filled << cells;
    }
    return d;
}

// Returns the first index at or after `from` whose line starts with the prefix, or -1.
int indexOf(const QStringList& lines, const QString& start, int from = 0) {
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].startsWith(start)) return i;
    return -1;
}

// The main window's Command3 opens a window with the caption "Detailed Net Position" whose grid
// holds the option premium per client.
TEST_F(TradeTableWindows, MainWindowItemsOpenTheirWindows) {
    const DriveRun r = drive(kLogin + QStringList{
                                          "state:m_netpos",
                                          "state:m_tradedetail",
                                          "click:m_netpos",
                                          "caption",
                                          "get:Combo1",
                                          "click:Command2",
                                          "click:m_tradedetail",
                                          "caption",
                                          "key:Text1={ESC}",
                                          "caption",
                                          "click:Command3",
                                          "caption",
                                          "dump:Grid1",
                                      });
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(
        r.lines.mid(0, 8),
        (QStringList{"STATE\tm_netpos\t1\t1", "STATE\tm_tradedetail\t1\t1",
                     "CAPTION\tDetailed Net Position", "VALUE\tCombo1\tALL",
                     "CAPTION\tTrade Details - Client/Scripwise",
                     "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)",
                     "CAPTION\tDetailed Net Position", "HEADER\tCLIENT CODE\tOPT_TODAY\tOPT_ALL"}));
    // optpos lists as it loads.
    Dump d = rowsOf(r.lines, 8);
    // Compared sorted, since the rows come in the order the list loads them. The values match
    // OptionPremium.
    d.filled.sort();
    EXPECT_EQ(d.filled, (QStringList{"C1\t-400\t-400", "C2\t-500\t-500", "C4\t0\t-600"}));
    // The grid pads the three filled rows with 12 blank ones.
    EXPECT_EQ(d.empty, 12);
}

TEST_F(TradeTableWindows, NetPositionListsOnShowAndOnTheOpenOnlySwitch) {
    const DriveRun r = drive({"open:conetpos", "set:Text1=C5", "key:Text1={F8}", "dump:Grid1",
                              "click:Command1", "dump:Grid1", "click:Check1", "dump:Grid1",
                              "set:Check1=0", "set:Check3=1", "click:Command1", "dump:Grid1"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.value(0),
              "HEADER\tExch.\tCode\tInstrument Type\tSymbol\tExpiry Date\tBF Qty\tBuy Qty\tBuy "
              "Value\tSale Qty\tSale Value\tNet Qty\tNet Value\tClose Rate\tMTM\tOpt Obli");
    // The three later headers come from Command1, from the open-only switch, and from the summary
    // switch with Command1.
    const int shown = indexOf(r.lines, "HEADER", 1);
    const int openOnly = indexOf(r.lines, "HEADER", shown + 1);
    const int summary = indexOf(r.lines, "HEADER", openOnly + 1);
    // A missing third header stops the test before the dumps are read.
    ASSERT_GT(summary, 0);
    // F8 is not bound here.
    EXPECT_EQ(rowsOf(r.lines, 1).filled, QStringList{});
    // The grid is shown with 15 blank rows before anything is listed.
    EXPECT_EQ(rowsOf(r.lines, 1).empty, 15);
    EXPECT_EQ(rowsOf(r.lines, shown).filled,
              QStringList{"NSE\tC5\tFUTCUR\tEURINR0FX\t29-01-2099\t0\t1000\t90000\t1000\t90500\t0\t"
                          "500\t0\t500\t0"});
    EXPECT_EQ(rowsOf(r.lines, shown).empty, 14);
    EXPECT_EQ(rowsOf(r.lines, openOnly).filled, QStringList{});
    // The summary row for one contract carries the same sums under FO, with symbol and expiry
    // blank.
    EXPECT_EQ(rowsOf(r.lines, summary).filled,
              QStringList{"NSE\tC5\tFO\t\t\t0\t1000\t90000\t1000\t90500\t0\t500\t0\t500\t0"});
}

TEST_F(TradeTableWindows, TradeDetailsShowsOnF8FromAnyBox) {
    const DriveRun r = drive(
        {"open:TradeBook", "get:Combo4", "set:Combo3=PE", "key:Text6=1.25{F8}", "dump:Grid1"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    // Combo4 starts empty.
    EXPECT_EQ(r.lines.value(0), "VALUE\tCombo4\t");
    const Dump d = rowsOf(r.lines);
    // Prices are shown as ".5", without a leading zero.
    EXPECT_EQ(d.filled, QStringList{"C2\tCLIENT C2\tNSE\t[JPYINR][29JAN2099][PE][1.25]\t\t11\t1\t"
                                    ".5\t.5\t9303\t09:59:59\t303\t10:00:01\tU3\t\tJ\tc2"});
    EXPECT_EQ(d.empty, 19);
}

TEST_F(TradeTableWindows, TradeBookListsAgainAsItsBoxesAreLeft) {
    const DriveRun r =
        drive({"open:TradeInfo", "set:Combo1=NSE", "set:Text1=C1", "set:Text2=USDINR",
               "call:ShowTrade", "dump:Grid1", "key:Text5=ce{TAB}", "get:Text5", "dump:Grid1",
               "key:Text4=80{TAB}", "dump:Grid1", "click:Check1", "get:Text2", "dump:Grid1"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    // Lists the trade numbers (second cell) of the grid block after `header`, sorted.
    auto tradeNos = [&](int header) {
        QStringList nos;
        for (const QString& row : rowsOf(r.lines, header).filled) nos << row.section('\t', 1, 1);
        nos.sort();
        return nos;
    };
    const int first = indexOf(r.lines, "HEADER");
    ASSERT_GE(first, 0);
    EXPECT_EQ(tradeNos(first), (QStringList{"", "100", "101", "102", "103", "104"}));
    EXPECT_EQ(rowsOf(r.lines, first).empty, 5);
    // Typed "ce" reads back as "CE".
    const int upper = indexOf(r.lines, "VALUE\tText5");
    EXPECT_EQ(r.lines.value(upper), "VALUE\tText5\tCE");
    EXPECT_EQ(tradeNos(upper + 1), (QStringList{"103", "104"}));
    // Searching from upper + 2 passes the dump that followed the option type and finds the one
    // after the strike.
    const int strike = indexOf(r.lines, "HEADER", upper + 2);
    EXPECT_EQ(tradeNos(strike), (QStringList{"104"}));
    // "All Trades" clears the symbol: the NSE option trades of every symbol at strike 80.
    const int all = indexOf(r.lines, "VALUE\tText2");
    EXPECT_EQ(r.lines.value(all), "VALUE\tText2\t");
    EXPECT_EQ(tradeNos(all + 1), (QStringList{"104"}));
}

TEST_F(TradeTableWindows, TradeBookRefusesAnExpiryThatIsNoDate) {
    const DriveRun r =
        drive({"open:TradeInfo", "set:Combo1=NSE", "set:Text1=C1", "set:Text2=EURINR",
               "call:ShowTrade", "key:Text3=31022099{TAB}", "focus", "get:Text3", "dump:Grid1"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_GE(indexOf(r.lines, "MESSAGE\tValidate\tInvalid Date"), 0);
    EXPECT_EQ(r.lines.value(indexOf(r.lines, "FOCUS")), "FOCUS\tText3");
    // The box keeps the invalid text and the focus, and the list keeps the two EURINR trades.
    EXPECT_EQ(r.lines.value(indexOf(r.lines, "VALUE")), "VALUE\tText3\t31022099");
    // The list stays as it was.
    EXPECT_EQ(rowsOf(r.lines, indexOf(r.lines, "HEADER")).filled.size(), 2);
}

}  // namespace
}  // namespace tv
