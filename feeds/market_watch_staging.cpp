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
    // Fields are named by the columns they fill, with those columns' widths and precisions.
    const auto text = [](int position, int width) {
        return TextField(position, QString::fromLatin1(kMarketWatchFields[position]), width);
    };
    const auto price = [](int position, LayoutSign sign, LayoutBlank blank) {
        return NumberField(position, QString::fromLatin1(kMarketWatchFields[position]), 16, 4, sign,
                           blank);
    };
    QList<LayoutField> fields{
        KeyField(0, QStringLiteral("TIMEOFLOGGING"), 10),
        KeyField(1, QStringLiteral("INSTRUMENT"), 10),
        KeyField(2, QStringLiteral("SYMBOL"), 20),
        DateField(3, QStringLiteral("EXPIRYDATE"), {QStringLiteral("DDMONYYYY")}),
        // "XX" for a future, else the strike: the imports read it as a number.
        KeyField(4, QStringLiteral("STRIKEPRICE"), 10),
        KeyField(5, QStringLiteral("OPTIONTYPE"), 10),
        text(6, 10),
        text(7, 10),
        NumberField(8, QStringLiteral("VOLTRADEDTODAY"), 0, 0, LayoutSign::Any, LayoutBlank::Null),
        NumberField(9, QStringLiteral("LASTTRADEDQTY"), 14, 0, LayoutSign::Any, LayoutBlank::Null),
        price(10, LayoutSign::Any, LayoutBlank::Null),
        price(11, LayoutSign::Any, LayoutBlank::Null),
        // The last field the imports read: a record may end after it.
        price(12, LayoutSign::NotNegative, LayoutBlank::Refused),
        Optional(price(13, LayoutSign::Any, LayoutBlank::Null)),
        Optional(price(14, LayoutSign::Any, LayoutBlank::Null)),
    };
    for (int i = 15; i < 35; ++i) fields << Optional(text(i, 15));
    fields << Optional(text(35, 10)) << Optional(text(36, 50));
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
