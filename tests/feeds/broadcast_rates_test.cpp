#include "broadcast_rates.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

#include "database.h"
#include "interaction.h"
#include "session.h"
#include "temp_install.h"

namespace tv {
namespace {

struct MasterRow {
    QString instrument, symbol, expiry;
    QVariant strike;
    QString callPut;
    QVariant rate;
    QVariant ltime;
    QVariant trnDate;
};

class BroadcastRatesTest : public ::testing::Test {
  protected:
    void SetUp() override { session.WorkingDate = "12-12-2026"; }

    void master(const QString& table, const MasterRow& r) {
        const QString symbol = table == "SECUCDS"     ? "SYMBC"
                               : table == "SECUMCURR" ? "SYMBH"
                                                      : "ASSETCODE";
        db.exec(QString("INSERT INTO SYSADM.%1 (TOKEN, INSTRUMENT, %2, EXPDATE, STRIKE, CALLPUT,"
                        " RATE, LTIME, TRNDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(table, symbol),
                {++token, r.instrument, r.symbol, r.expiry, r.strike, r.callPut, r.rate, r.ltime,
                 r.trnDate});
    }
    void price(const QString& date, const QString& contract, const QString& exchange) {
        db.exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE,"
            " EXCHANGE, CLOSPRICE) VALUES (?, ?, 0, 'FX', ?, 1)",
            {date, contract, exchange});
    }
    FeedContext context() { return FeedContext{db, ui, session, dir.path(), {}}; }
    // The price rows as "date contract strike type exchange price expiry", sorted.
    QStringList prices() {
        return testing::QueryRows(
            db,
            "SELECT WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE, CLOSPRICE, EXPIRYDATE FROM"
            " SYSADM.CODAILYPRICE ORDER BY WDATE, EXCHANGE, CONTNAME, STRIKEPRICE");
    }

    QTemporaryDir dir;
    testing::TempInstall install;
    Database& db = install.db();
    ScriptedInteraction ui;
    Session session;
    int token = 0;
};

TEST_F(BroadcastRatesTest, TheDaysPricesOfAnExchangeBecomeTheMastersNonZeroRates) {
    const QString padded = QString("USDINR").leftJustified(10);
    // NSE: futures written "FX" by the contract import; a NULL or zero rate gives no price.
    master("SECUCDS", {"FUTCUR", padded, "2013-09-26", 0, "FX", 61.5, 1000, "2026-12-12 10:00:00"});
    master("SECUCDS", {"OPTCUR", padded, "2013-09-26", 62.25, "CE", 0.75, {}, {}});
    master("SECUCDS", {"FUTCUR", "EURINR", "2013-09-26", 0, "FX", {}, {}, {}});
    master("SECUCDS", {"FUTCUR", "GBPINR", "2013-09-26", 0, "FX", 0, {}, {}});
    // A rate last updated on an earlier day is the day's price all the same.
    master("SECUCDS", {"FUTCUR", "JPYINR", "2013-09-26", 0, "XX", 80.125, 5, "2026-12-01"});
    // MCX: the product master's "XX" is a future.
    master("SECUMCURR", {"FUTCUR", padded, "2013-09-26", 0, "XX", 61.75, {}, {}});
    master("SECUMCURR", {"OPTCUR", padded, "2013-09-26", 61, "PE", 0.5, {}, {}});
    // BSE: the option type is copied as it stands.
    master("SECUBSX", {"FUTCUR", "USDINR", "2013-09-26", 0, "XX", 61.625, {}, {}});
    // The day's earlier prices of the exchange go, whatever wrote them; others stay.
    price("2026-12-12", "FUTCURUSDINR26SEP2013", "NSE");
    price("2026-12-12", "FUTCUROLD26SEP2013", "NSE");
    price("2026-12-11", "FUTCURUSDINR26SEP2013", "NSE");
    price("2026-12-12", "FUTCURUSDINR26SEP2013", "USE");

    for (const QString exchange : {"NSE", "MCX", "BSE"}) RateImport_BR(context(), exchange);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(prices(), (QStringList{
                            "2026-12-11 FUTCURUSDINR26SEP2013 0 FX NSE 1 -",
                            "2026-12-12 FUTCURUSDINR26SEP2013 0 XX BSE 61.625 2013-09-26",
                            "2026-12-12 FUTCURUSDINR26SEP2013 0 FX MCX 61.75 2013-09-26",
                            "2026-12-12 OPTCURUSDINR26SEP2013 61 PE MCX 0.5 2013-09-26",
                            "2026-12-12 FUTCURJPYINR26SEP2013 0 FX NSE 80.125 2013-09-26",
                            "2026-12-12 FUTCURUSDINR26SEP2013 0 FX NSE 61.5 2013-09-26",
                            "2026-12-12 OPTCURUSDINR26SEP2013 62.25 CE NSE 0.75 2013-09-26",
                            "2026-12-12 FUTCURUSDINR26SEP2013 0 FX USE 1 -",
                        }));

    // Every run replaces the day's prices anew; another letter case reads the NSE master.
    db.exec("UPDATE SYSADM.SECUCDS SET RATE=0 WHERE INSTRUMENT='OPTCUR'");
    RateImport_BR(context(), "NSE");
    RateImport_BR(context(), "mcx");
    Rows q = db.query(
        "SELECT EXCHANGE, COUNT(*) FROM SYSADM.CODAILYPRICE WHERE"
        " WDATE='2026-12-12' AND EXCHANGE IN ('NSE','mcx') GROUP BY EXCHANGE"
        " ORDER BY EXCHANGE");
    QStringList counts;
    while (q.next()) counts << q.value(0).toString() + "=" + q.value(1).toString();
    EXPECT_EQ(counts, (QStringList{"NSE=2", "mcx=2"}));
}

TEST_F(BroadcastRatesTest, AFailedCopyShowsTheErrorAndKeepsTheDaysPrices) {
    price("2026-12-12", "FUTCURUSDINR26SEP2013", "BSE");
    db.exec("DROP TABLE SYSADM.SECUBSX");
    std::vector<QString> text4;
    RateImport_BR(context(), "BSE",
                  RateImportScreen{{}, {}, [&](const QString& t) { text4.push_back(t); }, {}});
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("MESSAGE\tError\t")) << ui.messages()[0].toStdString();
    EXPECT_EQ(prices(), QStringList{"2026-12-12 FUTCURUSDINR26SEP2013 0 FX BSE 1 -"});
    EXPECT_EQ(text4, std::vector<QString>{QString()});
}

TEST_F(BroadcastRatesTest, LastRateTimesOfTheWorkingDay) {
    EXPECT_EQ(GetLastclosTime_NSE(db, session.WorkingDate), "");
    EXPECT_EQ(GetLastclosTime_MCXSX(db, session.WorkingDate), "");

    // The epochs: LTIME 0 is the first second of 1980 for NSE, of 1970 for MCX.
    master("SECUCDS", {"FUTCUR", "USDINR", "2026-12-26", 0, "FX", 83, 0, "2026-12-12"});
    master("SECUMCURR", {"FUTCUR", "USDINR", "2026-12-26", 0, "XX", 83, 0, "2026-12-12"});
    EXPECT_EQ(GetLastclosTime_NSE(db, session.WorkingDate), "01-01-1980 00:00:00");
    EXPECT_EQ(GetLastclosTime_MCXSX(db, session.WorkingDate), "01-01-1970 00:00:00");

    const qint64 nse = 1481537730;  // 12-12-2026 10:15:30 counted from 1980
    const qint64 mcx = 1797070545;  // 12-12-2026 10:15:45 counted from 1970
    master("SECUCDS", {"FUTCUR", "EURINR", "2026-12-26", 0, "FX", 90, nse, "2026-12-12 10:15:30"});
    // Later, but without a rate, or of another day: not counted.
    master("SECUCDS", {"FUTCUR", "GBPINR", "2026-12-26", 0, "FX", 0, nse + 60, "2026-12-12"});
    master("SECUCDS", {"FUTCUR", "JPYINR", "2026-12-26", 0, "FX", 1, nse + 90000, "2026-12-13"});
    master("SECUMCURR",
           {"FUTCUR", "EURINR", "2026-12-26", 0, "XX", 90, mcx, "2026-12-12 10:15:45"});
    EXPECT_EQ(GetLastclosTime_NSE(db, session.WorkingDate), "12-12-2026 10:15:30");
    EXPECT_EQ(GetLastclosTime_MCXSX(db, session.WorkingDate), "12-12-2026 10:15:45");
    EXPECT_EQ(GetLastclosTime_NSE(db, "11-12-2026"), "");

    db.exec("DROP TABLE SYSADM.SECUMCURR");
    EXPECT_THROW(GetLastclosTime_MCXSX(db, session.WorkingDate), DbError);
}

}  // namespace
}  // namespace tv
