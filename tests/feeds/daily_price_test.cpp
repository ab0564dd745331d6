/*
 * Checks the daily-price helpers against the database of a temporary install.
 * `RemoveDuplicatePrices` drops a day's repeated rows and keeps the latest one. The readers treat
 * a NULL strike and option type as a future, read as 0 and "FX". Each test inserts rows for one
 * fixed contract and reads them back in insertion order.
 */
#include "daily_price.h"

#include <gtest/gtest.h>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

class DailyPriceTest : public ::testing::Test {
  protected:
    // Inserts one price row for the fixed contract; passing an empty QVariant as strike or type
    // stores NULL in that column.
    void price(const QString& date, const QVariant& strike, const QVariant& type,
               const QString& exchange, double closPrice) {
        db.exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE,"
            " CLOSPRICE) VALUES (?, 'FUTCURUSDINR26DEC2026', ?, ?, ?, ?)",
            {date, strike, type, exchange, closPrice});
    }
    QString prices() {
        // Lists each row as five fields in ROWID order, so insertion order is kept; the
        // expectations show NULL as "-".
        return testing::QueryRows(db,
                                  "SELECT WDATE, STRIKEPRICE, OPTIONTYPE, EXCHANGE, CLOSPRICE FROM "
                                  "SYSADM.CODAILYPRICE "
                                  "ORDER BY ROWID",
                                  5)
            .join('\n');
    }

    testing::TempInstall install;
    Database& db = install.db();
};

TEST_F(DailyPriceTest, DuplicatesOfTheDayKeepTheLatestRow) {
    // Only the 83.0 row is a duplicate here: it shares date, strike, type and exchange with the
    // later 83.5 row, so the count is 1; MCX differs by exchange.
    price("2026-12-12", 0, "FX", "NSE", 83.0);
    price("2026-12-12", 0, "FX", "MCX", 83.1);
    price("2026-12-12", 0, "FX", "NSE", 83.5);
    // Rows of 11 December are outside the date passed to RemoveDuplicatePrices, so their pair
    // survives.
    price("2026-12-11", 0, "FX", "NSE", 82.0);  // another day
    price("2026-12-11", 0, "FX", "NSE", 82.5);
    price("2026-12-12", QVariant(), "FX", "NSE", 1.0);  // NULL strike: never a duplicate
    price("2026-12-12", QVariant(), "FX", "NSE", 2.0);
    // A NULL option type, like a NULL strike, matches nothing, so rows 3 and 4 both stay.
    price("2026-12-12", 0, QVariant(), "NSE", 3.0);
    price("2026-12-12", 0, QVariant(), "NSE", 4.0);

    EXPECT_EQ(RemoveDuplicatePrices(db, QDate(2026, 12, 12)), 1);
    EXPECT_EQ(prices(),
              "2026-12-12 0 FX MCX 83.1\n"
              "2026-12-12 0 FX NSE 83.5\n"
              "2026-12-11 0 FX NSE 82\n"
              "2026-12-11 0 FX NSE 82.5\n"
              "2026-12-12 - FX NSE 1\n"
              "2026-12-12 - FX NSE 2\n"
              "2026-12-12 0 - NSE 3\n"
              "2026-12-12 0 - NSE 4");
}

TEST_F(DailyPriceTest, ReadersTakeNullAsFutureAndTheLatestRow) {
    EXPECT_EQ(ReadStrike(QVariant()), 0.0);
    EXPECT_EQ(ReadOptionType(QVariant()), "FX");
    EXPECT_EQ(ReadOptionType(QString("CE")), "CE");

    const PriceKey future{"FUTCURUSDINR26DEC2026", 0, "FX", "NSE"};
    EXPECT_FALSE(DailyPrice(db, QDate(2026, 12, 12), future));
    // A row whose strike and type are both NULL is found by the future key (0, "FX").
    price("2026-12-12", QVariant(), QVariant(), "NSE", 83.0);
    EXPECT_EQ(DailyPrice(db, QDate(2026, 12, 12), future)->toDouble(), 83.0);
    // Once a 0/FX row is added after the NULL row, the later row's price is returned.
    price("2026-12-12", 0, "FX", "NSE", 84.0);
    EXPECT_EQ(DailyPrice(db, QDate(2026, 12, 12), future)->toDouble(), 84.0);
    // No row is found when the exchange differs or when the date differs.
    EXPECT_FALSE(DailyPrice(db, QDate(2026, 12, 12), PriceKey{future.contName, 0, "FX", "MCX"}));
    EXPECT_FALSE(DailyPrice(db, QDate(2026, 12, 11), future));
}

}  // namespace
}  // namespace tv
