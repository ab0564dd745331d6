// The "Live Rates" tab: the working day's prices under the five filter boxes, and the save of a
// corrected rate.

#include <QLineEdit>
#include <QTabWidget>

#include "app_context.h"
#include "grid.h"
#include "live_rates_view.h"
#include "main_window.h"

namespace tv {

namespace {

constexpr int kLiveRateRows = 10;

}  // namespace

void MainWindow::connectLiveRates() {
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) RunGuarded(ctx_.ui(), [this] { ShowLiveRates(); });
    });
    // Every typed or deleted character of the symbol filter lists again.
    connect(Text5, &QLineEdit::textChanged, this,
            [this] { RunGuarded(ctx_.ui(), [this] { ShowLiveRates(); }); });
    connect(Grid7, &Grid::buttonClicked, this, [this](int col, int row) {
        RunGuarded(ctx_.ui(), [&] { Grid7_ButtonClicked(col, row); });
    });
}

void MainWindow::ShowLiveRates() {
    const LiveRateFilter filter{Text5->text(), Text14->text(), Text12->text(), Text15->text(),
                                Text13->text()};
    liveRates_ = LiveRates(ctx_.db(), ctx_.session().WorkingDate, filter);
    const QList<LiveRateRow>& rows = liveRates_;
    Grid7->beginUpdate();
    Grid7->fillRows(QList<QStringList>(rows.size()), kLiveRateRows);
    for (int r = 1; r <= rows.size(); ++r) {
        const LiveRateRow& row = rows[r - 1];
        Grid7->setText(1, r, row.exchange);
        Grid7->setText(2, r, row.symbol);
        Grid7->setText(3, r, row.expiry);
        if (!row.rate.isNull()) Grid7->setNumber(4, r, row.rate.toDouble());
    }
    Grid7->endUpdate();
}

void MainWindow::Grid7_ButtonClicked(int, int Row) {
    Interaction& ui = ctx_.ui();
    // Rows below the listed prices name no price row.
    const bool listed = Row >= 1 && Row <= liveRates_.size();
    if (!listed || SaveLiveRate(ctx_.db(), liveRates_[Row - 1].date, liveRates_[Row - 1].key,
                                Grid7->value(4, Row)) == 0) {
        ui.message(QStringLiteral("No price row of the working date matches this line; the rate "
                                  "was not saved."),
                   QStringLiteral("Message"), Icon::Exclamation);
        return;
    }
    ui.message(QStringLiteral("Rate Updated"), QStringLiteral("Message"), Icon::Information);
}

}  // namespace tv
