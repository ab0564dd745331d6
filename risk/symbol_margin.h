#pragma once

// The symbol margins of the refresh (SYSADM.SYMBOLMARGIN): one row per client, symbol and
// exchange of NETPOS with the SPAN margin (span_margin_data.h) and the MTM-value margin
// (mtm_value_margin.h) of the positions. ADDMARGIN and SPAN_BEN are left empty.
//
// The refresh empties SYMBOLMARGIN before it computes (unless "Ignore Margin Cal." is ticked,
// in which case it calls neither step here and the last computed rows stay); these functions
// only add rows. SPAN is stored at the column's two decimals; the MTM value is already rounded.
//
// A figure that cannot be worked out is never stored as a 0 that looks computed:
// - with `stopOnError` (the refresh's "Show Error"), the first failure is thrown as DbError and
//   the rows written before it stay;
// - without it, the row is written with that figure empty (NULL), the other figure as computed,
//   and the failure is listed in the result for the refresh's status line.

#include <QList>
#include <QString>

namespace tv {

class Database;

struct MarginRun {
    QString workingDate;  // "dd-mm-yyyy", the trade-date box
    QString nearExp;      // the "Near Expiry" box, passed on unchanged (normally empty)
    bool stopOnError = false;
};

struct MarginFailure {
    QString client;
    QString symbol;
    QString exchange;
    QString figure;  // "SPAN" or "MTM value"
    QString message;
};

struct SymbolMarginResult {
    int rows = 0;  // SYMBOLMARGIN rows written
    QList<MarginFailure> failures;
};

// The loop row's step: every symbol of the client's NETPOS rows on the exchange, symbols netting
// to zero included.
SymbolMarginResult InsertSymbolMargins(Database& db, const QString& client, const QString& exchange,
                                       const MarginRun& run);

// Every (client, symbol, exchange) of NETPOS in one pass (each table read once): the rows the
// per-pair step gives for every pair, for a refresh that computes all its clients at once. Runs
// in one transaction, committed also when a failure is thrown.
SymbolMarginResult InsertAllSymbolMargins(Database& db, const MarginRun& run);

// "SPAN of USDINR on NSE for C1: <message>", for the refresh's status line and error box.
QString FailureText(const MarginFailure& failure);

}  // namespace tv
