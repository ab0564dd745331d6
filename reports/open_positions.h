#pragma once

// The brought-forward positions of one trade date from the second trade table, at three levels:
// per symbol and expiry; per client and user id for one symbol and expiry; per user id for one
// symbol and expiry. Trades of the house codes (FOCMID of the company rows) are left out, trades
// without a client code stay in; groups whose quantities net to 0 are not listed.

#include <QDate>
#include <QList>
#include <QStringList>

namespace tv {

class Database;

// Symbol, expiry "dd-MM-yyyy", net quantity of the day's 'BF' trades.
QList<QStringList> OpenPositionsBySymbol(Database& db, const QDate& tradeDate);

// Client code, user id, symbol, expiry, net quantity of the day's 'BF' trades of one symbol and
// expiry ("dd-mm-yyyy"; one that is no date matches nothing).
QList<QStringList> OpenPositionsByClient(Database& db, const QDate& tradeDate,
                                         const QString& symbol, const QString& expiry);

// User id, symbol, expiry, net quantity of the day's trades of every status, of every client,
// for one symbol and expiry ("dd-mm-yyyy").
QList<QStringList> OpenPositionsByUserId(Database& db, const QDate& tradeDate,
                                         const QString& symbol, const QString& expiry);

// The condition that leaves out the house codes, on the trade alias T.
QString HouseCodeExcluded();

}  // namespace tv
