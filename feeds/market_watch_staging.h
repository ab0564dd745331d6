#pragma once

// Staging of a trading terminal's market-watch log: the loader job that loads a whole log into
// SYSADM.LOADER_CORATE (imp_forate.sql / imp_forate.log). The log's header line and its "ASSET"
// records are skipped; every other record is one contract at one logging time, 37 fields, each
// trimmed. The rate imports read the latest logging time out of the staged rows.
//
// The loader reads each record by the log's layout (MarketWatchLayout) and rejects, naming the
// line and the field, a record short of its last traded price (13 fields) or with a field past
// the 37th that is not blank (a decimal comma), an empty time, instrument, symbol, expiry,
// strike, option type or price, a control character in any field, an expiry that is no
// ddMONyyyy date, a negative price and a number that does not fit its column. The keys are
// stored trimmed.

#include <QString>

#include "bulk_loader.h"
#include "feed_context.h"

namespace tv {

class RecordLayout;

// The market-watch log's record layout, which its loader job reads every record by.
const RecordLayout& MarketWatchLayout();

// The market-watch job for the log at `rateFile`: 1000 rows per commit, the WHEN line that skips
// the header and the ASSET records, the 37 trimmed fields in the log's order.
LoaderJob MarketWatchJob(const QString& rateFile);

// Writes the job's control file for `rateFile` into the working folder, overwriting an older one.
// Throws std::runtime_error when the file cannot be written.
void sqlfile_forate(const FeedContext& fc, const QString& rateFile);

}  // namespace tv
