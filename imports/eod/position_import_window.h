#pragma once

// The position file import window "PS03Imp": the operator picks the exchange, the file date and
// the position date, the file and the PRO code, and Import runs the position import that the
// exchange, the source option and "New Format" choose. "Update From BackOffice" rebuilds the
// brought-forward positions of all exchanges from the back office. Controls keep their designer
// names as object names.

#include <QDialog>

#include "position_file_import.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

class AppContext;

class PositionImportWindow : public QDialog {
    Q_OBJECT
  public:
    // Creates the window with its load defaults: "NSE", today as the file date, yesterday as the
    // position date, "Orbell" chosen, boxes empty and unticked.
    explicit PositionImportWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Import (Command2): runs the one import the controls choose.
    void importFile();
    // Update From BackOffice (Command4): the brought-forward positions of all exchanges from the
    // back office that Check3 chooses.
    void updateFromBackOffice();

    // The window's import procedures; each reads the controls and shows the count in Text2.
    void NSE_import();
    void NSE_import_NEW();
    void MCXImport_curr();
    void MCXImportNew_curr();
    void BSEImportNew_curr();
    void import_orbell();

    // What the import procedures work on, from the controls.
    PositionImportJob job();
    // The record counter of the last import.
    int records() const { return records_; }

    AppContext& context() { return ctx_; }

    // --- controls, under their designer names ----------------------------------------------
    QLabel* Label4 = nullptr;     // "Exchange"
    QComboBox* Combo1 = nullptr;  // NSE, MCX, USE, BSE
    QLabel* Label1 = nullptr;     // "Date"
    QDateEdit* DTP1 = nullptr;    // the file date
    QCheckBox* chknewformat = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;  // "Exchange"
    QRadioButton* Option2 = nullptr;  // "Orbell": the back office's net-position file
    QRadioButton* Option3 = nullptr;  // "Others"
    QLabel* Label5 = nullptr;         // "Pos. Date"
    QDateEdit* DTP2 = nullptr;        // the position date
    QLabel* Label2 = nullptr;         // "File"
    QLineEdit* Text1 = nullptr;       // the file to import
    QPushButton* Command1 = nullptr;  // browses for the file
    QLabel* Label6 = nullptr;         // "PRO Code"
    QLineEdit* Text4 = nullptr;       // the PRO code
    QCheckBox* Check1 = nullptr;      // "Delete Only"
    QCheckBox* Check2 = nullptr;      // "Append "
    QPushButton* Command2 = nullptr;  // &Import
    QPushButton* Command3 = nullptr;  // &Exit
    QLabel* Label3 = nullptr;         // "Records"
    QLineEdit* Text2 = nullptr;       // the record count
    QPushButton* Command4 = nullptr;  // Update From BackOffice (All Exchange )
    QCheckBox* Check3 = nullptr;      // the back-office link for Command4

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void layOut();
    void load();
    void chooseFile();
    void fileDateChanged();
    void run(PositionFileFormat format);
    void showRecords(int count);

    AppContext& ctx_;
    int records_ = 0;
};

}  // namespace tv
