#include "nse_trade_import.h"

#include <QFile>
#include <QFileInfo>

#include "database.h"
#include "firm_pattern.h"
#include "interaction.h"
#include "oracle_values.h"
#include "session.h"
#include "trade_fixup.h"
#include "trade_table.h"

namespace tv {

namespace {

struct NseField {
    const char* column;
    bool trimmed;
};

// The NSE trade file's fields in file order.
const NseField kNseFields[] = {
    {"TRADENO", true},     {"TRADESTATUS", false}, {"INSTRUMENT_TYPE", true},
    {"SYMBOL", true},      {"EXPIRYDATE", true},   {"TEMP1", true},
    {"TEMP2", true},       {"TEMP3", true},        {"TEMP4", true},
    {"TEMP5", true},       {"TEMP6", true},        {"USERID", true},
    {"TEMP9", true},       {"BUYSELLIND", true},   {"TRN_QTY", false},
    {"TRADEPRICE", false}, {"TEMP10", true},       {"ORGCLIENTID", true},
    {"TMID", true},        {"TEMP13", true},       {"TEMP14", true},
    {"TRADEDATE", false},  {"TRADETIME", false},   {"ORDERNO", false},
    {"TEMP15", true},      {"ORDERDATE", false},   {"ctclid", true},
};

const char* const kInsertTrades =
    "insert into SYSADM.COTRNMAST(exchange,tradeno,trade_date,instrument_type,symbol,expirydate,"
    " strikeprice,optiontype,tradeprice,trade_time,trn_qty,branchid,userid,orderno,orgclientid,"
    " clientcode,securityname,booktype,booktypename,mkt_type,openclosflag,netprice,"
    " trn_slno,imp_flag,tradestatus,BROKFLAG,TMID,buysellind,trn_brok,unit,ctclid)"
    " select 'NSE',tradeno,to_date(substr(tradedate,1,11),'dd Mon yyyy'),"
    " nullif(trim(instrument_type),''),nullif(trim(symbol),''),"
    " to_date(expirydate,'dd MON yyyy'),nvl(temp1,0),nvl(temp2,'FX'),tradeprice,"
    " nullif(substr(tradedate,13),''),"
    " decode(buysellind,'2',0-trn_qty,trn_qty),null,trim(userid),orderno,"
    " nullif(trim(orgclientid),''),null,"
    // The contract name: instrument, symbol and the expiry text without its blanks.
    " nullif(nvl(trim(instrument_type),'')||nvl(trim(symbol),'')||"
    "nvl(replace(expirydate,' ',''),''),''),"
    " 'RL','RL','01','OPEN',tradeprice,null,null,tradestatus,null,nullif(trim(tmid),''),"
    " nullif(trim(buysellind),''),0,decode(buysellind,'2',0-trn_qty,trn_qty),ctclid"
    " from SYSADM.TRNSE where nullif(trim(userid),'') is not null ";

const char* const kUserFilter =
    " and trim(userid) IN(select distinct ltrim(branchcode,'0') from SYSADM.COBRANCHFILE "
    " where nvl(recordtype,'A')='A' AND EXCHANGE='NSE' )";

const char* const kClientFilter =
    " and trim(orgclientid) IN(select distinct branchcode from SYSADM.COBRANCHFILE "
    " where recordtype='V' AND EXCHANGE='NSE')";

// A staged record is already in the trade table when an NSE row has its trade number, order
// number and signed lots. Lots are compared with lots (UNIT), so the contract master's lot size
// plays no part and a trade whose contract is missing is recognised too.
const char* const kDeleteDuplicates =
    " delete from SYSADM.TRNSE where (tradeno,orderno,decode(buysellind,'2',0-trn_qty,trn_qty))"
    " in (select tradeno,orderno,unit from SYSADM.COTRNMAST WHERE EXCHANGE='NSE')"
    " or tradestatus='16'";

// True when a quoted field up to the date's (the 22nd) holds a comma: the date check splits at
// every comma and would read another field as the date.
bool hasQuotedCommaBeforeDate(const QString& line) {
    bool quoted = false;
    int field = 1;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',')) {
            if (quoted) return true;
            if (++field > 22) return false;
        }
    }
    return false;
}

}  // namespace

LoaderJob NseTradeJob(const QString& tradeFile) {
    LoaderJob job;
    job.controlFile = QStringLiteral("imp_NSE.sql");
    job.logFile = QStringLiteral("imp_nse.log");
    job.table = QStringLiteral("trnse");
    job.dataFile = tradeFile;
    job.rows = 100;
    for (const NseField& f : kNseFields) {
        LoaderField lf{QString::fromLatin1(f.column), f.trimmed};
        lf.blankBeforeComma = lf.column == QLatin1String("ORGCLIENTID");
        job.fields << lf;
    }
    return job;
}

void sqlfile_nse(const FeedContext& fc) {
    WriteControlFile(NseTradeJob(fc.session.settings.TradeFile), fc.workFolder);
}

std::optional<QDate> NseFileDate(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QString line = QString::fromLatin1(f.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (hasQuotedCommaBeforeDate(line)) return std::nullopt;
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() < 22) return std::nullopt;
    const QString text = fields.at(21).left(11);
    if (text.trimmed().isEmpty()) return std::nullopt;
    const auto d = parseDateMask(text, QStringLiteral("DD MON YYYY"));
    if (!d) return std::nullopt;
    return d->date();
}

QStringList LuvoExcludedMemberIds() {
    // The firm's own clearing and proprietary member codes, whose trades are booked elsewhere.
    return {QStringLiteral("90011"), QStringLiteral("90012"), QStringLiteral("90013")};
}

void NSE_TradeImport(const FeedContext& fc) {
    Database& db = fc.db;
    const Session& s = fc.session;
    const QString file = s.settings.TradeFile;
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        fc.ui.message(QStringLiteral("Trade File is Missing or Invalid"),
                      QStringLiteral("Information"), Icon::Information);
        return;
    }
    const auto fileDate = NseFileDate(file);
    const auto workingDate = parseDateMask(s.WorkingDate, QStringLiteral("dd-mm-yy"));
    if (!workingDate) throw DbError(QStringLiteral("Invalid working date: %1").arg(s.WorkingDate));
    if (!fileDate || *fileDate != workingDate->date()) {
        fc.ui.message(QStringLiteral("File Doesn't belong to given date"),
                      QStringLiteral("Message"), Icon::Information);
        return;
    }

    fc.show(QStringLiteral("Loading from File.."));
    db.exec(QStringLiteral("truncate table SYSADM.trnse"));
    sqlfile_nse(fc);
    if (!RunLoader(db, NseTradeJob(file), fc.workFolder).success) {
        fc.ui.message(QStringLiteral("import Aborted"), {}, Icon::None, Buttons::Ok);
        return;
    }

    const QString table = DayTradeTableName(QStringLiteral("NC"), s.WorkingDate);
    PrepareDayTradeTable(db, table, DayTableImport::Loader);

    // The filters are on when the map holds any such row, of whatever exchange.
    const bool userFilter = db.hasRow(QStringLiteral(
        "select distinct branchcode from SYSADM.COBRANCHFILE where recordtype='A' "));
    const bool clientFilter = db.hasRow(QStringLiteral(
        "select distinct branchcode from SYSADM.COBRANCHFILE where recordtype='V' "));

    if (CompanyMatches(s.CompanyName, QStringLiteral("LUVO*"))) {
        const QStringList ids = LuvoExcludedMemberIds();
        db.exec(QStringLiteral("delete from sysadm.trnse where tmid in (?,?,?)"),
                {ids.at(0), ids.at(1), ids.at(2)});
    }

    // The copy and the fix-up with its marking of the day table are one unit: a run that fails
    // half-way leaves nothing copied, so the next run copies the same trades once.
    Transaction tx(db);
    fc.show(QStringLiteral("Checking Duplicated Trades"));
    db.exec(QString::fromLatin1(kDeleteDuplicates));

    fc.show(QStringLiteral("Updating Trades"));
    QString insert = QString::fromLatin1(kInsertTrades);
    if (userFilter) insert += QString::fromLatin1(kUserFilter);
    if (clientFilter) insert += QString::fromLatin1(kClientFilter);
    db.exec(insert);

    db.exec(QStringLiteral(" delete from sysadm.cotrnmast where tradestatus IN ('19','17')"));
    EnsureImpFlagIndex(db, table, DayTableImport::Loader);

    fc.show(QStringLiteral("Updating Clientcode"));
    DoValidate(db, s, QStringLiteral("NSE"), table, fc.status);
    tx.commit();

    fc.show(QStringLiteral("Opening New Contracts"));
}

}  // namespace tv
