#include "deposit_report_window.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "deposit_balances.h"
#include "grid.h"
#include "trade_table_controls_window.h"

namespace tv {

void NameOptionsMenu(ReportWindow& window) {
    for (QAction* a : window.windowMenuBar()->actions())
        if (a->objectName() == QLatin1String("m_options"))
            a->setObjectName(QStringLiteral("m_option"));
}

DepositReportWindow::DepositReportWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("DepositRep"), QStringLiteral("Deposit Report"), parent) {
    auto* label2 = new QLabel(QStringLiteral("Code"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Text2 = NamedText(this, "Text2");
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show(F8)"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    Grid1 = NamedGrid(this, "Grid1", {QStringLiteral("Code"), QStringLiteral("Bal")}, 0);
    Grid1->setColumnType(2, CellType::Number, 2);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));

    auto* top = new QHBoxLayout;
    top->addWidget(label2);
    top->addWidget(Text2);
    top->addWidget(Command1);
    top->addWidget(Command2);
    top->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Grid1, 1);
    all->addWidget(Label1);
    resize(420, 480);

    setExitButton(Command2, EscPresses::Yes);
    addOption(QStringLiteral("m_show"), QStringLiteral("Show"), Command1, Qt::Key_F8);
    addOption(QStringLiteral("m_exit"), QStringLiteral("Exit"), nullptr);
    NameOptionsMenu(*this);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });
}

void DepositReportWindow::Show() {
    // The grid holds exactly the balances, as a grid bound to its rows does.
    const QList<QStringList> rows = DepositBalances(ctx().db(), Text2->text());
    Grid1->beginUpdate();
    Grid1->clearRows();
    Grid1->setMaxRows(rows.size());
    for (int r = 0; r < rows.size(); ++r) Grid1->setRowTexts(r + 1, rows[r]);
    Grid1->endUpdate();
    // The computer's date, not the working date.
    Label1->setText(QStringLiteral("As On ") +
                    QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
}

}  // namespace tv
