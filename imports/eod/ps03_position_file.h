#pragma once

// The exchanges' end-of-day position file in the PS03 layout: 37 fields a line, no quoting. NSE
// writes it as it is; BSE puts one header line in front and writes the expiry with blanks
// ("26 JUN 2008"). The position import stores every line in POSITION; the closing-price import
// reads the settlement price from it.
//
// Positions count from 1, as the layout does:
//   1 file date (DD-MON-YYYY)   2 segment   3 settlement type   4 clearing member
//   5 member type   6 trading member   7 account type   8 client code
//   9 instrument type   10 symbol   11 expiry (DD-MON-YYYY)   12 strike   13 option type ("FF"
//   for futures)   14 corporate-action level   15..37 quantities (lots) and values, in the
//   column order of POSITION: 15 BFLONGQTY, 17 BFSHORTQTY, 19 BOPEN_QTY, 21 SOPEN_QTY,
//   33 SETTPRICE (the settlement price).

#include <QString>
#include <QStringList>

#include "record_layout.h"

namespace tv {

inline constexpr int kPs03Fields = 37;
inline constexpr int kPs03SettlementPrice = 33;

// The POSITION column that each position of the layout fills, positions 1 to 37 in order
// (CONTNAME and EXCHANGE are not in the file).
const QStringList& Ps03Columns();

// The layout, declared once: 37 fields, a line that ends with its separator holds no field
// after the last. Every field is named by the POSITION column it fills (PDATE ... EXASVAL) and
// read by that column's kind: the dates DD-MON-YYYY or DD MON YYYY ("26 JUN 2008"), each form
// matched whole, the year of four digits or two; the client, instrument type, symbol and option
// type as keys (trimmed, never empty); the other texts trimmed; the quantities (..._QTY) as whole numbers, the long and short ones never negative;
// the strike and settlement price never negative; the values and premiums with their sign.
const RecordLayout& Ps03Layout();

// The contract name POSITION keeps: the trimmed instrument type and symbol and the expiry read
// as a date, written DDMONYYYY, joined; never the expiry's text as the file writes it, which may
// carry a two-digit year or another separator than the contract master's names.
QString Ps03ContractName(const Record& record);

}  // namespace tv
