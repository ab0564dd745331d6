// The main window as designed, before start-up touches it: what is hidden or ticked, the lists
// of the order boxes, the menu tree with its captions, and the heads and number cells of grids.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "settings.h"

namespace tv {
namespace {

class MainWindowLayout : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    InstallationSettings settings{dir.filePath(QStringLiteral("teravolk.ini"))};
    ScriptedInteraction ui;
    AppContext ctx{settings, ui};
    MainWindow window{ctx};

    QWidget* control(const char* name) {
        return window.findChild<QWidget*>(QString::fromUtf8(name));
    }
    Grid* grid(const char* name) { return window.findChild<Grid*>(QString::fromUtf8(name)); }
};

TEST_F(MainWindowLayout, DesignTimeVisibility) {
    // Hidden until start-up, a firm or the refresh shows them, or for good.
    for (const char* name : {"Frame1", "Command6", "Command7", "LBLSMS", "Check1", "Check14",
                             "Text1", "Label6", "Text6", "Label17"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(control(name), nullptr);
        EXPECT_FALSE(control(name)->isVisibleTo(&window));
    }
    // A few of their neighbours, so that hiding is not everything's fate.
    for (const char* name : {"Label14", "Check3", "Command3", "Command5", "Combo1", "SSTab1",
                             "Grid1", "Grid2", "Grid3", "Grid8", "Grid9", "grid11", "Label7"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(control(name), nullptr);
        EXPECT_TRUE(control(name)->isVisibleTo(&window));
    }
}

TEST_F(MainWindowLayout, DesignTimeChecksAndOrderBoxes) {
    EXPECT_TRUE(window.Check2->isChecked());
    for (QCheckBox* check : {window.Check1, window.Check3, window.Check4, window.Check5,
                             window.Check7, window.Check14}) {
        EXPECT_FALSE(check->isChecked()) << check->objectName().toStdString();
    }

    struct Case {
        QComboBox* combo;
        QStringList items;
        QString text;
    } cases[] = {
        {window.Combo1,
         {"TOTAL_MTM", "TOTAL_MARGIN", "ABS(DELTA)", "CODE", "MCX_MARGIN", "MCX_MTM",
          "NCDEX_MARGIN", "NCDEX_MTM"},
         "TOTAL_MTM"},
        {window.Combo2, {"ASC", "DESC"}, "ASC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo->objectName().toStdString());
        QStringList items;
        for (int i = 0; i < c.combo->count(); ++i) items << c.combo->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(c.combo->currentText(), c.text);
    }
}

TEST_F(MainWindowLayout, TabsTimersAndMarginPanel) {
    ASSERT_EQ(window.SSTab1->count(), 3);
    EXPECT_EQ(window.SSTab1->tabText(0), "Client Summary");
    EXPECT_EQ(window.SSTab1->tabText(1), "Live Rates");
    EXPECT_EQ(window.SSTab1->tabText(2), "Trade Details");
    EXPECT_TRUE(window.SSTab1->widget(0)->isAncestorOf(window.Grid4));
    EXPECT_TRUE(window.SSTab1->widget(1)->isAncestorOf(window.Text15));
    EXPECT_TRUE(window.SSTab1->widget(2)->isAncestorOf(window.Grid_Trade));

    for (QTimer* timer : {window.DataTimer, window.SMSTimer}) {
        EXPECT_EQ(timer->interval(), 1000);
        EXPECT_FALSE(timer->isActive());
    }

    for (QWidget* w : std::initializer_list<QWidget*>{window.Label11, window.Grid10,
                                                      window.Picture1, window.Command2})
        EXPECT_TRUE(window.Frame1->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_EQ(window.Picture1->toolTip(), "Export to Excel");
    EXPECT_EQ(window.Command2->text(), "Exit(Esc)");
}

TEST_F(MainWindowLayout, FitsCommonScreens) {
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    EXPECT_LE(least.width(), 1280);
    EXPECT_LE(least.height(), 690);  // 720 less the title bar
}

// The whole menu tree: parent, item, caption, in order.
struct MenuCase {
    const char* parent;
    const char* name;
    const char* caption;
};
const MenuCase kMenu[] = {
    {"", "m_start", "Start"},
    {"", "m_master", "&Master"},
    {"m_master", "m_clientmaster", "Client Master"},
    {"m_master", "m_parameters", "Parameters"},
    {"m_master", "m_cruser", "UserID Maintenance"},
    {"m_master", "m_Expomgn", "Exposure Margin % Entry/Edit"},
    {"m_master", "expchng", "Expiry Date Change"},
    {"m_master", "m_marginbenmst", "Symbol Master(Margin Benefit)"},
    {"m_master", "stcd", "Store Today's Closing Data"},
    {"m_master", "m_smsmenu", "SMS Gateway Setting"},
    {"", "m_process", "&Process"},
    {"m_process", "m_daystart", "Day Start"},
    {"m_process", "m_contimp", "Contract Master Import"},
    {"m_process", "cnimp", "Closing File Import"},
    {"m_process", "m_UserImp", "UserID File Import"},
    {"m_process", "m_posimp", "Position File Import"},
    {"m_process", "m_riskparam", "Risk Parametes Import"},
    {"m_process", "m_finimp", "Financial Import"},
    {"m_process", "m_Expomgnimp", "Exposure Margin % Import"},
    {"m_process", "m_margimp", "DLYMGN Import"},
    {"m_process", "m_update", "Start Update"},
    {"", "m_reports", "&Reports"},
    {"m_reports", "m_netpos", "Net Position"},
    {"m_reports", "m_drcrlist", "Debtor/Creditor List"},
    {"m_reports", "m_comp_margin", "Comparative Margin Report"},
    {"m_reports", "m_symbolwisemargin", "Symbolwise Margin"},
    {"m_reports", "symmar", "SymbolWise Margin ( Per Lot)"},
    {"m_reports", "m_scripnetpos", "Symbolwise Net Position"},
    {"m_reports", "m_expalert", "Expiry Alert"},
    {"m_reports", "m_turnover_detail", "Turnover Report"},
    {"m_reports", "m_watchwindow", "Watch Window"},
    {"m_reports", "m_tradedetail", "Trade Details"},
    {"m_reports", "m_smslog", "SMS Log Report"},
    {"m_reports", "m_tunning", "Data Tunning"},
    {"", "m_dataref", "Data Refresh"},
    {"", "dbback", "DataBase Backup"},
    {"", "m_custom_view", "Customize View"},
    {"", "m_droptemp", "Drop Temporary Tables"},
    {"", "m_query_bld", "&Query"},
    {"", "m_exit", "&Exit"},
};

QStringList namesOf(const QList<QAction*>& actions) {
    QStringList names;
    for (const QAction* a : actions) names << a->objectName();
    return names;
}

TEST_F(MainWindowLayout, MenuTreeInOrder) {
    QStringList captions;
    for (const QAction* a : window.menuBar()->actions()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"Start", "&Master", "&Process", "&Reports", "Data Refresh",
                                     "DataBase Backup", "Customize View", "Drop Temporary Tables",
                                     "&Query", "&Exit"}));

    QMap<QString, QStringList> expectedOrder;
    for (const MenuCase& c : kMenu) {
        SCOPED_TRACE(c.name);
        QAction* item = window.menuItem(QString::fromUtf8(c.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));
        expectedOrder[QString::fromUtf8(c.parent)] << QString::fromUtf8(c.name);
    }
    EXPECT_EQ(namesOf(window.menuBar()->actions()), expectedOrder.value(QString()));
    for (const char* parent : {"m_master", "m_process", "m_reports"}) {
        SCOPED_TRACE(parent);
        QAction* item = window.menuItem(QString::fromUtf8(parent));
        ASSERT_NE(item->menu(), nullptr);
        EXPECT_EQ(namesOf(item->menu()->actions()), expectedOrder.value(QString::fromUtf8(parent)));
    }
}

TEST_F(MainWindowLayout, OnlyItemsThatWorkAloneStartEnabled) {
    const QStringList enabled = {"m_master", "m_process", "m_reports", "m_parameters",
                                 "stcd",     "m_update",  "m_exit"};
    for (const MenuCase& c : kMenu) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(window.menuItem(name)->isEnabled(), enabled.contains(name)) << c.name;
    }
}

TEST_F(MainWindowLayout, GridHeadsAndRowLabels) {
    struct Case {
        const char* grid;
        int cols;
        int rows;
        QStringList heads;      // from column 1; an empty text: no head
        QStringList rowLabels;  // column 1 from row 1
    } cases[] = {
        {"Grid_Trade",
         8,
         3,
         {"Exchange", "Buy Trades", "Sell Trades", "Total Trades", "Buy Turnover", "Sell Turnover",
          "Total Turnover", "Last Trade Time"},
         {"MCX", "NCDEX", "TOTAL"}},
        {"Grid8",
         5,
         3,
         {"", "MCX", "NCDEX", "USE", "BSE"},
         {"Blk Code Trades", "Last Trade Time", "No Of Trades."}},
        {"Grid9",
         9,
         2,
         {"", "Deposit (Lacs)", "", "Margin (Lacs)", "Used %", "Fut Mtm", "Option Obli", "Initial",
          "Exposure"},
         {"MCX", "NCDEX"}},
        {"Grid4", 12, 1, {"Client Code", "Client Name", "MCX Deposit"}, {"TOTALS :"}},
        {"Grid6", 6, 1, {"EXCH", "Symbol", "SPAN", "Expo Margin", "", "Total Margin"}, {"TOTAL"}},
        {"Grid7", 6, 10, {"EXCH", "Symbol", "Expiry Date", "Rate", ""}, {}},
        {"Grid10",
         6,
         15,
         {"Client Code", "Client Name", "Total Deposit", "Margin", "Limit %", "Margin Used %"},
         {}},
        {"grid11", 2, 1, {"Future MTM", "Option MTM"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        Grid* g = grid(c.grid);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->maxCols(), c.cols);
        EXPECT_EQ(g->maxRows(), c.rows);
        for (int col = 1; col <= c.heads.size(); ++col)
            EXPECT_EQ(g->headerText(col), c.heads[col - 1]) << "column " << col;
        for (int r = 1; r <= c.rowLabels.size(); ++r)
            EXPECT_EQ(g->text(1, r), c.rowLabels[r - 1]) << "row " << r;
    }
    EXPECT_TRUE(window.Grid9->isButtonColumn(3));
    EXPECT_TRUE(window.Grid7->isButtonColumn(6));
    EXPECT_EQ(window.Grid9->text(3, 2), "Save");
    EXPECT_TRUE(window.Grid9->isColumnEditable(2));
    EXPECT_TRUE(window.Grid7->isColumnEditable(4));
}

TEST_F(MainWindowLayout, NumberCells) {
    // Decimals of a number cell; -1: a text cell. Rows named where a column changes by row.
    struct Case {
        const char* grid;
        int col;
        int row;
        int decimals;
    } cases[] = {
        {"Grid1", 1, 1, -1},     {"Grid1", 3, 5, 0},      {"Grid1", 12, 1, 0},
        {"Grid1", 13, 1, -1},    {"Grid1", 19, 1, 2},     {"Grid1", 20, 1, 0},
        {"Grid1", 22, 21, 2},    {"Grid4", 11, 1, -1},    {"Grid4", 12, 1, 2},
        {"Grid2", 5, 1, -1},     {"Grid2", 8, 10, 0},     {"Grid2", 9, 1, 0},
        {"Grid2", 9, 2, -1},     {"Grid2", 10, 10, 4},    {"Grid2", 11, 3, 2},
        {"Grid2", 12, 1, 4},     {"Grid2", 13, 1, -1},    {"Grid5", 1, 1, 4},
        {"Grid5", 6, 1, 0},      {"Grid5", 9, 1, 2},      {"Grid5", 11, 1, 2},
        {"Grid5", 12, 1, -1},    {"Grid3", 2, 1, -1},     {"Grid3", 3, 1, 2},
        {"Grid6", 6, 1, 2},      {"Grid7", 4, 1, 2},      {"Grid7", 3, 1, -1},
        {"Grid9", 2, 1, 2},      {"Grid9", 6, 1, -1},     {"Grid9", 7, 2, 2},
        {"Grid10", 3, 15, 2},    {"Grid10", 2, 1, -1},    {"grid11", 2, 1, 2},
        {"Grid_Trade", 2, 3, 0}, {"Grid_Trade", 7, 1, 0}, {"Grid_Trade", 8, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.grid << " (" << c.col << ", " << c.row << ")");
        Grid* g = grid(c.grid);
        ASSERT_NE(g, nullptr);
        if (c.decimals < 0) {
            EXPECT_EQ(g->cellType(c.col, c.row), CellType::Text);
        } else {
            EXPECT_EQ(g->cellType(c.col, c.row), CellType::Number);
            EXPECT_EQ(g->cellDecimals(c.col, c.row), c.decimals);
        }
    }
    // Rows that later fills add keep the type of their range.
    window.Grid2->setMaxRows(12);
    EXPECT_EQ(window.Grid2->cellDecimals(10, 12), 2);
}

}  // namespace
}  // namespace tv
