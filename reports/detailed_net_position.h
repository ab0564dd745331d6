#pragma once

// The detailed net position of the working day, per exchange, client and contract, straight
// from the trade table (the day's trades and the brought-forward rows) and valued at the day's
// closing prices; or folded into one obligation and MTM line per exchange and client.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

struct NetPositionFilter {
    QString exchange = QStringLiteral("ALL");  // "ALL": every exchange
    QString client;                            // client code, exact
    QString neatId;                            // the trade's terminal user id, exact
    QString ctclId;                            // the first 12 characters of the CTCL id
    QString userId;             // a user id of the terminal-id map: trades of its CTCL ids
    bool openOnly = false;      // contracts whose net quantity is not 0
    bool intradayOnly = false;  // the day's trades only (status '11')
    bool summary = false;       // one line per exchange and client
};

// The 15 columns of each line as the grid shows them: exchange, code, instrument type, symbol
// text, expiry "dd-MM-yyyy", BF qty, buy qty, buy value, sale qty, sale value, net qty (lots),
// net value, close rate, MTM, option obligation. Buy and sale quantities of an MCX contract
// line are in lots. An empty filter text filters nothing. `workingDate` is "dd-mm-yyyy"; throws
// DbError when it is no date.
QList<QStringList> DetailedNetPosition(Database& db, const QString& workingDate,
                                       const NetPositionFilter& filter);

}  // namespace tv
