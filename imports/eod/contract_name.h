#pragma once

// The contract name: the one text by which every table names a contract, and the lot and
// multiplier that a currency contract gets from its symbol. Every import of contracts, positions,
// prices and security masters builds and splits names here.

#include <QDate>
#include <QString>
#include <optional>

namespace tv {

// Instrument type (6 characters), symbol and expiry "DDMONYYYY", joined and in capitals:
// ("FUTCUR", "usdinr", 26 June 2008) -> "FUTCURUSDINR26JUN2008". Type and symbol are given as
// their fields read them, trimmed.
QString ContractName(const QString& instrumentType, const QString& symbol, const QDate& expiry);

// The expiry part of a contract name: 26 June 2008 -> "26JUN2008".
QString ContractExpiryText(const QDate& expiry);

// A name taken back apart by position: the first 6 characters, the text from the 7th up to the
// last nine, and the last nine. A name shorter than 15 characters gives what its positions hold
// (an empty symbol).
struct ContractNameParts {
    QString instrumentType;
    QString symbol;
    QString expiryText;
};
ContractNameParts SplitContractName(const QString& name);

// The name without its expiry: all but the last nine characters.
QString ContractNameWithoutExpiry(const QString& name);

// The expiry of a name as a date; nullopt when its last nine characters are no "DDMONYYYY".
std::optional<QDate> ContractNameExpiry(const QString& name);

// Lot and multiplier of a currency contract by the first three characters of its symbol as its
// field reads it (trimmed), compared case-sensitively: "usdinr" takes the default.
struct CurrencyLot {
    int mktLot;
    double multiplier;
};
CurrencyLot CurrencyLotRule(const QString& symbol);

}  // namespace tv
