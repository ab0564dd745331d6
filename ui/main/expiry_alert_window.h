#pragma once

// The window ExpAlert ("Expiry Alert"): the operator's list of alert expiry dates and the trades
// whose expiry is on it. The refresh raises it while such trades exist.

#include "report_window.h"

class QPushButton;

namespace tv {

class Grid;

class ExpiryAlertWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ExpiryAlertWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Command2_Click();  // "Show(F8)": the trades in the alert expiries
    void save();            // "Save(F9)"

    Grid* Grid1 = nullptr;  // the alert dates
    Grid* Grid2 = nullptr;  // the trades
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

  private:
    void checkDate(int col, int row);
};

}  // namespace tv
