#include "line_trade_import.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>
#include <functional>
#include <optional>

#include "bulk_loader.h"
#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "input_file.h"
#include "interaction.h"
#include "oracle_values.h"
#include "session.h"
#include "text_lines.h"
#include "trade_fixup.h"
#include "trade_import_steps.h"
#include "trade_table.h"

namespace tv {

namespace {

// The files' trims take off blanks only.
QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' ')) ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.mid(start, end - start);
}

// Empty for an expiry that is no date: such a line is refused for its date field.
QString contractName(const QString& instrument, const QString& symbol, const QDate& expiry) {
    if (!expiry.isValid()) return {};
    return instrument + symbol + formatDateMask(expiry.startOfDay(), QStringLiteral("DDMONYYYY"));
}

// The time of a date-and-time field: its text from the 13th character on.
QString timePart(const QString& field) {
    return trimBlanks(field.mid(12));
}

TradeLine malformed(const QString& problem) {
    TradeLine t;
    t.kind = TradeLine::Kind::Malformed;
    t.problem = problem;
    return t;
}

// TRADEPRICE and NETPRICE are NUMBER(18,4); the lots go to UNIT, NUMBER(16), as well as TRN_QTY;
// ORDERNO is NUMBER(20).
constexpr int kPricePrecision = 18;
constexpr int kPriceScale = 4;
constexpr int kLotsPrecision = 16;
constexpr int kOrderNoPrecision = 20;

// The masks of the files' dates, read once.
const DateMask& maskOf(const char* mask) {
    static const DateMask compact(QStringLiteral("DDMONYYYY"));
    static const DateMask blanks(QStringLiteral("DD MON YYYY"));
    static const DateMask dashes(QStringLiteral("DD-MON-YYYY"));
    const QLatin1String m(mask);
    return m == QLatin1String("DDMONYYYY")     ? compact
           : m == QLatin1String("DD MON YYYY") ? blanks
                                               : dashes;
}

// Reads the parts every file has through the core's field reader; each setter reports a field it
// cannot take. Fields are named counted from 1, as every other import's messages count them.
struct LineReader {
    QStringList fields;
    QString problem;

    const QString& at(int i) const { return fields.at(i); }
    bool bad() const { return !problem.isEmpty(); }
    void failAs(int i, const QString& why) {
        if (problem.isEmpty())
            problem =
                QStringLiteral("field %1 (\"%2\") %3").arg(i + 1).arg(CutField(fields.at(i)), why);
    }
    void fail(const QString& what, int i) { failAs(i, QStringLiteral("is not ") + what); }
    // A reading's value, or the field told with the reader's reason.
    template <class T>
    std::optional<T> taken(int i, const FieldReading<T>& r) {
        if (r.blank)
            failAs(i, QStringLiteral("is empty"));
        else if (!r)
            failAs(i, r.why);
        return r.value;
    }
    qint64 tradeNo(int i) { return taken(i, ReadWholeText(at(i))).value_or(0); }
    // A whole number, kept exactly: order numbers of 16 and more digits must not lose their last
    // digits. An empty field is order number 0.
    QVariant orderNo(int i) {
        const FieldReading<qint64> r = ReadWholeText(at(i), kOrderNoPrecision);
        if (r.blank) return QVariant(qint64(0));
        const auto v = taken(i, r);
        return v ? QVariant(*v) : QVariant();
    }
    // The text wholly a number (blanks around allowed), finite and within NUMBER(precision,
    // scale) (precision 0: NUMBER without one).
    double number(int i, int precision = 0, int scale = 0) {
        return taken(i, ReadNumberText(at(i), precision, scale)).value_or(0);
    }
    double price(int i) { return number(i, kPricePrecision, kPriceScale); }
    // A strike: blank gives `blank`.
    QVariant strike(int i, const QVariant& blank) {
        if (trimBlanks(at(i)).isEmpty()) return blank;
        return number(i);
    }
    // A lot count: a whole number ("2.5" is refused, never rounded), unsigned in the file (the
    // side gives the sign), at least one lot.
    double lots(int i) {
        const auto v = taken(i, ReadWholeText(at(i), kLotsPrecision));
        if (!v) return 0;
        if (*v < 0) {
            failAs(i, QStringLiteral("is a negative lot count; the side gives the sign"));
            return 0;
        }
        if (*v == 0) {
            failAs(i, QStringLiteral("is a lot count of 0"));
            return 0;
        }
        return static_cast<double>(*v);
    }
    QDate date(int i, int chars, const char* mask) {
        const QString text = chars < 0 ? at(i) : at(i).left(chars);
        const FieldReading<QDate> r = ReadDateText(text, maskOf(mask));
        if (r.blank || !r) {
            fail(QStringLiteral("a date"), i);
            return {};
        }
        return *r.value;
    }
    // A key the row is stored under: never empty, no control character.
    QString key(int i) { return taken(i, ReadKeyText(trimBlanks(at(i)))).value_or(QString()); }
};

// Cuts a line and checks the instrument. Skipped when the line is blank or of another
// instrument; malformed when it is too short to be read.
std::optional<TradeLine> cut(const QString& line, int instrumentField, int fieldCount,
                             const QStringList& accepted, bool trimInstrument, LineReader& r) {
    if (line.trimmed().isEmpty()) return TradeLine{};
    r.fields = line.split(QLatin1Char(','));
    if (r.fields.size() <= instrumentField)
        return malformed(
            QStringLiteral("it has %1 fields, %2 expected").arg(r.fields.size()).arg(fieldCount));
    const QString instrument =
        trimInstrument ? trimBlanks(r.fields.at(instrumentField)) : r.fields.at(instrumentField);
    if (!accepted.contains(instrument)) return TradeLine{};
    if (r.fields.size() < fieldCount)
        return malformed(
            QStringLiteral("it has %1 fields, %2 expected").arg(r.fields.size()).arg(fieldCount));
    return std::nullopt;
}

TradeLine finish(LineReader& r, DayTradeRow&& row) {
    if (r.bad()) return malformed(r.problem);
    TradeLine t;
    t.kind = TradeLine::Kind::Trade;
    t.row = std::move(row);
    return t;
}

// ---- The line-import frame ----

// Which stored rows the terminal map admits, settled once per run.
using RowFilter = std::function<bool(const DayTradeRow&)>;

struct LineImport {
    QString exchange;
    QString prefix;
    QString file;
    std::function<std::optional<QDate>(const QString&)> fileDate;
    std::function<TradeLine(const QString&)> read;
    std::function<RowFilter(Database&)> filter;
    bool expiryInKey = false;     // USE and BSE tell trades of different expiries apart
    bool checkContracts = false;  // MCX: stop while a contract is missing; else open them
    bool purgeStatus17And19 = false;
    bool bseFixUp = false;
};

QStringList branchCodes(Database& db, const QString& where, const QString& exchange) {
    QSqlQuery q =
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
    if (!TradeFilePresent(fc, im.file)) return {};
    const auto first = FirstLineOf(im.file);
    if (!FileOfWorkingDate(fc, im.file, first ? im.fileDate(*first) : std::nullopt)) return {};

    const QString table = DayTradeTableName(im.prefix, fc.session.WorkingDate);
    PrepareDayTradeTable(db, table, DayTableImport::Line);
    const RowFilter admits = im.filter(db);
    fc.show(QStringLiteral("Importing From File"));

    QFile f(im.file);
    if (const QString problem = OpenInputFile(f); !problem.isEmpty())
        throw TradeLineError(QStringLiteral("Trade file %1 %2").arg(im.file, problem));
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
            const TradeLine t = im.read(lines.line());
            if (t.kind == TradeLine::Kind::Malformed) {
                run.problems
                    << QStringLiteral("line %1: %2").arg(lines.lineNumber()).arg(t.problem);
                continue;
            }
            if (t.kind == TradeLine::Kind::Skipped || !admits(t.row)) continue;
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
        db.scalar(QStringLiteral("select count(*) from sysadm.%1 where imp_flag is null")
                      .arg(table))
            .toLongLong();
    const SequenceBlock serials =
        ReserveSequence(db, QStringLiteral("SYSDBSEQUENCE"), waiting);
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

TradeLine ReadMcxTradeLine(const QString& line) {
    LineReader r;
    if (auto done =
            cut(line, 3, 35,
                {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR"), QStringLiteral("FUTIRF")},
                false, r))
        return *done;
    DayTradeRow row;
    row.userId = trimBlanks(r.at(13));
    if (row.userId.isEmpty()) return TradeLine{};  // a blank user id keeps the trade out
    row.tradeNo = r.tradeNo(0);
    row.instrumentType = r.at(3);
    row.symbol = r.key(4);
    row.expiryDate = r.date(5, -1, "DDMONYYYY");
    if (trimBlanks(r.at(8)).isEmpty()) {
        row.strike = 0;
        row.optionType = QStringLiteral("FX");
    } else {
        row.strike = r.strike(7, QVariant());
        row.optionType = r.at(8);
    }
    row.buySellInd = trimBlanks(r.at(15));
    // The side is read untrimmed: only an exact "1" is a buy.
    const double lots = r.lots(16);
    row.lots = r.at(15) == QLatin1String("1") ? lots : -lots;
    row.tradePrice = r.price(17);
    row.orgClientId = trimBlanks(r.at(19));
    row.tmid = trimBlanks(r.at(22));
    row.tradeDate = r.date(24, 11, "DD MON YYYY");
    row.tradeTime = timePart(r.at(24));
    row.orderNo = r.orderNo(26);
    row.orderTime = trimBlanks(trimBlanks(r.at(29)).mid(12));
    row.ctclId = trimBlanks(r.at(34));
    // The expiry as read, not as written: "25-JAN-30" names the contract 25JAN2030 too.
    row.securityName = contractName(r.at(3), row.symbol, row.expiryDate);
    return finish(r, std::move(row));
}

TradeLine ReadUseTradeLine(const QString& line) {
    LineReader r;
    if (auto done =
            cut(line, 19, 24, {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR")}, false, r))
        return *done;
    if (trimBlanks(r.at(3)).isEmpty()) return TradeLine{};
    DayTradeRow row;
    // The terminal's user id is what stands before a "-", or the whole field.
    const QString user = r.at(3);
    const qsizetype dash = user.indexOf(QLatin1Char('-'));
    row.userId = (dash > 0 ? user.left(dash) : user).toUpper();
    row.tmid = trimBlanks(r.at(4));
    row.symbol = r.key(7);
    const bool buy = r.at(9) == QLatin1String("B");
    row.orderNo = r.orderNo(10);
    row.tradeNo = r.tradeNo(11);
    const double lots = r.lots(12);
    row.lots = buy ? lots : -lots;
    row.buySellInd = buy ? QStringLiteral("1") : QStringLiteral("2");
    row.tradePrice = r.price(14);
    row.expiryDate = r.date(18, -1, "DDMONYYYY");
    row.instrumentType = r.at(19);
    row.optionType = trimBlanks(r.at(20)).isEmpty() ? QStringLiteral("FX") : r.at(20);
    row.strike = r.strike(21, 0);
    row.orgClientId = trimBlanks(r.at(22));
    row.tradeDate = r.date(23, 11, "DD MON YYYY");
    row.tradeTime = timePart(r.at(23));
    row.orderTime = trimBlanks(trimBlanks(r.at(23)).mid(12));
    row.securityName = contractName(row.instrumentType, row.symbol, row.expiryDate);
    return finish(r, std::move(row));
}

TradeLine ReadBseTradeLine(const QString& line) {
    LineReader r;
    if (auto done =
            cut(line, 4, 45,
                {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR"), QStringLiteral("FUTIRD")},
                true, r))
        return *done;
    if (trimBlanks(r.at(0)).isEmpty()) return TradeLine{};
    DayTradeRow row;
    // The line carries both sides; the firm's is the one with a member code, the buy first.
    const bool buy = !trimBlanks(r.at(10)).isEmpty();
    const int member = buy ? 10 : 11;
    row.tradeNo = r.tradeNo(0);
    row.tradeDate = r.date(1, -1, "DD-MON-YYYY");
    row.instrumentType = r.at(4);
    row.symbol = r.key(5);
    row.expiryDate = r.date(6, -1, "DD-MON-YYYY");
    row.strike = r.strike(7, 0);
    row.optionType = trimBlanks(r.at(8)).isEmpty() ? QStringLiteral("FX") : r.at(8);
    const auto tmid = ReadWholeText(r.at(member));
    if (!tmid) r.fail(QStringLiteral("a member code"), member);
    row.tmid = QString::number(tmid.value.value_or(0));
    row.tradePrice = r.price(12);
    const double lots = r.lots(14);
    row.lots = buy ? lots : -lots;
    row.buySellInd = buy ? QStringLiteral("1") : QStringLiteral("2");
    row.ctclId = trimBlanks(r.at(buy ? 16 : 19));
    // The user id is a number: "0123" is terminal 123.
    const int userField = buy ? 30 : 31;
    const auto user = ReadWholeText(r.at(userField));
    if (!user) r.fail(QStringLiteral("a user id"), userField);
    row.userId = QString::number(user.value.value_or(0));
    row.orderNo = r.orderNo(trimBlanks(r.at(32)).isEmpty() ? 33 : 32);
    row.orgClientId = trimBlanks(r.at(buy ? 34 : 35)).toUpper();
    row.tradeTime = timePart(r.at(43));
    row.orderTime = trimBlanks(trimBlanks(r.at(44)).mid(12));
    row.securityName = contractName(trimBlanks(row.instrumentType), row.symbol, row.expiryDate);
    return finish(r, std::move(row));
}

std::optional<QDate> McxLineFileDate(const QString& firstLine) {
    return LineFieldDate(firstLine, 24, 11, QStringLiteral("DD MON YYYY"), false);
}

std::optional<QDate> UseLineFileDate(const QString& firstLine) {
    return LineFieldDate(firstLine, 23, 11, QStringLiteral("DD MON YYYY"), false);
}

std::optional<QDate> BseLineFileDate(const QString& firstLine) {
    return LineFieldDate(firstLine, 1, -1, QStringLiteral("DD-MON-YYYY"), false);
}

// ---- The imports ----

void mcxSXimportCSV(const FeedContext& fc) {
    LineImport im;
    im.exchange = QStringLiteral("MCX");
    im.prefix = QStringLiteral("MC");
    im.file = fc.session.settings.NTradeFile;
    im.fileDate = McxLineFileDate;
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
    im.fileDate = UseLineFileDate;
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
    im.fileDate = BseLineFileDate;
    im.read = ReadBseTradeLine;
    im.filter = userListFilter(im.exchange, asNumber);
    im.expiryInKey = true;
    im.purgeStatus17And19 = true;
    im.bseFixUp = true;
    runAndReport(fc, im);
}

}  // namespace tv
