#pragma once

// One client's open positions of the NSE segment in the first trade table with their closing
// rates and MTM, the client's margins per symbol, and the net-position text report.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tv {

class Database;

// One open contract: the eleven cells of the position grid, as values.
struct ClientPosition {
    QString symbol;
    QString expiry;  // "dd-MM-yyyy"
    QVariant strike;
    QString optionType;  // "FX" when none
    double bfQty = 0, buyQty = 0, saleQty = 0, netQty = 0, netValue = 0;
    double closRate = 0;  // the working day's closing price, else the previous closing date's
    double mtm = 0;       // 0 for options
};

// The client's contracts of trades dated on or before the working day that expire on or after
// it, net quantity not 0. `workingDate` and `prevClosDate` are "dd-mm-yyyy"; an empty previous
// date gives no fallback price. Throws std::invalid_argument for a working date that is no date.
QList<ClientPosition> ClientPositions(Database& db, const QString& workingDate,
                                      const QString& prevClosDate, const QString& client);

// The previous closing-price date of the settings row as "dd-mm-yyyy"; empty when none is set.
QString PreviousClosingDate(Database& db);

// Symbol, SPAN, MTM value and their sum, per symbol of the client's margins.
struct SymbolMarginRow {
    QString symbol;
    QVariant span, mtm;
    double total = 0;  // an empty amount counts 0
};
QList<SymbolMarginRow> ClientSymbolMargins(Database& db, const QString& client);

// The net-position report as text pages of `linesPerPage` lines: a heading on every page, one
// line per position (trade date, code, symbol, expiry, strike, option type, quantity, closing
// rate, MTM), the MTM total at the end and the page number at the foot of each page.
QStringList NetPositionReport(const QString& workingDate, const QString& client,
                              const QList<ClientPosition>& positions, int linesPerPage = 60);

// Writes the report to `path`; throws std::runtime_error naming the file when it cannot.
void WriteNetPositionReport(const QString& path, const QStringList& lines);

}  // namespace tv
