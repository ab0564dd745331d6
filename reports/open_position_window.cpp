#include "open_position_window.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "open_positions.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

const QStringList kSymbolHeads = {"Symbol", "Expiry Date", "Qty"};
const QStringList kClientHeads = {"client Code", "User ID", "Symbol", "Expiry Date", "Qty"};
const QStringList kUserHeads = {"User ID", "Symbol", "Expiry Date", "Qty"};

}  // namespace

OpenPositionWindow::OpenPositionWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("Open_Pos"), QStringLiteral("Open Position Only"), parent) {
    auto* label3 = new QLabel(QStringLiteral("Trade Date"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    DTPicker1 = new QDateEdit(QDate::currentDate(), this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    DTPicker1->setCalendarPopup(true);
    Command2 = NamedButton(this, "Command2", QStringLiteral("&Show"));
    Command3 = NamedButton(this, "Command3", QStringLiteral("&Exit"));
    Grid1 = NamedGrid(this, "Grid1", kSymbolHeads, 0);

    auto* top = new QHBoxLayout;
    top->addWidget(label3);
    top->addWidget(DTPicker1);
    top->addWidget(Command2);
    top->addWidget(Command3);
    top->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Grid1, 1);
    resize(620, 460);

    setExitButton(Command3, EscPresses::Yes);
    connect(Command2, &QPushButton::clicked, this, [this] { symbolwise(); });
    connect(Grid1, &Grid::cellClicked, this, [this](int col, int row) { drillDown(col, row); });
}

void OpenPositionWindow::showLevel(const QStringList& heads, const QList<QStringList>& rows) {
    Grid1->beginUpdate();
    Grid1->clearRows();
    Grid1->setMaxCols(heads.size());
    for (int c = 1; c <= heads.size(); ++c) {
        Grid1->setHeaderText(c, heads[c - 1]);
        Grid1->setColumnWidthChars(c, std::max<double>(10, heads[c - 1].size() + 2));
    }
    Grid1->setMaxRows(rows.size());
    for (int r = 0; r < rows.size(); ++r) Grid1->setRowTexts(r + 1, rows[r]);
    Grid1->endUpdate();
}

void OpenPositionWindow::symbolwise() {
    BusyCursor busy(ctx().ui());
    showLevel(kSymbolHeads, OpenPositionsBySymbol(ctx().db(), DTPicker1->date()));
}

void OpenPositionWindow::clientcodewise() {
    BusyCursor busy(ctx().ui());
    const int row = Grid1->activeRow();
    showLevel(kClientHeads, OpenPositionsByClient(ctx().db(), DTPicker1->date(),
                                                  Grid1->text(1, row), Grid1->text(2, row)));
}

void OpenPositionWindow::useridwise() {
    BusyCursor busy(ctx().ui());
    const int row = Grid1->activeRow();
    showLevel(kUserHeads, OpenPositionsByUserId(ctx().db(), DTPicker1->date(), Grid1->text(3, row),
                                                Grid1->text(4, row)));
}

void OpenPositionWindow::drillDown(int col, int row) {
    if (col != 1 || row < 1) return;
    Grid1->setActiveCell(col, row);
    if (Grid1->maxCols() == kSymbolHeads.size())
        clientcodewise();
    else if (Grid1->maxCols() == kClientHeads.size())
        useridwise();
}

}  // namespace tv
