// The MTM-value margin over stored positions, the symbol margins and the live margin of the
// refresh, over one fixture: client A on NSE and MCX with a symbol whose value cannot be
// worked out, client B short an option on NSE.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "drive_run.h"
#include "live_margin.h"
#include "mtm_value_margin.h"
#include "net_positions.h"
#include "oracle_values.h"
#include "refresh_cycle.h"
#include "symbol_margin.h"
#include "temp_install.h"

namespace tv {
namespace {

class SymbolLiveMarginTest : public ::testing::Test {
  protected:
    SymbolLiveMarginTest() {
        db().exec(
            "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
            "OPTIONTYPE, STRIKEPRICE, NET_QTY, LOTSIZE, MULTIPLIER, MTM) VALUES "
            "('A', 'NSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 5000, 1000, 1, 100), "
            "('A', 'NSE', 'FUTCUR', 'USDINR', '2011-02-24', 'FX', 0, -3000, 1000, 1, -40), "
            "('A', 'NSE', 'FUTCUR', 'USDINR', '2011-03-29', 'FX', 0, -4000, 1000, 1, 10.5), "
            "('A', 'MCX', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 5000, 1000, 1, 5), "
            "('A', 'MCX', 'FUTCUR', 'USDINR', '2011-02-24', 'FX', 0, -3000, 1000, 1, 5), "
            "('A', 'MCX', 'FUTCUR', 'USDINR', '2011-03-29', 'FX', 0, -4000, 1000, 1, 5), "
            "('A', 'NSE', 'FUTCUR', 'EURINR', '2011-01-27', 'FX', 0, 1000, 1000, NULL, 7), "
            "('B', 'NSE', 'OPTCUR', 'USDINR', '2011-01-27', 'CE', 80, -2000, 1000, 1, -20)");
        // A price row of another exchange comes first and must not be taken.
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, INDEXTYPE, "
            "INSTRUMENT_TYPE, EXPDATE, PRICE) VALUES "
            "('USE', 'USDINR', 'FUT', 'C', '2011-01-27', 99), "
            "('NSE', 'USDINR', 'FUT', 'C', '2011-01-27', 83.10), "
            "('NSE', 'USDINR', 'FUT', 'C', '2011-02-24', 83.40), "
            "('NSE', 'USDINR', 'FUT', 'C', '2011-03-29', 83.70), "
            "('MCX', 'USDINR', 'FUT', 'C', '2011-01-27', 83.10), "
            "('MCX', 'USDINR', 'FUT', 'C', '2011-02-24', 83.40), "
            "('MCX', 'USDINR', 'FUT', 'C', '2011-03-29', 83.70), "
            "('NSE', 'USDINR', 'OPT', 'C', NULL, 82), "
            "('NSE', 'EURINR', 'FUT', 'C', '2011-01-27', 90)");
        // A row without a type serves futures and options, whatever its exchange.
        db().exec(
            "INSERT INTO SYSADM.COMTMPER (INSTRUMENT, MTMVALPER, TYPE, EXCHANGE) VALUES "
            "('USDINR', 2, NULL, 'MCX'), ('USDINR', 5, 'OPTCUR', 'NSE'), "
            "('EURINR', 1, 'FUTCUR', NULL)");
        db().exec(
            "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, CREDIT, DEBIT) VALUES "
            "('A', 'NSE', 1000, 200), ('A', 'NSE', NULL, 50), ('A', 'MCX', 500, NULL), "
            "('A', 'BSE', 300, 0), ('B', NULL, 10, 0), ('C', 'NSE', 999, 0)");
    }

    Database& db() { return install.db(); }

    QStringList table(const QString& sql) {
        QStringList out;
        Rows q = db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QString("-")
                          : q.value(i).typeId() == QMetaType::QString
                              ? q.value(i).toString()
                              : numberText(q.value(i).toDouble()));
            out << cells.join(' ');
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    QStringList symbolMargins() {
        return table("SELECT CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE FROM SYSADM.SYMBOLMARGIN");
    }
    QStringList liveMargins() {
        return table(
            "SELECT CLIENTCD, EXCHANGE, SPAN, MTMVALUE, FINBAL, PL FROM SYSADM.LIVEMARGIN");
    }

    const MarginRun run{"10-01-2011", "", false};
    testing::TempInstall install;
};

TEST_F(SymbolLiveMarginTest, MtmValueThroughTheDriver) {
    const testing::DriveRun r =
        testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                          {"call:MTMValue_CURR A USDINR 10-01-2011 \"\" NSE",
                           "call:MTMValue_CURR A USDINR 10-01-2011 \"\" MCX",
                           "call:MTMValue_CURR A USDINR 10-01-2011 27-01-2011 NSE",
                           // January expired: February and March are both short and pay in full.
                           "call:MTMValue_CURR A USDINR 28-01-2011 \"\" NSE",
                           "call:MTMValue_CURR B USDINR 10-01-2011 \"\" NSE",
                           "call:MTMValue_CURR A USDINR 10-01-2011 \"\" BSE",
                           "call:MTMValue_CURR A EURINR 10-01-2011 \"\" NSE",
                           "call:MTMValue_CURR A USDINR 31-02-2011 \"\" NSE"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), 10) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.mid(0, 6), (QStringList{"RESULT\t6132", "RESULT\t6688.8", "RESULT\t20010",
                                              "RESULT\t11700", "RESULT\t3280", "RESULT\t0"}));
    EXPECT_TRUE(r.lines[6].startsWith("MESSAGE\tError\t")) << r.lines[6].toStdString();
    EXPECT_EQ(r.lines[7], "RESULT\t");
    EXPECT_TRUE(r.lines[8].contains("31-02-2011")) << r.lines[8].toStdString();
}

TEST_F(SymbolLiveMarginTest, AllPairsAtOnceWriteWhatThePairStepsWrite) {
    const SymbolMarginResult all = InsertAllSymbolMargins(db(), run);
    EXPECT_EQ(all.rows, 4);
    const QStringList allRows = symbolMargins();
    // The symbol whose value cannot be worked out keeps its SPAN, its MTM value stays empty,
    // and the failure is reported.
    EXPECT_TRUE(allRows.contains("A USDINR MCX 0 6688.8")) << allRows.join('\n').toStdString();
    EXPECT_TRUE(allRows.contains("A USDINR NSE 0 6132"));
    EXPECT_TRUE(allRows.contains("B USDINR NSE 0 3280"));
    EXPECT_TRUE(std::any_of(allRows.begin(), allRows.end(), [](const QString& row) {
        return row.startsWith("A EURINR NSE ") && row.endsWith(" -");
    })) << allRows.join('\n').toStdString();
    ASSERT_EQ(all.failures.size(), 1);
    EXPECT_EQ(all.failures[0].symbol, "EURINR");
    EXPECT_EQ(all.failures[0].figure, "MTM value");
    EXPECT_TRUE(FailureText(all.failures[0]).startsWith("MTM value of EURINR on NSE for A: "));

    db().exec("DELETE FROM SYSADM.SYMBOLMARGIN");
    int rows = 0, failures = 0;
    for (auto [client, exchange] : {std::pair{"A", "NSE"}, {"A", "MCX"}, {"B", "NSE"}}) {
        const SymbolMarginResult r = InsertSymbolMargins(db(), client, exchange, run);
        rows += r.rows;
        failures += r.failures.size();
    }
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(symbolMargins(), allRows);
}

TEST_F(SymbolLiveMarginTest, ShowErrorStopsAtTheFirstFailure) {
    MarginRun stop = run;
    stop.stopOnError = true;
    EXPECT_THROW(InsertSymbolMargins(db(), "A", "NSE", stop), DbError);
    EXPECT_THROW(InsertAllSymbolMargins(db(), stop), DbError);
    // Every row before the failure stays; no row holds a made-up 0.
    for (const QString& row : symbolMargins()) EXPECT_FALSE(row.startsWith("A EURINR"));

    db().exec("DELETE FROM SYSADM.SYMBOLMARGIN");
    MarginRun badDate = run;
    badDate.workingDate = "31-02-2011";
    const SymbolMarginResult r = InsertAllSymbolMargins(db(), badDate);
    EXPECT_EQ(r.rows, 4);
    EXPECT_EQ(r.failures.size(), 8);  // both figures of every row
    EXPECT_EQ(table("SELECT COUNT(*) FROM SYSADM.SYMBOLMARGIN WHERE SPAN IS NULL AND "
                    "MTMVALUE IS NULL"),
              QStringList{"4"});
}

TEST_F(SymbolLiveMarginTest, LiveMarginDoesNotDependOnTheOrderOfTheLoopRows) {
    using Pair = std::pair<const char*, const char*>;
    auto refresh = [&](const QList<Pair>& order) {
        db().exec("DELETE FROM SYSADM.SYMBOLMARGIN");
        db().exec("DELETE FROM SYSADM.LIVEMARGIN");
        for (const Pair& p : order) {
            InsertSymbolMargins(db(), p.first, p.second, run);
            InsertLiveMargin(db(), p.first);
        }
        return liveMargins();
    };
    const QStringList forward = refresh({{"A", "NSE"}, {"A", "MCX"}, {"B", "NSE"}});
    // A: one row per exchange of its margins, positions or ledger; BSE holds only the balance.
    // B's ledger row without an exchange forms a row of its own; C was not walked.
    EXPECT_EQ(forward,
              (QStringList{"A BSE 0 0 300 0", "A MCX 0 6688.8 500 15", "A NSE 0 6132 750 77.5",
                           "B - 0 0 10 0", "B NSE 0 3280 0 -20"}));
    EXPECT_EQ(refresh({{"B", "NSE"}, {"A", "MCX"}, {"A", "NSE"}}), forward);

    // The all-clients form replaces the same clients' rows with the same figures.
    db().exec("INSERT INTO SYSADM.LIVEMARGIN (CLIENTCD, EXCHANGE, SPAN) VALUES ('A', 'USE', 1)");
    EXPECT_EQ(InsertAllLiveMargins(db(), {"A", "B"}), 5);
    EXPECT_EQ(liveMargins(), forward);

    // A margin benefit is taken off SPAN.
    db().exec("UPDATE SYSADM.SYMBOLMARGIN SET SPAN = 400.25, SPAN_BEN = 100 WHERE CLIENTCD = 'B'");
    InsertLiveMargin(db(), "B");
    EXPECT_TRUE(liveMargins().contains("B NSE 300.25 3280 0 -20"));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The refresh's client list: the clients of the day's trades, narrowed to a code or a group;
// live margin is written for the clients it lists and for no other.
TEST_F(SymbolLiveMarginTest, LiveMarginOfTheRefreshClientList) {
    InsertAllSymbolMargins(db(), run);
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, EXCHANGE) VALUES "
        "('A', 'NSE'), ('A', 'MCX'), ('B', 'NSE'), ('B', 'NSE'), (NULL, 'NSE')");
    db().exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES "
        "('A', 'Client A', 'G1'), ('B', 'Client B', 'G2')");
    struct Case {
        ClientFilter filter;
        QStringList pairs;  // client/exchange
    };
    const QList<Case> cases{{{}, {"A/MCX", "A/NSE", "B/NSE"}},
                            {{"B", ""}, {"B/NSE"}},
                            {{"", "G1"}, {"A/MCX", "A/NSE"}},
                            {{"B", "G1"}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.filter.code + "/" + c.filter.group).toStdString());
        QStringList pairs;
        QStringList clients;
        for (const auto& [client, exchange] :
             RefreshClientList(db(), c.filter.code, c.filter.group)) {
            pairs << client + "/" + exchange;
            if (!clients.contains(client)) clients << client;
        }
        pairs.sort();
        EXPECT_EQ(pairs, c.pairs);
        db().exec("DELETE FROM SYSADM.LIVEMARGIN");
        InsertAllLiveMargins(db(), clients);
        std::sort(clients.begin(), clients.end());
        EXPECT_EQ(table("SELECT DISTINCT CLIENTCD FROM SYSADM.LIVEMARGIN"), clients);
    }
}

}  // namespace
}  // namespace tv
