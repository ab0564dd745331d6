#include "ncdex_trade_import.h"

#include "database.h"
#include "interaction.h"
#include "oracle_values.h"
#include "trade_import_steps.h"

namespace tv {

namespace {

// The staging table is a copy of the trade table: the fields take its columns' bounds.
LayoutColumn trade(const char* column) {
    return {QStringLiteral("COTRNMAST"), column};
}

// The one-sided trade file: no header, at least 26 fields a line, those past them not read. The
// texts compared or stored are keys, without the blanks around them.
const RecordLayout& oneSidedLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("ncdexdirectimport"), ',',
        {WholeField(0, "TRADENO", trade("TRADENO")),
         Into(KeyOrBlank(1, "TRADESTATUS", 0, LayoutBlank::Empty), trade("TRADESTATUS")),
         KeyField(3, "INSTRUMENT_TYPE", trade("INSTRUMENT_TYPE")),
         KeyField(4, "SYMBOL", trade("SYMBOL")), DateField(5, "EXPIRYDATE", {"DDMONYYYY"}),
         Into(KeyOrBlank(12, "USERID", 0, LayoutBlank::Empty), trade("USERID")),
         NumberField(13, "STRIKEPRICE", trade("STRIKEPRICE"), LayoutSign::NotNegative,
                     LayoutBlank::Zero),
         // The side, which gives the quantity its sign: "1" makes it negative, any other value
         // leaves it positive.
         KeyOrBlank(14, "BUYSELL", 0, LayoutBlank::Empty),
         WholeField(15, "TRN_QTY", trade("TRN_QTY"), LayoutSign::Positive),
         NumberField(16, "TRADEPRICE", trade("TRADEPRICE"), LayoutSign::NotNegative),
         Into(KeyOrBlank(18, "CLIENTCODE", 0, LayoutBlank::Empty), trade("CLIENTCODE")),
         // The trade's date and time: the first line's date is the file's day, compared with the
         // window's; every line is booked on its own date and time, as the other feeds book
         // theirs.
         DateTimeField(23, "TRADE_DATE", 11, {"DD MON YYYY"}, trade("TRADE_TIME")),
         WholeField(25, "ORDERNO", trade("ORDERNO"))});
    return layout;
}

// The older two-sided line: the fields both sides read, and each side's own.
QList<LayoutField> twoSidedFields(bool buy) {
    // The database's default date form, DD-MON-YYYY.
    const QStringList date = {QStringLiteral("DD-MON-YYYY")};
    return {WholeField(0, "TRADENO", trade("TRADENO")), DateField(1, "TRADE_DATE", date),
            KeyField(4, "INSTRUMENT_TYPE", trade("INSTRUMENT_TYPE")),
            KeyField(5, "SYMBOL", trade("SYMBOL")), DateField(6, "EXPIRYDATE", date),
            NumberField(7, "STRIKEPRICE", trade("STRIKEPRICE"), LayoutSign::NotNegative,
                        LayoutBlank::Zero),
            TextField(8, "OPTIONTYPE", trade("OPTIONTYPE")),
            NumberField(12, "TRADEPRICE", trade("TRADEPRICE"), LayoutSign::NotNegative),
            // The trade's date (as field 1 writes it, with blanks, or as dd/mm/yyyy) and its time.
            DateTimeField(13, "TRADE_TIME", 11, {"DD-MON-YYYY", "DD MON YYYY", "DD/MM/YYYY"},
                          trade("TRADE_TIME")),
            WholeField(14, "TRN_QTY", trade("TRN_QTY"), LayoutSign::Positive),
            TextField(buy ? 16 : 19, "BRANCHID", trade("BRANCHID")),
            TextField(buy ? 30 : 31, "USERID", trade("USERID")),
            WholeField(buy ? 32 : 33, "ORDERNO", trade("ORDERNO")),
            TextField(buy ? 34 : 35, "ORGCLIENTID", trade("ORGCLIENTID"))};
}

const RecordLayout& twoSidedLayout(bool buy) {
    static const RecordLayout buyLayout =
        RecordLayout::WithTail(QStringLiteral("ncdex_buy"), ',', twoSidedFields(true));
    static const RecordLayout saleLayout =
        RecordLayout::WithTail(QStringLiteral("ncdex_sale"), ',', twoSidedFields(false));
    return buy ? buyLayout : saleLayout;
}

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

NcdexRecord readRecord(const QString& path, const TradeFileLine& line) {
    const Record f = ReadTradeRecord(oneSidedLayout(), path, line);
    NcdexRecord r;
    r.tradeNo = f.whole("TRADENO");
    r.orderNo = f.whole("ORDERNO");
    const qint64 traded = f.whole("TRN_QTY");
    r.quantity = f.text("BUYSELL") == QLatin1String("1") ? -traded : traded;
    r.tradeTime = f.time("TRADE_DATE");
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
    s.set("branchid", QStringLiteral("1"));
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
    s.set("exchange", kNcdex);
    s.set("netprice", price);
    s.set("trn_slno", QVariant());
    s.set("imp_flag", QVariant());
    s.set("tradestatus", f.text("TRADESTATUS"));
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

const RecordLayout& NcdexTradeFileLayout() {
    return oneSidedLayout();
}

const RecordLayout& NcdexTwoSidedLayout(bool buy) {
    return twoSidedLayout(buy);
}

TradeImportResult ncdexdirectimport(Database& db, Interaction& ui, const OnlineImportInputs& in,
                                    OnlineImportState& state, const ImportProgress& progress) {
    TradeImportResult result;
    QDate tradeDate;
    const auto lines =
        OpenTradeFile(ui, in, state, progress, oneSidedLayout().field(QStringLiteral("TRADE_DATE")),
                      QStringLiteral("File Doesn't belong to given date"), tradeDate);
    if (!lines) return result;

    const QString name = StagingTableName(kNcdex, tradeDate);
    {
        BusyCursor busy(ui);
        // Each line is checked as it is read; a bad line throws, and the trades of the lines
        // before it go with the run's own table: a refused file stores nothing. The database is
        // written only once the whole file has been read, in one transaction.
        StagingRun staging(db, name, QStringLiteral("COTRNMAST"));
        const QSet<QString> listed = ListedTerminals(
            db, QStringLiteral("select distinct branchcode from sysadm.cobranchfile where "
                               "recordtype='A' and exchange='NCDEX'"));
        do {
            progress.pause();
            state.lineFields = lines->line().fields;
            const NcdexRecord r = readRecord(in.filePath, lines->line());
            progress.setStatus(QStringLiteral("Importing From File"));
            if (staging.holds(r.tradeNo, r.orderNo, r.tradeTime, r.quantity)) {
                progress.setRejected(++result.rejected);
                continue;
            }
            const bool take = listed.isEmpty() || listed.contains(r.terminal);
            if (take) staging.add(r.staged);
            state.importedCount = take ? 1 : 0;
            result.imported += state.importedCount;
            progress.setImported(result.imported);
        } while (lines->next());
        // The window answers from inside the transfer's statements, and an exit interrupts the
        // one under way, its transaction rolled back.
        db.runAnswering(
            [&] {
                Transaction transaction(db);
                staging.store();
                fillClientCodes(db, name, in, progress);
                progress.pause();
                // The waiting trades, whatever day each is of.
                db.exec(QStringLiteral("update sysadm.%1 as c set multiplier=(select comultiplier "
                                       "from sysadm.cocontracts where contname=c.securityname) "
                                       "where imp_flag is null")
                            .arg(name));
                progress.pause();
                TransferStaged(db, name, QStringLiteral("COTRNMAST"), kNcdexTransferColumns,
                               in.exchangeCode, progress);
                transaction.commit();
            },
            progress.yield, progress.answerEveryMs.value_or(Database::kAnswerEveryMs));
    }
    result.ran = true;
    ui.message(QStringLiteral("Trade Imported Successfully"), QStringLiteral("Information"),
               Icon::Information);
    return result;
}

namespace {

void insertSide(Database& db, OnlineImportState& state, const QString& clientCode, bool buy,
                const ImportProgress& progress) {
    const QString where = QStringLiteral("The current trade line");
    TradeFileLine line{0, state.lineFields.join(','), state.lineFields};
    // The trade number follows an eight-character prefix, cut from the field read as a key.
    const RecordLayout& layout = twoSidedLayout(buy);
    try {
        const QString id = ReadFieldAlone(layout, KeyOrBlank(0, QStringLiteral("TRADENO")),
                                          FieldLine(where, line.number, line.fields))
                               .toString();
        if (!line.fields.isEmpty()) line.fields[0] = id.mid(8);
    } catch (const FieldError& e) {
        throw TradeFileError(e.message() + QStringLiteral("; nothing of the file was imported."));
    }
    const Record f = ReadTradeRecord(layout, where, line);
    const QDate expiry = f.date("EXPIRYDATE");
    const qint64 traded = f.whole("TRN_QTY");
    const double price = f.number("TRADEPRICE");
    const QString instrument = f.text("INSTRUMENT_TYPE");
    const QString symbol = f.text("SYMBOL");
    const QVariantList values{
        f.whole("TRADENO"),
        f.date("TRADE_DATE"),
        instrument,
        symbol,
        expiry,
        f.number("STRIKEPRICE"),
        f.text("OPTIONTYPE"),
        price,
        f.time("TRADE_TIME"),
        buy ? traded : -traded,
        f.text("BRANCHID"),
        f.text("USERID"),
        f.whole("ORDERNO"),
        f.text("ORGCLIENTID"),
        clientCode,
        // Named from the expiry as read, whatever way the line writes it.
        instrument + symbol +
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
            const RecordLayout dateOnly = RecordLayout::WithTail(
                QStringLiteral("NCDEXImport"), ',',
                {twoSidedLayout(true).field(QStringLiteral("TRADE_DATE"))});
            if (ReadTradeRecord(dateOnly, in.filePath, lines->line()).date("TRADE_DATE") !=
                tradeDate) {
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
