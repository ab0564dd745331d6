#include "ncdex_trade_import.h"

#include "database.h"
#include "interaction.h"
#include "oracle_values.h"

namespace tv {

namespace {

constexpr int kNcdexFields = 26;
// TRADEPRICE and NETPRICE are NUMBER(18,4).
constexpr int kPricePrecision = 18;
constexpr int kPriceScale = 4;
const QString kNcdex = QStringLiteral("NCDEX");

// The columns copied from the staging table into COTRNMAST, in their order.
const QStringList kNcdexTransferColumns = {
    "tradeno",     "trade_date",   "instrument_type", "symbol",       "expirydate", "strikeprice",
    "optiontype",  "tradeprice",   "trade_time",      "trn_qty",      "branchid",   "userid",
    "orderno",     "orgclientid",  "clientcode",      "securityname", "booktype",   "booktypename",
    "mkt_type",    "openclosflag", "exchange",        "netprice",     "trn_slno",   "imp_flag",
    "tradestatus", "multiplier",   "trn_brok",        "brokround"};

struct NcdexRecord {
    qint64 tradeNo = 0;
    qint64 orderNo = 0;
    qint64 quantity = 0;
    QString tradeTime;
    QString terminal;  // field 13 as read, as the terminal list is compared with it
    StagedTrade staged;
};

NcdexRecord readRecord(const QString& path, const TradeFileLine& line, const QDate& tradeDate) {
    const TradeLineReader f(path, line, kNcdexFields);
    NcdexRecord r;
    r.tradeNo = f.wholeNumber(0);
    r.orderNo = f.wholeNumber(25);
    const qint64 traded = f.quantity(15);
    r.quantity = f.field(14) == QLatin1String("1") ? -traded : traded;
    r.tradeTime = f.field(23).mid(12).trimmed();
    r.terminal = f.field(12);
    const QDate expiry = f.date(5, QStringLiteral("DDMONYYYY"));
    const double price = f.number(16, kPricePrecision, kPriceScale);

    StagedTrade& s = r.staged;
    s.set("tradeno", r.tradeNo);
    s.set("trade_date", tradeDate);
    const QString instrument = f.key(3);
    const QString symbol = f.key(4);
    s.set("instrument_type", instrument);
    s.set("symbol", symbol);
    s.set("expirydate", expiry);
    s.set("strikeprice", f.number(13));
    s.set("optiontype", QStringLiteral("FF"));
    s.set("tradeprice", price);
    s.set("trade_time", r.tradeTime);
    s.set("trn_qty", r.quantity);
    s.set("branchid", QStringLiteral("1"));
    s.set("userid", f.trimmed(12));
    s.set("orderno", r.orderNo);
    s.set("orgclientid", f.trimmed(18));
    s.set("clientcode", f.trimmed(18));
    // Named from the expiry as read, whatever way the file writes it.
    s.set("securityname",
          instrument + symbol +
              formatDateMask(QDateTime(expiry, QTime(0, 0)), QStringLiteral("DDMONYYYY")));
    s.set("booktype", QStringLiteral("RL"));
    s.set("booktypename", QStringLiteral("RL"));
    s.set("mkt_type", QStringLiteral("01"));
    s.set("openclosflag", QStringLiteral("OPEN"));
    s.set("exchange", kNcdex);
    s.set("netprice", price);
    s.set("trn_slno", QVariant());
    s.set("imp_flag", QVariant());
    s.set("tradestatus", f.field(1));
    s.set("brokflag", QStringLiteral("NN"));
    return r;
}

// The client codes of the waiting client ("C") and pro ("P") trades: from the terminal map
// where the terminal is in it, else from the client master or short-code map, or the pro code.
void fillClientCodes(Database& db, const QString& name, const OnlineImportInputs& in,
                     const ImportProgress& progress) {
    const QString table = QStringLiteral("sysadm.") + name;
    const QString waiting =
        QStringLiteral(" where c.imp_flag is null and c.exchange='NCDEX' and c.clientcode=?");
    const QString mapRow = QStringLiteral(
        "select 1 from sysadm.cobranchfile b where b.recordtype is null and "
        "b.branchcode=c.userid and b.exchange='NCDEX'");
    const QString mappedClient = mapRow + QStringLiteral(" and b.clientid is not null");

    progress.setStatus(QStringLiteral("Updating Clients"));
    db.exec(QStringLiteral("update %1 as c set clientcode=(select b.clientid from "
                           "sysadm.cobranchfile b where b.recordtype is null and "
                           "b.branchcode=c.userid and b.exchange='NCDEX' and b.clientid is not "
                           "null)%2 and exists(%3)")
                .arg(table, waiting, mappedClient),
            {QStringLiteral("C")});
    const QString unmapped = in.actualBasis
                                 ? QStringLiteral(
                                       "select p.par_code from sysadm.partymst p where "
                                       "p.par_code=c.orgclientid")
                                 : QStringLiteral(
                                       "select f.party_cd from sysadm.partymst_fixes f where "
                                       "f.shortcode=c.orgclientid and f.exchange='NCDEX'");
    db.exec(QStringLiteral("update %1 as c set clientcode=(%2)%3 and not exists(%4)")
                .arg(table, unmapped, waiting, mappedClient),
            {QStringLiteral("C")});

    progress.setStatus(QStringLiteral("Updating Pro Client"));
    db.exec(QStringLiteral("update %1 as c set clientcode=(select b.proclient from "
                           "sysadm.cobranchfile b where b.recordtype is null and "
                           "b.branchcode=c.userid and b.exchange='NCDEX')%2 and exists(%3)")
                .arg(table, waiting, mapRow),
            {QStringLiteral("P")});
    progress.setStatus(QStringLiteral("Updating Pro Client"));
    db.exec(QStringLiteral("update %1 as c set clientcode=?%2 and not exists(%3)")
                .arg(table, waiting, mapRow),
            {in.proCode, QStringLiteral("P")});
}

}  // namespace

TradeImportResult ncdexdirectimport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                                    OnlineImportState& state, const ImportProgress& progress) {
    TradeImportResult result;
    QDate tradeDate;
    const auto lines =
        OpenTradeFile(ui, in, state, progress, 23,
                      QStringLiteral("File Doesn't belong to given date"), tradeDate);
    if (!lines) return result;

    const QString name = StagingTableName(kNcdex, tradeDate);
    {
        BusyCursor busy(ui);
        // Each line is checked as it is read and stored at once; a bad line throws, and the
        // transaction takes back what the lines before it stored: a refused file stores nothing.
        Transaction transaction(db);
        EnsureStagingTable(db, name, QStringLiteral("COTRNMAST"));
        const QSet<QString> listed = ListedTerminals(
            db, QStringLiteral("select distinct branchcode from sysadm.cobranchfile where "
                               "recordtype='A' and exchange='NCDEX'"));
        do {
            progress.pause();
            state.lineFields = lines->line().fields;
            const NcdexRecord r = readRecord(in.filePath, lines->line(), tradeDate);
            progress.setStatus(QStringLiteral("Importing From File"));
            if (IsStaged(db, name, r.tradeNo, r.orderNo, r.tradeTime, r.quantity)) {
                progress.setRejected(++result.rejected);
                continue;
            }
            const bool take = listed.isEmpty() || listed.contains(r.terminal);
            if (take) InsertStaged(db, name, r.staged);
            state.importedCount = take ? 1 : 0;
            result.imported += state.importedCount;
            progress.setImported(result.imported);
        } while (lines->next());
        EnsureFlagIndex(db, name);
        fillClientCodes(db, name, in, progress);
        progress.pause();
        db.exec(QStringLiteral("update sysadm.%1 as c set multiplier=(select comultiplier from "
                               "sysadm.cocontracts where contname=c.securityname) where "
                               "trade_date=?")
                    .arg(name),
                {tradeDate});
        progress.pause();
        TransferStaged(db, name, QStringLiteral("COTRNMAST"), kNcdexTransferColumns,
                       in.exchangeCode, progress);
        transaction.commit();
    }
    result.ran = true;
    ui.message(QStringLiteral("Trade Imported Successfully"), QStringLiteral("Information"),
               Icon::Information);
    return result;
}

namespace {

void insertSide(Database& db, OnlineImportState& state, const QString& clientCode, bool buy,
                const ImportProgress& progress) {
    TradeFileLine line{0, state.lineFields.join(','), state.lineFields};
    // The trade number follows an eight-character prefix.
    if (!line.fields.isEmpty()) line.fields[0] = line.fields.at(0).mid(8);
    const TradeLineReader f(QStringLiteral("The current trade line"), line, buy ? 35 : 36);
    // The two-sided layout writes its dates in the database's default form, DD-MON-YYYY.
    const QString defaultDate = QStringLiteral("DD-MON-YYYY");
    const QDate expiry = f.date(6, defaultDate);
    const qint64 traded = f.quantity(14);
    // The contract's parts are stored as the line writes them, never empty.
    f.key(4);
    f.key(5);
    const double price = f.number(12, kPricePrecision, kPriceScale);
    const QVariantList values{
        f.wholeNumber(0),
        f.date(1, defaultDate),
        f.field(4),
        f.field(5),
        expiry,
        f.number(7),
        f.field(8),
        price,
        f.field(13).mid(11),
        buy ? traded : -traded,
        f.field(buy ? 16 : 19),
        f.field(buy ? 30 : 31),
        f.wholeNumber(buy ? 32 : 33),
        f.field(buy ? 34 : 35),
        clientCode,
        // Named from the expiry as read, whatever way the line writes it.
        f.field(4) + f.field(5) +
            formatDateMask(QDateTime(expiry, QTime(0, 0)), QStringLiteral("DDMONYYYY")),
        QStringLiteral("RL"),
        QStringLiteral("RL"),
        QStringLiteral("01"),
        QStringLiteral("OPEN"),
        kNcdex,
        price,
        QVariant(),
    };
    state.statement = QStringLiteral(
        "insert into sysadm.cotrnmast(tradeno,trade_date,instrument_type,symbol,expirydate,"
        "strikeprice,optiontype,tradeprice,trade_time,trn_qty,branchid,userid,orderno,"
        "orgclientid,clientcode,securityname,booktype,booktypename,mkt_type,openclosflag,"
        "exchange,netprice,trn_slno) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    db.exec(state.statement, values);
    progress.setImported(++state.importedCount);
}

}  // namespace

void ncdex_buy(Database& db, OnlineImportState& state, const QString& clientCode,
               const ImportProgress& progress) {
    insertSide(db, state, clientCode, true, progress);
}

void ncdex_sale(Database& db, OnlineImportState& state, const QString& clientCode,
                const ImportProgress& progress) {
    insertSide(db, state, clientCode, false, progress);
}

bool NCDEXImport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                 OnlineImportState& state) {
    if (in.filePath.isEmpty()) {
        ui.message(QStringLiteral("Specify the file to import."), QStringLiteral("Information"),
                   Icon::Information);
        return false;
    }
    state.importedCount = 0;
    state.dateConfirmed = false;
    const QSet<QString> listed = ListedTerminals(
        db, QStringLiteral("select distinct branchcode from sysadm.cobranchfile where "
                           "recordtype='A' and exchange='NCDEX'"));
    const auto lines = OpenTradeLines(in.filePath);
    if (listed.isEmpty()) {
        const QDate tradeDate = TradeDateOf(in.tradeDate);
        do {
            state.lineFields = lines->line().fields;
            if (state.dateConfirmed) continue;
            const TradeLineReader f(in.filePath, lines->line(), 2);
            if (f.date(1, QStringLiteral("DD-MON-YYYY")) != tradeDate) {
                ui.message(QStringLiteral("File Doesn't belong to given date: %1").arg(in.filePath),
                           QStringLiteral("Message"), Icon::Information);
                return false;
            }
            state.dateConfirmed = true;
        } while (lines->next());
    } else {
        // With listed user ids the file is read without a date check; no line is stored here.
        do state.lineFields = lines->line().fields;
        while (lines->next());
    }
    // Nothing is written here, so no success is claimed.
    ui.message(QStringLiteral("No trades were imported from %1.").arg(in.filePath),
               QStringLiteral("Message"), Icon::Information);
    return true;
}

}  // namespace tv
