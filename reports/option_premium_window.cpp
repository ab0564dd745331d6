#include "option_premium_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "option_premium.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 15;

}  // namespace

OptionPremiumWindow::OptionPremiumWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("optpos"), QStringLiteral("Detailed Net Position"), parent) {
    Text1 = NamedText(this, "Text1");
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show(F8)"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    Grid1 = NamedGrid(
        this, "Grid1",
        {QStringLiteral("CLIENT CODE"), QStringLiteral("OPT_TODAY"), QStringLiteral("OPT_ALL")},
        kInitialRows);
    Grid1->setColumnWidthChars(1, 14);
    Grid1->setColumnWidthChars(2, 16);
    Grid1->setColumnWidthChars(3, 16);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Client Code"), this));
    top->addWidget(Text1);
    top->addStretch(1);
    top->addWidget(Command1);
    top->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid1, 1);
    resize(560, 460);

    setExitButton(Command2, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });
    Show();
}

void OptionPremiumWindow::Show() {
    Grid_sort(*Grid1);
    Grid1->fillRows(OptionPremium(ctx().db(), Text1->text()), kInitialRows);
}

}  // namespace tv
