#include "line_trade_import.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <optional>

#include "bulk_loader.h"
#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "input_file.h"
#include "interaction.h"
#include "oracle_number.h"
#include "oracle_values.h"
#include "record_layout.h"
#include "session.h"
#include "text_lines.h"
#include "trade_fixup.h"
#include "trade_import_steps.h"
#include "trade_table.h"

namespace tv {

namespace {

// The contract's name, from the expiry as read: "25-JAN-30" names the contract 25JAN2030.
QString contractName(const QString& instrument, const QString& symbol, const QDate& expiry) {
    return instrument + symbol + formatDateMask(expiry.startOfDay(), QStringLiteral("DDMONYYYY"));
}

TradeLine malformed(const QString& problem) {
    TradeLine t;
    t.kind = TradeLine::Kind::Malformed;
    t.problem = problem;
    return t;
}

TradeLine trade(DayTradeRow&& row) {
    TradeLine t;
    t.kind = TradeLine::Kind::Trade;
    t.row = std::move(row);
    return t;
}

// The files' layouts. Every field takes the bounds of the trade table's column it fills: the
// lots go to UNIT, the price to TRADEPRICE, the keys to their columns. A lot count is whole and at
// least one lot (the side gives the sign); a price and a strike are never negative.
LayoutColumn trade(const char* column) {
    return {QStringLiteral("COTRNMAST"), column};
}

LayoutField lotsField(int position) {
    return WholeField(position, QStringLiteral("TRN_QTY"), trade("UNIT"), LayoutSign::Positive);
}

LayoutField priceField(int position) {
    return NumberField(position, QStringLiteral("TRADEPRICE"), trade("TRADEPRICE"),
                       LayoutSign::NotNegative);
}

LayoutField strikeField(int position, LayoutBlank blank) {
    return NumberField(position, QStringLiteral("STRIKEPRICE"), trade("STRIKEPRICE"),
                       LayoutSign::NotNegative, blank);
}

// An expiry as the MCX and USE files write it, "25JAN2024" or "25JAN24", read whole.
LayoutField expiryField(int position) {
    return DateField(position, QStringLiteral("EXPIRYDATE"),
                     {QStringLiteral("DDMONYYYY"), QStringLiteral("DDMONYY")});
}

LayoutField orderNoField(int position, const QString& name) {
    return WholeField(position, name, trade("ORDERNO"), LayoutSign::Any, LayoutBlank::Null);
}

LayoutField keyOrBlank(int position, const QString& name, const char* column,
                       LayoutBlank blank = LayoutBlank::Null) {
    return Into(KeyOrBlank(position, name, 0, blank), trade(column));
}

// An option type: blank marks a future.
LayoutField optionField(int position) {
    return keyOrBlank(position, QStringLiteral("OPTIONTYPE"), "OPTIONTYPE");
}

// A trade's date and time in one field ("05 JAN 2024 10:15:01"): the date its first 11
// characters, the time what follows. An order's may be blank.
LayoutField tradeWhen(int position, const QString& name, const char* mask) {
    return DateTimeField(position, name, 11, {QString::fromLatin1(mask)}, trade("TRADE_TIME"));
}

LayoutField orderWhen(int position, const char* mask) {
    return DateTimeField(position, QStringLiteral("ORDER_TIME"), 11, {QString::fromLatin1(mask)},
                         trade("ORDER_TIME"), LayoutBlank::Empty);
}

}  // namespace

// An MCX line carries at least 35 fields (the CTCL id, the last, may be left off), those past
// them not read; a figure split at its thousands separator is told where a later field no longer
// reads as its kind.
const RecordLayout& McxLineTradeLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("MCX trade line"), QLatin1Char(','),
        {
            WholeField(0, QStringLiteral("TRADENO"), trade("TRADENO")),
            KeyField(3, QStringLiteral("INSTRUMENT_TYPE"), trade("INSTRUMENT_TYPE")),
            KeyField(4, QStringLiteral("SYMBOL"), trade("SYMBOL")),
            expiryField(5),
            strikeField(7, LayoutBlank::Null),
            optionField(8),
            keyOrBlank(13, QStringLiteral("USERID"), "USERID"),
            SideField(15, QStringLiteral("BUYSELLIND"), {QStringLiteral("1"), QStringLiteral("2")}),
            lotsField(16),
            priceField(17),
            keyOrBlank(19, QStringLiteral("ORGCLIENTID"), "ORGCLIENTID"),
            keyOrBlank(22, QStringLiteral("TMID"), "TMID"),
            tradeWhen(24, QStringLiteral("TRADE_DATE"), "DD MON YYYY"),
            orderNoField(26, QStringLiteral("ORDERNO")),
            orderWhen(29, "DD MON YYYY"),
            Optional(keyOrBlank(34, QStringLiteral("CTCLID"), "CTCLID", LayoutBlank::Empty)),
        });
    return layout;
}

// At least 24 fields; the fields past them are not read.
const RecordLayout& UseLineTradeLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("USE trade line"), QLatin1Char(','),
        {
            // Only what stands before a "-" is the user id stored.
            KeyOrBlank(3, QStringLiteral("USERID")),
            keyOrBlank(4, QStringLiteral("TMID"), "TMID"),
            KeyField(7, QStringLiteral("SYMBOL"), trade("SYMBOL")),
            SideField(9, QStringLiteral("BUYSELLIND"), {QStringLiteral("B"), QStringLiteral("S")}),
            orderNoField(10, QStringLiteral("ORDERNO")),
            WholeField(11, QStringLiteral("TRADENO"), trade("TRADENO")),
            lotsField(12),
            priceField(14),
            expiryField(18),
            KeyField(19, QStringLiteral("INSTRUMENT_TYPE"), trade("INSTRUMENT_TYPE")),
            optionField(20),
            strikeField(21, LayoutBlank::Zero),
            keyOrBlank(22, QStringLiteral("ORGCLIENTID"), "ORGCLIENTID"),
            // Its time goes on into ORDER_TIME too, the narrower column.
            DateTimeField(23, QStringLiteral("TRADE_DATE"), 11, {QStringLiteral("DD MON YYYY")},
                          trade("ORDER_TIME")),
        });
    return layout;
}

// Both sides of a trade in each line, at least 45 fields, those past them not read. A side whose
// member code is blank is not the firm's: its user, order, client and CTCL id may be blank too.
const RecordLayout& BseLineTradeLayout() {
    const QStringList date{QStringLiteral("DD-MON-YYYY")};
    // Member codes and user ids are numbers, stored as the text of the number read.
    const auto member = [](int position, const QString& name) {
        return WholeField(position, name, kWholeDigits, LayoutSign::Any, LayoutBlank::Null);
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("BSE trade line"), QLatin1Char(','),
        {
            // A line without a trade number is passed over.
            WholeField(0, QStringLiteral("TRADENO"), trade("TRADENO"), LayoutSign::Any,
                       LayoutBlank::Null),
            DateField(1, QStringLiteral("TRADE_DATE"), date),
            KeyField(4, QStringLiteral("INSTRUMENT_TYPE"), trade("INSTRUMENT_TYPE")),
            KeyField(5, QStringLiteral("SYMBOL"), trade("SYMBOL")),
            DateField(6, QStringLiteral("EXPIRYDATE"), date),
            strikeField(7, LayoutBlank::Zero),
            optionField(8),
            member(10, QStringLiteral("TMID1")),
            member(11, QStringLiteral("TMID2")),
            priceField(12),
            lotsField(14),
            keyOrBlank(16, QStringLiteral("CTCLID1"), "CTCLID", LayoutBlank::Empty),
            keyOrBlank(19, QStringLiteral("CTCLID2"), "CTCLID", LayoutBlank::Empty),
            member(30, QStringLiteral("USERID1")),
            member(31, QStringLiteral("USERID2")),
            orderNoField(32, QStringLiteral("ORDERNO1")),
            orderNoField(33, QStringLiteral("ORDERNO2")),
            keyOrBlank(34, QStringLiteral("ORGCLIENTID1"), "ORGCLIENTID"),
            keyOrBlank(35, QStringLiteral("ORGCLIENTID2"), "ORGCLIENTID"),
            tradeWhen(43, QStringLiteral("TRADE_TIME"), "DD-MON-YYYY"),
            orderWhen(44, "DD-MON-YYYY"),
        });
    return layout;
}

namespace {

// The instrument a line's field `position` holds, read as the layout reads its instrument field
// (a key: the blanks around it, a tab and a no-break space among them, are no part of it);
// nothing where it reads as none (blank, a control character).
std::optional<QString> instrumentAt(const RecordLayout& layout, const FieldLine& fields,
                                    int position) {
    LayoutField f = layout.field(QStringLiteral("INSTRUMENT_TYPE"));
    if (position < 0 || position >= fields.size()) return std::nullopt;
    f.position = position;
    try {
        return ReadFieldAlone(layout, f, fields).toString();
    } catch (const FieldError&) {
        return std::nullopt;
    }
}

// Reads a line by its layout; a field it refuses makes the line malformed, the message naming
// the line and the field ("line 12, field TRN_QTY: ..."). A blank line and a line of another
// instrument are passed over, whatever their instrument field holds, once that field is read as
// the layout reads it; a line without its key is passed over once it reads. A line whose
// accepted type stands beside the instrument field has had its fields moved: it is refused,
// never passed over.
template <class Map>
TradeLine readLine(const RecordLayout& layout, const QString& line, qint64 lineNumber,
                   const QStringList& accepted, const QString& key, Map&& map) {
    const QString where =
        lineNumber > 0 ? QStringLiteral("line %1").arg(lineNumber) : QStringLiteral("the line");
    // A line of blanks alone holds no field.
    if (ReadKeyText(line).blank) return TradeLine{};
    const FieldLine fields = SplitRecord(layout, where, 0, line);
    const int instrumentField = layout.field(QStringLiteral("INSTRUMENT_TYPE")).position;
    const auto isAccepted = [&](int position) {
        const auto type = instrumentAt(layout, fields, position);
        return type && accepted.contains(*type);
    };
    bool ofAccepted = false;
    if (fields.size() > instrumentField) {
        ofAccepted = isAccepted(instrumentField);
        if (!ofAccepted && !isAccepted(instrumentField + 1) && !isAccepted(instrumentField - 1))
            return TradeLine{};
    }
    try {
        const Record rec(layout, fields);
        if (!ofAccepted)
            rec.refuse(QStringLiteral("INSTRUMENT_TYPE"),
                       QStringLiteral("is not an instrument type, where the field beside it "
                                      "holds one: the line's fields have moved"));
        if (rec.isBlank(key)) return TradeLine{};
        return map(rec);
    } catch (const FieldError& e) {
        return malformed(e.message());
    }
}

// ---- The line-import frame ----

// Which stored rows the terminal map admits, settled once per run.
using RowFilter = std::function<bool(const DayTradeRow&)>;

struct LineImport {
    QString exchange;
    QString prefix;
    QString file;
    // The file's layout: its TRADE_DATE on the first line is the file's date.
    const RecordLayout* layout = nullptr;
    std::function<TradeLine(const QString&, qint64)> read;
    std::function<RowFilter(Database&)> filter;
    bool expiryInKey = false;     // USE and BSE tell trades of different expiries apart
    bool checkContracts = false;  // MCX: stop while a contract is missing; else open them
    bool purgeStatus17And19 = false;
    bool bseFixUp = false;
};

QStringList branchCodes(Database& db, const QString& where, const QString& exchange) {
    Rows q =
        db.query(QStringLiteral("select distinct branchcode from sysadm.cObranchfile where %1 and "
                                "exchange=?")
                     .arg(where),
                 {exchange});
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

void storeRow(Database& db, const QString& table, const QString& exchange, const DayTradeRow& r) {
    db.exec(QStringLiteral(
                "insert into sysadm.%1(tradeno,trade_date,instrument_type,symbol,expirydate,"
                "strikeprice,optiontype,tradeprice,trade_time,trn_qty,branchid,userid,orderno,"
                "orgclientid,clientcode,securityname,booktype,booktypename,mkt_type,openclosflag,"
                "exchange,netprice,trn_slno,imp_flag,tradestatus,BROKFLAG,TMID,unit,trn_brok,"
                "BUYSELLIND,ORDER_TIME,ctclid) values (?,?,?,?,?,?,?,?,?,?,null,?,?,?,null,?,"
                "'RL','RL','01','OPEN',?,?,null,null,'11','NN',?,?,0,?,?,?)")
                .arg(table),
            {r.tradeNo,     r.tradeDate,    r.instrumentType, r.symbol,     r.expiryDate, r.strike,
             r.optionType,  r.tradePrice,   r.tradeTime,      r.lots,       r.userId,     r.orderNo,
             r.orgClientId, r.securityName, exchange,         r.tradePrice, r.tmid,       r.lots,
             r.buySellInd,  r.orderTime,    r.ctclId});
}

bool stored(Database& db, const QString& table, const DayTradeRow& r, bool expiryInKey) {
    QString sql =
        QStringLiteral("select 1 from sysadm.%1 where tradeno=? AND ORDERNO=?").arg(table);
    QVariantList binds{r.tradeNo, r.orderNo};
    if (expiryInKey) {
        sql += QStringLiteral(" AND EXPIRYDATE=?");
        binds << r.expiryDate;
    }
    return db.hasRow(sql, binds);
}

// The market lot of each of the exchange's contracts, read once a run; the larger where the
// master holds a contract twice (the fix-up refuses those anyway).
QHash<QString, QVariant> contractLots(Database& db, const QString& exchange) {
    Rows q = db.query(QStringLiteral("select contname, max(mktlot) from sysadm.cocontracts "
                                          "where exchange=? and contname is not null group by "
                                          "contname"),
                           {exchange});
    QHash<QString, QVariant> lots;
    while (q.next()) lots.insert(q.value(0).toString(), q.value(1));
    return lots;
}

// Why a trade's lots make more units at its contract's lot (the master's, or the lot a contract
// the run opens is given) than a number keeps exactly, as a refused field is told; empty when
// they do not. The fix-up works the same product and would refuse the whole run for this line.
QString unitsRefusal(const DayTradeRow& row, qint64 lineNumber,
                     const QHash<QString, QVariant>& lots, bool opensContracts) {
    QVariant lot = lots.value(row.securityName);
    if (!lots.contains(row.securityName) && opensContracts) lot = OpenedContractLot(row.symbol);
    if (lot.isNull()) return {};
    const std::optional<OraNumber> perLot =
        lot.typeId() == QMetaType::LongLong || lot.typeId() == QMetaType::Int
            ? std::optional(OraNumber::fromInteger(lot.toLongLong()))
            : OraNumber::fromDouble(lot.toDouble());
    if (!perLot) return {};
    const std::optional<OraNumber> units =
        OraNumber::multiply(OraNumber::fromInteger(row.lots), *perLot);
    if (units && units->keptExactly()) return {};
    return QStringLiteral(
               "line %1, field TRN_QTY: %2 lots at the lot of %3 of %4 make %5 units, "
               "more than a number keeps exactly")
        .arg(lineNumber)
        .arg(std::llabs(row.lots))
        .arg(numberText(lot.toDouble()), row.securityName,
             units ? QString::fromStdString(units->text()) : QStringLiteral("more"));
}

// What a run made of the file's lines.
struct LineRun {
    QStringList problems;  // of the lines passed over as unreadable
    int imported = 0;      // trade lines that reached the trade table, in this run or before
};

QString linesText(int count) {
    return count == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(count);
}

QString linesProblem(const QString& file, const LineRun& run) {
    const QStringList& problems = run.problems;
    QString text = QStringLiteral("Trade file %1: %2").arg(file, problems.first());
    if (problems.size() == 2) text += QStringLiteral(" (and 1 more unreadable line)");
    if (problems.size() > 2)
        text += QStringLiteral(" (and %1 more unreadable lines)").arg(problems.size() - 1);
    return text + QStringLiteral(". %1 imported, %2 skipped.")
                      .arg(linesText(run.imported), linesText(problems.size()));
}

constexpr int kLinesPerBatch = 1000;

LineRun runLineImport(const FeedContext& fc, const LineImport& im) {
    Database& db = fc.db;
    // Opened once: the date is read from the file whose lines are taken.
    InputFile f(im.file);
    if (!TradeFilePresent(fc, f)) return {};
    const auto first = FirstLineOf(f);
    if (!FileOfWorkingDate(fc, im.file,
                           first
                               ? FileDateOf(*im.layout, QStringLiteral("TRADE_DATE"), *first, false)
                               : std::nullopt))
        return {};

    const QString table = DayTradeTableName(im.prefix, fc.session.WorkingDate);
    PrepareDayTradeTable(db, table, DayTableImport::Line);
    const RowFilter admits = im.filter(db);
    const QHash<QString, QVariant> lots = contractLots(db, im.exchange);
    fc.show(QStringLiteral("Importing From File"));

    LineRun run;
    int taken = 0;
    {
        BusyCursor busy(fc.ui);
        // The new lines are stored a batch at a time: far fewer writes than line by line, and
        // the event loop runs between batches. A reading that breaks off keeps the batches
        // stored before it; the next reading passes over their lines as stored already.
        std::optional<Transaction> tx(std::in_place, db);
        TextLineReader lines(f);
        for (;;) {
            const qint64 lineNo = lines.lineNumber();
            if (lineNo > 0 && lineNo % kLinesPerBatch == 0) {
                tx->commit();
                tx.reset();
                fc.pause();
                tx.emplace(db);
            }
            try {
                if (!lines.next()) break;
            } catch (const TextLineError& e) {
                if (e.lineNumber() == 0) throw;
                run.problems << QStringLiteral("line %1: %2").arg(e.lineNumber()).arg(e.reason());
                continue;
            }
            const TradeLine t = im.read(lines.line(), lines.lineNumber());
            if (t.kind == TradeLine::Kind::Malformed) {
                run.problems << t.problem;
                continue;
            }
            if (t.kind == TradeLine::Kind::Skipped || !admits(t.row)) continue;
            if (const QString why =
                    unitsRefusal(t.row, lines.lineNumber(), lots, !im.checkContracts);
                !why.isEmpty()) {
                run.problems << why;
                continue;
            }
            ++taken;
            if (stored(db, table, t.row, im.expiryInKey)) continue;
            storeRow(db, table, im.exchange, t.row);
        }
        tx->commit();
    }
    f.close();
    EnsureImpFlagIndex(db, table, DayTableImport::Line);

    if (im.checkContracts &&
        db.hasRow(QStringLiteral("select 1 from sysadm.%1 where securityname not in( select "
                                 "contname from SYSADM.COCONTRACTS where exchange=?)")
                      .arg(table),
                  {im.exchange})) {
        fc.ui.message(QStringLiteral("Trade Import is Cancelled,Some Contracts are Missing. "
                                     "Import Contract Master then Import Trade File Again"),
                      QStringLiteral("Message"), Icon::Information);
        return run;
    }

    Transaction tx(db);
    if (!im.checkContracts) OpenCont(db, im.exchange, table, QString());
    // A trade that the loader import of this exchange put into the trade table earlier in the
    // day is marked as copied, not copied again. One side of one trade is told by its trade
    // number, date, contract and signed lots; the order number is left out, since the loader
    // takes the side's own order number where this import may take the other side's.
    db.exec(QStringLiteral(
                "update sysadm.%1 set imp_flag='Y' where imp_flag is null and (tradeno,"
                "trade_date,securityname,unit) in (select tradeno,trade_date,securityname,unit "
                "from SYSADM.COTRNMAST where exchange=?)")
                .arg(table),
            {im.exchange});
    // Each copied row takes the next value of SYSDBSEQUENCE in the order of the day table: the
    // values are taken in one step and the rows numbered by their place, not by a NEXTVAL per
    // row, whose cost grows with the rows the transaction has written before it.
    const qint64 waiting =
        db.scalar(
              QStringLiteral("select count(*) from sysadm.%1 where imp_flag is null").arg(table))
            .toLongLong();
    const SequenceBlock serials = ReserveSequence(db, QStringLiteral("SYSDBSEQUENCE"), waiting);
    db.exec(QStringLiteral(
                "insert into SYSADM.COTRNMAST(tradeno,trade_date,instrument_type,symbol,"
                "expirydate,strikeprice,optiontype,tradeprice,trade_time,trn_qty,branchid,userid,"
                "orderno,orgclientid,clientcode,securityname,booktype,booktypename,mkt_type,"
                "openclosflag,netprice,trn_slno,imp_flag,tradestatus,trn_brok,brokround,tmid,"
                "BUYSELLIND,ORDER_TIME,multiplier,Exchange,UNIT,ctclid) select tradeno,"
                "trade_date,instrument_type,symbol,expirydate,%2,%3,tradeprice,trade_time,"
                "trn_qty,branchid,userid,orderno,orgclientid,clientcode,securityname,booktype,"
                "booktypename,mkt_type,openclosflag,netprice,?+tv_row*?,"
                "imp_flag,tradestatus,trn_brok,brokround,tmid,BUYSELLIND,ORDER_TIME,multiplier,"
                "exchange,UNIT,ctclid from (select d.*,row_number() over (order by d.rowid) as "
                "tv_row from sysadm.%1 d where d.imp_flag is null)")
                .arg(table,
                     im.checkContracts ? QStringLiteral("strikeprice")
                                       : QStringLiteral("NVL(strikeprice,0)"),
                     im.checkContracts ? QStringLiteral("optiontype")
                                       : QStringLiteral("NVL(optiontype,'FX')")),
            {serials.first - serials.step, serials.step});
    if (im.purgeStatus17And19)
        db.exec(QStringLiteral(" delete from sysadm.cotrnmast where tradestatus IN ('19','17')"));
    fc.show(QStringLiteral("Updating Clients"));
    if (im.bseFixUp)
        DoValidate_BSE(db, fc.session, im.exchange, table, fc.status);
    else
        DoValidate(db, fc.session, im.exchange, table, fc.status);
    tx.commit();
    run.imported = taken;
    return run;
}

void runAndReport(const FeedContext& fc, const LineImport& im) {
    const LineRun run = runLineImport(fc, im);
    if (!run.problems.isEmpty()) throw TradeLineError(linesProblem(im.file, run));
}

}  // namespace

// ---- The field maps ----

TradeLine ReadMcxTradeLine(const QString& line, qint64 lineNumber) {
    return readLine(
        McxLineTradeLayout(), line, lineNumber,
        {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR"), QStringLiteral("FUTIRF")},
        QStringLiteral("USERID"), [](const Record& rec) {
            DayTradeRow row;
            row.userId = rec.text(QStringLiteral("USERID"));
            row.tradeNo = rec.whole(QStringLiteral("TRADENO"));
            row.instrumentType = rec.text(QStringLiteral("INSTRUMENT_TYPE"));
            row.symbol = rec.text(QStringLiteral("SYMBOL"));
            row.expiryDate = rec.date(QStringLiteral("EXPIRYDATE"));
            // A blank option type marks a future.
            if (rec.isBlank(QStringLiteral("OPTIONTYPE"))) {
                row.strike = 0;
                row.optionType = QStringLiteral("FX");
            } else {
                row.strike = rec.value(QStringLiteral("STRIKEPRICE"));
                row.optionType = rec.text(QStringLiteral("OPTIONTYPE"));
            }
            // The lots' sign and BUYSELLIND both follow the side as read.
            const bool buy = IsBuy(rec, QStringLiteral("BUYSELLIND"));
            row.buySellInd = buy ? QStringLiteral("1") : QStringLiteral("2");
            const qint64 lots = rec.whole(QStringLiteral("TRN_QTY"));
            row.lots = buy ? lots : -lots;
            row.tradePrice = rec.number(QStringLiteral("TRADEPRICE"));
            row.orgClientId = rec.text(QStringLiteral("ORGCLIENTID"));
            row.tmid = rec.text(QStringLiteral("TMID"));
            row.tradeDate = rec.date(QStringLiteral("TRADE_DATE"));
            row.tradeTime = rec.time(QStringLiteral("TRADE_DATE"));
            row.orderNo = rec.wholeOrBlank(QStringLiteral("ORDERNO")).value_or(0);
            row.orderTime = rec.time(QStringLiteral("ORDER_TIME"));
            row.ctclId = rec.text(QStringLiteral("CTCLID"));
            row.securityName = contractName(row.instrumentType, row.symbol, row.expiryDate);
            return trade(std::move(row));
        });
}

TradeLine ReadUseTradeLine(const QString& line, qint64 lineNumber) {
    return readLine(
        UseLineTradeLayout(), line, lineNumber,
        {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR")}, QStringLiteral("USERID"),
        [](const Record& rec) {
            DayTradeRow row;
            // The terminal's user id is what stands before a "-", or the whole field, each a key
            // ("AB -X" is AB).
            const QString user = rec.text(QStringLiteral("USERID"));
            const qsizetype dash = user.indexOf(QLatin1Char('-'));
            row.userId =
                (dash > 0 ? ReadKeyText(user.left(dash)).value.value_or(user) : user).toUpper();
            row.tmid = rec.text(QStringLiteral("TMID"));
            row.symbol = rec.text(QStringLiteral("SYMBOL"));
            const bool buy = IsBuy(rec, QStringLiteral("BUYSELLIND"));
            row.orderNo = rec.wholeOrBlank(QStringLiteral("ORDERNO")).value_or(0);
            row.tradeNo = rec.whole(QStringLiteral("TRADENO"));
            const qint64 lots = rec.whole(QStringLiteral("TRN_QTY"));
            row.lots = buy ? lots : -lots;
            row.buySellInd = buy ? QStringLiteral("1") : QStringLiteral("2");
            row.tradePrice = rec.number(QStringLiteral("TRADEPRICE"));
            row.expiryDate = rec.date(QStringLiteral("EXPIRYDATE"));
            row.instrumentType = rec.text(QStringLiteral("INSTRUMENT_TYPE"));
            row.optionType = rec.isBlank(QStringLiteral("OPTIONTYPE"))
                                 ? QStringLiteral("FX")
                                 : rec.text(QStringLiteral("OPTIONTYPE"));
            row.strike = rec.number(QStringLiteral("STRIKEPRICE"));
            row.orgClientId = rec.text(QStringLiteral("ORGCLIENTID"));
            row.tradeDate = rec.date(QStringLiteral("TRADE_DATE"));
            row.tradeTime = rec.time(QStringLiteral("TRADE_DATE"));
            row.orderTime = row.tradeTime;
            row.securityName = contractName(row.instrumentType, row.symbol, row.expiryDate);
            return trade(std::move(row));
        });
}

TradeLine ReadBseTradeLine(const QString& line, qint64 lineNumber) {
    return readLine(
        BseLineTradeLayout(), line, lineNumber,
        {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR"), QStringLiteral("FUTIRD")},
        QStringLiteral("TRADENO"), [](const Record& rec) {
            DayTradeRow row;
            // The line carries both sides; the firm's is the one with a member code, the buy
            // first.
            const bool buy = !rec.isBlank(QStringLiteral("TMID1"));
            const auto ofSide = [buy](const char* name) {
                return QString::fromLatin1(name) + (buy ? QLatin1Char('1') : QLatin1Char('2'));
            };
            if (!buy && rec.isBlank(QStringLiteral("TMID2")))
                rec.refuse(QStringLiteral("TMID2"), QStringLiteral("is empty"));
            row.tradeNo = rec.whole(QStringLiteral("TRADENO"));
            row.tradeDate = rec.date(QStringLiteral("TRADE_DATE"));
            row.instrumentType = rec.text(QStringLiteral("INSTRUMENT_TYPE"));
            row.symbol = rec.text(QStringLiteral("SYMBOL"));
            row.expiryDate = rec.date(QStringLiteral("EXPIRYDATE"));
            row.strike = rec.number(QStringLiteral("STRIKEPRICE"));
            row.optionType = rec.isBlank(QStringLiteral("OPTIONTYPE"))
                                 ? QStringLiteral("FX")
                                 : rec.text(QStringLiteral("OPTIONTYPE"));
            row.tmid = QString::number(rec.whole(ofSide("TMID")));
            row.tradePrice = rec.number(QStringLiteral("TRADEPRICE"));
            const qint64 lots = rec.whole(QStringLiteral("TRN_QTY"));
            row.lots = buy ? lots : -lots;
            row.buySellInd = buy ? QStringLiteral("1") : QStringLiteral("2");
            row.ctclId = rec.text(ofSide("CTCLID"));
            // The user id is a number: "0123" is terminal 123. A side without one is stored
            // without one, as the loader import of the same file stores it.
            const auto user = rec.wholeOrBlank(ofSide("USERID"));
            row.userId = user ? QString::number(*user) : QString();
            const auto order1 = rec.wholeOrBlank(QStringLiteral("ORDERNO1"));
            row.orderNo =
                order1 ? *order1 : rec.wholeOrBlank(QStringLiteral("ORDERNO2")).value_or(0);
            row.orgClientId = rec.text(ofSide("ORGCLIENTID")).toUpper();
            row.tradeTime = rec.time(QStringLiteral("TRADE_TIME"));
            row.orderTime = rec.time(QStringLiteral("ORDER_TIME"));
            row.securityName = contractName(row.instrumentType, row.symbol, row.expiryDate);
            return trade(std::move(row));
        });
}

// ---- The imports ----

void mcxSXimportCSV(const FeedContext& fc) {
    LineImport im;
    im.exchange = QStringLiteral("MCX");
    im.prefix = QStringLiteral("MC");
    im.file = fc.session.settings.NTradeFile;
    im.layout = &McxLineTradeLayout();
    im.read = ReadMcxTradeLine;
    // Users of the 'A' and untyped rows once an 'A' row exists; clients of the 'V' rows.
    im.filter = [](Database& db) -> RowFilter {
        const QString mcx = QStringLiteral("MCX");
        const BranchFilters on = ProbeBranchFilters(db, mcx);
        auto listed = [&](const char* where) {
            const QStringList codes = branchCodes(db, QString::fromLatin1(where), mcx);
            return QSet<QString>(codes.begin(), codes.end());
        };
        const QSet<QString> users = on.users ? listed("nvl(recordtype,'A')='A'") : QSet<QString>();
        const QSet<QString> clients = on.clients ? listed("recordtype='V'") : QSet<QString>();
        return [on, users, clients](const DayTradeRow& r) {
            return (!on.users || users.contains(r.userId)) &&
                   (!on.clients || clients.contains(r.orgClientId));
        };
    };
    im.checkContracts = true;
    runAndReport(fc, im);
}

namespace {

// USE and BSE: a user id must be listed among the 'A' rows once one exists, and among the 'V'
// rows once one exists. `key` gives the form in which two ids are the same.
std::function<RowFilter(Database&)> userListFilter(const QString& exchange,
                                                   QString (*key)(const QString&)) {
    return [exchange, key](Database& db) -> RowFilter {
        auto list = [&](const char* type) {
            QSet<QString> out;
            for (const QString& code : branchCodes(
                     db, QStringLiteral("recordtype='%1'").arg(QLatin1String(type)), exchange))
                out << key(code);
            return out;
        };
        const QSet<QString> a = list("A");
        const QSet<QString> v = list("V");
        return [a, v, key](const DayTradeRow& r) {
            const QString user = key(r.userId);
            return (a.isEmpty() || a.contains(user)) && (v.isEmpty() || v.contains(user));
        };
    };
}

QString asText(const QString& code) {
    return code;
}

// BSE user ids are numbers: "0123" and "123" are one terminal.
QString asNumber(const QString& code) {
    const auto n = ReadWholeText(code);
    return n ? QString::number(*n.value) : code;
}

}  // namespace

void USEimportCSV(const FeedContext& fc) {
    LineImport im;
    im.exchange = QStringLiteral("USE");
    im.prefix = QStringLiteral("UC");
    im.file = fc.session.settings.UTradeFile;
    im.layout = &UseLineTradeLayout();
    im.read = ReadUseTradeLine;
    im.filter = userListFilter(im.exchange, asText);
    im.expiryInKey = true;
    runAndReport(fc, im);
}

void BSEimportCSV(const FeedContext& fc) {
    LineImport im;
    im.exchange = QStringLiteral("BSE");
    im.prefix = QStringLiteral("BC");
    im.file = fc.session.settings.BTradeFile;
    im.layout = &BseLineTradeLayout();
    im.read = ReadBseTradeLine;
    im.filter = userListFilter(im.exchange, asNumber);
    im.expiryInKey = true;
    im.purgeStatus17And19 = true;
    im.bseFixUp = true;
    runAndReport(fc, im);
}

}  // namespace tv
