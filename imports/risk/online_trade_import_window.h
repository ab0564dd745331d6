#pragma once

// The online trade import window (TrdImpOnline): keeps the F&O trade table current during the
// day by importing the day's trade file every few minutes, at once on "&Proceed", and holds the
// NCDEX trade-file imports and the Excel rate-sheet import as public procedures.

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <optional>

#include "trade_file_staging.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tv {

class AppContext;

class TrdImpOnline : public QDialog {
    Q_OBJECT
  public:
    // Loads the settings (creating IMPFILES when missing) and starts the countdown.
    explicit TrdImpOnline(AppContext& ctx, QWidget* parent = nullptr);

    QGroupBox* Frame2 = nullptr;
    QLineEdit* Text1 = nullptr;  // trade date
    QLineEdit* Text2 = nullptr;  // trade file
    QPushButton* Command1 = nullptr;
    QLineEdit* Text4 = nullptr;       // pro code
    QLineEdit* Text5 = nullptr;       // exchange code
    QLineEdit* Text3 = nullptr;       // imported records
    QLineEdit* Text6 = nullptr;       // rejected records
    QLabel* Label8 = nullptr;         // status
    QLabel* Label11 = nullptr;        // countdown
    QPushButton* Command2 = nullptr;  // &Proceed
    QPushButton* Command3 = nullptr;  // &Exit
    QPushButton* Command4 = nullptr;  // &Stop Timer / &Start Timer
    QPushButton* Command5 = nullptr;  // &Change Import Settings
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;  // Actual
    QRadioButton* Option2 = nullptr;  // Short
    QCheckBox* Check1 = nullptr;
    QTimer* Timer1 = nullptr;

    // Public procedures of the window; errors reach the caller.
    void FOimport();
    void NCDEXImport();
    void ncdex_buy(const QString& clientCode);
    void ncdex_sale(const QString& clientCode);
    void ncdexdirectimport();
    void excelimport(const QString& priceDate, const QString& path, const QString& exchange);

    // The handlers of the controls.
    void Command2_Click();  // validate, then import
    void Command4_Click();  // stop or start the countdown
    void Timer1_Timer();    // one tick of the countdown

    int countdown() const { return countdown_; }
    int interval() const { return interval_; }
    OnlineImportState& state() { return state_; }

    // Exit (the button, Esc, the title bar) while an import runs: the import ends at its next
    // answer, rolled back, and the window closes then.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void load();
    void browse();
    OnlineImportInputs inputs() const;
    ImportProgress progress();
    // Runs one import procedure: the window answers between its lines, the counts are painted
    // at most every kAnswerMs and once at the end, and an exit ends it rolled back.
    void runImport(const std::function<void()>& work);
    void answer();
    void showCount(QLineEdit* box, int n);
    void paintCounts();

    AppContext& ctx_;
    OnlineImportState state_;
    int interval_ = 300;
    int countdown_ = 300;
    bool importing_ = false;
    bool stopImport_ = false;
    std::optional<int> closeAfterImport_;
    std::optional<int> pendingImported_, pendingRejected_;
    QElapsedTimer sinceAnswer_, sincePaint_;
};

}  // namespace tv
