#include "span_per_lot_window.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "db_helpers.h"
#include "excel_export.h"
#include "grid.h"
#include "grid_print.h"
#include "span_per_lot.h"

namespace tv {

namespace {

constexpr int kInitialRows = 15;
const QString kCaption = QStringLiteral("Symbol Wise Margin (Per Lot)");

}  // namespace

SpanPerLotWindow::SpanPerLotWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("SPAN_PER"), kCaption, parent) {
    Label2 = new QLabel(QStringLiteral("Exchange"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->addItems({QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("BSE"),
                      QStringLiteral("USE")});
    Label1 = new QLabel(QStringLiteral("Near Month Expiry"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    Command1 = button("Command1", "Show(F8)");
    Command3 = button("Command3", "Print(F12)");
    Command4 = button("Command4", "Export to Excel");
    Command2 = button("Command2", "Exit(Esc)");
    Command3->setEnabled(false);

    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(10);
    const char* heads[] = {"Symbol",       "LotSize",       "Price",       "Span",
                           "Span %",       "Expo. Margin",  "Expo. Mgn %", "Total %",
                           "Total Margin", "Span per Share"};
    const double widths[] = {15, 5, 10, 10, 6, 10, 6, 5, 12, 12};
    for (int c = 1; c <= 10; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnWidthChars(c, widths[c - 1]);
    }
    Grid1->setHeaderRowHeight(20);
    Grid1->setMaxRows(kInitialRows);

    auto* top = new QGridLayout;
    top->addWidget(Label2, 0, 0);
    top->addWidget(Combo2, 0, 1);
    top->addWidget(Label1, 1, 0);
    top->addWidget(Combo1, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command4, Command2}) buttons->addWidget(b);
    top->addLayout(buttons, 0, 2, 2, 1);
    top->setColumnStretch(3, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Grid1, 1);
    resize(900, 460);

    // Esc is not bound here; the "&Options" menu carries F8 and F12.
    setExitButton(Command2, EscPresses::No);
    addOption(QStringLiteral("m_show"), QStringLiteral("Show"), Command1, Qt::Key_F8);
    // The menu item prints whether or not the button is enabled yet.
    QAction* printItem =
        addOption(QStringLiteral("m_print"), QStringLiteral("Print"), Command3, Qt::Key_F12);
    disconnect(printItem, &QAction::triggered, Command3, nullptr);
    connect(printItem, &QAction::triggered, this, [this] { print(); });
    addOption(QStringLiteral("m_exit"), QStringLiteral("Exit"), nullptr);
    connect(Command1, &QPushButton::clicked, this, [this] { show_(); });
    connect(Command3, &QPushButton::clicked, this, [this] { print(); });
    connect(Command4, &QPushButton::clicked, this, [this] { exportGrid(); });

    Combo1->addItems(PerLotExpiries(ctx.db()));
    Combo1->setCurrentIndex(-1);
    Combo2->setCurrentText(QStringLiteral("NSE"));
}

void SpanPerLotWindow::show_() {
    Interaction& ui = ctx().ui();
    if (PerLotLotSizeMissing(ctx().db())) {
        ui.message(QStringLiteral("Lotsize is Missing for some Symbol"), QStringLiteral("Validate"),
                   Icon::Information);
        return;
    }
    PerLotReport report;
    try {
        BusyCursor busy(ui);
        report = PerLotMargins(ctx().db(), Combo2->currentText(), Combo1->currentText());
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return;
    }
    Grid1->fillRows(report.rows, kInitialRows);
    if (report.error) {
        ShowError(ui, *report.error);
        return;
    }
    Command3->setEnabled(true);
}

void SpanPerLotWindow::print() {
    PrintGrid(*Grid1, ctx().ui(), kCaption);
}

void SpanPerLotWindow::exportGrid() {
    const QString file = ctx().settings().workFile(QStringLiteral("SymbolMargin.xls"));
    ExportGrid(*Grid1, ctx().ui(), file, QStringLiteral("Margin"),
               QStringLiteral("File Successfully Exported : ") + file);
}

}  // namespace tv
