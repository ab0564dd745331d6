#pragma once

// How the trade-table reports write database values into grid cells: numbers as the database
// writes them as text (80, 82.5, -1), dates as "dd-MM-yyyy", the contract texts built from a
// trade's symbol, expiry, option type and strike.

#include <QString>
#include <QVariant>
#include <optional>

namespace tv {

// A value as a cell shows it: NULL empty, a number as the database writes it, text as stored.
QString CellText(const QVariant& value);

// A computed amount or rate of the trade table as a cell shows it, rounded to `decimals`: units
// times prices and brokerage of four decimals (TRADEPRICE, TRN_BROK, CLOSPRICE) keep four, so
// the binary noise of the sums (99.9999999999418) never shows.
inline constexpr int kTradeAmountDecimals = 4;
QString AmountCellText(const QVariant& value, int decimals = kTradeAmountDecimals);

// A stored date as "dd-MM-yyyy"; empty for NULL or a text that is no date.
QString DateCellText(const QVariant& stored);

// A number read from a value; nullopt for NULL or a text that is not a number.
std::optional<double> NumberOf(const QVariant& value);

// `quantity` / `lot` as lots; nullopt when either is missing or the lot is 0.
std::optional<double> Lots(const QVariant& quantity, const QVariant& lot);

// The symbol text of a position: symbol, strike and option type run together
// ("USDINR82.5CE", "USDINR0FX").
QString PositionSymbolText(const QVariant& symbol, const QVariant& strike,
                           const QVariant& optionType);

// "[symbol][DDMONYYYY][option type]" and "[strike]" when the strike is above 0:
// "[USDINR][29JAN2099][CE][82.5]".
QString ContractText(const QVariant& symbol, const QVariant& expiry, const QVariant& optionType,
                     const QVariant& strike);

}  // namespace tv
