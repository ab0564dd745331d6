#pragma once

// The window optpos ("Detailed Net Position"): the option premium per client, of the day's
// option trades and of all option rows; it lists as it loads.

#include "report_window.h"

class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class OptionPremiumWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit OptionPremiumWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();  // "Show(F8)"

    QLineEdit* Text1 = nullptr;  // client code
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Grid* Grid1 = nullptr;
};

}  // namespace tv
