// The ledger balances, the open-position levels, the MTM summary with its price import and
// bands, and one client's positions, margins and net-position text report.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "client_position_detail.h"
#include "deposit_balances.h"
#include "ledger_position_fixture.h"
#include "mtm_summary.h"
#include "open_positions.h"
#include "temp_install.h"
#include "layout_walk.h"
#include "workbook_reader.h"
#include "workbook_rows.h"

namespace tv {
namespace {

using testing::AddLedger;
using testing::AddTrade;
using testing::Trade;

// Every trade, ledger entry and price is dated from these three days, so a day before or after
// kDay tests the date filters.
const QDate kDay(2099, 1, 15);
const QDate kExpiry(2099, 1, 29);
const QDate kLater(2099, 2, 26);

// Gives each test a fresh install. query() joins each row's cells with '|', and a NULL becomes
// empty text, as in "2099-01-01|OLD|1|||".
class LedgerPositionReports : public ::testing::Test {
  protected:
    Database& db() { return install.db(); }
    QStringList query(const QString& sql) {
        Rows q = db().query(sql);
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString();
            rows << cells.join('|');
        }
        return rows;
    }
    testing::TempInstall install;
};

// The balance is credit minus debit over every date, so A1 gives 100 - 30.25 = 69.75. Zero
// balances are left out, and the code match is case-sensitive, so "a1" is a separate client.
TEST_F(LedgerPositionReports, DepositBalancesListNonZeroBalancesOfAllOrOneExactCode) {
    AddLedger(db(), "A1", kDay, 100, {});
    AddLedger(db(), "A1", kDay.addDays(-3), {}, 30.25);
    AddLedger(db(), "a1", kDay, 10, 0);
    AddLedger(db(), "B1", kDay, 50, 50);
    // Amounts that cancel out only in decimal figures.
    AddLedger(db(), "C1", kDay, 0.1, {});
    // 0.1 + 0.2 - 0.3 is not exactly zero in binary doubles. C1 must still drop out, so the sum
    // has to be done in decimal.
    AddLedger(db(), "C1", kDay, 0.2, 0.3);
    AddLedger(db(), "D1", kDay, {}, 12);

    struct Case {
        const char* code;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"", {{"A1", "69.75"}, {"D1", "-12"}, {"a1", "10"}}},
        {"A1", {{"A1", "69.75"}}},
        {"a1", {{"a1", "10"}}},
        {"B1", {}},
        {"C1", {}},
        {"ZZ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DepositBalances(db(), c.code), c.rows) << c.code;
}

class OpenPositionLevels : public LedgerPositionReports {
  protected:
    // The trades are set up so that each level filters something different: house codes, status,
    // expiry, trade day, a null client and a pair that nets to zero.
    OpenPositionLevels() {
        const char* fo = "FOTRNMAST";
        AddTrade(db(), fo, kDay, {"C1", "USDINR", kExpiry, "BF", 5, 80, "U1"});
        AddTrade(db(), fo, kDay, {"C2", "USDINR", kExpiry, "BF", -2, 80, "U2"});
        AddTrade(db(), fo, kDay, {"HOUSE", "USDINR", kExpiry, "BF", 100, 80, "U9"});
        AddTrade(db(), fo, kDay, {"HOUSE2", "USDINR", kExpiry, "BF", 40, 80, "U9"});
        AddTrade(db(), fo, kDay, {{}, "USDINR", kExpiry, "BF", 1, 80, "U3"});
        // Not brought forward: only the user-id level counts it.
        AddTrade(db(), fo, kDay, {"C1", "USDINR", kExpiry, "11", 7, 81, "U1"});
        AddTrade(db(), fo, kDay, {"C3", "USDINR", kExpiry, "11", 4, 81, "U4"});
        // Another expiry and another day.
        AddTrade(db(), fo, kDay, {"C1", "USDINR", kLater, "BF", 9, 80, "U1"});
        AddTrade(db(), fo, kDay.addDays(-1), {"C1", "USDINR", kExpiry, "BF", 50, 80, "U1"});
        // Nets to 0 on the day.
        AddTrade(db(), fo, kDay, {"C1", "EURINR", kExpiry, "BF", 3, 90, "U1"});
        AddTrade(db(), fo, kDay, {"C2", "EURINR", kExpiry, "BF", -3, 90, "U2"});
        // Two company rows name the same house code, one a second code.
        testing::SetHouseCodes(db(), "HOUSE", "HOUSE");
        db().exec(
            "INSERT INTO SYSADM.PARA (EXCHANGE, COMPANY, FOCMID) VALUES ('USE', 'X', 'HOUSE2')");
    }
};

TEST_F(OpenPositionLevels, EachLevelNetsItsGroupsOnceLeavingOutHouseCodesAndFlatGroups) {
    // USDINR 29 January counts only brought-forward trades of the day, leaving out both house
    // codes: 5 - 2 + 1 = 4. The 26 February expiry has 9.
    EXPECT_EQ(OpenPositionsBySymbol(db(), kDay),
              (QList<QStringList>{{"USDINR", "29-01-2099", "4"}, {"USDINR", "26-02-2099", "9"}}));
    // A NULL client shows as an empty code, but its trade is still counted.
    EXPECT_EQ(OpenPositionsByClient(db(), kDay, "USDINR", "29-01-2099"),
              (QList<QStringList>{{"C1", "U1", "USDINR", "29-01-2099", "5"},
                                  {"C2", "U2", "USDINR", "29-01-2099", "-2"},
                                  {"", "U3", "USDINR", "29-01-2099", "1"}}));
    // Every client and every status of the symbol and expiry, whichever client row was clicked.
    EXPECT_EQ(OpenPositionsByUserId(db(), kDay, "USDINR", "29-01-2099"),
              (QList<QStringList>{{"U1", "USDINR", "29-01-2099", "12"},
                                  {"U2", "USDINR", "29-01-2099", "-2"},
                                  {"U3", "USDINR", "29-01-2099", "1"},
                                  {"U4", "USDINR", "29-01-2099", "4"}}));
    EXPECT_TRUE(OpenPositionsBySymbol(db(), kDay.addDays(1)).isEmpty());
    // Each client's own net counts at the client level.
    EXPECT_EQ(OpenPositionsByClient(db(), kDay, "EURINR", "29-01-2099").size(), 2);
    // An empty row's cells match nothing.
    EXPECT_TRUE(OpenPositionsByClient(db(), kDay, "", "").isEmpty());
}

TEST_F(OpenPositionLevels, WithoutHouseCodesEveryClientCounts) {
    // Clearing both house codes and removing HOUSE2 brings the house trades back in: 5 - 2 + 100 +
    // 40 + 1 = 144.
    testing::SetHouseCodes(db(), {}, {});
    db().exec("DELETE FROM SYSADM.PARA WHERE EXCHANGE = 'USE'");
    EXPECT_EQ(OpenPositionsBySymbol(db(), kDay).value(0),
              (QStringList{"USDINR", "29-01-2099", "144"}));
}

// The band depends on the loss as a share of the balance. A loss above 80% is dark orange, exactly
// 80% down to just above 60% is blue, and 60% or less is teal. Any loss against a zero or negative
// balance is dark orange, and no loss is teal.
TEST(MtmBands, LaterTestsOverrideEarlierOnesAtTheEdges) {
    const MtmBandColor orange = kMtmDarkOrange, blue = kMtmBlue, teal = kMtmTeal;
    struct Case {
        double mtm, balance;
        MtmBandColor band;
    };
    const Case cases[] = {
        {-81, 100, orange},       {-80, 100, blue},         {-70, 100, blue},
        {-60, 100, teal},         {-59, 100, teal},         {-10, 0, orange},
        {-10, -50, orange},       {0, 100, teal},           {0, 0, teal},
        {25, -10, teal},          {-0.8, 1, blue},          {-0.6, 1, teal},
        {-8000.4, 10000.5, blue}, {-6000.3, 10000.5, teal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MtmBand(c.mtm, c.balance), c.band) << c.mtm << " of " << c.balance;
}

// Only the day's trades and the day's ledger entries count, and trades are valued at the day's
// FODAILYPRICE close. House codes are left out.
TEST_F(LedgerPositionReports, MtmSummaryValuesTheDaysTradesAgainstTheDaysLedger) {
    const char* fo = "FOTRNMAST";
    AddTrade(db(), fo, kDay, {"C1", "USDINR", kExpiry, "11", 10, 80});
    AddTrade(db(), fo, kDay, {"C1", "USDINR", kExpiry, "11", -4, 81});
    // No price for this contract: valued at 0.
    AddTrade(db(), fo, kDay, {"C2", "EURINR", kExpiry, "11", 2, 90});
    AddTrade(db(), fo, kDay, {{}, "USDINR", kExpiry, "11", 1, 82});
    AddTrade(db(), fo, kDay, {"HOUSE", "USDINR", kExpiry, "11", 1, 82});
    AddTrade(db(), fo, kDay.addDays(-1), {"C3", "USDINR", kExpiry, "11", 1, 82});
    testing::SetHouseCodes(db(), "HOUSE", "HOUSE");
    db().exec(
        "INSERT INTO SYSADM.FODAILYPRICE (WDATE, CONTNAME, CLOSPRICE) VALUES (?, ?, 82), (?, ?, "
        "99)",
        {isoDateText(kDay), testing::ContractName("FUTCUR", "USDINR", kExpiry),
         isoDateText(kDay.addDays(-1)), testing::ContractName("FUTCUR", "EURINR", kExpiry)});
    AddLedger(db(), "C1", kDay, 500, 100);
    AddLedger(db(), "C1", kDay.addDays(-1), 1000, {});

    const QList<MtmSummaryRow> rows = MtmSummary(db(), kDay);
    ASSERT_EQ(rows.size(), 3);
    // 6 * 82 - (800 - 324)
    EXPECT_EQ(rows[0].code, "C1");
    EXPECT_DOUBLE_EQ(rows[0].mtm, 16);
    // Only the day's ledger entries count: 500 - 100 = 400. The previous day's 1000 is ignored.
    EXPECT_DOUBLE_EQ(rows[0].balance, 400);
    EXPECT_EQ(rows[1].code, "C2");
    // EURINR is priced only on the previous day, so its close is 0: 2 × 0 - 2 × 90 = -180.
    EXPECT_DOUBLE_EQ(rows[1].mtm, -180);
    EXPECT_DOUBLE_EQ(rows[1].balance, 0);
    // The NULL client gets its own row with an empty code: 1 × 82 - 82 = 0.
    EXPECT_EQ(rows[2].code, "");
    EXPECT_DOUBLE_EQ(rows[2].mtm, 0);
    EXPECT_TRUE(MtmSummary(db(), kDay.addDays(5)).isEmpty());
}

class PriceImport : public LedgerPositionReports {
  protected:
    // The OLD row lets each test see whether an import replaced the table or left it as it was.
    PriceImport() {
        db().exec(
            "INSERT INTO SYSADM.FODAILYPRICE (WDATE, CONTNAME, CLOSPRICE) VALUES ('2099-01-01', "
            "'OLD', 1)");
    }
    // Each call writes a new numbered file in the test's own temporary folder, so books in one
    // test never overwrite each other.
    QString book(const QList<testing::PriceLine>& lines) {
        const QString path = dir.filePath(QStringLiteral("prices%1.xlsx").arg(++books));
        EXPECT_TRUE(testing::WritePriceBook(path, lines));
        return path;
    }
    QStringList prices() {
        return query(
            "SELECT WDATE, CONTNAME, CLOSPRICE, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE FROM "
            "SYSADM.FODAILYPRICE ORDER BY CONTNAME");
    }
    QTemporaryDir dir;
    int books = 0;
};

TEST_F(PriceImport, FuturesAreStoredWithoutBlanksTheirExpiryFromTheNameAndEmptyPricesAsZero) {
    const QString path = book({{"FUTCUR USDINR 29JAN2099", "82.5"},
                               {"OPTCUR USDINR 29JAN2099", "1.5"},
                               {" FUTCUR EURINR26FEB2099", ""},
                               {"", "7"},
                               {"INDEX", "3"},
                               {"FUTCUR JPYINR 29 JAN 2099", "0.55"}});
    QList<int> counts;
    // Three futures rows are stored, and the progress callback is called once for each with the
    // running count. The OPTCUR, empty-name and INDEX rows are skipped.
    EXPECT_EQ(ImportClosingPrices(db(), "15-01-2099", path, [&](int n) { counts << n; }), 3);
    EXPECT_EQ(counts, (QList<int>{1, 2, 3}));
    // OLD is gone, so a successful import replaces the table. Blanks are removed from names, the
    // expiry comes from the name's trailing date, and option type and strike are stored as FX and
    // 0.
    EXPECT_EQ(prices(), (QStringList{"2099-01-15|FUTCUREURINR26FEB2099|0|2099-02-26|FX|0",
                                     "2099-01-15|FUTCURJPYINR29JAN2099|0.55|2099-01-29|FX|0",
                                     "2099-01-15|FUTCURUSDINR29JAN2099|82.5|2099-01-29|FX|0"}));
}

TEST_F(PriceImport, AFailureNamesTheFileAndKeepsThePricesAsTheyWere) {
    const QString bad = book({{"FUTCUR USDINR 29JAN2099", "82.5"}, {"FUTCUR USDINR", "80"}});
    const QString noPrice = book({{"FUTCUR USDINR 29JAN2099", "n/a"}});
    // 51 characters: one more than the name's column.
    const QByteArray longName = "FUTCUR" + QByteArray(36, 'X') + "29JAN2099";
    // 6 + 36 + 9 = 51 characters, so the name is still one over the column's 50 after its blanks
    // are removed.
    const QString tooLong =
        book({{"FUTCUR USDINR 29JAN2099", "82.5"}, {longName.constData(), "1"}});
    // NUMBER(18,4) leaves 14 digits before the point, and 1e14 needs 15.
    const QString tooLarge = book({{"FUTCUR USDINR 29JAN2099", "1e14"}});
    const QString headsOnly = book({});
    const QString noFutures = book({{"INDEX", "3"}, {"OPTCUR USDINR 29JAN2099", "1"}});
    struct Case {
        QString path;
        QString closDate;
        QString says;
    };
    // Rows are counted as in the workbook, with the head row as row 1, so the first data row is
    // row 2. Bad dates and missing files are named in the message.
    const Case cases[] = {
        {bad, "15-01-2099", bad + ", row 3"},
        {noPrice, "15-01-2099", noPrice + " row 2, field closing price: \"n/a\" is not a number"},
        {tooLong, "15-01-2099",
         tooLong +
             ", row 3: value too large for column SYSADM.FODAILYPRICE.CONTNAME (actual: 51, "
             "maximum: 50): '" +
             longName + "'"},
        {tooLarge, "15-01-2099",
         tooLarge +
             " row 2, field closing price: \"100000000000000\" is larger than a NUMBER(18,4) "
             "column takes"},
        {dir.filePath("missing.xlsx"), "15-01-2099", "missing.xlsx"},
        {book({{"FUTCUR USDINR 29JAN2099", "1"}}), "31-02-2099", "31-02-2099"},
        // Nothing to replace the prices with: they stay, and the operator is told.
        {headsOnly, "15-01-2099",
         headsOnly + ": the sheet Prices holds no futures (no name in its second column begins "
                     "with FUT); the closing prices were kept."},
        {noFutures, "15-01-2099", noFutures + ": the sheet Prices holds no futures"},
    };
    for (const Case& c : cases) {
        try {
            ImportClosingPrices(db(), c.closDate, c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString(e.what()).contains(c.says)) << e.what();
        }
        // After every kind of failure the table still holds only the OLD row, so nothing is
        // written unless the whole workbook passes.
        EXPECT_EQ(prices(), (QStringList{"2099-01-01|OLD|1|||"})) << c.path.toStdString();
    }
}

// The MTM is worked out from the price as its column keeps it (four decimals), not as the
// workbook's cell holds it.
TEST_F(PriceImport, PricesAreStoredAtTheColumnsScaleAndNamesUpToItsWidth) {
    // 6 + 35 + 9 = 50 characters, exactly the column's width.
    const QByteArray fullName = "FUTCUR" + QByteArray(35, 'X') + "29JAN2099";  // 50 characters
    const QString path = book({{"FUTCUR USDINR 29JAN2099", "88.123456789"},
                               {"FUTCUR EURINR 29JAN2099", "-2.00005"},
                               {fullName.constData(), "1.00004999"}});
    EXPECT_EQ(ImportClosingPrices(db(), "15-01-2099", path), 3);
    // Prices are rounded half away from zero to four decimals: 88.123456789 becomes 88.1235,
    // -2.00005 becomes -2.0001, and 1.00004999 becomes 1.
    EXPECT_EQ(query("SELECT CONTNAME, CLOSPRICE FROM SYSADM.FODAILYPRICE ORDER BY CONTNAME"),
              (QStringList{"FUTCUREURINR29JAN2099|-2.0001", "FUTCURUSDINR29JAN2099|88.1235",
                           fullName + "|1"}));
    AddTrade(db(), "FOTRNMAST", kDay, {"C1", "USDINR", kExpiry, "11", 1000, 88});
    const QList<MtmSummaryRow> rows = MtmSummary(db(), kDay);
    ASSERT_EQ(rows.size(), 1);
    // The stored price gives 1000 × 88.1235 - 1000 × 88 = 123.5. The workbook's own value would
    // have given about 123.46.
    EXPECT_NEAR(rows[0].mtm, 123.5, 1e-6);
}

// The workbook's row layout walked: the price's bad values, an error cell among them, are refused
// naming the row and the column, and the prices stay as they were. The name is the filter of the
// rows read, so its cases are below.
TEST_F(PriceImport, TheRowLayoutIsWalkedAndErrorCellsAreRefused) {
    const QStringList heads(12, "H");
    testing::LayoutWalk walk;
    walk.layout = &MtmPriceBookLayout();
    // Only the name in column 1 and the price in column 11 are filled. The other ten cells of the
    // valid row stay empty.
    walk.valid = QStringList(12);
    walk.valid[1] = "FUTCUR USDINR 29JAN2099";
    walk.valid[11] = "82.5";
    walk.fileName = "prices.xlsx";
    walk.workbookRow = 2;
    walk.writeWorkbook = [&](const QString& path, const QVariantList& cells) {
        testing::WriteWorkbookRows(path, heads, {cells});
    };
    walk.fixedFields = {"contract name"};
    // Between cases the table goes back to the single OLD row, and snapshot turns it into text, so
    // each case starts from the same state and any change can be seen.
    walk.reset = [this] {
        db().exec("DELETE FROM SYSADM.FODAILYPRICE");
        db().exec(
            "INSERT INTO SYSADM.FODAILYPRICE (WDATE, CONTNAME, CLOSPRICE) VALUES ('2099-01-01', "
            "'OLD', 1)");
    };
    walk.snapshot = [this] { return prices().join('\n'); };
    walk.run = [this](const QString& path) {
        return testing::ThrownOutcome([&] { ImportClosingPrices(db(), "15-01-2099", path); });
    };
    testing::WalkLayout(walk);

    // An error cell where the name stands, and a TAB inside a name, refuse the workbook.
    const QString path = dir.filePath("errors.xlsx");
    // The price cell holds a valid 1.5, so only the name cell can cause the refusal, on workbook
    // row 3.
    QVariantList row(12);
    row[11] = 1.5;
    for (const QVariant& name : {QVariant::fromValue(WorkbookErrorCell{"#N/A"}),
                                 QVariant("FUTCUR USD\tINR 29JAN2099")}) {
        row[1] = name;
        testing::WriteWorkbookRows(path, heads, {{QVariant("FUTCUR EURINR 29JAN2099"), 1.0}, row});
        try {
            ImportClosingPrices(db(), "15-01-2099", path);
            ADD_FAILURE() << "taken";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString(e.what()).contains(path + " row 3, field contract name:")) << e.what();
        }
        EXPECT_EQ(prices(), (QStringList{"2099-01-01|OLD|1|||"}));
    }
}

// A workbook cell holds up to 32,767 characters: the message quotes its first 80.
TEST_F(PriceImport, AHugeCellIsCutInTheMessage) {
    // A leading digit and 32,000 letters make a cell far longer than the 80 characters the message
    // quotes.
    const QByteArray huge = "9" + QByteArray(32000, 'q');
    const QByteArray name = "FUTCUR" + huge;
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {book({{"FUTCUR USDINR 29JAN2099", huge.constData()}}),
         " row 2, field closing price: \"" + huge.left(80) + "...\" is not a number"},
        {book({{name.constData(), "1"}}),
         ", row 2: no expiry date at the end of the contract name '" + name.left(80) + "...'"},
    };
    for (const auto& c : cases) {
        try {
            ImportClosingPrices(db(), "15-01-2099", c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const std::exception& e) {
            const QString message = e.what();
            EXPECT_TRUE(message.contains(c.path + c.says)) << message.left(400).toStdString();
            // Cutting the quote to 80 characters followed by "..." keeps the whole message under
            // 300 characters.
            EXPECT_LT(message.size(), 300) << message.left(400).toStdString();
        }
        EXPECT_EQ(prices(), (QStringList{"2099-01-01|OLD|1|||"}));
    }
}

class ClientPositionDetail : public LedgerPositionReports {
  protected:
    // All trades use COTRNMAST. Prices are set up so that one contract has only the previous
    // close, one has both closes, and the option's CE and PE rows differ.
    ClientPositionDetail() {
        const char* co = "COTRNMAST";
        // Bought today and brought forward; priced only on the previous closing date.
        AddTrade(db(), co, kDay, {"C1", "USDINR", kExpiry, "11", 2, 80});
        AddTrade(db(), co, kDay.addDays(-1), {"C1", "USDINR", kExpiry, "13", 1, 79});
        AddTrade(db(), co, kDay, {"C1", "USDINR", kExpiry, "11", -1, 81});
        // Priced on both dates: the day's price counts.
        AddTrade(db(), co, kDay, {"C1", "EURINR", kExpiry, "11", -3, 90});
        // An option: its rate shows, its MTM is 0.
        AddTrade(db(), co, kDay,
                 {"C1", "USDINR", kExpiry, "11", 4, 2, "U1", "NSE", "OPTCUR", 82, "CE"});
        // Left out: another segment, flat, expired, after the day, closing rows, another client.
        AddTrade(db(), co, kDay, {"C1", "GBPINR", kExpiry, "11", 5, 100, "U1", "MCX"});
        AddTrade(db(), co, kDay, {"C1", "JPYINR", kExpiry, "11", 5, 60});
        AddTrade(db(), co, kDay, {"C1", "JPYINR", kExpiry, "11", -5, 61});
        AddTrade(db(), co, kDay, {"C1", "USDINR", kDay.addDays(-1), "11", 5, 80});
        AddTrade(db(), co, kDay.addDays(1), {"C1", "USDINR", kExpiry, "11", 5, 80});
        AddTrade(db(), co, kDay, {"C1", "USDINR", kExpiry, "BF", 5, 80});
        AddTrade(db(), co, kDay, {"C1", "USDINR", kExpiry, "CF", 5, 80});
        AddTrade(db(), co, kDay, {"C2", "USDINR", kExpiry, "11", 5, 80});
        price(kDay.addDays(-1), "FUTCUR", "USDINR", 83, {}, {});
        price(kDay, "FUTCUR", "EURINR", 91, {}, "FX");
        price(kDay.addDays(-1), "FUTCUR", "EURINR", 85, {}, "FX");
        price(kDay, "OPTCUR", "USDINR", 3, 82, "CE");
        price(kDay, "OPTCUR", "USDINR", 9, 82, "PE");
        price(kDay, "FUTCUR", "GBPINR", 200, {}, "FX", "MCX");
    }
    // Every price row names a contract expiring on kExpiry, so its name matches the trades added
    // by the fixture.
    void price(const QDate& day, const char* type, const char* symbol, double close,
               const QVariant& strike, const QVariant& optionType, const char* exchange = "NSE") {
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, CLOSPRICE, "
            "OPTIONTYPE, EXCHANGE) VALUES (?,?,?,?,?,?)",
            {isoDateText(day), testing::ContractName(type, symbol, kExpiry), strike, close,
             optionType, exchange});
    }
    // Joins one position's eleven fields with '|'. A null strike becomes empty text.
    static QStringList texts(const QList<ClientPosition>& rows) {
        QStringList out;
        for (const ClientPosition& p : rows)
            out << QStringList{p.symbol,
                               p.expiry,
                               p.strike.toString(),
                               p.optionType,
                               QString::number(p.bfQty),
                               QString::number(p.buyQty),
                               QString::number(p.saleQty),
                               QString::number(p.netQty),
                               QString::number(p.netValue),
                               QString::number(p.closRate),
                               QString::number(p.mtm)}
                       .join('|');
        return out;
    }
};

TEST_F(ClientPositionDetail, PositionsTakeTheDaysOrThePreviousPriceAndOptionsCarryNoMtm) {
    EXPECT_EQ(texts(ClientPositions(db(), "15-01-2099", "14-01-2099", "C1")),
              (QStringList{"EURINR|29-01-2099||FX|0|0|3|-3|-270|91|-3",
                           "USDINR|29-01-2099|82|CE|0|4|0|4|8|3|0",
                           "USDINR|29-01-2099||FX|1|3|1|2|158|83|8"}));
    // Without a previous closing date only the day's prices count.
    EXPECT_EQ(texts(ClientPositions(db(), "15-01-2099", "", "C1")).value(2),
              "USDINR|29-01-2099||FX|1|3|1|2|158|0|-158");
    EXPECT_TRUE(ClientPositions(db(), "15-01-2099", "14-01-2099", "C9").isEmpty());
    EXPECT_TRUE(ClientPositions(db(), "15-01-2099", "14-01-2099", "").isEmpty());
}

TEST_F(ClientPositionDetail, MarginsAddSpanAndMtmAndThePreviousDateComesFromTheSettings) {
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, SPAN, MTMVALUE) VALUES "
        "('C1', 'USDINR', 1000, 250.5), ('C1', 'EURINR', 300, NULL), ('C2', 'USDINR', 1, 1)");
    // Only C1's rows are returned. The total is SPAN plus MTMVALUE, with a NULL MTM counted as 0
    // but returned as null.
    const QList<SymbolMarginRow> rows = ClientSymbolMargins(db(), "C1");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].symbol, "EURINR");
    EXPECT_DOUBLE_EQ(rows[0].total, 300);
    EXPECT_TRUE(rows[0].mtm.isNull());
    EXPECT_DOUBLE_EQ(rows[1].total, 1250.5);

    db().exec("UPDATE SYSADM.PARAMETER SET PCLOSDATE = NULL");
    EXPECT_EQ(PreviousClosingDate(db()), "");
    db().exec("UPDATE SYSADM.PARAMETER SET PCLOSDATE = '2099-01-14'");
    // A stored date comes back as DD-MM-YYYY, and a NULL comes back as empty text.
    EXPECT_EQ(PreviousClosingDate(db()), "14-01-2099");
}

TEST(NetPositionReportText, PagesOfSixtyLinesWithHeadingsTotalAndPageNumbers) {
    QList<ClientPosition> positions;
    for (int i = 0; i < 70; ++i) {
        ClientPosition p;
        p.symbol = QStringLiteral("SYM%1").arg(i, 3, 10, QChar('0'));
        p.expiry = "29-01-2099";
        p.optionType = "FX";
        p.netQty = i + 1;
        p.closRate = 82.25;
        p.mtm = 1.5;
        positions << p;
    }
    const QStringList lines = NetPositionReport("15-01-2099", "C1", positions);
    // Each page has 60 lines. Seventy positions plus headings and the total need two pages, each
    // ending in its own "Page n of m" line.
    ASSERT_EQ(lines.size(), 120);
    EXPECT_EQ(lines[59], "Page 1 of 2");
    EXPECT_EQ(lines[119], "Page 2 of 2");
    EXPECT_EQ(lines[0], "Client Net Position");
    EXPECT_EQ(lines[60], "Client Net Position");
    EXPECT_TRUE(lines[1].contains("C1") && lines[1].contains("15-01-2099"));
    for (const ClientPosition& p : positions)
        EXPECT_EQ(lines.filter(p.symbol + " ").size(), 1) << p.symbol.toStdString();
    // 70 × 1.5 gives a total MTM of 105.00.
    EXPECT_TRUE(lines.filter("Total MTM").value(0).endsWith("105.00"));
    const QString line = lines.filter("SYM000 ").value(0);
    EXPECT_TRUE(line.startsWith("15-01-2099 C1 ")) << line.toStdString();
    EXPECT_TRUE(line.contains(" 82.2500 ")) << line.toStdString();

    // No positions: one page with the heading and a zero total.
    const QStringList empty = NetPositionReport("15-01-2099", "", {});
    // Even with nothing to list, one full 60-line page is produced.
    EXPECT_EQ(empty.size(), 60);
    EXPECT_TRUE(empty.filter("Total MTM").value(0).endsWith("0.00"));
}

TEST(NetPositionReportText, AReportReplacesALinkAtItsNameAndLeavesTheLinkedFileAlone) {
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.txt");
    const QString report = dir.filePath("netpos.txt");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("kept\n");
    }
    // The report path is created as a symbolic link to a file that holds "kept".
    ASSERT_TRUE(QFile::link(victim, report));
    WriteNetPositionReport(report, {"Client Net Position"});
    EXPECT_FALSE(QFileInfo(report).isSymLink());
    QFile r(report), v(victim);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly) && v.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), "Client Net Position\n");
    EXPECT_EQ(v.readAll(), "kept\n");
    // Exactly two files remain, the report and the linked file, so no temporary file is left
    // behind after the link is replaced.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

}  // namespace
}  // namespace tv
