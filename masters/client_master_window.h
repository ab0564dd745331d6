#pragma once

// The window ClientMaster ("Client Master"): look a client up by code, enter or change it, list
// clients by name with the two completeness filters, and copy branches, groups and mobile
// numbers from the back office.

#include "report_window.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

class Grid;
struct ClientFields;

class ClientMasterWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ClientMasterWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Empties the boxes of a saved client but the code and the two percentages; SMS "N".
    void Ref();
    // Reloads the list with the current search text and option.
    void ShowClientList();

    void lookUp();                // the code box's leave
    void chooseRow(int row);      // a click in the list
    void save();                  // "Save (F9)"
    void updateFromBackOffice();  // "Branch Upd fr B/O"

    QLineEdit* Text1 = nullptr;   // client code
    QLineEdit* Text2 = nullptr;   // name
    QLineEdit* Text3 = nullptr;   // branch
    QLineEdit* Text4 = nullptr;   // group
    QLineEdit* Text5 = nullptr;   // e-mail
    QLineEdit* Text6 = nullptr;   // mobile
    QLineEdit* Text7 = nullptr;   // search
    QLineEdit* Text8 = nullptr;   // margin exceed limit %
    QLineEdit* Text9 = nullptr;   // exposure margin %
    QLineEdit* Text10 = nullptr;  // NSE charge
    QLineEdit* Text11 = nullptr;  // MCX charge
    QLineEdit* Text12 = nullptr;  // NSE option charge
    QLineEdit* Text13 = nullptr;  // USE charge
    QLineEdit* Text14 = nullptr;  // BSE charge
    QComboBox* Combo2 = nullptr;  // SMS enable
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;  // Without Branch
    QRadioButton* Option2 = nullptr;  // Without Group
    QRadioButton* Option3 = nullptr;  // All
    Grid* Grid1 = nullptr;
    QPushButton* Command1 = nullptr;  // Save (F9)
    QPushButton* Command2 = nullptr;  // Exit (Esc)
    QPushButton* Command3 = nullptr;  // Delete
    QPushButton* Command4 = nullptr;  // Branch Upd fr B/O

  private:
    void build();
    ClientFields fields() const;
    void showClient(const ClientFields& f);
    QLineEdit* box(const QString& name) const;
};

}  // namespace tv
