#pragma once

// The rate imports: the latest snapshot of a trading terminal's market-watch log into the
// daily-price table for the working date, one per exchange code.
//
//   RateImport_New     NSE: every price is written under "NSE" and again under "MCX"; option
//                      prices of NSE rows then follow the main window's switches.
//   RateImport_NewMCX  MCX: prices under "MCX"; option prices of every exchange from the future,
//                      NSE options from the last trade.
//   RateImport_NewUSE  USE (also run for BSE rates): prices under "USE", the contract name with
//                      the symbol cut to three characters, zero prices kept, no volume, no
//                      option steps.
//
// An import checks the file (existence, the working date in its name), loads the whole log into
// LOADER_CORATE through the market-watch loader job, and takes the latest snapshot: the records
// of the latest time of logging, compared as times of day. Everything after the load is one
// transaction: the snapshot's contracts are priced anew (a contract whose latest traded price is
// 0 keeps its earlier price of the day, except under USE, where 0 is written), duplicates of the
// day are removed keeping the latest row, and option prices are derived. A failure anywhere
// leaves the day's prices as they were and is shown in the error box.
//
// Decided where a database would only have raised an error:
// - A record the loader rejects (market_watch_staging.h: a short or long line, an empty key or
//   price, an expiry that is no date) fails the import before any price changes: "import
//   Aborted" with the file, the line and the field.
// - A snapshot field that does not convert (a strike other than "XX" that is no number, a volume
//   that is no number) fails the import before any price changes, with a message naming the
//   file, the field, the contract and the time.
// - A log without a record changes no price; the status line says so, naming the file.
// - A time of logging that is no time of day fails the import the same way.
// - An option whose contract (symbol and expiry) matches two futures of its exchange takes the
//   price of the one written last.

#include <QString>
#include <QTime>
#include <exception>
#include <functional>
#include <optional>

#include "feed_context.h"

namespace tv {

// The main window's controls that the rate imports read and write. Empty members read as
// unchecked and write nothing.
struct RateImportScreen {
    std::function<bool()> optRateFromFuture;              // Check5 "OPT. Rate Fr. FUT"
    std::function<bool()> expiryClosing;                  // Check7 "Expiry Closing"
    std::function<void(const QString&)> setClientCode;    // Text4
    std::function<void(const QString&)> setMarginStatus;  // Label11, painted at once
};

// True when the last nine characters of the file's base name (no folder, no extension), in
// capitals, are the working date "dd-mm-yyyy" written DDMONYYYY: "MW12dec2026.csv" on
// "12-12-2026".
bool RateFileMatchesDate(const QString& fileName, const QString& workingDate);

// A time of logging as the terminal writes it: "9:15:00", "15:29:59", "09:15", "3:29:59 PM".
std::optional<QTime> LoggingTime(const QString& text);

// Errors the import's trap passes over, going on with its next step: a read past the end of a
// file and an index outside an array (std::ios_base::failure, std::out_of_range). They are told
// by their kind, never by their text, which may quote a file's fields. Only the steps before the
// load pass them over; once prices change, any error ends the import and changes nothing.
bool IsPassedOverImportError(const std::exception& error);

// The imports. `ClosDate` is the rate date the caller passes (the working date); every date used
// is the session's working date. Messages go through the interaction; nothing is thrown.
void RateImport_New(const FeedContext& fc, const QString& ClosDate, const QString& FileName,
                    const RateImportScreen& screen = {});
void RateImport_NewMCX(const FeedContext& fc, const QString& ClosDate, const QString& FileName,
                       const RateImportScreen& screen = {});
void RateImport_NewUSE(const FeedContext& fc, const QString& ClosDate, const QString& FileName,
                       const RateImportScreen& screen = {});
// The market-watch log's prices of the working date stored under "BSE", by full contract name,
// zero prices left out, no option steps: the BSE rates when neither the broadcast masters nor
// the Excel sheet are the rate source.
void RateImport_NewBSE(const FeedContext& fc, const QString& ClosDate, const QString& FileName,
                       const RateImportScreen& screen = {});

}  // namespace tv
