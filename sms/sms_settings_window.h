#pragma once

// The window FrmSMSGatewayset ("SMS Gateway Setting"): edits one gateway's row of the gateway
// settings at a time, and brings the table's layout up to date every time it opens.

#include "report_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class Database;

// Fills a gateway list with the gateways of the settings table, alphabetically, and selects the
// first one when there is any.
void FillGatewayList(QComboBox& list, Database& db);

class SmsSettingsWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit SmsSettingsWindow(AppContext& ctx, QWidget* parent = nullptr);

    void showGateway();  // a click on a gateway of the list, or the focus leaving it
    void save();         // "Save"
    void refresh();      // "Refresh"
    void remove();       // "Delete"

    QComboBox* Combo1 = nullptr;      // SMS Gateway
    QLineEdit* Text1 = nullptr;       // SMS Sender(GSM)
    QLineEdit* Text5 = nullptr;       // SMS Sender(CDMA)
    QLineEdit* Text2 = nullptr;       // SMS UserId
    QLineEdit* Text3 = nullptr;       // SMS Password
    QLineEdit* Text4 = nullptr;       // SMS IPin
    QPushButton* Command1 = nullptr;  // Save
    QPushButton* Command2 = nullptr;  // Refresh
    QPushButton* Command3 = nullptr;  // Delete
    QPushButton* Command4 = nullptr;  // Exit

  private:
    void build();
    void clearBoxes();

    // The gateway whose stored password was last refused: choosing it and leaving the box
    // both show it, and the refusal is said once.
    QString refusedGateway_;
};

}  // namespace tv
