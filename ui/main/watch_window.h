#pragma once

// The window WATCH_WINDOW ("WATCH WINDOW"): the risk desk's second screen, modeless. A countdown
// of its own runs the refresh cycle 60 seconds after it opens and then every 30 seconds, and
// re-queries the per-client risk table once the cycle has returned. The lower half shows one
// client's net position, its totals and the spread difference of its futures.

#include <functional>

#include "report_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace tv {

class Grid;

class WatchWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit WatchWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Public procedures of the window.
    void Show_Data();
    void ShowGridTotal();
    void ShowNetPosition(const QString& code, const QString& symbol);
    void ShowGridTotal_1();
    void SpreedDiff(const QString& code);

    // One tick of the countdown.
    void Timer1_Timer();
    int countdown() const { return count_; }

    // The refresh cycle the countdown runs (the main window's "Show"), and whether one is under
    // way. By default both reach the open main window; without one no cycle runs.
    std::function<void()> refreshCycle;
    std::function<bool()> refreshRunning;

    QPushButton* Command3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Combo3 = nullptr;
    QComboBox* Combo4 = nullptr;
    QCheckBox* Check4 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;
    Grid* Grid1 = nullptr;
    Grid* Grid4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* Combo2 = nullptr;
    QCheckBox* Check3 = nullptr;
    Grid* Grid3 = nullptr;
    Grid* Grid8 = nullptr;
    QCheckBox* Check5 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* Check1 = nullptr;
    Grid* Grid6 = nullptr;
    Grid* Grid7 = nullptr;

  private:
    void buildControls();
    void grid1Click(int col, int row);
    void grid3Click(int col, int row);
    void check3Click();
    void showClient(const QString& code);
    static void followWidths(const Grid& from, Grid& to);

    int count_ = 60;
    // The countdown reached 0 while another cycle was running: the table is re-queried once
    // that cycle has ended, not from its half-built tables.
    bool waitingForCycle_ = false;
};

}  // namespace tv
