#include "debtor_creditor_window.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "debtor_creditor_list.h"
#include "grid.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 18;

}  // namespace

DebtorCreditorWindow::DebtorCreditorWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("DRCRList"), QStringLiteral("Debtor/Creditor List"),
                   parent) {
    Label1 = new QLabel(QStringLiteral("Debtor/Creditor List"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.4);
    Label1->setFont(title);
    Label2 = new QLabel(QStringLiteral("Final Debit/Credit = Deposit+P/L"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show(F8)"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    Grid1 = NamedGrid(this, "Grid1", {"Code", "Name", "Deposit", "P/L", "Final Debit", "Credit"},
                      kInitialRows);
    Grid1->setColumnWidthChars(2, 30);
    for (int c = 3; c <= 6; ++c) {
        Grid1->setColumnType(c, CellType::Number, 2);
        Grid1->setColumnWidthChars(c, 14);
    }

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(Label1);
    titles->addWidget(Label2);
    top->addLayout(titles);
    top->addStretch(1);
    top->addWidget(Command1);
    top->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Grid1, 1);
    resize(860, 560);

    setExitButton(Command2, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });
}

void DebtorCreditorWindow::Show() {
    const DebtorCreditorSheet sheet =
        LayOutDebtorCreditor(DebtorCreditorRows(ctx().db()), kInitialRows);
    Grid1->beginUpdate();
    Grid1->clearRows();
    Grid1->setMaxRows(sheet.rowCount);
    for (const DebtorCreditorSheet::Line& line : sheet.lines) {
        Grid1->setRowTexts(line.row, line.cells);
        if (line.style == DebtorCreditorSheet::Style::Blue)
            Grid1->setRowColors(line.row, QColor(), QColor(0, 0, 255));
        else if (line.style == DebtorCreditorSheet::Style::Bold)
            Grid1->setRowBold(line.row, true);
    }
    Grid1->endUpdate();
    Grid_sort(*Grid1);
}

}  // namespace tv
