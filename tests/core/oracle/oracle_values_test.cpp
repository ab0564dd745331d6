#include "oracle_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "qt_printers.h"

namespace tv {
namespace {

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
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(OraRound(c.value, c.digits), c.expected) << c.value << " at " << c.digits;
}

// The rounding as it was done through text: the value written with 15 significant digits, cut
// at the place, a dropped first digit of 5 or more rounding the kept ones up, read back.
double textCut(double value, int places, bool roundHalfUp) {
    if (!std::isfinite(value) || value == 0.0) return value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const std::string s(buf);
    const bool negative = s[0] == '-';
    std::string digits;
    std::size_t i = negative ? 1 : 0;
    for (; s[i] != 'e'; ++i)
        if (s[i] != '.') digits += s[i];
    const int exp = std::stoi(s.substr(i + 1));
    const int keep = exp + 1 + places;
    auto back = [&](const std::string& d, int lastExp) {
        if (d.empty()) return 0.0;
        const double v = std::stod((negative ? "-" : "") + d + "e" + std::to_string(lastExp));
        return v == 0.0 ? 0.0 : v;
    };
    if (keep >= static_cast<int>(digits.size())) return back(digits, exp + 1 - 15);
    if (keep < 0) return 0.0;
    std::string kept = digits.substr(0, keep);
    if (roundHalfUp && digits[keep] >= '5') {
        int j = keep - 1;
        while (j >= 0 && kept[j] == '9') kept[j--] = '0';
        if (j >= 0)
            ++kept[j];
        else
            kept.insert(kept.begin(), '1');
    }
    return back(kept, exp + 1 - keep);
}

// Rounding works on the number itself now; it must give what the text reading gave, to the
// bit, at halves and their neighbours, for negatives and for large and small magnitudes.
TEST(OraRound, AgreesWithTheTextReadingToTheBit) {
    std::vector<std::pair<double, int>> cases;
    const double halves[] = {0.5,     1.5,     2.5,      0.05,      0.15,     0.25,  0.35,
                             1.005,   1.015,   2.675,    1.0005,    123.4565, 2.345, 0.125,
                             999.995, 9.995,   99.5,     1250,      1234.5,   49,    50,
                             0.045,   1.45e-5, 5.55e-8,  82.12345,  89.99995, 1e15,  1e15 + 0.5,
                             4.35,    4.345,   1e20 / 3, 12345678.5};
    for (double h : halves)
        for (int digits = -3; digits <= 6; ++digits)
            for (double v : {h, std::nextafter(h, 0.0), std::nextafter(h, 1e300)})
                for (double sign : {1.0, -1.0}) cases.push_back({sign * v, digits});
    // Large magnitudes, tiny ones and integers near the 15-digit edge.
    for (double v : {9.99999999999999e14, 999999999999999.5, 123456789012345678.0, 1e22, 3e30,
                     7.77e35, 1e37, 4.9e-9, 1.5e-8, 2.5e-10, 1e-300, 1.7e308, 9.999999999999995,
                     0.30000000000000004, 0.1 + 0.7})
        for (int digits : {-20, -5, 0, 2, 8, 14, 20, 30})
            for (double sign : {1.0, -1.0}) cases.push_back({sign * v, digits});
    // Prices and amounts as the refresh computes them.
    std::mt19937 rng(45);
    std::uniform_int_distribution<int> cents(-10000000, 10000000);
    std::uniform_int_distribution<int> places(0, 6);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        cases.push_back({cents(rng) / 1000.0 + 0.0005, places(rng)});
        cases.push_back({wide(rng), places(rng)});
        cases.push_back({wide(rng) * 82.1275 / 7, places(rng) - 2});
    }
    for (const auto& [value, digits] : cases) {
        const double round = OraRound(value, digits), fix = OraFix(value, digits);
        const double wantRound = textCut(value, digits, true), wantFix = textCut(value, digits, false);
        ASSERT_EQ(std::signbit(round), std::signbit(wantRound)) << value << " at " << digits;
        ASSERT_EQ(round, wantRound) << std::hexfloat << value << " at " << digits;
        ASSERT_EQ(fix, wantFix) << std::hexfloat << value << " at " << digits;
    }
}

TEST(OraFix, TruncatesTowardZero) {
    EXPECT_DOUBLE_EQ(OraFix(2.99), 2);
    EXPECT_DOUBLE_EQ(OraFix(-0.5), 0);
    EXPECT_DOUBLE_EQ(OraFix(-2.99), -2);
    EXPECT_DOUBLE_EQ(OraFix(1.239, 2), 1.23);
    EXPECT_DOUBLE_EQ(OraFix(0.3 * 3, 1), 0.9);  // 0.8999999999999999 read at 15 digits
}

// The text of a rounded number straight from its digits: the same as rounding, then writing.
TEST(OracleValues, RoundedNumberTextIsTheTextOfTheRoundedNumber) {
    const double values[] = {2.345,   -2.345, 0.5,     -0.5,   9.95,   99.995, 999999.5,
                             0.00049, 0.0005, 1.005,   2.675,  1e-9,   123456789012.345,
                             1e15,    1e22,   1.5e300, 1e-300, 5e-324, 0.1 + 0.2, 83.3525};
    for (double v : values)
        for (int digits : {-3, -1, 0, 1, 2, 3, 4, 10, 14, 22, 23})
            EXPECT_EQ(roundedNumberText(v, digits), numberText(OraRound(v, digits)))
                << v << " " << digits;
    EXPECT_EQ(roundedNumberText(9.95, 1), "10");
    EXPECT_EQ(roundedNumberText(-0.0004, 3), "0");
    EXPECT_EQ(roundedNumberText(0.0005, 3), ".001");
}

TEST(NumberText, WritesNumbersAsOracleDoes) {
    EXPECT_EQ(numberText(80), "80");
    EXPECT_EQ(numberText(80.0), "80");
    EXPECT_EQ(numberText(0.5), ".5");
    EXPECT_EQ(numberText(-0.5), "-.5");
    EXPECT_EQ(numberText(62.5), "62.5");
    EXPECT_EQ(numberText(1e20), "100000000000000000000");
    EXPECT_EQ(numberText(0.1 + 0.2), ".3");
}

TEST(ParseNumber, RefusesWhatToNumberRefuses) {
    EXPECT_EQ(parseNumber(" 12.5 "), 12.5);
    EXPECT_EQ(parseNumber(".5"), 0.5);
    EXPECT_EQ(parseNumber("-3"), -3);
    EXPECT_EQ(parseNumber("1e3"), 1000);
    EXPECT_EQ(parseNumber("+4"), 4);
    EXPECT_EQ(parseNumber("7."), 7);
    EXPECT_EQ(parseNumber("\t-2.5E-1\r\n"), -0.25);
    for (const char* bad : {"12ab", "", " ", "1.2.3", "--1", "abc", "1e", "1e+", "e5", ".", "+",
                            "1 2", "Infinity", "NaN", "0x10", "(7)", "83,25", "1O00"})
        EXPECT_FALSE(parseNumber(bad).has_value()) << bad;
    // Digits of other scripts are no figure of a file.
    EXPECT_FALSE(parseNumber(QString::fromUtf8("\u0663")).has_value());
    // A number beyond the largest double is told apart from text.
    const std::pair<const char*, bool> refused[] = {
        {"1e400", true}, {"-1e400", true}, {"abc", false}, {"12ab", false}};
    for (const auto& [text, large] : refused) {
        bool tooLarge = !large;
        EXPECT_FALSE(parseNumber(text, &tooLarge).has_value()) << text;
        EXPECT_EQ(tooLarge, large) << text;
    }
}

// Imports store whatever finite number a file holds; every later reading, rounding and writing
// of it must work, however small or large.
TEST(NumberCore, TakesEveryFiniteDouble) {
    const double maxDouble = std::numeric_limits<double>::max();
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
        const auto back = parseNumber(numberText(c.value));
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(OraRound(*back, 400), OraRound(c.value, 400)) << c.text;
    }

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

// NUMBER(p,s) as the database keeps a value: rounded to s decimals, refused once it needs more
// than p-s digits before the point.
TEST(NumberForColumn, RoundsToTheScaleAndRefusesBeyondThePrecision) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int precision, scale;
        std::optional<double> kept;
    } cases[] = {
        {99999999.999999, 14, 6, 99999999.999999},
        {99999999.9999999, 14, 6, std::nullopt},  // rounds to 10^8
        {-123456789, 14, 6, std::nullopt},
        {123.456, 5, 2, 123.46},
        // Already at the scale: kept to its sixteenth digit.
        {12345678901234.56, 18, 2, 12345678901234.56},
        {1234567890123.456, 18, 2, 1234567890123.46},
        {999.994, 5, 2, 999.99},
        {999.995, 5, 2, std::nullopt},
        {1234.5, 4, -2, 1200},
        {99999, 5, 0, 99999},
        {99999.5, 5, 0, std::nullopt},
        {-1e200, 0, 0, -1e200},  // a NUMBER without precision
        {inf, 0, 0, std::nullopt},
        {std::nan(""), 14, 6, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberForColumn(c.value, c.precision, c.scale), c.kept)
            << c.value << " NUMBER(" << c.precision << "," << c.scale << ")";
    }
}

// A number ends at the first character that cannot continue it; a CR is such a character, so
// that a field never takes the digits of a line after it.
TEST(LeadingNumber, EndsAtACarriageReturn) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"900.25\r0005MAR2026", 900.25},
        {"12\r\n34", 12},
        {"1e\r5", 1},
        {"\r5", std::nullopt},
        // What is passed over stays as it was: blanks, tabs and line feeds.
        {" 1 2\t3\n4", 1234},
        {"-\t7.5x", -7.5},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingNumberOf(c.text), c.value) << c.text;
}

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
        const auto dt = parseDateMask(c.text, c.mask);
        if (!c.expectedIso) {
            EXPECT_FALSE(dt.has_value()) << c.text;
        } else {
            ASSERT_TRUE(dt.has_value()) << c.text;
            EXPECT_EQ(isoDateTimeText(*dt), c.expectedIso) << c.text;
        }
    }
}

// Files write years in two digits under any mask, after the day and the month: they mean 20yy,
// never the years 1 to 99; two digits where the year leads would be a day's, and read as no
// date. A year outside 1900..2100 is a damaged field, not a date.
TEST(DateMasks, TwoDigitYearsAreThisCenturyAndYearsAreBounded) {
    struct Case {
        const char* text;
        const char* mask;
        const char* expectedIso;  // nullptr: refused
    } cases[] = {
        {"05-03-26", "DD-MM-YYYY", "2026-03-05"},
        {"05-MAR-26", "DD-MM-YYYY", "2026-03-05"},
        {"05MAR26", "DDMONYYYY", "2026-03-05"},
        {"26-12-29", "YYYY-MM-DD", nullptr},
        {"15-MAR-26", "YYYY-MM-DD", nullptr},
        {"2026-12-29", "YYYY-MM-DD", "2026-12-29"},
        {"28-APR-10", "DD-MON-YYYY", "2010-04-28"},
        {"28JAN13", "DDMONYYYY", "2013-01-28"},
        {"05-03-26", "DD-MM-RRRR", "2026-03-05"},
        // Oracle's two-digit masks keep their reading.
        {"05-03-60", "DD-MM-YY", "2060-03-05"},
        {"05-03-60", "DD-MM-RR", "1960-03-05"},
        {"05-03-10", "DD-MM-RR", "2010-03-05"},
        {"01-01-1900", "DD-MM-YYYY", "1900-01-01"},
        {"31-12-2100", "DD-MM-YYYY", "2100-12-31"},
        {"31-12-1899", "DD-MM-YYYY", nullptr},
        {"01-01-2101", "DD-MM-YYYY", nullptr},
        {"05-03-0026", "DD-MM-YYYY", nullptr},
        {"28JAN0013", "DDMONYYYY", nullptr},
        {"05-03-0026", "DD-MM-YY", nullptr},
        {"05-03-202", "DD-MM-YYYY", nullptr},
        {"05-03-6", "DD-MM-YYYY", nullptr},
    };
    for (const auto& c : cases) {
        const auto dt = parseDateMask(c.text, c.mask);
        if (!c.expectedIso) {
            EXPECT_FALSE(dt.has_value()) << c.text << " " << c.mask;
        } else {
            ASSERT_TRUE(dt.has_value()) << c.text << " " << c.mask;
            EXPECT_EQ(isoDateTimeText(*dt), c.expectedIso) << c.text << " " << c.mask;
        }
    }
}

TEST(DateMasks, FormatWithEnglishNamesAndOraclePadding) {
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatDateMask(dt, "DDMONYYYY"), "05MAR2024");
    EXPECT_EQ(formatDateMask(dt, "dd-mm-yyyy"), "05-03-2024");
    EXPECT_EQ(formatDateMask(dt, "DD-Mon-YYYY"), "05-Mar-2024");
    EXPECT_EQ(formatDateMask(dt, "Day"), "Tuesday  ");
    EXPECT_EQ(formatDateMask(dt, "fmDay"), "Tuesday");
    EXPECT_EQ(formatDateMask(dt, "hh24:mi:ss"), "14:07:09");
    EXPECT_EQ(formatDateMask(dt, "HH:MI AM"), "02:07 PM");
    // No date has no month or day to name.
    for (const char* mask : {"DDMONYYYY", "Month", "DY", "Day"})
        EXPECT_EQ(formatDateMask(QDateTime(QDate(), QTime(0, 0)), mask), "") << mask;
    EXPECT_EQ(monthAbbrev(12), "DEC");
    EXPECT_EQ(monthAbbrev(0), "");
    EXPECT_EQ(monthAbbrev(13), "");
}

TEST(DateText, StrictDdMmYyyy) {
    EXPECT_EQ(parseDdMmYyyy("29-02-2024"), QDate(2024, 2, 29));
    for (const char* bad : {"29-02-2023", "1-1-2010", "01/01/2010", "01-01-10", "", "5--"})
        EXPECT_FALSE(parseDdMmYyyy(bad).has_value()) << bad;
}

TEST(IsoDates, StoredFormRoundTrips) {
    EXPECT_EQ(isoDateTimeText(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), "2024-01-05");
    EXPECT_EQ(parseIsoDate("2024-01-05 10:00:00"), QDate(2024, 1, 5));
    EXPECT_FALSE(parseIsoDate("05-01-2024").has_value());
}

}  // namespace
}  // namespace tv
