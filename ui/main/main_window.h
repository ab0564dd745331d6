#pragma once

// The main window: the start-up object of the program and the hub from which the operator
// works all day. Controls keep their designer names as object names.

#include <QMainWindow>
#include <functional>

#include "live_rates_view.h"
#include "main_commands.h"
#include "refresh_cycle.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace tv {

class AppContext;
class Grid;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load handler: the whole start-up. False when start-up failed; the error has been
    // shown and the program is ending.
    bool load();
    // The first activation shows the login dialog modally, once.
    void activateFirstTime();

    // Public procedures of the window.
    void ShowGridTotal();
    void ShowGridTotal_1();
    void ShowGridTotal_2();
    void Grid_sort();
    void ShowTradeSummary();
    // Sends the pending trade confirmations (the SMS timer and "Send SMS").
    void CM_CONF_SMS();

    // What the refresh shows after its calculation (main_window_refresh.cpp): the client grid
    // from CLIENT_SUMM; totals, segment summaries and the first client's drill-down; the clients
    // over their margin limit; the last broadcast times.
    void refillClientGrid();
    void refreshMainWindow();
    void showMarginExceeded();
    void showBroadcastTimes();

    // The refresh cycle ("Show"), run to its end. A start while a run is in progress, or while
    // an import holds its transaction open, is refused quietly (false).
    bool Command1_Click();
    bool refreshRunning() const { return refreshRunning_; }
    // "Pause" / "Resume" of the refresh countdown.
    void Command4_Click();
    // The refresh countdown's tick.
    void DataTimer_Timer();

    // What the refresh calls of other parts of the system, and what it does on this window
    // after the calculation; empty entries are passed over.
    RefreshSteps refreshSteps = DefaultRefreshSteps();
    RefreshWindow refreshWindow;

    // Registers a window that a menu item opens, by the item's name; items without one stay
    // switched off.
    void setMenuWindow(const QString& menuItem, std::function<void()> open);

    // The client drill-down: a click in column 1 of Grid1 shows that client's positions and
    // symbol margins; every click recomputes their totals. FindClientRow makes the last row of
    // Grid1 holding exactly `code` the active one.
    void Grid1_Click(int Col, int Row);
    void FindClientRow(const QString& code);
    // The "Live Rates" tab: refill Grid7 from the filter boxes; save the rate of one row.
    void ShowLiveRates();
    void Grid7_ButtonClicked(int Col, int Row);
    // Trade status per exchange (Grid8), a segment's deposit saved from Grid9, and the trade
    // date typed into Text1.
    void ShowTradeInfo();
    void Grid9_ButtonClicked(int Col, int Row);
    void Text1_LostFocus();
    // Commands of the window's own controls and menu items.
    void Check4_Click();  // "Broad Cast Read"
    void Command2_Click();  // the margin-exceeded panel's "Exit(Esc)"
    void Picture1_Click();  // the margin-exceeded panel's export
    void Command5_Click();  // "Update Charges"
    void stcd_Click();      // "Store Today's Closing Data"
    // How the broadcast reader is started; tests put their own in.
    ProgramStarter startProgram = DetachedStarter();

    AppContext& context() { return ctx_; }

    // --- controls, under their designer names ----------------------------------------------
    // Top band, first line.
    QLabel* Label14 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check5 = nullptr;
    QCheckBox* Check7 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command7 = nullptr;
    QCheckBox* Check14 = nullptr;
    // Top band, left block.
    QLabel* Label9 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* Text11 = nullptr;
    QCheckBox* Check10 = nullptr;
    QCheckBox* Check11 = nullptr;
    QLabel* Label15 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check12 = nullptr;
    QCheckBox* Check8 = nullptr;
    QCheckBox* Check13 = nullptr;
    // Top band, right block.
    Grid* Grid8 = nullptr;
    Grid* Grid9 = nullptr;
    QLabel* Label31 = nullptr;
    QLineEdit* Text25 = nullptr;
    QLabel* Label24 = nullptr;
    QLineEdit* Text16 = nullptr;
    QLabel* LBLSMS = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* Command6 = nullptr;
    Grid* grid11 = nullptr;
    QPushButton* Command5 = nullptr;
    // Middle band.
    QTabWidget* SSTab1 = nullptr;
    Grid* Grid1 = nullptr;
    Grid* Grid4 = nullptr;
    QLabel* lblSymbol = nullptr;  // the design names no label here
    QLineEdit* Text5 = nullptr;
    QLabel* lblExch = nullptr;
    QLineEdit* Text12 = nullptr;
    QLabel* lblExpDt = nullptr;
    QLineEdit* Text14 = nullptr;
    QLabel* lblStrk = nullptr;
    QLineEdit* Text13 = nullptr;
    QLabel* lblOpType = nullptr;
    QLineEdit* Text15 = nullptr;
    Grid* Grid7 = nullptr;
    Grid* Grid_Trade = nullptr;
    // Lower band.
    QLabel* Label1 = nullptr;
    QLineEdit* Text3 = nullptr;
    QCheckBox* Check9 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text4 = nullptr;
    Grid* Grid2 = nullptr;
    Grid* Grid5 = nullptr;
    Grid* Grid3 = nullptr;
    Grid* Grid6 = nullptr;
    // Margin-exceeded panel.
    QFrame* Frame1 = nullptr;
    QLabel* Label11 = nullptr;
    Grid* Grid10 = nullptr;
    QToolButton* Picture1 = nullptr;
    QPushButton* Command2 = nullptr;
    // Footer.
    QLabel* Label7 = nullptr;
    // Hidden holders.
    QLabel* Label6 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* Text6 = nullptr;
    QCheckBox* Check1 = nullptr;
    // Timers.
    QTimer* DataTimer = nullptr;
    QTimer* SMSTimer = nullptr;
    // Menu items by designer name (m_start, m_master, m_clientmaster, ..., m_exit).
    QAction* menuItem(const QString& name) const;

  protected:
    void changeEvent(QEvent* event) override;
    // The title bar's close is "&Exit".
    void closeEvent(QCloseEvent* event) override;

  private:
    // "&Exit": the program ends; work under way stops at its next yield, and the rate workbook
    // and the connection are let go once it has returned.
    void exitProgram();
    // A click in the position grid: the symbol column opens the client's trade book.
    void openTradeBook(int col, int row);
    void buildLayout();  // main_window_layout.cpp
    void buildMenus();   // main_window_layout.cpp
    void connectHandlers();
    void startUp();
    void layOutClientGrid();
    void writeFixedLabels();
    void enterRestrictedMode();
    // A click in the additional-margin column of Grid3 opens the margin-detail popup.
    void showMarginDetail();
    void smsTick();
    // The countdown set anew from the settings' refresh time, after a refresh.
    void reloadCountdown();
    void sendSmsNow();  // "Send SMS"
    // True while other work holds the shared connection: no confirmation run starts then.
    bool smsWorkWaits();

    RefreshSwitches refreshSwitches() const;
    // The handlers of the commands, drill-down, live rates and trade status.
    void connectCommands();     // main_window_commands.cpp
    void connectDrillDown();    // main_window_drilldown.cpp
    void connectLiveRates();    // main_window_rates.cpp
    void connectTradeStatus();  // main_window_trades.cpp
    void restrictCommands();    // main_window_commands.cpp: off in the restricted mode
    QList<LiveRateRow> liveRates_;  // what each row of Grid7 shows, with its price's key
    // The hooks by which the refresh shows its results.
    void connectRefreshDisplay();  // main_window_refresh.cpp

    AppContext& ctx_;
    bool firstActivation_ = true;
    bool refreshRunning_ = false;
    // The countdown reached 0 while a run it did not start was under way.
    bool countdownDue_ = false;
    int smsCountdown_ = 120;
};

}  // namespace tv
