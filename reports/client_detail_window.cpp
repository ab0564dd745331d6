#include "client_detail_window.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app_context.h"
#include "client_position_detail.h"
#include "db_helpers.h"
#include "grid.h"
#include "interaction.h"
#include "settings.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 8;
constexpr int kWidthMargin = 33;  // pixels the position grid leaves beside it

QString nextClient;

void setUpGrid(Grid& grid, const QList<std::tuple<const char*, double, CellType, int>>& cols) {
    grid.setMaxCols(cols.size());
    for (int c = 1; c <= cols.size(); ++c) {
        const auto& [head, width, type, decimals] = cols[c - 1];
        grid.setHeaderText(c, QLatin1String(head));
        grid.setColumnWidthChars(c, width);
        grid.setColumnType(c, type, decimals);
    }
    grid.setHeaderRowHeight(20);
    grid.clearRows();
    grid.setMaxRows(kInitialRows);
}

QString numberOrEmpty(const QVariant& v) {
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

}  // namespace

ClientDetailWindow* ClientDetailWindow::Open(AppContext& ctx) {
    return new ClientDetailWindow(ctx, nextClient);
}

void ClientDetailWindow::SetNextClient(const QString& client) {
    nextClient = client;
}

ClientDetailWindow::ClientDetailWindow(AppContext& ctx, const QString& client, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("ClientDetail"),
                   QStringLiteral("Client Position & Margin Detail"), parent),
      v_client(client) {
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    for (QLabel* l : {Label4, Label8}) l->setTextFormat(Qt::PlainText);  // they show a client code
    Grid2 = NamedGrid(this, "Grid2", {}, 0);
    Grid3 = NamedGrid(this, "Grid3", {}, 0);
    Command7 = NamedButton(this, "Command7", QStringLiteral("Export Position"));

    const CellType T = CellType::Text, N = CellType::Number;
    setUpGrid(*Grid2, {{"Symbol", 12, T, 0},
                       {"Expiry Date", 10, T, 0},
                       {"Strike Price", 7, N, 2},
                       {"Option Type", 6, T, 0},
                       {"BF Qty", 7, N, 0},
                       {"Buy Qty", 7, N, 0},
                       {"Sale Qty", 7, N, 0},
                       {"Net Qty", 7, N, 0},
                       {"Net Value", 10, N, 2},
                       {"Clos. Rate", 10, N, 2},
                       {"MTM", 10, N, 2}});
    setUpGrid(*Grid3,
              {{"Symbol", 12, T, 0}, {"SPAN", 10, N, 2}, {"MTM", 10, N, 2}, {"Total", 10, N, 2}});
    Grid3->setFixedWidth(400);  // 6000 twips

    auto* all = new QVBoxLayout(this);
    all->addWidget(Label4);
    all->addWidget(Grid2, 2);
    all->addWidget(Label8);
    all->addWidget(Grid3, 1);
    all->addWidget(Command7, 0, Qt::AlignLeft);
    resize(900, 560);

    connect(Command7, &QPushButton::clicked, this, [this] { exportPosition(); });

    Label4->setText(QStringLiteral(" Client Position: ") + v_client);
    fillPositions();
    Label8->setText(QStringLiteral("Client's Symbol Wise Margin: ") + v_client);
    fillMargins();
}

QString ClientDetailWindow::workingDate() const {
    const QString w = ctx().session().WorkingDate;
    // Opened before the main window set the working date: it starts as today.
    return w.isEmpty() ? QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) : w;
}

void ClientDetailWindow::fillPositions() {
    const QList<ClientPosition> rows =
        ClientPositions(ctx().db(), workingDate(), PreviousClosingDate(ctx().db()), v_client);
    Grid2->beginUpdate();
    Grid2->clearRows();
    Grid2->setMaxRows(kInitialRows);
    for (int r = 1; r <= rows.size(); ++r) {
        // Grows a row ahead: from seven positions on, two empty rows stay below the data.
        if (r == Grid2->maxRows() - 1) Grid2->setMaxRows(Grid2->maxRows() + 1);
        const ClientPosition& p = rows[r - 1];
        Grid2->setText(1, r, p.symbol);
        Grid2->setText(2, r, p.expiry);
        Grid2->setText(3, r, numberOrEmpty(p.strike));
        Grid2->setText(4, r, p.optionType);
        const double figures[] = {p.bfQty,    p.buyQty,   p.saleQty, p.netQty,
                                  p.netValue, p.closRate, p.mtm};
        for (int i = 0; i < 7; ++i) Grid2->setNumber(5 + i, r, figures[i]);
    }
    Grid2->endUpdate();
}

void ClientDetailWindow::fillMargins() {
    const QList<SymbolMarginRow> rows = ClientSymbolMargins(ctx().db(), v_client);
    Grid3->beginUpdate();
    Grid3->clearRows();
    Grid3->setMaxRows(kInitialRows);
    for (int r = 1; r <= rows.size(); ++r) {
        if (r == Grid3->maxRows()) Grid3->setMaxRows(Grid3->maxRows() + 1);
        const SymbolMarginRow& m = rows[r - 1];
        Grid3->setText(1, r, m.symbol);
        Grid3->setText(2, r, numberOrEmpty(m.span));
        Grid3->setText(3, r, numberOrEmpty(m.mtm));
        Grid3->setNumber(4, r, m.total);
    }
    Grid3->endUpdate();
}

void ClientDetailWindow::exportPosition() {
    try {
        const QString w = workingDate();
        const QList<ClientPosition> rows =
            ClientPositions(ctx().db(), w, PreviousClosingDate(ctx().db()), v_client);
        const QString path = ctx().settings().workFile(QStringLiteral("report.txt"));
        WriteNetPositionReport(path, NetPositionReport(w, v_client, rows));
        ctx().ui().message(QStringLiteral("Client Net Position Exported to ") + path,
                           QStringLiteral("Message"), Icon::Information);
    } catch (const std::exception& e) {
        ShowError(ctx().ui(), e);
    }
}

void ClientDetailWindow::resizeEvent(QResizeEvent* event) {
    ReportWindow::resizeEvent(event);
    Grid2->setFixedWidth(std::max(100, event->size().width() - kWidthMargin));
}

}  // namespace tv
