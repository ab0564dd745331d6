// The main window after the refresh's calculation: the client grid from CLIENT_SUMM in the
// column model's order, the totals, live rates, trade status and the first client's drill-down,
// the segment summaries, the margin-exceeded panel and the broadcast times.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "app_context.h"
#include "broadcast_rates.h"
#include "client_summary.h"
#include "database.h"
#include "grid.h"
#include "main_window.h"
#include "session.h"

namespace tv {

namespace {

// The window's share of the refresh under the cycle's error mode. With "Show Error" the first
// failure goes to the cycle, which shows it and ends the run; without it each failing piece is
// passed over, the rest still runs, and the cycle is told of the first failure at the end.
class RefreshPieces {
  public:
    explicit RefreshPieces(bool stopOnError) : stopOnError_(stopOnError) {}

    template <class Fn>
    void run(Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            if (stopOnError_) throw;
            note(describe(e));
        }
    }
    void note(const QString& failure) {
        if (first_.isEmpty()) first_ = failure;
    }
    bool stopOnError() const { return stopOnError_; }
    void finish() const {
        if (!first_.isEmpty()) throw DbError(first_);
    }

  private:
    static QString describe(const std::exception& e) {
        const auto* db = dynamic_cast<const DbError*>(&e);
        return db ? db->message() : QString::fromLocal8Bit(e.what());
    }

    bool stopOnError_;
    QString first_;
};

// The client grid keeps this many rows when fewer clients come; the panel's grid 10.
constexpr int kClientGridRows = 75;
constexpr int kEmptiedClientGridRows = 21;  // while CLIENT_SUMM is rebuilt
constexpr int kExceededGridRows = 10;

}  // namespace

void MainWindow::connectRefreshDisplay() {
    refreshWindow.emptyClientGrid = [this] { Grid1->fillRows({}, kEmptiedClientGridRows); };
    refreshWindow.refillClientGrid = [this] { refillClientGrid(); };
    refreshWindow.refreshMainWindow = [this] { refreshMainWindow(); };
    refreshWindow.marginExceeded = [this] { showMarginExceeded(); };
    refreshWindow.broadcastTimes = [this] { showBroadcastTimes(); };
}

void MainWindow::refillClientGrid() {
    // Emptied before the query: rows of an earlier refresh never stand beside this one's, and
    // a failed query leaves no clients rather than stale ones (the totals add every row).
    Grid1->fillRows({}, kClientGridRows);
    Grid1->fillRows(ClientGridRows(ctx_.db(), Combo1->currentText(), Combo2->currentText()),
                    kClientGridRows);
}

void MainWindow::refreshMainWindow() {
    RefreshPieces pieces(Check6->isChecked());
    pieces.run([this] { ShowGridTotal(); });
    pieces.run([this] { ShowLiveRates(); });
    pieces.run([this] { ShowTradeInfo(); });
    Grid1->viewport()->update();
    Label15->setText(QString());
    // The first client's positions and margins, as a click on its code.
    pieces.run([this] { Grid1_Click(1, 1); });

    const SegmentSummary s =
        LoadSegmentSummary(ctx_.db(), ctx_.session().CompanyName, pieces.stopOnError());
    Grid9->beginUpdate();
    int row = 1;
    for (const SegmentSummary::Row* r : {&s.mcx, &s.nse}) {
        Grid9->setText(4, row, r->marginLacs);
        Grid9->setText(6, row, r->futMtm);
        Grid9->setText(7, row, r->optionObli);
        Grid9->setText(8, row, r->initial);
        Grid9->setText(9, row, r->exposure);
        ++row;
    }
    Grid9->endUpdate();
    grid11->setText(1, 1, s.futureMtm);
    grid11->setText(2, 1, s.optionMtm);
    for (const QString& failure : s.failures) pieces.note(failure);
    pieces.finish();
}

void MainWindow::showMarginExceeded() {
    const QString& company = ctx_.session().CompanyName;
    if (UsesFirmMarginRule(company)) {
        Grid10->setHeaderText(3, QStringLiteral("Deposit"));
        Grid10->setHeaderText(4, QStringLiteral("Profit/ Loss"));
    }
    MarginExceeded exceeded;
    try {
        exceeded = LoadMarginExceeded(ctx_.db(), company);
    } catch (const std::exception&) {
        // Passed over, a failed query counts as no rows: the grid is emptied, the panel stays.
        if (!Check6->isChecked()) Grid10->fillRows({}, kExceededGridRows);
        throw;
    }
    Grid10->fillRows(exceeded.rows, kExceededGridRows);
    // No client over its limit: a panel still open from an earlier refresh stays open.
    if (exceeded.rows.isEmpty()) return;
    Frame1->show();
    Frame1->raise();
}

void MainWindow::showBroadcastTimes() {
    RefreshPieces pieces(Check6->isChecked());
    pieces.run([this] { Text25->setText(GetLastclosTime_NSE(ctx_.db(), ctx_.session().WorkingDate)); });
    pieces.run([this] { Text16->setText(GetLastclosTime_MCXSX(ctx_.db(), ctx_.session().WorkingDate)); });
    pieces.finish();
}

}  // namespace tv
