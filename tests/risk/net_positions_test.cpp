// Net positions on a fixture day: brought-forward rows and the day's trades, options with their
// deltas and the long-only mark, expired contracts and contracts missing from the master.

#include "net_positions.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "oracle_values.h"
#include "temp_install.h"

namespace tv {
namespace {

// The working date goes in as day-month-year text, while the fixture's rows carry ISO dates.
const QString kDay = "13-12-2026";

class NetPositionsTest : public ::testing::Test {
  protected:
    NetPositionsTest() {
        // The November future is in the master too, so the trade on it is dropped as expired
        // rather than as missing; the XYZ contract lets F hold a position on an exchange whose
        // quantities stay in units.
        contract("NSE", "FUTCUR", "USDINR", "2026-12-29", 1000, 1);
        contract("NSE", "OPTCUR", "USDINR", "2026-12-29", 1000, 1);
        contract("NSE", "FUTCUR", "EURINR", "2026-12-29", 1000, 1);
        contract("NSE", "FUTCUR", "USDINR", "2026-11-27", 1000, 1);
        contract("XYZ", "FUTCUR", "USDINR", "2026-12-29", 1000, 1);

        // A: brought forward +2000 at 80, bought 1000 at 82 today, close 81.
        trade("A", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", {}, 2000, 80, "2026-12-12", "13");
        // Without date and status, a trade belongs to the working day (2026-12-13, status 11); the
        // brought-forward row above carries the day before and status 13, and it lands in BFQTY.
        trade("A", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", {}, 1000, 82);
        // ... after the working date, expired, and without a contract: no position.
        trade("A", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", {}, 5000, 82, "2026-12-14");
        trade("A", "NSE", "FUTCUR", "USDINR", "2026-11-27", "FX", {}, 1000, 82, "2026-11-20");
        trade("A", "NSE", "FUTCUR", "GBPINR", "2026-12-29", "FX", {}, 1000, 105);
        // ... EURINR bought and sold out today.
        trade("A", "NSE", "FUTCUR", "EURINR", "2026-12-29", "FX", 0.0, 1000, 90);
        trade("A", "NSE", "FUTCUR", "EURINR", "2026-12-29", "FX", 0.0, -1000, 91);
        // ... and a long call beside its open future.
        trade("A", "NSE", "OPTCUR", "USDINR", "2026-12-29", "CE", 82.0, 1000, 0.5);
        // B: short 3000.
        trade("B", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, -3000, 81.5);
        // C: a long call only; its future is closed.
        trade("C", "NSE", "OPTCUR", "USDINR", "2026-12-29", "CE", 82.0, 2000, 0.5);
        trade("C", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, 1000, 81);
        trade("C", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, -1000, 81.25);
        // D: a long call and a short put.
        trade("D", "NSE", "OPTCUR", "USDINR", "2026-12-29", "CE", 82.0, 2000, 0.5);
        trade("D", "NSE", "OPTCUR", "USDINR", "2026-12-29", "PE", 80.0, -1000, 0.25);
        // F: brought forward on an exchange without lot conversion.
        trade("F", "XYZ", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, 2000, 80, "2026-12-12",
              "13");

        // Closing prices exist only for NSE, and for options only at strike 82, so the put at 80
        // and F's XYZ future close at 0.
        price("FUTCURUSDINR29DEC2026", 0, "FX", 81);
        price("FUTCUREURINR29DEC2026", 0, "FX", 90.5);
        price("OPTCURUSDINR29DEC2026", 82, "CE", 0.6);
        price("OPTCURUSDINR29DEC2026", 82, "PE", 0.9);

        db().exec(
            "INSERT INTO SYSADM.DLYMGN (EXCHANGE, SYMBOL, EXPIRYDATE, ADDMARGL, ADDMARGS, "
            "CASHMGNLNG, CASHMGNSHORT, DLYMARGIN, TENMGN) VALUES "
            "('NSE', 'USDINR', '2026-12-29', 1, 2, 1, 3, 1, NULL), "
            "('NSE', 'EURINR', '2026-12-29', 1, 2, 1, 1, NULL, NULL)");
        // The first row gives the strike-82 call its 0.45 delta; the second, with instrument type
        // C and no expiry, is the underlying row at 81 with delta 1. No row covers the put at 80.
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, INDEXTYPE, "
            "INSTRUMENT_TYPE, EXPDATE, STRIKEPRICE, CALLPUTFLAG, PRICE, DELTA) VALUES "
            "('NSE', 'USDINR', 'OPT', NULL, '2026-12-29', 82, 'C', 0.6, 0.45), "
            "('NSE', 'USDINR', 'OPT', 'C', NULL, NULL, NULL, 81, 1)");
    }

    Database& db() { return install.db(); }

    void contract(const QString& exch, const QString& type, const QString& symbol,
                  const QString& expiry, int lot, double multiplier) {
        db().exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, MKTLOT, COMULTIPLIER) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {exch, name(type, symbol, expiry), type, symbol, expiry, lot, multiplier});
    }

    // Builds the contract name from type, symbol and expiry, with the day padded to two digits, so
    // trades, contracts and the names passed to price(), like FUTCURUSDINR29DEC2026, must line up.
    static QString name(const QString& type, const QString& symbol, const QString& expiry) {
        const QDate d = QDate::fromString(expiry, Qt::ISODate);
        return type + symbol + QString::number(d.day()).rightJustified(2, '0') +
               monthAbbrev(d.month()) + QString::number(d.year());
    }

    // The strike is a QVariant so a future can be stored with a NULL strike ({}) or with 0.0; the
    // two give different STRIKEPRICE cells, shown as - and 0.
    void trade(const QString& client, const QString& exch, const QString& type,
               const QString& symbol, const QString& expiry, const QString& optionType,
               QVariant strike, double qty, double price, const QString& date = "2026-12-13",
               const QString& status = "11", double multiplier = 1) {
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, TRADEPRICE, "
            "TRADE_DATE, TRADESTATUS, MULTIPLIER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            {client, exch, type, symbol, expiry, name(type, symbol, expiry), optionType, strike,
             qty, price, date, status, multiplier});
    }

    void price(const QString& contName, double strike, const QString& optionType, double close) {
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, "
            "EXPIRYDATE, EXCHANGE, CLOSPRICE) VALUES ('2026-12-13', ?, ?, ?, '2026-12-29', "
            "'NSE', ?)",
            {contName, strike, optionType, close});
    }

    // The NETPOS rows as text, one line per row, in a fixed order.
    QStringList rows(const QString& columns) {
        // A NULL cell prints as -, text as it is and numbers through numberText, which writes 0.6
        // as .6; the fixed ORDER BY makes the lines independent of insert order.
        QStringList out;
        Rows q = db().query("SELECT " + columns +
                                 " FROM SYSADM.NETPOS ORDER BY CODE, EXCHANGE, SYMBOL, "
                                 "INSTRUMENT_TYPE, OPTIONTYPE, STRIKEPRICE");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QString("-")
                          : q.value(i).typeId() == QMetaType::QString
                              ? q.value(i).toString()
                              : numberText(q.value(i).toDouble()));
            out << cells.join(' ');
        }
        return out;
    }

    // Client codes of the NETPOS rows, once each, in the sort order of rows().
    QStringList codes() {
        QStringList c = rows("CODE");
        c.removeDuplicates();
        return c;
    }

    testing::TempInstall install;
};

// The key columns that open every compared line, in the order rows() sorts by.
const QString kKey = "CODE, EXCHANGE, SYMBOL, INSTRUMENT_TYPE, OPTIONTYPE, STRIKEPRICE";

// Worked A USDINR future: 2000 brought forward at 80 plus 1000 bought at 82 give NET_QTY 3000 and
// NET_VALUE 242000; at close 81, EXPO is 243000 and MTM 1000, BFQTY shows 2 lots, SAMEDAY_PL is
// 1000 × (81 − 82) = −1000 and AVGRATE is 82, today's buy alone. B's short 3000 at 81.5 gives MTM
// 244500 − 243000 = 1500.
TEST_F(NetPositionsTest, QuantitiesValuesAndMtmOfTheDay) {
    InsertAllNetPositions(db(), {}, {kDay, false});
    EXPECT_EQ(rows(kKey + ", BFQTY, PURQTY, PUR_VALUE, SALEQTY, SALE_VALUE, NET_QTY, NET_VALUE, "
                          "CLOSE_RATE, MTM, EXPO, LOTSIZE, SAMEDAY_PL, MULTIPLIER, AVGRATE"),
              (QStringList{
                  "A NSE EURINR FUTCUR FX 0 0 1000 90000 1000 91000 0 -1000 90.5 1000 0 1000 "
                  "1000 1 0",
                  "A NSE USDINR FUTCUR FX - 2 1000 242000 0 0 3000 242000 81 1000 243000 1000 "
                  "-1000 1 82",
                  "A NSE USDINR OPTCUR CE 82 0 1000 500 0 0 1000 500 .6 100 600 1000 100 1 .5",
                  "B NSE USDINR FUTCUR FX 0 0 0 0 3000 244500 -3000 -244500 81 1500 -243000 1000 "
                  "1500 1 81.5",
                  "C NSE USDINR FUTCUR FX 0 0 1000 81000 1000 81250 0 -250 81 250 0 1000 250 1 0",
                  "C NSE USDINR OPTCUR CE 82 0 2000 1000 0 0 2000 1000 .6 200 1200 1000 200 1 .5",
                  "D NSE USDINR OPTCUR CE 82 0 2000 1000 0 0 2000 1000 .6 200 1200 1000 200 1 .5",
                  "D NSE USDINR OPTCUR PE 80 0 0 0 1000 250 -1000 -250 0 250 0 1000 250 1 .25",
                  "F XYZ USDINR FUTCUR FX 0 2000 0 160000 0 0 2000 160000 0 -160000 0 1000 0 1 0",
              }));
}

// With the second flag true, the brought-forward rows join the average: 242000 / 3000 = 80.666…,
// kept as 80.67.
TEST_F(NetPositionsTest, AverageRateWithBroughtForwardRows) {
    InsertNetPositions(db(), "A", "NSE", {kDay, true});
    EXPECT_EQ(db().scalar("SELECT AVGRATE FROM SYSADM.NETPOS WHERE CODE = 'A' AND "
                          "SYMBOL = 'USDINR' AND INSTRUMENT_TYPE = 'FUTCUR'")
                  .toDouble(),
              80.67);
}

// Turnover counts only the day's trades: A's future turns over 82000, not the brought-forward
// 160000. Option rows add the strike to the premium in the _STK columns, 1000 × (0.5 + 82) =
// 82500. ADDMARGIN comes to 3% of exposure for the long rows (7290 of 243000, 18 of 600) and 6%
// for B's short (14580 of 243000); flat rows and the XYZ row get none.
TEST_F(NetPositionsTest, TurnoverAndAdditionalMargin) {
    InsertAllNetPositions(db(), {}, {kDay, false});
    EXPECT_EQ(rows(kKey + ", SAMEDAY_NETVALUE, TURN, BUYTURN, SELLTURN, BUYTURN_STK, "
                          "SELLTURN_STK, ADDMARGIN"),
              (QStringList{
                  "A NSE EURINR FUTCUR FX 0 -1000 181000 90000 91000 90000 91000 -",
                  // The future's strike is empty: nothing at premium plus strike.
                  "A NSE USDINR FUTCUR FX - 82000 82000 82000 0 0 0 7290",
                  "A NSE USDINR OPTCUR CE 82 500 500 500 0 82500 0 18",
                  "B NSE USDINR FUTCUR FX 0 -244500 244500 0 244500 0 244500 14580",
                  "C NSE USDINR FUTCUR FX 0 -250 162250 81000 81250 81000 81250 -",
                  "C NSE USDINR OPTCUR CE 82 1000 1000 1000 0 165000 0 36",
                  "D NSE USDINR OPTCUR CE 82 1000 1000 1000 0 165000 0 36",
                  "D NSE USDINR OPTCUR PE 80 -250 250 0 250 0 80250 0",
                  "F XYZ USDINR FUTCUR FX 0 0 0 0 0 0 0 -",
              }));
}

// MKTLOT is net quantity in lots of 1000, and DLTA multiplies it by the delta, 2 × 0.45 = 0.9 for
// C's call; only C, whose USDINR holding is the long call alone, gets the * mark.
TEST_F(NetPositionsTest, LotsDeltasAndTheLongOnlyMark) {
    InsertAllNetPositions(db(), {}, {kDay, false});
    EXPECT_EQ(rows(kKey + ", BFQTY, MKTLOT, DLTA, CLIENTCODE_OLD"),
              (QStringList{
                  "A NSE EURINR FUTCUR FX 0 0 0 0 -",
                  "A NSE USDINR FUTCUR FX - 2 3 3 -",
                  // An open future keeps the call unmarked.
                  "A NSE USDINR OPTCUR CE 82 0 1 .45 -",
                  "B NSE USDINR FUTCUR FX 0 0 -3 -3 -",
                  "C NSE USDINR FUTCUR FX 0 0 0 0 -",
                  // A closed future does not.
                  "C NSE USDINR OPTCUR CE 82 0 2 .9 *",
                  // A short put does; it has no risk-parameter row, so no delta.
                  "D NSE USDINR OPTCUR CE 82 0 2 .9 -",
                  "D NSE USDINR OPTCUR PE 80 0 -1 - -",
                  // No lot conversion outside the four exchanges.
                  "F XYZ USDINR FUTCUR FX 0 2000 - - -",
              }));
}

// Rebuilding pair by pair, clients in descending order, must give every column the same as one
// pass, so the order of the pairs changes nothing here.
TEST_F(NetPositionsTest, PairByPairGivesTheSameRowsAsOnePass) {
    const QString all = "*";
    InsertAllNetPositions(db(), {}, {kDay, false});
    const QStringList onePass = rows(all);
    db().exec("DELETE FROM SYSADM.NETPOS");
    Rows pairs = db().query(
        "SELECT DISTINCT CLIENTCODE, EXCHANGE FROM SYSADM.COTRNMAST "
        "WHERE CLIENTCODE IS NOT NULL ORDER BY 1 DESC, 2");
    QList<std::pair<QString, QString>> list;
    while (pairs.next()) list << std::pair{pairs.value(0).toString(), pairs.value(1).toString()};
    for (const auto& [client, exchange] : list)
        InsertNetPositions(db(), client, exchange, {kDay, false});
    EXPECT_EQ(rows(all), onePass);
}

// The options' first field narrows to a client code and the second to a group; 4 is the number of
// NETPOS rows for C and D, two each, and naming D within G1 leaves D alone.
TEST_F(NetPositionsTest, CodeAndGroupNarrowTheClients) {
    db().exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, GROUPCLIENT) VALUES ('C', 'G1'), "
        "('D', 'G1'), ('B', 'G2')");
    EXPECT_EQ(InsertAllNetPositions(db(), {"", "G1"}, {kDay, false}), 4);
    EXPECT_EQ(codes(), (QStringList{"C", "D"}));
    db().exec("DELETE FROM SYSADM.NETPOS");
    InsertAllNetPositions(db(), {"D", "G1"}, {kDay, false});
    EXPECT_EQ(codes(), (QStringList{"D"}));
}

// G's zero multiplier and EURINR's zero lot spoil only their own rows: EURINR still gets MTM 2000
// × (90.5 − 90) = 1000 with its quantities in units, and USDINR its MTM of 0.
TEST_F(NetPositionsTest, BadFiguresStayOnTheirOwnRow) {
    // A multiplier of 0 leaves that row without an average rate; a lot of 0 leaves it in units.
    trade("G", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, 1000, 81, "2026-12-13", "11", 0);
    trade("G", "NSE", "FUTCUR", "EURINR", "2026-12-29", "FX", 0.0, 2000, 90, "2026-12-12", "13");
    db().exec("UPDATE SYSADM.COCONTRACTS SET MKTLOT = 0 WHERE SYMBOL = 'EURINR'");
    InsertNetPositions(db(), "G", "NSE", {kDay, false});
    EXPECT_EQ(rows("CODE, SYMBOL, NET_QTY, BFQTY, MKTLOT, AVGRATE, MTM"),
              (QStringList{"G EURINR 2000 2000 - 0 1000", "G USDINR 1000 0 1 - 0"}));
}

// Traced: PURQTY 1500 is the empty-status 1000 plus the empty-price 500, while PUR_VALUE is only
// 1000 × 80. The brought-forward −2000 at 83 puts 166000 in SALE_VALUE but nothing in SALEQTY or
// the turnovers, so NET_VALUE is 80000 − 166000 = −86000; AVGRATE 53.33 is 80000 / 1500.
TEST_F(NetPositionsTest, EmptyStatusQuantityOrPriceInTheConditionalSums) {
    // An empty status is a trade of the day; an empty quantity adds nothing anywhere; an empty
    // price adds its quantity but no value.
    trade("N", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, 1000, 80);
    trade("N", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, 3000, 81);
    trade("N", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, 500, 82);
    trade("N", "NSE", "FUTCUR", "USDINR", "2026-12-29", "FX", 0.0, -2000, 83, "2026-12-12", "13");
    db().exec("UPDATE SYSADM.COTRNMAST SET TRADESTATUS = NULL WHERE CLIENTCODE = 'N' AND "
              "TRADEPRICE = 80");
    db().exec("UPDATE SYSADM.COTRNMAST SET TRN_QTY = NULL WHERE CLIENTCODE = 'N' AND "
              "TRADEPRICE = 81");
    db().exec("UPDATE SYSADM.COTRNMAST SET TRADEPRICE = NULL WHERE CLIENTCODE = 'N' AND "
              "TRADEPRICE = 82");
    InsertNetPositions(db(), "N", "NSE", {kDay, false});
    EXPECT_EQ(rows("BFQTY, PURQTY, PUR_VALUE, SALEQTY, SALE_VALUE, NET_QTY, NET_VALUE, TURN, "
                   "BUYTURN, SELLTURN, SAMEDAY_NETVALUE, AVGRATE"),
              QStringList{"-2 1500 80000 0 166000 -500 -86000 80000 80000 0 80000 53.33"});
}

// December has no 32nd day; the call throws before any NETPOS row is written.
TEST_F(NetPositionsTest, WorkingDateThatIsNoDateIsRefused) {
    EXPECT_THROW(InsertAllNetPositions(db(), {}, {"32-12-2026", false}), DbError);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.NETPOS").toInt(), 0);
}

}  // namespace
}  // namespace tv
