#pragma once

// The F&O trade-file import of the online trade import window: the day's F&O trade file into the
// F&O trade table FOTRNMAST through the day's staging table, each new trade with its mirrored
// row booked to the exchange's code, then the day's last-trade prices into FODAILYPRICE.

#include "trade_file_staging.h"

namespace tv {

class Database;
class Interaction;

// FOimport: the whole file in one transaction. A refused file (a bad line, a file of another
// date) stores nothing; a trade already staged that day is counted as rejected. Reads the boxes
// in `in`, reports through `progress`, clears the date-confirmed flag of `state`.
// Throws TradeFileError for a refused file and DbError for a failing statement.
// The F&O trade file's layout.
const RecordLayout& FoTradeFileLayout();

TradeImportResult FOimport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                           OnlineImportState& state, const ImportProgress& progress);

}  // namespace tv
