#pragma once

// Per-lot symbol margin: for one exchange and one futures expiry, what one lot of each currency
// future costs in margin. Per symbol with an exposure percentage (COMTMPER, type FUTCUR or
// empty) and a futures risk-array row and an underlying price row in the SPAN risk parameters:
// the scanning risk of one lot (the largest of the 16 scenario values scaled to a lot), the
// exposure margin of one lot, both as money and as a percentage of the lot's value, their sum,
// and the sum per unit.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

// The first 11 futures expiries of the risk-parameter table, earliest first, as "dd-Mmm-yyyy"
// (29-Dec-2098).
QStringList PerLotExpiries(Database& db);

// True when some exposure-margin row has no lot size: the report cannot run.
bool PerLotLotSizeMissing(Database& db);

// The report's lines, as the grid shows them: symbol, lot size, price, span, span %, exposure
// margin, exposure %, total %, total margin, span per share. The lines are worked out in order;
// a line that cannot be worked out (an empty first scenario value, a lot size of 0) ends the
// report with `error`, keeping the lines before it and the part of that line already known.
struct PerLotReport {
    QList<QStringList> rows;
    std::optional<QString> error;
};
PerLotReport PerLotMargins(Database& db, const QString& exchange, const QString& expiry);

// Rounding of the report's own arithmetic: at `digits` decimals, an exact half to the even
// digit, read as the decimal figure the database would hold (1.125 -> 1.12, 2.675 -> 2.68).
double RoundHalfEven(double value, int digits);

}  // namespace tv
