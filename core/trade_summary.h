#pragma once

// The day's trades summarised per exchange, for the main window's "Trade Details" grid
// Grid_Trade: buy, sell and all trades, their turnovers and the last trade time.

#include <QList>
#include <QString>
#include <QVariantList>

namespace tv {

class Database;

struct TradeSummaryRow {
    QString exchange;
    qint64 buyTrades = 0;   // quantity > 0
    qint64 sellTrades = 0;  // quantity < 0
    qint64 totalTrades = 0;
    double buyTurnover = 0;  // |quantity| x price x multiplier
    double sellTurnover = 0;
    double totalTurnover = 0;
    QString lastTradeTime;  // the greatest TRADE_TIME text
};

// One row per exchange with trades in COTRNMAST, brought-forward rows (status '13') and rows
// without a status left out. A row whose quantity or multiplier is still NULL counts in the
// total trades only.
QList<TradeSummaryRow> TradeSummary(Database& db);

// The three rows of Grid_Trade, "MCX", "NSE" and "TOTAL", each with its eight cells: the label,
// then buy, sell and total trades, buy, sell and total turnover, and the last trade time. The
// cells of an exchange without trades are empty (a null QVariant); "TOTAL" adds the two rows up
// and takes the later of their last trade times.
QList<QVariantList> TradeGridRows(const QList<TradeSummaryRow>& summary);

}  // namespace tv
