#pragma once

// The currency SPAN margin of one client's positions in one symbol on one exchange, as pure
// functions of the positions and the exchange's risk-parameter rows:
//
//   margin = scanning risk - net option value + calendar-spread charge
//
// - Scanning risk: per expiry group (the near expiry, "1", and all others, "2") the largest of
//   the 16 scenario losses of the group's positions, or the short-option minimum when that is
//   larger. The spread charge is left out when the short-option minimum dominated group "2".
// - Net option value: units x premium x multiplier of the options held (long lowers the margin).
// - Calendar-spread charge: the smaller of the short and long delta-lots over the expiries
//   (the near one left out) times the spread rate, rounded to a whole number.
//
// Positions expiring before the as-of date do not count; option positions marked long-only
// (CLIENTCODE_OLD '*') count only in the spread charge's expiry count. Lots are units divided by
// the contract's market lot.

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace tv {

// One net position (a NETPOS row) of the client in the symbol on the exchange.
struct SpanPosition {
    QString instrumentType;  // "FUTCUR", "OPTCUR", "FUTIRF" ...
    QDate expiry;
    std::optional<double> strike;
    QString optionType;  // "FX" on futures, "CE"/"PE" ... on options
    double netQty = 0;   // signed units
    double lotSize = 1000;
    double multiplier = 1;
    bool longOnlyMark = false;  // CLIENTCODE_OLD is "*"
};

// One row of the risk-parameter table (SYSTEM.CUREPCAT$_PARAM_FILE); empty columns are nullopt
// or empty text.
struct RiskParamRow {
    QString exchange;
    QString symbol;
    QString indexType;       // "FUT" or "OPT"
    QString instrumentType;  // row kind: "C", "S" or empty
    QDate expDate;           // null on underlying and combined-commodity rows
    std::optional<double> strike;
    QString callPut;  // "C", "P" or empty
    std::optional<double> price;
    std::optional<double> delta;
    std::array<std::optional<double>, 16> para{};
    std::optional<double> spreadVal;
};

// What the margin of one client, symbol and exchange is worked from. The parameter rows are the
// exchange's rows of the symbol, in the table's order.
struct SpanInput {
    QList<SpanPosition> positions;
    QList<RiskParamRow> params;
    bool clientInMaster =
        true;  // the client has a PARTYMST row (the short-option minimum needs it)
};

struct ScanResult {
    double risk = 0;
    // The short-option minimum exceeded the largest scenario loss of the far group ("2"); false
    // when there is no far group.
    bool somExceedsScan = false;
};

// `nearExp` is the near expiry as text "dd-mm-yyyy" or empty. The scan compares it as text with
// the expiries; the spread charge reads it as a date and throws DbError when it is not one.
ScanResult ScanRisk(const SpanInput& in, const QDate& asOf, const QString& nearExp);
double NetOptionValue(const SpanInput& in, const QDate& asOf);
double CalendarSpreadCharge(const SpanInput& in, const QDate& asOf, const QString& nearExp);
double SpanMargin(const SpanInput& in, const QDate& asOf, const QString& nearExp);

// The lot a position is counted in when its contract's market lot is unknown: 100000 units for
// symbols beginning "JPY", else 1000; and its multiplier: 0.01 for those, else 1.
double FallbackLotSize(const QString& symbol);
double FallbackMultiplier(const QString& symbol);

}  // namespace tv
