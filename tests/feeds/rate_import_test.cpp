#include "rate_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <ios>
#include <stdexcept>
#include <utility>

#include "database.h"
#include "interaction.h"
#include "market_watch_staging.h"
#include "session.h"
#include "small_disk.h"
#include "temp_install.h"

namespace tv {
namespace {

// One market-watch record: the fields the imports read, the rest left empty.
struct Quote {
    QString time = "15:29:59";
    QString instrument = "FUTCUR";
    QString symbol = "USDINR";
    QString expiry = "26DEC2026";
    QString strike = "XX";
    QString type = "XX";
    QString ltp = "83.25";
    QString volume = "100";

    QByteArray line() const {
        QStringList f(37);
        f[0] = time;
        f[1] = instrument;
        f[2] = symbol;
        f[3] = expiry;
        f[4] = strike;
        f[5] = type;
        f[8] = volume;
        f[12] = ltp;
        return f.join(',').toLatin1() + "\r\n";
    }
};

Quote option(const QString& type, const QString& strike, const QString& ltp,
             const QString& volume = "10") {
    Quote q;
    q.instrument = "OPTCUR";
    q.type = type;
    q.strike = strike;
    q.ltp = ltp;
    q.volume = volume;
    return q;
}

const QByteArray kHeader = "TimeOfLogging,Instrument,Symbol,ExpiryDate,StrikePrice\r\n";

class RateImportTest : public ::testing::Test {
  protected:
    void SetUp() override { session.WorkingDate = "12-12-2026"; }

    QString writeLog(const QList<Quote>& quotes, const QByteArray& extra = {},
                     const QString& name = "MW12DEC2026.csv") {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kHeader);
        for (const Quote& q : quotes) f.write(q.line());
        f.write(extra);
        return path;
    }
    FeedContext context() { return FeedContext{db, ui, session, dir.filePath("work"), {}}; }
    RateImportScreen screen(bool check5, bool check7) {
        return RateImportScreen{[check5] { return check5; }, [check7] { return check7; },
                                [this](const QString& t) { text4 << t; },
                                [this](const QString& t) { label11 = t; }};
    }
    void price(const QString& date, const QString& contract, double strike, const QString& type,
               const QString& exchange, double closPrice) {
        db.exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE,"
            " CLOSPRICE) VALUES (?, ?, ?, ?, ?, ?)",
            {date, contract, strike, type, exchange, closPrice});
    }
    // Every price row as "date contract strike type exchange price volume", in key order.
    QStringList prices() {
        return testing::QueryRows(
            db,
            "SELECT WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE, CLOSPRICE, VOLTRADEDTODAY,"
            " EXPIRYDATE FROM SYSADM.CODAILYPRICE ORDER BY WDATE, EXCHANGE, CONTNAME, OPTIONTYPE,"
            " STRIKEPRICE",
            7);
    }
    QStringList messages() { return ui.messages(); }

    QTemporaryDir dir;
    testing::TempInstall install;
    Database& db = install.db();
    ScriptedInteraction ui;
    Session session;
    QStringList text4;
    QString label11;
};

TEST_F(RateImportTest, ControlFileIsWrittenAsTheLoaderReadsIt) {
    sqlfile_forate(context(), "C:\\rates\\mw 12DEC2026.csv");
    QFile f(QDir(dir.filePath("work")).filePath("imp_forate.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
    ASSERT_EQ(lines.size(), 46);  // 45 lines, each ended by CR LF
    EXPECT_EQ(lines.mid(0, 10),
              (QStringList{" options (rows=1000,silent=feedback)", " Load Data",
                           " INFILE 'C:\\\\rates\\\\mw 12DEC2026.csv'",
                           " INTO TABLE SYSADM.LOADER_CORATE TRUNCATE",
                           " WHEN (01:13)<>'TimeOfLogging'  and instrUment <> 'ASSET'  ",
                           " FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'",
                           " TRAILING NULLCOLS", " (TIMEOFLOGGING \"trim(:TIMEOFLOGGING)\",",
                           "  INSTRUMENT \"trim(:INSTRUMENT)\",", "  SYMBOL \"trim(:SYMBOL)\","}));
    EXPECT_EQ(lines.at(13), "  CALEVEL \"trim(:CALEVEL)\",");
    EXPECT_EQ(lines.at(19), "  LASTTRADEDPRICE \"trim(:LASTTRADEDPRICE)\",");
    EXPECT_EQ(lines.mid(42), (QStringList{"  CORPORATEACTION \"trim(:CORPORATEACTION)\",",
                                          "  CURRENTOI \"trim(:CURRENTOI)\"", " )", ""}));
}

TEST_F(RateImportTest, StagingSkipsHeaderAndAssetAndTrimsQuotedAndShortRecords) {
    Quote asset;
    asset.instrument = "ASSET";
    const QString file =
        writeLog({asset, Quote{}},
                 "\"9:15:00\", OPTCUR ,\"USD,INR\",26DEC2026,80,CE,x,y,5,1,2,3, 12.5 \r\n");
    RateImport_NewUSE(context(), session.WorkingDate, file);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    Rows q = db.query(
        "SELECT TIMEOFLOGGING, INSTRUMENT, SYMBOL, CALEVEL, LASTTRADEDPRICE, CURRENTOI"
        " FROM SYSADM.LOADER_CORATE ORDER BY ROWID");
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(),
                            q.value(1).toString(),
                            q.value(2).toString(),
                            q.value(3).toString(),
                            q.value(4).toString(),
                            q.value(5).isNull() ? "-" : q.value(5).toString()}
                    .join('|');
    EXPECT_EQ(rows,
              (QStringList{"15:29:59|FUTCUR|USDINR||83.25|-", "9:15:00|OPTCUR|USD,INR|x|12.5|-"}));
}

// The main path on two logging times: the later by the clock is the snapshot, a future's "XX"
// reads strike 0 and type FX, every price is written under NSE and MCX, a contract logged at 0
// keeps its earlier price, and a second run leaves one row per key.
TEST_F(RateImportTest, NseImportWritesTheLatestSnapshotOncePerKey) {
    price("2026-12-11", "FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 82.0);  // the day before
    price("2026-12-12", "FUTCUREURINR26DEC2026", 0, "FX", "NSE", 90.5);  // earlier today
    price("2026-12-12", "FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 83.0);
    Quote early;
    early.time = "9:15:00";  // later than 15:29:59 as text, earlier as a time
    early.ltp = "70";
    Quote eur;
    eur.symbol = "EURINR";
    eur.ltp = "0";
    Quote gbp;
    gbp.symbol = "GBPINR";
    gbp.ltp = "105.1234";
    gbp.volume = "";
    const QString file = writeLog({early, Quote{}, eur, gbp});
    for (int run = 0; run < 2; ++run) {
        RateImport_New(context(), session.WorkingDate, file, screen(false, false));
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
    EXPECT_EQ(prices(), (QStringList{
                            "2026-12-11 FUTCURUSDINR26DEC2026 0 FX NSE 82 -",
                            "2026-12-12 FUTCURGBPINR26DEC2026 0 FX MCX 105.1234 -",
                            "2026-12-12 FUTCURUSDINR26DEC2026 0 FX MCX 83.25 100",
                            "2026-12-12 FUTCUREURINR26DEC2026 0 FX NSE 90.5 -",
                            "2026-12-12 FUTCURGBPINR26DEC2026 0 FX NSE 105.1234 -",
                            "2026-12-12 FUTCURUSDINR26DEC2026 0 FX NSE 83.25 100",
                        }));
    EXPECT_EQ(db.scalar("SELECT EXPIRYDATE FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='MCX' AND "
                        "CONTNAME='FUTCURUSDINR26DEC2026'")
                  .toString(),
              "2026-12-26");
    EXPECT_EQ(text4, (QStringList{"", "", "", ""}));
    EXPECT_EQ(label11, "Idle");

    // A log with only its header changes no price and still ends the import as done.
    const QStringList before = prices();
    label11.clear();
    RateImport_New(context(), session.WorkingDate, writeLog({}), screen(false, false));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(prices(), before);
    EXPECT_EQ(label11, "Idle");
}

// A working folder whose disk fills up while the log loads: the prices are written all the same,
// and the operator is told which loader's log could not be written, where, and the disk's room.
TEST_F(RateImportTest, ALogTheFullWorkingFolderCannotTakeIsNamedAndThePricesStand) {
    QTemporaryDir mountPoint;
    testing::TinyDisk disk(mountPoint.path(), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "no disk of its own: " << disk.error().toStdString();
    const QString work = QDir(mountPoint.path()).filePath("work");
    const QString file = writeLog(QList<Quote>(1200));  // a commit of the loader's in between
    bool filled = false;
    auto fillDisk = [&] {
        if (std::exchange(filled, true)) return;
        ASSERT_TRUE(disk.fill());
    };
    RateImport_New(FeedContext{db, ui, session, work, {}, fillDisk}, session.WorkingDate, file,
                   screen(false, false));
    ASSERT_TRUE(filled);
    EXPECT_TRUE(prices().contains("2026-12-12 FUTCURUSDINR26DEC2026 0 FX NSE 83.25 100"))
        << prices().join('\n').toStdString();
    const QStringList told = messages();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(
        told[0].startsWith("MESSAGE\tTERAVOLK\tThe loader's log imp_forate.log could "
                           "not be written in the folder " +
                           work + ": "))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("The disk of the folder " + work + " is full ("));
}

TEST_F(RateImportTest, FileMustExistAndCarryTheWorkingDate) {
    const struct {
        QString name;
        bool accepted;
    } cases[] = {{"MW12DEC2026.csv", true},  {"mw12dec2026.CSV", true},
                 {"MW11DEC2026.csv", false}, {"DEC2026.csv", false},
                 {"MW12DEC2026", true},      {"MW12DEC2026.csv.bak", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(RateFileMatchesDate("/rates/" + c.name, "12-12-2026"), c.accepted)
            << c.name.toStdString();
        EXPECT_EQ(RateFileMatchesDate("C:\\rates\\" + c.name, "12-12-2026"), c.accepted);
    }
    price("2026-12-12", "FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 83.0);
    RateImport_New(context(), session.WorkingDate, writeLog({Quote{}}, {}, "MW11DEC2026.csv"),
                   screen(false, false));
    RateImport_New(context(), session.WorkingDate, dir.filePath("none.csv"), screen(false, false));
    RateImport_New(context(), session.WorkingDate, "", screen(false, false));
    EXPECT_EQ(messages(), (QStringList{"MESSAGE\tValidate\tFile Dosn't Belongs To Given Date",
                                       "MESSAGE\tValidate\tFile Name is Missing or Invalid!",
                                       "MESSAGE\tValidate\tFile Name is Missing or Invalid!"}));
    EXPECT_EQ(prices(), (QStringList{"2026-12-12 FUTCURUSDINR26DEC2026 0 FX NSE 83 -"}));
    EXPECT_EQ(label11, "");
}

TEST(LoggingTimeTest, ReadsTheTerminalsForms) {
    EXPECT_EQ(LoggingTime("9:15:00"), QTime(9, 15));
    EXPECT_EQ(LoggingTime("09:15:00"), QTime(9, 15));
    EXPECT_EQ(LoggingTime("15:29:59"), QTime(15, 29, 59));
    EXPECT_EQ(LoggingTime("15:30"), QTime(15, 30));
    EXPECT_EQ(LoggingTime("3:29:59 PM"), QTime(15, 29, 59));
    EXPECT_FALSE(LoggingTime("later"));
    EXPECT_FALSE(LoggingTime("25:00:00"));
}

// The trap passes over a read past the end and an index outside an array by their kind; a
// message never counts for what its text says, as it may quote a file's field.
TEST(PassedOverImportErrorTest, ToldByKindNotByText) {
    EXPECT_TRUE(IsPassedOverImportError(std::out_of_range("index")));
    EXPECT_TRUE(IsPassedOverImportError(std::ios_base::failure("read")));
    EXPECT_FALSE(IsPassedOverImportError(std::runtime_error("Input past end of file")));
    EXPECT_FALSE(IsPassedOverImportError(std::runtime_error("Subscript out of range")));
    EXPECT_FALSE(IsPassedOverImportError(DbError("no such table")));
}

// A field whose text reads like an error the trap passes over is refused like any other bad
// field: the day's price stays, and the operator is told why.
TEST_F(RateImportTest, FieldsThatReadLikePassedOverErrorsAreRefused) {
    price("2026-12-12", "FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 83.0);
    const QStringList before = prices();
    Quote volume;
    volume.volume = "Input past";
    Quote strike = option("CE", "INPUT PAST", "1");
    Quote expiry;
    expiry.expiry = "Subscript out";
    const struct {
        Quote quote;
        const char* says;
        bool byTheLoader;  // refused with its line as it is loaded
    } cases[] = {
        {volume, "field VOLTRADEDTODAY: \"Input past\" is not a number", true},
        {strike, "the strike price 'INPUT PAST' of OPTCURUSDINR26DEC2026", false},
        {expiry, "field EXPIRYDATE: \"Subscript out\" is not a date", true},
    };
    for (const auto& c : cases) {
        const QString file = writeLog({c.quote});
        RateImport_New(context(), session.WorkingDate, file, screen(false, false));
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1) << c.says;
        EXPECT_TRUE(shown[0].startsWith(c.byTheLoader ? "MESSAGE\tvalidate\timport Aborted\\n" +
                                                            file + ", line 2: " + c.says
                                                      : "MESSAGE\tError\t" + file + ": " + c.says))
            << shown[0].toStdString();
        EXPECT_EQ(prices(), before) << c.says;
    }
}

// Option prices of the NSE rows by the two switches: a call and a put at strike 80.
TEST_F(RateImportTest, OptionPricesFollowTheSwitches) {
    const struct {
        bool check5, check7;
        QString future, callLtp, callVol, putLtp, putVol;
        QString call, put;  // NSE prices after the import ("-" for none)
    } cases[] = {
        // From the future, for options at price or volume 0.
        {true, false, "83", "1.5", "0", "0.5", "0", "3", "0.5"},
        {true, false, "78", "1.5", "0", "0.5", "0", "1.5", "2"},
        {true, false, "83", "1.5", "7", "0.5", "7", "1.5", "0.5"},  // traded: kept
        {true, false, "80", "1.5", "0", "0.5", "0", "1.5", "0"},    // at the strike
        // Intrinsic value at the future, whatever was traded.
        {false, true, "83", "1.5", "7", "0.5", "7", "3", "0"},
        {false, true, "78", "1.5", "7", "0.5", "7", "0", "2"},
        {true, true, "83", "1.5", "0", "0.5", "0", "3", "0"},
        // Neither: only options at price 0 look for a trade; these are priced.
        {false, false, "83", "1.5", "0", "0.5", "0", "1.5", "0.5"},
    };
    for (const auto& c : cases) {
        db.exec("DELETE FROM SYSADM.CODAILYPRICE");
        Quote future;
        future.ltp = c.future;
        const QString file = writeLog({future, option("CE", "80", c.callLtp, c.callVol),
                                       option("PE", "80", c.putLtp, c.putVol)});
        RateImport_New(context(), session.WorkingDate, file, screen(c.check5, c.check7));
        const auto nse = [&](const QString& type) {
            const QVariant v = db.scalar(
                "SELECT CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='NSE' AND OPTIONTYPE=?",
                {type});
            return v.isNull() ? QString("-") : v.toString();
        };
        const QString where = QString("%1%2 F=%3").arg(c.check5).arg(c.check7).arg(c.future);
        EXPECT_EQ(nse("CE"), c.call) << where.toStdString();
        EXPECT_EQ(nse("PE"), c.put) << where.toStdString();
        // The MCX copies keep the snapshot's prices.
        EXPECT_EQ(db.scalar("SELECT CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='MCX' AND "
                            "OPTIONTYPE='CE'")
                      .toString(),
                  c.callLtp);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(RateImportTest, OptionsWithoutOrWithTwoFutures) {
    // A zero-priced option row already stored for today (the snapshot does not price it again)
    // takes the last NSE trade of that option; one without trades gets no price.
    price("2026-12-12", "OPTCURUSDINR26DEC2026", 81, "CE", "NSE", 0);
    price("2026-12-12", "OPTCURUSDINR26DEC2026", 82, "CE", "NSE", 0);
    for (const double tradePrice : {0.75, 0.8})
        db.exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, SECURITYNAME, STRIKEPRICE, OPTIONTYPE,"
            " TRADEPRICE) VALUES ('NSE', 'OPTCURUSDINR26DEC2026', 81, 'CE', ?)",
            {tradePrice});
    Quote eurCall = option("CE", "90", "0", "0");
    eurCall.symbol = "EURINR";  // no EURINR future today
    const QString file = writeLog({Quote{}, eurCall});
    RateImport_New(context(), session.WorkingDate, file, screen(false, false));
    auto nse = [&](const QString& contract, double strike) {
        const QVariant v = db.scalar(
            "SELECT CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='NSE' AND CONTNAME=? AND "
            "STRIKEPRICE=?",
            {contract, strike});
        return v.isNull() ? QString("-") : v.toString();
    };
    EXPECT_EQ(nse("OPTCURUSDINR26DEC2026", 81), "0.8");
    EXPECT_EQ(nse("OPTCURUSDINR26DEC2026", 82), "-");
    EXPECT_EQ(nse("OPTCUREURINR26DEC2026", 90), "-");  // logged at 0: not written

    // A second future row of the contract (another writer's, strike NULL) is not a duplicate;
    // the future written last prices the options.
    db.exec("DELETE FROM SYSADM.CODAILYPRICE");
    db.exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, OPTIONTYPE, EXCHANGE, CLOSPRICE)"
        " VALUES ('2026-12-12', 'FUTCURUSDINR26DEC2026', 'FX', 'NSE', 90)");
    Quote future;
    future.ltp = "83";
    eurCall.symbol = "USDINR";
    eurCall.strike = "80";
    RateImport_New(context(), session.WorkingDate, writeLog({future, eurCall}),
                   screen(false, true));
    EXPECT_EQ(nse("OPTCURUSDINR26DEC2026", 80), "-");  // logged at 0: no row
    db.exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE,"
        " CLOSPRICE) VALUES ('2026-12-12', 'OPTCURUSDINR26DEC2026', 80, 'CE', 'NSE', 1)");
    RateImport_New(context(), session.WorkingDate, writeLog({future}), screen(false, true));
    EXPECT_EQ(nse("OPTCURUSDINR26DEC2026", 80), "3");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(RateImportTest, McxUseAndBseMembers) {
    price("2026-12-12", "FUTCURUSDINR26DEC2026", 0, "FX", "USE", 83.0);
    price("2026-12-12", "FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 83.0);
    price("2026-12-12", "OPTCURUSDINR26DEC2026", 80, "CE", "NSE", 0);
    Quote future;
    future.ltp = "84";
    Quote zero;
    zero.symbol = "EURINR";
    zero.ltp = "0";
    const QString file = writeLog({future, zero, option("CE", "80", "0.5", "0")});
    // MCX: from the future for options of every exchange, MCX rows only written.
    RateImport_NewMCX(context(), session.WorkingDate, file, screen(true, false));
    // USE: the symbol cut to three characters, zero prices kept, no volume, no option steps.
    RateImport_NewUSE(context(), session.WorkingDate, file, screen(true, true));
    // BSE: full contract names, zero prices left out, no option steps.
    RateImport_NewBSE(context(), session.WorkingDate, file, screen(true, true));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(prices(), (QStringList{
                            "2026-12-12 FUTCURUSDINR26DEC2026 0 FX BSE 84 100",
                            "2026-12-12 OPTCURUSDINR26DEC2026 80 CE BSE 0.5 0",
                            "2026-12-12 FUTCURUSDINR26DEC2026 0 FX MCX 84 100",
                            "2026-12-12 OPTCURUSDINR26DEC2026 80 CE MCX 4 0",
                            "2026-12-12 FUTCURUSDINR26DEC2026 0 FX NSE 83 -",
                            "2026-12-12 OPTCURUSDINR26DEC2026 80 CE NSE 3 -",
                            "2026-12-12 FUTCUREUR26DEC2026 0 FX USE 0 -",
                            "2026-12-12 FUTCURUSD26DEC2026 0 FX USE 84 -",
                            "2026-12-12 FUTCURUSDINR26DEC2026 0 FX USE 83 -",
                            "2026-12-12 OPTCURUSD26DEC2026 80 CE USE 0.5 -",
                        }));
    EXPECT_EQ(label11, "Idle");
}

// A failed import changes no price: a field that does not convert, a rejected record, a
// database error after the delete.
TEST_F(RateImportTest, AFailedImportChangesNothing) {
    price("2026-12-12", "FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 83.0);
    price("2026-12-12", "OPTCURUSDINR26DEC2026", 80, "CE", "NSE", 0);
    const QStringList before = prices();

    Quote badStrike = option("CE", "8O", "1");
    Quote badExpiry;
    badExpiry.expiry = "26-13-2026";
    Quote badVolume;
    badVolume.volume = "many";
    Quote badTime;
    badTime.time = "close";
    Quote nulVolume;  // a NUL ended the message where the field was quoted
    nulVolume.volume = QString("12") + QChar(0) + "ab";
    const struct {
        Quote quote;
        QString message;
    } cases[] = {
        {badStrike,
         "the strike price '8O' of OPTCURUSDINR26DEC2026 logged at 15:29:59 is not a "
         "number"},
        {badTime, "the time of logging 'close' is not a time"},
    };
    for (const auto& c : cases) {
        const QString file = writeLog({Quote{}, c.quote});
        RateImport_New(context(), session.WorkingDate, file, screen(false, false));
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tError\t" + file + ": " + c.message});
        EXPECT_EQ(prices(), before);
    }

    // An expiry that is no date and a volume that is no number are refused with their line and
    // field as the log is loaded.
    const struct {
        Quote quote;
        QString message;
    } loaded[] = {
        {badExpiry, "field EXPIRYDATE: \"26-13-2026\" is not a date"},
        {badVolume, "field VOLTRADEDTODAY: \"many\" is not a number"},
        {nulVolume, "field VOLTRADEDTODAY: \"12\\0ab\" holds a control character"},
    };
    for (const auto& c : loaded) {
        RateImport_New(context(), session.WorkingDate, writeLog({Quote{}, c.quote}),
                       screen(false, false));
        EXPECT_EQ(ui.takeEvents(),
                  QStringList{"MESSAGE\tvalidate\timport Aborted\\n" +
                              QDir::toNativeSeparators(dir.filePath("MW12DEC2026.csv")) +
                              ", line 3: " + c.message +
                              "\\n1 of 3 records rejected (see imp_forate.log)"});
        EXPECT_EQ(prices(), before);
    }

    Quote badPrice;
    badPrice.ltp = "8x";
    RateImport_New(context(), session.WorkingDate, writeLog({Quote{}, badPrice}),
                   screen(false, false));
    // The loader's reason follows: file, line, column and the count of rejected records.
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tvalidate\timport Aborted\\n" +
                          QDir::toNativeSeparators(dir.filePath("MW12DEC2026.csv")) +
                          ", line 3: field LASTTRADEDPRICE: \"8x\" is not a number\\n"
                          "1 of 3 records rejected (see imp_forate.log)"});
    EXPECT_EQ(prices(), before);

    // The last-trade step fails on a missing trade table after the prices were rewritten.
    db.exec("DROP TABLE SYSADM.COTRNMAST");
    RateImport_New(context(), session.WorkingDate, writeLog({Quote{}}), screen(false, false));
    const QStringList events = ui.takeEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events.at(0).startsWith("MESSAGE\tError\t")) << events.at(0).toStdString();
    EXPECT_EQ(prices(), before);
    EXPECT_EQ(label11, "");
}

}  // namespace
}  // namespace tv
