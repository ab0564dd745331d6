#pragma once

// The SMS log view's query: the rows of SYSADM.SMSLOG for a client code, a trade date, both or
// neither, in the order the table holds them.

#include <QList>
#include <QStringList>

#include "database.h"

namespace tv {

// The query of the filters as typed: an empty box does not filter; the code compares exactly;
// the date is "dd-mm-yyyy" (a text that is no such date makes the query fail with DbError).
Statement GetQuery(const QString& clientCode, const QString& tradeDate);

// The rows as the grid shows them: code, symbol, mobile, message, time, trade date (dd-mm-yyyy).
QList<QStringList> SmsLogRows(Database& db, const Statement& query);

}  // namespace tv
