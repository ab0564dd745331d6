#include "fo_trade_import.h"

#include "database.h"
#include "interaction.h"
#include "oracle_values.h"

namespace tv {

namespace {

constexpr int kFoFields = 24;
// TRADEPRICE and NETPRICE are NUMBER(18,4).
constexpr int kPricePrecision = 18;
constexpr int kPriceScale = 4;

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

bool isSkipped(const TradeFileLine& line) {
    // A record marked "9" in field 13 is not a trade of ours.
    return line.fields.size() > 12 && line.fields.at(12).trimmed() == QLatin1String("9");
}

FoRecord readRecord(const QString& path, const TradeFileLine& line) {
    FoRecord r;
    r.line = line.number;
    if (isSkipped(line)) {
        r.skipped = true;
        return r;
    }
    const TradeLineReader f(path, line, kFoFields);
    r.tradeNo = f.wholeNumber(0);
    r.orderNo = f.wholeNumber(23);
    const qint64 traded = f.quantity(14);
    r.quantity = f.field(13) == QLatin1String("1") ? traded : -traded;
    r.tradeTime = f.field(22).mid(12).trimmed();
    r.terminal = f.trimmed(11);
    const QDate tradeDate = f.date(21, QStringLiteral("DD MON YYYY"), 0, 11);
    const QDate expiry = f.date(4, QStringLiteral("DDMONYYYY"));
    const double price = f.number(15, kPricePrecision, kPriceScale);

    StagedTrade& s = r.staged;
    s.set("tradeno", r.tradeNo);
    s.set("trade_date", tradeDate);
    const QString instrument = f.key(2);
    const QString symbol = f.key(3);
    s.set("instrument_type", instrument);
    s.set("symbol", symbol);
    s.set("expirydate", expiry);
    s.set("strikeprice", f.number(5));
    s.set("optiontype", QStringLiteral("FF"));
    s.set("tradeprice", price);
    s.set("trade_time", r.tradeTime);
    s.set("trn_qty", r.quantity);
    s.set("branchid", QVariant());
    s.set("userid", r.terminal);
    s.set("orderno", r.orderNo);
    s.set("orgclientid", f.trimmed(17));
    s.set("clientcode", f.trimmed(17));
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
    s.set("tmid", f.trimmed(18));
    return r;
}

}  // namespace

TradeImportResult FOimport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                           OnlineImportState& state, const ImportProgress& progress) {
    TradeImportResult result;
    QDate tradeDate;
    const auto lines =
        OpenTradeFile(ui, in, state, progress, 21,
                      QStringLiteral("File Doesn't Belongs To Given Date"), tradeDate);
    if (!lines) return result;

    // Each line is checked as it is read and stored at once; a bad line throws, and the
    // transaction takes back what the lines before it stored: a refused file stores nothing.
    const QString name = StagingTableName(QStringLiteral("FO"), tradeDate);
    Transaction transaction(db);
    EnsureStagingTable(db, name, QStringLiteral("FOTRNMAST"));
    const QSet<QString> listed = ListedTerminals(
        db, QStringLiteral("select distinct branchcode from sysadm.fobranchfile where "
                           "recordtype='A'"));
    progress.setStatus(QStringLiteral("Importing From File"));
    do {
        progress.pause();
        state.lineFields = lines->line().fields;
        const FoRecord r = readRecord(in.filePath, lines->line());
        if (r.skipped) continue;
        if (IsStaged(db, name, r.tradeNo, r.orderNo, r.tradeTime, r.quantity)) {
            progress.setRejected(++result.rejected);
            continue;
        }
        // With listed terminals, another terminal's trade is left for a later run.
        if (!listed.isEmpty() && !listed.contains(r.terminal)) {
            state.importedCount = 0;
            continue;
        }
        InsertStaged(db, name, r.staged);
        state.importedCount = 1;
        progress.setImported(++result.imported);
    } while (lines->next());
    EnsureFlagIndex(db, name);
    progress.setStatus(QStringLiteral("Updating Clients"));
    db.exec(QStringLiteral("update sysadm.%1 set clientcode=orgclientid").arg(name));
    progress.pause();
    TransferStaged(db, name, QStringLiteral("FOTRNMAST"), kFoTransferColumns, in.exchangeCode,
                   progress);

    progress.pause();
    progress.setStatus(QStringLiteral("Importing Rates"));
    db.exec(QStringLiteral("delete from sysadm.fodailyprice where wdate=?"), {tradeDate});
    // The last trade's price of each contract: the highest price among its trades at the latest
    // trade time of the day.
    db.exec(
        QStringLiteral("insert into sysadm.fodailyprice(contname,wdate,closprice) "
                       "select securityname,trade_date,max(tradeprice) from ("
                       " select distinct securityname,trade_date,tradeprice from sysadm.fotrnmast"
                       " where (securityname,trade_time) in"
                       "  (select securityname,max(trade_time) from sysadm.fotrnmast"
                       "   where trade_date=? group by securityname)"
                       " and trade_date=?)"
                       " group by securityname,trade_date"),
        {tradeDate, tradeDate});
    transaction.commit();
    progress.setStatus(QString());
    result.ran = true;
    return result;
}

}  // namespace tv
