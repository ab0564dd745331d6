#pragma once

// The daily margin percentages behind a client's additional margin in one symbol of one
// exchange: one line per net-position row of the client whose expiry has a margin row.

#include <QList>
#include <QStringList>

namespace tv {

class Database;

// Per line: client code, additional margin long and short, cash margin long (these three empty
// when NULL), cash margin short, delivery and tender margin (0 when NULL), expiry "dd-mm-yyyy".
QList<QStringList> MarginDetailRows(Database& db, const QString& exchange, const QString& symbol,
                                    const QString& client);

}  // namespace tv
