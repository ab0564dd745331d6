#include "fo_trade_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "database.h"
#include "feed_context.h"
#include "interaction.h"
#include "temp_install.h"
#include "trade_import_test_rows.h"

namespace tv {
namespace {

// One record of the F&O trade file, fields as the exchange writes them.
struct FoTrade {
    QString tradeNo = "101";
    QString side = "1";  // "1" buys
    QString qty = "5";
    QString price = "45.25";
    QString client = "C01";
    QString time = "10:00:01";
    QString terminal = "T1";
    QString marker = "0";  // "9" skips the record
    QString orderNo = "900";
    QString date = "05 MAR 2009";
    QString expiry = "26MAR2009";
    QString symbol = "USDINR";

    QString line() const {
        QStringList f(24, QStringLiteral("x"));
        f[0] = tradeNo;
        f[2] = "FUTCUR";
        f[3] = symbol;
        f[4] = expiry;
        f[5] = "0";
        f[11] = terminal;
        f[12] = marker;
        f[13] = side;
        f[14] = qty;
        f[15] = price;
        f[17] = client;
        f[18] = "M1";
        f[21] = date + " 09:59:59";
        f[22] = date + " " + time;
        f[23] = orderNo;
        return f.join(',');
    }
};

class FoTradeImportTest : public ::testing::Test {
  protected:
    FoTradeImportTest() {
        in.exchangeCode = "X";
        in.tradeDate = "05-03-2009";
    }

    void writeFile(const QStringList& lines) {
        in.filePath = dir.filePath("fo.txt");
        QFile f(in.filePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join("\r\n") + "\r\n").toLatin1());
    }
    TradeImportResult run(ImportProgress progress = {}) {
        progress.status = [this](const QString& s) { statuses << s; };
        return FOimport(db(), ui, in, state, progress);
    }
    // The first trade, imported; then the file grown by `more` trades of their own.
    void importOneThenGrow(int more) {
        writeFile({FoTrade().line()});
        run();
        QStringList lines{FoTrade().line()};
        for (int i = 0; i < more; ++i) {
            FoTrade t;
            t.tradeNo = QString::number(1000 + i);
            t.price = QString::number(40 + i % 7);
            lines << t.line();
        }
        writeFile(lines);
    }
    QStringList rows(const QString& sql) { return testing::TradeRows(db(), sql); }
    int count(const QString& table) { return testing::RowCount(db(), table); }
    Database& db() { return install.db(); }

    testing::TempInstall install;
    QTemporaryDir dir;
    ScriptedInteraction ui;
    OnlineImportInputs in;
    OnlineImportState state;
    QStringList statuses;
};

TEST_F(FoTradeImportTest, ASaleIsBookedToTheClientAndMirroredToTheExchange) {
    FoTrade sale;
    sale.side = "2";
    writeFile({sale.line()});
    const TradeImportResult r = run();
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(rows("select tradeno,trade_date,instrument_type,symbol,expirydate,trn_qty,userid,"
                   "orderno,orgclientid,clientcode,securityname,trade_time,tmid,brokflag,imp_flag "
                   "from sysadm.fo05032009"),
              QStringList{"101|2009-03-05|FUTCUR|USDINR|2009-03-26|-5|T1|900|C01|C01|"
                          "FUTCURUSDINR26MAR2009|10:00:01|M1|NN|Y"});
    EXPECT_EQ(rows("select clientcode,orgclientid,trn_qty,tradeprice,netprice,optiontype,"
                   "tradestatus,booktype,mkt_type,openclosflag,imp_flag,tmid from sysadm.fotrnmast "
                   "order by trn_slno"),
              (QStringList{"C01|C01|-5|45.25|45.25|FF|11|RL|01|OPEN||",
                           "X|C01|5|45.25|45.25|FF|11|RL|01|OPEN||"}));
    EXPECT_EQ(db().scalar("select count(distinct trn_slno) from sysadm.fotrnmast").toInt(), 2);
    EXPECT_EQ(rows("select contname,wdate,closprice from sysadm.fodailyprice"),
              QStringList{"FUTCURUSDINR26MAR2009|2009-03-05|45.25"});
    EXPECT_EQ(rows("select index_name from dba_indexes where table_name='FO05032009' order by 1"),
              (QStringList{"FO05032009_IDX", "FO05032009_IDX1"}));
    EXPECT_EQ(statuses,
              (QStringList{"Importing From File", "Updating Clients", "Transferring to Main",
                           "Importing Exchange Trades", "Importing Rates", ""}));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(FoTradeImportTest, RerunsTakeOnlyTradesNotSeenBefore) {
    FoTrade a, b, c, d;
    b.tradeNo = "102";
    b.time = "10:00:02";
    c.tradeNo = "101";  // same trade number, another quantity: another trade
    c.qty = "6";
    d.tradeNo = "00101";  // the first trade again, written with leading zeros
    writeFile({a.line(), b.line()});
    EXPECT_EQ(run().imported, 2);
    const TradeImportResult again = run();
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.rejected, 2);
    EXPECT_EQ(count("fotrnmast"), 4);
    writeFile({a.line(), b.line(), c.line(), d.line()});
    const TradeImportResult grown = run();
    EXPECT_EQ(grown.imported, 1);
    EXPECT_EQ(grown.rejected, 3);
    EXPECT_EQ(count("fo05032009"), 3);
    EXPECT_EQ(count("fotrnmast"), 6);
    EXPECT_EQ(count("fodailyprice"), 1);
}

TEST_F(FoTradeImportTest, RecordsMarkedNineAreIgnoredEvenAsTheLastLine) {
    FoTrade a, skipped, last;
    skipped.tradeNo = "102";
    skipped.marker = " 9 ";
    skipped.qty = "not read";
    last.tradeNo = "103";
    last.marker = "9";
    writeFile({a.line(), skipped.line(), last.line()});
    const TradeImportResult r = run();
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.rejected, 0);
    EXPECT_EQ(count("fotrnmast"), 2);
}

TEST_F(FoTradeImportTest, WithListedTerminalsOthersAreLeftForALaterRun) {
    db().exec("insert into sysadm.fobranchfile(branchcode,recordtype) values('T1','A')");
    FoTrade listed, other;
    other.tradeNo = "102";
    other.terminal = "T2";
    writeFile({listed.line(), other.line()});
    TradeImportResult r = run();
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.rejected, 0);
    db().exec("insert into sysadm.fobranchfile(branchcode,recordtype) values('T2','A')");
    r = run();
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_EQ(rows("select distinct userid from sysadm.fotrnmast order by 1"),
              (QStringList{"T1", "T2"}));
}

TEST_F(FoTradeImportTest, TheDaysPriceIsTheHighestAtTheLatestTradeTime) {
    FoTrade early, late1, late2;
    early.price = "50";
    early.time = "09:00:00";
    late1.tradeNo = "102";
    late1.price = "44";
    late1.time = "11:00:00";
    late2.tradeNo = "103";
    late2.price = "44.5";
    late2.time = "11:00:00";
    writeFile({early.line(), late1.line(), late2.line()});
    run();
    EXPECT_EQ(rows("select contname,closprice from sysadm.fodailyprice"),
              QStringList{"FUTCURUSDINR26MAR2009|44.5"});
}

TEST_F(FoTradeImportTest, ARefusedFileStoresNothing) {
    FoTrade good, bad;
    bad.tradeNo = "102";
    struct Case {
        const char* name;
        std::function<void(FoTrade&)> spoil;
        const char* says;
    } cases[] = {
        {"quantity", [](FoTrade& t) { t.qty = "5x"; },
         "line 2, field TRN_QTY: \"5x\" is not a number"},
        {"expiry", [](FoTrade& t) { t.expiry = "31FEB2009"; }, "line 2, field EXPIRYDATE"},
        {"trade no", [](FoTrade& t) { t.tradeNo = "A12"; }, "line 2, field TRADENO"},
        {"fields", [](FoTrade&) {}, "line 2: 21 fields, where at least 24 are expected"},
        // Values beyond what their columns (or a 64-bit whole number) hold, and quantities the
        // unsigned field cannot mean.
        {"huge quantity", [](FoTrade& t) { t.qty = "1e308"; },
         "line 2, field TRN_QTY: \"1e308\" is larger than a NUMBER(19) column takes"},
        {"negative quantity", [](FoTrade& t) { t.qty = "-5"; },
         "line 2, field TRN_QTY: \"-5\" is negative"},
        {"no quantity", [](FoTrade& t) { t.qty = "0"; }, "line 2, field TRN_QTY: \"0\" is 0"},
        // A fraction is refused, never rounded.
        {"4.5", [](FoTrade& t) { t.qty = "4.5"; },
         "line 2, field TRN_QTY: \"4.5\" is not a whole number"},
        {"0.2", [](FoTrade& t) { t.qty = "0.2"; },
         "line 2, field TRN_QTY: \"0.2\" is not a whole number"},
        {"huge trade no", [](FoTrade& t) { t.tradeNo = "1e300"; },
         "line 2, field TRADENO: \"1e300\" is larger than a NUMBER(20) column takes"},
        {"trade no of 20 digits", [](FoTrade& t) { t.tradeNo = "99999999999999999999"; },
         "line 2, field TRADENO: \"99999999999999999999\" cannot be kept exactly here"},
        {"huge order no", [](FoTrade& t) { t.orderNo = "1e19"; },
         "line 2, field ORDERNO: \"1e19\" cannot be kept exactly here"},
        {"price beyond NUMBER(18,4)", [](FoTrade& t) { t.price = "1e300"; },
         "line 2, field TRADEPRICE: \"1e300\" is larger than a NUMBER(18,4) column takes"},
    };
    for (const Case& c : cases) {
        FoTrade spoilt = bad;
        c.spoil(spoilt);
        QString line = spoilt.line();
        if (QString(c.name) == "fields") line = line.section(',', 0, 20);
        writeFile({good.line(), line});
        try {
            run();
            ADD_FAILURE() << c.name;
        } catch (const TradeFileError& e) {
            EXPECT_TRUE(e.message().startsWith(in.filePath)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        EXPECT_FALSE(db().hasRow("select 1 from dba_tables where table_name='FO05032009'"));
        EXPECT_EQ(count("fotrnmast"), 0) << c.name;
    }
    // Once the day's table exists, a refused run leaves it as it was.
    writeFile({good.line()});
    run();
    writeFile({good.line(), bad.line().replace(",5,", ",five,")});
    EXPECT_THROW(run(), TradeFileError);
    EXPECT_EQ(count("fo05032009"), 1);
    EXPECT_EQ(count("fotrnmast"), 2);
}

// Stopped at any step (an exit while the window answers), from inside a statement of the
// transfer too, a run takes back all it did: nothing of the grown file is stored, and the next
// run takes the new trades whole.
TEST_F(FoTradeImportTest, AStoppedRunStoresNothingAndTheNextTakesTheNewTradesWhole) {
    importOneThenGrow(300);
    const auto stored = [this] {
        return rows("select count(*), min(trn_slno), max(trn_slno) from sysadm.fotrnmast") +
               rows("select count(*), count(imp_flag) from sysadm.fo05032009") +
               rows("select contname, closprice from sysadm.fodailyprice");
    };
    const QStringList before = stored();
    const struct {
        const char* status;
        bool insideAStatement;
    } stops[] = {{"Importing From File", false},
                 {"Transferring to Main", true},
                 {"Importing Exchange Trades", true},
                 {"Importing Rates", true}};
    for (const auto& stop : stops) {
        statuses.clear();
        bool stopped = false;
        ImportProgress progress;
        progress.answerEveryMs = 0;
        progress.yield = [&] {
            if (statuses.value(statuses.size() - 1) == stop.status &&
                db().statementAnswering() == stop.insideAStatement) {
                stopped = true;
                throw WorkStopped{};
            }
        };
        EXPECT_THROW(run(progress), WorkStopped) << stop.status;
        EXPECT_TRUE(stopped) << stop.status;
        EXPECT_FALSE(db().inTransaction()) << stop.status;
        EXPECT_EQ(stored(), before) << stop.status;
    }
    const TradeImportResult r = run();
    EXPECT_EQ(r.imported, 300);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_EQ(rows("select count(*), count(distinct trn_slno) from sysadm.fotrnmast"),
              QStringList{"602|602"});
    EXPECT_EQ(rows("select count(*), count(imp_flag) from sysadm.fo05032009"),
              QStringList{"301|301"});
}

// While the file is read the import holds no transaction: other work that runs while the window
// answers saves at once. Inside the transfer, whose transaction it is, other work may not write
// and is told what runs; the import goes on.
TEST_F(FoTradeImportTest, OtherWorkSavesWhileTheFileIsReadButNotInsideTheTransfer) {
    importOneThenGrow(300);
    const Database::NamedWork work(db(), "the online trade import");
    bool saved = false;
    QStringList refused;
    ImportProgress progress;
    progress.answerEveryMs = 0;
    progress.yield = [&] {
        // Other work: what runs in a turn of the event loop the import lets run.
        const EventLoopTurn turn;
        const QString status = statuses.value(statuses.size() - 1);
        if (status == "Importing From File" && !saved) {
            Transaction tx(db());
            db().exec("insert into sysadm.fobranchfile(branchcode,recordtype) values('T9','B')");
            tx.commit();
            saved = true;
        } else if (status == "Transferring to Main" && refused.isEmpty()) {
            try {
                Transaction tx(db());
                ADD_FAILURE() << "a transaction inside the transfer's";
            } catch (const DbError& e) {
                refused << e.message();
            }
        }
    };
    EXPECT_EQ(run(progress).imported, 300);
    EXPECT_TRUE(saved);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.front().contains("the online trade import is running"))
        << refused.front().toStdString();
    EXPECT_EQ(count("fobranchfile"), 1);
    EXPECT_EQ(count("fotrnmast"), 602);
}

// Whatever the path names that is no text file of trades is said at once, naming the file; no
// FIFO or device is waited on, and none of it reads as a file of another day.
TEST_F(FoTradeImportTest, WhatIsNoTradeFileIsNamedAtOnce) {
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString binary = dir.filePath("binary.txt");
    {
        QFile f(binary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QByteArray("\x7F"
                       "ELF\x02\x01\x01\0\0\0",
                       10));
    }
    const QString blank = dir.filePath("blank.txt");
    {
        QFile f(blank);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\r\n  \r\n");
    }
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {fifo, fifo + " is a FIFO, not a file."},
        {"/dev/zero", "/dev/zero is a device, not a file."},
        {dir.path(), dir.path() + " is a directory, not a file."},
        {dir.filePath("absent.txt"), dir.filePath("absent.txt") + " does not exist."},
        {binary, binary + ", line 1: the line holds a NUL byte: the file is not text; nothing of "
                          "the file was imported."},
        {blank, blank + ": the file holds no trade."},
    };
    for (const auto& c : cases) {
        in.filePath = c.path;
        try {
            run();
            ADD_FAILURE() << c.path.toStdString();
        } catch (const TradeFileError& e) {
            EXPECT_EQ(e.message(), c.says);
        }
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(count("fotrnmast"), 0);
}

// A file saved with a UTF-8 byte-order mark: the mark is no part of the first trade number.
TEST_F(FoTradeImportTest, AByteOrderMarkIsNoPartOfTheFirstTradeNumber) {
    writeFile({FoTrade().line()});
    QFile f(in.filePath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray text = f.readAll();
    ASSERT_TRUE(f.seek(0));
    f.write("\xEF\xBB\xBF" + text);
    f.close();
    EXPECT_EQ(run().imported, 1);
    EXPECT_EQ(rows("select tradeno, trn_qty from sysadm.fotrnmast order by trn_qty"),
              (QStringList{"101|-5", "101|5"}));
}

TEST_F(FoTradeImportTest, AFileOfAnotherDayOrNoFileIsRefusedWithAMessage) {
    FoTrade otherDay, today;
    otherDay.date = "04 MAR 2009";
    today.tradeNo = "102";
    writeFile({otherDay.line(), today.line()});
    EXPECT_FALSE(run().ran);
    const QString path = in.filePath;
    in.filePath.clear();
    EXPECT_FALSE(run().ran);
    EXPECT_EQ(ui.messages(),
              (QStringList{"MESSAGE\tMessage\tFile Doesn't Belongs To Given Date: " + path,
                           "MESSAGE\tInformation\tSpecify the file to import."}));
    EXPECT_FALSE(db().hasRow("select 1 from dba_tables where table_name='FO05032009'"));
    EXPECT_EQ(count("fotrnmast"), 0);
}

}  // namespace
}  // namespace tv
