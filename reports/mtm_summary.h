#pragma once

// The day's MTM of each client's trades in the second trade table against the client's ledger
// balance of that day, and the import of the futures' closing prices from a workbook into the
// price table it values them with.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "record_layout.h"

namespace tv {

class Database;

struct MtmSummaryRow {
    QString code;  // empty for trades without a client code
    double mtm = 0;
    double balance = 0;
};

// One row per client code (and balance) of the day's trades, by code, house codes left out:
// MTM = quantity times the day's closing price (0 without one) less quantity times trade price;
// balance = the client's ledger credit less debit of that day (0 without a ledger row).
QList<MtmSummaryRow> MtmSummary(Database& db, const QDate& day);

// The band of a row, tests applied in turn, a later one that holds winning: a loss of 80% of
// the balance or more is dark orange, from 60% to 80% blue, up to 60% teal; a profit or no MTM
// is teal. A loss against a balance of 0 or less is dark orange.
// The bands' back colours as 0xRRGGBB; the text is white on each.
enum MtmBandColor : unsigned {
    kMtmDarkOrange = 0xc04000,
    kMtmBlue = 0x0000ff,
    kMtmTeal = 0x008080,
    kMtmBandText = 0xffffff,
};
MtmBandColor MtmBand(double mtm, double balance);

// The layout of a row of the closing-price workbook, as ImportClosingPrices reads it.
const RecordLayout& MtmPriceBookLayout();

// Reads the first worksheet of `path` (first row the heads) and replaces the price table with
// its futures: the contract name from the second column with every blank removed, rows whose
// name does not begin with "FUT" skipped; the price from the twelfth column (an empty cell 0);
// the expiry from the name's last nine characters (DDMONYYYY); option type "FX", strike 0, dated
// `closDate` ("dd-mm-yyyy"). Prices are rounded to the column's scale. `progress` is told the
// count after every row written. The table is replaced in one transaction once the whole
// workbook was read: a workbook that cannot be read, one without a futures row, a row that is
// no contract, or a name or price the columns cannot keep, throws an error naming the file (and
// the row) and keeps the prices as they were. Returns the rows imported.
int ImportClosingPrices(Database& db, const QString& closDate, const QString& path,
                        const std::function<void(int)>& progress = {});

}  // namespace tv
