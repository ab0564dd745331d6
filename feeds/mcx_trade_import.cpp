/*
 * Imports the MCX trade file through the bulk loader. kMcxFields gives the file's fields in file
 * order, and both the loader job and the record layout are built from it, so the control file and
 * the layout agree on positions. MCX_TradeImport first stages the file with that job, then
 * describes the copy as a StagedCopy: removing rows already imported, and one single-side insert.
 * It hands that to CopyStagedTrades. sqlfile_MCX only writes the job's control file.
 */
#include "mcx_trade_import.h"

#include "database.h"
#include "session.h"
#include "trade_import_steps.h"
#include "trade_table.h"

namespace tv {

namespace {

// The MCX trade file's fields in file order (the staging table orders its columns otherwise).
const TradeFileField kMcxFields[] = {
    {"TRADENO", true},    {"TRADESTATUS", false}, {"TEMP8", true},    {"INSTRUMENT_TYPE", true},
    {"SYMBOL", true},     {"EXPIRYDATE", true},   {"TEMP1", true},    {"TEMP2", true},
    {"TEMP3", true},      {"TEMP4", true},        {"TEMP5", true},    {"TEMP6", true},
    {"TEMP7", true},      {"USERID", true},       {"TEMP9", true},    {"BUYSELLIND", true},
    {"TRN_QTY", false},   {"TRADEPRICE", false},  {"TEMP10", true},   {"ORGCLIENTID", true},
    {"TEMP13", true},     {"TEMP14", true},       {"TMID", true},     {"TEMP15", true},
    {"TRADEDATE", false}, {"TRADETIME", false},   {"ORDERNO", false}, {"TEMP16", true},
    {"TEMP17", true},     {"ORDERDATE", false},   {"TEMP18", true},   {"TEMP19", true},
    {"TEMP20", true},     {"TEMP21", true},       {"ctclid", true},
};

}  // namespace

// Every index is a position in kMcxFields. For example, symbol 4 is SYMBOL, expiry 5 is
// EXPIRYDATE, strike 7 is TEMP2 and optionType 8 is TEMP3. Inserting or removing a field in
// kMcxFields shifts every later index here.
const RecordLayout& McxTradeLayout() {
    // The 35 fields the control file maps, the CTCL id last; data past them is not loaded. The
    // fields loaded but not read are not declared.
    static const RecordLayout layout = OneSideTradeLayout(
        QStringLiteral("MCX trade file"), QStringLiteral("TRMCX"), LoaderFieldsOf(kMcxFields),
        {.tradeNo = 0,
         .status = 1,
         .instrument = 3,
         .symbol = 4,
         .expiry = 5,
         .strike = 7,
         .optionType = 8,
         .userId = 13,
         .side = 15,
         .lots = 16,
         .price = 17,
         .client = 19,
         .member = 22,
         .tradeDate = 24,
         .orderNo = 26,
         .ctclId = 34});
    // The function-local static is built once, on the first call, and every caller shares that one
    // instance.
    return layout;
}

LoaderJob McxTradeJob(const QString& tradeFile) {
    // The file name is the only per-call input; the fields and the layout are the same on every
    // call.
    return TradeFileJob(QStringLiteral("imp_MCX.sql"), QStringLiteral("IMP_MCX.log"),
                        QStringLiteral("trMCX"), tradeFile, LoaderFieldsOf(kMcxFields),
                        McxTradeLayout());
}

void sqlfile_MCX(const FeedContext& fc) {
    // This must name the same settings file, NTradeFile, that MCX_TradeImport stages, or the
    // control file would describe another file.
    WriteControlFile(McxTradeJob(fc.session.settings.NTradeFile), fc.workFolder);
}

void MCX_TradeImport(const FeedContext& fc) {
    Database& db = fc.db;
    const QString file = fc.session.settings.NTradeFile;
    // An empty result ends the import with nothing copied; otherwise it holds the day table that
    // the copy works on.
    const auto staged = StageTradeFile(fc, file, McxTradeJob(file), QStringLiteral("TRADEDATE"),
                                       QStringLiteral("MC"));
    if (!staged) return;
    const QString table = *staged;

    const QString mcx = QStringLiteral("MCX");
    // The branch filters are probed for MCX alone.
    const BranchFilters filters = ProbeBranchFilters(db, mcx);
    StagedCopy copy;
    copy.exchange = mcx;
    copy.dayTable = table;
    copy.file = file;
    // Already-imported trades are matched on orderno together with the staged signed lots, within
    // MCX.
    copy.removeImported = {RemoveImportedStatement(
        QStringLiteral("TRMCX"), QStringLiteral("orderno"), kStagedSignedLots, mcx)};
    // temp2 and temp3 are the columns at layout positions 7 and 8, the strike and the option type.
    copy.inserts = {SingleSideInsert(mcx, QStringLiteral("TRMCX"), QStringLiteral("temp2"),
                                     QStringLiteral("temp3"), filters)};
    CopyStagedTrades(fc, copy);
}

}  // namespace tv
