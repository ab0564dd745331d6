#include "firm_pattern.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(CompanyMatches, WholeNameCaseSensitiveWithWildcards) {
    struct Case {
        const char* company;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"TOLMERA CAPITAL", "TOLM*", true}, {"TOLM", "TOLM*", true},
        {"Tolmera", "TOLM*", false},        {"XTOLM", "TOLM*", false},
        {"", "TOLM*", false},               {"ZUB.X", "ZUB*", true},
        {"A+B (FX)", "A+B*", true},         {"QVX", "QVX*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompanyMatches(c.company, c.pattern), c.matches) << c.company << " ~ " << c.pattern;
}

}  // namespace
}  // namespace tv
