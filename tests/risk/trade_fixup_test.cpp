#include "trade_fixup.h"

#include <gtest/gtest.h>

#include "database.h"
#include "session.h"
#include "temp_install.h"

namespace tv {
namespace {

struct Terminal {
    QString exchange = "NSE";
    QString branch;
    QVariant ctcl;
    QVariant pro;
    QVariant client;
    QVariant type = {};
};

struct Trade {
    QString user = "1001";
    QVariant ctcl;
    QString org = "C1";
    QString tmid = "M1";
};

class TradeFixupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.WorkingDate = "05-01-2024";
        session.CompanyName = "TEST BROKING";
        session.settings.ProCode = "PRO";
        db.exec(
            "CREATE TABLE SYSADM.NC05012024 (TRADENO NUMBER, IMP_FLAG VARCHAR2(1), "
            "SYMBOL VARCHAR2(20), INSTRUMENT_TYPE VARCHAR2(10), EXPIRYDATE DATE, "
            "SECURITYNAME VARCHAR2(50), TRADE_DATE DATE, EXCHANGE VARCHAR2(10))");
        db.exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) "
            "VALUES ('NSE', 'FUTCURUSDINR25JAN2024', 1000, 1)");
    }
    void terminal(const Terminal& t) {
        db.exec(
            "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, CTCLID, PROCLIENT, "
            "CLIENTID, RECORDTYPE) VALUES (?, ?, ?, ?, ?, ?)",
            {t.exchange, t.branch, t.ctcl, t.pro, t.client, t.type});
    }
    void trade(int no, const Trade& t, const QString& side = "1", int unit = 1,
               const QString& status = "11", const QVariant& impFlag = {},
               const QString& date = "2024-01-05") {
        db.exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, TRADE_DATE, SECURITYNAME, "
            "BUYSELLIND, UNIT, TRN_QTY, TRADESTATUS, IMP_FLAG, USERID, CTCLID, ORGCLIENTID, "
            "TMID) VALUES ('NSE', ?, ?, 'FUTCURUSDINR25JAN2024', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {no, date, side, unit, unit, status, impFlag, t.user, t.ctcl, t.org, t.tmid});
    }
    QVariant value(int no, const char* column) {
        return db.scalar(QStringLiteral("SELECT %1 FROM SYSADM.COTRNMAST WHERE TRADENO = ?")
                             .arg(QLatin1String(column)),
                         {no});
    }
    void validate(bool bse = false) {
        if (bse)
            DoValidate_BSE(db, session, "NSE", "NC05012024");
        else
            DoValidate(db, session, "NSE", "NC05012024");
    }

    testing::TempInstall install;
    Database& db = install.db();
    Session session;
};

TEST_F(TradeFixupTest, QuantityInUnitsFromSideAndLots) {
    const struct {
        QString side;
        int unit;
        QString status;
        QVariant impFlag;
        QString date;
        QVariant qty;
        QVariant multiplier;
    } cases[] = {
        {"2", 3, "11", {}, "2024-01-05", -3000, 1},
        {"2", -3, "11", {}, "2024-01-05", -3000, 1},
        {"1", -3, "11", {}, "2024-01-05", 3000, 1},
        {"", 3, "", {}, "2024-01-05", 3000, 1},  // no side, no status: a buy, converted
        {"1", 2, "CF", {}, "2024-01-05", 2, 1},            // kept in lots
        {"1", 2, "11", "Y", "2024-01-05", 2, QVariant()},  // another writer's row
        {"1", 2, "11", {}, "2024-01-04", 2, QVariant()},   // another day
    };
    int no = 0;
    for (const auto& c : cases) trade(++no, Trade{}, c.side, c.unit, c.status, c.impFlag, c.date);
    db.exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, TRADE_DATE, SECURITYNAME, UNIT) "
        "VALUES ('NSE', 99, '2024-01-05', 'FUTCURGBPINR25JAN2024', 4)");  // no contract
    validate();
    no = 0;
    for (const auto& c : cases) {
        ++no;
        EXPECT_EQ(value(no, "TRN_QTY"), c.qty) << "case " << no;
        if (c.multiplier.isValid())
            EXPECT_EQ(value(no, "MULTIPLIER"), c.multiplier) << "case " << no;
        else
            EXPECT_TRUE(value(no, "MULTIPLIER").isNull()) << "case " << no;
    }
    EXPECT_TRUE(value(99, "TRN_QTY").isNull());
    EXPECT_TRUE(value(99, "MULTIPLIER").isNull());
}

TEST_F(TradeFixupTest, ClientCodesFromTheTerminalMap) {
    terminal({"NSE", "0002001", "222200001111", "P-CTCL", "C-CTCL"});  // full row, zeros
    terminal({"NSE", "3001", {}, "P-3001", "C-3001"});                 // no CTCL id
    terminal({"NSE", "4001", "0", {}, "C-4001"});                      // client terminal
    terminal({"MCX", "5001", "555500001111", "P-MCX", "C-MCX"});       // another exchange
    terminal({"NSE", "6001", "666600001111", "P-B", "C-B", "B"});      // typed 'B'
    terminal({"NSE", "004001", {}, "P-Z", "C-Z"});                     // zeros: not step 8
    const struct {
        Trade t;
        const char* expected;
    } cases[] = {
        {{"2001", "222200001111", "M1", "M1"}, "P-CTCL"},      // 1: pro by CTCL
        {{"2001", "222200001111", "C7", "M1"}, "C-CTCL"},      // 2: client by CTCL
        {{"2001", "222200001111", "OWN", "M1"}, "C-CTCL"},     // OWN passes 1 and 2; 2 is last
        {{"3001", {}, "M1", "M1"}, "P-3001"},                  // 5b: pro, terminal without CTCL
        {{"3001", "999900001111", "BROKER", "M1"}, "P-3001"},  // 5b ignores the trade's CTCL
        {{"7001", {}, "M1", "M1"}, "PRO"},                     // 6: unmapped pro terminal
        {{"7001", "999900001111", "M1", "M1"}, "PRO"},         // 7
        {{"4001", {}, "C8", "M1"}, "C-4001"},                  // 8: dedicated client terminal
        {{"7001", {}, "C9", "M1"}, "C9"},                      // 9: its own code
        {{"5001", "555500001111", "M1", "M1"}, "PRO"},         // map row of MCX only
        {{"6001", {}, "M1", "M1"}, "PRO"},                     // 'B' row unused without CTCL
        {{"6001", "666600001111", "M1", "M1"}, "P-B"},         // but used by CTCL
    };
    int no = 0;
    for (const auto& c : cases) trade(++no, c.t);
    validate();
    no = 0;
    for (const auto& c : cases) {
        ++no;
        EXPECT_EQ(value(no, "CLIENTCODE"), QVariant(c.expected)) << "case " << no;
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE CLIENTCODE IS NULL").toInt(),
              0);
    // Running it again changes nothing.
    validate();
    no = 0;
    for (const auto& c : cases) EXPECT_EQ(value(++no, "CLIENTCODE"), QVariant(c.expected));
}

TEST_F(TradeFixupTest, CtclPrefixLengthByFirmAndSegment) {
    terminal({"NSE", "1001", "1234567890129", "P-PREFIX", "C-PREFIX"});
    trade(1, {"1001", "1234567890120", "C1", "M1"});  // first 12 agree, 13th differs
    const struct {
        const char* company;
        bool bse;
        const char* expected;
    } cases[] = {
        {"KEV LTD", false, "C-PREFIX"}, {"QVX", false, "C-PREFIX"}, {"ZUBERI", false, "C-PREFIX"},
        {"LUVO", false, "C-PREFIX"},    {"KEV LTD", true, "C1"},    {"TEST BROKING", false, "C1"},
        {"kev ltd", false, "C1"},
    };
    for (const auto& c : cases) {
        db.exec("UPDATE SYSADM.COTRNMAST SET CLIENTCODE = NULL");
        session.CompanyName = c.company;
        validate(c.bse);
        EXPECT_EQ(value(1, "CLIENTCODE"), QVariant(c.expected)) << c.company << " " << c.bse;
    }
}

TEST_F(TradeFixupTest, FirmVariantsOfProTrades) {
    // 5a: ZUB and LUVO place a pro trade by CTCL id alone.
    terminal({"NSE", "8888", "111100002222", "P-ZUB", {}});
    trade(1, {"1001", "111100002222", "M1", "M1"});
    session.CompanyName = "ZUB";
    validate();
    EXPECT_EQ(value(1, "CLIENTCODE"), QVariant("P-ZUB"));
    session.CompanyName = "TEST BROKING";
    db.exec("UPDATE SYSADM.COTRNMAST SET CLIENTCODE = NULL");
    validate();
    EXPECT_EQ(value(1, "CLIENTCODE"), QVariant("PRO"));

    // 5b places a pro trade by its terminal's row without CTCL id, whatever the trade's id; a
    // CTCL id that is not a number is an id, not an error.
    db.exec("DELETE FROM SYSADM.COTRNMAST");
    terminal({"NSE", "1001", {}, "P-1001", {}});
    trade(2, {"1001", "0", "M1", "M1"});
    trade(3, {"7777", "ABC", "M1", "M1"});
    session.CompanyName = "KEV";
    validate();
    EXPECT_EQ(value(2, "CLIENTCODE"), QVariant("P-1001"));
    EXPECT_EQ(value(3, "CLIENTCODE"), QVariant("PRO"));
}

TEST_F(TradeFixupTest, AmbiguousMapFailsWithNothingChangedAndMarksOnlyOnSuccess) {
    db.exec("INSERT INTO SYSADM.NC05012024 (TRADENO) VALUES (1)");
    terminal({"NSE", "1001", "123", "P1", {}});
    terminal({"NSE", "01001", "123", "P2", {}});
    trade(1, {"1001", "123", "M1", "M1"}, "2", 2);
    EXPECT_THROW(validate(), DbError);
    EXPECT_EQ(value(1, "TRN_QTY"), QVariant(2));
    EXPECT_TRUE(db.scalar("SELECT IMP_FLAG FROM SYSADM.NC05012024").isNull());

    db.exec("DELETE FROM SYSADM.COBRANCHFILE WHERE PROCLIENT = 'P2'");
    validate();
    EXPECT_EQ(value(1, "TRN_QTY"), QVariant(-2000));
    EXPECT_EQ(value(1, "CLIENTCODE"), QVariant("P1"));
    EXPECT_EQ(db.scalar("SELECT IMP_FLAG FROM SYSADM.NC05012024").toString(), "Y");
}

// Lots times the lot are worked exactly: a 64-bit whole number, a double that is the product
// itself; a product neither keeps is refused naming the trade, and no row changes.
TEST_F(TradeFixupTest, UnitsAreWorkedExactlyOrRefused) {
    db.exec("UPDATE SYSADM.COCONTRACTS SET MKTLOT = 1000");
    trade(1, Trade{}, "1", 1);
    db.exec("UPDATE SYSADM.COTRNMAST SET UNIT = 9223372036854775, TRN_QTY = 9223372036854775");
    validate();
    EXPECT_EQ(value(1, "TRN_QTY"), QVariant(Q_INT64_C(9223372036854775000)));
    // 10^19 is a double exactly.
    db.exec("UPDATE SYSADM.COTRNMAST SET UNIT = 10000000000000000, TRN_QTY = NULL");
    validate();
    EXPECT_EQ(value(1, "TRN_QTY"), QVariant(1e19));
    for (const char* lots : {"9223372036854776", "9999999999999999"}) {
        db.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET UNIT = %1, TRN_QTY = 5, BUYSELLIND = "
                               "'2'")
                    .arg(QLatin1String(lots)));
        try {
            validate();
            FAIL() << lots << " lots were taken";
        } catch (const DbError& e) {
            const QString n = QLatin1String(lots);
            EXPECT_TRUE(e.message().contains("the NSE trade 1 of FUTCURUSDINR25JAN2024: -" + n +
                                             " lots at a lot of 1000 make -" + n +
                                             "000 units, more than a number keeps exactly"))
                << e.message().toStdString();
        }
        EXPECT_EQ(value(1, "TRN_QTY"), QVariant(5));
    }
}

TEST_F(TradeFixupTest, TwoMasterRowsForATradedContractAreAnError) {
    trade(1, Trade{}, "1", 2);
    db.exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) VALUES "
        "('NSE', 'FUTCUREURINR25JAN2024', 1000, 1), ('NSE', 'FUTCUREURINR25JAN2024', 1000, 1)");
    validate();  // not traded: no matter
    EXPECT_EQ(value(1, "TRN_QTY"), QVariant(2000));
    db.exec("UPDATE SYSADM.COTRNMAST SET SECURITYNAME = 'FUTCUREURINR25JAN2024', TRN_QTY = 2");
    EXPECT_THROW(validate(), DbError);
    EXPECT_EQ(value(1, "TRN_QTY"), QVariant(2));
}

TEST_F(TradeFixupTest, OpenContAddsMissingContractsByTheJpyRule) {
    db.exec(
        "INSERT INTO SYSADM.NC05012024 (SYMBOL, INSTRUMENT_TYPE, EXPIRYDATE, SECURITYNAME, "
        "TRADE_DATE, EXCHANGE) VALUES "
        "('JPYINR', 'FUTCUR', '2024-01-25', 'FUTCURJPYINR25JAN2024', '2024-01-05', 'BSE'),"
        "('JPYINR', 'FUTCUR', '2024-01-25', 'FUTCURJPYINR25JAN2024', '2024-01-05', 'BSE'),"
        "('USDJPY', 'FUTCUR', '2024-01-25', 'FUTCURUSDJPY25JAN2024', '2024-01-04', 'USE'),"
        "('USDINR', 'FUTCUR', '2024-01-25', 'FUTCURUSDINR25JAN2024', '2024-01-05', 'BSE'),"
        "('EURINR', 'FUTCUR', '2024-01-25', 'FUTCUREURINR25JAN2024', NULL, 'BSE')");
    db.exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) "
        "VALUES ('BSE', 'FUTCURUSDINR25JAN2024', 1, 1)");
    OpenCont(db, "BSE", "NC05012024", "");
    QStringList added;
    Rows q = db.query(
        "SELECT CONTNAME, COMULTIPLIER, MKTLOT FROM SYSADM.COCONTRACTS WHERE "
        "EXCHANGE = 'BSE' ORDER BY CONTNAME");
    while (q.next())
        added << QStringLiteral("%1 %2 %3")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    EXPECT_EQ(added, (QStringList{"FUTCURJPYINR25JAN2024 0.01 100000", "FUTCURUSDINR25JAN2024 1 1",
                                  "FUTCURUSDJPY25JAN2024 1 1000"}));
    // A date limits the rows to it and to the exchange; a contract with no name blocks all.
    OpenCont(db, "USE", "NC05012024", "05-01-2024");
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM SYSADM.COCONTRACTS WHERE EXCHANGE = 'USE'"));
    db.exec("INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME) VALUES ('MCX', NULL)");
    OpenCont(db, "MCX", "NC05012024", "");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COCONTRACTS WHERE EXCHANGE = 'MCX'").toInt(),
              1);
}

// The fix-up ends as clearing the values and setting them from the masters would, but writes
// only what changes: a second run over the same day writes nothing; a lot changed in the
// master reaches the trades at the next run; an ambiguous contract changes nothing.
TEST_F(TradeFixupTest, WritesOnlyWhatChangesWithTheEndStateOfClearAndSet) {
    auto changes = [&] { return db.scalar("SELECT total_changes()").toLongLong(); };
    trade(1, {}, "2", 3);
    trade(2, {}, "1", 2);  // its contract is not in the master
    db.exec("UPDATE SYSADM.COTRNMAST SET SECURITYNAME = 'FUTCURGBPINR25JAN2024', MULTIPLIER = 5, "
            "TRN_QTY = 777 WHERE TRADENO = 2");
    trade(3, {}, "1", 1);  // no contract name at all
    db.exec("UPDATE SYSADM.COTRNMAST SET SECURITYNAME = NULL, MULTIPLIER = 9, CLIENTCODE = 'X' "
            "WHERE TRADENO = 3");
    trade(4, {}, "1", 4, "11", "Y");  // copied by an earlier run: kept
    db.exec("UPDATE SYSADM.COTRNMAST SET MULTIPLIER = 7, TRN_QTY = 5 WHERE TRADENO = 4");
    db.exec("INSERT INTO SYSADM.NC05012024 (TRADENO) VALUES (1)");

    validate();
    auto state = [&] {
        QStringList out;
        for (int no = 1; no <= 4; ++no)
            out << QStringLiteral("%1 %2 %3")
                       .arg(value(no, "MULTIPLIER").toString(), value(no, "TRN_QTY").toString(),
                            value(no, "CLIENTCODE").toString());
        return out;
    };
    EXPECT_EQ(state(), QStringList({"1 -3000 C1", "  C1", "  X", "7 5 "}));
    EXPECT_EQ(db.scalar("SELECT IMP_FLAG FROM SYSADM.NC05012024").toString(), "Y");

    const qint64 before = changes();
    validate();
    EXPECT_EQ(changes(), before) << "a second run wrote again";
    EXPECT_EQ(state(), QStringList({"1 -3000 C1", "  C1", "  X", "7 5 "}));

    db.exec("UPDATE SYSADM.COCONTRACTS SET MKTLOT = 100 WHERE CONTNAME = 'FUTCURUSDINR25JAN2024'");
    const qint64 beforeLot = changes();
    validate();
    EXPECT_EQ(changes() - beforeLot, 1);
    EXPECT_EQ(value(1, "TRN_QTY").toInt(), -300);

    // Two master rows for a traded contract: an error, and nothing changes.
    db.exec("INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) "
            "VALUES ('NSE', 'FUTCURUSDINR25JAN2024', 1000, 2)");
    try {
        validate();
        ADD_FAILURE() << "an ambiguous contract was taken";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("more than one row")) << e.message().toStdString();
    }
    EXPECT_EQ(state(), QStringList({"1 -300 C1", "  C1", "  X", "7 5 "}));
}

}  // namespace
}  // namespace tv
