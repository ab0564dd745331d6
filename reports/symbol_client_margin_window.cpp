#include "symbol_client_margin_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "symbol_client_margin.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kLoadRows = 22;
constexpr int kInitialRows = 10;

}  // namespace

SymbolClientMarginWindow::SymbolClientMarginWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("SymbolClientMargin"),
                   QStringLiteral("Symbol/Clientwise Margin"), parent) {
    Combo1 = NamedCombo(this, "Combo1", MarginSymbols(ctx.db()), QString());
    Combo2 = NamedCombo(this, "Combo2", ClientBranches(ctx.db()), QString());
    Check1 = NamedCheck(this, "Check1", QStringLiteral("Summarize"));
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show(F8)"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    Command3 = NamedButton(this, "Command3", QStringLiteral("Show"));
    Command4 = NamedButton(this, "Command4", QStringLiteral("Show"));

    Grid1 = NamedGrid(this, "Grid1", {"Symbol", "Client", "Span", "MTM Value"}, kLoadRows);
    for (int c = 1; c <= 4; ++c) Grid1->setColumnWidthChars(c, 15);
    Grid1->setColumnType(3, CellType::Number, 2);
    Grid1->setColumnType(4, CellType::Number, 2);
    Grid2 = NamedGrid(this, "Grid2",
                      {"Code", "Symbol", "Exp. Date", "STK. Price", "Opt. Type", "BF QTY", "QTY"},
                      kLoadRows);
    Grid3 = NamedGrid(this, "Grid3", {"Symbol", "QTY"}, kLoadRows);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Symbol"), this));
    top->addWidget(Combo1);
    top->addWidget(Command1);
    top->addWidget(Command2);
    top->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Branch"), this));
    middle->addWidget(Combo2);
    middle->addWidget(Check1);
    middle->addWidget(Command3);
    middle->addStretch(1);
    middle->addWidget(Command4);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Grid2, 3);
    bottom->addWidget(Grid3, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Grid1, 1);
    all->addLayout(middle);
    all->addLayout(bottom, 1);
    resize(900, 680);

    // Esc is not bound here; the caption's F8 runs the margins' "Show".
    setExitButton(Command2, EscPresses::No);
    bindKey(Qt::Key_F8, Command1);
    connect(Command1, &QPushButton::clicked, this, [this] { ShowMargins(); });
    connect(Command3, &QPushButton::clicked, this, [this] { ShowOpenUnits(); });
    connect(Command4, &QPushButton::clicked, this, [this] { ShowGrossUnits(); });
}

void SymbolClientMarginWindow::ShowMargins() {
    Grid1->fillRows(SymbolClientMargins(ctx().db(), Combo1->currentText()), kInitialRows);
}

void SymbolClientMarginWindow::ShowOpenUnits() {
    OpenUnitsFilter filter;
    filter.symbol = Combo1->currentText();
    filter.branch = Combo2->currentText();
    filter.summarize = Check1->isChecked();
    Grid2->fillRows(OpenUnits(ctx().db(), filter), kInitialRows);
}

void SymbolClientMarginWindow::ShowGrossUnits() {
    Grid3->fillRows(GrossOpenUnits(ctx().db()), kInitialRows);
}

}  // namespace tv
