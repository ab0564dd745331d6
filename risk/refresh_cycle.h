#pragma once

// The refresh cycle ("Show"): the day's trades and rates of every enabled exchange imported, the
// expiry roll-over, new clients, the tables of the calculation emptied, closing rates carried
// forward and asked for, net positions and margins per client, the client summary, and the
// main window refilled with its alerts. The window reads its switches and supplies what only a
// window can do (the countdown, the modal windows, the grids) through RefreshWindow.
//
// Error modes: with showError a failing step ends the run and its description is shown; without
// it the step is passed over, counted and the run goes on. Every statement is committed on its
// own; what was written before a failure stays.
//
// The run yields to the event loop between the batches of its imports, between its steps, once
// per client and from inside each of its statements (Database::runAnswering), and never while a
// transaction is open except from inside a statement, where the connection refuses any other
// use. After each yield it asks whether to go on: when the program is ending it stops there, the
// statement under way interrupted and its open work rolled back, and returns; no step counts
// that as its failure.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "feed_context.h"
#include "rate_import.h"

namespace tv {

class Database;
class Interaction;
struct Session;

// The main window's switches as the run reads them.
struct RefreshSwitches {
    bool showError = false;           // "Show Error"
    bool savedDataOnly = false;       // "Show Saved Data Only": no import, no calculation
    bool onlyLiveRate = false;        // "Only Live Rate Imp": rates only, no trade files
    bool ignoreLiveRate = false;      // "Ignore Live Rate Imp": the full path skips its rates
    bool ignoreMarginCal = false;     // "Ignore Margin Cal.": symbol margins kept, not computed
    bool includeBfInAvgRate = false;  // "Include BFQty in AvgRate"
    QString code;                     // "Code": only this client
    QString group;                    // "Group": only clients of this group
    QString nearExpiry;               // always empty on the main window
    bool activeClientsOnly = false;   // "Active Clients Only": the summary leaves out idle clients
    bool withTaxes = false;           // "With Taxes": turnover charges off the summary's MTM
};

struct RefreshRun;

// The steps of other parts of the system that the cycle calls. An empty one is passed over, so
// the cycle runs before every step of it exists; DefaultRefreshSteps connects those that do.
struct RefreshSteps {
    using TradeImport = std::function<void(const FeedContext&)>;
    using RateFileImport = std::function<void(const FeedContext&, const QString& workingDate,
                                              const QString& rateFile)>;
    TradeImport NSE_TradeImport, mcxSXimportCSV, MCX_TradeImport, USEimportCSV, BSEimportCSV,
        BSE_TradeImport;
    // Market-watch log imports: NSE, MCX and USE prices; the BSE one stores its prices under
    // "BSE" (BSE positions look their closing rates up there).
    RateFileImport RateImport_New, RateImport_NewMCX, RateImport_NewUSE, RateImport_NewBSE;
    // The Excel market-watch sheet, for one exchange.
    std::function<void(const FeedContext&, const QString& workingDate, const QString& rateFile,
                       const QString& exchange)>
        RateImport_NOW;
    // The broadcast masters, for one exchange.
    std::function<void(const FeedContext&, const QString& exchange)> RateImport_BR;
    // Saves the attached market-watch workbook before each Excel-sheet import; throws when no
    // workbook is attached.
    std::function<void()> SaveWorkbook;

    // The calculation after the net positions of every listed client are in NETPOS.
    std::function<void(RefreshRun&)> beforeClients;  // e.g. all SPAN figures in one read
    std::function<void(RefreshRun&, const QString&client, const QString&exchange)>
        symbolMargins,  // skipped under "Ignore Margin Cal."
        liveMargin;
    // After the loop: the SPAN of symbols held only as long options set to zero.
    std::function<void(RefreshRun&)> afterClients;
    // The SPAN of long-option-only symbols set to zero and CLIENT_SUMM rebuilt.
    std::function<void(RefreshRun&)> clientSummary;
};

// The steps as the system connects them today.
// `screen` is the main window's share of the rate imports: its two option-price check boxes,
// read as each import runs, and the boxes the imports write.
RefreshSteps DefaultRefreshSteps(const RateImportScreen& screen = {});

// What the main window does for the run.
struct RefreshWindow {
    std::function<void()> countdownOff;       // after the new clients, until the run ends
    std::function<void()> yield;              // let the message loop run (see above)
    std::function<bool()> stopRequested;      // after each yield: true ends the run there
    std::function<void()> showRateEntry;      // fill and show the closing-rate entry, modal
    std::function<void()> emptyClientGrid;    // before CLIENT_SUMM is rebuilt
    std::function<void()> refillClientGrid;   // the client grid from CLIENT_SUMM
    std::function<void()> refreshMainWindow;  // totals, rates, trade status, drill-down...
    std::function<void()> showExpiryAlert;    // fill and show the expiry alert, modal
    std::function<void()> marginExceeded;     // the clients over their margin limit
    std::function<void()> broadcastTimes;     // the two last-close times
};

struct RefreshRun {
    Database& db;
    Interaction& ui;
    Session& session;
    RefreshSwitches switches;
    RefreshSteps steps;
    RefreshWindow window;
    StatusLine status;   // the main window's status line; may be empty
    QString workFolder;  // control files and loader logs

    // Filled by the run.
    QStringList failedSteps;  // "step: description" of each step passed over
    bool stopped = false;     // ended by a failure under "Show Error", or by stopRequested
    // The client list as its step read it: (client, exchange) pairs.
    QList<QPair<QString, QString>> clients{};

    // The imports' context; its yield is the run's.
    FeedContext feed();
    // Lets the event loop run unless a transaction is open; throws WorkStopped when the run is
    // to end.
    void yield();
    void show(const QString& text) const {
        if (status) status(text);
    }
};

// One whole run. The status captions name each import as it starts and each client as it is
// computed; the status line is cleared at the end.
void RunRefreshCycle(RefreshRun& run);

// The pieces of the run, each under the run's error mode (public for the tests).
void RunImportPhase(RefreshRun& run);
void RollOverExpiry(RefreshRun& run);  // only when both roll-over dates are set
void AddNewClients(Database& db);
QList<QPair<QString, QString>> RefreshClientList(Database& db, const QString& code,
                                                 const QString& group);

// The text the status line keeps after a run that passed over failing steps; empty for a
// clean run.
QString FailedStepsText(const QStringList& failedSteps);

}  // namespace tv
