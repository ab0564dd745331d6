#pragma once

// One client's detail under the main window's client summary: its net positions (Grid2), per
// contract or summed per symbol over the exchanges, and its margins per symbol (Grid3).

#include <QList>
#include <QString>
#include <QVariantList>

namespace tv {

class Database;

// The 14 cells of a position row: texts (QString), numbers (double) or empty (null).
// 1 exchange, 2 symbol, 3 option type, 4 strike, 5 expiry dd-MM-yyyy, 6 BF qty, 7 same-day net
// lots, 8 total net lots, 9 delta, 10 rate, 11 MTM, 12 average rate "0.0000", 13 bought lots,
// 14 sold lots. A lot size of zero leaves the three lot columns empty.
QList<QVariantList> DrillDownPositions(Database& db, const QString& code, bool symbolSummary);

// The 6 cells of a symbol-margin row: exchange, symbol, SPAN less its benefit, exposure margin,
// additional margin, total margin (the SPAN before its benefit).
QList<QVariantList> DrillDownMargins(Database& db, const QString& code);

}  // namespace tv
