// The trade-table reports over one fixture day: detailed net position, trade details, the
// client trade book and the option premium.

#include <gtest/gtest.h>

#include <algorithm>

#include "client_trade_book.h"
#include "detailed_net_position.h"
#include "option_premium.h"
#include "temp_install.h"
#include "trade_details_report.h"
#include "trade_table_fixture.h"

namespace tv {
namespace {

// The fixture day: AddTradeTableDay loads it, and the inserts below date their rows with it;
// kWorkingDate is the same day as the dd-MM-yyyy text that DetailedNetPosition is given.
const QDate kDay(2099, 1, 15);
const QString kWorkingDate = QStringLiteral("15-01-2099");

// Orders rows by their cells joined with '|', so a report is compared without regard to the order
// it returns rows in. Expected lists with more than one row go through the same function, so both
// sides sort alike. The list is taken by value, so the caller's list is left as it was.
QList<QStringList> sorted(QList<QStringList> rows) {
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a.join('|') < b.join('|'); });
    return rows;
}

// Turns an expected row written as one pipe-separated literal into cells. Two pipes side by side
// give an empty cell, as in "0||110000", which is how blank report cells are written.
QStringList split(const char* line) {
    return QString::fromUtf8(line).split('|');
}

// Each test gets its own TempInstall with the fixture day loaded. The install member is built
// before the constructor body runs, so install.db() is ready when AddTradeTableDay uses it.
class TradeTableReports : public ::testing::Test {
  protected:
    TradeTableReports() { testing::AddTradeTableDay(install.db(), kDay); }

    // Lists the net position of kWorkingDate under the filter, sorted so that row order is not
    // checked.
    QList<QStringList> netPosition(const NetPositionFilter& f) {
        return sorted(DetailedNetPosition(install.db(), kWorkingDate, f));
    }

    testing::TempInstall install;
};

// Columns are exchange, client, instrument type, symbol, expiry, BF qty, buy qty, buy value, sale
// qty, sale value, net qty, net value, close rate, MTM and option obligation. In the first row the
// net qty 3.5 is (2000 + 3000 - 1500) / 1000 lots. The net value -281515 is 124495 sold less
// 246010 bought, less 160000 for the 2000 brought forward. The MTM 12485 is 3500 × 84 - 281515.
TEST_F(TradeTableReports, NetPositionPerContractOfTheWorkingDay) {
    // Brought-forward rows, brokerage on both sides, MCX buys in lots, an option's MTM as its net
    // premium, a flat contract, a client without a master row; no line for the contract the
    // contract master lacks, nor for the trade of another day.
    const QList<QStringList> expected = sorted({
        split("NSE|C1|FUTCUR|USDINR0FX|29-01-2099|2000|3000|246010|1500|124495|3.5|-281515|84|"
              "12485|0"),
        split("NSE|C1|OPTCUR|USDINR82.5CE|29-01-2099|0|2000|500|0|0|2|-500|1.5|-500|-500"),
        split("NSE|C1|OPTCUR|USDINR80CE|29-01-2099|0|0|0|1000|100|-1|100|0|100|100"),
        split("NSE|C1|FUTCUR|EURINR0FX|29-01-2099|0|1000|90002|1000|90998|0|996|0|996|0"),
        split("NSE|C2|FUTCUR|USDINR0FX|29-01-2099|0|5000|410000|0|0|5|-410000|84|10000|0"),
        split("MCX|C2|FUTCUR|USDINR0FX|29-01-2099|0|5|410000|0|0|5|-410000|83|5000|0"),
        split("NSE|C2|OPTCUR|JPYINR1.25PE|29-01-2099|0|100000|50000|0|0|1|-50000|0|-50000|"
              "-50000"),
        split("USE|C2|FUTCUR|GBPINR0FX|29-01-2099|0|1000|100000|0|0|1|-100000|0|-100000|0"),
        split("NSE|C3|FUTCUR|USDINR0FX|29-01-2099|0|1000|82000|0|0|1|-82000|84|2000|0"),
        split("NSE|C4|OPTCUR|USDINR82.5CE|29-01-2099|3000|0|0|0|0|3|-600|1.5|-600|0"),
        split("NSE|C5|FUTCUR|EURINR0FX|29-01-2099|0|1000|90000|1000|90500|0|500|0|500|0"),
    });
    EXPECT_EQ(netPosition({}), expected);
}

// Each case has a name for the failure message, a filter, and its expected rows. Lists with
// several rows are wrapped in sorted() to match netPosition.
TEST_F(TradeTableReports, NetPositionFiltersAndSwitches) {
    struct Case {
        const char* name;
        NetPositionFilter filter;
        QList<QStringList> expected;
    };
    // Starts from a default filter and applies one change, so each case states only the fields it
    // sets.
    auto with = [](auto change) {
        NetPositionFilter f;
        change(f);
        return f;
    };
    // The Neat id U2 and the user id NEAT8 select the same sale row. Here a CTCL filter matches on
    // the first 12 digits, and the whole 14-character id matches nothing. A summary row sums one
    // client's contracts under FO with symbol and expiry blank: C1's buy qty 6000 is 3000 + 2000 +
    // 1000, its MTM 13081 is 12485 - 500 + 100 + 996, and its obligation -400 is -500 + 100.
    // Open-only leaves out flat EURINR, so buys drop to 5000 and C5 goes.
    const QList<Case> cases = {
        {"exchange MCX",
         with([](auto& f) { f.exchange = "MCX"; }),
         {split("MCX|C2|FUTCUR|USDINR0FX|29-01-2099|0|5|410000|0|0|5|-410000|83|5000|0")}},
        {"exchange typed USE",
         with([](auto& f) { f.exchange = "USE"; }),
         {split("USE|C2|FUTCUR|GBPINR0FX|29-01-2099|0|1000|100000|0|0|1|-100000|0|-100000|0")}},
        {"exchange BSE", with([](auto& f) { f.exchange = "BSE"; }), {}},
        {"client in lower case", with([](auto& f) { f.client = "c3"; }), {}},
        {"client",
         with([](auto& f) { f.client = "C3"; }),
         {split("NSE|C3|FUTCUR|USDINR0FX|29-01-2099|0|1000|82000|0|0|1|-82000|84|2000|0")}},
        {"Neat id",
         with([](auto& f) { f.neatId = "U2"; }),
         {split("NSE|C1|FUTCUR|USDINR0FX|29-01-2099|0|0|0|1500|124495|-1.5|124495|84|-1505|0")}},
        {"12-digit CTCL id",
         with([](auto& f) { f.ctclId = "111122223333"; }),
         {split("NSE|C1|FUTCUR|USDINR0FX|29-01-2099|0|3000|246010|0|0|3|-246010|84|5990|0")}},
        {"whole CTCL id is not 12 digits", with([](auto& f) { f.ctclId = "111122223333AB"; }), {}},
        {"user id of the terminal map",
         with([](auto& f) { f.userId = "NEAT8"; }),
         {split("NSE|C1|FUTCUR|USDINR0FX|29-01-2099|0|0|0|1500|124495|-1.5|124495|84|-1505|0")}},
        {"intraday, one client",
         with([](auto& f) { f.intradayOnly = true, f.client = "C1", f.exchange = "NSE"; }),
         sorted({split("NSE|C1|FUTCUR|USDINR0FX|29-01-2099|0|3000|246010|1500|124495|1.5|"
                       "-121515|84|4485|0"),
                 split("NSE|C1|OPTCUR|USDINR82.5CE|29-01-2099|0|2000|500|0|0|2|-500|1.5|-500|"
                       "-500"),
                 split("NSE|C1|OPTCUR|USDINR80CE|29-01-2099|0|0|0|1000|100|-1|100|0|100|100"),
                 split("NSE|C1|FUTCUR|EURINR0FX|29-01-2099|0|1000|90002|1000|90998|0|996|0|996|"
                       "0")})},
        {"intraday leaves out brought-forward positions",
         with([](auto& f) { f.intradayOnly = true, f.client = "C4"; }),
         {}},
        {"open only drops the flat contracts",
         with([](auto& f) { f.openOnly = true, f.client = "C5"; }),
         {}},
        {"summary",
         with([](auto& f) { f.summary = true, f.client = "C1"; }),
         {split("NSE|C1|FO|||2000|6000|336512|3500|215593|4.5|-280919|0|13081|-400")}},
        {"summary of MCX counts units",
         with([](auto& f) { f.summary = true, f.exchange = "MCX"; }),
         {split("MCX|C2|FO|||0|5000|410000|0|0|5|-410000|0|5000|0")}},
        {"summary of open positions",
         with([](auto& f) { f.summary = true, f.openOnly = true, f.exchange = "NSE"; }),
         sorted({split("NSE|C1|FO|||2000|5000|246510|2500|124595|4.5|-281915|0|12085|-400"),
                 split("NSE|C2|FO|||0|105000|460000|0|0|6|-460000|0|-40000|-50000"),
                 split("NSE|C3|FO|||0|1000|82000|0|0|1|-82000|0|2000|0"),
                 split("NSE|C4|FO|||3000|0|0|0|0|3|-600|0|-600|0")})},
    };
    // Each case reports its own name when it fails, and the loop goes on to the next case.
    for (const Case& c : cases) EXPECT_EQ(netPosition(c.filter), c.expected) << c.name;
}

TEST_F(TradeTableReports, NetPositionFiguresShowWithoutBinaryNoise) {
    // Three buys at 83.2525 valued at 83.3525: the sums give 300.0000000000291 in binary.
    for (int n = 0; n < 3; ++n)
        install.db().exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRADE_DATE, TRADESTATUS, TRN_QTY, "
            "TRADEPRICE, MULTIPLIER, TRADENO) VALUES ('NSE', 'C9', 'FUTCUR', 'EURINR', "
            "'2099-01-29', 0, 'FX', 'FUTCUREURINR29JAN2099', ?, '11', 1000, 83.2525, 1, ?)",
            {isoDateText(kDay), 900 + n});
    // A close price for the same contract name on the same day, which the MTM below is valued at.
    install.db().exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, OPTIONTYPE, "
        "EXPIRYDATE, CLOSPRICE) VALUES (?, 'NSE', 'FUTCUREURINR29JAN2099', 0, 'FX', "
        "'2099-01-29', 83.3525)",
        {isoDateText(kDay)});
    // Buy value 3 × 1000 × 83.2525 = 249757.5, and MTM 3000 × 83.3525 - 249757.5 = 300. Both are
    // expected exactly as printed.
    NetPositionFilter f;
    f.client = "C9";
    EXPECT_EQ(netPosition(f),
              QList<QStringList>{split("NSE|C9|FUTCUR|EURINR0FX|29-01-2099|0|3000|249757.5|0|0|3|"
                                       "-249757.5|83.3525|300|0")});
}

// 31 February parses as no date, and the report throws instead of returning an empty list.
TEST_F(TradeTableReports, NetPositionRefusesAWorkingDateThatIsNoDate) {
    EXPECT_THROW(DetailedNetPosition(install.db(), "31-02-2099", {}), DbError);
}

// Columns used: 0 client, 2 exchange, 3 contract, 5 status, 6 lots and 11 trade number. The
// status-13 line with no trade number is the brought-forward row, shown as 2 lots.
TEST_F(TradeTableReports, TradeDetailsInClientAndContractOrder) {
    // No line for C3 and C4 (no master row) nor for CHFINR (no contract); the other day's
    // trade and the brought-forward row are listed. Lines of one contract may come in any order.
    QStringList order;
    // The contract key goes into order only when it differs from the previous row's key. So rows
    // of one client and contract that came apart would list the key twice and fail.
    QStringList lines;
    for (const QStringList& row : TradeDetails(install.db(), {})) {
        const QString key = row[0] + '|' + row[3];
        if (order.isEmpty() || order.last() != key) order << key;
        lines << QStringList{key, row[2], row[5], row[6], row[11]}.join('|');
    }
    EXPECT_EQ(order, (QStringList{"C1|[EURINR][29JAN2099][FX]", "C1|[USDINR][29JAN2099][CE][80]",
                                  "C1|[USDINR][29JAN2099][CE][82.5]", "C1|[USDINR][29JAN2099][FX]",
                                  "C2|[GBPINR][29JAN2099][FX]", "C2|[JPYINR][29JAN2099][PE][1.25]",
                                  "C2|[USDINR][29JAN2099][FX]", "C5|[EURINR][29JAN2099][FX]"}));
    // Lines within one contract may come in any order, so they are compared sorted.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{
                         "C1|[EURINR][29JAN2099][FX]|NSE|11|-1|106",
                         "C1|[EURINR][29JAN2099][FX]|NSE|11|1|105",
                         "C1|[USDINR][29JAN2099][CE][80]|NSE|11|-1|104",
                         "C1|[USDINR][29JAN2099][CE][82.5]|NSE|11|2|103",
                         "C1|[USDINR][29JAN2099][FX]|NSE|11|-1.5|102",
                         "C1|[USDINR][29JAN2099][FX]|NSE|11|3|101",
                         "C1|[USDINR][29JAN2099][FX]|NSE|11|7|100",
                         "C1|[USDINR][29JAN2099][FX]|NSE|13|2|",
                         "C2|[GBPINR][29JAN2099][FX]|USE|11|1|401",
                         "C2|[JPYINR][29JAN2099][PE][1.25]|NSE|11|1|303",
                         "C2|[USDINR][29JAN2099][FX]|MCX|11|5|302",
                         "C2|[USDINR][29JAN2099][FX]|NSE|11|5|301",
                         "C5|[EURINR][29JAN2099][FX]|NSE|11|-1|602",
                         "C5|[EURINR][29JAN2099][FX]|NSE|11|1|601",
                     }));
}

// The whole CTCL id selects trade 102 alone. Its 1500-unit sale shows as -1.5 lots in column 6.
TEST_F(TradeTableReports, TradeDetailsLineShowsEveryColumn) {
    TradeDetailsFilter f;
    f.ctclId = "999988887777XY";
    EXPECT_EQ(TradeDetails(install.db(), f),
              (QList<QStringList>{{"C1", "CLIENT C1", "NSE", "[USDINR][29JAN2099][FX]", "", "11",
                                   "-1.5", "83", "83", "9102", "09:59:59", "102", "10:00:01", "U2",
                                   "999988887777XY", "J", "c1"}}));
}

// Unlike the net position, this report matches a CTCL id only whole, and an undated expiry gives
// no rows instead of an error.
TEST_F(TradeTableReports, TradeDetailsFilters) {
    struct Case {
        const char* name;
        std::function<void(TradeDetailsFilter&)> change;
        QStringList tradeNos;  // column 12, sorted
    };
    // A strike is compared as a number: "82.50" finds 82.5, and "1.25 PE" is read up to its
    // number. Client codes match case-sensitively.
    const QList<Case> cases = {
        {"exchange", [](auto& f) { f.exchange = "MCX"; }, {"302"}},
        {"client", [](auto& f) { f.client = "C5"; }, {"601", "602"}},
        {"client in lower case", [](auto& f) { f.client = "c5"; }, {}},
        {"symbol", [](auto& f) { f.symbol = "JPYINR"; }, {"303"}},
        {"user id", [](auto& f) { f.userId = "U2"; }, {"102"}},
        {"whole CTCL id", [](auto& f) { f.ctclId = "111122223333AB"; }, {"101"}},
        {"part of a CTCL id", [](auto& f) { f.ctclId = "111122223333"; }, {}},
        {"instrument type", [](auto& f) { f.instrumentType = "OPTCUR"; }, {"103", "104", "303"}},
        {"expiry", [](auto& f) { f.expiry = "29-01-2099", f.client = "C5"; }, {"601", "602"}},
        {"another expiry", [](auto& f) { f.expiry = "30-01-2099"; }, {}},
        {"expiry that is no date", [](auto& f) { f.expiry = "abc"; }, {}},
        {"option type", [](auto& f) { f.optionType = "PE"; }, {"303"}},
        {"strike with a trailing zero", [](auto& f) { f.strike = "82.50"; }, {"103"}},
        {"strike with text after it", [](auto& f) { f.strike = "1.25 PE"; }, {"303"}},
        // Reads as 0: the futures of strike 0, not the MCX one whose strike is NULL.
        {"strike that is no number",
         [](auto& f) { f.strike = "x", f.symbol = "USDINR", f.client = "C2"; },
         {"301"}},
        {"exchange and option type",
         [](auto& f) { f.exchange = "NSE", f.optionType = "CE"; },
         {"103", "104"}},
    };
    // Each case starts from a default filter, so no case carries over into the next.
    for (const Case& c : cases) {
        TradeDetailsFilter f;
        c.change(f);
        QStringList tradeNos;
        // Column 11 holds the trade number. The numbers are sorted because their order within a
        // contract is not fixed.
        for (const QStringList& row : TradeDetails(install.db(), f)) tradeNos << row[11];
        tradeNos.sort();
        EXPECT_EQ(tradeNos, c.tradeNos) << c.name;
    }
}

TEST_F(TradeTableReports, AContractWithoutALotSizeShowsNoLotsAndNoError) {
    // A zero lot would be a division error for the whole report: the lots are left empty.
    Database& db = install.db();
    // A master row for C6, since trades of clients without one are left out of trade details.
    db.exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C6', 'CLIENT C6')");
    // MKTLOT 0 is the lot size that the lot columns would be divided by.
    db.exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "CONTNAME, MKTLOT) VALUES ('MCX', 'FUTCUR', 'AUDINR', '2099-01-29', "
        "'FUTCURAUDINR29JAN2099', 0)");
    // No strike or multiplier is given for this trade.
    db.exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, "
        "EXPIRYDATE, OPTIONTYPE, SECURITYNAME, TRADE_DATE, TRADESTATUS, TRN_QTY, TRADEPRICE, "
        "TRADENO) VALUES ('MCX', 'C6', 'FUTCUR', 'AUDINR', '2099-01-29', 'FX', "
        "'FUTCURAUDINR29JAN2099', '2099-01-15', '11', 2000, 55, 701)");
    NetPositionFilter f;
    f.client = "C6";
    // The buy, sale and net quantity cells, which MCX shows in lots, are blank. The values still
    // come out: 2000 × 55 = 110000. With no close price, the MTM equals the net value.
    EXPECT_EQ(netPosition(f),
              QList<QStringList>{
                  split("MCX|C6|FUTCUR|AUDINR0FX|29-01-2099|0||110000||0||-110000|0|-110000|0")});
    TradeDetailsFilter t;
    t.client = "C6";
    const QList<QStringList> rows = TradeDetails(install.db(), t);
    ASSERT_EQ(rows.size(), 1);
    // Column 6 is the lots column, blank for the same reason.
    EXPECT_EQ(rows[0][6], "");
}

// Each symbol of the contract master is listed once; the order is not checked.
TEST_F(TradeTableReports, ContractSymbolsAreDistinct) {
    QStringList symbols = ContractSymbols(install.db());
    symbols.sort();
    EXPECT_EQ(symbols, (QStringList{"EURINR", "GBPINR", "JPYINR", "USDINR"}));
}

TEST_F(TradeTableReports, ClientTradeBookFilters) {
    struct Case {
        const char* name;
        std::function<void(ClientTradeFilter&)> change;
        QStringList tradeNos;  // sorted: the book keeps the database's order
    };
    // Builds the drill-down filter for C1 on NSE in USDINR, then applies the case's change.
    auto book = [](auto change) {
        ClientTradeFilter f;
        f.client = "C1", f.exchange = "NSE", f.symbol = "USDINR";
        change(f);
        return f;
    };
    // The empty trade number is the brought-forward row. "ALL" matches every exchange, and no
    // client gives no rows. A strike that is no number matches nothing here, where trade details
    // read "x" as 0; "80.0" still finds the strike 80.
    const QList<Case> cases = {
        {"drill-down", [](auto&) {}, {"", "100", "101", "102", "103", "104"}},
        {"every symbol",
         [](auto& f) { f.symbol.clear(); },
         {"", "100", "101", "102", "103", "104", "105", "106", "107"}},
        {"another exchange", [](auto& f) { f.exchange = "MCX"; }, {}},
        {"every exchange", [](auto& f) { f.exchange = "ALL", f.client = "C2"; }, {"301", "302"}},
        {"no client", [](auto& f) { f.client.clear(); }, {}},
        {"expiry",
         [](auto& f) { f.expiry = "29-01-2099"; },
         {"", "100", "101", "102", "103", "104"}},
        {"expiry that is no date", [](auto& f) { f.expiry = "31-02-2099"; }, {}},
        {"strike", [](auto& f) { f.strike = "80.0"; }, {"104"}},
        {"strike that is no number", [](auto& f) { f.strike = "80x"; }, {}},
        {"option type", [](auto& f) { f.optionType = "CE"; }, {"103", "104"}},
    };
    for (const Case& c : cases) {
        QStringList tradeNos;
        // Column 1 is the trade number.
        for (const QStringList& row : ClientTrades(install.db(), book(c.change)))
            tradeNos << row[1];
        tradeNos.sort();
        EXPECT_EQ(tradeNos, c.tradeNos) << c.name;
    }
}

// The book shows quantities in units (-1500 where trade details show -1.5 lots) and the expiry as
// dd-MM-yyyy.
TEST_F(TradeTableReports, ClientTradeBookRowShowsUnitsAndTheExpiry) {
    ClientTradeFilter f;
    f.client = "C1", f.strike = "0", f.optionType = "FX", f.symbol = "USDINR";
    QList<QStringList> rows = ClientTrades(install.db(), f);
    // Keeps only trade 102, since the filter also matches the day's other USDINR futures rows.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const QStringList& r) { return r[1] != "102"; }),
               rows.end());
    EXPECT_EQ(rows,
              (QList<QStringList>{{"NSE", "102", "10:00:01", "9102", "USDINR", "FX", "0",
                                   "29-01-2099", "11", "-1500", "83", "U2", "999988887777XY"}}));
}

TEST_F(TradeTableReports, OptionPremiumPerClient) {
    // C1 bought at 0.25 and sold at 0.1; C2's JPY option counts at its multiplier; C4's only
    // option is brought forward; C5 and C3 trade futures only.
    EXPECT_EQ(
        sorted(OptionPremium(install.db(), {})),
        (QList<QStringList>{{"C1", "-400", "-400"}, {"C2", "-500", "-500"}, {"C4", "0", "-600"}}));
    // C4 shows 0 for today and -600 overall, because its only option position was brought forward.
    // C1's -400 is -500 on the 82.5 CE plus 100 on the 80 CE.
    EXPECT_EQ(OptionPremium(install.db(), "C4"), (QList<QStringList>{{"C4", "0", "-600"}}));
    // A client with no option trades gets no row at all, not a row of zeros.
    EXPECT_EQ(OptionPremium(install.db(), "C5"), QList<QStringList>{});
}

}  // namespace
}  // namespace tv
