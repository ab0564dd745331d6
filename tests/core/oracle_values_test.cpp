/*
 * Tests the database-style number and date helpers. OraRound and OraFix round and truncate at a
 * decimal place. numberText and parseNumber write and read numbers, and LeadingNumber handles
 * out-of-range text. parseDateMask and formatDateMask work by mask, and isoDateTimeText and
 * parseIsoDate handle the stored ISO form. Most tests walk a table of inputs and expected results,
 * and the streamed message names the failing input. NumberCore chains the helpers: a value's text
 * is parsed back and compared after rounding, so writing and reading must agree for every finite
 * double but the largest.
 */
#include "oracle_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "qt_printers.h"

namespace tv {
namespace {

// Halves round away from zero at the decimal digit even when the binary value lies just under the
// half, as 1.005 does. Negative digits round left of the point: 1250 at -2 gives 1300, 49 gives 0
// and 50 gives 100. 999.995 carries into a new digit as 1000.
TEST(OraRound, RoundsDecimalHalvesAwayFromZero) {
    struct Case {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {2.345, 2, 2.35},  // 2.345 is 2.34499.. in binary: naive rounding gives 2.34
        {1.005, 2, 1.01},  {1234.5, -2, 1200}, {1250, -2, 1300},   {2.5, 0, 3},
        {-2.5, 0, -3},     {0.125, 2, 0.13},   {999.995, 2, 1000}, {-0.0049, 2, 0},
        {123.456, 0, 123}, {49, -2, 0},        {50, -2, 100},      {0.1 + 0.2, 1, 0.3},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so -0.0049 rounding to -0 still
    // matches 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(OraRound(c.value, c.digits), c.expected) << c.value << " at " << c.digits;
}

// Truncation drops digits past the place toward zero. The last case shows the value is read at 15
// significant digits first; otherwise 0.3 * 3 cut at one digit would give 0.8.
TEST(OraFix, TruncatesTowardZero) {
    EXPECT_DOUBLE_EQ(OraFix(2.99), 2);
    EXPECT_DOUBLE_EQ(OraFix(-2.99), -2);
    EXPECT_DOUBLE_EQ(OraFix(1.239, 2), 1.23);
    EXPECT_DOUBLE_EQ(OraFix(0.3 * 3, 1), 0.9);  // 0.8999999999999999 read at 15 digits
}

// The text drops the zero before the point (0.5 gives ".5", -0.5 gives "-.5") and any ".0". It
// writes 1e20 in full, and it keeps at most 15 significant digits, so 0.1 + 0.2 comes out as ".3".
TEST(NumberText, WritesNumbersAsOracleDoes) {
    EXPECT_EQ(numberText(80), "80");
    EXPECT_EQ(numberText(80.0), "80");
    EXPECT_EQ(numberText(0.5), ".5");
    EXPECT_EQ(numberText(-0.5), "-.5");
    EXPECT_EQ(numberText(62.5), "62.5");
    EXPECT_EQ(numberText(1e20), "100000000000000000000");
    EXPECT_EQ(numberText(0.1 + 0.2), ".3");
}

// Surrounding spaces are accepted, but trailing letters, a second point or sign, and empty or
// blank text all give no value rather than a partial number.
TEST(ParseNumber, RefusesWhatToNumberRefuses) {
    EXPECT_EQ(parseNumber(" 12.5 "), 12.5);
    EXPECT_EQ(parseNumber(".5"), 0.5);
    EXPECT_EQ(parseNumber("-3"), -3);
    EXPECT_EQ(parseNumber("1e3"), 1000);
    for (const char* bad : {"12ab", "", " ", "1.2.3", "--1", "abc"})
        EXPECT_FALSE(parseNumber(bad).has_value()) << bad;
}

// Imports store whatever finite number a file holds; every later reading, rounding and writing
// of it must work, however small or large.
TEST(NumberCore, TakesEveryFiniteDouble) {
    const double maxDouble = std::numeric_limits<double>::max();
    // Values smaller than 0.00005 in size round and truncate to 0 at four places, while 1e300 and
    // the largest double are unchanged. Each value is also checked by its text and, where
    // possible, by reading that text back.
    struct Case {
        double value;
        double roundedAt4;
        const char* text;
    } cases[] = {
        {1e-320, 0, "9.99988867182683E-321"},  // subnormal: its 15 digits
        {-4.9406564584124654e-324, 0, "-4.94065645841247E-324"},
        {std::numeric_limits<double>::min(), 0, "2.2250738585072E-308"},
        {1e300, 1e300, "1E+300"},
        {maxDouble, maxDouble, "1.79769313486232E+308"},
        {-maxDouble, -maxDouble, "-1.79769313486232E+308"},
        {0.00012345, 0.0001, ".00012345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OraRound(c.value, 4), c.roundedAt4) << c.text;
        EXPECT_EQ(OraFix(c.value, 4), c.roundedAt4) << c.text;
        EXPECT_EQ(numberText(c.value), c.text);
        // Fifteen digits of the largest double are beyond it: that text reads as no number.
        if (std::fabs(c.value) == maxDouble) continue;
        // The text carries only 15 significant digits, so the parsed value need not match bit for
        // bit. Both are passed through OraRound at 400 places before the near-equality check.
        const auto back = parseNumber(numberText(c.value));
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(OraRound(*back, 400), OraRound(c.value, 400)) << c.text;
    }

    // 1e-400 underflows to zero and is accepted by both readers. ±1e400 is refused by parseNumber
    // and makes LeadingNumber throw std::range_error. NaN and inf are refused by parseNumber but
    // read as 0 by LeadingNumber.
    struct Text {
        const char* text;
        std::optional<double> parsed;  // nullopt: refused
        double leading;                // NaN: LeadingNumber throws
    } texts[] = {
        {"1e-320", 1e-320, 1e-320},
        {"1e-400", 0.0, 0.0},
        {"1e400", std::nullopt, std::nan("")},
        {"-1e400", std::nullopt, std::nan("")},
        {"NaN", std::nullopt, 0.0},
        {"inf", std::nullopt, 0.0},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(parseNumber(t.text), t.parsed) << t.text;
        if (std::isnan(t.leading))
            EXPECT_THROW(LeadingNumber(t.text), std::range_error) << t.text;
        else
            EXPECT_EQ(LeadingNumber(t.text), t.leading) << t.text;
    }
}

// Mask letters work in either case. Day and month may have one digit, month names may be in any
// letter case, and a missing day becomes the first. A yy year takes two or four digits, with 24
// read as 2024. Impossible days, month 13, unknown month names and trailing text are refused.
TEST(DateMasks, ParseTheSystemsMasks) {
    struct Case {
        const char* text;
        const char* mask;
        const char* expectedIso;  // nullptr: refused
    } cases[] = {
        {"05-03-2024", "dd-mm-yyyy", "2024-03-05"},
        {"31-02-2010", "dd-mm-yyyy", nullptr},
        {"5-3-2024", "dd-mm-yyyy", "2024-03-05"},
        {"05 MAR 2024", "DD MON YYYY", "2024-03-05"},
        {"05MAR2024", "DDMONYYYY", "2024-03-05"},
        {"05-Mar-2024", "DD-MON-YYYY", "2024-03-05"},
        {"2024-03-05", "YYYY-MM-DD", "2024-03-05"},
        {"MAR2024", "MONYYYY", "2024-03-01"},
        {"05-03-2024", "dd-mm-yy", "2024-03-05"},  // a yy mask also reads four digits
        {"05-03-24", "dd-mm-yy", "2024-03-05"},
        {"05-03-2024 14:30:15", "dd-mm-yyyy hh24:mi:ss", "2024-03-05 14:30:15"},
        {"05-03-2024 xx", "dd-mm-yyyy", nullptr},
        {"05-13-2024", "dd-mm-yyyy", nullptr},
        {"05XYZ2024", "DDMONYYYY", nullptr},
    };
    for (const auto& c : cases) {
        // Results are compared through their ISO text, which writes a midnight time as the date
        // alone, as in the MONYYYY case.
        const auto dt = parseDateMask(c.text, c.mask);
        if (!c.expectedIso) {
            EXPECT_FALSE(dt.has_value()) << c.text;
        } else {
            ASSERT_TRUE(dt.has_value()) << c.text;
            EXPECT_EQ(isoDateTimeText(*dt), c.expectedIso) << c.text;
        }
    }
}

// Day pads the name to nine characters ("Tuesday" plus two spaces), and the fm prefix drops that
// padding. HH with AM gives the 12-hour clock, so 14:07 becomes 02:07 PM.
TEST(DateMasks, FormatWithEnglishNamesAndOraclePadding) {
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatDateMask(dt, "DDMONYYYY"), "05MAR2024");
    EXPECT_EQ(formatDateMask(dt, "dd-mm-yyyy"), "05-03-2024");
    EXPECT_EQ(formatDateMask(dt, "DD-Mon-YYYY"), "05-Mar-2024");
    EXPECT_EQ(formatDateMask(dt, "Day"), "Tuesday  ");
    EXPECT_EQ(formatDateMask(dt, "fmDay"), "Tuesday");
    EXPECT_EQ(formatDateMask(dt, "hh24:mi:ss"), "14:07:09");
    EXPECT_EQ(formatDateMask(dt, "HH:MI AM"), "02:07 PM");
}

// Only two-digit day, two-digit month and four-digit year joined by hyphens pass, and the date
// must exist: 29-02 passes in 2024 but not in 2023.
TEST(DateText, StrictDdMmYyyy) {
    EXPECT_EQ(parseDdMmYyyy("29-02-2024"), QDate(2024, 2, 29));
    for (const char* bad : {"29-02-2023", "1-1-2010", "01/01/2010", "01-01-10", "", "5--"})
        EXPECT_FALSE(parseDdMmYyyy(bad).has_value()) << bad;
}

// parseIsoDate keeps only the date of a full date-time text and refuses a day-first date.
TEST(IsoDates, StoredFormRoundTrips) {
    EXPECT_EQ(isoDateTimeText(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), "2024-01-05");
    EXPECT_EQ(parseIsoDate("2024-01-05 10:00:00"), QDate(2024, 1, 5));
    EXPECT_FALSE(parseIsoDate("05-01-2024").has_value());
}

}  // namespace
}  // namespace tv
