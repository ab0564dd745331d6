#pragma once

// The clients' ledger balances, all or one code's ("DepositRep").

#include "report_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class DepositReportWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit DepositReportWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();

    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command2;
    Grid* Grid1;
    QLabel* Label1;
};

// The options menu is "m_option" in these windows.
void NameOptionsMenu(ReportWindow& window);

}  // namespace tv
