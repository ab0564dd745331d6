#pragma once

// The end of a refresh: the client summary CLIENT_SUMM rebuilt from the day's net positions,
// ledger and symbol margins, and what the main window shows of it afterwards: the client grid in
// the column model's order, the segment summaries, and the clients over their margin limit.
// All of it reads the database only; the main window writes the results into its grids.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tv {

class Database;

// The SPAN of a (client, symbol, exchange) that holds neither a future (a flat one counts) nor a
// short option is set to 0 in SYMBOLMARGIN; a negative SPAN is kept. LIVEMARGIN, written
// before, keeps the SPAN as it was. Returns the rows changed.
int ZeroLongOptionSpan(Database& db);

struct ClientSummaryOptions {
    QString code;             // "Code": only this client
    bool activeOnly = false;  // "Active Clients Only": clients whose margins and MTMs add to 0 go
    bool withTaxes = false;   // "With Taxes": turnover charges taken off the MTM
};

// Inserts one CLIENT_SUMM row per client with positions, ledger rows or symbol margins into the
// emptied table. The charge rates are rupees per crore of turnover; a client without a client
// master row, or with an empty rate, is charged nothing. Amount columns are stored at two
// decimals. Returns the rows inserted.
int InsertClientSummary(Database& db, const ClientSummaryOptions& options);

// The fixed choices of the "Order By" boxes; only these reach the client-grid query.
QStringList ClientGridOrderColumns();
QStringList ClientGridOrderDirections();

// The client-grid query: the shown columns of the column model in FIELDINDEX order, then
// TURNOVER, the fund, MTM per cent, margin utilisation and the four buy and sell turnovers.
// Throws DbError for an order column or direction outside the fixed lists, or a column model
// whose first shown row is not FIELDINDEX 0.
QString ClientGridQuery(Database& db, const QString& orderColumn, const QString& direction);

// The client grid's rows as the operator sees them: each value as text, empty for NULL.
QList<QStringList> ClientGridRows(Database& db, const QString& orderColumn,
                                  const QString& direction);

// A value of the database as a grid cell shows it: empty for NULL, numbers without float noise.
QString SummaryCellText(const QVariant& value);

// The segment summary's twelve figures. A figure whose query failed is empty (nullopt) and its
// description is in `failures`; the first failure is thrown instead when stopOnError is set.
struct SegmentSummary {
    // Grid9 rows: MCX ("MCXSX") and NSE ("NSESX"). Empty sums read 0.
    struct Row {
        QString futMtm, optionObli, marginLacs, initial, exposure;
    } mcx, nse;
    QString futureMtm;  // grid11 "Future MTM": empty when there are no futures
    QString optionMtm;  // grid11 "Option MTM"
    QStringList failures;
};
SegmentSummary LoadSegmentSummary(Database& db, const QString& companyName, bool stopOnError);

// The clients whose margin use passes their limit, six cells each: code, name, deposit (with
// the P/L under the standard rule), margin (P/L under the firm rule), limit and used per cent.
struct MarginExceeded {
    bool firmRule = false;  // "KESTON*" and "QR T*": deposit and P/L, highest use first
    QList<QStringList> rows;
};
bool UsesFirmMarginRule(const QString& companyName);
MarginExceeded LoadMarginExceeded(Database& db, const QString& companyName);

}  // namespace tv
