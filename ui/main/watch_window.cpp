/*
 * Builds and drives a watch window with several grids: a per-client risk grid (Grid1) with a
 * one-row totals footer (Grid4), a short-selling list (Grid3) that Check3 swaps for a
 * spread-difference grid (Grid8), and one client's net position (Grid6) with its totals (Grid7).
 * Timer1 ticks once a second, and Timer1_Timer counts count_ down. At zero it runs refreshCycle,
 * or waits while refreshRunning reports a cycle under way, then calls Show_Data and restarts the
 * count at 30. Show_Data re-queries Grid1 and Grid3 and recomputes the Grid4 totals. A click on a
 * client code fills Label7, Grid6 and Grid7, and, from Grid1, also Grid8.
 */
#include "watch_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "main_window_find.h"
#include "oracle_number.h"
#include "watch_data.h"

namespace tv {

namespace {

// Minimum row counts: refill keeps at least this many rows in Grid1, Grid3 and Grid6 even when a
// query returns fewer records.
constexpr int kWatchRows = 15;
constexpr int kShortRows = 8;
constexpr int kPositionRows = 8;

// Show_Data paints every Grid1 row in kCellBack, then the cells of the sorted column in
// kSortColumnBack.
const QColor kCellBack(230, 244, 251);
const QColor kSortColumnBack(215, 215, 255);

// A value from the database into a cell: NULL empty, numbers as numbers, texts as they stand.
void writeCell(Grid& grid, int col, int row, const QVariant& v) {
    // Only a Double goes through setNumber and gets the column's number format; integers, dates
    // and all other types are written with toString.
    if (v.isNull())
        grid.setText(col, row, QString());
    else if (v.typeId() == QMetaType::Double)
        grid.setNumber(col, row, v.toDouble());
    else
        grid.setText(col, row, v.toString());
}

// Refills a grid: empty, `minimumRows` rows, then one row per record and one empty row below
// them once they reach the minimum.
void refill(Grid& grid, const QList<QVariantList>& rows, int minimumRows) {
    // Records are written one-based: field 0 of record 0 goes to column 1, row 1. With a minimum
    // of 15, 3 records give max(15, 4) = 15 rows; 20 records give 21 rows, the last one empty.
    grid.beginUpdate();
    grid.fillRows({}, minimumRows);
    grid.setMaxRows(std::max(minimumRows, static_cast<int>(rows.size()) + 1));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) writeCell(grid, c + 1, r + 1, rows[r][c]);
    grid.endUpdate();
}

// Sums the figures the cells show, exactly: no binary noise, and no digit lost to a rounding.
double columnSum(const Grid& grid, int col) {
    // Cells whose value gives no figure (empty or text) are skipped. An addition that fails leaves
    // the sum as it was, because of value_or.
    OraNumber sum;
    for (int r = 1; r <= grid.maxRows(); ++r)
        if (const auto figure = OraNumber::fromDoubleDigits(grid.value(col, r)))
            sum = OraNumber::add(sum, *figure).value_or(sum);
    return sum.toDouble();
}

// The column count comes from heads, and column c gets heads[c - 1]. Grid4 and Grid7 pass lists of
// empty strings only to set their column counts.
Grid* makeGrid(QWidget* parent, const char* name, const QStringList& heads) {
    auto* g = new Grid(parent);
    g->setObjectName(QLatin1String(name));
    g->setMaxCols(heads.size());
    for (int c = 1; c <= heads.size(); ++c) g->setHeaderText(c, heads[c - 1]);
    return g;
}

}  // namespace

// The two functions are public members, so they can be reassigned. Timer1_Timer checks each one
// for emptiness before calling it.
WatchWindow::WatchWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("WATCH_WINDOW"), QStringLiteral("WATCH WINDOW"), parent) {
    buildControls();
    refreshCycle = [] {
        // Refused quietly by the main window while a cycle of its own is under way.
        if (MainWindow* main = OpenMainWindow()) main->Command1_Click();
    };
    refreshRunning = [] {
        MainWindow* main = OpenMainWindow();
        return main && main->refreshRunning();
    };

    // Esc closes the window through Command1, and F8 presses Command2 (Show).
    setExitButton(Command1, EscPresses::Yes);
    bindKey(Qt::Key_F8, Command2);
    connect(Command2, &QPushButton::clicked, this,
            [this] { RunGuarded(this->ctx().ui(), [this] { Show_Data(); }); });
    // Stopping the timer freezes count_ at its current value, and starting it again resumes the
    // countdown from there.
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (Timer1->isActive())
            Timer1->stop();
        else
            Timer1->start();
    });
    // Choosing in Combo2 re-runs Show_Data; the combo only ever holds "ALL".
    connect(Combo2, &QComboBox::activated, this,
            [this] { RunGuarded(this->ctx().ui(), [this] { Show_Data(); }); });
    // A timer does not fire again while its own handler runs. The tick runs from the event loop
    // instead, so that the ticks go on (below zero) during the cycle a tick has started.
    connect(
        Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); }, Qt::QueuedConnection);
    // The footer grids copy their source grid's column widths whenever the operator resizes a
    // column.
    connect(Grid1, &Grid::columnWidthChanged, this, [this] { followWidths(*Grid1, *Grid4); });
    connect(Grid6, &Grid::columnWidthChanged, this, [this] { followWidths(*Grid6, *Grid7); });
    connect(Grid1, &Grid::cellClicked, this, [this](int col, int row) {
        RunGuarded(this->ctx().ui(), [&] { grid1Click(col, row); });
    });
    connect(Grid3, &Grid::cellClicked, this, [this](int col, int row) {
        RunGuarded(this->ctx().ui(), [&] { grid3Click(col, row); });
    });
    connect(Check3, &QCheckBox::clicked, this, [this] { check3Click(); });

    // Load: the group list, the sort choices; the grids stay empty until the first Show_Data.
    QStringList groups;
    // Combo1 lists the distinct groups and then "ALL", which is selected. Combo3 "1" sorts on
    // column 1 and Combo4 "Asc" sorts ascending. The timer starts here, so the first cycle comes
    // after 60 ticks (count_ starts at 60).
    Rows q = ctx.db().query(QStringLiteral(
        "select distinct groupclient from sysadm.partymst where groupclient is not null order "
        "by groupclient"));
    while (q.next()) groups << q.value(0).toString();
    Combo1->addItems(groups);
    Combo1->addItem(QStringLiteral("ALL"));
    Combo1->setCurrentText(QStringLiteral("ALL"));
    Combo2->addItem(QStringLiteral("ALL"));
    Combo3->setCurrentText(QStringLiteral("1"));
    Combo4->setCurrentText(QStringLiteral("Asc"));
    Timer1->start();
}

void WatchWindow::buildControls() {
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QLatin1String(caption), this);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);  // Label7 shows a client code
        return l;
    };
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        // The combos are editable, so the operator can type any text; Show_Data trims Combo3 and
        // ignores a column outside 1 to maxCols.
        c->setEditable(true);
        c->addItems(items);
        return c;
    };
    auto check = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(QLatin1String(caption), this);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    Command3 = button("Command3", "Timer Start/Stop");
    Label1 = label("Label1", "");
    Label5 = label("Label5", "Group");
    Combo1 = combo("Combo1", {});
    Label8 = label("Label8", "Sort On");
    QStringList columns;
    // Combo3 offers one entry per Grid1 column, numbered from 1.
    for (int c = 1; c <= kWatchColumns; ++c) columns << QString::number(c);
    Combo3 = combo("Combo3", columns);
    Combo4 = combo("Combo4", {QStringLiteral("Asc"), QStringLiteral("Desc")});
    Check4 = check("Check4", "Prev Opt Usage (New)");
    Command2 = button("Command2", "Show(F8)");
    Command1 = button("Command1", "Exit(Esc)");
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    Grid1 = makeGrid(
        this, "Grid1",
        {"Client Code ", "Client Name ", "Group ", "Prev Day Margin", "Today's Used Margin",
         "Total Margin", "Prev Day P/L", "Today's P/L", "Total P/L", "Loss Limit/Deposit",
         "Net Limit", "UnHedge Qty", "Prev Day Option Usage", "Prev Future MTM", "Interest Limit",
         "Limit Available", "Option Position", "Today's Option Premium", "Future MTM"});
    // Grid4 has Grid1's columns and no visible header, so it reads as a footer row; its column 1
    // holds "TOTALS".
    Grid4 = makeGrid(this, "Grid4", QStringList(kWatchColumns, QString()));
    for (Grid* g : {Grid1, Grid4}) {
        g->setColumnWidthChars(1, 10);
        g->setColumnWidthChars(2, 18);
        g->setColumnWidthChars(3, 10);
        for (int c = 4; c <= kWatchColumns; ++c) {
            // Columns from 4 onward are numeric with 2 decimals, except column 12 (UnHedge Qty),
            // which has 0.
            g->setColumnType(c, CellType::Number, c == 12 ? 0 : 2);
            g->setColumnWidthChars(c, 12);
        }
    }
    Grid1->setMaxRows(kWatchRows);
    Grid4->setMaxRows(1);
    Grid4->setText(1, 1, QStringLiteral("TOTALS"));
    Grid4->setHeaderRowHeight(0);

    Label3 = label("Label3", "Short Selling ");
    Label6 = label("Label6", "Symbol");
    Combo2 = combo("Combo2", {});
    // Combo2 is created editable by the helper, then made fixed here.
    Combo2->setEditable(false);
    Check3 = check("Check3", "Spread Diff.");
    Grid3 = makeGrid(this, "Grid3", {"EX", "Code", "Name", "Symbol", "Position"});
    Grid3->setColumnType(5, CellType::Number, 0);
    Grid3->setMaxRows(kShortRows);
    Grid8 = makeGrid(this, "Grid8", {"Symbol", "Avg. Diff", "Closing Diff", "MTM"});
    for (int c = 2; c <= 4; ++c) Grid8->setColumnType(c, CellType::Number, 2);
    // Grid8 stays hidden and Check5 stays disabled until check3Click turns the spread view on.
    Grid8->setUserSort(true);
    Grid8->setVisible(false);
    Check5 = check("Check5", "'11' Trades only");
    Check5->setEnabled(false);

    Label7 = label("Label7", "Client Position");
    Check1 = check("Check1", "Scrip Summarized");
    Grid6 = makeGrid(this, "Grid6",
                     {"EX", "Symbol", "Exp Date", "OptType", "Stk Price", "BF Qty", "Buy Qty",
                      "Sale Qty", "Net Qty", "Net Value", "Avg Rate", "Clos Rate", "MTM"});
    Grid7 = makeGrid(this, "Grid7", QStringList(13, QString()));
    for (Grid* g : {Grid6, Grid7}) {
        // The array is indexed by c - 1, so only entries 5 to 13 are used; for example, columns 11
        // and 12 (the rates) get 4 decimals.
        const int decimals[] = {0, 0, 0, 0, 2, 0, 2, 2, 0, 2, 4, 4, 2};
        for (int c = 5; c <= 13; ++c) g->setColumnType(c, CellType::Number, decimals[c - 1]);
        for (int c = 1; c <= 13; ++c) g->setColumnWidthChars(c, c == 2 ? 9 : 8);
    }
    Grid6->setMaxRows(kPositionRows);
    Grid7->setMaxRows(1);
    Grid7->setHeaderRowHeight(0);

    // Top band: countdown, filters, buttons.
    auto* countdown = new QVBoxLayout;
    countdown->addWidget(Command3);
    countdown->addWidget(Label1);
    auto* top = new QHBoxLayout;
    top->addLayout(countdown);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label5, Combo1, Label8, Combo3, Combo4, Check4})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(Command2);
    top->addWidget(Command1);

    // Lower half: the short-selling list (or the spread difference) beside the client position.
    auto* shortHead = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label6, Combo2, Check3, Check5})
        shortHead->addWidget(w);
    shortHead->addStretch(1);
    auto* shortSide = new QVBoxLayout;
    shortSide->addLayout(shortHead);
    auto* swap = new QHBoxLayout;
    swap->addWidget(Grid3);
    swap->addWidget(Grid8);
    shortSide->addLayout(swap, 1);
    auto* positionHead = new QHBoxLayout;
    positionHead->addWidget(Label7);
    positionHead->addStretch(1);
    positionHead->addWidget(Check1);
    auto* positionSide = new QVBoxLayout;
    positionSide->setSpacing(0);
    positionSide->addLayout(positionHead);
    positionSide->addWidget(Grid6, 1);
    positionSide->addWidget(Grid7);
    // The fixed height is one default row plus 4 pixels, so neither totals grid grows with the
    // layout.
    Grid7->setFixedHeight(Grid7->verticalHeader()->defaultSectionSize() + 4);
    Grid4->setFixedHeight(Grid4->verticalHeader()->defaultSectionSize() + 4);
    auto* lower = new QHBoxLayout;
    lower->addLayout(shortSide, 2);
    lower->addLayout(positionSide, 3);

    auto* all = new QVBoxLayout(this);
    all->setSpacing(4);
    all->addLayout(top);
    all->addWidget(Grid1, 3);
    all->addWidget(Grid4);
    all->addLayout(lower, 2);
    resize(1200, 700);
}

// Example: from 60 the label shows 59 down to 1, and the tick that reaches 0 runs the cycle. The
// count then restarts at 30.
void WatchWindow::Timer1_Timer() {
    AppContext& context = ctx();
    if (context.exitRequested()) return;
    // While waiting, each tick only checks whether the other cycle has ended. Once it has, the
    // data is shown and the count restarts at 30, without counting down first.
    if (waitingForCycle_) {
        if (refreshRunning && refreshRunning()) return;
        waitingForCycle_ = false;
        RunGuarded(context.ui(), [this] { Show_Data(); });
        count_ = 30;
        return;
    }
    --count_;
    // repaint draws the label at once rather than on the next paint event.
    Label1->setText(QStringLiteral("Data will be refresh in %1 Seconds ").arg(count_));
    Label1->repaint();
    // The test is != 0 rather than <= 0, so the negative counts from ticks that arrive during a
    // cycle return here.
    if (count_ != 0) return;
    // Another cycle (the main window's) is filling the tables: show them once it has ended,
    // rather than starting a second one inside it.
    if (refreshRunning && refreshRunning()) {
        waitingForCycle_ = true;
        return;
    }
    // Ticks that arrive while the cycle yields take the count below 0, so none starts another.
    // The operator may close this window, or end the program, while the cycle yields: the
    // window is then gone, or the connection closing, and nothing more is done here.
    const QPointer<WatchWindow> self(this);
    // The call runs on a local copy, so reassigning refreshCycle while the cycle yields does not
    // destroy the function being run.
    if (const std::function<void()> cycle = refreshCycle) cycle();
    // The QPointer becomes null if the window was deleted during the cycle.
    if (!self || context.exitRequested()) return;
    RunGuarded(context.ui(), [this] { Show_Data(); });
    count_ = 30;
}

// Grid1's own begin/end pair wraps refill's, so sorting and colouring happen in the same update.
// Colouring comes after the sort and covers every row, including the empty ones.
void WatchWindow::Show_Data() {
    const QList<QVariantList> rows =
        WatchGridRows(ctx().db(), Combo1->currentText(), Check4->isChecked());
    Grid1->beginUpdate();
    refill(*Grid1, rows, kWatchRows);
    const int sortCol = Combo3->currentText().trimmed().toInt();
    const bool sorting = sortCol >= 1 && sortCol <= Grid1->maxCols();
    if (sorting) {
        const QString order = Combo4->currentText();
        // An empty order text sorts ascending, and any text other than "Asc" sorts descending.
        Grid1->sortRows(sortCol, order.isEmpty() || order == QLatin1String("Asc")
                                     ? Qt::AscendingOrder
                                     : Qt::DescendingOrder);
    }
    for (int r = 1; r <= Grid1->maxRows(); ++r) {
        Grid1->setRowColors(r, kCellBack);
        if (sorting) Grid1->setCellColors(sortCol, r, kSortColumnBack);
    }
    Grid1->endUpdate();

    // User sorting on Grid3 is turned on again after every refill.
    refill(*Grid3, ShortSellingRows(ctx().db()), kShortRows);
    Grid3->setUserSort(true);

    // The totals are computed from the refilled Grid1, and then Grid4's widths are aligned with
    // it.
    ShowGridTotal();
    followWidths(*Grid1, *Grid4);
}

void WatchWindow::ShowGridTotal() {
    Grid4->beginUpdate();
    // Columns 1 to 3 (code, name, group) are text, so summing starts at column 4.
    for (int c = 4; c <= Grid1->maxCols(); ++c) Grid4->setNumber(c, 1, columnSum(*Grid1, c));
    Grid4->endUpdate();
}

// Row 0 is the header. A click in any column recomputes Grid7, but only column 1 loads a client.
// The code is read from the row as currently displayed, so it stays correct after sorting.
void WatchWindow::grid1Click(int col, int row) {
    if (row == 0) return;
    if (col == 1) {
        const QString code = Grid1->text(1, row);
        showClient(code);
        ShowNetPosition(code, QString());
        SpreedDiff(code);
    }
    ShowGridTotal_1();
}

void WatchWindow::grid3Click(int col, int row) {
    if (row == 0) return;
    // A click on Code or Symbol loads the position limited to that row's symbol. The spread grid
    // is not loaded from here.
    if (col == 2 || col == 4) {
        const QString code = Grid3->text(2, row);
        showClient(code);
        ShowNetPosition(code, Grid3->text(4, row));
    }
    ShowGridTotal_1();
}

void WatchWindow::showClient(const QString& code) {
    Label7->setText(code + QStringLiteral(" : Net Position "));
    Label7->repaint();
}

void WatchWindow::check3Click() {
    const bool spread = Check3->isChecked();
    Grid8->setVisible(spread);
    Grid3->setVisible(!spread);
    // Unchecking also clears Check5, so the '11'-only filter is never left on while Grid8 is
    // hidden.
    if (!spread) Check5->setChecked(false);
    Check5->setEnabled(spread);
}

void WatchWindow::ShowNetPosition(const QString& code, const QString& symbol) {
    const QList<QVariantList> rows =
        ClientNetPositionRows(ctx().db(), code, symbol, Check1->isChecked());
    refill(*Grid6, rows, kPositionRows);
    ShowGridTotal_1();
}

void WatchWindow::ShowGridTotal_1() {
    Grid7->beginUpdate();
    // Summing starts at column 6 (BF Qty); columns 1 to 5 are texts, dates or the strike price.
    for (int c = 6; c <= Grid6->maxCols(); ++c) {
        // Rates are not added up.
        if (c == 11 || c == 12) continue;
        Grid7->setNumber(c, 1, columnSum(*Grid6, c));
    }
    Grid7->endUpdate();
}

void WatchWindow::SpreedDiff(const QString& code) {
    // Emptying the grid first means that a refused statement leaves no rows from the previous
    // client.
    Grid8->setMaxRows(0);
    QList<QVariantList> rows;
    try {
        rows = SpreadDiffRows(ctx().db(), code, Check5->isChecked());
    } catch (const DbError&) {
        // A statement the database refuses leaves the grid empty, without a message.
        return;
    }
    Grid8->beginUpdate();
    // Unlike refill, there is no minimum here: the grid has exactly one row per record and no
    // spare empty row.
    Grid8->setMaxRows(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) writeCell(*Grid8, c + 1, r + 1, rows[r][c]);
    Grid8->endUpdate();
}

void WatchWindow::followWidths(const Grid& from, Grid& to) {
    // Widths are copied only up to the smaller of the two column counts.
    for (int c = 1; c <= from.maxCols() && c <= to.maxCols(); ++c)
        to.setColumnWidthChars(c, from.columnWidthChars(c));
}

}  // namespace tv
