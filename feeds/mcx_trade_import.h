#pragma once

// The MCX currency trade import through the bulk loader: the day's MCX trade file (one side of a
// trade per record) loaded into the staging table TRMCX, the records already imported removed,
// the rest copied into COTRNMAST and fixed up. Runs in place of the line-by-line MCX import when
// the settings send the MCX file through the loader.

#include <QString>

#include "bulk_loader.h"
#include "feed_context.h"

namespace tv {

class RecordLayout;

// The MCX trade file's record layout, which its loader job reads every record by.
const RecordLayout& McxTradeLayout();

// The loader job of the MCX trade file: imp_MCX.sql / IMP_MCX.log, table trMCX, 100 rows per
// commit, 35 fields (a record may leave off the last, the CTCL id).
LoaderJob McxTradeJob(const QString& tradeFile);

// Writes the MCX job's control file for the settings' NTradeFile into the working folder.
void sqlfile_MCX(const FeedContext& fc);

// The import, with its messages and status captions. Throws DbError on a database failure; the
// trades copied and the fix-up of one run stand or fall together.
void MCX_TradeImport(const FeedContext& fc);

}  // namespace tv
