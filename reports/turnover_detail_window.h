#pragma once

// The window Turnover_Detail ("Turnover Detail"), modal: each client's traded value.

#include "report_window.h"

class QPushButton;

namespace tv {

class Grid;

class TurnoverDetailWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit TurnoverDetailWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();  // "Show"

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Grid* Grid1 = nullptr;
};

}  // namespace tv
