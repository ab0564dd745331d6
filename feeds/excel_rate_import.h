#pragma once

// The Excel market-watch rate import: the last traded prices of one exchange's contracts, from
// the first sheet of a market-watch workbook, into the daily-price table for one price date.
//
// The sheet is read by position, its first row being the headings: 0 symbol, 1 expiry,
// 2 strike (0 or empty for a future), 3 option type, 8 last traded price. Per row:
//   strike k      the cell's number (0 when the cell is empty);
//   instrument    "OPTCUR" when k is not 0; "FUTCUR" when the symbol, trimmed, is six characters
//                 ending in "INR", "USD" or "JPY" (case-sensitive); otherwise the interest-rate
//                 future of the exchange: "FUTIRC" NSE, "FUTIRD" BSE, "FUTIRF" any other code;
//   contract      instrument + trimmed symbol + the expiry read as a date, written DDMONYYYY,
//                 upper-cased (nothing for an empty expiry cell);
//   option type   "FX" when k is 0, otherwise column 3 as it stands.
//
// When the table holds no price of the exchange for the date yet, every row is inserted in sheet
// order (a contract listed twice gives two rows). Otherwise each row's key (date, contract,
// exchange, strike, option type) is looked up: the price of every row with that key is updated,
// or the row is inserted when there is none. Nothing is deleted.
//
// Decided where the database used to decide, or where a price would have been lost:
// - A row whose last traded price cell is empty changes nothing: a stored price of its key stays
//   as it is (not set to 0), and a key not yet priced gets no row.
// - Every other row is read by the sheet's declared layout (core/input/record_layout.h): an error
//   cell (#N/A) is refused by name, a negative price or strike too; a price or strike
//   that is no number wholly ("inf", "NaN", "12abc"), a price beyond NUMBER(18,4) (1e308), an
//   expiry that is no date (DD-MON-YYYY, separators optional; a serial beyond the calendar), an
//   empty symbol or option type of an option, a contract name over 50 characters or an option
//   type over 10 fail the import, naming the file, the row and the field.
// - The rows of one call are written as one transaction: a failure leaves the day's prices as
//   they were.
// Failures (the workbook unreadable, a bad row, the database) are thrown, naming the file and the
// sheet row (the headings are row 1); the caller's error mode handles them.

#include <QString>

#include "feed_context.h"
#include "rate_import.h"
#include "record_layout.h"

namespace tv {

// `ClosDate` the price date "dd-mm-yyyy"; `FileName` the workbook; `EXCHANGE` the code written to
// the rows ("NSE", "MCX", "USE", "BSE"). At its normal end the client code box is cleared and
// the margin status reads "Idle".
void RateImport_NOW(const FeedContext& fc, const QString& ClosDate, const QString& FileName,
                    const QString& EXCHANGE, const RateImportScreen& screen = {});

// The sheet's layout.
const RecordLayout& MarketWatchSheetLayout();

// The instrument type of a sheet row: `symbol` trimmed, `strike` the number k.
QString MarketWatchInstrument(const QString& symbol, double strike, const QString& exchange);

}  // namespace tv
