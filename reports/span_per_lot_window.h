#pragma once

// The window SPAN_PER ("Symbol Wise Margin (Per Lot)"): the per-lot margin of each currency
// future for one exchange and one futures expiry, with printing and Excel export.

#include "report_window.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tv {

class Grid;

class SpanPerLotWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit SpanPerLotWindow(AppContext& ctx, QWidget* parent = nullptr);

    void show_();       // "Show(F8)"
    void print();       // "Print(F12)"
    void exportGrid();  // "Export to Excel"

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;      // futures expiry
    QComboBox* Combo2 = nullptr;      // exchange
    QPushButton* Command1 = nullptr;  // Show(F8)
    QPushButton* Command3 = nullptr;  // Print(F12)
    QPushButton* Command4 = nullptr;  // Export to Excel
    QPushButton* Command2 = nullptr;  // Exit(Esc)
    Grid* Grid1 = nullptr;
};

}  // namespace tv
