#include "comparative_margin_window.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "comparative_margin.h"
#include "excel_export.h"
#include "grid.h"
#include "settings.h"
#include "span_per_lot.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 16;

void moneyColumns(Grid& grid) {
    for (int c = 3; c <= 7; ++c) grid.setColumnType(c, CellType::Number, 2);
}

}  // namespace

ComparativeMarginWindow::ComparativeMarginWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("Comp_Margin"), QStringLiteral("Comparative Margin Sheet"),
                   parent) {
    Label1 = new QLabel(QStringLiteral("Today"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = NamedText(this, "Text1");
    Label2 = new QLabel(QStringLiteral("Prev Day"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text2 = NamedText(this, "Text2");
    Command1 = NamedButton(this, "Command1", QStringLiteral("Show(F8)"));
    Check1 = NamedCheck(this, "Check1", QStringLiteral("New Report"));
    Command3 = NamedButton(this, "Command3", QStringLiteral("Export"));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Exit(Esc)"));

    Grid1 = NamedGrid(this, "Grid1",
                      {"Client Code", "Client Name", "MCX Today Margin", "MCX Prevday Margin",
                       "NSE Today Margin", "NSE PrevDay Margin", "Margin Difference"},
                      kInitialRows);
    Grid1->setColumnWidthChars(1, 11.2);
    moneyColumns(*Grid1);
    grid2 = NamedGrid(this, "grid2",
                      {"Client Code", "Client Name", "MCX Today Margin", "MCX Prevday Margin",
                       "NCDEX Today Margin", "NCDEX PrevDay Margin", "Difference"},
                      1);
    grid2->setColumnWidthChars(1, 12.6);
    moneyColumns(*grid2);
    grid2->setText(1, 1, QStringLiteral("Total"));
    // One row high under its heads.
    grid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid2->setFixedHeight(grid2->horizontalHeader()->sizeHint().height() +
                          grid2->verticalHeader()->defaultSectionSize() + 2 * grid2->frameWidth() +
                          2);

    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(Text1, 0, 1);
    top->addWidget(Label2, 0, 2);
    top->addWidget(Text2, 0, 3);
    top->addWidget(Command1, 0, 4);
    top->addWidget(Command3, 0, 5);
    top->addWidget(Command2, 0, 6);
    top->addWidget(Check1, 1, 4);
    top->setColumnStretch(7, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Grid1, 1);
    all->addWidget(grid2);
    resize(980, 560);

    setExitButton(Command2, EscPresses::Yes);
    bindKey(Qt::Key_F8, Command1);
    addDateBox(Text1, DateBox::Checked);
    addDateBox(Text2, DateBox::Checked);
    connect(Command1, &QPushButton::clicked, this, [this] { Show(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Export(); });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{Label1, Text1, Label2, Text2})
            w->setVisible(!on);
    });

    // The earlier date defaults to the latest client-margin files imported.
    Text2->setText(LatestClientMarginDate(ctx.db()));
    QString today = ctx.session().WorkingDate;
    if (today.isEmpty()) today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    Text1->setText(today);
}

void ComparativeMarginWindow::Show() {
    Grid1->fillRows(ComparativeMargins(ctx().db(), Check1->isChecked(), Text2->text()),
                    kInitialRows);
    ShowGridTotal();
}

void ComparativeMarginWindow::ShowGridTotal() {
    for (int col = 3; col <= Grid1->maxCols(); ++col)
        grid2->setNumber(col, 1, RoundHalfEven(ColumnTotal(*Grid1, col), 2));
}

void ComparativeMarginWindow::Export() {
    ExportGrid(*Grid1, ctx().ui(), ctx().settings().workFile(QStringLiteral("Comp_Margin.XLS")),
               QStringLiteral("Compare Margin"), QStringLiteral("File Exported Successfully"));
}

}  // namespace tv
