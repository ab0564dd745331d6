#pragma once

// The Excel rate-sheet import: the futures closing prices of a rate sheet (rows of type "F")
// into CODAILYPRICE for one price date and one exchange, as commodity-futures contracts
// "FUTCOM" + symbol + expiry.

#include <QString>

#include "trade_file_staging.h"

namespace tv {

class Database;

// excelimport: `priceDate` dd-mm-yyyy, `path` the workbook (its first sheet is read, the first
// row being the headings), `exchange` the code written to EXCHANGE. When the table already holds
// prices of that date and exchange, the sheet's contracts are updated or added (rows without a
// price are passed over); otherwise every "F" row is added. The sheet is read and checked before
// anything is written, and the rows are written in one transaction: a bad row (a price that is
// not a number, an expiry that is not a date) refuses the sheet, naming the file and the row.
// Throws WorkbookError, TradeFileError or DbError; shows no message. Returns the rows written.
// The rate sheet's layout.
const RecordLayout& ExcelRateSheetLayout();

int excelimport(Database& db, const QString& priceDate, const QString& path,
                const QString& exchange, OnlineImportState& state);

}  // namespace tv
