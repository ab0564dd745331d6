#include "figure_text.h"

#include <gtest/gtest.h>

#include "oracle_values.h"

namespace tv {
namespace {

TEST(FigureText, RoundsAwayTheNoiseOfTheArithmetic) {
    const struct {
        double value;
        int decimals;
        const char* oracle;  // as the reports write a figure
        const char* plain;   // as the boxes and grids write it
    } cases[] = {
        // No column: about ten decimals.
        {1000 * 83.3525 - 83252.5, kFigureDecimals, "100", "100"},
        {3000 * 83.3525 - 3 * 83252.5, kFigureDecimals, "300", "300"},
        {1.1 * 3, kFigureDecimals, "3.3", "3.3"},
        // A column of four decimals takes the noise of larger sums away too.
        {99.9999999999418, 4, "100", "100"},
        {100.000000000116, 4, "100", "100"},
        {0.1 + 0.2, kFigureDecimals, ".3", "0.3"},
        {-0.5, kFigureDecimals, "-.5", "-0.5"},
        {-289400.125, kFigureDecimals, "-289400.125", "-289400.125"},
        {0.00012345, kFigureDecimals, ".00012345", "0.00012345"},
        {0.00000000004, kFigureDecimals, "0", "0"},
        {123456789012.5, kFigureDecimals, "123456789012.5", "123456789012.5"},
        {2.345, 2, "2.35", "2.35"},  // a column's scale, halves away from zero
        {-2.345, 2, "-2.35", "-2.35"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figureText(c.value, c.decimals), c.oracle) << c.value;
        EXPECT_EQ(plainFigureText(c.value, c.decimals), c.plain) << c.value;
    }
}

// Whole numbers are written straight from their digits; the text must be the one the rounding
// and the number text give, up to where 15 digits no longer hold them.
TEST(FigureText, WholeNumbersAsTheRoundedNumberText) {
    const double cases[] = {0.0,     -0.0,   1.0,      -1.0,     7.0,      1500000.0,  -36138.0,
                            1e14,    -1e14,  999999999999999.0,  -999999999999999.0,
                            1e15,    -1e15,  1234567890123456.0, 9007199254740993.0,
                            1e21,    1e22,   123456789012345678901234.0};
    for (double v : cases)
        for (int decimals : {0, 2, kFigureDecimals, -2})
            EXPECT_EQ(figureText(v, decimals), numberText(OraRound(v, decimals)))
                << v << " " << decimals;
}

TEST(FigureText, CellTextsOfDatabaseValues) {
    EXPECT_EQ(figureCellText(QVariant()), "");
    EXPECT_EQ(figureCellText(QVariant(0.1 + 0.2)), ".3");
    EXPECT_EQ(figureCellText(QVariant(qlonglong(12345678901234567LL))), "12345678901234567");
    EXPECT_EQ(figureCellText(QVariant(QStringLiteral("USDINR"))), "USDINR");
}

}  // namespace
}  // namespace tv
