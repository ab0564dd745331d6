// The reports over the computed tables and the trade table, on small fixtures.

#include <gtest/gtest.h>

#include "comparative_margin.h"
#include "database.h"
#include "db_helpers.h"
#include "debtor_creditor_list.h"
#include "scripwise_net_position.h"
#include "startup_checks.h"
#include "symbol_client_margin.h"
#include "temp_install.h"
#include "turnover_detail.h"

namespace tv {
namespace {

class ComputedTableReports : public ::testing::Test {
  protected:
    // The constructor runs StartupSchemaChecks for groups 1, 2 and 3, in that order, before any
    // test body runs, so each test starts from a fresh install that has been through all three
    // groups.
    ComputedTableReports() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db(), group);
    }

    // Helpers and reports all go through this accessor, so they share the one database owned by
    // install.
    Database& db() { return install.db(); }

    // Inserts one NETPOS row. Every row gets NET_VALUE -1000.5 and CLOSE_RATE 82.1234, so those
    // cells match in all report lines. netLots is stored in MKTLOT. code and lotSize are QVariants
    // so that a test can pass an empty one to store NULL.
    void netpos(const QVariant& code, const char* exchange, const char* symbol, const char* expiry,
                const char* optionType, double strike, double bf, double bought, double sold,
                const QVariant& lotSize, double netLots, double mtm = 0) {
        db().exec(
            "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, SYMBOL, EXPIRYDATE, OPTIONTYPE, "
            "STRIKEPRICE, BFQTY, PURQTY, SALEQTY, LOTSIZE, MKTLOT, NET_VALUE, CLOSE_RATE, MTM) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {code, exchange, symbol, expiry, optionType, strike, bf, bought, sold, lotSize, netLots,
             -1000.5, 82.1234, mtm});
    }

    // The name is "NAME " followed by the code, e.g. "NAME A", which is the text the margin
    // reports expect. An omitted branch is stored as NULL.
    void party(const char* code, const QVariant& branch = {}) {
        db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, BRANCHIND) VALUES (?, ?, ?)",
                  {code, QString("NAME ") + code, branch});
    }

    // Every trade is an NSE FUTCUR contract with strike 0 and option type FX. units fills UNIT,
    // which the open-unit reports sum. qty, price and multiplier fill the turnover inputs, with
    // price and multiplier defaulting to 1.
    void trade(const QVariant& client, const char* symbol, const char* expiry,
               const QVariant& status, int units, double qty = 0, const QVariant& price = 1,
               const QVariant& multiplier = 1) {
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, TRADESTATUS, UNIT, TRN_QTY, TRADEPRICE, "
            "MULTIPLIER) VALUES ('NSE', ?, 'FUTCUR', ?, ?, 0, 'FX', ?, ?, ?, ?, ?)",
            {client, symbol, expiry, status, units, qty, price, multiplier});
    }

    // As a member, install is constructed before the constructor body runs, so db() already works
    // there.
    testing::TempInstall install;
};

// --- Symbolwise net position

TEST_F(ComputedTableReports, NetPositionFiltersEachNarrowByTheirExactText) {
    // The fixtures mix case (c1 beside C1), three exchanges (NSE, MCX, USE) and one row with a
    // NULL code.
    netpos("C1", "NSE", "USDINR", "2099-01-29", "FX", 0, 2, 3000, 1000, 1000, 4);
    netpos("C2", "MCX", "USDINR", "2099-01-29", "FX", 0, 0, 2000, 0, 1000, 2);
    netpos("c1", "NSE", "EURINR", "2099-02-26", "CE", 90.5, 0, 1000, 0, 1000, 1);
    netpos("C3", "USE", "USDINR", "2099-02-26", "PE", 82, 0, 0, 3000, 1000, -3);
    netpos({}, "NSE", "USDINR", "2099-01-29", "FX", 0, 0, 1000, 0, 1000, 1);

    // Joins the first cell of each returned row with commas, so no rows gives "".
    const auto codes = [&](const ScripwiseFilter& f) {
        QStringList out;
        for (const QStringList& row : ScripwiseNetPositions(db(), f)) out << row[0];
        return out.join(',');
    };
    struct Case {
        const char* name;
        ScripwiseFilter filter;
        const char* codes;
    };
    // The default filter keeps rows from every exchange. The cases fill the filter in order:
    // symbol, client, exchange, expiry as dd-mm-yyyy, strike, option type. Cases after the
    // exchange one pass "ALL" there so that only the later field narrows. A field set to an empty
    // string matches nothing, while a strike that is not a number or a quote in a symbol gives no
    // rows and no error.
    ScripwiseFilter all;
    const Case cases[] = {
        // By symbol, then expiry; rows without a client code never show.
        {"no filter", all, "c1,C1,C2,C3"},
        {"symbol", {"EURINR"}, "c1"},
        {"unknown symbol", {"XYZ"}, ""},
        {"client keeps its case", {{}, "c1"}, "c1"},
        {"exchange typed in full", {{}, {}, "USE"}, "C3"},
        {"empty exchange", {{}, {}, ""}, ""},
        {"expiry", {{}, {}, "ALL", "26-02-2099"}, "c1,C3"},
        {"strike", {{}, {}, "ALL", {}, "90.50"}, "c1"},
        {"strike no number", {{}, {}, "ALL", {}, "9x"}, ""},
        {"option type", {{}, {}, "ALL", {}, {}, "FX"}, "C1,C2"},
        {"empty option type", {{}, {}, "ALL", {}, {}, ""}, ""},
        {"quote in a filter", {"US'D"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(codes(c.filter), c.codes) << c.name;
    // 31-02-2099 is not a real date, and the report is expected to raise DbError rather than
    // return an empty list.
    EXPECT_THROW(codes({{}, {}, "ALL", "31-02-2099"}), DbError);
}

TEST_F(ComputedTableReports, NetPositionLineIsInLotsAndALotSizeOfZeroLeavesLotsEmpty) {
    // Bought 3000 and sold 1500 with lot size 1000 come out as 3 and 1.5 lots. Brought-forward 2
    // is shown as stored, not divided. Net 3.5 is the MKTLOT value passed in.
    netpos("C1", "NSE", "USDINR", "2099-01-29", "FX", 0, 2, 3000, 1500, 1000, 3.5, 250.75);
    // A lot size of 0 here and NULL on the next row must both leave the bought and sold lot cells
    // empty.
    netpos("C2", "NSE", "USDINR", "2099-01-29", "FX", 0, 1, 3000, 1000, 0, 2);
    netpos("C3", "NSE", "USDINR", "2099-01-29", "FX", 0, 1, 3000, 1000, {}, 2);
    const QList<QStringList> rows = ScripwiseNetPositions(db(), {});
    ASSERT_EQ(rows.size(), 3);
    // Expiry is folded into the symbol cell as symbol(dd-mm-yyyy), and trailing zeros are dropped,
    // so strike 0 shows as "0".
    EXPECT_EQ(rows[0], (QStringList{"C1", "USDINR(29-01-2099)", "FX", "0", "2", "3", "1.5", "3.5",
                                    "-1000.5", "82.1234", "250.75"}));
    EXPECT_EQ(rows[1].mid(4, 3), (QStringList{"1", "", ""}));
    EXPECT_EQ(rows[2].mid(4, 3), (QStringList{"1", "", ""}));
}

TEST_F(ComputedTableReports, NetPositionTotalsSumTheShownCellsWithClosingRateZero) {
    // Cells as a grid shows them; empty rows and cells count 0.
    const QList<QStringList> shown = {
        {"C1", "X", "FX", "0.00", "2", "3", "2", "1.00", "-100.50", "82.1200", "10.25"},
        {"C2", "X", "FX", "0.00", "-1", "", "1", "-1.00", "50.25", "83.0000", "-0.25"},
        QStringList(11),
    };
    // Column by column: 2 + -1 = 1, 3 + empty = 3, -100.50 + 50.25 = -50.25, and 10.25 - 0.25 =
    // 10, shown without decimals. The closing-rate column is always 0, and the first four columns
    // are "Total" and blanks.
    EXPECT_EQ(ScripwiseTotals(shown),
              (QStringList{"Total", "", "", "", "1", "3", "3", "0", "-50.25", "0", "10"}));
    // Ten all-empty rows still give a full totals line of zeros.
    EXPECT_EQ(ScripwiseTotals(QList<QStringList>(10, QStringList(11))),
              (QStringList{"Total", "", "", "", "0", "0", "0", "0", "0", "0", "0"}));
    // Large figures that cancel leave binary noise well above ten decimals; the totals keep the
    // column's two.
    const QList<QStringList> cancelling = {
        {"C1", "X", "FX", "0", "0", "0", "0", "0", "100000000.10", "0", "100000000.10"},
        {"C2", "X", "FX", "0", "0", "0", "0", "0", "-100000000.00", "0", "-100000000.00"},
    };
    // 100000000.10 - 100000000.00 comes out as ".1", with no leading zero.
    EXPECT_EQ(ScripwiseTotals(cancelling).mid(8), (QStringList{".1", "0", ".1"}));
}

// --- Open units and gross units

TEST_F(ComputedTableReports, OpenUnitsListEveryPositionStillOpenWhateverItsSign) {
    // A to D sit in branch B01 and E in B02. The branch filter and the per-symbol lines group on
    // this.
    for (const char* code : {"A", "B", "C", "D"}) party(code, "B01");
    party("E", "B02");
    // A: carried 5, bought 3. B: carried 5, sold 5. C: carried 5, sold 10. D: short 4.
    trade("A", "USDINR", "2099-01-29", "13", 5);
    trade("A", "USDINR", "2099-01-29", "11", 3);
    trade("B", "USDINR", "2099-01-29", "13", 5);
    trade("B", "USDINR", "2099-01-29", "11", -5);
    trade("C", "USDINR", "2099-01-29", "13", 5);
    trade("C", "USDINR", "2099-01-29", "11", -10);
    trade("D", "EURINR", "2099-01-29", "11", -4);
    trade("E", "USDINR", "2099-01-29", "11", 2);
    // No master row: left out of the open units.
    trade("Z", "USDINR", "2099-01-29", "11", 7);

    // B nets 5 - 5 = 0 and drops out. The last cell is the open quantity without its sign: C's 5 -
    // 10 shows as 5 and D's -4 as 4. Only status 13 units fill the carried cell.
    EXPECT_EQ(OpenUnits(db(), {}),
              (QList<QStringList>{{"A", "USDINR", "29-01-2099", "0", "FX", "5", "8"},
                                  {"C", "USDINR", "29-01-2099", "0", "FX", "5", "5"},
                                  {"D", "EURINR", "29-01-2099", "0", "FX", "0", "4"},
                                  {"E", "USDINR", "29-01-2099", "0", "FX", "0", "2"}}));
    // Filtering to USDINR leaves A, C and E.
    EXPECT_EQ(OpenUnits(db(), {"USDINR"}).size(), 3);
    // A branch: one line per contract, its clients together, no code.
    EXPECT_EQ(OpenUnits(db(), {{}, "B01"}),
              (QList<QStringList>{{"", "EURINR", "29-01-2099", "0", "FX", "0", "4"},
                                  {"", "USDINR", "29-01-2099", "0", "FX", "15", "3"}}));
    // Per symbol the signed sums of the open lines: A 8 + C -5 + E 2.
    EXPECT_EQ(OpenUnits(db(), {{}, {}, true}),
              (QList<QStringList>{{"", "EURINR", "", "", "", "0", "-4"},
                                  {"", "USDINR", "", "", "", "10", "5"}}));
    // The per-symbol view also honours the branch filter, so B02 keeps only E's line.
    EXPECT_EQ(OpenUnits(db(), {{}, "B02", true}),
              (QList<QStringList>{{"", "USDINR", "", "", "", "0", "2"}}));
    // A branch with no clients gives an empty list, not a totals line.
    EXPECT_TRUE(OpenUnits(db(), {{}, "B09"}).isEmpty());
}

TEST_F(ComputedTableReports, GrossUnitsAddTheAbsoluteNetOfEachContract) {
    // Long 2 and short 2 of one contract offset; the same lots in two expiries add up; trades
    // without a client count.
    trade("A", "USDINR", "2099-01-29", "11", 2);
    trade("B", "USDINR", "2099-01-29", "11", -2);
    trade("A", "EURINR", "2099-01-29", "11", 2);
    trade("B", "EURINR", "2099-02-26", "11", -2);
    trade({}, "GBPINR", "2099-01-29", "11", -3);
    // USDINR nets 2 - 2 = 0 within one contract and is not listed. EURINR spans two expiries, |2|
    // + |-2| = 4. GBPINR counts |-3| = 3 although it has no client. Lines come in symbol order.
    EXPECT_EQ(GrossOpenUnits(db()), (QList<QStringList>{{"EURINR", "4"}, {"GBPINR", "3"}}));
}

TEST_F(ComputedTableReports, MarginsAndListsFollowTheirFilters) {
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('C2', 'USDINR', 'NSE', 100, 5), ('C1', 'USDINR', 'MCX', 50.5, 2), "
        "('C1', 'EURINR', 'NSE', 10, 1)");
    // Rows are symbol, client, SPAN and MTMVALUE, ordered by client within the symbol. The
    // exchange is not shown.
    EXPECT_EQ(SymbolClientMargins(db(), "USDINR"),
              (QList<QStringList>{{"USDINR", "C1", "50.5", "2"}, {"USDINR", "C2", "100", "5"}}));
    // An empty symbol lists every symbol, EURINR first.
    EXPECT_EQ(SymbolClientMargins(db(), {}).first(), (QStringList{"EURINR", "C1", "10", "1"}));
    db().exec(
        "INSERT INTO SYSADM.COCONTRACTS (SYMBOL) VALUES ('USDINR'), ('USDINR'), ('GOLDM'), "
        "(NULL)");
    // The duplicate USDINR rows collapse to one entry, and neither NULL nor GOLDM is listed.
    EXPECT_EQ(MarginSymbols(db()), QStringList{"USDINR"});
    party("A", "B01");
    party("B");
    // B has no branch, so only B01 is listed.
    EXPECT_EQ(ClientBranches(db()), QStringList{"B01"});
}

// --- Comparative margin sheet

TEST_F(ComputedTableReports, MarginsAgainstTheClientMarginFilesOrderedByTheIncrease) {
    for (const char* code : {"A", "B", "C", "D"}) party(code);
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('A', 'USDINR', 'MCX', 100, 10), ('A', 'USDINR', 'NSE', 200, 20), "
        "('A', 'EURINR', 'NSE', NULL, 5), ('B', 'USDINR', 'NSE', 50, 5), "
        "('D', 'USDINR', 'BSE', 70, 7), ('X', 'USDINR', 'NSE', 1, 1)");
    db().exec(
        "INSERT INTO SYSADM.FOMARGIN (WDATE, CLIENTCD, EXCHANGE, MARGIN, INITMARGIN, MTMVALUE) "
        "VALUES ('2099-01-28', 'A', 'MCX', 30, NULL, NULL), "
        "('2099-01-28', 'A', 'NSE', 999, 40, NULL), ('2099-01-28', 'C', 'NSE', NULL, 80, 20), "
        "('2099-01-27', 'B', 'NSE', NULL, 500, 0)");
    EXPECT_EQ(LatestClientMarginDate(db()), "28-01-2099");

    // Cells are code, name, current MCX, earlier MCX, current NSE, earlier NSE and increase. A:
    // MCX 100 + 10 = 110 and NSE 200 + 20 = 220, while the NULL-SPAN EURINR row adds nothing. The
    // earlier figures are 30 and 40, so the increase is 330 - 70 = 260. C's earlier NSE is 80 + 20
    // = 100, giving -100. B's 27th-dated row is not that date, so its earlier figure is 0. D's BSE
    // margin feeds no column. X has no party row and is absent. Rows run by increase, descending.
    EXPECT_EQ(ComparativeMargins(db(), false, "28-01-2099"),
              (QList<QStringList>{{"A", "NAME A", "110", "30", "220", "40", "260"},
                                  {"B", "NAME B", "0", "0", "55", "0", "55"},
                                  {"D", "NAME D", "0", "0", "0", "0", "0"},
                                  {"C", "NAME C", "0", "0", "0", "100", "-100"}}));
    // No date, or a date without files: every earlier figure is 0.
    for (const QString& date : {QString(), QStringLiteral("01-01-2099")}) {
        const QList<QStringList> rows = ComparativeMargins(db(), false, date);
        ASSERT_EQ(rows.size(), 3) << date.toStdString();
        EXPECT_EQ(rows[0], (QStringList{"A", "NAME A", "110", "0", "220", "0", "330"}));
    }
    // An impossible date raises DbError, as in the net position filter.
    EXPECT_THROW(ComparativeMargins(db(), false, "31-02-2099"), DbError);
}

TEST_F(ComputedTableReports, MarginsAgainstTheStoredSummary) {
    party("A");
    party("B");
    db().exec(
        "INSERT INTO SYSADM.CLIENT_SUMM (CODE, MCX_MARGIN, NCDEX_MARGIN) VALUES "
        "('A', 10, 20), ('B', 5, 0), ('X', 1, 1)");
    // The earlier table is an exact copy of the current one, so every increase is 0. The date
    // argument is ignored in this mode.
    db().exec("CREATE TABLE SYSADM.CLIENT_SUMM_PREV AS SELECT * FROM SYSADM.CLIENT_SUMM");
    for (const QStringList& row : ComparativeMargins(db(), true, "not read"))
        EXPECT_EQ(row[6], "0") << row.join(',').toStdString();
    db().exec("UPDATE SYSADM.CLIENT_SUMM SET NCDEX_MARGIN = 100 WHERE CODE = 'B'");
    db().exec("DELETE FROM SYSADM.CLIENT_SUMM WHERE CODE = 'A'");
    // B's NCDEX moves from 0 to 100, for an increase of 100. A is missing from the current table,
    // so its current cells are 0 against earlier 10 and 20, giving -30. X has no party row and is
    // absent.
    EXPECT_EQ(ComparativeMargins(db(), true, {}),
              (QList<QStringList>{{"B", "NAME B", "5", "5", "100", "0", "100"},
                                  {"A", "NAME A", "0", "10", "0", "20", "-30"}}));
}

// --- Debtor and creditor list

TEST_F(ComputedTableReports, DebtorCreditorFiguresPerClient) {
    party("A", "B01");
    party("B");
    db().exec(
        "INSERT INTO SYSADM.CLIENT_SUMM (CODE, MCX_DEPOSIT, NCDEX_DEPOSIT, MCX_MTM, NCDEX_MTM) "
        "VALUES ('A', 2000, 3000, -7000, 0), ('B', 5000, 0, -2000, -3000), "
        "('Z', 100, NULL, 50.5, 0)");
    // A 40-character name, to check that the rows cut it to 35.
    db().exec("UPDATE SYSADM.PARTYMST SET PAR_NAME = ? WHERE PAR_CODE = 'A'", {QString(40, 'N')});
    // Cells are branch ("HO" when none), code, name, deposits summed, MTM summed, and the debit or
    // credit balance. A: 5000 - 7000 = -2000 goes to the debit cell as 2000. Z: 100 + 50.5 = 150.5
    // goes to the credit cell. Z has no party row, so its name is empty. B01 rows come before HO
    // rows.
    EXPECT_EQ(DebtorCreditorRows(db()),
              (QList<QStringList>{{"B01", "A", QString(35, 'N'), "5000", "-7000", "2000", "0"},
                                  {"HO", "B", "NAME B", "5000", "-5000", "0", "0"},
                                  {"HO", "Z", "", "100", "50.5", "0", "150.5"}}));
}

TEST_F(ComputedTableReports, DebtorCreditorSectionsHeadAndCloseEachBranch) {
    using Style = DebtorCreditorSheet::Style;
    const QList<QStringList> rows = {{"B01", "A", "NA", "100", "-50", "0", "50"},
                                     {"B01", "B", "NB", "10", "-30", "20", "0"},
                                     {"HO", "C", "NC", "5", "0", "0", "5"}};
    // 18 is the grid's starting row count. Lines are numbered from row 1.
    const DebtorCreditorSheet sheet = LayOutDebtorCreditor(rows, 18);
    // Each branch opens with a "Branch" line, Blue for B01 and Bold for HO, then its clients
    // without the branch cell, then a Blue subtotal. For B01: 100 + 10 = 110, -50 - 30 = -80, 0 +
    // 20 = 20 and 50 + 0 = 50.
    const QList<DebtorCreditorSheet::Line> expected = {
        {1, {"Branch", "B01"}, Style::Blue},
        {2, {"A", "NA", "100", "-50", "0", "50"}, Style::Plain},
        {3, {"B", "NB", "10", "-30", "20", "0"}, Style::Plain},
        {4, {"", "", "110", "-80", "20", "50"}, Style::Blue},
        {5, {"Branch", "HO"}, Style::Bold},
        {6, {"C", "NC", "5", "0", "0", "5"}, Style::Plain},
        {7, {"", "", "5", "0", "0", "5"}, Style::Blue},
    };
    ASSERT_EQ(sheet.lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sheet.lines[i].row, expected[i].row) << i;
        EXPECT_EQ(sheet.lines[i].cells, expected[i].cells) << i;
        EXPECT_EQ(sheet.lines[i].style, expected[i].style) << i;
    }
    EXPECT_EQ(sheet.rowCount, 18);

    // No client: only a subtotal of zeros in row 2.
    const DebtorCreditorSheet empty = LayOutDebtorCreditor({}, 18);
    ASSERT_EQ(empty.lines.size(), 1);
    EXPECT_EQ(empty.lines[0].row, 2);
    EXPECT_EQ(empty.lines[0].cells, (QStringList{"", "", "0", "0", "0", "0"}));
    EXPECT_EQ(empty.lines[0].style, Style::Blue);
    EXPECT_EQ(empty.rowCount, 18);

    // More rows than the grid holds: it grows as the rows are written.
    QList<QStringList> many;
    for (int i = 0; i < 20; ++i)
        many << QStringList{i < 10 ? "B01" : "B02", QString("C%1").arg(i), "", "1", "0", "0", "1"};
    // The ten B02 clients, C10 to C19, give a last subtotal of 10 on row 24, beyond the 18 rows
    // the grid started with.
    const DebtorCreditorSheet grown = LayOutDebtorCreditor(many, 18);
    // 2 headers, 20 clients, 2 subtotals.
    EXPECT_EQ(grown.lines.size(), 24);
    EXPECT_EQ(grown.lines.last().row, 24);
    EXPECT_EQ(grown.lines.last().cells, (QStringList{"", "", "10", "0", "0", "10"}));
    EXPECT_GE(grown.rowCount, 24);
}

// --- Turnover

TEST_F(ComputedTableReports, TurnoverCountsSalesPositiveAndLeavesOutBroughtForwardRows) {
    // 20 × 6.25 = 125.
    trade("A", "USDINR", "2099-01-29", "11", 0, 20, 6.25);
    // A negative quantity counts by its size: |-10| × 6.5 = 65, so A totals 190.
    trade("A", "USDINR", "2099-01-29", "11", 0, -10, 6.5);
    // This status 13 row and the following NULL-status row are both left out of A's total.
    trade("A", "USDINR", "2099-01-29", "13", 0, 1000, 80);
    trade("A", "USDINR", "2099-01-29", QVariant(), 0, 1000, 80);
    // |-100000| × 0.5 × 0.01 = 500.
    trade("J", "JPYINR", "2099-01-29", "11", 0, -100000, 0.5, 0.01);
    // A NULL price leaves N's turnover cell empty rather than 0.
    trade("N", "USDINR", "2099-01-29", "11", 0, 10, {});
    trade({}, "USDINR", "2099-01-29", "11", 0, 1, 2);
    // A trade without a client is still listed, with an empty code, after the coded clients: 1 × 2
    // = 2.
    EXPECT_EQ(ClientTurnover(db()),
              (QList<QStringList>{{"A", "190"}, {"J", "500"}, {"N", ""}, {"", "2"}}));
}

}  // namespace
}  // namespace tv
