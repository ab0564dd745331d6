#include "detailed_net_position_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "detailed_net_position.h"
#include "grid.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 15;

}  // namespace

DetailedNetPositionWindow::DetailedNetPositionWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("conetpos"), QStringLiteral("Detailed Net Position"),
                   parent) {
    Combo1 = NamedCombo(this, "Combo1",
                        {QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("BSE"),
                         QStringLiteral("ALL")},
                        QStringLiteral("ALL"));
    Text1 = NamedText(this, "Text1");
    Text2 = NamedText(this, "Text2");
    Text3 = NamedText(this, "Text3");
    Text4 = NamedText(this, "Text4");
    Check1 = NamedCheck(this, "Check1", QStringLiteral("Open Position Only"));
    Check2 = NamedCheck(this, "Check2", QStringLiteral("IntraDay Position only"));
    Check3 = NamedCheck(this, "Check3", QStringLiteral("Obligation / Mtm Summary"));
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show(F8)"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    Grid1 = NamedGrid(
        this, "Grid1",
        {QStringLiteral("Exch."), QStringLiteral("Code"), QStringLiteral("Instrument Type"),
         QStringLiteral("Symbol"), QStringLiteral("Expiry Date"), QStringLiteral("BF Qty"),
         QStringLiteral("Buy Qty"), QStringLiteral("Buy Value"), QStringLiteral("Sale Qty"),
         QStringLiteral("Sale Value"), QStringLiteral("Net Qty"), QStringLiteral("Net Value"),
         QStringLiteral("Close Rate"), QStringLiteral("MTM"), QStringLiteral("Opt Obli")},
        kInitialRows);

    auto* filters = LabelledBoxes(this, {{"Exchange", Combo1},
                                         {"Client Code", Text1},
                                         {"Neat Id", Text2},
                                         {"12 Digit Ctcl Id", Text3},
                                         {"User Id", Text4}});
    auto* switches = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Check1, Check2, Check3})
        switches->addWidget(w);
    switches->addStretch(1);
    switches->addWidget(Command1);
    switches->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(filters);
    all->addLayout(switches);
    all->addWidget(Grid1, 1);
    resize(1150, 520);

    setExitButton(Command2, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });
    // The open-only switch lists at once, either way.
    connect(Check1, &QCheckBox::toggled, this, [this] { Show(); });
}

void DetailedNetPositionWindow::Show() {
    Grid_sort(*Grid1);
    NetPositionFilter filter;
    filter.exchange = Combo1->currentText();
    filter.client = Text1->text();
    filter.neatId = Text2->text();
    filter.ctclId = Text3->text();
    filter.userId = Text4->text();
    filter.openOnly = Check1->isChecked();
    filter.intradayOnly = Check2->isChecked();
    filter.summary = Check3->isChecked();
    QString workingDate = ctx().session().WorkingDate;
    // Opened before the main window set the working date: it starts as today.
    if (workingDate.isEmpty())
        workingDate = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    Grid1->fillRows(DetailedNetPosition(ctx().db(), workingDate, filter), kInitialRows);
}

}  // namespace tv
