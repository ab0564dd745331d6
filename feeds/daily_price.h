#pragma once

// The daily-price table SYSADM.CODAILYPRICE: the price of a contract (name, strike, option type)
// on an exchange for a date. No key is declared; every writer keeps at most one row per
// (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE) by deleting or updating what it replaces,
// and where two rows of one key remain the later written (greater ROWID) is the price.
// Readers take a NULL strike as 0 and a NULL option type as "FX" (a future).

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace tv {

class Database;

inline constexpr const char* kFutureOptionType = "FX";

struct PriceKey {
    QString contName;
    double strike = 0;
    QString optionType = QString::fromLatin1(kFutureOptionType);
    QString exchange;
};

// A stored strike and option type as readers take them.
double ReadStrike(const QVariant& stored);
QString ReadOptionType(const QVariant& stored);

// Removes the date's duplicate rows, keeping per key the one with the greatest ROWID. Keys
// compare column by column with equality, so rows whose strike or option type is NULL are never
// taken for duplicates. Returns the number of rows removed.
int RemoveDuplicatePrices(Database& db, const QDate& date);

// The price of a key on a date as a reader sees it: stored NULL strike and option type read as
// 0 and "FX", and of several matching rows the latest written counts. nullopt when no row
// matches; a row without a price gives a null QVariant.
std::optional<QVariant> DailyPrice(Database& db, const QDate& date, const PriceKey& key);

}  // namespace tv
