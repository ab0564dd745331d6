#pragma once

// The BSE currency trade import through the bulk loader: the day's BSE trade file loaded into
// the staging table TRBSE, the records already imported removed, and each remaining record
// copied into COTRNMAST as up to two trades, its buy side and its sell side (a side whose
// trading-member code is blank is not the firm's), then fixed up. Runs in place of the
// line-by-line BSE import when the settings send the BSE file through the loader.

#include <QString>

#include "bulk_loader.h"
#include "feed_context.h"

namespace tv {

class RecordLayout;

// The BSE trade file's record layout, which its loader job reads every record by.
const RecordLayout& BseTradeLayout();

// The loader job of the BSE trade file: imp_BSE.sql / IMP_BSE.log, table trBSE, 100 rows per
// commit, 45 fields.
LoaderJob BseTradeJob(const QString& tradeFile);

// Writes the BSE job's control file for the settings' BTradeFile into the working folder.
void sqlfile_BSE(const FeedContext& fc);

// The import, with its messages and status captions. Throws DbError on a database failure; the
// trades copied and the fix-up of one run stand or fall together.
void BSE_TradeImport(const FeedContext& fc);

}  // namespace tv
