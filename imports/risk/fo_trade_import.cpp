#include "fo_trade_import.h"

#include "database.h"
#include "interaction.h"
#include "oracle_values.h"
#include "trade_import_steps.h"

namespace tv {

namespace {

// The F&O trade file: no header, at least 24 fields a line, those past them not read. A field
// 12 of "9" marks a line that is no trade of ours, read as the layout reads it before the rest of
// the line. Each field takes the bounds of the trade table's column it fills (the staging table is
// made like it). The texts compared or stored are keys, without the blanks around them.
const RecordLayout& layoutOfFile() {
    const auto trade = [](const char* column) {
        return LayoutColumn{QStringLiteral("FOTRNMAST"), QLatin1String(column)};
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("FOimport"), ',',
        {WholeField(0, "TRADENO", trade("TRADENO")),
         KeyField(2, "INSTRUMENT_TYPE", trade("INSTRUMENT_TYPE")),
         KeyField(3, "SYMBOL", trade("SYMBOL")), DateField(4, "EXPIRYDATE", {"DDMONYYYY"}),
         // A future's strike may be left empty: its value is 0.
         NumberField(5, "STRIKEPRICE", trade("STRIKEPRICE"), LayoutSign::NotNegative,
                     LayoutBlank::Zero),
         Into(KeyOrBlank(11, "USERID", 0, LayoutBlank::Empty), trade("USERID")),
         KeyOrBlank(12, "MARK", 0, LayoutBlank::Empty),
         // Only tells the quantity's sign: "1" a buy, "2" a sale.
         SideField(13, "BUYSELL", {"1", "2"}),
         WholeField(14, "TRN_QTY", trade("TRN_QTY"), LayoutSign::Positive),
         NumberField(15, "TRADEPRICE", trade("TRADEPRICE"), LayoutSign::NotNegative),
         // The client goes to ORGCLIENTID too, the wider column.
         Into(KeyOrBlank(17, "CLIENTCODE", 0, LayoutBlank::Empty), trade("CLIENTCODE")),
         Into(KeyOrBlank(18, "TMID", 0, LayoutBlank::Empty), trade("TMID")),
         LeadingDateField(21, "TRADE_DATE", 11, {"DD MON YYYY"}),
         // A date and time too: its time, past the date, is what TRADE_TIME keeps.
         DateTimeField(22, "TRADE_TIME", 11, {"DD MON YYYY"}, trade("TRADE_TIME")),
         WholeField(23, "ORDERNO", trade("ORDERNO"))});
    return layout;
}

// The columns copied from the staging table into FOTRNMAST, in their order.
const QStringList kFoTransferColumns = {
    "tradeno",    "trade_date",   "instrument_type", "symbol",       "expirydate", "strikeprice",
    "optiontype", "tradeprice",   "trade_time",      "trn_qty",      "branchid",   "userid",
    "orderno",    "orgclientid",  "clientcode",      "securityname", "booktype",   "booktypename",
    "mkt_type",   "openclosflag", "netprice",        "trn_slno",     "imp_flag",   "tradestatus",
    "trn_brok",   "brokround"};

struct FoRecord {
    int line = 0;
    bool skipped = false;
    qint64 tradeNo = 0;
    qint64 orderNo = 0;
    qint64 quantity = 0;
    QString tradeTime;
    QString terminal;
    StagedTrade staged;
};

bool isSkipped(const QString& path, const TradeFileLine& line) {
    // A record marked "9" in field 12 is not a trade of ours. A line that does not reach the
    // mark, or whose mark does not read, is read whole, and refused there.
    const RecordLayout& layout = layoutOfFile();
    try {
        return ReadFieldAlone(layout, layout.field(QStringLiteral("MARK")),
                              FieldLine(path, line.number, line.fields))
                   .toString() == QLatin1String("9");
    } catch (const FieldError&) {
        return false;
    }
}

FoRecord readRecord(const QString& path, const TradeFileLine& line) {
    FoRecord r;
    r.line = line.number;
    if (isSkipped(path, line)) {
        r.skipped = true;
        return r;
    }
    const Record f = ReadTradeRecord(layoutOfFile(), path, line);
    r.tradeNo = f.whole("TRADENO");
    r.orderNo = f.whole("ORDERNO");
    const qint64 traded = f.whole("TRN_QTY");
    r.quantity = IsBuy(f, "BUYSELL") ? traded : -traded;
    r.tradeTime = f.time("TRADE_TIME");
    r.terminal = f.text("USERID");
    const QDate expiry = f.date("EXPIRYDATE");
    const double price = f.number("TRADEPRICE");
    const QString client = f.text("CLIENTCODE");

    StagedTrade& s = r.staged;
    s.set("tradeno", r.tradeNo);
    s.set("trade_date", f.date("TRADE_DATE"));
    const QString instrument = f.text("INSTRUMENT_TYPE");
    const QString symbol = f.text("SYMBOL");
    s.set("instrument_type", instrument);
    s.set("symbol", symbol);
    s.set("expirydate", expiry);
    s.set("strikeprice", f.number("STRIKEPRICE"));
    s.set("optiontype", QStringLiteral("FF"));
    s.set("tradeprice", price);
    s.set("trade_time", r.tradeTime);
    s.set("trn_qty", r.quantity);
    s.set("branchid", QVariant());
    s.set("userid", r.terminal);
    s.set("orderno", r.orderNo);
    s.set("orgclientid", client);
    s.set("clientcode", client);
    // Named from the expiry as read, whatever way the file writes it.
    s.set("securityname",
          instrument + symbol +
              formatDateMask(QDateTime(expiry, QTime(0, 0)), QStringLiteral("DDMONYYYY")));
    s.set("booktype", QStringLiteral("RL"));
    s.set("booktypename", QStringLiteral("RL"));
    s.set("mkt_type", QStringLiteral("01"));
    s.set("openclosflag", QStringLiteral("OPEN"));
    s.set("netprice", price);
    s.set("trn_slno", QVariant());
    s.set("imp_flag", QVariant());
    s.set("tradestatus", QStringLiteral("11"));
    s.set("brokflag", QStringLiteral("NN"));
    s.set("tmid", f.text("TMID"));
    return r;
}

}  // namespace

const RecordLayout& FoTradeFileLayout() {
    return layoutOfFile();
}

TradeImportResult FOimport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                           OnlineImportState& state, const ImportProgress& progress) {
    TradeImportResult result;
    QDate tradeDate;
    const auto lines =
        OpenTradeFile(ui, in, state, progress, layoutOfFile().field(QStringLiteral("TRADE_DATE")),
                      QStringLiteral("File Doesn't Belongs To Given Date"), tradeDate);
    if (!lines) return result;

    // Each line is checked as it is read; a bad line throws, and the trades of the lines before
    // it go with the run's own table: a refused file stores nothing. The database is written
    // only once the whole file has been read, in one transaction.
    const QString name = StagingTableName(QStringLiteral("FO"), tradeDate);
    StagingRun staging(db, name, QStringLiteral("FOTRNMAST"));
    const QSet<QString> listed = ListedTerminals(
        db, QStringLiteral("select distinct branchcode from sysadm.fobranchfile where "
                           "recordtype='A'"));
    progress.setStatus(QStringLiteral("Importing From File"));
    do {
        progress.pause();
        state.lineFields = lines->line().fields;
        const FoRecord r = readRecord(in.filePath, lines->line());
        if (r.skipped) continue;
        if (staging.holds(r.tradeNo, r.orderNo, r.tradeTime, r.quantity)) {
            progress.setRejected(++result.rejected);
            continue;
        }
        // With listed terminals, another terminal's trade is left for a later run.
        if (!listed.isEmpty() && !listed.contains(r.terminal)) {
            state.importedCount = 0;
            continue;
        }
        staging.add(r.staged);
        state.importedCount = 1;
        progress.setImported(++result.imported);
    } while (lines->next());

    // On a busy day single statements of the transfer run for seconds: the window answers from
    // inside them, and an exit interrupts the one under way, its transaction rolled back.
    db.runAnswering(
        [&] {
            Transaction transaction(db);
            staging.store();
            progress.setStatus(QStringLiteral("Updating Clients"));
            db.exec(QStringLiteral("update sysadm.%1 set clientcode=orgclientid").arg(name));
            progress.pause();
            TransferStaged(db, name, QStringLiteral("FOTRNMAST"), kFoTransferColumns,
                           in.exchangeCode, progress);

            progress.pause();
            progress.setStatus(QStringLiteral("Importing Rates"));
            db.exec(QStringLiteral("delete from sysadm.fodailyprice where wdate=?"), {tradeDate});
            // The last trade's price of each contract: the highest price among its trades at the
            // latest trade time of the day.
            db.exec(QStringLiteral(
                        "insert into sysadm.fodailyprice(contname,wdate,closprice) "
                        "select securityname,trade_date,max(tradeprice) from ("
                        " select distinct securityname,trade_date,tradeprice from sysadm.fotrnmast"
                        " where (securityname,trade_time) in"
                        "  (select securityname,max(trade_time) from sysadm.fotrnmast"
                        "   where trade_date=? group by securityname)"
                        " and trade_date=?)"
                        " group by securityname,trade_date"),
                    {tradeDate, tradeDate});
            transaction.commit();
        },
        progress.yield, progress.answerEveryMs.value_or(Database::kAnswerEveryMs));
    progress.setStatus(QString());
    result.ran = true;
    return result;
}

}  // namespace tv
