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
    // failure is shown (naming the file) and the prices stay as they were; false then, and
    // also when an import is already running.
    bool excelimport(const QString& closDate, const QString& fileName);
    // "Import(F9)": the workbook in Text1 for DTP1's date, then the grid. Does nothing while an
    // import runs (the import lets the event loop run while it counts its rows).
    void importNow();
    // "Show(F8)"; waits for a running import, which shows the grid when it ends.
    void showSummary();
    // One second of the countdown to the next import. While an import runs the count goes on
    // below zero and starts nothing; it starts again at 20 when the import returns. Inside other
    // work on the shared connection it stays at 0 until that work has ended.
    void tick();
    int secondsLeft() const { return secondsLeft_; }
    bool importing() const { return importing_; }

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

  protected:
    // Closing during an import closes the window once the import has returned.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Marks an import (with its message boxes) as running for its scope.
    class ImportRunning {
      public:
        explicit ImportRunning(MtmSummaryWindow& w);
        ~ImportRunning();
        ImportRunning(const ImportRunning&) = delete;
        ImportRunning& operator=(const ImportRunning&) = delete;

      private:
        MtmSummaryWindow& w_;
    };

    bool importWorkbook(const QString& closDate, const QString& fileName);
    void chooseFile();
    int secondsLeft_ = 20;
    bool importing_ = false;
    bool closeAfterImport_ = false;
};

}  // namespace tv
