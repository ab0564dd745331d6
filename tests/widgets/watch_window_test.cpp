// The watch window: its countdown and the refresh it runs, the watch grid with its sort,
// colours and totals, and the client drill-down of its lower half.

#include "watch_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

// Each test gets a temporary installation with seeded tables, a scripted interaction and one watch
// window whose timer and refresh cycle the test drives itself.
class WatchWindowTest : public ::testing::Test {
  protected:
    // Three clients in groups G1 and G2 get summaries; only A has span and live margin rows, and
    // only B has net positions: two USDINR futures on opposite sides at two expiries, and one
    // EURINR future.
    WatchWindowTest() {
        Database& db = install.db();
        db.exec(
            "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES "
            "('A', 'Alpha', 'G1'), ('B', 'Beta', 'G2'), ('C', 'Charlie', 'G2')");
        db.exec(
            "INSERT INTO SYSADM.CLIENT_SUMM (CODE, TOTAL_MTM, TOTAL_DEPOSIT) VALUES "
            "('A', 10, 250), ('B', -20, 50), ('C', 0, 0)");
        db.exec("INSERT INTO SYSADM.CLIENTSUMM_PD (CODE, SPAN) VALUES ('A', 100)");
        db.exec("INSERT INTO SYSADM.LIVEMARGIN (CLIENTCD, SPAN, MTMVALUE) VALUES ('A', 120, 30)");
        db.exec(
            "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
            "OPTIONTYPE, STRIKEPRICE, BFQTY, PURQTY, PUR_VALUE, SALEQTY, SALE_VALUE, NET_QTY, "
            "NET_VALUE, MKTLOT, LOTSIZE, AVGRATE, CLOSE_RATE, MTM) VALUES "
            "('B', 'NSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 0, 10000, 821000, 0, 0, "
            " 10000, 821000, 10, 1000, 82.1, 82.2, 1000), "
            "('B', 'NSE', 'FUTCUR', 'USDINR', '2011-02-24', 'FX', 0, 0, 0, 0, 10000, 824500, "
            " -10000, -824500, -10, 1000, 82.45, 82.5, -500), "
            "('B', 'MCX', 'FUTCUR', 'EURINR', '2011-01-27', 'FX', 0, 2, 3000, 270000, 1000, "
            " 90000, 4000, 180000, 4, 1000, 90, 90.5, 2000)");
        window.Timer1->stop();  // ticks are driven by the tests
        // The refresh cycle only counts its runs; duringCycle lets a test act in the middle of
        // one, as ticks arriving from the event loop would.
        window.refreshCycle = [this] {
            ++cycles;
            if (duringCycle) duringCycle();
        };
        // Setting otherCycleRunning makes the window see a main-window cycle under way.
        window.refreshRunning = [this] { return otherCycleRunning; };
    }

    // Grid::text takes the column first, then the row.
    QStringList rowTexts(Grid& g, int row, int cols) {
        QStringList out;
        for (int c = 1; c <= cols; ++c) out << g.text(c, row);
        return out;
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    // Built before the constructor body runs, so before the rows are inserted: it starts over
    // empty tables, while a window built inside a test sees the seeded data.
    WatchWindow window{ctx};
    int cycles = 0;
    bool otherCycleRunning = false;
    std::function<void()> duringCycle;
};

TEST_F(WatchWindowTest, OpensEmptyWithItsDefaults) {
    EXPECT_EQ(window.windowTitle(), "WATCH WINDOW");
    WatchWindow fresh{ctx};  // loaded over the client master of the fixture
    EXPECT_EQ(fresh.Combo1->currentText(), "ALL");
    EXPECT_EQ(fresh.Combo1->count(), 3);  // G1, G2, then ALL
    EXPECT_EQ(fresh.Combo1->itemText(0), "G1");
    // The fresh window's timer runs; only the fixture's window was stopped.
    EXPECT_TRUE(fresh.Timer1->isActive());
    EXPECT_EQ(window.Combo3->currentText(), "1");
    EXPECT_EQ(window.Combo4->currentText(), "Asc");
    EXPECT_EQ(window.Grid1->maxRows(), 15);
    EXPECT_TRUE(window.Grid1->text(1, 1).isEmpty());
    EXPECT_EQ(window.Grid4->headerRowHeight(), 0);
    EXPECT_EQ(window.Grid7->headerRowHeight(), 0);
    EXPECT_TRUE(window.Grid8->isHidden());
    EXPECT_FALSE(window.Check5->isEnabled());
    EXPECT_EQ(window.countdown(), 60);
}

// Counting down from 60: the first tick shows 59, 58 more reach 1, and the 60th reaches 0, runs
// the cycle and sets the count to 30; 29 ticks then leave it at 1 and the 30th runs the second
// cycle.
TEST_F(WatchWindowTest, CountdownRefreshesAfterSixtyThenEveryThirtySeconds) {
    window.Timer1_Timer();
    EXPECT_EQ(window.Label1->text(), "Data will be refresh in 59 Seconds ");
    for (int i = 0; i < 58; ++i) window.Timer1_Timer();
    EXPECT_EQ(cycles, 0);
    EXPECT_TRUE(window.Grid1->text(1, 1).isEmpty());
    window.Timer1_Timer();  // the 60th tick
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(window.Grid1->text(1, 1), "A");  // re-queried after the cycle
    EXPECT_EQ(window.Label1->text(), "Data will be refresh in 0 Seconds ");
    EXPECT_EQ(window.countdown(), 30);
    for (int i = 0; i < 29; ++i) window.Timer1_Timer();
    EXPECT_EQ(cycles, 1);
    window.Timer1_Timer();
    EXPECT_EQ(cycles, 2);
}

// 59 ticks leave the count at 1; the 60th takes it to 0 and starts the cycle, during which three
// more ticks take it to -1, -2 and -3 without starting another, and the count is set to 30 once
// the cycle ends.
TEST_F(WatchWindowTest, TicksDuringTheCycleStartNoSecondOne) {
    for (int i = 0; i < 59; ++i) window.Timer1_Timer();
    // The cycle yields to the event loop: three ticks arrive while it runs.
    duringCycle = [this] {
        for (int i = 0; i < 3; ++i) window.Timer1_Timer();
    };
    window.Timer1_Timer();
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(window.Label1->text(), "Data will be refresh in -3 Seconds ");
    EXPECT_EQ(window.countdown(), 30);
}

// The cycle that the timer's own tick at 0 started lets the event loop run: the timer ticks on
// there and takes the count below zero, and no second cycle starts.
TEST_F(WatchWindowTest, TheTimersTicksGoOnBelowZeroDuringTheCycleItStarted) {
    for (int i = 0; i < 59; ++i) window.Timer1_Timer();
    QString during;
    duringCycle = [this, &during] {
        // Inside the cycle, events run until a real tick has taken the count below zero, for at
        // most 10 seconds.
        const QDeadlineTimer deadline(10000);
        while (window.countdown() >= 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        during = window.Label1->text();
        // No tick is left to come after the cycle.
        window.Timer1->stop();
        // Posted meta-call events for the window are delivered now, inside the cycle, rather than
        // after it.
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
    };
    // Real ticks every millisecond from here: the loop below runs the event loop until the count
    // is back at 30, or 20 seconds pass.
    window.Timer1->setInterval(1);
    window.Timer1->start();
    const QDeadlineTimer deadline(20000);
    while (window.countdown() != 30 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(cycles, 1);
    EXPECT_TRUE(during.startsWith("Data will be refresh in -")) << during.toStdString();
    EXPECT_EQ(window.Grid1->text(1, 1), "A");
    EXPECT_EQ(window.countdown(), 30);
}

TEST_F(WatchWindowTest, AMainWindowCycleUnderWayIsWaitedFor) {
    // 59 ticks leave the count at 1; while another cycle is under way the next two ticks run no
    // cycle and the grid stays unfilled.
    for (int i = 0; i < 59; ++i) window.Timer1_Timer();
    otherCycleRunning = true;
    window.Timer1_Timer();
    window.Timer1_Timer();
    EXPECT_EQ(cycles, 0);
    EXPECT_TRUE(window.Grid1->text(1, 1).isEmpty());  // not from half-built tables
    otherCycleRunning = false;
    // Once the other cycle ends, the next tick fills the grid from the tables and restarts the
    // count at 30, yet runs no cycle of this window's own.
    window.Timer1_Timer();
    EXPECT_EQ(cycles, 0);
    EXPECT_EQ(window.Grid1->text(1, 1), "A");
    EXPECT_EQ(window.countdown(), 30);
}

TEST_F(WatchWindowTest, ShowAndStopLeaveTheCountAlone) {
    for (int i = 0; i < 43; ++i) window.Timer1_Timer();  // 17 left
    // Command2 fills the grid at once, without a cycle and without touching the count.
    window.Command2->click();
    EXPECT_EQ(window.Grid1->text(1, 1), "A");
    EXPECT_EQ(cycles, 0);
    window.Command3->click();  // the fixture stopped it: on again
    EXPECT_TRUE(window.Timer1->isActive());
    window.Command3->click();
    EXPECT_FALSE(window.Timer1->isActive());
    // The 17 left drop to 16: neither button reset the count.
    window.Timer1_Timer();
    EXPECT_EQ(window.Label1->text(), "Data will be refresh in 16 Seconds ");
}

TEST_F(WatchWindowTest, ShowDataSortsColoursAndTotals) {
    // Combo3 picks column 10, the deposit, to sort by, and Combo4 the direction.
    window.Combo3->setCurrentText("10");
    window.Combo4->setCurrentText("Desc");
    window.Show_Data();
    Grid& g = *window.Grid1;
    EXPECT_EQ(g.maxRows(), 15);  // three clients, twelve empty rows
    // By deposit, largest first.
    EXPECT_EQ(rowTexts(g, 1, 11), (QStringList{"A", "Alpha", "G1", "100.00", "-50.00", "150.00",
                                               "0.00", "10.00", "10.00", "250.00", "260.00"}));
    EXPECT_EQ(g.text(1, 2), "B");
    EXPECT_EQ(g.text(12, 2), "24");  // 10 + 10 + 4 open lots
    EXPECT_EQ(g.text(1, 3), "C");
    EXPECT_TRUE(g.text(1, 4).isEmpty());
    // Column 10 carries its own back colour down to the empty row 15, while column 9 keeps the
    // colour of the other cells.
    EXPECT_EQ(g.cellBackColor(1, 1), QColor(230, 244, 251));
    EXPECT_EQ(g.cellBackColor(10, 15), QColor(215, 215, 255));
    EXPECT_EQ(g.cellBackColor(9, 15), QColor(230, 244, 251));
    // Plain sums from column 4 on; the label cell stays.
    EXPECT_EQ(window.Grid4->text(1, 1), "TOTALS");
    // Deposits 250 + 50 + 0 make 300.00; MTM 10 - 20 + 0 makes -10.00.
    EXPECT_EQ(window.Grid4->text(10, 1), "300.00");
    EXPECT_EQ(window.Grid4->text(8, 1), "-10.00");
    // The short-selling list: B's short future.
    EXPECT_EQ(rowTexts(*window.Grid3, 1, 5), (QStringList{"NSE", "B", "Beta", "USDINR", "-10"}));
    EXPECT_EQ(window.Grid3->maxRows(), 8);
    EXPECT_TRUE(window.Grid3->userSort());

    // Group G2 leaves B and C; sorting by column 1 with an empty direction lists them by code.
    window.Combo1->setCurrentText("G2");
    window.Combo3->setCurrentText("1");
    window.Combo4->setCurrentText("");
    window.Show_Data();
    EXPECT_EQ(g.text(1, 1), "B");
    EXPECT_EQ(g.text(1, 2), "C");
    EXPECT_TRUE(g.text(1, 3).isEmpty());
}

TEST_F(WatchWindowTest, AClientCodeShowsItsPositionTotalsAndSpread) {
    window.Show_Data();
    const QString spreadBefore = window.Grid8->text(1, 1);
    window.Grid1->clickCell(1, 0);  // the head row
    EXPECT_EQ(window.Label7->text(), "Client Position");

    window.Grid1->clickCell(1, 2);  // B
    EXPECT_EQ(window.Label7->text(), "B : Net Position ");
    // By symbol and expiry: EURINR, then USDINR's two expiries.
    EXPECT_EQ(rowTexts(*window.Grid6, 1, 10),
              (QStringList{"MCX", "EURINR", "27-01-11", "FX", "0.00", "2", "3.00", "1.00", "4",
                           "180000.00"}));
    EXPECT_EQ(window.Grid6->text(2, 3), "USDINR");
    EXPECT_EQ(window.Grid6->text(3, 3), "24-02-11");
    EXPECT_EQ(window.Grid6->maxRows(), 8);
    // Totals leave the rates out.
    EXPECT_EQ(window.Grid7->text(7, 1), "13.00");
    EXPECT_EQ(window.Grid7->text(10, 1), "176500.00");
    EXPECT_TRUE(window.Grid7->text(11, 1).isEmpty());
    EXPECT_TRUE(window.Grid7->text(12, 1).isEmpty());
    EXPECT_EQ(window.Grid7->text(13, 1), "2500.00");
    // The spread difference is filled though hidden; EURINR is held on one side only.
    ASSERT_EQ(window.Grid8->maxRows(), 2);
    // The rows may come in either order; 0.35 is 82.45 - 82.1 in average rate, -0.30 is 82.2 -
    // 82.5 in close rate, and 500.00 is 1000 - 500 in MTM.
    for (int r = 1; r <= 2; ++r)
        if (window.Grid8->text(1, r) == "USDINR")
            EXPECT_EQ(rowTexts(*window.Grid8, r, 4),
                      (QStringList{"USDINR", "0.35", "-0.30", "500.00"}));
        else
            EXPECT_EQ(rowTexts(*window.Grid8, r, 4), (QStringList{"EURINR", "", "", "2000.00"}));
    Q_UNUSED(spreadBefore);

    // The name column only recomputes the totals.
    window.Grid7->setText(13, 1, "x");
    window.Grid1->clickCell(2, 1);
    EXPECT_EQ(window.Label7->text(), "B : Net Position ");
    EXPECT_EQ(window.Grid7->text(13, 1), "2500.00");

    // Scrip summarized: one row per exchange and symbol.
    window.Check1->setChecked(true);
    window.Grid1->clickCell(1, 2);
    EXPECT_EQ(rowTexts(*window.Grid6, 2, 13),
              (QStringList{"NSE", "USDINR", "", "", "0.00", "0", "10.00", "10.00", "0", "-3500.00",
                           "0.0000", "0.0000", "500.00"}));
}

TEST_F(WatchWindowTest, ShortSellingRowShowsThatSymbolOnly) {
    window.Show_Data();
    // Column 3 of Grid3 is the name, which opens nothing; column 4, the symbol, opens B's
    // positions in that symbol only, its two expiries in rows 1 and 2.
    window.Grid3->clickCell(3, 1);  // the name: nothing shown
    EXPECT_TRUE(window.Grid6->text(1, 1).isEmpty());
    window.Grid3->clickCell(4, 1);
    EXPECT_EQ(window.Label7->text(), "B : Net Position ");
    EXPECT_EQ(window.Grid6->text(2, 1), "USDINR");
    EXPECT_EQ(window.Grid6->text(2, 2), "USDINR");
    EXPECT_TRUE(window.Grid6->text(1, 3).isEmpty());
}

TEST_F(WatchWindowTest, SpreadDiffSwapsTheListAndTodaysTradesBox) {
    // Check3 swaps Grid3 for Grid8 and enables Check5; a second click swaps back, and clears and
    // disables Check5.
    window.Check3->click();
    EXPECT_FALSE(window.Grid8->isHidden());
    EXPECT_TRUE(window.Grid3->isHidden());
    EXPECT_TRUE(window.Check5->isEnabled());
    window.Check5->setChecked(true);
    window.Check3->click();
    EXPECT_TRUE(window.Grid8->isHidden());
    EXPECT_FALSE(window.Grid3->isHidden());
    EXPECT_FALSE(window.Check5->isChecked());
    EXPECT_FALSE(window.Check5->isEnabled());
}

}  // namespace
}  // namespace tv
