#include "turnover_detail_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "trade_table_controls_window.h"
#include "turnover_detail.h"

namespace tv {

namespace {

constexpr int kInitialRows = 10;

}  // namespace

TurnoverDetailWindow::TurnoverDetailWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("Turnover_Detail"), QStringLiteral("Turnover Detail"),
                   parent) {
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    Grid1 = NamedGrid(this, "Grid1", {"Code", "Turnover"}, kInitialRows);
    Grid1->setColumnWidthChars(1, 12);
    Grid1->setColumnWidthChars(2, 18);
    Grid1->setColumnType(2, CellType::Number, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(buttons);
    all->addWidget(Grid1, 1);
    resize(420, 420);

    setExitButton(Command2, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });
}

void TurnoverDetailWindow::Show() {
    Grid1->fillRows(ClientTurnover(ctx().db()), kInitialRows);
}

}  // namespace tv
