#include "bse_trade_import.h"

#include "database.h"
#include "session.h"
#include "trade_import_steps.h"
#include "trade_table.h"

namespace tv {

namespace {

// The BSE trade file's fields in file order. A record carries both sides: the buyer's and the
// seller's member code, CTCL id, user id, order number and client code.
const TradeFileField kBseFields[] = {
    {"TRADENO", true},    {"TRDATE", false},         {"TRADESTATUS", false},
    {"TEMP1", true},      {"INSTRUMENT_TYPE", true}, {"SYMBOL", true},
    {"EXPIRYDATE", true}, {"TEMP2", true},           {"TEMP3", true},
    {"TEMP4", true},      {"TEMP5", true},           {"TEMP6", true},
    {"TRADEPRICE", true}, {"TEMP7", true},           {"TRN_QTY", true},
    {"TEMP8", true},      {"CTCL1", false},          {"TEMP9", true},
    {"TEMP10", true},     {"CTCL2", true},           {"TEMP11", true},
    {"TEMP12", true},     {"TEMP13", true},          {"TEMP14", true},
    {"TEMP15", true},     {"TEMP16", true},          {"TEMP17", true},
    {"TEMP18", true},     {"TEMP19", true},          {"TEMP20", true},
    {"USERID1", false},   {"USERID2", false},        {"ORDERNO1", false},
    {"ORDERNO2", false},  {"ORGCLIENTID1", false},   {"ORGCLIENTID2", false},
    {"TEMP21", true},     {"TEMP22", true},          {"TEMP23", true},
    {"TEMP24", true},     {"TEMP25", true},          {"TEMP26", true},
    {"APFLAG", false},    {"TRADETIME", false},      {"ORDERTIME", true},
};

// One side of the staged records: its columns and sign.
struct BseSide {
    const char* memberCode;  // blank: the side is not the firm's
    const char* userId;
    const char* orderNo;
    const char* clientId;
    const char* ctclId;
    const char* buySellInd;
    const char* lots;
};

const BseSide kBuySide{"temp5", "userid1", "orderno1", "orgclientid1", "ctcl1", "1", "trn_qty"};
const BseSide kSellSide{"temp6", "userid2", "orderno2", "orgclientid2", "ctcl2", "2", "0-trn_qty"};

Statement sideInsert(const BseSide& side, const BranchFilters& filters) {
    // Both dates are DATE columns of the staging table and are copied as they stand.
    Statement insert{
        QStringLiteral(
            "insert into %8(exchange,tradeno,trade_date,instrument_type,symbol,"
            "expirydate,strikeprice,optiontype,tradeprice,trade_time,trn_qty,branchid,userid,"
            "orderno,orgclientid,clientcode,securityname,booktype,booktypename,mkt_type,"
            "openclosflag,netprice,trn_slno,imp_flag,tradestatus,brokflag,tmid,buysellind,"
            "trn_brok,unit,ctclid)"
            " select ?,trim(tradeno),trdate,trim(instrument_type),trim(symbol),expirydate,"
            " nvl(temp2,0),nvl(temp3,'FX'),tradeprice,%9,%7,null,"
            " trim(%2),%3,trim(%4),null,"
            " nullif(nvl(trim(instrument_type),'')||nvl(trim(symbol),'')||"
            "nvl(to_char(expirydate,'DDMONYYYY'),''),''),"
            " 'RL','RL','01','OPEN',tradeprice,null,null,tradestatus,null,trim(%1),'%6',0,%7,%5"
            " from SYSADM.trBSE where trim(%1) is not null ")
            .arg(QString::fromLatin1(side.memberCode), QString::fromLatin1(side.userId),
                 QString::fromLatin1(side.orderNo), QString::fromLatin1(side.clientId),
                 QString::fromLatin1(side.ctclId), QString::fromLatin1(side.buySellInd),
                 QString::fromLatin1(side.lots), kNewTradesTable,
                 StagedTimePart(QStringLiteral("tradetime"), 11)),
        {QStringLiteral("BSE")}};
    auto add = [&insert](const Statement& filter) {
        insert.sql += filter.sql;
        insert.binds += filter.binds;
    };
    const QString bse = QStringLiteral("BSE");
    if (filters.users) add(LoaderUserFilter(QString::fromLatin1(side.userId), bse));
    if (filters.clients) add(LoaderClientFilter(QString::fromLatin1(side.clientId), bse));
    return insert;
}

}  // namespace

const RecordLayout& BseTradeLayout() {
    // The 45 fields the control file maps, both sides of a trade in each; data past them is not
    // loaded. The fields loaded but not read are not declared; every declared one is staged as
    // read (a text without the blanks around it).
    // A side whose member code is blank is not the firm's: its user, order, client and CTCL id
    // may be blank too. Dates are DD-MON-YYYY, as the staging table's DATE columns read them.
    const QStringList date{QStringLiteral("DD-MON-YYYY")};
    // Each field takes the bounds of the staging column it is loaded into.
    static const QList<LoaderField> columns = LoaderFieldsOf(kBseFields);
    const auto in = [](const LayoutField& f) {
        return Into(f, {QStringLiteral("TRBSE"), columns.at(f.position).column});
    };
    const auto trade = [](const char* column) {
        return LayoutColumn{QStringLiteral("COTRNMAST"), QLatin1String(column)};
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("BSE trade file"), QLatin1Char(','),
        {
            in(WholeField(0, QStringLiteral("TRADENO"), 15)),
            in(DateField(1, QStringLiteral("TRDATE"), date)),
            in(KeyOrBlank(2, QStringLiteral("TRADESTATUS"))),
            in(KeyField(4, QStringLiteral("INSTRUMENT_TYPE"))),
            in(KeyField(5, QStringLiteral("SYMBOL"))),
            in(DateField(6, QStringLiteral("EXPIRYDATE"), date)),
            in(NumberField(7, QStringLiteral("STRIKEPRICE"), 0, 0, LayoutSign::NotNegative,
                           LayoutBlank::Null)),
            in(KeyOrBlank(8, QStringLiteral("OPTIONTYPE"))),
            // The member codes and CTCL ids go on into the trade table's narrower TMID and
            // CTCLID.
            GoesOnTo(in(KeyOrBlank(10, QStringLiteral("TEMP5"))), trade("TMID")),
            GoesOnTo(in(KeyOrBlank(11, QStringLiteral("TEMP6"))), trade("TMID")),
            // Copied on into the trade table's TRADEPRICE and UNIT, narrower than the staging
            // columns.
            NumberField(12, QStringLiteral("TRADEPRICE"), trade("TRADEPRICE"),
                        LayoutSign::NotNegative),
            WholeField(14, QStringLiteral("TRN_QTY"), trade("UNIT"), LayoutSign::Positive),
            GoesOnTo(in(KeyOrBlank(16, QStringLiteral("CTCL1"))), trade("CTCLID")),
            GoesOnTo(in(KeyOrBlank(19, QStringLiteral("CTCL2"))), trade("CTCLID")),
            in(KeyOrBlank(30, QStringLiteral("USERID1"))),
            in(KeyOrBlank(31, QStringLiteral("USERID2"))),
            in(WholeField(32, QStringLiteral("ORDERNO1"), kWholeDigits, LayoutSign::Any,
                          LayoutBlank::Null)),
            in(WholeField(33, QStringLiteral("ORDERNO2"), kWholeDigits, LayoutSign::Any,
                          LayoutBlank::Null)),
            in(KeyOrBlank(34, QStringLiteral("ORGCLIENTID1"))),
            in(KeyOrBlank(35, QStringLiteral("ORGCLIENTID2"))),
            // Its time, after the date ("05-JAN-2024 10:15:01"), goes on into TRADE_TIME.
            in(DateTimeField(43, QStringLiteral("TRADETIME"), 11, date, trade("TRADE_TIME"))),
        });
    return layout;
}

LoaderJob BseTradeJob(const QString& tradeFile) {
    return TradeFileJob(QStringLiteral("imp_BSE.sql"), QStringLiteral("IMP_BSE.log"),
                        QStringLiteral("trBSE"), tradeFile, LoaderFieldsOf(kBseFields),
                        BseTradeLayout());
}

void sqlfile_BSE(const FeedContext& fc) {
    WriteControlFile(BseTradeJob(fc.session.settings.BTradeFile), fc.workFolder);
}

void BSE_TradeImport(const FeedContext& fc) {
    Database& db = fc.db;
    const QString file = fc.session.settings.BTradeFile;
    const auto staged =
        StageTradeFile(fc, file, BseTradeJob(file), QStringLiteral("TRDATE"), QStringLiteral("BC"));
    if (!staged) return;
    const QString table = *staged;

    const QString bse = QStringLiteral("BSE");
    const BranchFilters filters = ProbeBranchFilters(db, bse);
    StagedCopy copy;
    copy.exchange = bse;
    copy.dayTable = table;
    copy.file = file;
    // A record whose buy side or sell side was imported before is removed whole.
    copy.removeImported = {
        RemoveImportedStatement(QStringLiteral("TRBSE"), QStringLiteral("orderno1"),
                                QStringLiteral("trn_qty"), bse),
        RemoveImportedStatement(QStringLiteral("TRBSE"), QStringLiteral("orderno2"),
                                QStringLiteral("0-trn_qty"), bse),
        // The line import takes the order number from the buyer's field whenever it is filled,
        // whichever side the firm is on: its trades are recognised by that number too.
        RemoveImportedStatement(QStringLiteral("TRBSE"), QStringLiteral("nvl(orderno1,orderno2)"),
                                QStringLiteral("trn_qty"), bse),
        RemoveImportedStatement(QStringLiteral("TRBSE"), QStringLiteral("nvl(orderno1,orderno2)"),
                                QStringLiteral("0-trn_qty"), bse)};
    copy.inserts = {sideInsert(kBuySide, filters), sideInsert(kSellSide, filters)};
    copy.purgeStatus17And19 = true;
    copy.openContracts = true;
    copy.bseFixUp = true;
    CopyStagedTrades(fc, copy);
}

}  // namespace tv
