#pragma once

// What the running program holds between windows: the company, the working date, the client
// grid's column count, the refresh countdown and the settings loaded from the settings row.

#include <QString>

namespace tv {

// The settings row (SYSADM.PARAMETER) as start-up loads it and the Parameters window's Exit
// reloads it. Switches hold the column's text ("Y" switches on).
struct SettingsGlobals {
    QString TradeFile, NTradeFile, RateFile, NRateFile, UTradeFile, BTradeFile;
    QString CurrLink, ProCurrLink, BackOffUser;
    QString ProCode, MemberId;
    QString UseEnable, BseEnable, NcdexEnable;
    QString McxRateNew, McxTradeLoader, BseTradeLoader, BrRate;
    QString OldExp, NewExp, SmsPrefix;
};

struct Session {
    QString DataSource;   // always "TERAVOLK"
    QString CompanyName;  // from the 'MCX' row of PARA
    QString WorkingDate;  // "dd-MM-yyyy"
    int GridCols = 0;     // columns of the client grid
    int RefTime = 0;      // seconds to the next automatic refresh
    // Set while an import replaces data the refresh reads; the refresh waits until it clears.
    bool ImportRunning = false;
    // Set while a refresh cycle runs, also while it lets the event loop run between its batches:
    // timed imports wait until it clears (ConnectionBusy).
    bool RefreshRunning = false;
    // The exchange and symbol of the symbol-margin row last clicked in its additional-margin
    // column; the margin-detail popup reads them when it opens.
    QString exch, sym;
    SettingsGlobals settings;
    // The operator logged in: the id upper-cased, and the number of its login row, which a
    // typed query's USER and UID give.
    QString OperatorId;
    qint64 OperatorNumber = 0;
};

}  // namespace tv
