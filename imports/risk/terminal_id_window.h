#pragma once

// The window "Branch File Import" (frmbrimp): the terminal-id map from a terminal-id file or
// from a back office's map. Modal.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class AppContext;

class FrmBrImpWindow : public QDialog {
    Q_OBJECT
  public:
    explicit FrmBrImpWindow(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;       // File Name
    QPushButton* Command1 = nullptr;  // browse
    QLabel* recimp = nullptr;         // Records
    QPushButton* Command2 = nullptr;  // &Import
    QPushButton* Command3 = nullptr;  // &Exit
    QCheckBox* Check1 = nullptr;      // Orbell(BackOffice)/Dravin(Pro)
    QPushButton* Command4 = nullptr;  // Update From BackOffice

  private:
    void importFile();
    void copyFromBackOffice();
    void browse();

    AppContext& ctx_;
};

}  // namespace tv
