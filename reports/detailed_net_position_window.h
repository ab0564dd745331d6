#pragma once

// The window conetpos ("Detailed Net Position"), modeless: the working day's net position per
// client, exchange and contract from the trade table, with its filters and the per-client
// obligation and MTM summary.

#include "report_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class DetailedNetPositionWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit DetailedNetPositionWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();  // "Show(F8)"

    QComboBox* Combo1 = nullptr;  // exchange
    QLineEdit* Text1 = nullptr;   // client code
    QLineEdit* Text2 = nullptr;   // Neat id
    QLineEdit* Text3 = nullptr;   // 12-digit CTCL id
    QLineEdit* Text4 = nullptr;   // user id of the terminal-id map
    QCheckBox* Check1 = nullptr;  // Open Position Only
    QCheckBox* Check2 = nullptr;  // IntraDay Position only
    QCheckBox* Check3 = nullptr;  // Obligation / Mtm Summary
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Grid* Grid1 = nullptr;
};

}  // namespace tv
