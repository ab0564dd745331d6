#include "bf_positions_backoffice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>

#include "drive_run.h"
#include "failing_reads.h"
#include "interaction.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

const QString kUpdated = "MESSAGE\tTERAVOLK\t Open Position Updated From Back Office ";

// A back office's tables under the names its kind uses.
QStringList backOfficeTables(bool currency) {
    const QString p = currency ? "CU" : "CO";
    const QString q = currency ? "CU" : "";
    return {"CREATE TABLE " + p +
                "TRNMAST (CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE, "
                "STRIKEPRICE, SECURITYNAME, TRN_QTY, MULTIPLIER, EXCHANGE, TRADE_DATE, "
                "TRADESTATUS)",
            "CREATE TABLE " + p + "CONTRACTS (CONTNAME, EXCHANGE, MKTLOT)",
            "CREATE TABLE " + p +
                "DAILYPRICE (WDATE, CONTNAME, EXCHANGE, OPTIONTYPE, STRIKEPRICE, CLOSPRICE)",
            "CREATE TABLE " + q + "PARTYMST_fixes (PARTY_CD, EXCHANGE)",
            "CREATE TABLE " + q + "PARA (COMCMID)"};
}

class BackOfficePositionsTest : public ::testing::Test {
  protected:
    // Makes a back-office database file listed under `link` in the installation's links.
    void makeBackOffice(const QString& link, const QStringList& statements) {
        const QString file = QDir(files.path()).filePath(link + ".db");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bo-make");
            c.setDatabaseName(file);
            ASSERT_TRUE(c.open());
            for (const QString& s : statements) {
                QSqlQuery q(c);
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase("bo-make");
        install.settings().setValue("links/" + link, file);
    }

    // A trade row of the far trade table.
    static QString trade(const QString& table, const QString& client, const QString& contract,
                         const QString& expiry, const QString& option, const QString& strike,
                         const QVariant& qty, const QString& exchange,
                         const QString& date = "2008-06-10", const QString& status = "11") {
        return QString(
                   "INSERT INTO %1 VALUES ('%2', '%3', 'USDINR', '%4', %5, %6, '%7', %8, 1, "
                   "'%9', '%10', '%11')")
            .arg(table, client, contract.left(6), expiry, option, strike, contract, qty.toString(),
                 exchange)
            .arg(date, status);
    }

    QStringList rows(const QString& sql) {
        QStringList out;
        Rows q = install.db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

    QStringList broughtForward() {
        return rows(
            "SELECT CLIENTCODE, EXCHANGE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, "
            "TRADEPRICE, UNIT, BUYSELLIND, TRADE_DATE, IMP_FLAG FROM SYSADM.COTRNMAST "
            "WHERE TRADESTATUS='13' ORDER BY CLIENTCODE, EXCHANGE, SECURITYNAME, TRN_QTY");
    }

    bool update(bool pro, bool append) {
        SettingsGlobals settings;
        settings.CurrLink = "CURR";
        settings.ProCurrLink = "PROBO";
        return UpdatePositionsFromBackOffice(install.db(), ui, settings,
                                             {QDate(2008, 6, 13), QDate(2008, 6, 12), pro, append});
    }

    QTemporaryDir files;
    testing::TempInstall install;
    ScriptedInteraction ui;
};

const QString kFut = "FUTCURUSDINR26JUN2008";
const QString kOpt = "OPTCURUSDINR26JUN2008";

TEST_F(BackOfficePositionsTest, TheCurrencyBackOfficeNetsTradesUpToThePositionDay) {
    const QString t = "CUTRNMAST";
    QStringList bo = backOfficeTables(true);
    bo << "INSERT INTO CUCONTRACTS VALUES ('" + kFut + "', 'NSE', 1000), ('" + kOpt +
              "', 'NSE', 1000), ('FUTCURUSDINR12JUN2008', 'NSE', 1000), ('" + kFut + "', 'MCX', 0)"
       << "INSERT INTO CUDAILYPRICE VALUES ('2008-06-12', '" + kFut +
              "', 'NSE', 'FX', 0, 42.5), ('2008-06-11', 'FUTCURUSDINR12JUN2008', 'NSE', 'FX', "
              "0, 40), ('2008-06-12', '" +
              kOpt + "', 'NSE', 'CE', 42, 1.25), ('2008-06-12', '" + kFut +
              "', 'MCX', 'FX', 0, 42.123456)"
       << "INSERT INTO CUPARA VALUES ('FIRM'), (NULL)";
    const char* clients[] = {"B1", "S1", "Z1", "X1", "FIRM", "E1", "E2",
                             "L1", "C1", "F1", "O1", "N1",   "K1", "M0"};
    for (const char* c : clients)
        bo << QString("INSERT INTO CUPARTYMST_fixes VALUES ('%1', '%2')")
                  .arg(c, QString(c) == "X1" ? "BSE" : "NSE");
    bo << "INSERT INTO CUPARTYMST_fixes VALUES ('M0', 'MCX')";
    const QString e = "'FX'";
    bo << trade(t, "B1", kFut, "2008-06-26", e, "0", 2000, "NSE")
       << trade(t, "B1", kFut, "2008-06-26", e, "0", 1000, "NSE", "2008-06-12")
       // A net seller: the lots are rounded as a whole number of lots would be.
       << trade(t, "S1", kFut, "2008-06-26", e, "0", -2500, "NSE")
       // Buys and sells that cancel out.
       << trade(t, "Z1", kFut, "2008-06-26", e, "0", 1000, "NSE")
       << trade(t, "Z1", kFut, "2008-06-26", e, "0", -1000, "NSE")
       // Not a client of the back office, a client of another exchange, the firm itself.
       << trade(t, "MISSING", kFut, "2008-06-26", e, "0", 1000, "NSE")
       << trade(t, "X1", kFut, "2008-06-26", e, "0", 1000, "NSE")
       << trade(t, "FIRM", kFut, "2008-06-26", e, "0", 1000, "NSE")
       // Expiring on the position day stays (no price that day); expired before goes.
       << trade(t, "E1", "FUTCURUSDINR12JUN2008", "2008-06-12", e, "0", 4000, "NSE")
       << trade(t, "E2", "FUTCURUSDINR11JUN2008", "2008-06-11", e, "0", 4000, "NSE")
       // A trade after the position day is left out.
       << trade(t, "L1", kFut, "2008-06-26", e, "0", 1000, "NSE")
       << trade(t, "L1", kFut, "2008-06-26", e, "0", 5000, "NSE", "2008-06-13")
       // Brought- and carried-forward rows of the back office are not trades.
       << trade(t, "C1", kFut, "2008-06-26", e, "0", 1000, "NSE")
       << trade(t, "C1", kFut, "2008-06-26", e, "0", 7000, "NSE", "2008-06-10", "BF")
       << trade(t, "C1", kFut, "2008-06-26", e, "0", 9000, "NSE", "2008-06-10", "CF")
       // "FF" and empty are futures, priced as "FX".
       << trade(t, "F1", kFut, "2008-06-26", "'FF'", "NULL", 1000, "NSE")
       << trade(t, "F1", kFut, "2008-06-26", "''", "0", 1000, "NSE")
       << trade(t, "O1", kOpt, "2008-06-26", "'CE'", "42", -3000, "NSE")
       // No contract in the back office: no lots.
       << trade(t, "N1", "FUTCURUSDINR26JUL2008", "2008-07-26", e, "0", 1000, "NSE")
       // A lot of 0 counts as no contract; the price keeps its four decimals.
       << trade(t, "M0", kFut, "2008-06-26", e, "0", 1000, "MCX")
       << trade(t, "K1", kFut, "2008-06-26", "NULL", "0", 1500, "NSE");
    makeBackOffice("CURR", bo);

    ASSERT_TRUE(update(false, false)) << ui.events().join('\n').toStdString();
    EXPECT_EQ(ui.messages(), QStringList{kUpdated});
    EXPECT_EQ(broughtForward(), (QStringList{
                                    "B1|NSE|" + kFut + "|FX|0|3000|42.5|3|1|2008-06-13|",
                                    "C1|NSE|" + kFut + "|FX|0|1000|42.5|1|1|2008-06-13|",
                                    "E1|NSE|FUTCURUSDINR12JUN2008|FX|0|4000|0|4|1|2008-06-13|",
                                    "F1|NSE|" + kFut + "|FX|0|2000|42.5|2|1|2008-06-13|",
                                    "K1|NSE|" + kFut + "|FX|0|1500|42.5|2|1|2008-06-13|",
                                    "L1|NSE|" + kFut + "|FX|0|1000|42.5|1|1|2008-06-13|",
                                    "M0|MCX|" + kFut + "|FX|0|1000|42.1235||1|2008-06-13|",
                                    "N1|NSE|FUTCURUSDINR26JUL2008|FX|0|1000|0||1|2008-06-13|",
                                    "O1|NSE|" + kOpt + "|CE|42|-3000|1.25|-3|2|2008-06-13|",
                                    "S1|NSE|" + kFut + "|FX|0|-2500|42.5|-3|2|2008-06-13|",
                                }));
}

TEST_F(BackOfficePositionsTest, TheProAndThirdBackOfficesMatchExchangesByTheirFirstThreeLetters) {
    QStringList pro = backOfficeTables(false);
    pro << "INSERT INTO COCONTRACTS VALUES ('" + kFut + "', 'NSE', 1000)"
        << "INSERT INTO CODAILYPRICE VALUES ('2008-06-12', '" + kFut + "', 'NSE', NULL, NULL, 41)"
        << "INSERT INTO PARTYMST_fixes VALUES ('P1', 'NSEFO'), ('P2', 'NSE'), ('PRO', 'NSE'), "
           "('FIRM', 'NSE')"
        << "INSERT INTO PARA VALUES ('FIRM')"
        << trade("COTRNMAST", "P1", kFut, "2008-06-26", "NULL", "0", 2000, "NSECDS")
        // Only an empty option type is the "FX" price here: "FF" finds none.
        << trade("COTRNMAST", "P2", kFut, "2008-06-26", "'FF'", "0", -1000, "NSE")
        << trade("COTRNMAST", "PRO", kFut, "2008-06-26", "'FX'", "0", 1000, "NSE")
        << trade("COTRNMAST", "FIRM", kFut, "2008-06-26", "'FX'", "0", 1000, "NSE");
    makeBackOffice("PROBO", pro);
    QStringList third = backOfficeTables(false);
    third << "INSERT INTO COCONTRACTS VALUES ('" + kFut + "', 'USECD', 1000)"
          << "INSERT INTO PARTYMST_fixes VALUES ('T1', 'USE'), ('PRO', 'USE'), ('P1', 'NSE')"
          << "INSERT INTO PARA VALUES ('FIRM')"
          << trade("COTRNMAST", "T1", kFut, "2008-06-26", "'FX'", "0", 5000, "USEX")
          // The third back office's own account is left out.
          << trade("COTRNMAST", "PRO", kFut, "2008-06-26", "'FX'", "0", 5000, "USEX")
          << trade("COTRNMAST", "P1", kFut, "2008-06-26", "'FX'", "0", 1000, "NSE");
    makeBackOffice("FXDATA", third);
    // The currency back office is not read when the "Pro" one is chosen.
    makeBackOffice("CURR", {"CREATE TABLE UNUSED (X)"});

    ASSERT_TRUE(update(true, false)) << ui.events().join('\n').toStdString();
    const QStringList proRows{
        "P1|NSE|" + kFut + "|FX|0|2000|41|2|1|2008-06-13|",
        "P2|NSE|" + kFut + "|FX|0|-1000|0|-1|2|2008-06-13|",
        "PRO|NSE|" + kFut + "|FX|0|1000|41|1|1|2008-06-13|",
    };
    EXPECT_EQ(broughtForward(), proRows);

    ASSERT_TRUE(update(true, true)) << ui.events().join('\n').toStdString();
    EXPECT_EQ(broughtForward(), (QStringList{
                                    "P1|NSE|" + kFut + "|FX|0|1000|0||1|2008-06-13|",
                                    proRows[0],
                                    proRows[1],
                                    proRows[2],
                                    "T1|USE|" + kFut + "|FX|0|5000|0|5|1|2008-06-13|",
                                }));
}

class BackOfficeRebuildTest : public BackOfficePositionsTest {
  protected:
    BackOfficeRebuildTest() {
        QStringList bo = backOfficeTables(true);
        bo << "INSERT INTO CUPARTYMST_fixes VALUES ('B1', 'NSE')"
           << trade("CUTRNMAST", "B1", kFut, "2008-06-26", "'FX'", "0", 1000, "NSE");
        makeBackOffice("CURR", bo);
        // Listed, but without the tables of a back office.
        makeBackOffice("PROBO", {"CREATE TABLE COTRNMAST (CLIENTCODE)"});
        // A client code longer than the trade table keeps.
        QStringList longCode = backOfficeTables(false);
        longCode << "INSERT INTO PARTYMST_fixes VALUES ('CLIENT-TOO-LONG', 'NSE')"
                 << trade("COTRNMAST", "CLIENT-TOO-LONG", kFut, "2008-06-26", "'FX'", "0", 1000,
                          "NSE");
        makeBackOffice("LONGBO", longCode);
        // Brought-forward rows of every exchange and date, and one trade of the day.
        install.db().exec(
            "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, EXCHANGE, TRADESTATUS, TRADE_DATE, "
            "TRN_QTY, IMP_FLAG) VALUES ('OLD1', 'NSE', '13', '2008-06-13', 10, 'Y'), "
            "('OLD2', 'BSE', '13', '2008-06-02', 20, 'Y'), ('OLD3', 'MCX', '13', '2008-06-13', "
            "30, 'Y'), ('T1', 'NSE', '11', '2008-06-13', 40, 'Y')");
    }

    QStringList everything() {
        return rows(
            "SELECT CLIENTCODE, EXCHANGE, TRADESTATUS, TRN_QTY FROM SYSADM.COTRNMAST "
            "ORDER BY CLIENTCODE");
    }
};

TEST_F(BackOfficeRebuildTest, EarlierBroughtForwardRowsOfEveryExchangeGoAndTheDaysTradesStay) {
    ASSERT_TRUE(update(false, false));
    EXPECT_EQ(everything(), (QStringList{"B1|NSE|13|1000", "T1|NSE|11|40"}));
}

TEST_F(BackOfficeRebuildTest, AFailingLinkLeavesTheBroughtForwardRowsAsTheyWere) {
    const QStringList before = everything();
    struct Case {
        const char* what;
        std::function<bool()> run;
        const char* named;  // in the message
    };
    const Case cases[] = {
        // FXDATA is not among the installation's links.
        {"third link unknown", [this] { return update(false, true); }, "FXDATA"},
        // The "Pro" back office is listed but lacks its tables: the netting fails.
        {"far table missing", [this] { return update(true, false); },
         "netting the back office's positions over the link PROBO"},
        {"no link set",
         [this] {
             return UpdatePositionsFromBackOffice(install.db(), ui, SettingsGlobals{},
                                                  {QDate(2008, 6, 13), QDate(2008, 6, 12)});
         },
         "opening the link (none)"},
        // A back office's text longer than our column is refused as the database would.
        {"client code too long",
         [this] {
             SettingsGlobals settings;
             settings.ProCurrLink = "LONGBO";
             return UpdatePositionsFromBackOffice(install.db(), ui, settings,
                                                  {QDate(2008, 6, 13), QDate(2008, 6, 12), true});
         },
         "netting the back office's positions over the link LONGBO): the back office of link "
         "LONGBO, table SYSADM.COTRNMAST row 1, field CLIENTCODE: \"CLIENT-TOO-LONG\" is longer "
         "than the 10 characters of CLIENTCODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.takeEvents();
        EXPECT_FALSE(c.run());
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(
            shown[0].startsWith("MESSAGE\tError\tOpen Position Not Updated From Back "
                                "Office"))
            << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.named)) << shown[0].toStdString();
        EXPECT_EQ(everything(), before);
    }
}

// The back office's keys are stored as a file's are: without the blanks around them, so that
// " C1" and "C1" are one client; an empty key or one holding a control character is refused.
// An I/O error of the temporary folder while the far tables are read and netted, at any read or
// write of its files: told as an error of that folder, as a full temporary disk is, and the
// brought-forward rows stay as they were; run again, the netting is stored whole.
TEST_F(BackOfficePositionsTest, AnIoErrorOfTheTemporaryFolderIsToldAsThatFoldersError) {
    const QString temporary = QDir(files.path()).filePath("tmp");
    const QString clients =
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 2000) ";
    makeBackOffice("CURR", backOfficeTables(true)
                               << "INSERT INTO CUCONTRACTS VALUES ('" + kFut + "', 'NSE', 1000)"
                               << "INSERT INTO CUDAILYPRICE VALUES ('2008-06-12', '" + kFut +
                                      "', 'NSE', 'FX', 0, 42.5)"
                               << clients +
                                      "INSERT INTO CUPARTYMST_fixes SELECT 'C' || I, 'NSE' "
                                      "FROM N"
                               << clients +
                                      "INSERT INTO CUTRNMAST SELECT 'C' || I, 'FUTCUR', "
                                      "'USDINR', '2008-06-26', 'FX', 0, '" +
                                      kFut + "', 1000 * I, 1, 'NSE', '2008-06-10', '11' FROM N");
    Database& db = install.db();
    const testing::SmallTemporaryCache cache(db.connection(), temporary);
    ASSERT_TRUE(cache.ok());
    const QString told = "The disk of the temporary folder " + temporary +
                         ", where the database writes its temporary files, failed: a temporary "
                         "file could not be ";
    const QByteArray part = QFile::encodeName(temporary);
    // The update with the read or write of a temporary file after `k` others failing: whether
    // it stored, and whether one failed.
    const auto withFailing = [&]<class Failing>(int k) {
        const Failing failing(part);
        Failing::arm(k);
        const bool updated = update(false, false);
        Failing::stop();
        return std::pair{updated, Failing::failed()};
    };
    const struct {
        const char* what;
        std::function<std::pair<bool, bool>(int)> run;
    } faults[] = {
        {"written", [&](int k) { return withFailing.operator()<testing::FailingWrites>(k); }},
        {"read", [&](int k) { return withFailing.operator()<testing::FailingReads>(k); }},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        int failures = 0;
        for (int k = 0; k < 400; ++k) {
            ui.takeEvents();
            const auto [updated, failed] = f.run(k);
            const QString shown = ui.events().join('\n');
            if (!failed) {
                EXPECT_TRUE(updated) << shown.toStdString();
                break;
            }
            ++failures;
            EXPECT_FALSE(updated);
            EXPECT_TRUE(shown.contains(told + f.what)) << k << ": " << shown.toStdString();
            EXPECT_TRUE(broughtForward().isEmpty()) << k;
        }
        EXPECT_GT(failures, 0);
        EXPECT_EQ(broughtForward().size(), 2000);
        db.exec("DELETE FROM SYSADM.COTRNMAST");
    }
}

TEST_F(BackOfficePositionsTest, KeysAreStoredTrimmedAndNeverEmpty) {
    QStringList pro = backOfficeTables(false);
    pro << "INSERT INTO COCONTRACTS VALUES ('" + kFut + "', 'NSE', 1000)"
        << "INSERT INTO PARTYMST_fixes VALUES ('C1', 'NSE'), (' C1 ', 'NSE')"
        << trade("COTRNMAST", "C1", kFut, "2008-06-26", "'FX'", "0", 2000, "NSE")
        << trade("COTRNMAST", " C1 ", kFut, "2008-06-26", "'FX'", "0", 1000, "NSE");
    makeBackOffice("PROBO", pro);
    const struct {
        const char* link;
        const char* client;
        const char* symbolSql;  // the far trade's symbol
        const char* named;
    } cases[] = {
        {"BADCLIENT", "   ", "'USDINR'",
         "link BADCLIENT, table SYSADM.COTRNMAST row 1, field CLIENTCODE: \"   \" is empty"},
        {"BADSYMBOL", "C2", "'   '",
         "link BADSYMBOL, table SYSADM.COTRNMAST row 1, field SYMBOL: \"   \" is empty"},
        {"TABSYMBOL", "C3", "'USD' || char(9) || 'INR'", "field SYMBOL: \"USD"},
    };
    // The links are all listed before the database opens them.
    for (const auto& c : cases)
        makeBackOffice(
            c.link,
            backOfficeTables(false)
                << QString("INSERT INTO PARTYMST_fixes VALUES ('%1', 'NSE')").arg(c.client)
                << trade("COTRNMAST", c.client, kFut, "2008-06-26", "'FX'", "0", 1000, "NSE")
                << QString("UPDATE COTRNMAST SET SYMBOL=%1").arg(c.symbolSql));
    SettingsGlobals settings;
    settings.ProCurrLink = "PROBO";
    ASSERT_TRUE(UpdatePositionsFromBackOffice(install.db(), ui, settings,
                                              {QDate(2008, 6, 13), QDate(2008, 6, 12), true}))
        << ui.events().join('\n').toStdString();
    EXPECT_EQ(rows("SELECT CLIENTCODE, SECURITYNAME, INSTRUMENT_TYPE, TRN_QTY FROM "
                   "SYSADM.COTRNMAST WHERE TRADESTATUS='13'"),
              QStringList{"C1|" + kFut + "|FUTCUR|3000"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        settings.ProCurrLink = c.link;
        ui.takeEvents();
        EXPECT_FALSE(UpdatePositionsFromBackOffice(install.db(), ui, settings,
                                                   {QDate(2008, 6, 13), QDate(2008, 6, 12), true}));
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(c.named)) << shown[0].toStdString();
        EXPECT_EQ(rows("SELECT CLIENTCODE FROM SYSADM.COTRNMAST WHERE TRADESTATUS='13'"),
                  QStringList{"C1"});
    }
}

// Units are divided into lots in whole numbers, never through a double; an expiry with a blank
// before it is its day. A quantity that is no number, or an expiry with more after its day than a
// time, is refused naming the row and the field, and the rows are as they were.
TEST_F(BackOfficePositionsTest, LotsAreWholeAndFarFieldsAreReadBeforeTheyAreSummedOrCut) {
    const QString big = "FUTCURUSDINR30JUL2008";
    QStringList pro = backOfficeTables(false);
    pro << "INSERT INTO COCONTRACTS VALUES ('" + kFut + "', 'NSE', 1000), ('" + big + "', 'NSE', 1)"
        << "INSERT INTO PARTYMST_fixes VALUES ('W1', 'NSE'), ('W2', 'NSE'), ('E1', 'NSE')"
        << trade("COTRNMAST", "W1", kFut, "2008-06-26", "'FX'", "0", QString("1234567890123456000"),
                 "NSE")
        << trade("COTRNMAST", "W2", big, "2008-07-30", "'FX'", "0", QString("9007199254740993"),
                 "NSE")
        << trade("COTRNMAST", "E1", kFut, " 2008-06-26", "'FX'", "0", 1000, "NSE");
    makeBackOffice("PROBO", pro);
    const struct {
        const char* link;
        QString qty;
        const char* expiry;
        const char* refusal;
        const char* lot = "1000";
    } cases[] = {
        {"NOTNUMBER", "'abc'", "2008-06-26",
         "table SYSADM.COTRNMAST row 1, field TRN_QTY: \"abc\" is not a number"},
        {"HEXQTY", "'0x10'", "2008-06-26", "field TRN_QTY: \"0x10\" is not a number"},
        {"COMMAQTY", "'1,000'", "2008-06-26", "field TRN_QTY: \"1,000\" is not a number"},
        {"LONGDAY", "1000", "2008-06-261", "field EXPIRYDATE: \"2008-06-261\" is not a date"},
        {"DAYANDMORE", "1000", "2008-06-26xyz",
         "field EXPIRYDATE: \"2008-06-26xyz\" is not a date"},
        {"NEGATIVELOT", "1000", "2008-06-26",
         "table SYSADM.COCONTRACTS row 1, field MKTLOT: \"-1000\" is negative", "-1000"},
        {"PARTLOT", "1000", "2008-06-26",
         "table SYSADM.COCONTRACTS row 1, field MKTLOT: \"1000.5\" is not a whole number",
         "1000.5"},
    };
    for (const auto& c : cases)
        makeBackOffice(
            c.link, backOfficeTables(false)
                        << "INSERT INTO COCONTRACTS VALUES ('" + kFut + "', 'NSE', " + c.lot + ")"
                        << "INSERT INTO PARTYMST_fixes VALUES ('C1', 'NSE')"
                        << trade("COTRNMAST", "C1", kFut, c.expiry, "'FX'", "0", 1000, "NSE")
                        << "UPDATE COTRNMAST SET TRN_QTY=" + c.qty);
    SettingsGlobals settings;
    settings.ProCurrLink = "PROBO";
    const BackOfficePositionJob job{QDate(2008, 6, 13), QDate(2008, 6, 12), true};
    ASSERT_TRUE(UpdatePositionsFromBackOffice(install.db(), ui, settings, job))
        << ui.events().join('\n').toStdString();
    const QString sql =
        "SELECT CLIENTCODE, TO_CHAR(EXPIRYDATE, 'YYYY-MM-DD'), UNIT FROM "
        "SYSADM.COTRNMAST WHERE TRADESTATUS='13' ORDER BY CLIENTCODE";
    const QStringList built{"E1|2008-06-26|1", "W1|2008-06-26|1234567890123456",
                            "W2|2008-07-30|9007199254740993"};
    EXPECT_EQ(rows(sql), built);
    EXPECT_EQ(rows("SELECT TRN_QTY FROM SYSADM.COTRNMAST WHERE CLIENTCODE='W2'"),
              QStringList{"9007199254740993"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        settings.ProCurrLink = c.link;
        ui.takeEvents();
        EXPECT_FALSE(UpdatePositionsFromBackOffice(install.db(), ui, settings, job));
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(c.refusal)) << shown[0].toStdString();
        EXPECT_EQ(rows(sql), built);
    }
}

// The far dates, figures and keys are read as what they are before the netting compares, groups
// or sums them, however the back office writes them; one that is not of its kind is refused
// naming the link, the table, the row and the column, and the rows stay as they were. Position
// day 2008-06-25; A1's contract, open to 2008-07-30, closed at 43 that day, lot 1000.
TEST_F(BackOfficePositionsTest, FarValuesAreReadAsFieldsBeforeTheNetting) {
    const QString jul = "FUTCURUSDINR30JUL2008";
    // A far trade of A1 in that contract, with `changes` (column -> SQL value) made to it.
    const auto trade = [&](qint64 quantity, const QMap<QString, QString>& changes = {}) {
        QMap<QString, QString> v{{"CLIENTCODE", "'A1'"},
                                 {"INSTRUMENT_TYPE", "'FUTCUR'"},
                                 {"SYMBOL", "'USDINR'"},
                                 {"EXPIRYDATE", "'2008-07-30'"},
                                 {"OPTIONTYPE", "'FX'"},
                                 {"STRIKEPRICE", "0"},
                                 {"SECURITYNAME", "'" + jul + "'"},
                                 {"TRN_QTY", QString::number(quantity)},
                                 {"MULTIPLIER", "1"},
                                 {"EXCHANGE", "'NSE'"},
                                 {"TRADE_DATE", "'2008-06-24'"},
                                 {"TRADESTATUS", "'11'"}};
        for (auto c = changes.cbegin(); c != changes.cend(); ++c) v[c.key()] = c.value();
        QStringList values;
        for (const char* column :
             {"CLIENTCODE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "OPTIONTYPE", "STRIKEPRICE",
              "SECURITYNAME", "TRN_QTY", "MULTIPLIER", "EXCHANGE", "TRADE_DATE", "TRADESTATUS"})
            values << v[column];
        return "(" + values.join(", ") + ")";
    };
    const auto flatWith = [&](const char* column, const char* value) {
        return QStringList{trade(1000), trade(-1000, {{column, value}})};
    };
    const struct {
        const char* what;
        QStringList trades;
        QString change;     // made to the back office after the trades: its price and lot
        QStringList built;  // CLIENTCODE|TRN_QTY|UNIT|TRADEPRICE
        QString refusal;    // or the refusal, after "the back office of link PROBO, "
    } cases[] = {
        // A buy after the position day, its date written day first, is not counted.
        {"late buy, day first",
         {trade(3000, {{"TRADE_DATE", "'01-07-2008'"}}), trade(-1000)},
         "",
         {"A1|-1000|-1|43"},
         ""},
        {"late buy, month's name",
         {trade(3000, {{"TRADE_DATE", "'01-JUL-2008'"}}), trade(-1000)},
         "",
         {"A1|-1000|-1|43"},
         ""},
        {"a day number",
         {trade(-1000), trade(3000, {{"TRADE_DATE", "39630"}})},
         "",
         {},
         "table SYSADM.COTRNMAST row 2, field TRADE_DATE: \"39630\" is not a date"},
        // The closing price of the day, its date written with a time, a blank or day first.
        {"price day with a time",
         {trade(1000)},
         "UPDATE CODAILYPRICE SET WDATE='2008-06-25 00:00:00'",
         {"A1|1000|1|43"},
         ""},
        {"price day after a blank",
         {trade(1000)},
         "UPDATE CODAILYPRICE SET WDATE=' 2008-06-25'",
         {"A1|1000|1|43"},
         ""},
        {"price day first",
         {trade(1000)},
         "UPDATE CODAILYPRICE SET WDATE='25-06-2008'",
         {"A1|1000|1|43"},
         ""},
        // An expiry written day first, with a tab before it, is that day: the position is open.
        {"expiry day first",
         {trade(1000, {{"EXPIRYDATE", "char(9) || '30-07-2008'"}})},
         "",
         {"A1|1000|1|43"},
         ""},
        {"expiry no date",
         {trade(1000, {{"EXPIRYDATE", "'30-07-08x'"}})},
         "",
         {},
         "table SYSADM.COTRNMAST row 1, field EXPIRYDATE: \"30-07-08x\" is not a date"},
        // Keys written with blanks are the client and the option type they name.
        {"keys with blanks",
         {trade(1000, {{"CLIENTCODE", "'A1 '"}, {"OPTIONTYPE", "' FX'"}})},
         "UPDATE PARTYMST_fixes SET PARTY_CD=' A1' || char(9)",
         {"A1|1000|1|43"},
         ""},
        // A buy and a sell that read as one contract net to nothing.
        {"flat, expiry with a time", flatWith("EXPIRYDATE", "'2008-07-30 00:00:00'"), "", {}, ""},
        {"flat, multiplier 1.0", flatWith("MULTIPLIER", "'1.0'"), "", {}, ""},
        {"flat, multiplier +1", flatWith("MULTIPLIER", "'+1'"), "", {}, ""},
        {"flat, multiplier after a blank", flatWith("MULTIPLIER", "' 1'"), "", {}, ""},
        {"flat, multiplier 1E0", flatWith("MULTIPLIER", "'1E0'"), "", {}, ""},
        {"flat, strike '0'", flatWith("STRIKEPRICE", "'0'"), "", {}, ""},
        // A price or a lot written twice in other forms is one; two of them are refused
        // rather than the position counted once for each.
        {"the price written twice",
         {trade(1000)},
         "INSERT INTO CODAILYPRICE VALUES ('25-06-2008', '" + jul + "', ' NSE', 'FX', '0', '43.0')",
         {"A1|1000|1|43"},
         ""},
        {"two closing prices",
         {trade(2000)},
         "INSERT INTO CODAILYPRICE VALUES ('2008-06-25', '" + jul + "', 'NSE', 'FX', 0, 42.5)",
         {},
         "table SYSADM.CODAILYPRICE, the closing price of " + jul + " on 2008-06-25: \"4"},
        {"two lots",
         {trade(2000)},
         "INSERT INTO COCONTRACTS VALUES ('" + jul + "', 'NSE', 100)",
         {},
         "table SYSADM.COCONTRACTS, the lot of " + jul + ": \""},
        // Lots and quantities are whole numbers.
        {"half a lot",
         {trade(1000)},
         "UPDATE COCONTRACTS SET MKTLOT='.5'",
         {},
         "table SYSADM.COCONTRACTS row 1, field MKTLOT: \".5\" is not a whole number"},
        {"a lot of 15e-1",
         {trade(1000)},
         "UPDATE COCONTRACTS SET MKTLOT='15e-1'",
         {},
         "table SYSADM.COCONTRACTS row 1, field MKTLOT: \"15e-1\" is not a whole number"},
        {"half a unit",
         {trade(1000), trade(1, {{"TRN_QTY", "1000.5"}})},
         "",
         {},
         "table SYSADM.COTRNMAST row 2, field TRN_QTY: \"1000.5\" is not a whole number"},
        {"a sum past 64 bits",
         {trade(9223372036854775807), trade(1)},
         "",
         {},
         "table SYSADM.COTRNMAST, column TRN_QTY: its values make a sum larger than a whole "
         "number of 64 bits holds"},
    };
    const QString sql =
        "SELECT CLIENTCODE, TRN_QTY, UNIT, TRADEPRICE FROM SYSADM.COTRNMAST WHERE "
        "TRADESTATUS='13' ORDER BY CLIENTCODE";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An installation of the case's own: a connection attaches ten databases at most.
        testing::TempInstall own;
        const QString file = QDir(own.root()).filePath("bo.db");
        ASSERT_EQ(testing::MakeSqliteFile(
                      file, backOfficeTables(false)
                                << "INSERT INTO COCONTRACTS VALUES ('" + jul + "', 'NSE', 1000)"
                                << "INSERT INTO CODAILYPRICE VALUES ('2008-06-25', '" + jul +
                                       "', 'NSE', 'FX', 0, 43)"
                                << "INSERT INTO PARTYMST_fixes VALUES ('A1', 'NSE')"
                                << "INSERT INTO COTRNMAST VALUES " + c.trades.join(", ")
                                << (c.change.isEmpty() ? "SELECT 1" : c.change)),
                  "");
        own.settings().setValue("links/PROBO", file);
        own.db().exec(
            "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, TRADESTATUS, TRN_QTY) VALUES "
            "('OLD', '13', 5)");
        SettingsGlobals settings;
        settings.ProCurrLink = "PROBO";
        ui.takeEvents();
        const bool built = UpdatePositionsFromBackOffice(
            own.db(), ui, settings, {QDate(2008, 6, 26), QDate(2008, 6, 25), true});
        const QString shown = ui.messages().join('\n');
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(built) << shown.toStdString();
            EXPECT_EQ(testing::QueryRows(own.db(), sql, -1, "|"), c.built);
        } else {
            EXPECT_FALSE(built);
            EXPECT_TRUE(shown.contains("the back office of link PROBO, " + c.refusal))
                << shown.toStdString();
            EXPECT_EQ(testing::QueryRows(own.db(), sql, -1, "|"), QStringList{"OLD|5|-|-"});
        }
    }
}

TEST_F(BackOfficePositionsTest, TheWindowsButtonRebuildsFromTheLinksOfTheSettings) {
    QStringList pro = backOfficeTables(false);
    pro << "INSERT INTO PARTYMST_fixes VALUES ('P1', 'NSE')"
        << trade("COTRNMAST", "P1", kFut, "2008-06-26", "'FX'", "0", 3000, "NSE", "2008-06-02");
    makeBackOffice("PROBO", pro);
    QStringList third = backOfficeTables(false);
    third << "INSERT INTO PARTYMST_fixes VALUES ('T1', 'BSE')"
          << trade("COTRNMAST", "T1", kFut, "2008-06-26", "'FX'", "0", -2000, "BSE", "2008-06-02");
    makeBackOffice("FXDATA", third);
    for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK='CURR', PRO_CURR_LINK='PROBO'");
    const testing::DriveRun r =
        testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                          {"open:PS03Imp", "set:DTP1=03-06-2008", "set:DTP2=02-06-2008",
                           "set:Check3=1", "set:Check2=1", "click:Command4",
                           "sql:SELECT CLIENTCODE, TRADE_DATE, TRN_QTY FROM SYSADM.COTRNMAST WHERE "
                           "TRADESTATUS='13' ORDER BY CLIENTCODE",
                           "get:DTP1", "get:DTP2"});
    EXPECT_EQ(r.lines,
              (QStringList{kUpdated, "ROW\tP1\t2008-06-03\t3000", "ROW\tT1\t2008-06-03\t-2000",
                           "VALUE\tDTP1\t03-06-2008", "VALUE\tDTP2\t02-06-2008"}));
}

}  // namespace
}  // namespace tv
