#pragma once

// The two settings windows of the online trade import: imp_sett ("Import Settings", the trade
// file and the minutes between imports) and time_sett ("Change Time Setting", the report time of
// "NETPOS").

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class AppContext;

class imp_sett : public QDialog {
    Q_OBJECT
  public:
    explicit imp_sett(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;  // file path
    QPushButton* Command1 = nullptr;
    QLineEdit* Text2 = nullptr;       // minutes
    QPushButton* Command4 = nullptr;  // &Save
    QPushButton* Command2 = nullptr;  // &Exit

    void Combo1_Click();
    void Command4_Click();

  private:
    AppContext& ctx_;
};

class time_sett : public QDialog {
    Q_OBJECT
  public:
    explicit time_sett(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;       // minutes
    QPushButton* Command4 = nullptr;  // &Save
    QPushButton* Command2 = nullptr;  // &Exit

    void Combo1_Change();
    void Command4_Click();

  private:
    AppContext& ctx_;
};

}  // namespace tv
