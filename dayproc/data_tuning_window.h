#pragma once

// The tuning window DataTuning ("Data Analyze"): rebuilds the trade tables' indexes and
// gathers statistics (data_tuning.h).

#include "report_window.h"

class QLineEdit;
class QPushButton;

namespace tv {

class DataTuningWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit DataTuningWindow(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton* Command1 = nullptr;  // Proceed
    QPushButton* Command2 = nullptr;  // Exit
    QLineEdit* Text1 = nullptr;       // the table being analyzed
};

}  // namespace tv
