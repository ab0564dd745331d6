#pragma once

// The closing price import window "clos_imp": the operator picks the exchange, the trade date
// and the file, and "Proceed(F9)" runs the import that the exchange and the hidden file kind
// choose. The file kind follows the exchange and, for NSE, the DEFCLOSPRICETYPE setting; its
// frame is never shown. Controls keep their designer names as object names.

#include <QDialog>

#include "closing_price_import.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace tv {

class AppContext;

class ClosingPriceWindow : public QDialog {
    Q_OBJECT
  public:
    // Creates the window with its load defaults: today's date, "NSE" and its file kind.
    explicit ClosingPriceWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Proceed (Command2, m_proceed): runs the one import the controls choose. Pressed while an
    // import runs, it waits until that import has ended.
    void proceed();

    // The window's import procedures; each reads the controls and shows its count in Text3.
    void cnmktimport();
    void ps03import_NSE();
    void MCXImport();
    void BSEImport();

    // True while an import runs (the closing-rate import lets window events run meanwhile).
    bool importRunning() const { return running_; }

    // --- controls, under their designer names ----------------------------------------------
    QLabel* Label1 = nullptr;         // "Exchange"
    QComboBox* Combo1 = nullptr;      // NSE, MCX, BSE
    QGroupBox* Frame1 = nullptr;      // "File": hidden for the window's whole life
    QRadioButton* Option4 = nullptr;  // "CN File": the NSE closing-rate file
    QRadioButton* Option3 = nullptr;  // "PS03/PS04": the NSE position file
    QRadioButton* Option1 = nullptr;  // "MS/BC": the MCX-SX or BSE bhavcopy
    QLabel* Label2 = nullptr;         // "Trade Date"
    QLineEdit* Text4 = nullptr;       // the trade date dd-mm-yyyy
    QLabel* Label3 = nullptr;         // "File Name"
    QLineEdit* Text2 = nullptr;       // the file
    QPushButton* Command1 = nullptr;  // browses for the file
    QCheckBox* Check1 = nullptr;      // "Delete Previous Import"
    QLabel* Label4 = nullptr;         // "No Of Records"
    QLineEdit* Text3 = nullptr;       // the running count
    QPushButton* Command2 = nullptr;  // "Proceed(F9)"
    QPushButton* Command3 = nullptr;  // "&Exit(Esc)"
    QAction* m_proceed = nullptr;
    QAction* m_exit = nullptr;

  public slots:
    // Exit, Esc and the close box: wait for a running import.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void layOut();
    void load();
    void exchangeChosen();
    void chooseFile();
    void run(ClosingImport which);
    ClosingFileKind fileKind() const;

    AppContext& ctx_;
    QMenuBar* menuBar_ = nullptr;
    QString chosenFile_;  // the file dialog's last choice
    bool running_ = false;
    bool proceedWaiting_ = false;
    bool exitWaiting_ = false;
};

}  // namespace tv
