#pragma once

// The trade imports that read their file line by line: MCX (mcxSXimportCSV), USE (USEimportCSV)
// and BSE (BSEimportCSV, when the BSE file does not go through the loader).
//
// The exchange keeps appending to the day's file and every refresh reads it whole. Each line
// that is a trade of the firm is stored once in the exchange's day trade table (prefix "MC",
// "UC" or "BC" and the working date); the rows not yet copied (IMP_FLAG empty) are then copied
// into COTRNMAST and fixed up, and the fix-up marks them. A row whose trade the loader import of
// the same exchange already put into COTRNMAST that day is marked without a second copy.
//
// Lines of other instruments (the instrument field read as the layout reads it, a key without
// the blanks around it, a tab and a no-break space among them, before it is compared, whatever it
// holds; a line whose accepted type stands in the field beside it has had its fields moved and is
// refused), lines without a key (MCX: user id, USE: user id, BSE: trade number),
// trades whose terminal or client the terminal map does not list, and lines already stored are
// passed over without a word. Every other line is read by its file's declared layout
// (core/input/record_layout.h): a number wholly, finite and within its column; the side one of
// the format's two values (MCX "1" or "2", USE "B" or "S"; blanks around it are no part of it),
// from which the lots' sign and BUYSELLIND both follow, any other refused; a trade number, an
// order number and a lot count whole ("2.5" lots are refused, never rounded); a lot count unsigned
// (the side gives the sign) and at least one lot; a price and a strike never negative; keys stored
// without the blanks around them, never with a control character, within their columns; the lots,
// at the lot of the trade's contract (the master's, or the lot a contract the import opens gets),
// make units a number keeps exactly. A line the layout refuses is passed over; the import takes
// every other line and then raises TradeLineError naming the file, the lines and their fields, and
// saying how many lines were imported and how many skipped. The contract name is built from the
// expiry as read, so "25-JAN-30" names the contract of 25JAN2030. A trade's (and an order's) date
// and time are one field, trimmed, then cut: the date its first 11 characters, read as a date on
// every line, the time what follows, trimmed; the first line's date, read the same way, is the
// file's. Lines end at CR LF, LF or a CR alone (core's TextLineReader).
//
// The layouts: MCX 35 fields, the last (the CTCL id) optional, and BSE 45, as the loader imports
// take the same files (a line that ends with a comma holds no field after its last); USE at
// least 24, the fields past them not read.

#include <QDate>
#include <QString>
#include <QVariant>

#include "feed_context.h"
#include "record_layout.h"

namespace tv {

// One trade line as it is stored in the day trade table.
struct DayTradeRow {
    qint64 tradeNo = 0;
    QDate tradeDate;
    QString instrumentType;
    QString symbol;
    QDate expiryDate;
    QVariant strike;  // a number, or NULL (an MCX option with a blank strike)
    QString optionType;
    double tradePrice = 0;
    QString tradeTime;
    qint64 lots = 0;  // signed by the side, whole, never through a double
    QString userId;
    QVariant orderNo;  // whole numbers exactly (qint64), others as read
    QString orgClientId;
    QString securityName;  // the contract name
    QString tmid;
    QString buySellInd;
    QString orderTime;
    QString ctclId;  // empty for USE
};

struct TradeLine {
    enum class Kind { Skipped, Trade, Malformed };
    Kind kind = Kind::Skipped;
    DayTradeRow row;
    QString problem;  // Malformed: why the line cannot be read
};

// The field maps of the three files. A line is cut at every comma; fields are numbered from 0.
// A malformed line's problem names the line by its number ("line 12, field TRN_QTY: ...").
TradeLine ReadMcxTradeLine(const QString& line, qint64 lineNumber = 0);
TradeLine ReadUseTradeLine(const QString& line, qint64 lineNumber = 0);
TradeLine ReadBseTradeLine(const QString& line, qint64 lineNumber = 0);

// The layouts the field maps read by.
const RecordLayout& McxLineTradeLayout();
const RecordLayout& UseLineTradeLayout();
const RecordLayout& BseLineTradeLayout();

// The imports, with their messages and status captions. The MCX import copies nothing while a
// stored trade names a contract missing from the contract master ("Trade Import is
// Cancelled,Some Contracts are Missing. Import Contract Master then Import Trade File Again");
// the USE and BSE imports open such contracts themselves. Throw DbError on a database failure
// (the copy, the fix-up and the marking of one run stand or fall together) and TradeLineError
// after a run that passed over unreadable lines.
void mcxSXimportCSV(const FeedContext& fc);
void USEimportCSV(const FeedContext& fc);
void BSEimportCSV(const FeedContext& fc);

}  // namespace tv
