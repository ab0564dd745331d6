#include "contract_name.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(ContractName, BuildsAndSplitsByPosition) {
    struct Case {
        const char* type;
        const char* symbol;
        QDate expiry;
        const char* name;
        const char* symbolBack;
    } cases[] = {
        {"FUTCUR", "USDINR", {2008, 6, 26}, "FUTCURUSDINR26JUN2008", "USDINR"},
        {"futcur", "usdinr", {2008, 12, 1}, "FUTCURUSDINR01DEC2008", "USDINR"},
        {"FUTIRF", "NSE10Y", {2014, 1, 30}, "FUTIRFNSE10Y30JAN2014", "NSE10Y"},
        {"OPTCUR", "", {2010, 2, 5}, "OPTCUR05FEB2010", ""},
    };
    for (const auto& c : cases) {
        const QString name = ContractName(c.type, c.symbol, c.expiry);
        EXPECT_EQ(name, c.name);
        const ContractNameParts parts = SplitContractName(name);
        EXPECT_EQ(parts.instrumentType, QString(c.name).left(6));
        EXPECT_EQ(parts.symbol, c.symbolBack) << c.name;
        EXPECT_EQ(parts.expiryText, ContractExpiryText(c.expiry));
        EXPECT_EQ(ContractNameExpiry(name), c.expiry);
        EXPECT_EQ(ContractNameWithoutExpiry(name), QString(c.name).chopped(9));
    }
    // Too short to hold an expiry.
    EXPECT_EQ(ContractNameExpiry("FUTCUR"), std::nullopt);
    EXPECT_EQ(SplitContractName("FUTCUR").symbol, "");
    EXPECT_EQ(ContractNameExpiry("FUTCURUSDINR26XYZ2008"), std::nullopt);
}

TEST(CurrencyLotRule, ReadsTheSymbolsFirstThreeCapitals) {
    struct Case {
        const char* symbol;
        int lot;
        double multiplier;
    } cases[] = {
        {"JPYINR", 100000, 0.01}, {"USDINR", 1000, 1}, {"EURINR", 1000, 1}, {"GBPINR", 1000, 1},
        {"CHFINR", 2000, 1},      {"usdinr", 2000, 1}, {"jpyinr", 2000, 1}, {"", 2000, 1},
    };
    for (const auto& c : cases) {
        const CurrencyLot lot = CurrencyLotRule(c.symbol);
        EXPECT_EQ(lot.mktLot, c.lot) << c.symbol;
        EXPECT_DOUBLE_EQ(lot.multiplier, c.multiplier) << c.symbol;
    }
}

}  // namespace
}  // namespace tv
