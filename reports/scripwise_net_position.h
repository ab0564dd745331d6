#pragma once

// The stored net positions of the last refresh, one line per client, contract and exchange,
// in lots, ordered by symbol and expiry, with the six optional filters of the symbolwise view.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

struct ScripwiseFilter {
    QString symbol = {};                         // empty: every symbol
    QString client = {};                         // empty: every client; exact, case kept
    QString exchange = QStringLiteral("ALL");    // "ALL": every exchange; empty matches none
    QString expiry = {};                         // "dd-mm-yyyy"; empty: every expiry
    QString strike = {};                         // a number; empty: every strike
    QString optionType = QStringLiteral("ALL");  // "ALL": every type; empty matches none
};

// The eleven cells of each line: client, "SYMBOL(dd-mm-yyyy)", option type, strike, BF lots,
// bought lots, sold lots, net lots, net value, closing rate, MTM. Bought and sold lots are empty
// when the line's lot size is 0 or missing. A strike that is not a number matches nothing; an
// expiry that is no date throws DbError.
QList<QStringList> ScripwiseNetPositions(Database& db, const ScripwiseFilter& filter);

// The totals line under the grid's rows (cells as the grid shows them, an empty or non-numeric
// cell counting 0): "Total", columns 5 to 9 and 11 summed (column 5 kept whole), column 10 0.
QStringList ScripwiseTotals(const QList<QStringList>& shownRows);

}  // namespace tv
