#pragma once

// The client trade book: the rows of the trade table of one client (brought-forward rows
// included), for one exchange and one symbol when given, with filters on expiry, strike and
// option type.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

struct ClientTradeFilter {
    QString client;                            // always applied: an empty code lists nothing
    QString exchange = QStringLiteral("ALL");  // "ALL": every exchange
    QString symbol;
    QString expiry;  // "dd-mm-yyyy"
    QString strike;  // a number as typed ("82.50")
    QString optionType;
};

// The 13 columns of each row: exchange, trade no, trade time, order no, symbol, option type,
// strike, expiry "dd-MM-yyyy", status, quantity in units, market rate, user id, CTCL id; in the
// database's order. An expiry that is no date, or a strike that is no number, lists nothing.
QList<QStringList> ClientTrades(Database& db, const ClientTradeFilter& filter);

}  // namespace tv
