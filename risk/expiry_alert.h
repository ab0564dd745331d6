#pragma once

// The alert expiry dates (SYSADM.EXPALERT) and the trades, of any date and status, whose expiry
// is one of them.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

// The saved dates as "DD-MM-YYYY", in the order the table returns them.
QStringList LoadAlertDates(Database& db);

// Replaces the saved dates by `dates` ("dd-mm-yyyy"; empty texts are passed over). The old list
// is kept when a date cannot be stored. Throws DbError naming the date.
void SaveAlertDates(Database& db, const QStringList& dates);

// True when a trade's expiry is an alert date.
bool HasExpiryAlertTrades(Database& db);

// Those trades: trade number, client, symbol, expiry "DD-MM-YYYY", quantity, price, user id.
QList<QStringList> ExpiryAlertTrades(Database& db);

}  // namespace tv
