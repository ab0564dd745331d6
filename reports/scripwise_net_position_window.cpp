#include "scripwise_net_position_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include "app_context.h"
#include "grid.h"
#include "scripwise_net_position.h"
#include "trade_details_report.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kLoadRows = 22;
constexpr int kInitialRows = 10;
// The window's margins around the grid, in pixels (500 and 3000 twips).
constexpr int kWidthMargin = 33;
constexpr int kHeightMargin = 200;

}  // namespace

ScripwiseNetPosWindow::ScripwiseNetPosWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("ScripwiseNetPos"), QStringLiteral("Scripwise Net Position"),
                   parent) {
    filters_ = new QWidget(this);
    Combo1 = NamedCombo(filters_, "Combo1", ContractSymbols(ctx.db()), QString());
    Text1 = NamedText(filters_, "Text1");
    Combo2 = NamedCombo(filters_, "Combo2",
                        {QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("BSE"),
                         QStringLiteral("ALL")},
                        QStringLiteral("ALL"));
    Text2 = NamedText(filters_, "Text2");
    Text3 = NamedText(filters_, "Text3");
    Combo3 = NamedCombo(filters_, "Combo3",
                        {QStringLiteral("FX"), QStringLiteral("CA"), QStringLiteral("PA"),
                         QStringLiteral("CE"), QStringLiteral("PE"), QStringLiteral("ALL")},
                        QStringLiteral("ALL"));
    Command1 = NamedButton(filters_, "Command1", QStringLiteral("Show(F8)"));
    Command2 = NamedButton(filters_, "Command2", QStringLiteral("Exit(Esc)"));

    const QStringList heads = {"Client",    "Contract",   "Option Type", "Striekprice",
                               "BF Qty",    "Buy Qty",    "Sale Qty",    "Net Qty",
                               "Net Value", "Clos. Rate", "MTM"};
    Grid1 = NamedGrid(this, "Grid1", heads, kLoadRows);
    const double widths[] = {8, 15, 6, 6, 6, 6, 6, 6, 12, 8, 10};
    for (int c = 1; c <= 11; ++c) Grid1->setColumnWidthChars(c, widths[c - 1]);
    // Decimals per column; the number columns without their own take the grid's usual 2.
    const std::pair<int, int> numbers[] = {{4, 2}, {5, 0}, {6, 0},  {7, 0},
                                           {8, 2}, {9, 2}, {10, 4}, {11, 2}};
    for (const auto& [col, decimals] : numbers)
        Grid1->setColumnType(col, CellType::Number, decimals);
    Grid1->setHeaderRowHeight(34);

    auto* top = new QGridLayout(filters_);
    const auto label = [this](const char* text) {
        return new QLabel(QLatin1String(text), filters_);
    };
    top->addWidget(label("Symbol"), 0, 0);
    top->addWidget(Combo1, 0, 1);
    top->addWidget(label("Client"), 0, 2);
    top->addWidget(Text1, 0, 3);
    top->addWidget(label("Exchange"), 0, 4);
    top->addWidget(Combo2, 0, 5);
    top->addWidget(Command1, 0, 6);
    top->addWidget(Command2, 0, 7);
    top->addWidget(label("Expiry Date"), 1, 0);
    top->addWidget(Text2, 1, 1);
    top->addWidget(label("StrikePrice"), 1, 2);
    top->addWidget(Text3, 1, 3);
    top->addWidget(label("Optiontype"), 1, 4);
    top->addWidget(Combo3, 1, 5);
    top->setColumnStretch(8, 1);
    setTabOrder(Combo1, Text1);
    resize(900, 560);

    setExitButton(Command2, EscPresses::Yes);
    // The caption names F8; the key runs "Show" from any box.
    bindKey(Qt::Key_F8, Command1);
    addDateBox(Text2, DateBox::Checked);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });
    Combo1->setFocus();
}

void ScripwiseNetPosWindow::Show() {
    ScripwiseFilter filter;
    filter.symbol = Combo1->currentText();
    filter.client = Text1->text();
    filter.exchange = Combo2->currentText();
    filter.expiry = Text2->text();
    filter.strike = Text3->text();
    filter.optionType = Combo3->currentText();
    const QList<QStringList> rows = ScripwiseNetPositions(ctx().db(), filter);
    Grid1->fillRows(rows, kInitialRows);
    ShowTotals();
}

void ScripwiseNetPosWindow::ShowTotals() {
    const int last = Grid1->maxRows();
    QList<QStringList> shown;
    for (int row = 1; row <= last; ++row) {
        QStringList cells;
        for (int col = 1; col <= Grid1->maxCols(); ++col) cells << Grid1->text(col, row);
        shown << cells;
    }
    const int totalRow = last + 1;
    Grid1->setMaxRows(totalRow);
    Grid1->setRowTexts(totalRow, ScripwiseTotals(shown));
    Grid1->setRowBold(totalRow, true);
}

void ScripwiseNetPosWindow::resizeEvent(QResizeEvent* event) {
    ReportWindow::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    const int top = filters_->sizeHint().height();
    filters_->setGeometry(0, 0, w, top);
    // A window too low for the rule keeps a grid of a few rows.
    const int gridWidth = w > kWidthMargin ? w - kWidthMargin : Grid1->width();
    Grid1->setGeometry(8, top, gridWidth, std::max(80, h - kHeightMargin));
}

}  // namespace tv
