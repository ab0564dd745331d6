#include "expiry_alert_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "date_helpers.h"
#include "expiry_alert.h"
#include "grid.h"

namespace tv {

namespace {

constexpr int kRows = 10;

}  // namespace

ExpiryAlertWindow::ExpiryAlertWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("ExpAlert"), QStringLiteral("Expiry Alert"), parent) {
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(1);
    Grid1->setMaxRows(kRows);
    Grid1->setHeaderText(1, QStringLiteral("Expiry Date"));
    Grid1->setColumnWidthChars(1, 12);
    Grid1->setColumnEditable(1, true);
    Grid2 = new Grid(this);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    Grid2->setMaxCols(7);
    Grid2->setMaxRows(17);
    const char* heads[] = {"TradeNo",    "Client Code", "Symbol", "Expiry Date",
                           "Traded Qty", "Trade Price", "User ID"};
    for (int c = 1; c <= 7; ++c) {
        Grid2->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid2->setColumnWidthChars(c, 11);
    }
    Command1 = button("Command1", "Save(F9)");
    Command2 = button("Command2", "Show(F8)");
    Command3 = button("Command3", "Exit(Esc)");

    auto* grids = new QHBoxLayout;
    grids->addWidget(Grid1);
    grids->addWidget(Grid2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grids, 1);
    all->addLayout(buttons);
    resize(760, 400);

    setExitButton(Command3, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Grid1, &Grid::cellEdited, this, [this](int col, int row) { checkDate(col, row); });

    QList<QStringList> dates;
    for (const QString& d : LoadAlertDates(ctx.db())) dates.push_back({d});
    Grid1->fillRows(dates, kRows);
}

void ExpiryAlertWindow::Command2_Click() {
    Grid2->fillRows(ExpiryAlertTrades(ctx().db()), kRows);
}

void ExpiryAlertWindow::save() {
    QStringList dates;
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        if (!Grid1->text(1, r).isEmpty()) dates << Grid1->text(1, r);
    SaveAlertDates(ctx().db(), dates);
    ctx().ui().message(QStringLiteral("Expiry Saved Successfully"), QStringLiteral("Message"),
                       Icon::Information);
}

void ExpiryAlertWindow::checkDate(int col, int row) {
    QString text = Grid1->text(col, row);
    if (text.isEmpty()) return;
    if (CheckDateText(text)) {
        Grid1->setText(col, row, text);
        return;
    }
    ctx().ui().message(QStringLiteral("Invalid Date"), QStringLiteral("Validate"),
                       Icon::Information);
    Grid1->setText(col, row, QString());
    Grid1->setActiveCell(col, row);
}

}  // namespace tv
