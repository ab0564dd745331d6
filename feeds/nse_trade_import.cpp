/*
 * Imports the NSE trade file in the same way as the MCX import: a field list in file order feeds
 * both the loader job and the layout, and NSE_TradeImport stages the file and then passes a
 * StagedCopy to CopyStagedTrades. The NSE job also differs in its field options: only ORGCLIENTID
 * is marked blank-before-comma. The import probes branch filters across every exchange. For a
 * "LUVO*" company it first deletes the staged trades of three member codes. Its copy also sets
 * purgeStatus17And19, which the MCX import leaves unset.
 */
#include "nse_trade_import.h"

#include "database.h"
#include "firm_pattern.h"
#include "interaction.h"
#include "oracle_values.h"
#include "session.h"
#include "trade_import_steps.h"
#include "trade_table.h"

namespace tv {

namespace {

// The NSE trade file's fields in file order.
const TradeFileField kNseFields[] = {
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

}  // namespace

// Every index is a position in kNseFields. For example, strike 5 is TEMP1, optionType 6 is TEMP2
// and ctclId 26 is the last entry, ctclid.
const RecordLayout& NseTradeLayout() {
    // The 27 fields the control file maps, the CTCL id last; data past them is not loaded. The
    // fields loaded but not read are not declared.
    static const RecordLayout layout = OneSideTradeLayout(
        QStringLiteral("NSE trade file"), QStringLiteral("TRNSE"), LoaderFieldsOf(kNseFields),
        {.tradeNo = 0,
         .status = 1,
         .instrument = 2,
         .symbol = 3,
         .expiry = 4,
         .strike = 5,
         .optionType = 6,
         .userId = 11,
         .side = 13,
         .lots = 14,
         .price = 15,
         .client = 17,
         .member = 18,
         .tradeDate = 21,
         .orderNo = 23,
         .ctclId = 26});
    return layout;
}

LoaderJob NseTradeJob(const QString& tradeFile) {
    LoaderJob job = TradeFileJob(QStringLiteral("imp_NSE.sql"), QStringLiteral("imp_nse.log"),
                                 QStringLiteral("trnse"), tradeFile, LoaderFieldsOf(kNseFields),
                                 NseTradeLayout());
    // Sets the flag to true for ORGCLIENTID and to false for every other field, replacing whatever
    // TradeFileJob put there.
    for (LoaderField& f : job.fields) f.blankBeforeComma = f.column == QLatin1String("ORGCLIENTID");
    return job;
}

void sqlfile_nse(const FeedContext& fc) {
    // This uses TradeFile, not the NTradeFile that the MCX job reads.
    WriteControlFile(NseTradeJob(fc.session.settings.TradeFile), fc.workFolder);
}

// NSE_TradeImport binds exactly three values, at(0) to at(2). A list of any other length needs its
// placeholders changed too.
QStringList LuvoExcludedMemberIds() {
    // The firm's own clearing and proprietary member codes, whose trades are booked elsewhere.
    return {QStringLiteral("90011"), QStringLiteral("90012"), QStringLiteral("90013")};
}

void NSE_TradeImport(const FeedContext& fc) {
    Database& db = fc.db;
    const Session& s = fc.session;
    const QString file = s.settings.TradeFile;
    const auto staged = StageTradeFile(fc, file, NseTradeJob(file), QStringLiteral("TRADEDATE"),
                                       QStringLiteral("NC"));
    // An empty result ends the import before any deletion or copy.
    if (!staged) return;
    const QString table = *staged;

    // The filters are on when the map holds any such row, of whatever exchange.
    const BranchFilters filters = ProbeBranchFilters(db, QString());

    if (CompanyMatches(s.CompanyName, QStringLiteral("LUVO*"))) {
        const QStringList ids = LuvoExcludedMemberIds();
        // The rows leave the staging table trnse before the copy runs, so these members' trades
        // are never inserted or fixed up.
        db.exec(QStringLiteral("delete from sysadm.trnse where tmid in (?,?,?)"),
                {ids.at(0), ids.at(1), ids.at(2)});
    }

    const QString nse = QStringLiteral("NSE");
    StagedCopy copy;
    copy.exchange = nse;
    copy.dayTable = table;
    copy.file = file;
    copy.removeImported = {RemoveImportedStatement(
        QStringLiteral("TRNSE"), QStringLiteral("orderno"), kStagedSignedLots, nse)};
    // temp1 and temp2 are the columns at layout positions 5 and 6, the strike and the option type.
    copy.inserts = {SingleSideInsert(nse, QStringLiteral("TRNSE"), QStringLiteral("temp1"),
                                     QStringLiteral("temp2"), filters)};
    // This is set only for NSE; the MCX copy leaves the default.
    copy.purgeStatus17And19 = true;
    CopyStagedTrades(fc, copy);
}

}  // namespace tv
