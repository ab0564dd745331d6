#include "trade_details_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "trade_details_report.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 20;

}  // namespace

TradeDetailsWindow::TradeDetailsWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TradeBook"),
                   QStringLiteral("Trade Details - Client/Scripwise"), parent) {
    const QString all = QStringLiteral("ALL");
    Combo1 = NamedCombo(this, "Combo1",
                        {QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("USE"),
                         QStringLiteral("BSE"), all},
                        all);
    Text1 = NamedText(this, "Text1");
    Combo4 = NamedCombo(this, "Combo4", {}, QString());
    Text3 = NamedText(this, "Text3");
    Text4 = NamedText(this, "Text4");
    Combo2 =
        NamedCombo(this, "Combo2", {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR"), all}, all);
    Text5 = NamedText(this, "Text5");
    Combo3 = NamedCombo(this, "Combo3",
                        {QStringLiteral("FX"), QStringLiteral("CA"), QStringLiteral("PA"),
                         QStringLiteral("CE"), QStringLiteral("PE"), all},
                        all);
    Text6 = NamedText(this, "Text6");
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show(F8)"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    Grid1 = NamedGrid(
        this, "Grid1",
        {QStringLiteral("Client Code"), QStringLiteral("Client Name"), QStringLiteral("Ex"),
         QStringLiteral("Scrip/Contract"), QStringLiteral("Sr"), QStringLiteral("Status"),
         QStringLiteral("Qty"), QStringLiteral("Mkt Rate"), QStringLiteral("Net Rate"),
         QStringLiteral("Order No"), QStringLiteral("Order Time"), QStringLiteral("Trade No"),
         QStringLiteral("Trade Time"), QStringLiteral("UserID"), QStringLiteral("CTCL ID"),
         QStringLiteral("J/D"), QStringLiteral("Org Code")},
        kInitialRows);
    Grid1->setColumnWidthChars(2, 24);
    Grid1->setColumnWidthChars(4, 30);

    auto* filters = LabelledBoxes(this, {{"Exchange", Combo1},
                                         {"Client Code", Text1},
                                         {"Symbol", Combo4},
                                         {"UserID", Text3},
                                         {"CTCLID", Text4},
                                         {"Index", Combo2},
                                         {"Expiry Date", Text5},
                                         {"Option Type", Combo3},
                                         {"Stkeprice", Text6}});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(Grid1, 1);
    resize(1200, 560);

    setExitButton(Command2, EscPresses::Yes);
    bindKey(Qt::Key_F8, Command1);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });

    Combo4->addItems(ContractSymbols(ctx.db()));
    Combo4->setEditText(QString());
}

void TradeDetailsWindow::Show() {
    TradeDetailsFilter f;
    f.exchange = Combo1->currentText();
    f.client = Text1->text();
    f.symbol = Combo4->currentText();
    f.userId = Text3->text();
    f.ctclId = Text4->text();
    f.instrumentType = Combo2->currentText();
    f.expiry = Text5->text();
    f.optionType = Combo3->currentText();
    f.strike = Text6->text();
    Grid1->fillRows(TradeDetails(ctx().db(), f), kInitialRows);
}

}  // namespace tv
