#pragma once

// What the exchange trade imports share: the checks of the trade file, the loader stage of the
// bulk-loaded files, the terminal-map filters, and the copy of new trades into COTRNMAST with
// the fix-up. The imports differ in their field maps and a few rules, not in these steps.
//
// Messages, as the operator knows them:
//   "Trade File is Missing or Invalid" (Information)  the settings name no existing file; the
//                                                     path and what stands there follow
//   "File Doesn't belong to given date" (Message)     the first line is not of the working date,
//                                                     or its date cannot be read; the path follows
//   "import Aborted" (program title, no icon)         the loader rejected a record; the
//                                                     loader's reason follows (LoaderFailureText)
//   "The loader's log ... could not be written"       the load stood but its log could not be
//     (program title, Exclamation)                    written: the log, its folder and why (a
//                                                     full disk with its free space); the import
//                                                     goes on

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "bulk_loader.h"
#include "database.h"
#include "feed_context.h"
#include "input_file.h"
#include "record_layout.h"

namespace tv {

// Lines of a line-read trade file that could not be taken: the import takes every other line,
// then raises this, naming the file and the lines.
class TradeLineError : public std::runtime_error {
  public:
    explicit TradeLineError(const QString& message);
    QString message() const { return message_; }

  private:
    QString message_;
};

// The first line of an open text file (TextLineReader's reading), the file left at its start for
// the next reader; nothing when its first line is empty. Throws ImportError naming the file when
// it cannot be read, and TextLineError when that line is too long to take or is not text.
std::optional<QString> FirstLineOf(InputFile& file);

// The date a file's first line holds in the field `field` of the file's layout, read as that
// field is read on every line (a date and its time trimmed, then cut), the line split at every
// comma. Nothing when the line does not hold the field, or it is blank or no date. With
// `quotedFile`, a quoted field before it holding a comma also gives nothing: the loader would
// read the fields shifted.
std::optional<QDate> FileDateOf(const RecordLayout& layout, const QString& field,
                                const QString& line, bool quotedFile);

// The file checks every trade import starts with. TradeFilePresent opens `file` (named by its
// path) once, and every later look of the import (its first line, the load) reads that
// descriptor: false, after the message, when the path is empty or names no file; what stands
// there is named with the path ("Trade File is Missing or Invalid: PATH is a directory, not a
// file"), a directory, FIFO or device being a missing file too. Throws ImportError naming the file
// when it is there but cannot be read. FileOfWorkingDate: false, after the message, when
// `fileDate` (the date of its first line) is not the working date. Throws DbError when the
// working date itself is no date.
bool TradeFilePresent(const FeedContext& fc, InputFile& file);
bool FileOfWorkingDate(const FeedContext& fc, const QString& path,
                       const std::optional<QDate>& fileDate);

// A trade file's fields in file order, for its loader job: the staging column and whether the
// field is loaded through "trim(:COLUMN)".
struct TradeFileField {
    const char* column;
    bool trimmed;
};
template <std::size_t N>
QList<LoaderField> LoaderFieldsOf(const TradeFileField (&fields)[N]) {
    QList<LoaderField> out;
    for (const TradeFileField& f : fields)
        out << LoaderField{QString::fromLatin1(f.column), f.trimmed};
    return out;
}

// A trade file's loader job: 100 rows per commit, no WHEN line, each record read by the file's
// layout.
LoaderJob TradeFileJob(const QString& controlFile, const QString& logFile, const QString& table,
                       const QString& dataFile, const QList<LoaderField>& fields,
                       const RecordLayout& layout);

// Where a one-side trade file (NSE, MCX) holds the fields its import reads (from 0).
struct OneSideTradePlaces {
    int tradeNo, status, instrument, symbol, expiry, strike, optionType, userId, side, lots, price,
        client, member, tradeDate, orderNo, ctclId;
};

// The layout of a one-side trade file: the fields its control file maps by position, the CTCL id
// last, which a record may leave off (the control file's TRAILING NULLCOLS). The loader leaves
// data past the mapped fields unloaded, so a record may hold more. Fields are named by their
// staging columns and take those columns' bounds (`columns`, the control file's fields in file
// order, of `table`). The trade's number, contract, lots (whole, never 0 or negative), price
// (never negative) and date and time ("DD MON YYYY" and the time) must be there; the user id,
// client and member are keys where the record holds them (a trade without a user id is not copied);
// the strike, where there is one, is a number never negative; the order number and CTCL id are
// whole numbers where the record holds them; the side is "1" or "2"; the status and option type
// are keys where the record holds them. Every declared field is staged as read (the loader's
// LoaderJob::layout), so the copy compares and stores the read values.
RecordLayout OneSideTradeLayout(const QString& name, const QString& table,
                                const QList<LoaderField>& columns, const OneSideTradePlaces& at);

// A key that a record may leave blank: trimmed and checked where it stands, NULL where not (or
// what `blank` says).
LayoutField KeyOrBlank(int position, const QString& name, int width = 0,
                       LayoutBlank blank = LayoutBlank::Null);

// The side of a trade, one of `set` (the format's values for a buy and a sale, the buy first),
// read as every field is: a side with blanks around it is that side, any other is refused.
LayoutField SideField(int position, const QString& name, const QStringList& set);
// Whether the side the record read is the buy (the first value of its set, compared as the
// set is, without letter case).
bool IsBuy(const Record& record, const QString& name);

// One field of a layout read alone, as the layout reads it on every line: a field that decides
// how the rest of the line is read (its instrument, a mark that it is no trade) is read before
// the rest, never compared as the file writes it. Throws FieldError as a record does (a line
// that does not reach the field included).
QVariant ReadFieldAlone(const RecordLayout& layout, const LayoutField& field,
                        const FieldLine& line);

// The loader stage: "Loading from File..", the staging table emptied, the job's control file
// written and run. False after "import Aborted" when the loader rejected a record or could not
// run; the staging table then holds what it accepted and COTRNMAST is untouched.
bool LoadTradeFile(const FeedContext& fc, const LoaderJob& job);

// Everything a loader import does before its copy: the file and date checks (the date of the
// file's first line is its field `dateField` of the job's layout), the loader stage and the day
// trade table of `dayPrefix` made ready, the file opened once for all of them. The day table's
// name, or nothing when the run ended with a message.
std::optional<QString> StageTradeFile(const FeedContext& fc, const QString& file,
                                      const LoaderJob& job, const QString& dateField,
                                      const QString& dayPrefix);

// The date and the time of a staged date-and-time text (the staging column `column`), as SQL
// reads them from it: cut as the layout's date-and-time field cuts the file's text (LeadingPart,
// TrailingPart), the text trimmed, the date its first `chars` characters without the blanks after
// them, the time what follows, trimmed (NULL when nothing does).
QString StagedDatePart(const QString& column, int chars);
QString StagedTimePart(const QString& column, int chars);

// The terminal map's list rows: the user-id filter is on when the map holds a row of record
// type 'A', the client filter when it holds one of type 'V', for `exchange` or, when it is
// empty, for any exchange.
struct BranchFilters {
    bool users = false;
    bool clients = false;
};
BranchFilters ProbeBranchFilters(Database& db, const QString& exchange);

// The filter conditions of the loader inserts, on a staging column: the user id against the
// exchange's 'A' and untyped rows (branch codes without leading zeros), the client code against
// its 'V' rows. Each binds the exchange.
Statement LoaderUserFilter(const QString& column, const QString& exchange);
Statement LoaderClientFilter(const QString& column, const QString& exchange);

// Where a loader copy puts its new trade rows until it writes them into COTRNMAST: a table of the
// connection's own, with the trade table's layout.
inline const QString kNewTradesTable = QStringLiteral("temp.TV_NEW_TRADES");

// The insert into kNewTradesTable of a staging table that holds one side of a trade per record
// (NSE, MCX): the side
// signs the lots, the contract name is instrument, symbol and the expiry date read as DDMONYYYY,
// records without a user id are left out, and the filters that are on apply.
Statement SingleSideInsert(const QString& exchange, const QString& stagingTable,
                           const QString& strikeColumn, const QString& optionColumn,
                           const BranchFilters& filters);

// The staged record's signed lots in a one-side staging table.
inline const QString kStagedSignedLots = QStringLiteral("decode(buysellind,'2',0-trn_qty,trn_qty)");

// A staged record is already in the trade table when a row of its exchange has its trade
// number, order number and signed lots (UNIT). The same test keeps the line imports from copying
// a trade the loader import of their exchange put there earlier in the day.
// `orderNo` and `lots` are expressions over the staging table.
Statement RemoveImportedStatement(const QString& stagingTable, const QString& orderNo,
                                  const QString& lots, const QString& exchange);

// The copy of a loader import: how the staged records become new trade rows, and what follows.
struct StagedCopy {
    QString exchange;
    QString file;  // the trade file, named in the warning of missing contracts
    QString dayTable;
    QList<Statement> removeImported;  // run on the staging table first
    QList<Statement> inserts;         // into kNewTradesTable, filters included
    bool purgeStatus17And19 = false;  // the NSE and BSE imports delete them, of every exchange
    bool openContracts = false;       // BSE: contracts the master lacks are opened first
    bool bseFixUp = false;            // DoValidate_BSE in place of DoValidate
};

// Runs the copy with its captions ("Checking Duplicated Trades", "Updating Trades",
// "Updating Clientcode", the fix-up's own, "Opening New Contracts"). The copy, the fix-up and
// the day table's marking stand or fall together; the trade table is written in one short
// transaction at the end, the rest is worked out before it without the write lock, with the
// context's yield between its steps (a WorkStopped from it leaves the trade table as it was).
// Then WarnMissingContracts.
void CopyStagedTrades(const FeedContext& fc, const StagedCopy& copy);

// The contracts of the exchange's trades of the working date that the fix-up left without a
// quantity in units: missing from the contract master, or there without a lot size (status '13'
// and 'CF' rows aside, which are not converted). In name order.
QStringList ContractsWithoutQuantity(Database& db, const QString& exchange,
                                     const QString& workingDate);

// The loader imports store such trades, as they always have, and the fix-up of a later refresh
// gives them their quantity once the contract comes; until then every run says so, naming the
// contracts (the first ten) and the trade file: "Some Contracts are Missing: ..." (Message).
void WarnMissingContracts(const FeedContext& fc, const QString& exchange, const QString& file);

// Adds to the contract master the contracts of the exchange's trades of the working date that
// it lacks, and those of the day table, as OpenCont does.
void OpenDayContracts(const FeedContext& fc, const QString& exchange, const QString& dayTable);

}  // namespace tv
