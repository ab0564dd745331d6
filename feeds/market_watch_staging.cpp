#include "market_watch_staging.h"

#include <iterator>

#include "record_layout.h"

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

const RecordLayout& MarketWatchLayout() {
    // Fields are named by the staging columns they fill and take their bounds (a number staged
    // as text is held to the text's width). Only the latest snapshot's records go on into the
    // daily prices, the volume only for some exchanges: the staging columns are what every
    // record fills.
    const auto staged = [](int position) {
        return LayoutColumn{QStringLiteral("LOADER_CORATE"),
                            QString::fromLatin1(kMarketWatchFields[position])};
    };
    const auto name = [](int position) {
        return QString::fromLatin1(kMarketWatchFields[position]);
    };
    const auto key = [&](int position) {
        return KeyField(position, name(position), staged(position));
    };
    const auto text = [&](int position) {
        return TextField(position, name(position), staged(position));
    };
    const auto number = [&](int position, LayoutSign sign, LayoutBlank blank) {
        return NumberField(position, name(position), staged(position), sign, blank);
    };
    QList<LayoutField> fields{
        key(0),
        key(1),
        key(2),
        DateField(3, QStringLiteral("EXPIRYDATE"), {QStringLiteral("DDMONYYYY")}),
        // "XX" for a future, else the strike: the imports read it as a number.
        key(4),
        key(5),
        text(6),
        text(7),
        number(8, LayoutSign::Any, LayoutBlank::Null),
        number(9, LayoutSign::Any, LayoutBlank::Null),
        number(10, LayoutSign::Any, LayoutBlank::Null),
        number(11, LayoutSign::Any, LayoutBlank::Null),
        // The last field the imports read: a record may end after it.
        number(12, LayoutSign::NotNegative, LayoutBlank::Refused),
        Optional(number(13, LayoutSign::Any, LayoutBlank::Null)),
        Optional(number(14, LayoutSign::Any, LayoutBlank::Null)),
    };
    for (int i = 15; i < 37; ++i) fields << Optional(text(i));
    // 37 fields; fewer where the record leaves off those after the price (TRAILING NULLCOLS),
    // never more: a figure split by a decimal comma would be read shifted.
    static const RecordLayout layout =
        RecordLayout::Fixed(QStringLiteral("market-watch log"), QLatin1Char(','),
                            static_cast<int>(std::size(kMarketWatchFields)), fields);
    return layout;
}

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
    job.layout = &MarketWatchLayout();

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
