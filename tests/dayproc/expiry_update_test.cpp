#include "expiry_update.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "database.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

const QString kDone = "MESSAGE\tMessage\tExpiry Date Changes Successfully";

class ExpiryUpdateTest : public ::testing::Test {
  protected:
    Database& db() { return install.db(); }

    // One NSE and one MCX future of 26-12-2026 in each table, and an NSE option.
    void addOldExpiry() {
        for (const char* exchange : {"NSE", "MCX"}) {
            db().exec(
                "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, INSTRUMENT_TYPE, SYMBOL, "
                "EXPIRYDATE, SECURITYNAME, TRADESTATUS) VALUES (?, 1, 'FUTCUR', 'USDINR', "
                "'2026-12-26', 'FUTCURUSDINR26DEC2026', '13')",
                {QString(exchange)});
            db().exec(
                "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, "
                "EXPIRYDATE, CONTNAME, MKTLOT) VALUES (?, 'FUTCUR', 'USDINR', '2026-12-26', "
                "'FUTCURUSDINR26DEC2026', 1000)",
                {QString(exchange)});
            db().exec(
                "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
                "OPTIONTYPE, EXPIRYDATE, CLOSPRICE) VALUES ('2026-12-12', ?, "
                "'FUTCURUSDINR26DEC2026', 0, 'FX', '2026-12-26', 84.5)",
                {QString(exchange)});
            db().exec(
                "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, "
                "SYMBOL, INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE) VALUES (?, '2026-12-12', "
                "'FUTCUR', 'USDINR', 'FUT', '2026-12-26', 84.5, 0)",
                {QString(exchange)});
        }
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
            "OPTIONTYPE, EXPIRYDATE, CLOSPRICE) VALUES ('2026-12-12', 'NSE', "
            "'OPTCURUSDINR26DEC2026', 85, 'CE', '2026-12-26', 0.25)");
    }

    QStringList rows(const QString& sql) {
        QStringList out;
        QSqlQuery q = db().query(sql);
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
            out << fields.join('|');
        }
        return out;
    }
    QStringList all() {
        return rows(
                   "SELECT EXCHANGE, EXPIRYDATE, SECURITYNAME, TRADENO FROM SYSADM.COTRNMAST "
                   "ORDER BY 1, 2, 4") +
               rows(
                   "SELECT EXCHANGE, EXPIRYDATE, CONTNAME, MKTLOT FROM SYSADM.COCONTRACTS "
                   "ORDER BY 1, 2, 3, 4") +
               rows(
                   "SELECT EXCHANGE, EXPIRYDATE, CONTNAME, STRIKEPRICE, CLOSPRICE FROM "
                   "SYSADM.CODAILYPRICE ORDER BY 1, 2, 3, 4, 5") +
               rows(
                   "SELECT EXCHANGE, EXPDATE, SYMBOL, PRICE FROM SYSTEM.CUREPCAT$_PARAM_FILE "
                   "ORDER BY 1, 2, 4");
    }
    ExpiryUpdateResult run(const QString& exchange, const QString& oldExp, const QString& newExp) {
        ui.takeEvents();
        return RunExpiryUpdate(db(), ui, exchange, oldExp, newExp);
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
};

TEST_F(ExpiryUpdateTest, RollsOnlyTheChosenExchangeAndRebuildsTheNames) {
    addOldExpiry();
    ASSERT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(ui.messages(), QStringList{kDone});
    EXPECT_EQ(all(), (QStringList{
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|1",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1000",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|1000",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|0|84.5",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|0|84.5",
                         "NSE|2026-12-29|OPTCURUSDINR29DEC2026|85|0.25",
                         "MCX|2026-12-26|USDINR|84.5",
                         "NSE|2026-12-29|USDINR|84.5",
                     }));
}

TEST_F(ExpiryUpdateTest, PriceNamesKeepTheirHeadAndSymbolPart) {
    // A name of fifteen characters or fewer has no symbol part; the trade and contract names
    // are rebuilt from their own columns.
    const struct {
        QString old, rolled;
    } cases[] = {
        {"FUTCURUSDINR26DEC2026", "FUTCURUSDINR05JAN2027"},
        {"FUTCUR26DEC2026", "FUTCUR05JAN2027"},
        {"FUTIRF1", "FUTIRF05JAN2027"},
        {"FUTCURX26DEC2026", "FUTCURX05JAN2027"},
    };
    for (const auto& c : cases)
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE) "
            "VALUES ('2026-12-12', 'MCX', ?, '2026-12-26')",
            {c.old});
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "SECURITYNAME) VALUES ('MCX', 'FUTCUR', 'EURINR', '2026-12-26', 'WHATEVER')");
    ASSERT_EQ(run("MCX", "26-12-2026", "05-01-2027"), ExpiryUpdateResult::Done);
    for (const auto& c : cases)
        EXPECT_TRUE(
            db().hasRow("SELECT 1 FROM SYSADM.CODAILYPRICE WHERE CONTNAME=? AND "
                        "EXPIRYDATE='2027-01-05'",
                        {c.rolled}))
            << c.old.toStdString();
    EXPECT_EQ(db().scalar("SELECT SECURITYNAME FROM SYSADM.COTRNMAST").toString(),
              "FUTCUREURINR05JAN2027");
}

TEST_F(ExpiryUpdateTest, RefusalsAndFailuresChangeNothing) {
    addOldExpiry();
    const QStringList before = all();
    const struct {
        QString oldExp, newExp;
        ExpiryUpdateResult result;
        QString message;
    } cases[] = {
        {"", "29-12-2026", ExpiryUpdateResult::OldMissing,
         "MESSAGE\tValidate\tCurrent Expiry Date is Missing!"},
        {"26-12-2026", "", ExpiryUpdateResult::NewMissing,
         "MESSAGE\tValidate\tNew Expiry Date is Missing"},
        // Month first: not a date for dd-mm-yyyy.
        {"26-12-2026", "12-29-2026", ExpiryUpdateResult::Failed, "MESSAGE\tError\t"},
        {"12-26-2026", "29-12-2026", ExpiryUpdateResult::Failed, "MESSAGE\tError\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run("NSE", c.oldExp, c.newExp), c.result) << c.newExp.toStdString();
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_TRUE(ui.messages()[0].startsWith(c.message)) << ui.messages()[0].toStdString();
        EXPECT_EQ(all(), before);
    }
}

TEST_F(ExpiryUpdateTest, NoRowsOnTheOldDateIsStillASuccess) {
    addOldExpiry();
    const QStringList before = all();
    EXPECT_EQ(run("NSE", "25-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(ui.messages(), QStringList{kDone});
    EXPECT_EQ(all(), before);
}

TEST_F(ExpiryUpdateTest, ARollIntoAnExpiryWithRowsDoublesNothing) {
    addOldExpiry();
    // The new expiry already has NSE rows: a contract, a price and a risk parameter of the
    // same date, contract, strike and type, one price of another date, and a trade.
    db().exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "CONTNAME, MKTLOT) VALUES ('NSE', 'FUTCUR', 'USDINR', '2026-12-29', "
        "'FUTCURUSDINR29DEC2026', 2000)");
    db().exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
        "OPTIONTYPE, EXPIRYDATE, CLOSPRICE) VALUES ('2026-12-12', 'NSE', "
        "'FUTCURUSDINR29DEC2026', 0, 'FX', '2026-12-29', 90), ('2026-12-11', 'NSE', "
        "'FUTCURUSDINR29DEC2026', 0, 'FX', '2026-12-29', 91)");
    db().exec(
        "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, "
        "SYMBOL, INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE) VALUES ('NSE', '2026-12-12', "
        "'FUTCUR', 'USDINR', 'FUT', '2026-12-29', 90, 0)");
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, INSTRUMENT_TYPE, SYMBOL, "
        "EXPIRYDATE, SECURITYNAME) VALUES ('NSE', 2, 'FUTCUR', 'USDINR', '2026-12-29', "
        "'FUTCURUSDINR29DEC2026')");
    ASSERT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(all(), (QStringList{
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|1",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|2",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|1000",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|2000",
                         "MCX|2026-12-26|FUTCURUSDINR26DEC2026|0|84.5",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|0|84.5",
                         "NSE|2026-12-29|FUTCURUSDINR29DEC2026|0|91",
                         "NSE|2026-12-29|OPTCURUSDINR29DEC2026|85|0.25",
                         "MCX|2026-12-26|USDINR|84.5",
                         "NSE|2026-12-29|USDINR|84.5",
                     }));

    // The same date in both boxes renames in place and removes nothing.
    const QStringList before = all();
    ASSERT_EQ(run("NSE", "29-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(all(), before);
}

TEST_F(ExpiryUpdateTest, RolledParameterRowsReplaceTheirSeriesWhateverIsNull) {
    // As the SPAN import leaves them: the instrument type on a portfolio's first row only, no
    // call/put flag on a future, no strike where the file gives none.
    struct Row {
        const char* type;  // instrument type, nullptr for NULL
        const char* index;
        QVariant strike;
        const char* callPut;
        const char* expiry;
        double price;
        const char* wdate = "2026-12-12";
    };
    const QVariant none;
    const QList<Row> stored = {
        {"FUTCUR", "FUT", none, nullptr, "2026-12-26", 84.5},
        {"OPTCUR", "OPT", 85, "C", "2026-12-26", 1.5},
        {nullptr, "OPT", 85, "P", "2026-12-26", 1.25},
        {nullptr, "OPT", 86, "C", "2026-12-26", 1.0},
        // Already on the new expiry: the same series (each replaced), one other strike and one
        // other date (both kept).
        {nullptr, "FUT", none, nullptr, "2026-12-29", 90},
        {nullptr, "OPT", 85, "C", "2026-12-29", 9.5},
        {"OPTCUR", "OPT", 85, "P", "2026-12-29", 9.25},
        {nullptr, "OPT", 87, "C", "2026-12-29", 9.0},
        {nullptr, "OPT", 85, "C", "2026-12-29", 8.5, "2026-12-11"},
    };
    for (const Row& r : stored)
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, SYMBOL, "
            "INDEXTYPE, EXPDATE, PRICE, STRIKEPRICE, CALLPUTFLAG) VALUES ('NSE', ?, ?, 'USDINR', "
            "?, ?, ?, ?, ?)",
            {QString(r.wdate), r.type ? QVariant(QString(r.type)) : QVariant(), QString(r.index),
             QString(r.expiry), r.price, r.strike,
             r.callPut ? QVariant(QString(r.callPut)) : QVariant()});
    ASSERT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Done);
    EXPECT_EQ(rows("SELECT WDATE, EXPDATE, INDEXTYPE, STRIKEPRICE, CALLPUTFLAG, PRICE FROM "
                   "SYSTEM.CUREPCAT$_PARAM_FILE ORDER BY 1, 3, 4, 5"),
              (QStringList{
                  "2026-12-11|2026-12-29|OPT|85|C|8.5",
                  "2026-12-12|2026-12-29|FUT|||84.5",
                  "2026-12-12|2026-12-29|OPT|85|C|1.5",
                  "2026-12-12|2026-12-29|OPT|85|P|1.25",
                  "2026-12-12|2026-12-29|OPT|86|C|1",
                  "2026-12-12|2026-12-29|OPT|87|C|9",
              }));
}

TEST_F(ExpiryUpdateTest, AFailingLastStatementKeepsAllFourTables) {
    addOldExpiry();
    const QStringList before = all();
    QSqlQuery trigger(db().connection());
    ASSERT_TRUE(
        trigger.exec("CREATE TRIGGER SYSADM.NO_ROLL BEFORE UPDATE ON CODAILYPRICE "
                     "BEGIN SELECT RAISE(ABORT, 'prices are locked'); END"));
    EXPECT_EQ(run("NSE", "26-12-2026", "29-12-2026"), ExpiryUpdateResult::Failed);
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tprices are locked"});
    EXPECT_EQ(all(), before);
}

}  // namespace
}  // namespace tv
