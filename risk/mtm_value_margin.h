#pragma once

// The MTM-value margin of one client's positions in one symbol on one exchange: an exposure
// margin charged as a percentage (COMTMPER) of the value of the open futures and the short
// options, at the prices of the risk-parameter table.
//
// - Futures are summed per expiry in value units (net units x multiplier; expiries whose plain
//   units net to zero are left out) into slots ordered by expiry. Opposite slots pair greedily
//   (each slot j from the first, with each later slot k): the paired quantity pays
//   percentage x (price of slot k's expiry) / D, D being 250 on "MCX" and 300 elsewhere; both
//   quantities are reduced even when that price is missing. With a near expiry given, the first
//   slot takes no part in pairing. What is left of every slot pays the full rate (/ 100) at its
//   own expiry's price.
// - Short options: per expiry the series (option type, strike) that are net short, in value
//   units; all of them pay the options percentage x the underlying's price / 100.
// - The sum is rounded to 2 decimals, an exact half to the even digit.
//
// Any number of expiries is handled. Positions expiring before the as-of date do not count.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "span_margin_data.h"

namespace tv {

// One NETPOS row of the client in the symbol on the exchange.
struct MtmPosition {
    QString instrumentType;  // "FUTCUR", "OPTCUR" ...
    QDate expiry;            // null: the position counts nowhere
    QString optionType;
    std::optional<double> strike;
    double netQty = 0;                 // signed units
    std::optional<double> multiplier;  // null: the position has no value (an error if alone)
};

struct MtmValueInput {
    QList<MtmPosition> positions;
    double futuresPercent = 0;  // COMTMPER for futures, 2 means 2 %; 0 when none
    double optionsPercent = 0;
    QList<RiskParamRow> params;  // the exchange's rows of the symbol, in the table's order
    QString exchange;
};

// One expiry's quantity in value units, a whole number.
struct ExpirySlot {
    QDate expiry;
    qint64 qty = 0;
};

// The futures per expiry, earliest first. Throws DbError when an expiry's value cannot be
// worked out (no multiplier on any of its rows).
QList<ExpirySlot> FuturesSlots(const QList<MtmPosition>& positions, const QDate& asOf);
// The net-short option series summed per expiry, earliest first.
QList<ExpirySlot> ShortOptionSlots(const QList<MtmPosition>& positions, const QDate& asOf);

// The price of the futures row ('C', "FUT") of the expiry, and of the underlying ('C', "OPT",
// no expiry); the first non-zero one in the table's order.
std::optional<double> FuturesPrice(const QList<RiskParamRow>& params, const QDate& expiry);
std::optional<double> UnderlyingPrice(const QList<RiskParamRow>& params);

// `nearExp`: only whether it is empty matters.
double MtmValueMargin(const MtmValueInput& in, const QDate& asOf, const QString& nearExp);

// Rounding of the margins' own arithmetic: at `digits` decimals of the figure's decimal reading
// (15 significant digits), an exact half to the even digit: 0.125 -> 0.12.
double MarginRoundHalfEven(double value, int digits);

// Over the database: NETPOS, SYSADM.COMTMPER and SYSTEM.CUREPCAT$_PARAM_FILE. `Expirydate` is
// the working date "dd-mm-yyyy" (a text that is no date throws DbError); `NearExp` as above.
MtmValueInput LoadMtmValueInput(Database& db, const QString& client, const QString& symbol,
                                const QString& exchange);
double MTMValue_CURR(Database& db, const QString& client, const QString& Symbol,
                     const QString& Expirydate, const QString& NearExp, const QString& EXCHANGE);

// The COMTMPER percentages of every instrument, 2 meaning 2 %: the first row of the instrument
// and type, a row without a type serving both; 0 where there is none.
struct MtmPercents {
    double futures = 0;
    double options = 0;
};
QHash<QString, MtmPercents> LoadMtmPercents(Database& db);

// The input of positions read for their SPAN margin (LoadAllSpanInputs), with the instrument's
// percentages and the exchange's parameter rows of the symbol.
MtmValueInput MtmValueInputOf(const SymbolPositions& pair, const MtmPercents& percents,
                              const QList<RiskParamRow>& params);

// The MTM-value margin of every (client, symbol, exchange) of NETPOS from one read of each
// table: what MTMValue_CURR gives for each. A figure that cannot be worked out is in `failures`
// with its reason instead of `margins`.
struct MtmValueMargins {
    QHash<SymbolKey, double> margins;
    QHash<SymbolKey, QString> failures;
};
MtmValueMargins MtmValueMarginsForAll(Database& db, const QString& Expirydate,
                                      const QString& NearExp);

}  // namespace tv
