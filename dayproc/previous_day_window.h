#pragma once

// "Previous Day Data" (varimp): the operator ticks which previous-day figures to pull from the
// back office into CLIENTSUMM_PD, and each row shows the rows written and the outcome. Controls
// keep their designer names as object names.

#include "report_window.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tv {

class PreviousDayWindow : public ReportWindow {
    Q_OBJECT
  public:
    // Creates the window and runs its load: the table made when missing, every row ticked.
    explicit PreviousDayWindow(AppContext& ctx, QWidget* parent = nullptr);

    // False, after telling the operator, when no back-office link is set.
    bool CheckInputs();
    // Start (Command2): the ticked pulls in order, each row's outcome shown.
    void start();

    QLabel* Label4 = nullptr;   // "File Type"
    QLabel* Label21 = nullptr;  // "Update from BO"
    QLabel* Label8 = nullptr;   // "Records"
    QLabel* Label9 = nullptr;   // "Successful"
    QLabel *Label36 = nullptr, *Label39 = nullptr, *Label42 = nullptr, *Label45 = nullptr,
           *Label48 = nullptr;  // row captions
    QCheckBox *Check17 = nullptr, *Check20 = nullptr, *Check21 = nullptr, *Check24 = nullptr,
              *Check25 = nullptr;
    QLabel *Label37 = nullptr, *Label38 = nullptr, *Label43 = nullptr, *Label44 = nullptr,
           *Label49 = nullptr;  // records
    QLabel *Label35 = nullptr, *Label40 = nullptr, *Label41 = nullptr, *Label46 = nullptr,
           *Label47 = nullptr;        // outcome
    QPushButton* Command2 = nullptr;  // Start (F9)
    QPushButton* Command3 = nullptr;  // Exit(Esc)

  private:
    void load();
};

}  // namespace tv
