#pragma once

// The window DRCRList ("Debtor/Creditor List"), modal: every client's deposit plus P/L as a
// final debit or credit, in sections per branch with subtotals.

#include "report_window.h"

class QLabel;
class QPushButton;

namespace tv {

class Grid;

class DebtorCreditorWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit DebtorCreditorWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();  // "Show(F8)"

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Grid* Grid1 = nullptr;
};

}  // namespace tv
