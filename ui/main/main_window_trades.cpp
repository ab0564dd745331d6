// Trade status per exchange (Grid8), the segment deposits of the segment summary (Grid9) and the
// trade-date box.

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "app_context.h"
#include "date_helpers.h"
#include "grid.h"
#include "main_window.h"
#include "trade_status.h"

namespace tv {

namespace {

// Runs the trade-date box's LostFocus when the focus leaves it for another control.
class LeaveHandler : public QObject {
  public:
    // Parented to the box, so the handler is deleted with it and never outlives the control it
    // watches.
    LeaveHandler(QLineEdit* box, std::function<void()> handler)
        : QObject(box), handler_(std::move(handler)) {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // busy_ stops a focus-out raised while the handler runs from calling it a second time.
        if (event->type() != QEvent::FocusOut || busy_) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus moving to another window or to a popup is not a leave for another control, so the
        // check is skipped.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // The refusal's message box takes the focus; that is no second leave.
        busy_ = true;
        handler_();
        busy_ = false;
        // Returning false still passes the focus-out on to the box.
        return false;
    }

  private:
    std::function<void()> handler_;
    bool busy_ = false;
};

}  // namespace

void MainWindow::connectTradeStatus() {
    connect(Grid9, &Grid::buttonClicked, this, [this](int col, int row) {
        RunGuarded(ctx_.ui(), [&] { Grid9_ButtonClicked(col, row); });
    });
    // Nothing keeps this pointer; Text1 owns the handler.
    new LeaveHandler(Text1, [this] { Text1_LostFocus(); });
}

void MainWindow::ShowTradeInfo() {
    const TradeStatusCounts status = ReadTradeStatus(ctx_.db());
    Grid8->beginUpdate();
    // Columns 2 to 5 hold the four exchanges; rows 1 to 3 hold the unassigned count, last trade
    // time and trade count.
    for (int i = 0; i < 4; ++i) {
        Grid8->setText(i + 2, 1, status.unassigned[i]);
        Grid8->setText(i + 2, 2, status.lastTradeTime[i]);
        Grid8->setText(i + 2, 3, status.trades[i]);
    }
    Grid8->endUpdate();
}

void MainWindow::Grid9_ButtonClicked(int Col, int Row) {
    // Only the button in column 3 of rows 1 and 2 saves, and the row number becomes the Segment
    // directly.
    if (Col != 3 || (Row != 1 && Row != 2)) return;
    Interaction& ui = ctx_.ui();
    if (!SaveSegmentDeposit(ctx_.db(), static_cast<Segment>(Row), Grid9->value(2, Row))) {
        ui.message(QStringLiteral("Deposit not saved: the settings row SYSADM.PARAMETER is "
                                  "missing."),
                   QStringLiteral("Message"), Icon::Exclamation);
        return;
    }
    ui.message(QStringLiteral("Deposit Updated"), QStringLiteral("Message"), Icon::Information);
}

void MainWindow::Text1_LostFocus() {
    QString text = Text1->text();
    if (text.isEmpty()) return;
    // An invalid date takes the focus back, so the user stays in the box until the date is valid
    // or the box is empty.
    if (!CheckDateText(text)) {
        ctx_.ui().message(QStringLiteral("Invalid Date!"), QStringLiteral("Validate"),
                          Icon::Information);
        Text1->setFocus();
        return;
    }
    Text1->setText(text);
    // ShowLiveRates reads this working date on its next listing.
    ctx_.session().WorkingDate = text;
}

}  // namespace tv
