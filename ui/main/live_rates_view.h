#pragma once

// The working day's prices for the main window's "Live Rates" tab (Grid7), narrowed by its five
// filter boxes, and the save of one corrected price.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "daily_price.h"

namespace tv {

class Database;

// The filter boxes as typed; an empty box sets no condition.
struct LiveRateFilter {
    QString symbol;      // Text5: the symbol part of the contract name starts with it (upper case)
    QString expiry;      // Text14: "dd-mm-yyyy"
    QString exchange;    // Text12: compared exactly
    QString optionType;  // Text15: a missing option type counts as FX
    QString strike;      // Text13: compared as a number, a missing strike counts as 0
};

struct LiveRateRow {
    QString exchange;
    QString symbol;  // contract, "-", option type and strike run together
    QString expiry;  // dd-MM-yyyy
    QVariant rate;   // null when the price is NULL
    // What a save addresses: the price's key, not its row (a re-import may renumber the rows).
    QDate date;
    PriceKey key;
};

// The prices of `workingDate` ("dd-MM-yyyy") that pass the filter, by contract and exchange.
// An expiry that is no date or a strike that is no number matches no price.
QList<LiveRateRow> LiveRates(Database& db, const QString& workingDate,
                             const LiveRateFilter& filter);

// Writes `rate` as the closing price of the key's rows on `date` (every row a reader could take
// for that price); returns the rows changed, 0 when no such row is left.
int SaveLiveRate(Database& db, const QDate& date, const PriceKey& key, double rate);

}  // namespace tv
