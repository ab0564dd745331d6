// The watch window's figures over one fixture: client A with previous-day figures, live
// margin, a client-summary row, futures and options; B with live margin only; D only in the
// client summary and unknown to the client master; F for the spread difference.

#include "watch_data.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

class WatchDataTest : public ::testing::Test {
  protected:
    WatchDataTest() {
        db().exec(
            "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES "
            "('A', 'Alpha', 'G1'), ('B', 'Beta', 'G2'), ('F', 'Foxtrot', 'G2')");
        db().exec(
            "INSERT INTO SYSADM.CLIENTSUMM_PD (CODE, PL, SPAN, FUND_USAGE, OPTION_USAGE, "
            "INT_LIMIT, FUT_MTM) VALUES ('A', 10, 60, 5, 7, 1000, 3), "
            "('A', NULL, 40, NULL, NULL, NULL, NULL)");
        db().exec(
            "INSERT INTO SYSADM.LIVEMARGIN (CLIENTCD, SPAN, MTMVALUE) VALUES "
            "('A', 120, 30), ('B', -200, 50)");
        db().exec(
            "INSERT INTO SYSADM.CLIENT_SUMM (CODE, TOTAL_MTM, TOTAL_DEPOSIT) VALUES "
            "('A', 25, 200), ('A', 0, 50), ('D', -5, 50)");
        // Brought forward: a short call of 200 units at 0.5 and a long put of 100 at 0.2; a
        // future and a day's trade are not option usage.
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, TRADESTATUS, OPTIONTYPE, TRN_QTY, "
            "TRADEPRICE, MULTIPLIER) VALUES ('A', '13', 'CE', -200, 0.5, 1), "
            "('A', '13', 'PE', 100, 0.2, 1), ('A', '13', 'FX', -1000, 82, 1), "
            "('A', '11', 'CE', -500, 1, 1)");
        db().exec(
            "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
            "OPTIONTYPE, STRIKEPRICE, BFQTY, PURQTY, PUR_VALUE, SALEQTY, SALE_VALUE, NET_QTY, "
            "NET_VALUE, MKTLOT, LOTSIZE, AVGRATE, CLOSE_RATE, MTM, SAMEDAY_NETVALUE) VALUES "
            "('A', 'NSE', 'FUTCUR', 'USDINR', '2011-02-24', 'FX', 0, 0, 0, 0, 2000, 164900, "
            " -2000, -164900, -2, 1000, 82.45, 82.5, -100, 0), "
            "('A', 'NSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 0, 3000, 246300, 0, 0, "
            " 3000, 246300, 3, 1000, 82.1, 82.2, 300, 0), "
            "('A', 'NSE', 'OPTCUR', 'USDINR', '2011-01-27', 'CE', 82, 0, 2000, 400, 0, 0, "
            " 2000, 400, 2, NULL, 0.2, 0.25, 100, 400), "
            "('A', 'NSE', 'FUTCUR', 'EURINR', '2011-01-27', 'FX', 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            " 1000, 0, 90, 0, 0), "
            "('E', 'NSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 0, 0, 0, 1000, 82000, "
            " -1000, -82000, -1, 1000, 82, 82, 0, 0)");
        db().exec("INSERT INTO SYSADM.COMTMPER (INSTRUMENT, LOTSIZE) VALUES ('USDINR', 1000)");
    }

    Database& db() { return install.db(); }

    QVariantList rowOf(const QList<QVariantList>& rows, const QString& code) {
        for (const QVariantList& r : rows)
            if (r[0].toString() == code) return r;
        ADD_FAILURE() << "no row for " << code.toStdString();
        return {};
    }

    testing::TempInstall install;
};

QList<double> numbers(const QVariantList& row) {
    QList<double> out;
    for (int i = 3; i < row.size(); ++i) out << row[i].toDouble();
    return out;
}

TEST_F(WatchDataTest, OneRowPerClientFromEverySource) {
    const QList<QVariantList> rows = WatchGridRows(db(), "ALL", false);
    ASSERT_EQ(rows.size(), 4);  // A, B, D and E (net position only)
    const QVariantList a = rowOf(rows, "A");
    ASSERT_EQ(a.size(), 19);
    EXPECT_EQ(a[1].toString(), "Alpha");
    EXPECT_EQ(a[2].toString(), "G1");
    // Prev margin 100, used 100 - 150, total 150 (span 120 + MTM 30), P/L 10 + 25, deposit
    // 250, net limit 285, open lots 3 + 2 + 2, option usage 7, prev future MTM 3, interest
    // limit 1000, available 1000 - 5 - 150, option lots 2, premium -400, future MTM 0.
    EXPECT_EQ(numbers(a),
              (QList<double>{100, -50, 150, 10, 25, 35, 250, 285, 7, 7, 3, 1000, 845, 2, -400, 0}));
    // A negative span adds nothing, the MTM value does.
    EXPECT_EQ(numbers(rowOf(rows, "B")),
              (QList<double>{0, -50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, -50, 0, 0, 0}));
    // Unknown to the client master: no name or group, figures only under P/L and deposit.
    const QVariantList d = rowOf(rows, "D");
    EXPECT_TRUE(d[1].isNull());
    EXPECT_TRUE(d[2].isNull());
    EXPECT_EQ(numbers(d), (QList<double>{0, 0, 0, 0, -5, -5, 50, 45, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(WatchDataTest, BroughtForwardOptionPremiumWhenAsked) {
    // The short call adds 100, the long put takes 20 off.
    EXPECT_DOUBLE_EQ(rowOf(WatchGridRows(db(), "ALL", true), "A")[12].toDouble(), 87);
    EXPECT_DOUBLE_EQ(rowOf(WatchGridRows(db(), "ALL", false), "A")[12].toDouble(), 7);
}

TEST_F(WatchDataTest, AGroupKeepsItsClientsOnly) {
    const QList<QVariantList> g2 = WatchGridRows(db(), "G2", false);
    ASSERT_EQ(g2.size(), 1);
    EXPECT_EQ(g2[0][0].toString(), "B");
    // The group is a value, not statement text.
    EXPECT_TRUE(WatchGridRows(db(), "G1' or 'x'='x", false).isEmpty());
    EXPECT_TRUE(WatchGridRows(db(), "all", false).isEmpty());
}

TEST_F(WatchDataTest, ShortSellingListsKnownClientsShortLots) {
    const QList<QVariantList> rows = ShortSellingRows(db());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QVariantList{"NSE", "A", "Alpha", "USDINR", -2.0}));
}

TEST_F(WatchDataTest, NetPositionPerContractInLots) {
    const QList<QVariantList> rows = ClientNetPositionRows(db(), "A", {}, false);
    // The EURINR contract has no quantity; futures before the option of the same expiry.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QVariantList{"NSE", "USDINR", "27-01-11", "FX", 0.0, 0.0, 3.0, 0.0, 3.0,
                                     246300.0, 82.1, 82.2, 300.0}));
    // No lot size: the quantities stay in units.
    EXPECT_EQ(rows[1][3].toString(), "CE");
    EXPECT_DOUBLE_EQ(rows[1][6].toDouble(), 2000);
    EXPECT_EQ(rows[2][2].toString(), "24-02-11");
    EXPECT_DOUBLE_EQ(rows[2][7].toDouble(), 2);

    const QList<QVariantList> one = ClientNetPositionRows(db(), "A", "EURINR", false);
    EXPECT_TRUE(one.isEmpty());
    EXPECT_TRUE(ClientNetPositionRows(db(), "", {}, false).isEmpty());
}

TEST_F(WatchDataTest, SummarizedNetPositionPerSymbolAndLotSize) {
    const QList<QVariantList> rows = ClientNetPositionRows(db(), "A", "USDINR", true);
    ASSERT_EQ(rows.size(), 2);
    const QVariantList& futures = rows[0][6].toDouble() == 3 ? rows[0] : rows[1];
    EXPECT_EQ(futures, (QVariantList{"NSE", "USDINR", QVariant(), QVariant(), 0.0, 0.0, 3.0, 2.0,
                                     1.0, 81400.0, 0.0, 0.0, 200.0}));
}

TEST_F(WatchDataTest, SpreadDifferenceOfLongAndShortSides) {
    // Long 10 lots at 82.10, short 10 lots at 82.45; one-sided EURINR has no differences.
    db().exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "PURQTY, PUR_VALUE, SALEQTY, SALE_VALUE, NET_QTY, NET_VALUE, CLOSE_RATE, MTM) VALUES "
        "('F', 'NSE', 'FUTCUR', 'USDINR', '2011-01-27', 10000, 821000, 0, 0, 10000, 821000, "
        " 82.2, 1000), "
        "('F', 'NSE', 'FUTCUR', 'USDINR', '2011-02-24', 4000, 329600, 14000, 1154300, -10000, "
        " -824500, 82.5, -500), "
        "('F', 'NSE', 'FUTCUR', 'EURINR', '2011-01-27', 1000, 90000, 0, 0, 1000, 90000, 90, 7), "
        "('F', 'NSE', 'OPTCUR', 'USDINR', '2011-01-27', 1000, 200, 0, 0, 1000, 200, 0.3, 1)");
    QList<QVariantList> rows = SpreadDiffRows(db(), "F", false);
    std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[0].toString() < b[0].toString();
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QVariantList{"EURINR", QVariant(), QVariant(), 7.0}));
    EXPECT_EQ(rows[1], (QVariantList{"USDINR", 0.35, -0.3, 500.0}));

    // Today's trades: the net-sold contract is side 1 (10000 sold net at 82.47), the other
    // side 2 (10000 bought at 82.10).
    rows = SpreadDiffRows(db(), "F", true);
    std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[0].toString() < b[0].toString();
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][0].toString(), "USDINR");
    EXPECT_DOUBLE_EQ(rows[1][1].toDouble(), -0.37);
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 0.3);
}

}  // namespace
}  // namespace tv
