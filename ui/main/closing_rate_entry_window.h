#pragma once

// The window rateentry ("Closing Rate Entry"): the contracts traded on the working date that
// still have no closing rate, a price typed for each, saved for the working date. It closes
// itself after a few seconds unless paused, so that an unattended refresh is not held up.

#include "report_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tv {

class Grid;

class ClosingRateEntryWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ClosingRateEntryWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~ClosingRateEntryWindow() override;

    void Command1_Click();  // "Show(F8)": lists the contracts without a rate
    void save();            // "Save(F9)"
    void pauseResume();     // "Pause" / "Resume" of the automatic close

    Grid* Grid1 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Text4 = nullptr;  // seconds to the automatic close; empty = paused
    QPushButton* Command4 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QTimer* Timer1 = nullptr;

  private:
    // The price cell is the one the operator works in: a move out of it into the symbol column
    // lands on the price of the target row, into the expiry column on the price of the row above
    // the one left; every move ends in edit mode.
    void steer(int col, int row, int fromCol, int fromRow);
    void focusMoved(QWidget* before, QWidget* now);
    bool gridFocused_ = false;
};

}  // namespace tv
