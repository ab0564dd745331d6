#pragma once

// The window "Financial Balance Opening File Import" (finImp): the operator's opening ledger
// balances from an Orbell or Dravin balance file, or from the back office over its link.
// Modeless.

#include <QDialog>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

class AppContext;
struct LedgerProgress;

class FinImpWindow : public QDialog {
    Q_OBJECT
  public:
    explicit FinImpWindow(AppContext& ctx, QWidget* parent = nullptr);

    // The three sources, as Proceed runs them, reading the window's boxes.
    void finimport();
    void finimport1();
    void depositupd();

    QLineEdit* Text1 = nullptr;  // Date
    QLineEdit* Text2 = nullptr;  // File Name
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option2 = nullptr;  // Orbell
    QRadioButton* Option1 = nullptr;  // Dravin
    QPushButton* Command3 = nullptr;  // browse
    QLabel* status = nullptr;
    QLabel* impno = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* Check1 = nullptr;      // BackOffice Link
    QCheckBox* Check2 = nullptr;      // Include Margin
    QPushButton* Command1 = nullptr;  // Proceed(F9)
    QPushButton* Command2 = nullptr;  // Exit(Esc)
    QAction* m_proceed = nullptr;
    QAction* m_exit = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void proceed();
    void browse();
    LedgerProgress progress();

    AppContext& ctx_;
};

}  // namespace tv
