#include "contract_master_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "interaction.h"
#include "layout_walk.h"
#include "padded_field.h"
#include "session.h"
#include "temp_install.h"

namespace tv {
namespace {

// Writes a fixture file; lines end as `eol` says.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QStringList& lines,
                  const QString& eol = "\n") {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& line : lines) f.write((line + eol).toLatin1());
    return path;
}

// A line of the MCX-SX contract file: 50 fields, the read ones filled.
QString mcxLine(const QString& type, const QString& symbol, const QString& expiry,
                const QString& lot = "1000", const QString& num = "1", const QString& den = "1") {
    QStringList f(50, "x");
    f[0] = type;
    f[4] = symbol;
    f[9] = expiry;
    f[12] = " RS ";
    f[13] = " USD ";
    f[18] = lot;
    f[48] = num;
    f[49] = den;
    return f.join(',');
}

// A line of the BSE contract file.
QString bseLine(const QString& type, const QString& symbol, const QString& expiry,
                const QString& optionType = " FF ") {
    return QStringList{"1", "CDX", type, symbol, "a", "b", expiry, "c", optionType}.join(',');
}

class ContractImportTest : public ::testing::Test {
  protected:
    ContractImportJob job(const QString& file, const QString& date = "01-06-2008") {
        ContractImportJob j;
        j.businessDate = date;
        j.file = file;
        j.beforeWrite = [this] { ++purges; };
        j.showCount = [this](int n) { shown << n; };
        return j;
    }

    void addContract(const QString& name, const QString& exchange, int lot, double multiplier,
                     const QString& expiry = "2008-06-26") {
        install.db().exec(
            "INSERT INTO SYSADM.COCONTRACTS (CONTNAME, EXCHANGE, MKTLOT, COMULTIPLIER, "
            "EXPIRYDATE) VALUES (?, ?, ?, ?, ?)",
            {name, exchange, lot, multiplier, expiry});
    }

    // name|symbol|expiry|lot|multiplier per row of an exchange, by name.
    QStringList contracts(const QString& exchange) {
        QStringList out;
        Rows q = install.db().query(
            "SELECT CONTNAME, SYMBOL, EXPIRYDATE, MKTLOT, COMULTIPLIER FROM SYSADM.COCONTRACTS "
            "WHERE EXCHANGE = ? ORDER BY CONTNAME",
            {exchange});
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 5; ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

    testing::TempInstall install;
    QTemporaryDir files;
    ScriptedInteraction ui;
    int purges = 0;
    QList<int> shown;
};

const QString kDone = "MESSAGE\tTERAVOLK\tFile Successfully Imported";

TEST_F(ContractImportTest, NseAddsEachNewContractOnceByTheCurrencyRule) {
    const QString file = writeFile(files, "nse.txt",
                                   {
                                       "1,FUTCUR,USDINR,26-JUN-2008,0",
                                       "1,FUTCUR,JPYINR,26-Jun-2008",
                                       "1,FUTCUR,CHFINR,29-JUL-2008",
                                       "1,FUTCUR, USDINR,28-AUG-2008",
                                       "1,OPTCUR,USDINR,26-JUN-2008,40.25,CE",
                                       "1,OPTCUR,USDINR,26-JUN-2008,41.00,PE",
                                       "1,FUTCUR,EURINR,01-JUN-2008",
                                       "1,FUTCUR,GBPINR,02-JUN-08",
                                       "1,FUTCUR,USDINR,26-JUN-2008",
                                   },
                                   "\r\n");
    addContract("FUTCURCHFINR29JUL2008", "MCX", 7, 1);
    EXPECT_EQ(NSE_import(install.db(), ui, job(file)), 6);
    EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
    EXPECT_EQ(purges, 1);
    EXPECT_EQ(shown, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(contracts("NSE"), (QStringList{
                                    "FUTCURCHFINR29JUL2008|CHFINR|2008-07-29|2000|1",
                                    "FUTCURGBPINR02JUN2008|GBPINR|2008-06-02|1000|1",
                                    "FUTCURJPYINR26JUN2008|JPYINR|2008-06-26|100000|0.01",
                                    "FUTCURUSDINR26JUN2008|USDINR|2008-06-26|1000|1",
                                    // The lot of the symbol as read, blanks aside.
                                    "FUTCURUSDINR28AUG2008|USDINR|2008-08-28|1000|1",
                                    "OPTCURUSDINR26JUN2008|USDINR|2008-06-26|1000|1",
                                }));

    // A second run adds nothing and leaves the count box alone; existing contracts keep theirs.
    install.db().exec("UPDATE SYSADM.COCONTRACTS SET MKTLOT = 5 WHERE EXCHANGE = 'NSE'");
    shown.clear();
    EXPECT_EQ(NSE_import(install.db(), ui, job(file)), 0);
    EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(install.db()
                  .scalar("SELECT COUNT(*) FROM SYSADM.COCONTRACTS WHERE "
                          "EXCHANGE = 'NSE' AND MKTLOT = 5")
                  .toInt(),
              6);
}

TEST_F(ContractImportTest, AnUnreadableLineEndsTheRunKeepingTheContractsBefore) {
    const QString oneAdded = "\\n1 contract was added before this line and stays.";
    const QString noneAdded = "\\nNo contract was added.";
    struct Case {
        const char* name;
        QStringList lines;
        int (*import)(Database&, Interaction&, const ContractImportJob&);
        int added;
        QString fault;
    } cases[] = {
        {"nse-empty.txt",
         {"1,FUTCUR,USDINR,26-JUN-2008", "", "1,FUTCUR,EURINR,26-JUN-2008"},
         NSE_import,
         1,
         " line 2: 1 field, where at least 4 are expected" + oneAdded},
        {"nse-short.txt",
         {"1,FUTCUR,USDINR"},
         NSE_import,
         0,
         " line 1: 3 fields, where at least 4 are expected" + noneAdded},
        {"nse-date.txt",
         {"1,FUTCUR,USDINR,26-JUN-2008", "1,FUTCUR,EURINR,26/06/2008"},
         NSE_import,
         1,
         " line 2, field EXPIRYDATE: \"26/06/2008\" is not a date" + oneAdded},
        // Stopped at line 3, the run says what lines 1 and 2 added.
        {"nse-third.txt",
         {"1,FUTCUR,USDINR,26-JUN-2008", "1,FUTCUR,EURINR,26-JUN-2008", "1,FUTCUR"},
         NSE_import,
         2,
         " line 3: 2 fields, where at least 4 are expected\\n2 contracts were added before this "
         "line and stay."},
        {"mcx-den.txt",
         {mcxLine("FUTCUR", "USDINR", "26-JUN-08"),
          mcxLine("FUTCUR", "EURINR", "26-JUN-08", "1000", "1", "0")},
         MCX_IMPORT,
         1,
         " line 2, field MULTIPLIER_DENOMINATOR: \"0\" is zero" + oneAdded},
        // Lot and multiplier are wholly numbers, never the number they begin with.
        {"mcx-lot.txt",
         {mcxLine("FUTCUR", "USDINR", "26-JUN-08", "10O0")},
         MCX_IMPORT,
         0,
         " line 1, field MKTLOT: \"10O0\" is not a number" + noneAdded},
        {"mcx-no-lot.txt",
         {mcxLine("FUTCUR", "USDINR", "26-JUN-08", " ")},
         MCX_IMPORT,
         0,
         " line 1, field MKTLOT: \" \" is empty" +
             noneAdded},
        {"mcx-num.txt",
         {mcxLine("FUTCUR", "USDINR", "26-JUN-08"),
          mcxLine("FUTCOM", "GOLD", "26-JUN-08", "100", "1 lot", "1")},
         MCX_IMPORT,
         1,
         " line 2, field MULTIPLIER_NUMERATOR: \"1 lot\" is not a number" + oneAdded},
        {"mcx-short.txt",
         {mcxLine("FUTCUR", "USDINR", "26-JUN-08").section(',', 0, 20)},
         MCX_IMPORT,
         0,
         " line 1: 21 fields, where at least 50 are expected" + noneAdded},
        {"mcx-date.txt",
         {mcxLine("FUTCUR", "USDINR", "2008-06-26")},
         MCX_IMPORT,
         0,
         " line 1, field EXPIRYDATE: \"2008-06-26\" is not a date" + noneAdded},
        {"bse-short.txt",
         {"header", "1,CDX,FUTCUR,USDINR,a,b"},
         BSEImport,
         0,
         " line 2: 6 fields, where at least 9 are expected" + noneAdded},
        // Text longer than its column is refused as the database would.
        {"nse-long.txt",
         {"1,FUTCUR,USDINR,26-JUN-2008", "1,FUTCUR,USDINR-AND-MORE-THAN-TWENTY,26-JUN-2008"},
         NSE_import,
         1,
         " line 2, field SYMBOL: \"USDINR-AND-MORE-THAN-TWENTY\" is longer than the 20 "
         "characters of SYMBOL" +
             oneAdded},
    };
    for (const auto& c : cases) {
        install.db().exec("DELETE FROM SYSADM.COCONTRACTS");
        const QString file = writeFile(files, c.name, c.lines);
        EXPECT_EQ(c.import(install.db(), ui, job(file)), c.added) << c.name;
        // The file's own refusals name it first; a database's names "File" and the line.
        const QString named = c.fault.startsWith(',') ? "File " + file : file;
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tTERAVOLK\t" + named + c.fault})
            << c.name;
        EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.COCONTRACTS").toInt(), c.added)
            << c.name;
    }
}

// A file without a contract line would import nothing: it is refused as such, before the
// window's expiry purge, so nothing changes.
TEST_F(ContractImportTest, AFileWithoutAContractLineIsRefusedBeforeThePurge) {
    addContract("FUTCURUSDINR26JUN2008", "NSE", 1000, 1);
    const QString none = "contract line; nothing was imported.";
    struct Case {
        const char* name;
        QStringList lines;
        int (*import)(Database&, Interaction&, const ContractImportJob&);
        QString fault;
    } cases[] = {
        {"nse-empty.txt", {}, NSE_import, " holds no " + none},
        {"nse-blank.txt", {"", "  ", ""}, NSE_import, " holds no " + none},
        {"mcx-empty.txt", {}, MCX_IMPORT, " holds no FUTCUR, OPTCUR, FUTIRF or FUTCOM line"},
        {"mcx-header.txt",
         {"INSTRUMENT,A,B,C,SYMBOL,D,E,F,G,EXPIRY DATE", "", mcxLine("futcur", "X", "26-JUN-08")},
         MCX_IMPORT,
         " holds no FUTCUR, OPTCUR, FUTIRF or FUTCOM line; nothing was imported."},
        {"bse-empty.csv", {}, BSEImport, " holds no contract line after its header"},
        {"bse-header.csv", {"Header"}, BSEImport, " holds no contract line after its header"},
        {"bse-blank.csv", {"Header", "", " "}, BSEImport, " holds no contract line after"},
    };
    for (const auto& c : cases) {
        const QString file = writeFile(files, c.name, c.lines);
        shown.clear();
        EXPECT_EQ(c.import(install.db(), ui, job(file)), 0) << c.name;
        const QStringList events = ui.takeEvents();
        ASSERT_EQ(events.size(), 1) << c.name;
        EXPECT_TRUE(events[0].startsWith("MESSAGE\tTERAVOLK\tFile " + file + c.fault))
            << events[0].toStdString();
        EXPECT_TRUE(shown.isEmpty()) << c.name;
    }
    EXPECT_EQ(purges, 0);
    EXPECT_EQ(contracts("NSE"), QStringList{"FUTCURUSDINR26JUN2008||2008-06-26|1000|1"});
}

TEST_F(ContractImportTest, DeleteTakesOnlyTheExchangesContractsAndNeedsAFileName) {
    for (const char* exchange : {"NSE", "MCX", "BSE"})
        addContract("FUTCURUSDINR26JUN2008", exchange, 1000, 1);
    ContractImportJob noFile = job("");
    noFile.deleteContracts = true;
    EXPECT_EQ(NSE_import(install.db(), ui, noFile), 0);
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tInformation\tSpecify the file to import."});
    EXPECT_EQ(purges, 0);
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.COCONTRACTS").toInt(), 3);

    // The file is not read: it need not exist.
    ContractImportJob del = job(files.filePath("never-read.txt"));
    del.deleteContracts = true;
    NSE_import(install.db(), ui, del);
    MCX_IMPORT(install.db(), ui, del);
    EXPECT_EQ(ui.takeEvents(), (QStringList{"MESSAGE\tMessage\tSuccessfully Deleted ",
                                            "MESSAGE\tMessage\tSuccessfully Deleted "}));
    EXPECT_EQ(purges, 2);
    EXPECT_EQ(contracts("NSE"), QStringList{});
    EXPECT_EQ(contracts("MCX"), QStringList{});
    EXPECT_EQ(contracts("BSE").size(), 1);
    // BSE has no such option: it imports.
    const QString bse =
        writeFile(files, "bse.csv", {"header", bseLine("FUTCUR", "GBPINR", "26-JUN-08")});
    EXPECT_EQ(BSEImport(install.db(), ui,
                        [&] {
                            ContractImportJob j = job(bse);
                            j.deleteContracts = true;
                            return j;
                        }()),
              1);
    EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
    EXPECT_EQ(contracts("BSE").size(), 2);
}

TEST_F(ContractImportTest, RefusedImportsWriteNothingAndRunNoPurge) {
    addContract("FUTCURUSDINR26JUN2008", "NSE", 1000, 1);
    const QString missing = files.filePath("missing.txt");
    const QString good = writeFile(files, "nse.txt", {"1,FUTCUR,EURINR,26-JUN-2008"});
    struct Case {
        ContractImportJob job;
        QString message;
    } cases[] = {
        {job(""), "MESSAGE\tInformation\tSpecify the file to import."},
        {job(missing), "MESSAGE\tTERAVOLK\tThe file " + missing + " is not found."},
        {job(good, "31-02-2008"), "MESSAGE\tTERAVOLK\tInvalid Date"},
    };
    for (auto import : {NSE_import, MCX_IMPORT, BSEImport})
        for (const auto& c : cases) {
            EXPECT_EQ(import(install.db(), ui, c.job), 0);
            EXPECT_EQ(ui.takeEvents(), QStringList{c.message});
        }
    EXPECT_EQ(purges, 0);
    EXPECT_EQ(contracts("NSE"), QStringList{"FUTCURUSDINR26JUN2008||2008-06-26|1000|1"});
}

TEST_F(ContractImportTest, McxTakesLotAndMultiplierFromTheFileAndUpdatesFutcom) {
    addContract("FUTCOMGOLD26JUN2008", "MCX", 1, 1);
    addContract("FUTCURGBPINR26JUN2008", "MCX", 7, 3);
    const QString file =
        writeFile(files, "mcx.csv",
                  {
                      "INSTRUMENT,A,B,C,SYMBOL,D,E,F,G,EXPIRY DATE,H,I",
                      mcxLine("FUTCUR", " USDINR ", "26-JUN-08"),
                      mcxLine("FUTCUR", "JPYINR", "26-jun-2008", "100000", "1", "100"),
                      mcxLine("futcur", "EURINR", "26-JUN-08"),
                      mcxLine(" FUTCUR", "EURINR", "26-JUN-08"),
                      mcxLine("FUTCUR", "CHFINR", "01-JUN-08"),
                      mcxLine("FUTCUR", "CHFINR", "02-JUN-08"),
                      mcxLine("FUTCUR", "GBPINR", "26-JUN-08", "1", "1", "1"),
                      mcxLine("FUTCOM", "GOLD", "26-JUN-08", "100", "1", "10"),
                      mcxLine("FUTCOM", "SILVER", "26-JUN-08", "30", "1", "1"),
                      mcxLine("FUTCUR", "USDINR", "26-JUN-08"),
                      "OPTSTK,short,line,but,ten,fields,passed,over,x,y",
                  });
    EXPECT_EQ(MCX_IMPORT(install.db(), ui, job(file)), 4);
    EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
    EXPECT_EQ(shown, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(contracts("MCX"), (QStringList{
                                    "FUTCOMGOLD26JUN2008||2008-06-26|100|0.1",
                                    "FUTCURCHFINR02JUN2008|CHFINR|2008-06-02|1000|1",
                                    // Its type read trimmed; "futcur" is no type of the file.
                                    "FUTCUREURINR26JUN2008|EURINR|2008-06-26|1000|1",
                                    "FUTCURGBPINR26JUN2008||2008-06-26|7|3",
                                    "FUTCURJPYINR26JUN2008|JPYINR|2008-06-26|100000|0.01",
                                    "FUTCURUSDINR26JUN2008|USDINR|2008-06-26|1000|1",
                                }));
    Rows q = install.db().query(
        "SELECT INSTRUMENT_TYPE, OPTIONTYPE, PRICEUNIT, QTY, DELVLOT, DELVUNIT, MKTTYPE "
        "FROM SYSADM.COCONTRACTS WHERE CONTNAME = 'FUTCURUSDINR26JUN2008'");
    ASSERT_TRUE(q.next());
    QStringList row;
    for (int i = 0; i < 7; ++i) row << q.value(i).toString();
    EXPECT_EQ(row, (QStringList{"FUTCUR", "FF", "RS", "USD", "1000", "USD", "F"}));
}

// A byte-order mark written twice at the file's start, or starting a later line (two UTF-8 files
// joined), is no part of the line's first field: the line's contract is taken.
TEST_F(ContractImportTest, McxReadsPastAByteOrderMarkAtAnyLine) {
    const QString mark = QString::fromLatin1("\xEF\xBB\xBF");
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"a contract line marked twice",
         {mark + mark + mcxLine("FUTCUR", "USDINR", "26-JUN-08"),
          mcxLine("FUTCUR", "EURINR", "26-JUN-08")}},
        {"two files joined",
         {mark + "INSTRUMENT,A,B,C,SYMBOL,D,E,F,G,EXPIRY DATE,H,I",
          mcxLine("FUTCUR", "USDINR", "26-JUN-08"),
          mark + "INSTRUMENT,A,B,C,SYMBOL,D,E,F,G,EXPIRY DATE,H,I",
          mark + mcxLine("FUTCUR", "EURINR", "26-JUN-08")}},
    };
    for (const auto& c : cases) {
        install.db().exec("DELETE FROM SYSADM.COCONTRACTS");
        EXPECT_EQ(MCX_IMPORT(install.db(), ui, job(writeFile(files, "mcx.csv", c.lines))), 2)
            << c.name;
        EXPECT_EQ(ui.takeEvents(), QStringList{kDone}) << c.name;
        EXPECT_EQ(contracts("MCX"), (QStringList{"FUTCUREURINR26JUN2008|EURINR|2008-06-26|1000|1",
                                                 "FUTCURUSDINR26JUN2008|USDINR|2008-06-26|1000|1"}))
            << c.name;
    }
}

TEST_F(ContractImportTest, BseRerulesExistingContractsAndSkipsItsHeader) {
    // An expired contract of the file is brought in line too.
    addContract("FUTCUREURINR30MAY2008", "BSE", 5, 3, "2008-05-30");
    const QString file = writeFile(files, "bse.csv",
                                   {
                                       "Header,with,too,few,fields",
                                       bseLine(" FUTCUR ", " USDINR ", "26-JUN-08"),
                                       bseLine("OPTCUR", "JPYINR", "26-JUN-2008", " CE "),
                                       bseLine("FUTCUR", "EURINR", "30-MAY-08"),
                                       bseLine("FUTCUR", "GBPINR", "01-JUN-08"),
                                       bseLine("FUTCUR", "CHFINR", "28-AUG-08"),
                                   });
    EXPECT_EQ(BSEImport(install.db(), ui, job(file)), 3);
    EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
    EXPECT_EQ(shown, (QList<int>{0, 1, 2, 3}));
    const QStringList expected = {
        "FUTCURCHFINR28AUG2008|CHFINR|2008-08-28|2000|1",
        "FUTCUREURINR30MAY2008||2008-05-30|1000|1",
        "FUTCURUSDINR26JUN2008|USDINR|2008-06-26|1000|1",
        "OPTCURJPYINR26JUN2008|JPYINR|2008-06-26|100000|0.01",
    };
    EXPECT_EQ(contracts("BSE"), expected);
    EXPECT_EQ(install.db().scalar("SELECT INSTRUMENT_TYPE || '/' || OPTIONTYPE || '/' || MKTTYPE "
                                  "FROM SYSADM.COCONTRACTS WHERE CONTNAME LIKE 'OPTCUR%'"),
              "OPTCUR/CE/F");

    // A second run adds nothing and resets every listed contract to the rule.
    install.db().exec("UPDATE SYSADM.COCONTRACTS SET MKTLOT = 9, COMULTIPLIER = 9");
    shown.clear();
    EXPECT_EQ(BSEImport(install.db(), ui, job(file)), 0);
    EXPECT_EQ(shown, QList<int>{0});
    EXPECT_EQ(contracts("BSE"), expected);
    EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
}

TEST_F(ContractImportTest, PurgeTakesTheChosenExchangesContractsOfTheNewExpiry) {
    for (const char* exchange : {"NSE", "MCX", "BSE"}) {
        addContract("FUTCURUSDINR28JUL2008", exchange, 1000, 1, "2008-07-28");
        addContract("FUTCURUSDINR25JUN2008", exchange, 1000, 1, "2008-06-25");
    }
    SettingsGlobals settings;
    settings.OldExp = "25-06-2008";
    for (const QString& newExp : {QString(), QString("28-07-2008")}) {
        settings.NewExp = newExp;
        EXPECT_EQ(PurgeRolledExpiry(install.db(), settings, "BSE"), newExp.isEmpty() ? 0 : 1);
    }
    settings.OldExp.clear();
    EXPECT_EQ(PurgeRolledExpiry(install.db(), settings, "NSE"), 0);
    EXPECT_EQ(contracts("BSE"), QStringList{"FUTCURUSDINR25JUN2008||2008-06-25|1000|1"});
    EXPECT_EQ(contracts("NSE").size(), 2);
    EXPECT_EQ(contracts("MCX").size(), 2);
}

// The lookups the imports make for every line of a file go by an index of a new installation,
// so that an import's time grows with its lines, not with their square.
TEST_F(ContractImportTest, EachLinesLookupGoesByAnIndex) {
    const char* const lookups[] = {
        // The contract imports, the position imports and the line trade imports' lots.
        "SELECT CONTNAME FROM SYSADM.COCONTRACTS WHERE CONTNAME = 'C' AND EXCHANGE = 'NSE'",
        "UPDATE SYSADM.COCONTRACTS SET MKTLOT = 1 WHERE EXCHANGE = 'MCX' AND CONTNAME = 'C'",
        // The rate sheets read again.
        "SELECT 1 FROM SYSADM.CODAILYPRICE WHERE WDATE = '2026-01-05' AND CONTNAME = 'C' AND "
        "EXCHANGE = 'NSE'",
    };
    for (const char* sql : lookups) {
        QSqlQuery q(install.db().connection());
        ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(sql)))
            << sql << " " << q.lastError().text().toStdString();
        QStringList plan;
        while (q.next()) plan << q.value(3).toString();
        EXPECT_TRUE(
            plan.join('\n').contains(QRegularExpression("SEARCH .* USING (COVERING )?INDEX")))
            << sql << "\n"
            << plan.join('\n').toStdString();
    }
}

TEST(ChooseContractImport, BroadcastBoxesCountOnlyForTheirExchange) {
    using K = ContractImportKind;
    struct Case {
        const char* exchange;
        bool mcx, nse, bse;
        K kind;
    } cases[] = {
        {"NSE", false, false, false, K::NseContracts}, {"NSE", true, false, true, K::NseContracts},
        {"NSE", false, true, false, K::NseBroadcast},  {"MCX", false, true, true, K::McxContracts},
        {"MCX", true, false, false, K::McxBroadcast},  {"BSE", true, true, false, K::BseContracts},
        {"BSE", false, false, true, K::BseBroadcast},  {"", true, true, true, K::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseContractImport(c.exchange, c.mcx, c.nse, c.bse), c.kind) << c.exchange;
}

// The back office as a database file of its own.
void makeBackOffice(const QString& file, const QStringList& statements) {
    const QString connection = "backoffice-" + file;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", connection);
        c.setDatabaseName(file);
        ASSERT_TRUE(c.open());
        for (const QString& s : statements) ASSERT_TRUE(QSqlQuery(c).exec(s)) << s.toStdString();
        c.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

const QString kFarTable =
    "CREATE TABLE CUCONTRACTS (INSTRUMENT_TYPE TEXT, SYMBOL TEXT, EXPIRYDATE TEXT, "
    "CONTNAME TEXT, MKTLOT NUMBER, COMULTIPLIER NUMBER, EXCHANGE TEXT, BRANCH TEXT)";

TEST_F(ContractImportTest, BackOfficeCopyReplacesTheMasterOrKeepsIt) {
    const QDir dir(files.path());
    makeBackOffice(dir.filePath("bo.db"),
                   {kFarTable,
                    "INSERT INTO CUCONTRACTS VALUES ('FUTCUR','USDINR','2001-01-26',"
                    "'FUTCURUSDINR26JAN2001',1000,1,'NSE','X')",
                    // An expiry with a blank before it, and one with a time after it: the day.
                    "INSERT INTO CUCONTRACTS VALUES ('FUTCUR','EURINR',' 2030-01-29',"
                    "'ODD NAME',3,2,'MCX','X')",
                    "INSERT INTO CUCONTRACTS VALUES ('OPTCUR','JPYINR','2030-01-29 10:15:00',"
                    "'OPTCURJPYINR29JAN2030',100000,0.01,'BSE','X')",
                    // Blanks around the keys a contract is looked up by: trimmed, as a file's.
                    "INSERT INTO CUCONTRACTS VALUES (' FUTCUR','GBPINR ','2030-02-26',"
                    "' FUTCURGBPINR26FEB2030 ',1000,1,'NSE' || char(160),'X')"});
    makeBackOffice(dir.filePath("empty.db"), {kFarTable});
    makeBackOffice(dir.filePath("notable.db"), {"CREATE TABLE OTHER (A TEXT)"});
    // Expiries with more after the day than a time: refused, never cut to the day.
    for (const char* expiry : {"2008-07-301", "2008-07-30xyz"})
        makeBackOffice(dir.filePath(QString(expiry) + ".db"),
                       {kFarTable, QString("INSERT INTO CUCONTRACTS VALUES ('FUTCUR','USDINR','%1',"
                                           "'FUTCURUSDINR30JUL2008',1000,1,'NSE','X')")
                                       .arg(expiry)});
    for (const char* link : {"BOLINK", "EMPTYBO", "NOTABLE", "GONE"})
        install.settings().setValue(QString("links/") + link,
                                    dir.filePath(QString(link) == "BOLINK"    ? "bo.db"
                                                 : QString(link) == "EMPTYBO" ? "empty.db"
                                                 : QString(link) == "NOTABLE" ? "notable.db"
                                                                              : "gone.db"));
    // A lot below 0, and a contract given twice (once with blanks around its name).
    const QString row =
        "INSERT INTO CUCONTRACTS VALUES ('FUTCUR','USDINR','2008-07-30',"
        "'%1',%2,1,'NSE','X')";
    for (const auto& [link, rows] :
         {std::pair<QString, QStringList>{"NEGLOT", {row.arg("FUTCURUSDINR30JUL2008", "-1000")}},
          {"TWICE",
           {row.arg("FUTCURUSDINR30JUL2008", "1000"), row.arg("FUTCUREURINR30JUL2008", "1000"),
            row.arg(" FUTCURUSDINR30JUL2008 ", "1000")}}}) {
        makeBackOffice(dir.filePath(link + ".db"), QStringList{kFarTable} << rows);
        install.settings().setValue("links/" + link, dir.filePath(link + ".db"));
    }
    install.settings().setValue("links/LONGDAY", dir.filePath("2008-07-301.db"));
    install.settings().setValue("links/DAYANDMORE", dir.filePath("2008-07-30xyz.db"));
    addContract("FUTCURUSDINR26JUN2008", "NSE", 1000, 1);

    struct Failure {
        const char* link;
        const char* cause;
    } failures[] = {
        {"", "(none)): No back-office database link is set"},
        {"NOLINK", "NOLINK): The database link NOLINK is not set up"},
        {"GONE", "GONE): The database of link GONE is not found"},
        {"NOTABLE", "NOTABLE): no such table"},
        {"EMPTYBO", "EMPTYBO): the back office holds no contract"},
        {"BO'LINK",
         "BO'LINK): The back-office database link name \"BO'LINK\" is not a valid link name"},
        {"LONGDAY",
         "table SYSADM.CUCONTRACTS row 1, field EXPIRYDATE: \"2008-07-301\" is not a date"},
        {"DAYANDMORE", "field EXPIRYDATE: \"2008-07-30xyz\" is not a date"},
        {"NEGLOT", "table SYSADM.CUCONTRACTS row 1, field MKTLOT: \"-1000\" is negative"},
        {"TWICE",
         "table SYSADM.CUCONTRACTS, rows 1 and 3: both give CONTNAME \"FUTCURUSDINR30JUL2008\", "
         "EXCHANGE \"NSE\", which the table gives once."},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(UpdateContractsFromBackOffice(install.db(), ui, f.link));
        const QStringList events = ui.takeEvents();
        ASSERT_EQ(events.size(), 1);
        EXPECT_TRUE(
            events[0].startsWith("MESSAGE\tError\tContract Master Not Updated From Back "
                                 "Office (link "))
            << events[0].toStdString();
        EXPECT_TRUE(events[0].contains(f.cause)) << events[0].toStdString();
        EXPECT_EQ(contracts("NSE"), QStringList{"FUTCURUSDINR26JUN2008||2008-06-26|1000|1"});
    }

    EXPECT_TRUE(UpdateContractsFromBackOffice(install.db(), ui, "bolink"));
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tTERAVOLK\tContract Master Updated From Back Office"});
    EXPECT_EQ(contracts("NSE"), (QStringList{"FUTCURGBPINR26FEB2030|GBPINR|2030-02-26|1000|1",
                                             "FUTCURUSDINR26JAN2001|USDINR|2001-01-26|1000|1"}));
    EXPECT_EQ(contracts("MCX"), QStringList{"ODD NAME|EURINR|2030-01-29|3|2"});
    EXPECT_EQ(contracts("BSE"), QStringList{"OPTCURJPYINR29JAN2030|JPYINR|2030-01-29|100000|0.01"});
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Each contract file's layout walked: the valid shapes add the contract, each field's bad values
// refuse the line naming the file, the line and the field, and add nothing. A symbol written with
// blanks around it takes its lot as without them.
TEST_F(ContractImportTest, EveryLayoutIsWalked) {
    struct Path {
        ContractImportKind kind;
        int (*import)(Database&, Interaction&, const ContractImportJob&);
        QStringList before;
        QString valid;
        QStringList fixed;
    };
    const Path paths[] = {
        {ContractImportKind::NseContracts, NSE_import, {}, "1,FUTCUR,USDINR,26-JUN-2008", {}},
        // Lines of other instrument types are passed over whatever they hold, blank types too:
        // the type's blanks are walked below.
        {ContractImportKind::McxContracts, MCX_IMPORT, {}, mcxLine("FUTCUR", "CHFINR", "26-JUN-08"),
         {"INSTRUMENT_TYPE"}},
        {ContractImportKind::BseContracts, BSEImport, {"header"},
         bseLine("OPTCUR", "USDINR", "26-JUN-08", "CE"), {}},
    };
    for (const Path& p : paths) {
        testing::LayoutWalk walk;
        walk.layout = &ContractFileLayout(p.kind);
        walk.valid = p.valid.split(',');
        walk.before = p.before;
        walk.fileName = "contracts.txt";
        walk.fixedFields = p.fixed;
        walk.reset = [this] {
            install.db().exec("DELETE FROM SYSADM.COCONTRACTS");
            ui.takeEvents();
        };
        walk.snapshot = [this] {
            return testing::QueryRows(install.db(),
                                      "SELECT INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, CONTNAME, "
                                      "OPTIONTYPE, PRICEUNIT, QTY, DELVLOT, DELVUNIT, MKTLOT, "
                                      "MKTTYPE, EXCHANGE, COMULTIPLIER FROM SYSADM.COCONTRACTS "
                                      "ORDER BY CONTNAME")
                .join('\n');
        };
        walk.run = [this, &p](const QString& path) {
            p.import(install.db(), ui, job(path));
            const QStringList told = ui.takeEvents();
            return testing::WalkOutcome{told == QStringList{kDone}, told.join('\n')};
        };
        testing::WalkLayout(walk);
    }

    // A symbol of a no-break space is no symbol.
    install.db().exec("DELETE FROM SYSADM.COCONTRACTS");
    const QString nbsp = writeFile(files, "nbsp.csv",
                                   {"header", bseLine("FUTCUR", QString(QChar(0xA0)), "26-JUN-08")});
    EXPECT_EQ(BSEImport(install.db(), ui, job(nbsp)), 0);
    const QStringList told = ui.takeEvents();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(nbsp + " line 2, field SYMBOL:")) << told[0].toStdString();
    EXPECT_EQ(contracts("BSE"), QStringList{});
}

// The files as the exchanges write them, with fields past those read and a trailing separator:
// each lands as the same file without them.
TEST_F(ContractImportTest, ExchangeFilesWithUnreadTailsLand) {
    struct Path {
        int (*import)(Database&, Interaction&, const ContractImportJob&);
        QString exchange;
        QStringList lines;
        QString tail;
    };
    const Path paths[] = {
        {NSE_import, "NSE",
         {"1,FUTCUR,USDINR,26-JUN-2008", "2,OPTCUR,USDINR,26-JUN-2008,40.25,CE"},
         ",1,054.25,ANY TEXT,"},
        {MCX_IMPORT, "MCX",
         {mcxLine("FUTCUR", "USDINR", "26-JUN-08"), mcxLine("FUTIRF", "GS2022", "26-JUN-08")},
         ",1,054.25,"},
        {BSEImport, "BSE",
         {"TOKEN,SEGMENT,INSTRUMENT,SYMBOL,A,B,EXPIRY,STRIKE,OPTION",
          bseLine("FUTCUR", "USDINR", "26-JUN-08", ""), bseLine("OPTCUR", "USDINR", "26-JUN-08", "PE")},
         ",1,054.25,"},
    };
    for (const Path& p : paths) {
        install.db().exec("DELETE FROM SYSADM.COCONTRACTS");
        p.import(install.db(), ui, job(writeFile(files, "plain.txt", p.lines)));
        EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
        const QStringList plain = contracts(p.exchange);
        EXPECT_FALSE(plain.isEmpty());
        install.db().exec("DELETE FROM SYSADM.COCONTRACTS");
        QStringList tailed;
        for (const QString& l : p.lines) tailed << l + p.tail;
        p.import(install.db(), ui, job(writeFile(files, "tailed.txt", tailed)));
        EXPECT_EQ(ui.takeEvents(), QStringList{kDone});
        EXPECT_EQ(contracts(p.exchange), plain) << p.exchange.toStdString();
    }
}

// A valid file of each exchange, its lines of each kind: new contracts and, in the MCX-SX file,
// the update of one that exists (FUTCOMGOLD26JUN2008).
const QStringList kNseFile = {"1,FUTCUR,EURINR,26-JUN-2008", "2,OPTCUR,JPYINR,26-JUN-2008,40,CE"};
const QStringList kMcxFile = {
    "INSTRUMENT,A,B,C,SYMBOL,D,E,F,G,EXPIRY DATE,H,I",
    mcxLine("FUTCUR", "USDINR", "26-JUN-08"),
    mcxLine("OPTCUR", "EURINR", "26-JUN-08", "1000", "1", "1"),
    mcxLine("FUTCOM", "GOLD", "26-JUN-08", "100", "1", "10"),
};
const QStringList kBseFile = {"TOKEN,SEGMENT,INSTRUMENT,SYMBOL,A,B,EXPIRY,STRIKE,OPTION",
                              bseLine("FUTCUR", "USDINR", "26-JUN-08", "FF"),
                              bseLine("OPTCUR", "GBPINR", "26-JUN-08", "CE")};

class ContractFileTest : public ContractImportTest {
  protected:
    using Import = int (*)(Database&, Interaction&, const ContractImportJob&);
    // Runs the import of a file of these lines: true when it reports success.
    std::function<bool(const QStringList&)> runs(Import import) {
        return [this, import](const QStringList& lines) {
            install.db().exec("DELETE FROM SYSADM.COCONTRACTS");
            addContract("FUTCOMGOLD26JUN2008", "MCX", 1, 1);
            import(install.db(), ui, job(writeFile(files, "padded.csv", lines)));
            return ui.takeEvents() == QStringList{kDone};
        };
    }
    std::function<QString()> stored() {
        return [this] {
            return testing::QueryRows(install.db(),
                                      "SELECT EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
                                      "CONTNAME, OPTIONTYPE, PRICEUNIT, QTY, MKTLOT, COMULTIPLIER "
                                      "FROM SYSADM.COCONTRACTS ORDER BY EXCHANGE, CONTNAME")
                .join('\n');
        };
    }
};

// The fields a line is branched on (the MCX-SX instrument type, a FUTCOM update's too), looked
// up by (the symbol that chooses the lot) or stored, written with blanks around them: each file
// adds, and updates, what it does without them.
TEST_F(ContractFileTest, FieldsWithBlanksAroundThemAreReadWithout) {
    using K = ContractImportKind;
    const RecordLayout* nse = &ContractFileLayout(K::NseContracts);
    const RecordLayout* mcx = &ContractFileLayout(K::McxContracts);
    const RecordLayout* bse = &ContractFileLayout(K::BseContracts);
    const testing::PaddedField cases[] = {
        {"NSE symbol", nse, "SYMBOL", kNseFile, -1, runs(NSE_import), stored()},
        {"NSE instrument", nse, "INSTRUMENT_TYPE", kNseFile, -1, runs(NSE_import), stored()},
        {"MCX-SX instrument of one line", mcx, "INSTRUMENT_TYPE", kMcxFile, 1, runs(MCX_IMPORT),
         stored()},
        {"MCX-SX update's instrument", mcx, "INSTRUMENT_TYPE", kMcxFile, 3, runs(MCX_IMPORT),
         stored()},
        {"MCX-SX instrument of every line", mcx, "INSTRUMENT_TYPE", kMcxFile, -1, runs(MCX_IMPORT),
         stored()},
        {"MCX-SX price unit", mcx, "PRICEUNIT", kMcxFile, -1, runs(MCX_IMPORT), stored()},
        {"BSE symbol", bse, "SYMBOL", kBseFile, -1, runs(BSEImport), stored()},
        {"BSE instrument", bse, "INSTRUMENT_TYPE", kBseFile, -1, runs(BSEImport), stored()},
        {"BSE option type", bse, "OPTIONTYPE", kBseFile, -1, runs(BSEImport), stored()},
    };
    for (const testing::PaddedField& c : cases) testing::ExpectBlanksAroundPassedOver(c);
}

TEST_F(ContractFileTest, EmptyLinesAtTheEndArePassedOver) {
    const testing::PaddedField paths[] = {
        {"NSE", nullptr, {}, kNseFile, -1, runs(NSE_import), stored()},
        {"MCX-SX", nullptr, {}, kMcxFile, -1, runs(MCX_IMPORT), stored()},
        {"BSE", nullptr, {}, kBseFile, -1, runs(BSEImport), stored()},
    };
    for (const testing::PaddedField& p : paths) testing::ExpectEmptyLinesAtEndPassedOver(p);
}

}  // namespace
}  // namespace tv
