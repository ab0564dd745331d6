// The totals grids under the client, position and symbol-margin grids, and header sorting.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "settings.h"

namespace tv {
namespace {

// Members are built in the order written: the temporary directory before the settings file placed
// in it, and the context before the window built over it.
class MainWindowTotals : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    InstallationSettings settings{dir.filePath(QStringLiteral("teravolk.ini"))};
    ScriptedInteraction ui;
    AppContext ctx{settings, ui};
    MainWindow window{ctx};
};

// Column 3 sums 1234567.89 and 100000 to 1334567.89, which over 100000 is 13.3456789 and shows as
// 13.35; column 4 is 12500 over 100000.
TEST_F(MainWindowTotals, ClientTotalsInLakhsHalvesToEven) {
    Grid& g = *window.Grid1;
    g.setMaxCols(6);
    g.setMaxRows(2);
    // With columns 3 to 6 as text, the totals must read numbers out of strings such as "12ab" and
    // out of empty cells.
    g.setColumnType(3, CellType::Text);
    g.setColumnType(4, CellType::Text);
    g.setColumnType(5, CellType::Text);
    g.setColumnType(6, CellType::Text);
    g.setRowTexts(1, {"C1", "One", "1234567.89", "12500", "12ab", ""});
    g.setRowTexts(2, {"C2", "Two", "100000", "", "abc", ""});
    // Grid4 needs as many columns as Grid1 for the checks to read its column 6.
    window.Grid4->setMaxCols(6);
    window.ShowGridTotal();
    EXPECT_EQ(window.Grid4->text(3, 1), "13.35");
    EXPECT_EQ(window.Grid4->text(4, 1), "0.12");  // 0.125 lakh: the half goes to the even digit
    EXPECT_EQ(window.Grid4->text(5, 1), "0.00");  // "12ab" counts 12, "abc" nothing
    EXPECT_EQ(window.Grid4->text(6, 1), "0.00");
    EXPECT_EQ(window.Grid4->text(1, 1), "TOTALS :");  // the label column is left alone
}

TEST_F(MainWindowTotals, PositionTotalsLeaveTheAverageRateAlone) {
    Grid& g = *window.Grid2;
    g.setMaxRows(2);
    // Columns 6 to 14 hold 2 in row 1 and -3 in row 2, so each summed column comes to -1.
    for (int c = 6; c <= 14; ++c) {
        g.setText(c, 1, "2");
        g.setText(c, 2, "-3");
    }
    // A text set beforehand in column 12 shows whether that column is written at all.
    window.Grid5->setText(12, 1, "keep");
    window.ShowGridTotal_1();
    EXPECT_EQ(window.Grid5->value(8, 1), -1);
    EXPECT_EQ(window.Grid5->value(10, 1), -1);
    EXPECT_EQ(window.Grid5->text(12, 1), "keep");
    EXPECT_EQ(window.Grid5->value(14, 1), -1);
}

TEST_F(MainWindowTotals, SymbolMarginTotalsArePlainSums) {
    Grid& g = *window.Grid3;
    g.setMaxRows(2);
    g.setRowTexts(1, {"NSE", "USDINR", "1000.5", "200", "0", "1200.5"});
    g.setRowTexts(2, {"NSE", "EURINR", "500", "100", "50", "650"});
    window.ShowGridTotal_2();
    // 1000.5 plus 500 in column 3, and 1200.5 plus 650 in column 6.
    EXPECT_DOUBLE_EQ(window.Grid6->value(3, 1), 1500.5);
    EXPECT_DOUBLE_EQ(window.Grid6->value(6, 1), 1850.5);
    EXPECT_EQ(window.Grid6->text(1, 1), "TOTAL");
}

TEST_F(MainWindowTotals, HeaderSortingReordersRowsAndKeepsTotals) {
    Grid& g = *window.Grid1;
    g.setMaxCols(3);
    g.setMaxRows(3);
    g.setColumnType(3, CellType::Number, 0);
    g.setRowTexts(1, {"C2", "Zeta", "300"});
    g.setRowTexts(2, {"C1", "Alpha", "100"});
    g.setRowTexts(3, {"C3", "Mid", "200"});
    window.Grid4->setMaxCols(3);
    window.Grid_sort();
    EXPECT_TRUE(g.userSort());
    window.ShowGridTotal();
    // The amounts 300, 100 and 200 total 600 whatever their order, so the text taken here must
    // come back after the sort.
    const QString before = window.Grid4->text(3, 1);
    // Sorts by column 2, the names, ascending; cells are read as text(column, row).
    g.sortRows(2, Qt::AscendingOrder);
    // Each row moves whole: Alpha, Mid, Zeta with their codes and amounts.
    EXPECT_EQ(g.text(1, 1), "C1");
    EXPECT_EQ(g.text(3, 1), "100");
    EXPECT_EQ(g.text(1, 3), "C2");
    EXPECT_EQ(g.text(3, 3), "300");
    window.ShowGridTotal();
    EXPECT_EQ(window.Grid4->text(3, 1), before);
}

}  // namespace
}  // namespace tv
