// The MTM-value margin as a pure calculation: calendar pairs at the reduced rate, the rest at
// the full rate, short options at the underlying's price, half-even rounding.

#include "mtm_value_margin.h"

#include <gtest/gtest.h>

#include <cmath>

#include "database.h"

namespace tv {
namespace {

const QDate kAsOf(2011, 1, 10);
const QDate kJan(2011, 1, 27);
const QDate kFeb(2011, 2, 24);
const QDate kMar(2011, 3, 29);

MtmPosition fut(QDate exp, double units, std::optional<double> mult = 1.0) {
    return MtmPosition{"FUTCUR", exp, "FX", 0.0, units, mult};
}

MtmPosition opt(QDate exp, const QString& type, double strike, double units) {
    return MtmPosition{"OPTCUR", exp, type, strike, units, 1.0};
}

RiskParamRow futPrice(QDate exp, std::optional<double> price) {
    RiskParamRow r;
    r.indexType = "FUT";
    r.instrumentType = "C";
    r.expDate = exp;
    r.price = price;
    return r;
}

RiskParamRow underlying(double price) {
    RiskParamRow r;
    r.indexType = "OPT";
    r.instrumentType = "C";
    r.price = price;
    return r;
}

// The worked figures: +5000 January at 83.10, -3000 February at 83.40, -4000 March at 83.70.
MtmValueInput example(const QString& exchange) {
    MtmValueInput in;
    in.exchange = exchange;
    in.futuresPercent = 2;
    in.positions = {fut(kJan, 5000), fut(kFeb, -3000), fut(kMar, -4000)};
    in.params = {futPrice(kJan, 83.10), futPrice(kFeb, 83.40), futPrice(kMar, 83.70)};
    return in;
}

TEST(MtmValueMargin, PairsAtTheCalendarRateAndTheRestInFull) {
    struct Case {
        const char* what;
        MtmValueInput in;
        QString nearExp;
        double expected;
    };
    MtmValueInput oneSpread;
    oneSpread.futuresPercent = 2;
    oneSpread.positions = {fut(kJan, 5000), fut(kFeb, -5000)};
    oneSpread.params = {futPrice(kJan, 79), futPrice(kFeb, 80)};
    MtmValueInput mcxSpread = oneSpread;
    mcxSpread.exchange = "MCX";
    MtmValueInput bseSpread = oneSpread;
    bseSpread.exchange = "BSE";
    oneSpread.exchange = "NSE";
    // Two longs and a later short: the short pairs first with January, what is left with
    // February; February's rest pays in full.
    MtmValueInput twoLongs;
    twoLongs.exchange = "NSE";
    twoLongs.futuresPercent = 1;
    twoLongs.positions = {fut(kMar, -4000), fut(kJan, 2000), fut(kFeb, 3000)};
    twoLongs.params = {futPrice(kJan, 80), futPrice(kFeb, 81), futPrice(kMar, 82)};
    // With a near expiry, a spread among the later expiries still pairs.
    MtmValueInput laterSpread = twoLongs;
    laterSpread.positions = {fut(kJan, 2000), fut(kFeb, 3000), fut(kMar, -1000)};
    // A pair whose later leg has no price adds nothing but is still consumed.
    MtmValueInput noPrice = example("NSE");
    noPrice.params = {futPrice(kJan, 83.10), futPrice(kFeb, 0), futPrice(kFeb, std::nullopt),
                      futPrice(kMar, 83.70)};
    // Rows of one expiry are summed; an expiry netting to zero and one before the as-of date
    // count nowhere; yen units count at their multiplier.
    MtmValueInput summed;
    summed.exchange = "USE";
    summed.futuresPercent = 3;
    summed.positions = {fut(kJan, 100000, 0.01), fut(kJan, 200000, 0.01), fut(kFeb, 100000, 0.01),
                        fut(kFeb, -100000, 0.01), fut(QDate(2011, 1, 5), -900000, 0.01)};
    summed.params = {futPrice(kJan, 1.5), futPrice(kFeb, 1.6), futPrice(QDate(2011, 1, 5), 1.4)};
    // Eight expiries alternating long and short pair off two by two.
    MtmValueInput eight;
    eight.exchange = "NSE";
    eight.futuresPercent = 1;
    for (int m = 1; m <= 8; ++m) {
        const QDate e(2011, m + 1, 25);
        eight.positions << fut(e, m % 2 ? 1000 : -1000);
        eight.params << futPrice(e, 100);
    }
    MtmValueInput noPercent = example("NSE");
    noPercent.futuresPercent = 0;

    const Case cases[] = {
        {"worked example", example("NSE"), "", 6132},
        {"worked example on MCX", example("MCX"), "", 6688.80},
        {"worked example with a near expiry", example("NSE"), "27-01-2011", 20010},
        {"near expiry text names no held expiry", example("NSE"), "x", 20010},
        {"one spread", oneSpread, "", 2666.67},
        {"one spread on MCX", mcxSpread, "", 3200},
        {"one spread on BSE", bseSpread, "", 2666.67},
        {"one spread, near expiry charged in full", oneSpread, "x", 15900},
        {"two longs, later short", twoLongs, "", 1903.33},
        {"spread among later expiries", laterSpread, "x", 3493.33},
        {"pair without a price", noPrice, "", 1116 + 3348},
        {"summed, zero and expired", summed, "", 135},
        {"eight expiries", eight, "", 1333.33},
        {"no percentage", noPercent, "", 0},
        {"nothing held", MtmValueInput{}, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MtmValueMargin(c.in, kAsOf, c.nearExp), c.expected) << c.what;
}

TEST(MtmValueMargin, OnlyNetShortOptionSeriesPayAtTheUnderlyingPrice) {
    MtmValueInput in;
    in.exchange = "MCX";
    in.optionsPercent = 3;
    in.positions = {
        opt(kJan, "CE", 80, -2000),  // short call
        opt(kJan, "PE", 79, 5000),   // long put: neither adds nor offsets
        opt(kJan, "CE", 81, 1000),
        opt(kJan, "CE", 81, -1000),  // closed out
        opt(kFeb, "PE", 78, -1500),
        opt(kFeb, "PE", 78, 500),                 // net short 1000
        opt(QDate(2011, 1, 3), "CE", 80, -9000),  // expired
    };
    in.params = {underlying(82), futPrice(kJan, 99)};
    // Divided by 100 on every exchange.
    EXPECT_DOUBLE_EQ(MtmValueMargin(in, kAsOf, ""), 3000 * 3 * 82 / 100.0);
    EXPECT_EQ(ShortOptionSlots(in.positions, kAsOf).size(), 2);

    in.params = {futPrice(kJan, 82)};  // no underlying row: no options charge
    EXPECT_DOUBLE_EQ(MtmValueMargin(in, kAsOf, ""), 0);

    // Futures and options add up.
    in.params = {underlying(82), futPrice(kJan, 80)};
    in.futuresPercent = 1;
    in.positions << fut(kJan, 1000);
    EXPECT_DOUBLE_EQ(MtmValueMargin(in, kAsOf, ""), 7380 + 800);
}

TEST(MtmValueMargin, PricesComeFromTheFirstNonZeroRowOfTheirKind) {
    RiskParamRow riskArray = futPrice(kJan, 70);
    riskArray.instrumentType.clear();
    RiskParamRow optionsExpiry = underlying(71);
    optionsExpiry.expDate = kJan;
    const QList<RiskParamRow> rows{riskArray,          futPrice(kJan, 0), futPrice(kJan, 83.1),
                                   futPrice(kJan, 84), optionsExpiry,     underlying(82)};
    EXPECT_EQ(FuturesPrice(rows, kJan), 83.1);
    EXPECT_EQ(FuturesPrice(rows, kFeb), std::nullopt);
    EXPECT_EQ(UnderlyingPrice(rows), 82);
}

TEST(MtmValueMargin, HalvesOfACentGoToTheEvenCent) {
    struct Case {
        double price;
        double expected;
    } cases[] = {{12.5, 0.12}, {13.5, 0.14}, {37.5, 0.38}, {267.5, 2.68}, {262.5, 2.62}};
    for (const Case& c : cases) {
        MtmValueInput in;
        in.exchange = "NSE";
        in.futuresPercent = 1;
        in.positions = {fut(kJan, 1)};
        in.params = {futPrice(kJan, c.price)};
        EXPECT_DOUBLE_EQ(MtmValueMargin(in, kAsOf, ""), c.expected) << c.price;
    }
    EXPECT_DOUBLE_EQ(MarginRoundHalfEven(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(MarginRoundHalfEven(-0.125, 2), -0.12);
    EXPECT_DOUBLE_EQ(MarginRoundHalfEven(2500.5, 0), 2500);
    // Whole numbers come back as they are, zero without a sign, at the edge of the quick path
    // and beyond it.
    for (double whole : {0.0, -0.0, 1.0, -5000.0, 123456789012.0, 999999999999.0, 1e12}) {
        for (int digits : {0, 1, 2, 3}) {
            const double r = MarginRoundHalfEven(whole, digits);
            EXPECT_EQ(r, whole) << whole << " " << digits;
            if (whole == 0) {
                EXPECT_FALSE(std::signbit(r)) << digits;
            }
        }
    }
}

TEST(MtmValueMargin, AnExpiryWithoutAMultiplierIsAnError) {
    MtmValueInput in = example("NSE");
    // Beside a row with a multiplier, one without adds no value, as a SQL sum reads it.
    in.positions << fut(kFeb, 1000, std::nullopt);
    EXPECT_DOUBLE_EQ(MtmValueMargin(in, kAsOf, ""), 6132);
    in.positions = {fut(kJan, 1000, std::nullopt)};
    EXPECT_THROW(MtmValueMargin(in, kAsOf, ""), DbError);
}

}  // namespace
}  // namespace tv
