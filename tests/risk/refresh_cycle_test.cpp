// The refresh cycle on a fixture day: which imports run in which order under the settings and
// switches, the expiry roll-over, new clients, closing rates carried forward and asked for, the
// client list, the expiry alert and the two error modes.

#include "refresh_cycle.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>

#include "closing_rates.h"
#include "expiry_alert.h"
#include "interaction.h"
#include "oracle_values.h"
#include "session.h"
#include "temp_install.h"

namespace tv {
namespace {

// The working date in the session's dd-MM-yyyy form; the fixture rows give the same day in ISO
// form, 2026-12-13.
const QString kDay = "13-12-2026";

// Builds the contract name that trade and price rows share: type, symbol, the expiry day padded to
// two digits, the month abbreviation and the year. For example, FUTCUR, USDINR and 2026-12-29 give
// FUTCURUSDINR29DEC2026, the form the expected rows use.
QString contractName(const QString& type, const QString& symbol, const QString& expiry) {
    const QDate d = QDate::fromString(expiry, Qt::ISODate);
    return type + symbol + QString::number(d.day()).rightJustified(2, '0') +
           monthAbbrev(d.month()) + QString::number(d.year());
}

// Each test gets its own temporary install and database, a scripted interaction and a session
// fixed to kDay. calls collects what the stubbed steps and window hooks were asked to do, and
// status collects each caption in order.
class RefreshCycleTest : public ::testing::Test {
  protected:
    // Set before any run is built, because makeRun hands this session to the run.
    RefreshCycleTest() { session.WorkingDate = kDay; }

    // Each call returns the database of this test's install, so every helper writes to the same
    // temporary tables.
    Database& db() { return install.db(); }

    // Inserts one trade of 1000 at 81 with status '11', numbered 1, 2, 3… within a test. Option
    // type FX picks FUTCUR and any other picks OPTCUR. An empty client is stored as NULL, so a
    // test can have a trade with no client code.
    void trade(const QString& client, const QString& exch, const QString& symbol,
               const QString& expiry, const QString& date = "2026-12-13",
               const QString& optionType = "FX", double strike = 0) {
        // The instrument type has to match price's choice, or the contract names built from it
        // would differ.
        const QString type = optionType == "FX" ? "FUTCUR" : "OPTCUR";
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (TRADENO, CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, "
            "SYMBOL, EXPIRYDATE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, TRADEPRICE, "
            "TRADE_DATE, TRADESTATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1000, 81, ?, '11')",
            {++tradeNo, client.isEmpty() ? QVariant() : client, exch, type, symbol, expiry,
             contractName(type, symbol, expiry), optionType, strike, date});
    }

    // Inserts one day's close for the contract that trade would name from the same arguments, so
    // the two rows match by name.
    void price(const QString& date, const QString& exch, const QString& symbol,
               const QString& expiry, double close, const QString& optionType = "FX",
               double strike = 0) {
        const QString type = optionType == "FX" ? "FUTCUR" : "OPTCUR";
        db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, "
            "EXPIRYDATE, EXCHANGE, CLOSPRICE) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {date, contractName(type, symbol, expiry), strike, optionType, expiry, exch, close});
    }

    // Returns one string per result row, its cells joined by spaces. Columns are read until
    // value(i) is no longer valid. Strings are kept as they are, and other values pass through
    // numberText, so a test can compare a whole row as text such as "FUTCURUSDINR29DEC2026 81.5
    // 2026-12-29".
    QStringList column(const QString& sql) {
        QStringList out;
        Rows q = db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; q.value(i).isValid(); ++i)
                cells << (q.value(i).typeId() == QMetaType::QString
                              ? q.value(i).toString()
                              : numberText(q.value(i).toDouble()));
            out << cells.join(' ');
        }
        return out;
    }

    // A run whose every outside step only records that it was called.
    RefreshRun makeRun() {
        // The status callback appends each caption to status, and the caption tests compare that
        // list as a whole.
        RefreshRun run{
            db(),           ui, session, {}, {}, {}, [this](const QString& t) { status << t; },
            install.root(), {}, false};
        // Makes a trade-import stub that only records its own name.
        auto trade = [this](const char* name) {
            return [this, name](const FeedContext&) { calls << name; };
        };
        // Makes a rate-import stub that records its name with the file it was given, so the tests
        // see which settings file each exchange used.
        auto rateFile = [this](const char* name) {
            return [this, name](const FeedContext&, const QString&, const QString& file) {
                calls << QString("%1(%2)").arg(name, file);
            };
        };
        RefreshSteps& s = run.steps;
        s.NSE_TradeImport = trade("NSE_TradeImport");
        s.mcxSXimportCSV = trade("mcxSXimportCSV");
        s.MCX_TradeImport = trade("MCX_TradeImport");
        s.USEimportCSV = trade("USEimportCSV");
        s.BSEimportCSV = trade("BSEimportCSV");
        s.BSE_TradeImport = trade("BSE_TradeImport");
        s.RateImport_New = rateFile("RateImport_New");
        s.RateImport_NewMCX = rateFile("RateImport_NewMCX");
        s.RateImport_NewUSE = rateFile("RateImport_NewUSE");
        s.RateImport_NewBSE = rateFile("RateImport_NewBSE");
        // The sheet import also records the exchange, because the same step serves every exchange.
        s.RateImport_NOW = [this](const FeedContext&, const QString&, const QString& file,
                                  const QString& exch) {
            calls << QString("RateImport_NOW(%1,%2)").arg(file, exch);
        };
        s.RateImport_BR = [this](const FeedContext&, const QString& exch) {
            calls << QString("RateImport_BR(%1)").arg(exch);
        };
        s.SaveWorkbook = [this] { calls << "SaveWorkbook"; };
        // The margin stubs record the client and exchange, so tests can check order per pair, such
        // as symbolMargins C1 NSE before liveMargin C1 NSE.
        s.symbolMargins = [this](RefreshRun&, const QString& c, const QString& e) {
            calls << "symbolMargins " + c + " " + e;
        };
        s.liveMargin = [this](RefreshRun&, const QString& c, const QString& e) {
            calls << "liveMargin " + c + " " + e;
        };
        s.clientSummary = [this](RefreshRun&) { calls << "clientSummary"; };
        // The window hooks record only their names, which lets a test check whether the countdown
        // stopped, rate entry or the alert opened, and the grid was refilled.
        run.window.countdownOff = [this] { calls << "countdownOff"; };
        run.window.showRateEntry = [this] { calls << "rateentry"; };
        run.window.showExpiryAlert = [this] { calls << "ExpAlert"; };
        run.window.refillClientGrid = [this] { calls << "refillClientGrid"; };
        return run;
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    Session session;
    QStringList calls, status;
    // Counts up inside trade to give each trade row its own TRADENO.
    int tradeNo = 0;
};

// Each case gives the settings and switches together with the exact list of calls that
// RunImportPhase must make.
TEST_F(RefreshCycleTest, ImportsRunInTheirOrderAsTheSettingsChoose) {
    struct Case {
        const char* what;
        SettingsGlobals g;
        RefreshSwitches sw;
        QStringList expected;
    };
    // Here NSE reads nse.txt, while MCX, USE and BSE all receive the NRateFile name, mcx.txt, as
    // the first case expects.
    SettingsGlobals all;
    all.RateFile = "nse.txt";
    all.NRateFile = "mcx.txt";
    all.NcdexEnable = all.UseEnable = all.BseEnable = "Y";
    // With the loader flags, MCX and BSE use their trade loaders in place of the CSV imports; USE
    // keeps its CSV import.
    SettingsGlobals loaders = all;
    loaders.McxTradeLoader = loaders.BseTradeLoader = "Y";
    // McxRateNew turns each rate import into a workbook save followed by the sheet import for that
    // exchange.
    SettingsGlobals sheet = all;
    sheet.McxRateNew = "Y";
    // BrRate switches NSE, MCX and BSE to broadcast rates, while USE still reads from the sheet.
    SettingsGlobals broadcast = sheet;
    broadcast.BrRate = "Y";
    SettingsGlobals none;
    none.NcdexEnable = "y";  // only "Y" switches on
    // Both flags are set: rates are still imported with trades skipped, so onlyLiveRate takes
    // effect whatever ignoreLiveRate says.
    RefreshSwitches ratesOnly;
    ratesOnly.onlyLiveRate = ratesOnly.ignoreLiveRate = true;
    RefreshSwitches noRates;
    noRates.ignoreLiveRate = true;
    // In the last case no exchange is on and RateFile is empty, so only the NSE steps run and the
    // NSE rate import gets an empty file name.
    const QList<Case> cases = {
        {"every exchange, line imports",
         all,
         {},
         {"NSE_TradeImport", "RateImport_New(nse.txt)", "mcxSXimportCSV",
          "RateImport_NewMCX(mcx.txt)", "USEimportCSV", "RateImport_NewUSE(mcx.txt)",
          "BSEimportCSV", "RateImport_NewBSE(mcx.txt)"}},
        {"loaders, no rates",
         loaders,
         noRates,
         {"NSE_TradeImport", "MCX_TradeImport", "USEimportCSV", "BSE_TradeImport"}},
        {"rates only, ignore not consulted",
         all,
         ratesOnly,
         {"RateImport_New(nse.txt)", "RateImport_NewMCX(mcx.txt)", "RateImport_NewUSE(mcx.txt)",
          "RateImport_NewBSE(mcx.txt)"}},
        {"Excel sheet saved before each import",
         sheet,
         ratesOnly,
         {"SaveWorkbook", "RateImport_NOW(nse.txt,NSE)", "SaveWorkbook",
          "RateImport_NOW(mcx.txt,MCX)", "SaveWorkbook", "RateImport_NOW(mcx.txt,USE)",
          "SaveWorkbook", "RateImport_NOW(mcx.txt,BSE)"}},
        {"broadcast rates, USE from the sheet",
         broadcast,
         ratesOnly,
         {"RateImport_BR(NSE)", "RateImport_BR(MCX)", "SaveWorkbook", "RateImport_NOW(mcx.txt,USE)",
          "RateImport_BR(BSE)"}},
        {"exchanges off", none, {}, {"NSE_TradeImport", "RateImport_New()"}},
    };
    // The calls are cleared and a run is built for each case, so that case's settings reach the
    // run and earlier calls do not leak in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        session.settings = c.g;
        RefreshRun run = makeRun();
        run.switches = c.sw;
        // Only the import phase runs here; no client work or window steps follow.
        RunImportPhase(run);
        EXPECT_EQ(calls, c.expected);
        EXPECT_TRUE(run.failedSteps.isEmpty());
    }
}

// With MCX (NcdexEnable) off and BSE on, the MCX and USE trade captions still appear but only the
// NSE and BSE rate captions do. Then one caption for each client follows, and the list ends with
// an empty caption.
TEST_F(RefreshCycleTest, StatusCaptionsNameEachImportAndClient) {
    session.settings.NcdexEnable = "N";
    session.settings.BseEnable = "Y";
    trade("C1", "NSE", "USDINR", "2026-12-29");
    price("2026-12-13", "NSE", "USDINR", "2026-12-29", 81);
    // This contract row gives the traded contract its lot of 1000 and multiplier 1, next to the
    // day's close inserted above.
    db().exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, "
        "EXPIRYDATE, MKTLOT, COMULTIPLIER) VALUES ('NSE', 'FUTCURUSDINR29DEC2026', 'FUTCUR', "
        "'USDINR', '2026-12-29', 1000, 1)");
    RefreshRun run = makeRun();
    RunRefreshCycle(run);
    EXPECT_EQ(status,
              (QStringList{"Import Nse Trade File", "Import Nse Rate File", "Import MCX Trade File",
                           "Import USE Trade File", "Import BSE Trade File", "Import BSE Rate File",
                           "Calculating Data : C1", ""}));
    EXPECT_TRUE(run.failedSteps.isEmpty()) << run.failedSteps.join('\n').toStdString();
    // Net positions come from the real calculation.
    EXPECT_EQ(column("SELECT CODE FROM SYSADM.NETPOS"), QStringList{"C1"});
    EXPECT_TRUE(calls.contains("countdownOff"));
    // For each client and exchange the symbol margin comes before the live margin, and the client
    // summary comes before the grid refill.
    EXPECT_LT(calls.indexOf("symbolMargins C1 NSE"), calls.indexOf("liveMargin C1 NSE"));
    EXPECT_LT(calls.indexOf("clientSummary"), calls.indexOf("refillClientGrid"));
    // The day's price exists, so the rate entry window is not raised.
    EXPECT_FALSE(calls.contains("rateentry"));
}

// The three flags are switched together across five cases: every trade caption shows each time,
// and a rate caption other than NSE's shows only when its exchange is on.
TEST_F(RefreshCycleTest, EveryTradeCaptionShowsWhateverTheSwitches) {
    const QString nse = "Import Nse Trade File", nseRate = "Import Nse Rate File",
                  mcx = "Import MCX Trade File", mcxRate = "Import MCX Rate File",
                  use = "Import USE Trade File", useRate = "Import USE Rate File",
                  bse = "Import BSE Trade File", bseRate = "Import BSE Rate File";
    const struct {
        const char* mcxOn;
        const char* useOn;
        const char* bseOn;
        QStringList captions;
    } cases[] = {
        {"N", "N", "N", {nse, nseRate, mcx, use, bse}},
        {"Y", "N", "N", {nse, nseRate, mcx, mcxRate, use, bse}},
        {"N", "Y", "N", {nse, nseRate, mcx, use, useRate, bse}},
        {"N", "N", "Y", {nse, nseRate, mcx, use, bse, bseRate}},
        {"Y", "Y", "Y", {nse, nseRate, mcx, mcxRate, use, useRate, bse, bseRate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mcxOn) + c.useOn + c.bseOn);
        session.settings.NcdexEnable = c.mcxOn;
        session.settings.UseEnable = c.useOn;
        session.settings.BseEnable = c.bseOn;
        // status is cleared for each case because the fixture keeps it across runs.
        status.clear();
        RefreshRun run = makeRun();
        RunImportPhase(run);
        EXPECT_EQ(status, c.captions);
    }
}

// A failure thrown by afterClients is recorded under the name "Live margin" and its message.
// FailedStepsText gives the count, then each name and message.
TEST_F(RefreshCycleTest, ALiveMarginFailureIsReportedUnderItsOwnName) {
    trade("C1", "NSE", "USDINR", "2026-12-29");
    price("2026-12-13", "NSE", "USDINR", "2026-12-29", 81);
    RefreshRun run = makeRun();
    run.steps.afterClients = [](RefreshRun&) { throw DbError("no ledger"); };
    RunRefreshCycle(run);
    EXPECT_EQ(FailedStepsText(run.failedSteps),
              "Last refresh: 1 step(s) failed - Live margin: no ledger");
}

// With savedDataOnly, the only call is the grid refill. The old live-margin row stays, and the
// traded client is not added to the party list.
TEST_F(RefreshCycleTest, SavedDataOnlyChangesNoTable) {
    trade("C1", "NSE", "USDINR", "2026-12-29");
    db().exec("INSERT INTO SYSADM.LIVEMARGIN (CLIENTCD) VALUES ('OLD')");
    RefreshRun run = makeRun();
    run.switches.savedDataOnly = true;
    RunRefreshCycle(run);
    EXPECT_EQ(calls, QStringList{"refillClientGrid"});
    EXPECT_EQ(column("SELECT CLIENTCD FROM SYSADM.LIVEMARGIN"), QStringList{"OLD"});
    EXPECT_TRUE(column("SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE PAR_CODE='C1'").isEmpty());
}

// The settings give the old and new expiries in dd-MM-yyyy. The trade and the contract on the old
// expiry must end up under the new contract name and expiry, and the trade carries multiplier 1.
TEST_F(RefreshCycleTest, RollOverRenamesOldExpiryAndKeepsNewPricesNotReplaced) {
    session.settings.OldExp = "26-11-2026";
    session.settings.NewExp = "29-12-2026";
    trade("C1", "NSE", "USDINR", "2026-11-26");
    db().exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, "
        "EXPIRYDATE, MKTLOT, COMULTIPLIER) VALUES ('NSE', 'FUTCURUSDINR26NOV2026', 'FUTCUR', "
        "'USDINR', '2026-11-26', 1000, 1)");
    // Today's old-expiry USDINR price replaces the new-expiry one; EURINR's new price has no
    // old-expiry counterpart and stays, as does USDINR's of another day.
    price("2026-12-13", "NSE", "USDINR", "2026-11-26", 81);
    price("2026-12-13", "NSE", "USDINR", "2026-12-29", 99);
    price("2026-12-12", "NSE", "USDINR", "2026-12-29", 80);
    price("2026-12-13", "NSE", "EURINR", "2026-12-29", 90);
    RefreshRun run = makeRun();
    RollOverExpiry(run);
    EXPECT_TRUE(run.failedSteps.isEmpty()) << run.failedSteps.join('\n').toStdString();
    EXPECT_EQ(column("SELECT SECURITYNAME, EXPIRYDATE, MULTIPLIER FROM SYSADM.COTRNMAST"),
              QStringList{"FUTCURUSDINR29DEC2026 2026-12-29 1"});
    EXPECT_EQ(column("SELECT CONTNAME, EXPIRYDATE FROM SYSADM.COCONTRACTS"),
              QStringList{"FUTCURUSDINR29DEC2026 2026-12-29"});
    // On the 13th, the 81 from the old expiry takes the place of the new expiry's 99. The 12th
    // keeps its 80 and EURINR keeps its 90.
    EXPECT_EQ(
        column("SELECT WDATE, CONTNAME, CLOSPRICE FROM SYSADM.CODAILYPRICE "
               "ORDER BY WDATE, CONTNAME"),
        (QStringList{"2026-12-12 FUTCURUSDINR29DEC2026 80", "2026-12-13 FUTCUREURINR29DEC2026 90",
                     "2026-12-13 FUTCURUSDINR29DEC2026 81"}));

    // A bad date fails each statement; the run goes on.
    session.settings.NewExp = "31-02-2026";
    RefreshRun bad = makeRun();
    RollOverExpiry(bad);
    // 31-02-2026 is no valid date, so four failures are recorded and the call itself does not
    // throw.
    EXPECT_EQ(bad.failedSteps.size(), 4);
}

// Every client code that appears on a trade gets a party row once. Existing parties are left as
// they are.
TEST_F(RefreshCycleTest, NewClientsAndTheClientList) {
    trade("C1", "NSE", "USDINR", "2026-12-29");
    trade("C1", "MCX", "USDINR", "2026-12-29");
    trade("C2", "NSE", "USDINR", "2026-12-29", "2026-11-02");  // earlier day still counts
    // This trade has a NULL client code and adds no party row.
    trade("", "NSE", "USDINR", "2026-12-29");
    db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, GROUPCLIENT) VALUES ('C2', 'G1')");
    AddNewClients(db());
    // A second call adds no duplicate: C1 still appears once.
    AddNewClients(db());
    EXPECT_EQ(column("SELECT PAR_CODE, PAR_NAME, GROUPCODE FROM SYSADM.PARTYMST ORDER BY 1"),
              (QStringList{"C1 C1 Sundry Debtors/Creditors", "C2  "}));
    // RefreshClientList gives client and exchange pairs. They are sorted here so the checks do not
    // depend on the order the query returns.
    auto list = [&](const QString& code, const QString& group) {
        QStringList out;
        for (const auto& [c, e] : RefreshClientList(db(), code, group)) out << c + " " + e;
        out.sort();
        return out;
    };
    EXPECT_EQ(list("", ""), (QStringList{"C1 MCX", "C1 NSE", "C2 NSE"}));
    EXPECT_EQ(list("C1", ""), (QStringList{"C1 MCX", "C1 NSE"}));
    // The group filter matches on PARTYMST.GROUPCLIENT; only C2 is in G1.
    EXPECT_EQ(list("", "G1"), QStringList{"C2 NSE"});
    // Code and group filters apply together, and C1 is not in G1, so nothing is listed.
    EXPECT_EQ(list("C1", "G1"), QStringList{});
    // A code containing quotes matches no client, where spliced into the SQL it would match every
    // one.
    EXPECT_EQ(list("x' or '1'='1", ""), QStringList{});
}

// The carried close comes from the latest earlier day with a non-zero close. For USDINR the 12th
// holds 0, so the 81.5 of the 11th is used and the 80 of the 10th is passed over. EURINR has only
// a zero, so it is not carried, and the count returned is 1.
TEST_F(RefreshCycleTest, ClosingRatesCarriedForwardFromTheLatestEarlierDay) {
    trade("C1", "NSE", "USDINR", "2026-12-29");
    trade("C1", "NSE", "EURINR", "2026-12-29");
    price("2026-12-10", "NSE", "USDINR", "2026-12-29", 80);
    price("2026-12-11", "NSE", "USDINR", "2026-12-29", 81.5);
    price("2026-12-12", "NSE", "USDINR", "2026-12-29", 0);
    price("2026-12-11", "NSE", "EURINR", "2026-12-29", 0);
    EXPECT_EQ(CarryForwardNseRates(db(), kDay), 1);
    EXPECT_EQ(column("SELECT CONTNAME, CLOSPRICE, EXPIRYDATE FROM SYSADM.CODAILYPRICE "
                     "WHERE WDATE='2026-12-13'"),
              QStringList{"FUTCURUSDINR29DEC2026 81.5 2026-12-29"});
    // EURINR never had a close: it is asked for.
    EXPECT_TRUE(HasMissingRates(db(), kDay));
    // A missing-rate row holds symbol, expiry as dd-MMM-yyyy, price 0, exchange, option type,
    // strike and instrument type.
    const QList<RateEntryRow> rows = MissingRateRows(db(), kDay);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{"EURINR", "29-Dec-2026", "0", "NSE", "FX", "0", "FUTCUR"}));
    // A price of another day of the same month counts.
    price("2026-12-13", "NSE", "EURINR", "2026-12-30", 90);
    EXPECT_FALSE(HasMissingRates(db(), kDay));
}

TEST_F(RefreshCycleTest, AContractTradedWithAndWithoutStrikeIsCarriedForwardOnce) {
    // An empty strike and option type read as 0 and "FX": the trades are one contract.
    trade("C1", "NSE", "USDINR", "2026-12-29");
    trade("C2", "NSE", "USDINR", "2026-12-29");
    db().exec("UPDATE SYSADM.COTRNMAST SET STRIKEPRICE = NULL, OPTIONTYPE = NULL "
              "WHERE CLIENTCODE = 'C2'");
    price("2026-12-11", "NSE", "USDINR", "2026-12-29", 81.5);
    // Both trades give one row on the working date.
    EXPECT_EQ(CarryForwardNseRates(db(), kDay), 1);
    EXPECT_EQ(column("SELECT CONTNAME, CLOSPRICE, OPTIONTYPE, STRIKEPRICE FROM "
                     "SYSADM.CODAILYPRICE WHERE WDATE='2026-12-13'"),
              QStringList{"FUTCURUSDINR29DEC2026 81.5 FX 0"});
    // The day's row now exists, so nothing more is written.
    EXPECT_EQ(CarryForwardNseRates(db(), kDay), 0);
}

// The saved rate replaces the day's zero close for the contract. The all-blank second row writes
// nothing, so one row remains.
TEST_F(RefreshCycleTest, SavedClosingRatesReplaceTheDaysRate) {
    trade("C1", "NSE", "EURINR", "2026-12-29");
    price("2026-12-13", "NSE", "EURINR", "2026-12-29", 0);
    SaveClosingRates(db(), kDay,
                     {{"EURINR", "29-Dec-2026", "90.25", "NSE", "FX", "0", "FUTCUR"},
                      {"", "", "", "", "", "", ""}});
    EXPECT_EQ(column("SELECT CONTNAME, CLOSPRICE, EXPIRYDATE FROM SYSADM.CODAILYPRICE"),
              QStringList{"FUTCUREURINR29DEC2026 90.25 2026-12-29"});
    EXPECT_FALSE(HasMissingRates(db(), kDay));
    // An expiry that is no date throws DbError, and the stored 90.25 stays unchanged.
    EXPECT_THROW(SaveClosingRates(db(), kDay, {{"EURINR", "x", "1", "NSE", "FX", "0", "FUTCUR"}}),
                 DbError);
    EXPECT_EQ(column("SELECT CLOSPRICE FROM SYSADM.CODAILYPRICE"), QStringList{"90.25"});
}

TEST_F(RefreshCycleTest, UnpricedContractOpensRateEntryAndAlertExpiryTheAlert) {
    trade("C1", "NSE", "USDINR", "2026-12-29");
    // The empty entry is dropped and the repeated date is kept, as the two dates loaded back show.
    SaveAlertDates(db(), {"29-12-2026", "", "29-12-2026"});
    EXPECT_EQ(LoadAlertDates(db()), (QStringList{"29-12-2026", "29-12-2026"}));
    RefreshRun run = makeRun();
    // No close exists for the day, so rate entry is raised; the trade expires on an alert date, so
    // the expiry alert is raised too.
    RunRefreshCycle(run);
    EXPECT_TRUE(calls.contains("rateentry"));
    EXPECT_TRUE(calls.contains("ExpAlert"));
    EXPECT_EQ(ExpiryAlertTrades(db()).size(), 1);  // one row per trade, the date twice
    // The invalid date throws before the stored list is replaced.
    EXPECT_THROW(SaveAlertDates(db(), {"31-02-2026"}), DbError);
    EXPECT_EQ(LoadAlertDates(db()).size(), 2);  // the old list is kept
}

// With showError off, a failed step is counted and the cycle goes on with no message. With it on,
// the run stops before the client summary and shows the error.
TEST_F(RefreshCycleTest, FailedStepsAreCountedOrStopTheRun) {
    trade("C1", "NSE", "USDINR", "2026-12-29");
    price("2026-12-13", "NSE", "USDINR", "2026-12-29", 81);
    auto failing = [](RefreshRun& run) {
        run.steps.NSE_TradeImport = [](const FeedContext&) {
            throw DbError("trade file unreadable");
        };
    };
    RefreshRun quiet = makeRun();
    failing(quiet);
    RunRefreshCycle(quiet);
    EXPECT_FALSE(quiet.stopped);
    EXPECT_EQ(quiet.failedSteps.size(), 1);
    EXPECT_TRUE(calls.contains("clientSummary"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(FailedStepsText(quiet.failedSteps),
              "Last refresh: 1 step(s) failed - Import Nse Trade File: trade file unreadable");

    // Only the second run's calls are checked here. ui messages are not cleared, but the first run
    // added none.
    calls.clear();
    RefreshRun shown = makeRun();
    shown.switches.showError = true;
    failing(shown);
    RunRefreshCycle(shown);
    EXPECT_TRUE(shown.stopped);
    EXPECT_FALSE(calls.contains("clientSummary"));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\ttrade file unreadable"});
}

// The program ends while a step's statement runs: the statement is interrupted from inside, and
// the run ends there under either error mode, with no step counted as failed and no message,
// whether the statement runs straight in the step or in an import's own answering work.
TEST_F(RefreshCycleTest, AnExitInsideAStatementEndsTheRunAndFailsNoStep) {
    // Each of the four combinations of error mode and of where the statement runs is tried.
    struct Case {
        bool showError, inImportsOwnWork;
    };
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        calls.clear();
        RefreshRun run = makeRun();
        run.switches.showError = c.showError;
        bool exitClicked = false;
        // yield marks the exit as clicked only when it is called while a statement is answering.
        // stopRequested then reports it, which interrupts that statement.
        run.window.yield = [&] {
            if (db().statementAnswering()) exitClicked = true;
        };
        run.window.stopRequested = [&] { return exitClicked; };
        // Runs for minutes unless interrupted.
        const auto longStatement = [this] {
            db().scalar(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < 2000000000) SELECT COUNT(*) FROM n");
        };
        // The statement runs either directly in the step or inside runAnswering with the context's
        // yield hook.
        run.steps.NSE_TradeImport = [&](const FeedContext& fc) {
            if (c.inImportsOwnWork)
                fc.db.runAnswering(longStatement, fc.yield);
            else
                longStatement();
            // This must never be recorded: calls must stay empty, showing that no code after the
            // interrupted statement ran, nor any later step or window hook.
            calls << "after the statement";
        };
        RunRefreshCycle(run);
        const QString what = QString("showError %1, in the import's work %2")
                                 .arg(c.showError)
                                 .arg(c.inImportsOwnWork);
        EXPECT_TRUE(exitClicked) << qPrintable(what);
        EXPECT_TRUE(run.stopped) << qPrintable(what);
        EXPECT_TRUE(run.failedSteps.isEmpty()) << qPrintable(run.failedSteps.join('\n'));
        EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().join('\n'));
        EXPECT_EQ(calls, QStringList{}) << qPrintable(what);
        // After the run the connection is no longer answering. The count of 0 shows it still
        // serves queries, since this test inserted no trade.
        EXPECT_FALSE(db().statementAnswering());
        // The connection serves the next work.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST").toInt(), 0);
    }
}

}  // namespace
}  // namespace tv
