#pragma once

// The window expupdate ("Expiry Update"): rolls one exchange's expiry date over to another
// (expiry_update.h).

#include "report_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class ExpiryUpdateWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ExpiryUpdateWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~ExpiryUpdateWindow() override;

    QComboBox* Combo1 = nullptr;      // exchange
    QLineEdit* Text5 = nullptr;       // old expiry date
    QLineEdit* Text6 = nullptr;       // new expiry date
    QPushButton* Command1 = nullptr;  // Update
    QPushButton* Command2 = nullptr;  // Exit

  private:
    void Command1_Click();
};

}  // namespace tv
