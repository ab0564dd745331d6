#pragma once

// The window Comp_Margin ("Comparative Margin Sheet"), modal: each client's margin now against
// an earlier one, with a totals strip and the export to a workbook.

#include "report_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class ComparativeMarginWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ComparativeMarginWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();           // "Show(F8)"
    void ShowGridTotal();  // the strip's sums of the grid's money columns
    void Export();         // "Export"

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;  // today, shown only
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;   // the earlier date of the client-margin files
    QCheckBox* Check1 = nullptr;  // New Report
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    Grid* Grid1 = nullptr;
    Grid* grid2 = nullptr;
};

}  // namespace tv
