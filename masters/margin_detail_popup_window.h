#pragma once

// The popup Add_Mar ("Add Margin Details"): the daily margin percentages behind the additional
// margin of the client in the main window's Text4, for the exchange and symbol last clicked in
// the main window's symbol-margin grid. A snapshot taken when it opens.

#include "report_window.h"

class QPushButton;

namespace tv {

class Grid;

class MarginDetailPopupWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit MarginDetailPopupWindow(AppContext& ctx, QWidget* parent = nullptr);

    Grid* fp = nullptr;
    QPushButton* Command1 = nullptr;  // Exit
};

}  // namespace tv
