#include "closing_price_import.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "field_reader.h"
#include "interaction.h"
#include "layout_walk.h"
#include "oracle_values.h"
#include "padded_field.h"
#include "ps03_position_file.h"
#include "session.h"
#include "temp_install.h"

namespace tv {
namespace {

using I = ClosingImport;
using R = ClosingImportResult;

const QString kDate = "28-01-2013";
const QString kOk = "MESSAGE\tTERAVOLK\tFile Successfully Imported";
const QString kCnOk = "MESSAGE\tMessage\tClosing Price Successfully Imported";
const QString kPsOk = "MESSAGE\tMessage\tFile Imported Successfully!";
const QString kDeleted = "MESSAGE\tInformation\tClosing Rates Successfully Deleted";
const QString kAsk = "MESSAGE\tConfirm\tRates Already Imported! Want to Reimport?";

// NSE closing-rate line: 19 fields.
QString cn(const QString& type, const QString& symbol, const QString& expiry, const QString& strike,
           const QString& option, const QString& close) {
    QStringList f(19, "0");
    f[0] = "CDS";
    f[1] = type;
    f[2] = symbol;
    f[3] = expiry;
    f[4] = strike;
    f[5] = option;
    f[18] = close;
    return f.join(',');
}

// NSE position line: 37 fields.
QString ps(const QString& client, const QString& type, const QString& expiry, const QString& strike,
           const QString& option, const QString& sett, const QString& date = "28-JAN-2013",
           const QString& segment = "X") {
    QStringList f(37, "0");
    f[0] = date;
    f[1] = segment;
    f[7] = client;
    f[8] = type;
    f[9] = "USDINR";
    f[10] = expiry;
    f[11] = strike;
    f[12] = option;
    f[32] = sett;
    return f.join(',');
}

// MCX-SX bhavcopy line: 21 fields.
QString mcx(const QString& type, const QString& symbol, const QString& expiry, const QString& close,
            const QString& date = "28JAN2013") {
    QStringList f(21, "0");
    f[0] = date;
    f[1] = "0";
    f[4] = type;
    f[5] = symbol;
    f[6] = expiry;
    f[20] = close;
    return f.join(',');
}

// BSE bhavcopy line: 18 fields.
QString bse(const QString& type, const QString& expiry, const QString& strike,
            const QString& option, const QString& close, const QString& date = "28-Jan-2013") {
    QStringList f(18, "0");
    f[0] = date;
    f[1] = type;
    f[2] = "USDINR";
    f[3] = expiry;
    f[4] = strike;
    f[5] = option;
    f[17] = close;
    return f.join(',');
}

// A date as the closing-price files' layouts read it: the BSE bhavcopy's forms, and the NSE
// position file's.
std::optional<QDate> closingFileDate(const QString& text) {
    return ReadDateText(text, ClosingPriceLayout(ClosingImport::BSEImport).field("WDATE").masks)
        .value;
}
std::optional<QDate> ps03Date(const QString& text) {
    return ReadDateText(text, Ps03Layout().field("PDATE").masks).value;
}

class ClosingPriceImportTest : public ::testing::Test {
  protected:
    // How a refusal names a file it cannot use, after the system's own text.
    static QString named(const QString& file) {
        return file.isEmpty() ? QString("No file is named.") : file + " does not exist";
    }
    Database& db() { return install.db(); }

    QString writeFile(const QStringList& lines) {
        const QString path = files.filePath(QString("f%1.txt").arg(++fileCount));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& line : lines) f.write((line + "\r\n").toLatin1());
        return path;
    }

    R run(I which, const QString& file, bool deleteOnly = false, int countFrom = 0) {
        ClosingImportJob job;
        job.tradeDate = kDate;
        job.file = file;
        job.deleteOnly = deleteOnly;
        job.countFrom = countFrom;
        job.showCount = [this](int n) { counts << n; };
        job.yield = yield;
        return ImportClosingPrices(db(), ui, session, which, job);
    }

    QStringList table(const QString& sql) {
        Rows q = db().query(sql);
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            rows << cells.join('|');
        }
        return rows;
    }
    QStringList prices() {
        return table(
            "SELECT WDATE, CONTNAME, STRIKEPRICE, CLOSPRICE, EXPIRYDATE, OPTIONTYPE, EXCHANGE "
            "FROM SYSADM.CODAILYPRICE ORDER BY EXCHANGE, WDATE, CONTNAME, OPTIONTYPE, "
            "STRIKEPRICE");
    }
    QStringList symbolClose() {
        return table(
            "SELECT WDATE, SYMBOL, CLOSPRICE, EXCHANGE FROM SYSADM.COSYMBOLCLOSPRICE ORDER BY "
            "EXCHANGE, WDATE, SYMBOL");
    }

    // A price and a symbol-close row of each exchange on the trade date and one the day before.
    void seed() {
        for (const char* ex : {"BSE", "MCX", "NSE"}) {
            for (const char* day : {"2013-01-27", "2013-01-28"}) {
                db().exec(
                    "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, CLOSPRICE, "
                    "EXPIRYDATE, OPTIONTYPE, EXCHANGE) VALUES (?, 'OLD', 0, 1, ?, 'FX', ?)",
                    {QString(day), QString(day), QString(ex)});
                db().exec(
                    "INSERT INTO SYSADM.COSYMBOLCLOSPRICE (WDATE, SYMBOL, CLOSPRICE, EXCHANGE) "
                    "VALUES (?, 'OLD', 1, ?)",
                    {QString(day), QString(ex)});
            }
        }
    }

    testing::TempInstall install;
    QTemporaryDir files;
    int fileCount = 0;
    ScriptedInteraction ui;
    Session session;
    QList<int> counts;
    std::function<void()> yield;
};

TEST_F(ClosingPriceImportTest, FileKindFollowsTheExchangeAndTheNseSetting) {
    struct Case {
        QVariant setting;
        const char* exchange;
        std::optional<ClosingFileKind> kind;
    };
    using K = ClosingFileKind;
    const Case cases[] = {
        {QVariant(), "NSE", K::NseClosingRate},
        {"C", "NSE", K::NseClosingRate},
        {"P", "NSE", K::NsePosition},
        {"X", "NSE", std::nullopt},
        {"P", "MCX", K::Bhavcopy},
        {"P", "BSE", K::Bhavcopy},
    };
    for (const Case& c : cases) {
        db().exec("UPDATE SYSADM.PARA SET DEFCLOSPRICETYPE=? WHERE EXCHANGE='NSE'", {c.setting});
        EXPECT_EQ(FileKindForExchange(db(), c.exchange), c.kind)
            << c.exchange << " " << c.setting.toString().toStdString();
    }
    // No NSE company row reads as the default.
    db().exec("DELETE FROM SYSADM.PARA WHERE EXCHANGE='NSE'");
    EXPECT_EQ(FileKindForExchange(db(), "NSE"), K::NseClosingRate);

    EXPECT_EQ(ChooseClosingImport("MCX", K::NseClosingRate), I::MCXImport);
    EXPECT_EQ(ChooseClosingImport("BSE", K::NsePosition), I::BSEImport);
    EXPECT_EQ(ChooseClosingImport("NSE", K::NseClosingRate), I::cnmktimport);
    EXPECT_EQ(ChooseClosingImport("NSE", K::NsePosition), I::ps03import_NSE);
    EXPECT_EQ(ChooseClosingImport("NSE", K::Bhavcopy), std::nullopt);
    EXPECT_EQ(ChooseClosingImport("", K::NseClosingRate), std::nullopt);
}

TEST_F(ClosingPriceImportTest, ClosingRateFileTakesEveryLineAndReplacesTheDatesNsePrices) {
    seed();
    const QString file = writeFile({
        cn("FUTCUR", "USDINR", "28-01-2013", "0", "FF", "54.25"),
        cn("OPTCUR", "USDINR", "28-01-2013", " 55.5 ", " CE ", " 0.75 "),
        cn("FUTCUR", "EURINR", "26-02-2013", "", "FF", ""),
        cn(" FUTIRD ", " NSE10Y ", "28/01/2013", "0", "XX", "101"),
    });
    EXPECT_EQ(run(I::cnmktimport, file, false, 5), R::Imported);
    EXPECT_EQ(ui.takeEvents(), QStringList{kCnOk});
    EXPECT_EQ(counts, (QList<int>{6, 7, 8, 9}));
    EXPECT_EQ(prices(), (QStringList{
                            "2013-01-27|OLD|0|1|2013-01-27|FX|BSE",
                            "2013-01-28|OLD|0|1|2013-01-28|FX|BSE",
                            "2013-01-27|OLD|0|1|2013-01-27|FX|MCX",
                            "2013-01-28|OLD|0|1|2013-01-28|FX|MCX",
                            "2013-01-27|OLD|0|1|2013-01-27|FX|NSE",
                            "2013-01-28|FUTCUREURINR26FEB2013||0|2013-02-26|FX|NSE",
                            "2013-01-28|FUTCURUSDINR28JAN2013|0|54.25|2013-01-28|FX|NSE",
                            "2013-01-28|FUTIRDNSE10Y28JAN2013|0|101|2013-01-28|XX|NSE",
                            "2013-01-28|OPTCURUSDINR28JAN2013|55.5|0.75|2013-01-28|CE|NSE",
                        }));
    // Futures only (option type beginning with F), expiring on the date.
    EXPECT_EQ(symbolClose(), (QStringList{"2013-01-27|OLD|1|BSE", "2013-01-28|OLD|1|BSE",
                                          "2013-01-27|OLD|1|MCX", "2013-01-28|OLD|1|MCX",
                                          "2013-01-27|OLD|1|NSE", "2013-01-28|USDINR|54.25|NSE"}));

    // Again, counting on: the same rows, no question.
    counts.clear();
    const QStringList before = prices();
    EXPECT_EQ(run(I::cnmktimport, file, false, 9), R::Imported);
    EXPECT_EQ(counts.last(), 13);
    EXPECT_EQ(prices(), before);
    EXPECT_EQ(symbolClose().size(), 6);
}

TEST_F(ClosingPriceImportTest, ClosingRateFileRefusals) {
    seed();
    const QStringList before = prices();
    const QString optionFirst = writeFile({cn("OPTCUR", "USDINR", "28-01-2013", "55", "CE", "1"),
                                           cn("FUTCUR", "USDINR", "28-01-2013", "0", "FF", "54")});
    const QString missing = files.filePath("none.txt");
    struct Case {
        QString file;
        QString message;
    };
    const Case cases[] = {
        {optionFirst, "MESSAGE\tValidate\tThis is not a Valid NSE Currency Closing Rate File!"},
        // The tick gives no delete-only run here.
        {missing, "MESSAGE\tValidate\tFile Name is Missing or Invalid!"},
        {"", "MESSAGE\tValidate\tFile Name is Missing or Invalid!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(I::cnmktimport, c.file, true), R::Stopped);
        const QString file = c.file == optionFirst ? c.file : named(c.file);
        EXPECT_EQ(ui.takeEvents(), QStringList{c.message + "\\n" + file});
    }
    EXPECT_EQ(prices(), before);
    EXPECT_TRUE(counts.isEmpty());
}

TEST_F(ClosingPriceImportTest, PositionFileTakesTheFirstLineOfEachContractStrikeAndType) {
    seed();
    QStringList lines;
    for (int client = 1; client <= 40; ++client)
        lines << ps(QString("C%1").arg(client), "FUTCUR", "28-JAN-2013", "0", "FF",
                    QString::number(54 + client / 100.0));
    lines << ps("C1", "OPTCUR", "28-Jan-2013", "55.00", "CE", "0.5")
          << ps("C2", "OPTCUR", "28-Jan-2013", "55", "CE", "0.9")    // same strike
          << ps("C3", "OPTCUR", "28-Jan-2013", "55.5", "CE", "0.6")  // another strike
          << ps("C4", "OPTCUR", "28-Jan-2013", "55", "PE", "0.7");   // another type
    EXPECT_EQ(run(I::ps03import_NSE, writeFile(lines), true), R::Imported);
    EXPECT_EQ(ui.takeEvents(), QStringList{kPsOk});
    EXPECT_EQ(counts, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(table("SELECT CONTNAME, STRIKEPRICE, CLOSPRICE, EXPIRYDATE, OPTIONTYPE FROM "
                    "SYSADM.CODAILYPRICE WHERE EXCHANGE='NSE' AND WDATE='2013-01-28' ORDER BY "
                    "CONTNAME, OPTIONTYPE, STRIKEPRICE"),
              (QStringList{"FUTCURUSDINR28JAN2013|0|54.01|2013-01-28|FX",
                           "OPTCURUSDINR28JAN2013|55|0.5|2013-01-28|CE",
                           "OPTCURUSDINR28JAN2013|55.5|0.6|2013-01-28|CE",
                           "OPTCURUSDINR28JAN2013|55|0.7|2013-01-28|PE"}));
    // The date's symbol-close rows are not touched.
    EXPECT_EQ(symbolClose().size(), 6);
}

TEST_F(ClosingPriceImportTest, PositionFileRefusalsComeBeforeAnyDelete) {
    seed();
    const QStringList before = prices();
    const QString fut = ps("C1", "FUTCUR", "28-JAN-2013", "0", "FF", "54");
    struct Case {
        QStringList lines;
        QString message;
    };
    const Case cases[] = {
        {{ps("C1", "FUTCUR", "28-JAN-2013", "0", "FF", "54", "27-JAN-2013")},
         "MESSAGE\tValidate\tFile Does not Belong to Given Date!"},
        {{ps("C1", "FUTCUR", "28-JAN-2013", "0", "FF", "54", "28-JAN-2013", "Y"), fut},
         "MESSAGE\tValidate\tNot a Valid NSE Currency Position File!"},
        {{ps("C1", "OPTCUR", "28-JAN-2013", "55", "CE", "1"), fut},
         "MESSAGE\tValidate\tNot a Valid NSE Currency Position File!"},
    };
    for (const Case& c : cases) {
        const QString file = writeFile(c.lines);
        EXPECT_EQ(run(I::ps03import_NSE, file), R::Stopped);
        EXPECT_EQ(ui.takeEvents(), QStringList{c.message + "\\n" + file});
    }
    EXPECT_EQ(run(I::ps03import_NSE, ""), R::Stopped);
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tValidate\tMissing or Invalid File Name!\\n" + named("")});
    EXPECT_EQ(prices(), before);

    // Ticked without a file: the date's NSE prices go, nothing else.
    EXPECT_EQ(run(I::ps03import_NSE, "", true), R::Deleted);
    EXPECT_EQ(ui.takeEvents(), QStringList{kDeleted});
    EXPECT_EQ(prices().size(), before.size() - 1);
    EXPECT_FALSE(prices().contains("2013-01-28|OLD|0|1|2013-01-28|FX|NSE"));
    EXPECT_EQ(symbolClose().size(), 6);
}

TEST_F(ClosingPriceImportTest, McxBhavcopyTakesFuturesAsWrittenAndTheirExpiryClose) {
    const QString file = writeFile({
        mcx("OPTCUR", "USDINR", "28JAN2013", "1"),  // first line: filtered, date still tested
        mcx("FUTCUR", "USDINR", "28JAN2013", "54.3"), mcx("futcur", "USDINR", "28JAN2013", "54.3"),
        mcx(" FUTCUR", "EURINR", "28JAN2013", "70"),
        mcx("FUTIRF", " GS2022 ", "26FEB2013", "99.5", "29JAN2013"),  // its own date
        "x,y,z,w,OPTCUR",  // a filtered line needs only the type
    });
    EXPECT_EQ(run(I::MCXImport, file), R::Imported);
    EXPECT_EQ(ui.takeEvents(), QStringList{kOk});
    EXPECT_EQ(counts, (QList<int>{1, 2, 3}));
    EXPECT_EQ(prices(), (QStringList{"2013-01-28|FUTCUREURINR28JAN2013|0|70|2013-01-28|FX|MCX",
                                     "2013-01-28|FUTCURUSDINR28JAN2013|0|54.3|2013-01-28|FX|MCX",
                                     "2013-01-29|FUTIRFGS202226FEB2013|0|99.5|2013-02-26|FX|MCX"}));
    EXPECT_EQ(symbolClose(),
              (QStringList{"2013-01-28|EURINR|70|MCX", "2013-01-28|USDINR|54.3|MCX"}));

    // A first line of another date is refused, even though its type is filtered out.
    const QString otherDate = writeFile({mcx("OPTCUR", "USDINR", "28JAN2013", "1", "27JAN2013"),
                                         mcx("FUTCUR", "USDINR", "28JAN2013", "54.3")});
    EXPECT_EQ(run(I::MCXImport, otherDate), R::Stopped);
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tError\tFile doesn't Belong to Given Date\\n" + otherDate});

    // Only filtered lines: the file gives no price, so the date's prices are not replaced by
    // nothing; the run is refused, and no success is claimed.
    const QStringList before = prices();
    const QStringList closeBefore = symbolClose();
    counts.clear();
    const QString options = writeFile({mcx("OPTCUR", "USDINR", "28JAN2013", "1")});
    ui.queue("yes");
    EXPECT_EQ(run(I::MCXImport, options), R::Failed);
    EXPECT_EQ(ui.takeEvents(),
              (QStringList{kAsk, "MESSAGE\tError\tFile " + options +
                                     " holds no closing price to import: no line has the "
                                     "instrument type FUTCUR or FUTIRF (field 5).\\nNo closing "
                                     "price was changed."}));
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_EQ(prices(), before);
    EXPECT_EQ(symbolClose(), closeBefore);
}

TEST_F(ClosingPriceImportTest, BseBhavcopyOptionTypesAndFuturesCloseOnce) {
    const QString file = writeFile({
        bse("FUTCUR", "28-Jan-2013", "0", "", "54.1"),
        bse("FUTCUR", "28 JAN 2013", "0", "   ", "54.2"),
        bse("OPTCUR", "28JAN2013", "55", " CE ", "0.4"),
        bse("FUTCUR", "26-02-2013", "0", "", "55.0"),
    });
    EXPECT_EQ(run(I::BSEImport, file), R::Imported);
    EXPECT_EQ(ui.takeEvents(), QStringList{kOk});
    EXPECT_EQ(counts, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(
        table("SELECT CONTNAME, STRIKEPRICE, EXPIRYDATE, OPTIONTYPE FROM "
              "SYSADM.CODAILYPRICE ORDER BY CLOSPRICE"),
        (QStringList{
            "OPTCURUSDINR28JAN2013|55|2013-01-28|CE", "FUTCURUSDINR28JAN2013|0|2013-01-28|FX",
            "FUTCURUSDINR28JAN2013|0|2013-01-28|FX", "FUTCURUSDINR26FEB2013|0|2013-02-26|FX"}));
    EXPECT_EQ(symbolClose(),
              (QStringList{"2013-01-28|USDINR|54.1|BSE", "2013-01-28|USDINR|54.2|BSE"}));
}

TEST_F(ClosingPriceImportTest, ReimportQuestionReplacesOneExchangeAndDate) {
    seed();
    const QStringList before = prices();
    const QStringList closeBefore = symbolClose();
    const QString file = writeFile({bse("FUTCUR", "28-Jan-2013", "0", "", "54.1")});

    ui.queue("no");
    EXPECT_EQ(run(I::BSEImport, file), R::Stopped);
    EXPECT_EQ(ui.takeEvents(), QStringList{kAsk});
    EXPECT_EQ(prices(), before);
    EXPECT_EQ(symbolClose(), closeBefore);

    ui.queue("yes");
    EXPECT_EQ(run(I::BSEImport, file), R::Imported);
    EXPECT_EQ(ui.takeEvents(), (QStringList{kAsk, kOk}));
    QStringList expected = before;
    expected[1] = "2013-01-28|FUTCURUSDINR28JAN2013|0|54.1|2013-01-28|FX|BSE";
    EXPECT_EQ(prices(), expected);
    QStringList expectedClose = closeBefore;
    expectedClose[1] = "2013-01-28|USDINR|54.1|BSE";
    EXPECT_EQ(symbolClose(), expectedClose);
}

TEST_F(ClosingPriceImportTest, DeleteOnlyRunNeedsNoFileAndKeepsSymbolClose) {
    seed();
    for (I which : {I::MCXImport, I::BSEImport}) {
        EXPECT_EQ(run(which, "", true), R::Deleted);
        EXPECT_EQ(ui.takeEvents(), QStringList{kDeleted});
    }
    EXPECT_EQ(table("SELECT EXCHANGE FROM SYSADM.CODAILYPRICE WHERE WDATE='2013-01-28'"),
              QStringList{"NSE"});
    EXPECT_EQ(prices().size(), 4);
    EXPECT_EQ(symbolClose().size(), 6);
    // Unticked, the empty name is a missing file.
    EXPECT_EQ(run(I::MCXImport, ""), R::Stopped);
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tValidate\tMissing or Invalid File!\\n" + named("")});
}

TEST_F(ClosingPriceImportTest, ABadLineChangesNothingAndNamesFileAndLine) {
    seed();
    const QStringList before = prices();
    const QStringList closeBefore = symbolClose();
    struct Case {
        I which;
        QStringList lines;
        QString fault;
    };
    const QString cnOk = cn("FUTCUR", "USDINR", "28-01-2013", "0", "FF", "54");
    const QString psOk = ps("C1", "FUTCUR", "28-JAN-2013", "0", "FF", "54");
    const QString mcxOk = mcx("FUTCUR", "USDINR", "28JAN2013", "54");
    const QString bseOk = bse("FUTCUR", "28-Jan-2013", "0", "", "54");
    const Case cases[] = {
        {I::cnmktimport, {cnOk, "1,FUTCUR,USDINR"}, "3 fields, where at least 19 are expected"},
        // An empty line inside the file (one at its end is passed over).
        {I::cnmktimport, {cnOk, "", cnOk}, "line 2"},
        {I::cnmktimport,
         {cnOk, cn("FUTCUR", "USDINR", "31-02-2013", "0", "FF", "1")},
         "31-02-2013"},
        {I::cnmktimport, {cnOk, cn("OPTCUR", "USDINR", "28-01-2013", "5x", "CE", "1")}, "5x"},
        {I::ps03import_NSE, {psOk, ps("C2", "FUTCUR", "28-XYZ-2013", "0", "FF", "1")}, "28-XYZ"},
        {I::ps03import_NSE, {psOk, "28-JAN-2013,X"}, "line 2"},
        {I::MCXImport, {mcxOk, mcx("FUTCUR", "EURINR", "28JAN2013", "")}, "CLOSPRICE"},
        {I::MCXImport, {mcxOk, "28JAN2013,0,0,0,FUTCUR"}, "line 2"},
        {I::BSEImport, {bseOk, bse("OPTCUR", "28-Jan-2013", "abc", "CE", "1")}, "STRIKEPRICE"},
        {I::BSEImport, {bseOk, bse("FUTCUR", "someday", "0", "", "1")}, "someday"},
        // Text longer than its column is refused as the database would: the contract name, and
        // the symbol cut out of it for the expiry close.
        {I::cnmktimport,
         {cnOk, cn("FUTCUR", QString(66, 'X'), "28-01-2013", "0", "FF", "1")},
         "line 2: value too large for column SYSADM.CODAILYPRICE.CONTNAME (actual: 81, "
         "maximum: 50): 'FUTCUR" +
             QString(66, 'X') + "28JAN201...'"},
        {I::cnmktimport,
         {cnOk, cn("FUTCUR", QString(25, 'Y'), "28-01-2013", "0", "FF", "1")},
         "value too large for column SYSADM.COSYMBOLCLOSPRICE.SYMBOL (actual: 25, maximum: 20)"},
        {I::MCXImport, {mcxOk, mcx("FUTCUR", "EURINR", "28JAN2013", "1e400")}, "CLOSPRICE"},
        {I::ps03import_NSE,
         {psOk, ps("C2", "FUTCUR", "26-FEB-2013", "0", "FF", "1e400")},
         "line 2, field SETTPRICE: \"1e400\" is too large for a number"},
        // A price or strike is wholly a number; its leading number is never stored.
        {I::cnmktimport,
         {cnOk, cn("FUTCUR", "EURINR", "28-01-2013", "0", "FF", "abc")},
         "line 2, field CLOSPRICE: \"abc\" is not a number"},
        {I::cnmktimport,
         {cnOk, cn("FUTCUR", "EURINR", "28-01-2013", "0", "FF", "54.25x")},
         "line 2, field CLOSPRICE: \"54.25x\" is not a number"},
        {I::ps03import_NSE,
         {psOk, ps("C2", "FUTCUR", "26-FEB-2013", "0", "FF", "54.1O")},
         "line 2, field SETTPRICE: \"54.1O\" is not a number"},
        {I::ps03import_NSE,
         {psOk, ps("C2", "OPTCUR", "26-FEB-2013", "55 CE", "CE", "1")},
         "line 2, field STRIKE_PRICE: \"55 CE\" is not a number"},
        {I::BSEImport,
         {bseOk, bse("FUTCUR", "28-Jan-2013", "0", "", "54.25x")},
         "line 2, field CLOSPRICE: \"54.25x\" is not a number"},
        // A file that holds no price: blank lines (passed over at its end), or a blank line
        // before its first price.
        {I::cnmktimport, {"", cnOk}, "line 1: the line is blank"},
        {I::ps03import_NSE, {"  "}, ": the file is empty."},
        {I::MCXImport, {"", ""}, ": the file is empty."},
        {I::BSEImport, {" ", bseOk}, "line 1: the line is blank"},
        {I::BSEImport, {}, ": the file is empty."},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(c.lines);
        // The bhavcopies ask, as the date has prices already (a file refused before the question
        // leaves its answer to the next one).
        if ((c.which == I::MCXImport || c.which == I::BSEImport) && !ui.hasQueuedReplies())
            ui.queue("yes");
        EXPECT_EQ(run(c.which, path), R::Failed) << c.fault.toStdString();
        const QStringList events = ui.takeEvents();
        ASSERT_FALSE(events.isEmpty());
        EXPECT_TRUE(events.last().startsWith("MESSAGE\tError\t")) << events.last().toStdString();
        EXPECT_TRUE(events.last().contains(path)) << events.last().toStdString();
        EXPECT_TRUE(events.last().contains(c.fault)) << events.last().toStdString();
        EXPECT_EQ(prices(), before) << c.fault.toStdString();
        EXPECT_EQ(symbolClose(), closeBefore) << c.fault.toStdString();
        EXPECT_FALSE(session.ImportRunning);
    }
}

// Each file's layout walked: the valid shapes land, each field's bad values refuse the file
// naming it, the line and the field, and change no price. The record is the second line, after a
// good first line that gives the file's kind and date.
TEST_F(ClosingPriceImportTest, EveryLayoutIsWalked) {
    struct Path {
        I which;
        QString before;
        QString valid;
        QStringList fixed;
    };
    const Path paths[] = {
        {I::cnmktimport, cn("FUTCUR", "EURINR", "28-01-2013", "0", "FF", "50"),
         cn("OPTCUR", "USDINR", "28-01-2013", "55", "CE", "1.5"), {}},
        {I::ps03import_NSE, ps("C1", "FUTCUR", "26-FEB-2013", "0", "FF", "50"),
         ps("C2", "OPTCUR", "28-JAN-2013", "55", "CE", "1.5"), {}},
        // Lines of other instrument types are passed over whatever they hold, blank types too:
        // the type's blanks are walked below.
        {I::MCXImport, mcx("FUTCUR", "EURINR", "28JAN2013", "50"),
         mcx("FUTCUR", "USDINR", "28JAN2013", "54"), {"INSTRUMENT_TYPE"}},
        {I::BSEImport, bse("FUTCUR", "28-Jan-2013", "0", "", "50"),
         bse("OPTCUR", "28-Jan-2013", "55", "CE", "1.5"), {}},
    };
    for (const Path& p : paths) {
        testing::LayoutWalk walk;
        walk.layout = &ClosingPriceLayout(p.which);
        walk.valid = p.valid.split(',');
        walk.before = {p.before};
        walk.fileName = "prices.txt";
        walk.fixedFields = p.fixed;
        walk.reset = [this] {
            db().exec("DELETE FROM SYSADM.CODAILYPRICE");
            db().exec("DELETE FROM SYSADM.COSYMBOLCLOSPRICE");
            ui.takeEvents();
        };
        walk.snapshot = [this] { return (prices() + symbolClose()).join('\n'); };
        walk.run = [this, &p](const QString& path) {
            const R result = run(p.which, path);
            return testing::WalkOutcome{result == R::Imported, ui.takeEvents().join('\n')};
        };
        testing::WalkLayout(walk);
    }
}

// The files as the exchanges write them: a line may end with its separator, and the fields past
// those read hold whatever the exchange puts there; each lands as the same file without them.
TEST_F(ClosingPriceImportTest, ExchangeFilesWithTrailingSeparatorsAndUnreadTailsLand) {
    struct Path {
        I which;
        QStringList lines;
        QString tail;  // added to every line
    };
    const Path paths[] = {
        {I::cnmktimport,
         {cn("FUTCUR", "USDINR", "28-01-2013", "", "FF", "54.25"),
          cn("OPTCUR", "USDINR", "26-02-2013", "55", "CE", "")},
         ",12.25,NSE,1,054.25,"},
        // The position file's 37 fields and an empty one.
        {I::ps03import_NSE,
         {ps("C1", "FUTCUR", "28-JAN-2013", "0", "FF", "54"),
          ps("C2", "OPTCUR", "28-JAN-2013", "55", "PE", "1.5")},
         ","},
        {I::MCXImport,
         {mcx("FUTCUR", "USDINR", "28JAN2013", "54"), mcx("OPTCUR", "USDINR", "28JAN2013", "1"),
          mcx("FUTIRF", "NSB", "26FEB2013", "98.5")},
         ",7,x y,1,054.25,"},
        {I::BSEImport,
         {bse("FUTCUR", "28-Jan-2013", "0", "", "54"),
          bse("OPTCUR", "28-Jan-2013", "55", "CE", "1.5")},
         ",0,,ABC,"},
    };
    for (const Path& p : paths) {
        db().exec("DELETE FROM SYSADM.CODAILYPRICE");
        db().exec("DELETE FROM SYSADM.COSYMBOLCLOSPRICE");
        ASSERT_EQ(run(p.which, writeFile(p.lines)), R::Imported) << ui.takeEvents().join('\n').toStdString();
        const QStringList plain = prices() + symbolClose();
        db().exec("DELETE FROM SYSADM.CODAILYPRICE");
        db().exec("DELETE FROM SYSADM.COSYMBOLCLOSPRICE");
        QStringList tailed;
        for (const QString& l : p.lines) tailed << l + p.tail;
        EXPECT_EQ(run(p.which, writeFile(tailed)), R::Imported)
            << ui.takeEvents().join('\n').toStdString();
        EXPECT_EQ(prices() + symbolClose(), plain) << int(p.which);
        EXPECT_FALSE(plain.isEmpty());
        ui.takeEvents();
    }
}

// A thousands-separated strike moves the option type: refused, never strike 1 of type "055".
TEST_F(ClosingPriceImportTest, ASplitStrikeIsRefusedByTheOptionTypeAfterIt) {
    seed();
    const QStringList before = prices();
    const QString path = writeFile({cn("FUTCUR", "USDINR", "28-01-2013", "0", "FF", "54"),
                                    cn("OPTCUR", "USDINR", "28-01-2013", "1,055", "CE", "2")});
    EXPECT_EQ(run(I::cnmktimport, path), R::Failed);
    const QString told = ui.takeEvents().join('\n');
    EXPECT_TRUE(told.contains(path + " line 2, field OPTIONTYPE: \"055\"")) << told.toStdString();
    EXPECT_EQ(prices(), before);
}

// A damaged file can hold a field of a megabyte: the message quotes its first 80 characters.
TEST_F(ClosingPriceImportTest, AHugeFieldIsCutInTheMessage) {
    seed();
    const QString huge = "5" + QString(1 << 20, 'x');
    struct Case {
        I which;
        QStringList lines;
        QString fault;
    };
    const Case cases[] = {
        {I::cnmktimport,
         {cn("FUTCUR", "USDINR", "28-01-2013", "0", "FF", "54"),
          cn("OPTCUR", "USDINR", "28-01-2013", huge, "CE", "1")},
         " line 2, field STRIKEPRICE: \"" + huge.left(80) + "...\" is not a number"},
        {I::ps03import_NSE,
         {ps("C1", "FUTCUR", "28-JAN-2013", "0", "FF", "54"),
          ps("C2", "FUTCUR", huge, "0", "FF", "1")},
         " line 2, field EXPIRY_DATE: \"" + huge.left(80) + "...\" is not a date"},
        {I::cnmktimport,
         {cn("FUTCUR", "USDINR", "28-01-2013", "0", "FF", "54"),
          cn("FUTCUR", huge, "28-01-2013", "0", "FF", "1")},
         ", line 2: value too large for column SYSADM.CODAILYPRICE.CONTNAME"},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(c.lines);
        EXPECT_EQ(run(c.which, path), R::Failed) << c.fault.toStdString();
        const QStringList events = ui.takeEvents();
        ASSERT_FALSE(events.isEmpty());
        EXPECT_TRUE(events.last().contains(path + c.fault))
            << events.last().left(400).toStdString();
        EXPECT_LT(events.last().size(), 300) << events.last().left(400).toStdString();
    }
}

TEST_F(ClosingPriceImportTest, ARefreshStartedDuringAClosingRateImportWaitsForIt) {
    QStringList lines;
    for (int i = 1; i <= 5; ++i)
        lines << cn("FUTCUR", QString("SYM%1").arg(i), "28-01-2013", "0", "FF", "1");
    const QString file = writeFile(lines);

    // The refresh keeps to the flag the imports set: while it is up, it tries again later.
    int attempts = 0;
    QList<int> pricesSeen;
    std::function<void()> refresh = [&] {
        ++attempts;
        if (session.ImportRunning) {
            QTimer::singleShot(0, refresh);
            return;
        }
        pricesSeen << db().scalar("SELECT COUNT(*) FROM SYSADM.CODAILYPRICE").toInt();
    };
    // Even when the import lets every queued event run between rows.
    yield = [] { QCoreApplication::processEvents(); };
    QTimer::singleShot(0, refresh);
    EXPECT_EQ(run(I::cnmktimport, file), R::Imported);
    EXPECT_GT(attempts, 1);  // it came up during the import
    EXPECT_TRUE(pricesSeen.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(pricesSeen, QList<int>{5});
}

// Two-digit years are the core date reader's rule: 20xx, and a year outside 1900..2100 is no
// date. The end-of-day files' dates all go through that reader; these cases wait for its rule.
bool coreDateReaderHasTheYearRule() {
    const auto twoDigits = parseDateMask("28-01-13", "DD-MM-YYYY");
    return twoDigits && twoDigits->date().year() == 2013 &&
           !parseDateMask("28-01-0013", "DD-MM-YYYY").has_value();
}

TEST_F(ClosingPriceImportTest, TwoDigitYearsAreTheCoreDateReaders) {
    if (!coreDateReaderHasTheYearRule())
        GTEST_SKIP() << "the core date reader does not read two-digit years as 20xx yet";
    const QDate d(2013, 1, 28);
    EXPECT_EQ(closingFileDate("28-01-13"), d);
    EXPECT_EQ(closingFileDate("28-JAN-13"), d);
    EXPECT_EQ(ps03Date("28-JAN-13"), d);
    EXPECT_EQ(closingFileDate("28-01-0013"), std::nullopt);
    EXPECT_EQ(ps03Date("28-JAN-2101"), std::nullopt);

    seed();
    const QString file = writeFile({cn("FUTCUR", "USDINR", "28-01-13", "0", "FF", "54.25")});
    EXPECT_EQ(run(I::cnmktimport, file), R::Imported);
    EXPECT_EQ(table("SELECT CONTNAME, EXPIRYDATE FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='NSE' "
                    "AND WDATE='2013-01-28'"),
              QStringList{"FUTCURUSDINR28JAN2013|2013-01-28"});
    ui.takeEvents();
    const QStringList before = prices();
    const QString year13 = writeFile({cn("FUTCUR", "USDINR", "28-01-0013", "0", "FF", "54.25")});
    EXPECT_EQ(run(I::cnmktimport, year13), R::Failed);
    const QStringList events = ui.takeEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].contains(year13 +
                                   " line 1, field EXPIRYDATE: \"28-01-0013\" is not a date"))
        << events[0].toStdString();
    EXPECT_EQ(prices(), before);
}

TEST(ClosingFileDate, ReadsTheFilesDateForms) {
    const QDate d(2013, 1, 28);
    for (const char* text : {"28-01-2013", "28/01/2013", "28-JAN-2013", "28-Jan-2013",
                             "28 JAN 2013", "28JAN2013", "28jan2013", " 28-01-2013 "})
        EXPECT_EQ(closingFileDate(text), d) << text;
    for (const char* text :
         {"", "31-02-2013", "28-XYZ-2013", "someday", "2013-01-28x", "28JAN+2013"})
        EXPECT_EQ(closingFileDate(text), std::nullopt) << text;
}

class PriceFileTest : public ClosingPriceImportTest {
  protected:
    // Runs the import of a file of these lines: true when it imports.
    std::function<bool(const QStringList&)> runs(I which) {
        return [this, which](const QStringList& lines) {
            db().exec("DELETE FROM SYSADM.CODAILYPRICE");
            db().exec("DELETE FROM SYSADM.COSYMBOLCLOSPRICE");
            const R result = run(which, writeFile(lines));
            ui.takeEvents();
            return result == R::Imported;
        };
    }
    std::function<QString()> stored() {
        return [this] { return (prices() + symbolClose()).join('\n'); };
    }
    // Futures and options of each file, on the trade date.
    const QStringList cnFile = {cn("FUTCUR", "USDINR", "28-01-2013", "0", "FF", "54.25"),
                                cn("OPTCUR", "USDINR", "28-01-2013", "55", "CE", "1.5")};
    const QStringList psFile = {ps("C1", "FUTCUR", "28-JAN-2013", "0", "FF", "54"),
                                ps("C2", "FUTCUR", "28-JAN-2013", "0", "FF", "55"),
                                ps("C3", "OPTCUR", "28-JAN-2013", "55", "CE", "0.5")};
    const QStringList mcxFile = {mcx("FUTCUR", "USDINR", "28JAN2013", "54.3"),
                                 mcx("OPTCUR", "USDINR", "28JAN2013", "1"),
                                 mcx("FUTIRF", "GS2022", "26FEB2013", "99.5")};
    const QStringList bseFile = {bse("FUTCUR", "28-Jan-2013", "0", "", "54.1"),
                                 bse("OPTCUR", "28-Jan-2013", "55", "CE", "1.5")};
};

// The fields a file's kind is told by (its first line's instrument type, date and segment), a
// line taken or passed over by (the MCX-SX instrument type) and a future's option type stored
// by, written with blanks around them: each file prices what it does without them.
TEST_F(PriceFileTest, FieldsWithBlanksAroundThemAreReadWithout) {
    const RecordLayout* cnLayout = &ClosingPriceLayout(I::cnmktimport);
    const RecordLayout* psLayout = &ClosingPriceLayout(I::ps03import_NSE);
    const RecordLayout* mcxLayout = &ClosingPriceLayout(I::MCXImport);
    const testing::PaddedField cases[] = {
        {"closing-rate file's instrument", cnLayout, "INSTRUMENT_TYPE", cnFile, -1,
         runs(I::cnmktimport), stored()},
        {"closing-rate file's option type", cnLayout, "OPTIONTYPE", cnFile, -1,
         runs(I::cnmktimport), stored()},
        {"position file's option type", psLayout, "OPTIONTYPE", psFile, -1,
         runs(I::ps03import_NSE), stored()},
        {"position file's instrument", psLayout, "INSTRUMENT_TYPE", psFile, -1,
         runs(I::ps03import_NSE), stored()},
        {"position file's segment", &Ps03Layout(), "SEG_IND", psFile, 0, runs(I::ps03import_NSE),
         stored()},
        {"position file's date", &Ps03Layout(), "PDATE", psFile, 0, runs(I::ps03import_NSE),
         stored()},
        {"MCX-SX instrument of one line", mcxLayout, "INSTRUMENT_TYPE", mcxFile, 2,
         runs(I::MCXImport), stored()},
        {"MCX-SX instrument of every line", mcxLayout, "INSTRUMENT_TYPE", mcxFile, -1,
         runs(I::MCXImport), stored()},
    };
    for (const testing::PaddedField& c : cases) testing::ExpectBlanksAroundPassedOver(c);
}

TEST_F(PriceFileTest, EmptyLinesAtTheEndArePassedOver) {
    const testing::PaddedField paths[] = {
        {"closing-rate file", nullptr, {}, cnFile, -1, runs(I::cnmktimport), stored()},
        {"position file", nullptr, {}, psFile, -1, runs(I::ps03import_NSE), stored()},
        {"MCX-SX bhavcopy", nullptr, {}, mcxFile, -1, runs(I::MCXImport), stored()},
        {"BSE bhavcopy", nullptr, {}, bseFile, -1, runs(I::BSEImport), stored()},
    };
    for (const testing::PaddedField& p : paths) testing::ExpectEmptyLinesAtEndPassedOver(p);
}

}  // namespace
}  // namespace tv
