#pragma once

// The window SymbolClientMargin ("Symbol/Clientwise Margin"), modal: stored margins per symbol
// and client, open contracts per client (or branch, or symbol), gross open contracts per symbol.

#include "report_window.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tv {

class Grid;

class SymbolClientMarginWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit SymbolClientMarginWindow(AppContext& ctx, QWidget* parent = nullptr);

    void ShowMargins();     // "Show(F8)": Grid1
    void ShowOpenUnits();   // Command3: Grid2
    void ShowGrossUnits();  // Command4: Grid3

    QComboBox* Combo1 = nullptr;  // symbol
    QComboBox* Combo2 = nullptr;  // branch
    QCheckBox* Check1 = nullptr;  // Summarize
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    Grid* Grid1 = nullptr;
    Grid* Grid2 = nullptr;
    Grid* Grid3 = nullptr;
};

}  // namespace tv
