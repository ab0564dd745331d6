#include "market_watch_staging.h"

#include <iterator>

namespace tv {

namespace {

// The log's fields in file order. The seventh goes into CALEVEL although the table lists that
// column last; SERIES, LASTTRADEQTY, ACTUALVOLUME and ACTUALVALUE are never loaded.
const char* const kMarketWatchFields[] = {
    "TIMEOFLOGGING",   "INSTRUMENT", "SYMBOL",          "EXPIRYDATE",     "STRIKEPRICE",
    "OPTIONTYPE",      "CALEVEL",    "BOOKTYPE",        "VOLTRADEDTODAY", "LASTTRADEDQTY",
    "HIGHPRICE",       "LOWPRICE",   "LASTTRADEDPRICE", "CLOSINGPRICE",   "OPENPRICE",
    "BUYPRICE1",       "BUYQTY1",    "BUYPRICE2",       "BUYQTY2",        "BUYPRICE3",
    "BUYQTY3",         "BUYPRICE4",  "BUYQTY4",         "BUYPRICE5",      "BUYQTY5",
    "SELLPRICE1",      "SELLQTY1",   "SELLPRICE2",      "SELLQTY2",       "SELLPRICE3",
    "SELLQTY3",        "SELLPRICE4", "SELLQTY4",        "SELLPRICE5",     "SELLQTY5",
    "CORPORATEACTION", "CURRENTOI",
};

}  // namespace

LoaderJob MarketWatchJob(const QString& rateFile) {
    LoaderJob job;
    job.controlFile = QStringLiteral("imp_forate.sql");
    job.logFile = QStringLiteral("imp_forate.log");
    job.table = QStringLiteral("LOADER_CORATE");
    job.dataFile = rateFile;
    job.rows = 1000;
    job.whenLine = QStringLiteral(" WHEN (01:13)<>'TimeOfLogging'  and instrUment <> 'ASSET'  ");
    for (const char* column : kMarketWatchFields)
        job.fields << LoaderField{QString::fromLatin1(column), true};
    // A record holds the 37 fields at most; it may end after its last traded price, the last
    // field the imports read. Shorter, the price would be stored empty; longer (a decimal comma),
    // every field after the comma would be read shifted.
    job.leastFields = 13;
    job.mostFields = static_cast<int>(std::size(kMarketWatchFields));
    // The contract's parts, the time and the price are never empty; no control character (a NUL
    // byte) stays inside a contract's name.
    using K = LoaderFieldCheck::Kind;
    for (const char* column :
         {"TIMEOFLOGGING", "INSTRUMENT", "SYMBOL", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE"})
        job.fieldChecks << LoaderFieldCheck{QString::fromLatin1(column), K::Key};
    job.fieldChecks << LoaderFieldCheck{QStringLiteral("LASTTRADEDPRICE"), K::Number};
    // The expiry the imports read as a date and name the contract with: refused with its line.
    job.dateChecks << LoaderDateCheck{QStringLiteral("EXPIRYDATE"), -1,
                                      QStringLiteral("DDMONYYYY")};

    ControlFileStyle& s = job.style;
    s.optionsLine = QStringLiteral(" options (rows=%1,silent=feedback)");
    s.loadLine = QStringLiteral(" Load Data");
    s.intoPrefix = QStringLiteral(" INTO TABLE SYSADM.");
    s.fieldsLine = QStringLiteral(" FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'");
    s.nullColsLine = QStringLiteral(" TRAILING NULLCOLS");
    s.laterFieldIndent = QStringLiteral("  ");
    s.closeOnOwnLine = true;
    return job;
}

void sqlfile_forate(const FeedContext& fc, const QString& rateFile) {
    WriteControlFile(MarketWatchJob(rateFile), fc.workFolder);
}

}  // namespace tv
