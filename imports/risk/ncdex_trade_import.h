#pragma once

// The NCDEX trade-file imports of the online trade import window:
// - ncdexdirectimport: a one-sided NCDEX trade file into COTRNMAST through the day's staging
//   table, with client codes from the terminal map and a mirrored row per trade;
// - ncdex_buy / ncdex_sale: one line of the two-sided layout (the window's current line) into
//   COTRNMAST as its buy or its sell side;
// - NCDEXImport: reads a two-sided file and checks its date; it writes nothing.

#include "trade_file_staging.h"

namespace tv {

class Database;
class Interaction;

// The whole file in one transaction: a refused file (a bad line, another date) stores nothing;
// a trade already staged that day is counted as rejected. "Trade Imported Successfully" once the
// rows are stored. Throws TradeFileError for a refused file, DbError for a failing statement.
// The one-sided trade file's layout, and the two-sided line's as each side reads it.
const RecordLayout& NcdexTradeFileLayout();
const RecordLayout& NcdexTwoSidedLayout(bool buy);

TradeImportResult ncdexdirectimport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                                    OnlineImportState& state, const ImportProgress& progress);

// The window's current line (state.lineFields) as one COTRNMAST row for `clientCode`; the
// window's imported-record count grows by one. Throws TradeFileError for a line that does not
// hold what is wanted.
void ncdex_buy(Database& db, OnlineImportState& state, const QString& clientCode,
               const ImportProgress& progress);
void ncdex_sale(Database& db, OnlineImportState& state, const QString& clientCode,
                const ImportProgress& progress);

// Returns whether the file was read to its end.
bool NCDEXImport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                 OnlineImportState& state);

}  // namespace tv
