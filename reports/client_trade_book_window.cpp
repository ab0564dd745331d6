#include "client_trade_book_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "client_trade_book.h"
#include "grid.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 11;

}  // namespace

ClientTradeBookWindow::ClientTradeBookWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TradeInfo"), QStringLiteral("Trade Book"), parent) {
    Text1 = NamedText(this, "Text1");
    Combo1 = NamedCombo(this, "Combo1",
                        {QStringLiteral("MCX"), QStringLiteral("USE"), QStringLiteral("NSE"),
                         QStringLiteral("BSE"), QStringLiteral("ALL")},
                        QString());
    Text2 = NamedText(this, "Text2");
    Text3 = NamedText(this, "Text3");
    Text4 = NamedText(this, "Text4");
    Text5 = NamedText(this, "Text5");
    Check1 = NamedCheck(this, "Check1", QStringLiteral("All Trades"));
    Command1 = NamedButton(this, "Command1", QStringLiteral("Exit"));
    Grid1 = NamedGrid(
        this, "Grid1",
        {QStringLiteral("EXCH"), QStringLiteral("Trade No"), QStringLiteral("Trade Time"),
         QStringLiteral("Order No"), QStringLiteral("Symbol"), QStringLiteral("Option Type"),
         QStringLiteral("Strikeprice"), QStringLiteral("Expiry Date"), QStringLiteral("Trd Status"),
         QStringLiteral("Qty"), QStringLiteral("Mkt Rate"), QStringLiteral("User ID"),
         QStringLiteral("CTCL Id")},
        kInitialRows);

    auto* boxes = LabelledBoxes(this, {{"Client", Text1},
                                       {"Exchange", Combo1},
                                       {"Symbol", Text2},
                                       {"Expiry Date", Text3},
                                       {"StrikePrice", Text4},
                                       {"OptionType", Text5}});
    int n = boxes->columnCount();
    boxes->addWidget(Check1, 1, n++);
    boxes->addWidget(Command1, 1, n);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(Grid1, 1);
    resize(1000, 420);

    setExitButton(Command1, EscPresses::Yes);
    setKeyFilter(Text5, KeyFilter::UpperCase);
    addDateBox(Text3, DateBox::Checked, [this] { ShowTrade(); });
    onLeave(Text4, [this] { ShowTrade(); });
    onLeave(Text5, [this] { ShowTrade(); });
    connect(Check1, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked) Text2->clear();
        ShowTrade();
    });
}

ClientTradeBookWindow* ClientTradeBookWindow::Open(AppContext& ctx) {
    ClientTradeBookWindow* window = SingleInstance<ClientTradeBookWindow>(ctx);
    for (QWidget* opener : QApplication::topLevelWidgets()) {
        const QStringList handOver = opener->property(kTradeBookHandOver).toStringList();
        if (handOver.size() != 3) continue;
        window->Combo1->setEditText(handOver[0]);
        window->Text1->setText(handOver[1]);
        window->Text2->setText(handOver[2]);
        window->ShowTrade();
        break;
    }
    return window;
}

void ClientTradeBookWindow::ShowTrade() {
    ClientTradeFilter f;
    f.client = Text1->text();
    f.exchange = Combo1->currentText();
    f.symbol = Text2->text();
    f.expiry = Text3->text();
    f.strike = Text4->text();
    f.optionType = Text5->text();
    Grid1->fillRows(ClientTrades(ctx().db(), f), kInitialRows);
    Grid_sort(*Grid1);
}

}  // namespace tv
