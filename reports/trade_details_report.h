#pragma once

// Trade details: the rows of the trade table (the day's trades and the brought-forward rows),
// one line each, with the client's name and the quantity in lots, ordered by client and
// contract, narrowed by up to nine filters.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

struct TradeDetailsFilter {
    QString exchange = QStringLiteral("ALL");        // "ALL": every exchange
    QString client;                                  // exact
    QString symbol;                                  // exact
    QString userId;                                  // exact
    QString ctclId;                                  // exact, the whole id
    QString instrumentType = QStringLiteral("ALL");  // "FUTCUR", "OPTCUR" or "ALL"
    QString expiry;                                  // "dd-mm-yyyy"
    QString optionType = QStringLiteral("ALL");      // "FX", "CA", "PA", "CE", "PE" or "ALL"
    QString strike;  // read with the leading-number rule: "82.50" is 82.5, "x" is 0
};

// The 17 columns of each line: client code, client name, exchange, contract text, "", status,
// quantity in lots, market rate, net rate, order no, order time, trade no, trade time, user id,
// CTCL id, "J", original client id. Trades of clients missing from the client master or of
// contracts missing from the contract master are not listed. An expiry that cannot be read as
// a date lists nothing. An empty filter text filters nothing.
QList<QStringList> TradeDetails(Database& db, const TradeDetailsFilter& filter);

// The symbols of the contract master, distinct and non-null, in the database's order.
QStringList ContractSymbols(Database& db);

}  // namespace tv
