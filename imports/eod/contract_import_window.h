#pragma once

// The contract master import window "contimp": the operator picks the exchange, the business
// date and a file, and Import loads the exchange's contract file or broadcast master into the
// contract master; "Update From BackOffice" copies the whole master from the back office.
// Controls keep their designer names as object names.

#include <QDialog>

#include "contract_master_import.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace tv {

class AppContext;

class ContractImportWindow : public QDialog {
    Q_OBJECT
  public:
    // Creates the window with its load defaults: "NSE", today's date, no file, boxes unticked.
    explicit ContractImportWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Import (Command2, menu Import F9): does nothing without a business date; otherwise runs
    // the import that the exchange and its broadcast box choose.
    void importFile();
    // Update From BackOffice (Command4).
    void updateFromBackOffice();

    // The window's import procedures, run by Import; each sets the record count.
    void NSE_import();
    void MCX_IMPORT();
    void BSEImport();
    // The broadcast security masters of the three exchanges.
    void MCX_SECUMCURR_IMPORT();
    void NSE_SECUCDS_IMPORT();
    void BSE_SECUBSX_Import();

    // What an import procedure works on, from the controls: the business date, the file, the
    // "Delete " box, the chosen exchange's expiry purge (run once the import's checks pass) and
    // the record count shown in Text3.
    ContractImportJob job();
    // The record counter of the last import.
    int records() const { return records_; }

    AppContext& context() { return ctx_; }

    // --- controls, under their designer names ----------------------------------------------
    QLabel* Label1 = nullptr;         // "Exchange"
    QComboBox* Combo1 = nullptr;      // NSE, MCX, BSE
    QLabel* Label2 = nullptr;         // "Business Date"
    QLineEdit* Text1 = nullptr;       // business date dd-mm-yyyy
    QLabel* Label3 = nullptr;         // "File"
    QLineEdit* Text2 = nullptr;       // the file to import
    QPushButton* Command1 = nullptr;  // picks the file
    QCheckBox* Check2 = nullptr;      // "Delete "
    QCheckBox* Check3 = nullptr;      // MCX-SX broadcast master
    QCheckBox* Check4 = nullptr;      // NSE broadcast master
    QCheckBox* Check5 = nullptr;      // BSE broadcast master
    QLabel* Label4 = nullptr;         // "Records"
    QLineEdit* Text3 = nullptr;       // the record count
    QLabel* Label5 = nullptr;         // which broadcast file belongs to which exchange
    QPushButton* Command2 = nullptr;  // Import(F9)
    QPushButton* Command3 = nullptr;  // Exit(Esc)
    QPushButton* Command4 = nullptr;  // Update From BackOffice
    QCheckBox* Check1 = nullptr;      // "MCX Scrip.bcp", hidden
    QAction* m_import = nullptr;
    QAction* m_exit = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void layOut();
    void load();
    void chooseFile();
    void showRecords(int count);

    AppContext& ctx_;
    QMenuBar* menuBar_ = nullptr;
    QString chosenFile_;  // the file dialog's last choice
    int records_ = 0;
};

}  // namespace tv
