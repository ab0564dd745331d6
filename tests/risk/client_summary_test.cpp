// The client summary over one fixture day: client A on NSE, MCX and BSE with charge rates,
// client B on USE without a client-master row, C with a ledger row only, D with a ledger row of
// an unknown exchange. Then what the main window shows of it: the client-grid query, the
// segment summaries and the clients over their margin limit.

#include "client_summary.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "database.h"
#include "interaction.h"
#include "net_positions.h"
#include "oracle_values.h"
#include "refresh_cycle.h"
#include "session.h"
#include "startup_checks.h"
#include "temp_install.h"
#include "trade_summary.h"
#include "turnover_detail.h"

namespace tv {
namespace {

// The database as the main window's start-up leaves it (the summary's turnover columns).
Database& startedUp(testing::TempInstall& install) {
    for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    return install.db();
}

class ClientSummaryTest : public ::testing::Test {
  protected:
    ClientSummaryTest() {
        startedUp(install);
        db().exec(
            "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, OPTIONTYPE, "
            "NET_QTY, MTM, SAMEDAY_PL, DLTA, TURN, BUYTURN, SELLTURN, BUYTURN_STK, "
            "SELLTURN_STK) VALUES "
            "('A', 'NSE', 'FUTCUR', 'USDINR', 'FX', 1000, 1000, 400, 1, 20000000, 12000000, "
            " 8000000, 100, 50), "
            "('A', 'NSE', 'OPTCUR', 'USDINR', 'CE', 2000, -300, -100, NULL, 10000000, NULL, "
            " 10000000, NULL, NULL), "
            "('A', 'MCX', 'FUTCUR', 'EURINR', 'FX', -1000, 250.5, 50, -1, 5000000, 2000000, "
            " 3000000, NULL, NULL), "
            "('A', 'MCX', 'OPTCUR', 'EURINR', 'PE', 1000, 10, NULL, 0.5, 3000000, 3000000, NULL, "
            " NULL, NULL), "
            "('A', 'NSE', 'FUTCUR', 'GBPINR', NULL, 0, 0, 0, 2, 1000000, 1000000, NULL, NULL, "
            " NULL), "
            "('B', 'USE', 'FUTCUR', 'USDINR', 'FX', 1000, -500, -500, NULL, 4000000, 4000000, "
            " NULL, NULL, NULL)");
        db().exec(
            "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, CREDIT, DEBIT) VALUES "
            "('A', 'MCX', 100000, NULL), ('A', 'NSE', 300000, 50000), ('A', 'BSE', 1000, 0), "
            "('C', 'NSE', 5000, 0), ('D', 'XYZ', 100, 0)");
        // MCX SPAN adds up negative: the MCX margin is the MTM-value margin alone.
        db().exec(
            "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
            "('A', 'USDINR', 'NSE', 20000, 3000), ('A', 'EURINR', 'MCX', -5000, 700), "
            "('A', 'GBPINR', 'MCX', 1000, NULL), ('B', 'USDINR', 'USE', 2000, 100)");
        db().exec(
            "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, NSE_CHRG, NSE_CHRG_OPT, MCX_CHRG, "
            "USE_CHRG, BSE_CHRG) VALUES ('A', 'Client A', 150, 50, 100, 0, NULL), "
            "('C', 'Client C', 150, 50, 100, 0, 0), ('D', 'Client D', NULL, NULL, NULL, NULL, "
            "NULL)");
    }

    Database& db() { return install.db(); }

    // One CLIENT_SUMM row by column name, numbers as Oracle writes them.
    QMap<QString, QString> summary(const QString& code) {
        Rows q = db().query("SELECT * FROM SYSADM.CLIENT_SUMM WHERE CODE = ?", {code});
        QMap<QString, QString> row;
        if (!q.next()) return row;
        for (int i = 0; i < q.record().count(); ++i)
            row[q.record().fieldName(i).toUpper()] = SummaryCellText(q.value(i));
        EXPECT_FALSE(q.next()) << "two rows for " << code.toStdString();
        return row;
    }

    QStringList codes() {
        QStringList out;
        Rows q = db().query("SELECT CODE FROM SYSADM.CLIENT_SUMM ORDER BY CODE");
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    void rebuild(const ClientSummaryOptions& options) {
        db().exec("DELETE FROM SYSADM.CLIENT_SUMM");
        InsertClientSummary(db(), options);
    }

    testing::TempInstall install;
};

void expectColumns(const QMap<QString, QString>& row,
                   const QList<std::pair<const char*, const char*>>& expected) {
    for (const auto& [column, value] : expected)
        EXPECT_EQ(row.value(column).toStdString(), value) << column;
}

TEST_F(ClientSummaryTest, WithTaxesEveryColumnIsFormedFromTheDaysFigures) {
    rebuild({QString(), false, true});
    // NSE: 2 crore of futures at 150 and 1.1 crore of options (an empty option type counts as
    // one) at 50; MCX: only its futures are charged.
    expectColumns(summary("A"), {{"MCX_DEPOSIT", "100000"}, {"MCX_MARGIN", "700"},
                                 {"MCX_MTM", "210.5"},      {"NCDEX_DEPOSIT", "250000"},
                                 {"NCDEX_MARGIN", "23000"}, {"NCDEX_MTM", "345"},
                                 {"MCX_NET", "99510.5"},    {"NCDEX_NET", "227345"},
                                 {"COMB_NET", "327855.5"},  {"TOTAL_DEPOSIT", "351000"},
                                 {"TOTAL_MARGIN", "23700"}, {"TOTAL_MTM", "555.5"},
                                 {"MCX_SAMEDAY", "50"},     {"NCDEX_SAMEDAY", "300"},
                                 {"OVER_AMT", "350555.5"},  {"PER_UTILIZATION", "1483.36"},
                                 {"USE_DEPOSIT", "0"},      {"USE_MARGIN", "0"},
                                 {"USE_MTM", "0"},          {"USE_NET", "0"},
                                 {"DELTA", "3.5"},          {"NSE_CHRG", "355"},
                                 {"MCX_CHRG", "50"},        {"USE_CHRG", "0"},
                                 {"TURNOVER", "39000000"},  {"BSE_DEPOSIT", "1000"},
                                 {"BSE_MARGIN", "0"},       {"BSE_MTM", "0"},
                                 {"BSE_NET", "1000"},       {"BSE_CHRG", "0"},
                                 {"BUY_TURN", "18000000"},  {"SELL_TURN", "21000000"},
                                 {"BUY_TURN_STK", "100"},   {"SELL_TURN_STK", "50"}});
    // No client-master row: charged nothing, the figures stand.
    expectColumns(summary("B"), {{"USE_MARGIN", "2100"},
                                 {"USE_MTM", "-500"},
                                 {"USE_NET", "-2600"},
                                 {"USE_CHRG", "0"},
                                 {"TOTAL_MTM", "-500"},
                                 {"TOTAL_MARGIN", "2100"},
                                 {"OVER_AMT", "0"},
                                 {"PER_UTILIZATION", "-23.81"},
                                 {"DELTA", "1"}});
}

TEST_F(ClientSummaryTest, WithoutTaxesTheMtmIsTheExchangesOwn) {
    rebuild({QString(), false, false});
    expectColumns(summary("A"), {{"MCX_MTM", "260.5"},
                                 {"NCDEX_MTM", "700"},
                                 {"TOTAL_MTM", "960.5"},
                                 {"NSE_CHRG", "0"},
                                 {"MCX_CHRG", "0"},
                                 {"USE_CHRG", "0"},
                                 {"BSE_CHRG", "0"}});
}

TEST_F(ClientSummaryTest, CodeAndActiveClientFiltersChooseTheRows) {
    struct Case {
        QString code;
        bool activeOnly;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"", false, {"A", "B", "C", "D"}},
        {"", true, {"A", "B"}},  // ledger-only clients add up to 0
        {"C", false, {"C"}},
        {"C", true, {}},
        {"NOBODY", false, {}},
    };
    for (const Case& c : cases) {
        rebuild({c.code, c.activeOnly, true});
        EXPECT_EQ(codes(), c.expected) << c.code.toStdString() << " " << c.activeOnly;
    }
    rebuild({QString(), false, true});
    // Ledger only: present with zero margin and MTM; an unknown exchange adds to no deposit.
    expectColumns(summary("C"), {{"NCDEX_DEPOSIT", "5000"},
                                 {"NCDEX_MTM", "0"},
                                 {"TOTAL_MARGIN", "0"},
                                 {"PER_UTILIZATION", "0"},
                                 {"TURNOVER", "0"}});
    expectColumns(summary("D"), {{"TOTAL_DEPOSIT", "0"}, {"COMB_NET", "0"}});
}

// A turnover is a sum of products of figures, each product made exactly before it is summed:
// the engine's 5000 * 103.695 is 518474.99999999994, which an exact sum would keep. The day's
// trades, through the net positions into the summary, and the other sums of the same products.
TEST_F(ClientSummaryTest, TurnoversAreSumsOfProductsMadeExactly) {
    db().exec("DELETE FROM SYSADM.NETPOS");
    db().exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, "
        "EXPIRYDATE, MKTLOT, COMULTIPLIER) VALUES "
        "('NSE', 'FUTCUREURINR29DEC2026', 'FUTCUR', 'EURINR', '2026-12-29', 1000, 1), "
        "('NSE', 'FUTCURJPYINR29DEC2026', 'FUTCUR', 'JPYINR', '2026-12-29', 100000, 0.01)");
    const struct {
        const char* symbol;
        double qty, price, multiplier;
    } trades[] = {{"EURINR", -5000, 103.695, 1},
                  {"JPYINR", -200000, 57.99, 0.01},
                  // A buy of the same figures the other way about.
                  {"EURINR", 3000, 103.695, 1}};
    for (const auto& t : trades)
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, SECURITYNAME, OPTIONTYPE, TRN_QTY, TRADEPRICE, TRADE_DATE, TRADESTATUS, "
            "MULTIPLIER) VALUES ('C0006', 'NSE', 'FUTCUR', ?, '2026-12-29', ?, 'FX', ?, ?, "
            "'2026-12-13', '11', ?)",
            {t.symbol, "FUTCUR" + QString(t.symbol) + "29DEC2026", t.qty, t.price, t.multiplier});
    EXPECT_EQ(InsertAllNetPositions(db(), {}, {QStringLiteral("13-12-2026"), false}), 2);
    rebuild({QStringLiteral("C0006"), false, false});
    const auto stored = [this](const char* column) {
        return db().scalar(QStringLiteral("SELECT %1 FROM SYSADM.CLIENT_SUMM WHERE CODE = 'C0006'")
                               .arg(QLatin1String(column)));
    };
    // 518475 + 115980, and 311085: each the figure itself, not its neighbour.
    EXPECT_EQ(stored("SELL_TURN").toDouble(), 634455.0);
    EXPECT_EQ(stored("BUY_TURN").toDouble(), 311085.0);
    EXPECT_EQ(stored("TURNOVER").toDouble(), 945540.0);
    for (const TradeSummaryRow& r : TradeSummary(db())) {
        if (r.exchange != QLatin1String("NSE")) continue;
        EXPECT_EQ(r.sellTurnover, 634455.0);
        EXPECT_EQ(r.buyTurnover, 311085.0);
        EXPECT_EQ(r.totalTurnover, 945540.0);
    }
    EXPECT_EQ(ClientTurnover(db()), (QList<QStringList>{{"C0006", "945540"}}));
}

TEST_F(ClientSummaryTest, SpanOfSymbolsHeldOnlyAsLongOptionsGoesToZero) {
    db().exec("DELETE FROM SYSADM.NETPOS");
    db().exec("DELETE FROM SYSADM.SYMBOLMARGIN");
    db().exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, NET_QTY) VALUES "
        "('A', 'NSE', 'OPTCUR', 'USDINR', 1000), ('A', 'NSE', 'OPTCUR', 'USDINR', 2000), "
        "('A', 'NSE', 'OPTCUR', 'EURINR', 1000), ('A', 'NSE', 'FUTCUR', 'EURINR', 0), "
        "('A', 'NSE', 'OPTCUR', 'GBPINR', 1000), ('A', 'NSE', 'OPTCUR', 'GBPINR', -1000), "
        "('A', 'NSE', 'OPTCUR', 'JPYINR', 1000), ('A', 'MCX', 'OPTCUR', 'USDINR', 1000), "
        "('A', 'MCX', 'FUTCUR', 'USDINR', 1000)");
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('A', 'USDINR', 'NSE', 500, 10), ('A', 'EURINR', 'NSE', 600, 10), "
        "('A', 'GBPINR', 'NSE', 700, 10), ('A', 'JPYINR', 'NSE', -80, 10), "
        "('A', 'USDINR', 'MCX', 900, 10)");
    db().exec("INSERT INTO SYSADM.LIVEMARGIN (CLIENTCD, EXCHANGE, SPAN) VALUES ('A', 'NSE', 1720)");
    EXPECT_EQ(ZeroLongOptionSpan(db()), 1);
    QStringList spans;
    Rows q = db().query(
        "SELECT SYMBOL, EXCHANGE, SPAN FROM SYSADM.SYMBOLMARGIN ORDER BY EXCHANGE, SYMBOL");
    while (q.next())
        spans << q.value(0).toString() + " " + q.value(1).toString() + " " +
                     numberText(q.value(2).toDouble());
    // Long only: zeroed; a flat future or a short option keeps it; a negative SPAN stays.
    EXPECT_EQ(spans, (QStringList{"USDINR MCX 900", "EURINR NSE 600", "GBPINR NSE 700",
                                  "JPYINR NSE -80", "USDINR NSE 0"}));
    EXPECT_EQ(db().scalar("SELECT SPAN FROM SYSADM.LIVEMARGIN").toDouble(), 1720);
}

TEST_F(ClientSummaryTest, TheRefreshStepZeroesLongOptionSpanAndReadsTheSwitches) {
    // B is long a JPYINR option on USE and nothing else in it: its SPAN leaves the USE margin.
    db().exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, OPTIONTYPE, "
        "NET_QTY, MTM, TURN) VALUES ('B', 'USE', 'OPTCUR', 'JPYINR', 'CE', 1000, 0, 0)");
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('B', 'JPYINR', 'USE', 400, 0)");
    db().exec("INSERT INTO SYSADM.CLIENT_SUMM (CODE) VALUES ('OLD')");
    ScriptedInteraction ui;
    Session session;
    RefreshRun run{db(), ui, session, {}, DefaultRefreshSteps(), {}, {}, install.root(), {}, false};
    run.switches.activeClientsOnly = true;
    run.switches.withTaxes = true;
    ASSERT_TRUE(run.steps.clientSummary);
    run.steps.clientSummary(run);
    EXPECT_TRUE(run.failedSteps.isEmpty()) << run.failedSteps.join('\n').toStdString();
    EXPECT_EQ(codes(), (QStringList{"A", "B"}));
    EXPECT_EQ(summary("A").value("NSE_CHRG"), "355");
    EXPECT_EQ(summary("B").value("USE_MARGIN"), "2100");

    // Passed over, a failing insert leaves the table empty and is counted.
    db().exec("DROP TABLE SYSADM.PARTYTRN");
    run.steps.clientSummary(run);
    EXPECT_EQ(run.failedSteps.size(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.CLIENT_SUMM").toInt(), 0);

    // The client grid is emptied after the SPAN pass and before the table, so a run that
    // "Show Error" ends in the rebuild shows no clients of the last refresh.
    db().exec("INSERT INTO SYSADM.CLIENT_SUMM (CODE) VALUES ('OLD')");
    QStringList calls;
    run.window.emptyClientGrid = [&] {
        calls << QString("grid emptied, %1 stored")
                     .arg(db().scalar("SELECT COUNT(*) FROM SYSADM.CLIENT_SUMM").toInt());
    };
    run.switches.showError = true;
    ui.queue("ok");
    EXPECT_ANY_THROW(run.steps.clientSummary(run));
    EXPECT_EQ(calls, QStringList{"grid emptied, 1 stored"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.CLIENT_SUMM").toInt(), 0);
}

// --- the main window's figures ------------------------------------------------------------

class ClientGridTest : public ::testing::Test {
  protected:
    ClientGridTest() {
        startedUp(install);
        db().exec("DELETE FROM SYSADM.CUSTOM_VIEW");
        db().exec(
            "INSERT INTO SYSADM.CUSTOM_VIEW (FIELDINDEX, FIELDNAME, FIELDNARR, FIELDREQ, "
            "FIELDTYPE) VALUES (2, 'TOTAL_MARGIN', 'M', 'Y', 'DOUBLE'), "
            "(0, 'CODE', 'C', 'Y', 'CHAR'), (1, 'TOTAL_DEPOSIT', 'D', 'Y', 'DOUBLE'), "
            "(3, 'DELTA', 'X', 'N', 'DOUBLE')");
        db().exec(
            "INSERT INTO SYSADM.CLIENT_SUMM (CODE, TOTAL_DEPOSIT, TOTAL_MARGIN, TOTAL_MTM, DELTA, "
            "TURNOVER, BUY_TURN, SELL_TURN, BUY_TURN_STK, SELL_TURN_STK) VALUES "
            "('A', 200000, 50000, -100000, -7, 123, 1, 2, 3, 4), "
            "('B', 0, 0, 0, 3, 0, 0, 0, 0, 0), "
            "('C', 100000, 10000, 25000.5, 5, NULL, NULL, NULL, NULL, NULL)");
    }
    Database& db() { return install.db(); }
    testing::TempInstall install;
};

TEST_F(ClientGridTest, ShownColumnsThenTheEightComputedOnesInTheChosenOrder) {
    const QList<QStringList> rows = ClientGridRows(db(), "ABS(DELTA)", "DESC");
    ASSERT_EQ(rows.size(), 3);
    // Code, deposit, margin; turnover, fund, MTM %, margin utilisation, the four turnovers.
    EXPECT_EQ(rows[0], (QStringList{"A", "200000", "50000", "123", "100000", "-50", "50", "1", "2",
                                    "3", "4"}));
    // An empty turnover stays empty.
    EXPECT_EQ(rows[1].mid(0, 6), (QStringList{"C", "100000", "10000", "", "125000.5", "25.0005"}));
    EXPECT_NEAR(rows[1][6].toDouble(), 1000000 / 125000.5, 1e-9);
    EXPECT_EQ(rows[1].mid(7), (QStringList{"", "", "", ""}));
    // Deposit and MTM 0: both ratios are 0.
    EXPECT_EQ(rows[2], (QStringList{"B", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    const QList<QStringList> ascending = ClientGridRows(db(), "TOTAL_MTM", "ASC");
    EXPECT_EQ(ascending[0][0], "A");
    EXPECT_EQ(ascending[2][0], "C");
}

TEST_F(ClientGridTest, OnlyTheListedOrderChoicesAndAModelStartingAtZeroAreTaken) {
    EXPECT_THROW(ClientGridRows(db(), "TOTAL_MTM; DELETE FROM SYSADM.CLIENT_SUMM", "ASC"), DbError);
    EXPECT_THROW(ClientGridRows(db(), "CODE", "UP"), DbError);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.CLIENT_SUMM").toInt(), 3);
    db().exec("UPDATE SYSADM.CUSTOM_VIEW SET FIELDREQ='N' WHERE FIELDINDEX=0");
    EXPECT_THROW(ClientGridRows(db(), "CODE", "ASC"), DbError);
    db().exec("UPDATE SYSADM.CUSTOM_VIEW SET FIELDREQ='Y', FIELDNAME='CODE;X' WHERE FIELDINDEX=0");
    EXPECT_THROW(ClientGridRows(db(), "CODE", "ASC"), DbError);
}

TEST(SegmentSummaryTest, FiguresPerSegmentAndTheFirmsOptionSign) {
    testing::TempInstall install;
    Database& db = startedUp(install);
    db.exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, MTM) VALUES "
        "('A', 'MCX', 'FUTCUR', 'USDINR', 120.5), ('B', 'MCX', 'FUTCUR', 'EURINR', -20), "
        "('A', 'MCX', 'OPTCUR', 'USDINR', 999), ('A', 'USE', 'FUTCUR', 'USDINR', 7)");
    db.exec(
        "INSERT INTO SYSADM.COTRNMAST (TRADENO, EXCHANGE, INSTRUMENT_TYPE, TRN_QTY, TRADEPRICE, "
        "MULTIPLIER, TRADESTATUS) VALUES (1, 'NSE', 'OPTCUR', 1000, 0.5, 1, '11'), "
        "(2, 'NSE', 'OPTCUR', -400, 0.25, 1, '11'), (3, 'NSE', 'OPTCUR', 1000, 9, 1, '13'), "
        "(4, 'MCX', 'FUTCUR', 1000, 80, 1, '11')");
    db.exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('A', 'USDINR', 'NSE', 150000, 25000), ('B', 'USDINR', 'NSE', -5000, NULL), "
        "('A', 'USDINR', 'MCX', NULL, 300)");
    const SegmentSummary s = LoadSegmentSummary(db, "TEST BROKING", true);
    EXPECT_EQ(s.mcx.futMtm, "100.5");
    EXPECT_EQ(s.mcx.optionObli, "0");  // no option trades: an empty sum reads 0
    EXPECT_EQ(s.mcx.marginLacs, ".003");
    EXPECT_EQ(s.mcx.initial, "0");
    EXPECT_EQ(s.mcx.exposure, "300");
    EXPECT_EQ(s.nse.futMtm, "0");
    EXPECT_EQ(s.nse.optionObli, "-400");  // net purchases: negative
    EXPECT_EQ(s.nse.marginLacs, "1.7");
    EXPECT_EQ(s.nse.initial, "145000");
    EXPECT_EQ(s.nse.exposure, "25000");
    EXPECT_EQ(s.futureMtm, "107.5");
    EXPECT_EQ(s.optionMtm, "400");
    EXPECT_TRUE(s.failures.isEmpty());
    EXPECT_EQ(LoadSegmentSummary(db, "KESTON TRADING", true).optionMtm, "-400");

    db.exec("DELETE FROM SYSADM.NETPOS WHERE INSTRUMENT_TYPE LIKE 'F%'");
    EXPECT_EQ(LoadSegmentSummary(db, "TEST BROKING", true).futureMtm, "");

    // Passed over, a failing figure reads 0 and is reported; with "Show Error" it is thrown.
    db.exec("DROP TABLE SYSADM.SYMBOLMARGIN");
    const SegmentSummary failed = LoadSegmentSummary(db, "TEST BROKING", false);
    EXPECT_EQ(failed.mcx.marginLacs, "0");
    EXPECT_EQ(failed.failures.size(), 6);
    EXPECT_THROW(LoadSegmentSummary(db, "TEST BROKING", true), DbError);
}

class MarginExceededTest : public ::testing::Test {
  protected:
    // One client per case: deposit, P/L, margin, limit (empty: none; "-": no master row).
    void client(const QString& code, double finbal, double pl, double margin,
                const QString& limit) {
        db().exec(
            "INSERT INTO SYSADM.LIVEMARGIN (CLIENTCD, EXCHANGE, SPAN, MTMVALUE, FINBAL, PL) "
            "VALUES (?, 'NSE', ?, 0, ?, ?)",
            {code, margin, finbal, pl});
        if (limit != "-")
            db().exec(
                "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, LIMIT_PER) VALUES (?, ?, ?)",
                {code, "Name " + code, limit.isEmpty() ? QVariant() : QVariant(limit.toDouble())});
    }
    Database& db() { return install.db(); }
    testing::TempInstall install;
};

TEST_F(MarginExceededTest, StandardRuleListsUseOverTheLimit) {
    client("NEG", 0, -5000, 1000, "90");          // deposit + P/L negative: 100 %
    client("OVER", 120000, -20000, 80000, "75");  // 80 % of 1,00,000
    client("ZERO", 5000, -5000, 10, "150");       // nothing left: listed, whatever the limit
    client("UNDER", 100000, 0, 50000, "75");
    client("NOLIMIT", 0, -5000, 1000, "");
    client("NOMASTER", 0, -5000, 1000, "-");
    client("NOMARGIN", 0, -5000, 0, "10");
    const MarginExceeded m = LoadMarginExceeded(db(), "TEST BROKING");
    EXPECT_FALSE(m.firmRule);
    EXPECT_EQ(m.rows, (QList<QStringList>{{"NEG", "Name NEG", "-5000", "1000", "90", "100"},
                                          {"OVER", "Name OVER", "100000", "80000", "75", "80"},
                                          {"ZERO", "Name ZERO", "0", "10", "150", ""}}));
}

TEST_F(MarginExceededTest, FirmRuleListsLossesOverTheLimitHighestFirst) {
    client("LOSS", 100000, -30000, 0, "25");   // 30 %
    client("DEEP", 100000, -60000, 0, "25");   // 60 %
    client("NEGDEP", -10000, -5000, 0, "25");  // |(-5000 - 10000) x 100 / -10000| = 150 %
    client("PROFIT", 100000, 50000, 0, "0");
    client("SMALL", 100000, -10000, 0, "25");
    const MarginExceeded m = LoadMarginExceeded(db(), "QR TRADES");
    EXPECT_TRUE(m.firmRule);
    EXPECT_EQ(m.rows, (QList<QStringList>{{"NEGDEP", "Name NEGDEP", "-10000", "-5000", "25", "150"},
                                          {"DEEP", "Name DEEP", "100000", "-60000", "25", "60"},
                                          {"LOSS", "Name LOSS", "100000", "-30000", "25", "30"}}));
}

}  // namespace
}  // namespace tv
