#pragma once

// Closing prices of one trade date from the exchanges' end-of-day files into CODAILYPRICE, and
// the closing price of each future expiring that day into COSYMBOLCLOSPRICE. Four formats share
// one pipeline: file check, delete-only run, open, date and kind checks, the "already imported"
// question, the rows, the symbol-close rows and the completion message; each format varies the
// steps it runs and its messages.
//
// Every check comes before the first delete. The deletes, the rows and the symbol-close rows are
// one transaction: a short or blank line, a value that does not convert (a number field must be
// wholly a number), a file that gives no price or a database error leaves both tables as they
// were and names the file and line. While a run is under way
// Session::ImportRunning is set, so the refresh cycle waits until the prices are whole.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "record_layout.h"

namespace tv {

class Database;
class Interaction;
struct Session;

// The kind of file the window's hidden options choose.
enum class ClosingFileKind {
    NseClosingRate,  // "CN File"
    NsePosition,     // "PS03/PS04": settlement prices from the position file
    Bhavcopy,        // "MS/BC": the MCX-SX or BSE bhavcopy
};

// The four imports by their procedure names.
enum class ClosingImport { cnmktimport, ps03import_NSE, MCXImport, BSEImport };

// The file kind an exchange choice selects: the bhavcopy for MCX and BSE; for NSE the setting
// DEFCLOSPRICETYPE of the 'NSE' row of PARA ('C' or NULL the closing-rate file, 'P' the position
// file). nullopt when the choice leaves the selection as it was (another setting).
std::optional<ClosingFileKind> FileKindForExchange(Database& db, const QString& exchange);

// The import that "Proceed" runs; nullopt when none (NSE with the bhavcopy kind, no exchange).
std::optional<ClosingImport> ChooseClosingImport(const QString& exchange, ClosingFileKind kind);

// What a run works on: the window's controls as plain values.
struct ClosingImportJob {
    QString tradeDate;  // "dd-mm-yyyy" as typed
    QString file;
    bool deleteOnly = false;  // "Delete Previous Import"
    // The closing-rate import counts on from the count already shown; the others start at 0.
    int countFrom = 0;
    // Shows the running count after each row written. A failed run leaves it to the caller to
    // show the count it had before.
    std::function<void(int)> showCount;
    // Run after each row of the closing-rate file, to keep the window painted. Whatever it lets
    // run finds Session::ImportRunning set.
    std::function<void()> yield;
    // Puts the focus in the file box after a missing-file message.
    std::function<void()> focusFile;
};

enum class ClosingImportResult {
    Imported,  // the file's prices are in
    Deleted,   // the delete-only run
    Stopped,   // refused before anything changed (missing file, wrong date or kind, "No")
    Failed,    // a fault in the file or the database: everything rolled back
};

// Runs one import and tells the operator the outcome by message boxes.
ClosingImportResult ImportClosingPrices(Database& db, Interaction& ui, Session& session,
                                        ClosingImport which, const ClosingImportJob& job);

// The layout of each file's price lines, as the import reads them.
const RecordLayout& ClosingPriceLayout(ClosingImport which);

}  // namespace tv
