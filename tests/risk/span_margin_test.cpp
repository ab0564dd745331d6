// The currency SPAN margin as a pure calculation: scanning risk per expiry group with the
// short-option minimum, net option value, calendar-spread charge and their total.

#include "span_margin.h"

#include <gtest/gtest.h>

#include "database.h"

namespace tv {
namespace {

// Every call here is made as of 10 January 2011; positions and rows expiring before it add
// nothing.
const QDate kAsOf(2011, 1, 10);
// January is the near expiry whenever '27-01-2011' is passed.
const QDate kJan(2011, 1, 27);
const QDate kFeb(2011, 2, 24);
const QDate kMar(2011, 3, 29);

// Builds a row's sixteen scenarios: the listed values go first, in order, and every later one is
// 0.0, so {50, -50, 120} leaves scenarios 4 to 16 at zero.
std::array<std::optional<double>, 16> scenarios(std::initializer_list<double> first) {
    std::array<std::optional<double>, 16> a;
    a.fill(0.0);
    int i = 0;
    for (double v : first) a[i++] = v;
    return a;
}

// Lots are units over the lot size, so 2000 units at the default 1000 are 2 long lots and -1000
// units are 1 short lot.
SpanPosition fut(QDate exp, double units, double lot = 1000) {
    SpanPosition p;
    p.instrumentType = "FUTCUR";
    p.expiry = exp;
    p.strike = 0;
    p.optionType = "FX";
    p.netQty = units;
    p.lotSize = lot;
    return p;
}

// The long-only mark keeps an option out of the scan, the option value and the spread lots, though
// the spread still counts its expiry.
SpanPosition opt(QDate exp, double strike, const QString& type, double units,
                 bool longOnlyMark = false) {
    SpanPosition p;
    p.instrumentType = "OPTCUR";
    p.expiry = exp;
    p.strike = strike;
    p.optionType = type;
    p.netQty = units;
    p.lotSize = 1000;
    p.longOnlyMark = longOnlyMark;
    return p;
}

// A futures risk array on NSE with delta 1 and no premium; its scenario values are per lot and get
// multiplied by the position's lots.
RiskParamRow futRow(QDate exp, std::initializer_list<double> para) {
    RiskParamRow r;
    r.exchange = "NSE";
    r.symbol = "USDINR";
    r.indexType = "FUT";
    r.expDate = exp;
    r.strike = 0;
    r.delta = 1;
    r.price = 0;
    r.para = scenarios(para);
    r.spreadVal = 0;
    return r;
}

// The futures price row: zero scenarios, marked 'C'; it never counts.
RiskParamRow futPriceRow(QDate exp) {
    // The 999 scenarios would dominate any scan they entered, so a zero scan with this row shows
    // it is left out.
    RiskParamRow r = futRow(exp, {999, 999, 999});
    r.instrumentType = "C";
    r.price = 45.5;
    return r;
}

// The price is the premium for net option value and the delta weights the lots in the spread; a
// price of 0 or none keeps the row out of the scan, and a kind of 'C' still counts.
RiskParamRow optRow(QDate exp, double strike, const QString& cp, std::optional<double> price,
                    std::optional<double> delta, std::initializer_list<double> para,
                    const QString& kind = {}) {
    RiskParamRow r;
    r.exchange = "NSE";
    r.symbol = "USDINR";
    r.indexType = "OPT";
    r.instrumentType = kind;
    r.expDate = exp;
    r.strike = strike;
    r.callPut = cp;
    r.price = price;
    r.delta = delta;
    r.para = scenarios(para);
    r.spreadVal = 0;
    return r;
}

// Marked 'S' with no expiry, this row's spreadVal is charged per short option lot: 4 short lots at
// 30 give 120.
RiskParamRow somRow(double rate) {
    RiskParamRow r;
    r.exchange = "NSE";
    r.symbol = "USDINR";
    r.indexType = "OPT";
    r.instrumentType = "S";
    r.callPut = "P";
    r.price = 0;
    r.para = scenarios({});
    r.spreadVal = rate;
    return r;
}

// The calendar-spread rate, charged on the lesser of long and short lots summed across expiries.
RiskParamRow spreadRow(double rate) {
    RiskParamRow r;
    r.exchange = "NSE";
    r.symbol = "USDINR";
    r.indexType = "OPT";
    r.callPut = "P";
    r.strike = 0;
    r.delta = 0;
    r.para = scenarios({});
    r.spreadVal = rate;
    return r;
}

// Long 2 lots of January (50, -50, 120), short 1 lot of February (55, -55, 125), spread 150.
SpanInput futuresOnly() {
    SpanInput in;
    in.positions = {fut(kJan, 2000), fut(kFeb, -1000)};
    in.params = {futPriceRow(kJan), futRow(kJan, {50, -50, 120}),
                 futPriceRow(kFeb), futRow(kFeb, {55, -55, 125}),
                 somRow(30),        spreadRow(150)};
    return in;
}

// The expected output of each routine, and whether the short-option minimum beat the largest
// scenario sum.
struct Figures {
    double scan;
    bool somExceedsScan;
    double nov;
    double spread;
    double margin;
};

// The margin checked here is scan minus net option value plus spread, with the spread left out
// when somExceedsScan is set, as the traced cases below show.
void expectFigures(const SpanInput& in, const QString& nearExp, const Figures& f) {
    const ScanResult scan = ScanRisk(in, kAsOf, nearExp);
    EXPECT_DOUBLE_EQ(scan.risk, f.scan);
    EXPECT_EQ(scan.somExceedsScan, f.somExceedsScan);
    EXPECT_DOUBLE_EQ(NetOptionValue(in, kAsOf), f.nov);
    EXPECT_DOUBLE_EQ(CalendarSpreadCharge(in, kAsOf, nearExp), f.spread);
    EXPECT_DOUBLE_EQ(SpanMargin(in, kAsOf, nearExp), f.margin);
}

// Scan 115 from the sums 45, -45, 115; spread min(2 long, 1 short) x 150 = 150; margin 115 + 150 =
// 265.
TEST(SpanMargin, FuturesAcrossTwoExpiriesScanThenSpread) {
    expectFigures(futuresOnly(), "", {115, false, 0, 150, 265});
}

// January scanned alone gives 240 and February alone 55, so 295; with January out of the spread
// only one expiry is left, so the charge is 0.
TEST(SpanMargin, NearExpiryIsScannedApartAndLeftOutOfTheSpread) {
    expectFigures(futuresOnly(), "27-01-2011", {295, false, 0, 0, 295});
}

TEST(SpanMargin, NearExpiryWithoutLeadingZeroIsNoTextMatchButStillADate) {
    // The scan sees no near group; the spread charge still reads the date and drops January.
    expectFigures(futuresOnly(), "27-1-2011", {115, false, 0, 0, 115});
}

TEST(SpanMargin, ShortOptionMinimumDominatesAndDropsTheSpread) {
    // Short 4 lots of a call whose largest scenario sum is 20; rate 30 per short lot.
    SpanInput in;
    // The option's delta-weighted lots are -4 x 0.5 = -2 short against February's 1 long lot.
    in.positions = {opt(kJan, 45, "CE", -4000), fut(kFeb, 1000)};
    // Sums are -4 x -5 = 20, -4 and -8; the minimum 4 x 30 = 120 exceeds 20, so the scan is 120;
    // NOV is -4000 x 0.5 = -2000, and the margin is 120 + 2000 = 2120 with no spread.
    in.params = {optRow(kJan, 45, "C", 0.5, 0.5, {-5, 1, 2}), futRow(kFeb, {0, 0, 0}), somRow(30),
                 spreadRow(150)};
    // Without the flag the spread would be min(2, 1) x 150.
    expectFigures(in, "", {120, true, -2000, 150, 2120});
}

// The flag drops the computed spread of 150, so the margin stays at the scan's 0.
TEST(SpanMargin, AllScenarioLossesNegativeAddNothingAndDropTheSpread) {
    SpanInput in;
    in.positions = {fut(kJan, 1000), fut(kFeb, -1000)};
    in.params = {futRow(kJan, {-10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10,
                               -10, -10}),
                 futRow(kFeb, {-5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5}),
                 spreadRow(150)};
    // Sums are -5 in every scenario: the group adds 0, and 0 exceeds -5.
    expectFigures(in, "", {0, true, 0, 150, 0});
}

TEST(SpanMargin, NetOptionValueOfLongAndShortOptions) {
    struct Case {
        const char* name;
        SpanPosition position;
        RiskParamRow row;
        double nov;
    };
    const Case cases[] = {
        {"long call", opt(kJan, 45, "CE", 5000), optRow(kJan, 45, "C", 0.25, 0.5, {}), 1250},
        {"short put", opt(kJan, 44, "PE", -2000), optRow(kJan, 44, "P", 0.1, -0.4, {}), -200},
        {"no premium", opt(kJan, 44, "PE", -2000), optRow(kJan, 44, "P", std::nullopt, -0.4, {}),
         0},
        {"other strike", opt(kJan, 44.5, "PE", -2000), optRow(kJan, 44, "P", 0.1, -0.4, {}), 0},
        {"other side", opt(kJan, 44, "CE", -2000), optRow(kJan, 44, "P", 0.1, -0.4, {}), 0},
        {"portfolio's first row", opt(kJan, 45, "CE", 5000),
         optRow(kJan, 45, "C", 0.25, 0.5, {}, "C"), 1250},
        {"expired before the as-of date", opt(QDate(2011, 1, 5), 45, "CE", 5000),
         optRow(QDate(2011, 1, 5), 45, "C", 0.25, 0.5, {}), 0},
        {"long-only mark", opt(kJan, 45, "CE", 5000, true), optRow(kJan, 45, "C", 0.25, 0.5, {}),
         0},
    };
    for (const Case& c : cases) {
        SpanInput in;
        in.positions = {c.position};
        in.params = {c.row};
        EXPECT_DOUBLE_EQ(NetOptionValue(in, kAsOf), c.nov) << c.name;
    }
}

// Scan 5 lots x 100 = 500, minus the long value 1250, gives -750; the result is not floored at
// zero.
TEST(SpanMargin, LongOptionValueCanTakeTheMarginBelowZero) {
    SpanInput in;
    in.positions = {opt(kJan, 45, "CE", 5000)};
    in.params = {optRow(kJan, 45, "C", 0.25, 0.5, {100, 20, 30})};
    expectFigures(in, "", {500, false, 1250, 0, -750});
}

// 200000 units x 0.8 premium x 0.01 multiplier = 1600.
TEST(SpanMargin, YenOptionValueIsInRupees) {
    SpanInput in;
    SpanPosition p = opt(kJan, 55, "CE", 200000);
    p.lotSize = 100000;
    p.multiplier = 0.01;
    in.positions = {p};
    in.params = {optRow(kJan, 55, "C", 0.8, 0.5, {})};
    EXPECT_DOUBLE_EQ(NetOptionValue(in, kAsOf), 1600);
}

// 4000 units in 2000-unit lots and 200000 in 100000-unit lots are both 2 lots, so 2 x 30 = 60
// either way.
TEST(SpanMargin, LotsAreCountedInTheContractsMarketLot) {
    SpanInput in;
    in.positions = {fut(kJan, 4000, 2000)};
    in.params = {futRow(kJan, {10, 20, 30})};
    EXPECT_DOUBLE_EQ(ScanRisk(in, kAsOf, "").risk, 60);
    in.positions = {fut(kJan, 200000, 100000)};
    EXPECT_DOUBLE_EQ(ScanRisk(in, kAsOf, "").risk, 60);
    EXPECT_EQ(FallbackLotSize("JPYINR"), 100000);
    EXPECT_EQ(FallbackLotSize("USDJPY"), 1000);
    EXPECT_EQ(FallbackMultiplier("JPYINR"), 0.01);
    EXPECT_EQ(FallbackMultiplier("EURINR"), 1);
}

// Traced: the 'C' option row counts 2 lots x 40 = 80; without the client master, 2 short lots at
// -4 add only 8; with it, the minimum covers the 45 strike's 2 short lots, 2 x 30 = 60, and the
// long 46 strike does not lower it.
TEST(SpanMargin, WhatCountsInTheScan) {
    struct Case {
        const char* name;
        QList<SpanPosition> positions;
        QList<RiskParamRow> params;
        bool clientInMaster;
        double scan;
    };
    const QList<Case> cases = {
        {"the futures price row is not a risk array",
         {fut(kJan, 1000)},
         {futPriceRow(kJan)},
         true,
         0},
        {"a future with an empty strike counts",
         {[] {
             // A future whose strike is empty still counts in the scan, though the spread leaves
             // it out.
             SpanPosition p = fut(kJan, 1000);
             p.strike.reset();
             return p;
         }()},
         {futRow(kJan, {40})},
         true,
         40},
        {"an option without premium is left out",
         {opt(kJan, 45, "CE", 2000)},
         {optRow(kJan, 45, "C", 0, 0.5, {40})},
         true,
         0},
        {"the portfolio's first option counts",
         {opt(kJan, 45, "CE", 2000)},
         {optRow(kJan, 45, "C", 0.2, 0.5, {40}, "C")},
         true,
         80},
        {"a long-only option counts nowhere",
         {opt(kJan, 45, "CE", 2000, true)},
         {optRow(kJan, 45, "C", 0.2, 0.5, {40})},
         true,
         0},
        {"a short option's minimum needs the client master",
         {opt(kJan, 45, "CE", -2000)},
         {optRow(kJan, 45, "C", 0.2, 0.5, {-4}), somRow(30)},
         false,
         8},
        {"the minimum is per short series",
         {opt(kJan, 45, "CE", -2000), opt(kJan, 46, "CE", 1000)},
         {optRow(kJan, 45, "C", 0.2, 0.5, {-4}), optRow(kJan, 46, "C", 0.2, 0.5, {-4}), somRow(30)},
         true,
         60},
        {"a closed position adds nothing",
         {fut(kJan, 1000), fut(kJan, -1000)},
         {futRow(kJan, {40})},
         true,
         0},
        {"a position expired before the as-of date",
         {fut(QDate(2011, 1, 7), 1000)},
         {futRow(QDate(2011, 1, 7), {40})},
         true,
         0},
    };
    for (const Case& c : cases) {
        SpanInput in;
        in.positions = c.positions;
        in.params = c.params;
        // The client-master flag decides whether the short-option minimum applies; only one case
        // turns it off.
        in.clientInMaster = c.clientInMaster;
        EXPECT_DOUBLE_EQ(ScanRisk(in, kAsOf, "").risk, c.scan) << c.name;
    }
}

TEST(SpanMargin, WhatCountsInTheSpread) {
    struct Case {
        const char* name;
        QList<SpanPosition> positions;
        QList<RiskParamRow> params;
        double spread;
    };
    const RiskParamRow rate = spreadRow(100);
    // Traced: 5 lots x delta 0.4 = 2 long against 2 short gives 2 x 100 = 200. Three expiries give
    // 3 long against 2 short, so 200. A closed February still makes an expiry, giving 1 x 100.
    // Halves round away from zero: 151.5 becomes 152 and 2.5 becomes 3.
    const QList<Case> cases = {
        {"an option counts its lots times its delta",
         {opt(kJan, 45, "CE", 5000), fut(kFeb, -2000)},
         {optRow(kJan, 45, "C", 0.2, 0.4, {}), futRow(kFeb, {}), rate},
         200},
        {"the portfolio's first option row counts too",
         {opt(kJan, 45, "CE", 5000), fut(kFeb, -2000)},
         {optRow(kJan, 45, "C", 0.2, 0.4, {}, "C"), futRow(kFeb, {}), rate},
         200},
        {"an option without premium counts",
         {opt(kJan, 45, "CE", 5000), fut(kFeb, -2000)},
         {optRow(kJan, 45, "C", 0, 0.4, {}), futRow(kFeb, {}), rate},
         200},
        {"a long-only option is an expiry but no lots",
         {opt(kJan, 45, "CE", 5000, true), fut(kFeb, -2000)},
         {optRow(kJan, 45, "C", 0.2, 0.4, {}), futRow(kFeb, {}), rate},
         0},
        {"a future with an empty strike is left out",
         {[] {
              SpanPosition p = fut(kJan, 2000);
              p.strike.reset();
              return p;
          }(),
          fut(kFeb, -2000)},
         {futRow(kJan, {}), futRow(kFeb, {}), rate},
         0},
        {"one expiry only", {fut(kJan, 2000), fut(kJan, -1000)}, {futRow(kJan, {}), rate}, 0},
        {"a closed position still makes an expiry",
         {fut(kJan, 2000), fut(kFeb, 0), fut(kMar, -1000)},
         {futRow(kJan, {}), futRow(kFeb, {}), futRow(kMar, {}), rate},
         100},
        {"no spread rate",
         {fut(kJan, 2000), fut(kFeb, -1000)},
         {futRow(kJan, {}), futRow(kFeb, {})},
         0},
        {"short and long lots summed over three expiries",
         {fut(kJan, 3000), fut(kFeb, -1000), fut(kMar, -1000)},
         {futRow(kJan, {}), futRow(kFeb, {}), futRow(kMar, {}), rate},
         200},
        {"a half rounds away from zero",
         {fut(kJan, 1000), fut(kFeb, -1000)},
         {futRow(kJan, {}), futRow(kFeb, {}), spreadRow(151.5)},
         152},
        {"2.5 rounds to 3",
         {fut(kJan, 1000), fut(kFeb, -1000)},
         {futRow(kJan, {}), futRow(kFeb, {}), spreadRow(2.5)},
         3},
    };
    for (const Case& c : cases) {
        SpanInput in;
        in.positions = c.positions;
        in.params = c.params;
        EXPECT_DOUBLE_EQ(CalendarSpreadCharge(in, kAsOf, ""), c.spread) << c.name;
    }
}

TEST(SpanMargin, FlagIsFreshOnEveryCall) {
    // A symbol held only in the near expiry has no far group: the flag is false, whatever the
    // previous symbol's scan found.
    SpanInput dominated;
    dominated.positions = {opt(kJan, 45, "CE", -4000)};
    dominated.params = {optRow(kJan, 45, "C", 0.5, 0.5, {-5}), somRow(30)};
    ASSERT_TRUE(ScanRisk(dominated, kAsOf, "").somExceedsScan);
    // With January near, the far group holds only February, scanned at 55 with no short options,
    // so the flag is false.
    EXPECT_FALSE(ScanRisk(futuresOnly(), kAsOf, "27-01-2011").somExceedsScan);
    SpanInput nearOnly = futuresOnly();
    nearOnly.positions = {fut(kJan, 2000)};
    // Only January is held, so there is no far group and the flag stays false, even after the
    // dominated call above set it.
    EXPECT_FALSE(ScanRisk(nearOnly, kAsOf, "27-01-2011").somExceedsScan);
}

TEST(SpanMargin, NearExpiryThatIsNoDateFailsOnlyWhereTheSpreadReadsIt) {
    // The scan compares the near expiry as text, so an impossible date matches nothing and the
    // scan stays 115.
    EXPECT_DOUBLE_EQ(ScanRisk(futuresOnly(), kAsOf, "31-02-2011").risk, 115);
    // The spread reads the near expiry as a date and throws DbError, and so does the margin that
    // adds the spread.
    EXPECT_THROW(CalendarSpreadCharge(futuresOnly(), kAsOf, "31-02-2011"), DbError);
    EXPECT_THROW(SpanMargin(futuresOnly(), kAsOf, "31-02-2011"), DbError);
    // With the short-option minimum dominating, the spread is never read.
    SpanInput dominated;
    dominated.positions = {opt(kJan, 45, "CE", -4000), fut(kFeb, 1000)};
    dominated.params = {optRow(kJan, 45, "C", 0.5, 0.5, {-5}), futRow(kFeb, {}), somRow(30)};
    // 2120 is 120 + 2000, the same as the dominated case above, reached without parsing "xx".
    EXPECT_DOUBLE_EQ(SpanMargin(dominated, kAsOf, "xx"), 2120);
}

}  // namespace
}  // namespace tv
