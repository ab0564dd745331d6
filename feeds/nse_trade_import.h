#pragma once

// The NSE currency trade import: the day's NSE trade file, bulk-loaded into the staging table
// TRNSE, copied into COTRNMAST without the trades already there, then fixed up (multiplier,
// units, client code). Each run reloads the whole file, so a file that grows through the day is
// imported on every refresh and each trade is copied once.

#include <QString>
#include <QStringList>

#include "bulk_loader.h"
#include "feed_context.h"

namespace tv {

class RecordLayout;

// The NSE trade file's record layout, which its loader job reads every record by.
const RecordLayout& NseTradeLayout();

// The loader job of the NSE trade file: imp_NSE.sql / imp_nse.log, table trnse, 100 rows per
// commit, 27 fields (a record may leave off the last, the CTCL id).
LoaderJob NseTradeJob(const QString& tradeFile);

// Writes the NSE job's control file for the settings' TradeFile into the working folder.
void sqlfile_nse(const FeedContext& fc);

// Trading-member codes whose trades a "LUVO*" firm never imports from the NSE file.
QStringList LuvoExcludedMemberIds();

// The import, with its messages and status captions. Throws DbError on a database failure; the
// trades copied and the day table's marking of one run stand or fall together.
void NSE_TradeImport(const FeedContext& fc);

}  // namespace tv
