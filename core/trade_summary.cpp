#include "trade_summary.h"

#include "database.h"

namespace tv {

namespace {

const char* const kGridExchanges[] = {"MCX", "NSE"};

}  // namespace

QList<TradeSummaryRow> TradeSummary(Database& db) {
    // A NULL quantity is neither a buy nor a sale, and a NULL product adds nothing to a sum. Each
    // product of figures is made exactly (TV_TIMES) before the exact sum adds it.
    Rows q = db.query(QStringLiteral(
        "SELECT EXCHANGE,"
        " SUM(CASE WHEN TRN_QTY > 0 THEN 1 ELSE 0 END) BUYTRADES,"
        " SUM(CASE WHEN TRN_QTY < 0 THEN 1 ELSE 0 END) SELLTRADES,"
        " COUNT(*) TOTAL_TRADES,"
        " SUM(CASE WHEN TRN_QTY > 0 THEN TV_TIMES(TV_TIMES(TRN_QTY, MULTIPLIER), TRADEPRICE)"
        " ELSE 0 END) BUY_TURN,"
        " SUM(CASE WHEN TRN_QTY < 0 THEN TV_TIMES(TV_TIMES(ABS(TRN_QTY), MULTIPLIER),"
        " TRADEPRICE) ELSE 0 END)"
        " SELL_TURN,"
        " SUM(TV_TIMES(TV_TIMES(ABS(TRN_QTY), TRADEPRICE), MULTIPLIER)) TOTAL_TURN,"
        " MAX(TRADE_TIME) TRADE_TIME"
        " FROM SYSADM.COTRNMAST WHERE TRADESTATUS <> '13' GROUP BY EXCHANGE"));
    QList<TradeSummaryRow> rows;
    while (q.next()) {
        TradeSummaryRow r;
        r.exchange = q.value(0).toString();
        r.buyTrades = q.value(1).toLongLong();
        r.sellTrades = q.value(2).toLongLong();
        r.totalTrades = q.value(3).toLongLong();
        r.buyTurnover = q.value(4).toDouble();
        r.sellTurnover = q.value(5).toDouble();
        r.totalTurnover = q.value(6).toDouble();
        r.lastTradeTime = q.value(7).toString();
        rows << r;
    }
    return rows;
}

QList<QVariantList> TradeGridRows(const QList<TradeSummaryRow>& summary) {
    QList<QVariantList> grid;
    TradeSummaryRow total;
    for (const char* exchange : kGridExchanges) {
        QVariantList cells{QString::fromLatin1(exchange)};
        const TradeSummaryRow* found = nullptr;
        for (const TradeSummaryRow& r : summary)
            if (r.exchange == QLatin1String(exchange)) found = &r;
        if (!found) {
            // Cleared, so that an exchange whose trades are gone does not keep old figures.
            for (int i = 0; i < 7; ++i) cells << QVariant();
            grid << cells;
            continue;
        }
        const TradeSummaryRow& r = *found;
        cells << r.buyTrades << r.sellTrades << r.totalTrades << r.buyTurnover << r.sellTurnover
              << r.totalTurnover << r.lastTradeTime;
        grid << cells;
        total.buyTrades += r.buyTrades;
        total.sellTrades += r.sellTrades;
        total.totalTrades += r.totalTrades;
        total.buyTurnover += r.buyTurnover;
        total.sellTurnover += r.sellTurnover;
        total.totalTurnover += r.totalTurnover;
        // Compared as text, as the query's MAX compares the times of one exchange.
        if (r.lastTradeTime > total.lastTradeTime) total.lastTradeTime = r.lastTradeTime;
    }
    grid << QVariantList{
        QStringLiteral("TOTAL"),
        total.buyTrades,
        total.sellTrades,
        total.totalTrades,
        total.buyTurnover,
        total.sellTurnover,
        total.totalTurnover,
        total.lastTradeTime.isEmpty() ? QVariant() : QVariant(total.lastTradeTime)};
    return grid;
}

}  // namespace tv
