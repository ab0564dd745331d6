#include "contract_name.h"

#include "oracle_values.h"

namespace tv {

namespace {
constexpr int kTypeLength = 6;
constexpr int kExpiryLength = 9;
}  // namespace

QString ContractExpiryText(const QDate& expiry) {
    return formatDateMask(QDateTime(expiry, QTime(0, 0)), QStringLiteral("DDMONYYYY"));
}

QString ContractName(const QString& instrumentType, const QString& symbol, const QDate& expiry) {
    return (instrumentType + symbol + ContractExpiryText(expiry)).toUpper();
}

ContractNameParts SplitContractName(const QString& name) {
    ContractNameParts parts;
    parts.instrumentType = name.left(kTypeLength);
    const qsizetype symbolLength = name.size() - kTypeLength - kExpiryLength;
    if (symbolLength > 0) parts.symbol = name.mid(kTypeLength, symbolLength);
    parts.expiryText = name.size() >= kExpiryLength ? name.right(kExpiryLength) : QString();
    return parts;
}

QString ContractNameWithoutExpiry(const QString& name) {
    return name.size() > kExpiryLength ? name.left(name.size() - kExpiryLength) : QString();
}

std::optional<QDate> ContractNameExpiry(const QString& name) {
    const QString text = SplitContractName(name).expiryText;
    if (text.size() != kExpiryLength) return std::nullopt;
    const auto parsed = parseDateMask(text, QStringLiteral("DDMONYYYY"));
    if (!parsed) return std::nullopt;
    return parsed->date();
}

CurrencyLot CurrencyLotRule(const QString& symbol) {
    const QString head = symbol.left(3);
    if (head == QLatin1String("JPY")) return {100000, 0.01};
    if (head == QLatin1String("USD") || head == QLatin1String("EUR") ||
        head == QLatin1String("GBP"))
        return {1000, 1};
    return {2000, 1};
}

}  // namespace tv
