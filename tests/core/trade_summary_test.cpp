#include "trade_summary.h"

#include <gtest/gtest.h>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

class TradeSummaryTest : public ::testing::Test {
  protected:
    void trade(const char* exchange, const QVariant& qty, double price, const QVariant& multiplier,
               const QVariant& time, const QVariant& status) {
        db.exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRN_QTY, TRADEPRICE, MULTIPLIER, TRADE_TIME, "
            "TRADESTATUS) VALUES (?, ?, ?, ?, ?, ?)",
            {QString(exchange), qty, price, multiplier, time, status});
    }
    const TradeSummaryRow* row(const QList<TradeSummaryRow>& rows, const QString& exchange) {
        for (const TradeSummaryRow& r : rows)
            if (r.exchange == exchange) return &r;
        return nullptr;
    }

    testing::TempInstall install;
    Database& db = install.db();
    const QVariant null;
};

TEST_F(TradeSummaryTest, CountsTurnoversAndLastTimePerExchange) {
    trade("MCX", 1000, 83.25, 1, "09:15:00", "11");
    trade("MCX", -2000, 83.5, 1, "10:30:05", "11");
    trade("MCX", null, 83, null, "11:00:00", "11");  // contract not yet in the master
    trade("MCX", 0, 83, 1, "09:00:00", "11");
    trade("MCX", 5000, 82, 1, null, "13");               // brought forward
    trade("MCX", 3000, 82, 1, "23:59:59", null);         // no status: not <> '13'
    trade("NSE", 200000, 62.5, 0.01, "12:00:00", "11");  // yen: 200000 x 62.5 x 0.01
    trade("NSE", -1000, 90, 1, "14:00:00", "XX");        // any other status is a trade
    trade("BSE", 1000, 80, 1, "15:00:00", "11");

    const QList<TradeSummaryRow> rows = TradeSummary(db);
    ASSERT_EQ(rows.size(), 3);
    const TradeSummaryRow* mcx = row(rows, "MCX");
    ASSERT_TRUE(mcx);
    EXPECT_EQ(mcx->buyTrades, 1);
    EXPECT_EQ(mcx->sellTrades, 1);
    EXPECT_EQ(mcx->totalTrades, 4);
    EXPECT_DOUBLE_EQ(mcx->buyTurnover, 83250);
    EXPECT_DOUBLE_EQ(mcx->sellTurnover, 167000);
    EXPECT_DOUBLE_EQ(mcx->totalTurnover, 250250);
    EXPECT_EQ(mcx->lastTradeTime, "11:00:00");
    const TradeSummaryRow* nse = row(rows, "NSE");
    ASSERT_TRUE(nse);
    EXPECT_EQ(nse->totalTrades, 2);
    EXPECT_DOUBLE_EQ(nse->buyTurnover, 125000);
    EXPECT_DOUBLE_EQ(nse->sellTurnover, 90000);
    EXPECT_DOUBLE_EQ(nse->totalTurnover, 215000);
    EXPECT_EQ(nse->lastTradeTime, "14:00:00");

    // BSE counts nowhere in the grid; TOTAL adds MCX and NSE and takes the later time.
    const QList<QVariantList> grid = TradeGridRows(rows);
    ASSERT_EQ(grid.size(), 3);
    EXPECT_EQ(grid[0], (QVariantList{"MCX", 1, 1, 4, 83250.0, 167000.0, 250250.0, "11:00:00"}));
    EXPECT_EQ(grid[1].at(0), "NSE");
    EXPECT_EQ(grid[2], (QVariantList{"TOTAL", 2, 2, 6, 208250.0, 257000.0, 465250.0, "14:00:00"}));
}

TEST_F(TradeSummaryTest, NoTradesGiveNoRows) {
    trade("MCX", 5000, 82, 1, null, "13");
    EXPECT_TRUE(TradeSummary(db).isEmpty());
}

TEST(TradeGridRows, AnExchangeWithoutTradesIsClearedAndLeftOutOfTheTotal) {
    TradeSummaryRow nse{"NSE", 2, 1, 3, 100, 50, 150, "10:00:00"};
    TradeSummaryRow use{"USE", 9, 9, 18, 900, 900, 1800, "16:00:00"};
    const QVariantList cleared{"MCX", {}, {}, {}, {}, {}, {}, {}};

    QList<QVariantList> grid = TradeGridRows({use, nse});
    EXPECT_EQ(grid[0], cleared);
    EXPECT_EQ(grid[1], (QVariantList{"NSE", 2, 1, 3, 100.0, 50.0, 150.0, "10:00:00"}));
    EXPECT_EQ(grid[2], (QVariantList{"TOTAL", 2, 1, 3, 100.0, 50.0, 150.0, "10:00:00"}));

    grid = TradeGridRows({});
    EXPECT_EQ(grid[0], cleared);
    EXPECT_EQ(grid[2], (QVariantList{"TOTAL", 0, 0, 0, 0.0, 0.0, 0.0, {}}));
}

}  // namespace
}  // namespace tv
