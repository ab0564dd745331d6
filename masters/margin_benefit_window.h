#pragma once

// The window MarginBenMaster ("Margin Benefit Symbol Master"): adds, deletes and lists the
// margin-benefit symbol pairs of an exchange.

#include "report_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class MarginBenefitWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit MarginBenefitWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Lists the pairs of the exchange in Combo1.
    Q_INVOKABLE void showlist();

    void save();        // "Save(F9)"
    void deletePair();  // "Delete"

    QComboBox* Combo1 = nullptr;      // exchange
    QLineEdit* Text1 = nullptr;       // Symbol1
    QLineEdit* Text2 = nullptr;       // its lot ratio
    QLineEdit* Text3 = nullptr;       // Symbol2
    QLineEdit* Text4 = nullptr;       // its lot ratio
    QPushButton* Command1 = nullptr;  // Save(F9)
    QPushButton* Command3 = nullptr;  // Delete
    QPushButton* Command2 = nullptr;  // Exit(Esc)
    Grid* Grid1 = nullptr;
};

}  // namespace tv
