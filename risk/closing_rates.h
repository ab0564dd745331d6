#pragma once

// Closing rates of the working date: NSE rates carried forward from earlier days, the contracts
// traded that day still without a non-zero close, and the rates the operator types for them.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

// NSE contracts traded on the working date ("dd-mm-yyyy") without any price row that day get a
// copy of the latest earlier non-zero close of the same contract, strike and option type.
// Returns the number of rows added; a contract that never had a non-zero close gets none.
int CarryForwardNseRates(Database& db, const QString& workingDate);

// True when a contract traded on the working date has no non-zero close for its instrument,
// symbol, strike, option type and expiry month (the expiry day is not compared).
bool HasMissingRates(Database& db, const QString& workingDate);

// One row of the closing-rate entry grid: symbol, expiry "dd-mmm-yyyy", price "0", exchange,
// option type, strike, instrument type.
using RateEntryRow = QStringList;

// The contracts of HasMissingRates, one row each, with the expiry of a trade of that contract. A
// contract whose trades hold no strike or no option type finds no such trade and is left out.
QList<RateEntryRow> MissingRateRows(Database& db, const QString& workingDate);

// Writes one closing rate per row (rows with an empty symbol are passed over): the working
// date's price of that contract is replaced by the row's price (0 when the text starts with no
// number). All rows stand or fall together. Throws DbError naming the row of a bad expiry date.
void SaveClosingRates(Database& db, const QString& workingDate, const QList<RateEntryRow>& rows);

}  // namespace tv
