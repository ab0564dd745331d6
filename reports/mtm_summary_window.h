#pragma once

// The day's MTM per client against the ledger balance, banded by the share of the balance the
// loss consumes ("MTMSumm"); the futures' closing prices are imported from a workbook on demand
// and again every 20 seconds while the window is open.

#include "report_window.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tv {

class Grid;

class MtmSummaryWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit MtmSummaryWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Replaces the price table with the workbook's futures, dated closDate ("dd-mm-yyyy"). A
    // failure is shown (naming the file) and the prices stay as they were; false then.
    bool excelimport(const QString& closDate, const QString& fileName);
    // "Import(F9)": the workbook in Text1 for DTP1's date, then the grid.
    void importNow();
    // "Show(F8)".
    void showSummary();
    // One second of the countdown to the next import.
    void tick();
    int secondsLeft() const { return secondsLeft_; }

    QDateEdit* DTP1;
    QLineEdit* Text1;
    QPushButton* Command1;
    QLineEdit* Text2;
    QLabel* Label4;
    QLabel* Label11;
    QPushButton* Command2;
    QPushButton* Command4;
    QPushButton* Command3;
    Grid* Grid1;
    QLineEdit *Text3, *Text4, *Text5;
    QLabel *Label5, *Label6, *Label7;
    QTimer* Timer1;

  private:
    void chooseFile();
    int secondsLeft_ = 20;
};

}  // namespace tv
