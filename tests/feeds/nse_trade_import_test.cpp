#include "nse_trade_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

#include "database.h"
#include "interaction.h"
#include "session.h"
#include "small_disk.h"
#include "temp_install.h"

namespace tv {
namespace {

// One record of the NSE trade file, with the fields the import reads.
struct NseTrade {
    qint64 tradeNo;
    QString symbol = "USDINR";
    QString side = "1";
    int lots = 1;
    QString user = "1001";
    QString client = "C1";
    QString tmid = "M1";
    QString status = "11";
    QString ctcl = "";
    QString instrument = "FUTCUR";
    QString expiry = "25 JAN 2024";
    QString date = "05 Jan 2024 10:15:01";
    qint64 orderNo = 0;

    QByteArray line() const {
        QStringList f(27);
        f[0] = QString::number(tradeNo);
        f[1] = status;
        f[2] = instrument;
        f[3] = symbol;
        f[4] = expiry;
        f[11] = user;
        f[13] = side;
        f[14] = QString::number(lots);
        f[15] = "83.2575";
        f[17] = client;
        f[18] = tmid;
        f[21] = date;
        f[22] = date;
        f[23] = QString::number(orderNo ? orderNo : 5000 + tradeNo);
        f[25] = date;
        f[26] = ctcl;
        return f.join(',').toLatin1() + "\r\n";
    }
};

class NseTradeImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.WorkingDate = "05-01-2024";
        session.CompanyName = "TEST BROKING";
        session.settings.TradeFile = dir.filePath("nse_trades.txt");
        session.settings.ProCode = "PRO";
        contract("FUTCURUSDINR25JAN2024", 1000, 1);
        contract("FUTCURJPYINR25JAN2024", 100000, 0.01);
        contract("FUTCURUSDJPY25JAN2024", 1000, 1);  // not the 100000 of the old fixed list
    }
    void contract(const QString& name, int lot, double multiplier) {
        db.exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) "
            "VALUES ('NSE', ?, ?, ?)",
            {name, lot, multiplier});
    }
    void writeFile(const QList<NseTrade>& trades, const QByteArray& first = {}) {
        QFile f(session.settings.TradeFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(first);
        for (const NseTrade& t : trades) f.write(t.line());
    }
    void import() {
        NSE_TradeImport(FeedContext{db, ui, session, dir.filePath("work"),
                                    [this](const QString& s) { captions << s; }});
    }
    int count(const QString& where = "1=1") {
        return db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE " + where).toInt();
    }
    QVariantList trade(qint64 tradeNo, const QString& columns) {
        Rows q =
            db.query("SELECT " + columns + " FROM SYSADM.COTRNMAST WHERE TRADENO = ?", {tradeNo});
        QVariantList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) out << q.value(i);
        return out;
    }

    QTemporaryDir dir;
    testing::TempInstall install;
    Database& db = install.db();
    ScriptedInteraction ui;
    Session session;
    QStringList captions;
};

TEST_F(NseTradeImportTest, ControlFileIsWrittenAsTheLoaderReadsIt) {
    session.settings.TradeFile = "C:\\feeds\\nse trades.txt";
    sqlfile_nse(FeedContext{db, ui, session, dir.filePath("work"), {}});
    QFile f(QDir(dir.filePath("work")).filePath("imp_nse.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()),
              " options (rows=100,silent=feedback) \r\n"
              " Load Data\r\n"
              " INFILE 'C:\\\\feeds\\\\nse trades.txt'\r\n"
              "INTO TABLE SYSADM.trnse TRUNCATE\r\n"
              "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\r\n"
              "TRAILING NULLCOLS\r\n"
              " (TRADENO \"trim(:TRADENO)\",\r\n"
              " TRADESTATUS,\r\n"
              " INSTRUMENT_TYPE \"trim(:INSTRUMENT_TYPE)\",\r\n"
              " SYMBOL \"trim(:SYMBOL)\",\r\n"
              " EXPIRYDATE \"trim(:EXPIRYDATE)\",\r\n"
              " TEMP1 \"trim(:TEMP1)\",\r\n"
              " TEMP2 \"trim(:TEMP2)\",\r\n"
              " TEMP3 \"trim(:TEMP3)\",\r\n"
              " TEMP4 \"trim(:TEMP4)\",\r\n"
              " TEMP5 \"trim(:TEMP5)\",\r\n"
              " TEMP6 \"trim(:TEMP6)\",\r\n"
              " USERID \"trim(:USERID)\",\r\n"
              " TEMP9 \"trim(:TEMP9)\",\r\n"
              " BUYSELLIND \"trim(:BUYSELLIND)\",\r\n"
              " TRN_QTY,\r\n"
              " TRADEPRICE,\r\n"
              " TEMP10 \"trim(:TEMP10)\",\r\n"
              " ORGCLIENTID \"trim(:ORGCLIENTID)\" ,\r\n"
              " TMID \"trim(:TMID)\",\r\n"
              " TEMP13 \"trim(:TEMP13)\",\r\n"
              " TEMP14 \"trim(:TEMP14)\",\r\n"
              " TRADEDATE,\r\n"
              " TRADETIME,\r\n"
              " ORDERNO,\r\n"
              " TEMP15 \"trim(:TEMP15)\",\r\n"
              " ORDERDATE,\r\n"
              " ctclid \"trim(:ctclid)\")\r\n");
}

TEST_F(NseTradeImportTest, CopiesTradesAndFixesThemUp) {
    NseTrade sale{1};
    sale.side = "2";
    sale.lots = 3;
    sale.date = "05 JAN 2024 10:15:01";  // the month in any letter case
    NseTrade yen{2};
    yen.symbol = "JPYINR";
    yen.lots = 2;
    yen.client = "M1";  // the firm's own trade
    yen.ctcl = "111122223333";
    writeFile({sale, yen});
    import();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(trade(1,
                    "UNIT, TRN_QTY, MULTIPLIER, CLIENTCODE, SECURITYNAME, OPTIONTYPE, "
                    "STRIKEPRICE, TRADE_DATE, EXPIRYDATE, TRADE_TIME, BUYSELLIND, IMP_FLAG"),
              (QVariantList{-3, -3000, 1, "C1", "FUTCURUSDINR25JAN2024", "FX", 0, "2024-01-05",
                            "2024-01-25", "10:15:01", "2", QVariant(QString())}));
    EXPECT_EQ(trade(2, "UNIT, TRN_QTY, MULTIPLIER, CLIENTCODE, CTCLID, TRADEPRICE, NETPRICE"),
              (QVariantList{2, 200000, 0.01, "PRO", "111122223333", 83.2575, 83.2575}));
    EXPECT_EQ(
        captions,
        (QStringList{"Loading from File..", "Checking Duplicated Trades", "Updating Trades",
                     "Updating Clientcode", "Updating Multiplier", "Updating trn_qty",
                     "Updating Clientcode 1", "Updating Clientcode 2", "Updating Clientcode 3",
                     "Updating Clientcode 4", "Updating Clientcode 5", "Updating Clientcode 6",
                     "Updating Clientcode 7", "Opening New Contracts"}));
    EXPECT_TRUE(db.hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = 'NC05012024'"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DBA_INDEXES WHERE TABLE_NAME = 'NC05012024'").toInt(),
              2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.NC05012024").toInt(), 0);
}

TEST_F(NseTradeImportTest, ATradeIsCopiedOnceWhateverItsSymbolAndGrowthAddsOnlyTheNew) {
    QList<NseTrade> trades;
    const QStringList symbols = {"USDINR", "JPYINR", "USDJPY", "EURINR",
                                 "GBPUSD"};  // the last two: no contract
    for (int i = 0; i < symbols.size(); ++i) {
        NseTrade t{i + 1};
        t.symbol = symbols.at(i);
        t.lots = i + 2;
        t.side = i % 2 ? "2" : "1";
        trades << t;
    }
    writeFile(trades);
    import();
    ASSERT_EQ(count(), 5);
    import();
    EXPECT_EQ(count(), 5);

    NseTrade later{6};
    later.symbol = "USDJPY";
    NseTrade samePartOfAnOrder = trades.at(0);  // same trade and order number, other lots
    samePartOfAnOrder.lots = 9;
    trades << later << samePartOfAnOrder;
    writeFile(trades);
    import();
    EXPECT_EQ(count(), 7);
    EXPECT_EQ(count("TRADENO = 1 AND UNIT = 9"), 1);
    // The trades without a contract are named at every run.
    const QStringList told = ui.messages();
    ASSERT_EQ(told.size(), 3);
    for (const QString& m : told)
        EXPECT_TRUE(
            m.contains("Some Contracts are Missing: FUTCUREURINR25JAN2024, FUTCURGBPUSD25JAN2024 "
                       "(trade file " +
                       session.settings.TradeFile + ")"))
            << m.toStdString();
}

// A later copy fixes up the day's earlier trades again beside its new ones, and works them out
// without the write lock: another program writes at every step the operator sees.
TEST_F(NseTradeImportTest, ALaterCopyFixesUpTheDaysTradesWhileAnotherProgramWrites) {
    NseTrade first{1};
    first.ctcl = "555";
    writeFile({first});
    import();
    ASSERT_EQ(trade(1, "CLIENTCODE"), QVariantList{"C1"});

    // The map now knows the terminal: the earlier trade and the new one go to its client.
    db.exec(
        "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, CTCLID, CLIENTID) VALUES "
        "('NSE', '1001', '555', 'K9')");
    NseTrade second{2};
    second.ctcl = "555";
    writeFile({first, second});
    Database other(install.dataFolder());
    other.setLockWait(0);
    QStringList refused;
    NSE_TradeImport(FeedContext{db, ui, session, dir.filePath("work"), [&](const QString& s) {
                                    try {
                                        other.exec("UPDATE SYSADM.SECUCDS SET RATE = 1");
                                    } catch (const DbError& e) {
                                        refused << s + ": " + e.message();
                                    }
                                }});
    EXPECT_EQ(refused, QStringList{});
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(trade(1, "CLIENTCODE, TRN_QTY"), (QVariantList{"K9", 1000}));
    EXPECT_EQ(trade(2, "CLIENTCODE, TRN_QTY"), (QVariantList{"K9", 1000}));
}

TEST_F(NseTradeImportTest, FilesOfAnotherOrNoReadableDateAreRefusedUntouched) {
    db.exec("INSERT INTO SYSADM.TRNSE (TRADENO) VALUES (77)");
    NseTrade other{1};
    other.date = "06 Jan 2024 10:00:00";
    NseTrade quoted{2};
    quoted.client = "\"A,B\"";
    NseTrade noDate{3};
    noDate.date = "";
    NseTrade lower{4};
    lower.date = "05 JAN 2024 09:00:00";
    for (const NseTrade& t : {other, quoted, noDate}) {
        writeFile({t, lower});
        import();
        EXPECT_EQ(ui.takeEvents(),
                  QStringList{"MESSAGE\tMessage\tFile Doesn't belong to given date: " +
                              session.settings.TradeFile});
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.TRNSE").toInt(), 1);
    EXPECT_EQ(count(), 0);

    writeFile({}, "");  // no first line
    import();
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tMessage\tFile Doesn't belong to given date: " +
                                           session.settings.TradeFile});

    session.settings.TradeFile = dir.filePath("missing.txt");
    import();
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tInformation\tTrade File is Missing or Invalid: " +
                          session.settings.TradeFile + " does not exist"});
}

// The trade file is opened once: a file put at its name after its date was read is not the one
// loaded.
TEST_F(NseTradeImportTest, TheFileWhoseDateWasReadIsTheFileLoaded) {
    writeFile({NseTrade{1}, NseTrade{2}});
    const QString other = dir.filePath("other.txt");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        NseTrade later{9};
        later.date = "06 Jan 2024 10:15:01";
        f.write(later.line());
    }
    const QByteArray name = QFile::encodeName(session.settings.TradeFile);
    NSE_TradeImport(FeedContext{db, ui, session, dir.filePath("work"), [&](const QString& s) {
                                    if (s != "Loading from File..") return;
                                    EXPECT_EQ(std::rename(QFile::encodeName(other).constData(),
                                                          name.constData()),
                                              0);
                                }});
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(trade(9, "TRADENO").isEmpty());
}

// A second run empties the first run's staging table row by row: an exit from inside that keeps
// its rows, and the trade table as it was.
TEST_F(NseTradeImportTest, AnExitWhileTheStagingTableIsEmptiedKeepsItsRows) {
    struct Exit {};
    {
        Transaction tx(db);
        RowCursor insert(db, "INSERT INTO SYSADM.TRNSE (TRADENO) VALUES (?)");
        for (int i = 0; i < 5000; ++i) {
            insert.rebind({100 + i});
            insert.next();
        }
        tx.commit();
    }
    writeFile({NseTrade{1}});
    EXPECT_THROW(db.runAnswering([&] { import(); }, [] { throw Exit{}; }, 0), Exit);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.TRNSE").toInt(), 5000);
    EXPECT_EQ(count(), 0);
}

TEST_F(NseTradeImportTest, StatusesFiltersAndFirmDeletes) {
    db.exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, TRADESTATUS) VALUES ('MCX', 900, '19')");
    db.exec(
        "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, RECORDTYPE) VALUES "
        "('NSE', '0001001', 'A'), ('MCX', '1002', 'A'), ('NSE', 'C1', 'V'), ('NSE', 'C9', 'V')");
    QList<NseTrade> t;
    for (int i = 1; i <= 8; ++i) t << NseTrade{i};
    t[1].status = "16";  // never copied
    t[2].status = "17";  // copied, then purged
    t[3].status = "19";
    t[4].user = "1002";  // listed for MCX only
    t[5].user = "";      // no user id
    t[6].client = "C2";  // not a valid client code
    t[7].client = "C9";
    writeFile(t);
    import();
    QList<qint64> copied;
    Rows q = db.query("SELECT TRADENO FROM SYSADM.COTRNMAST ORDER BY TRADENO");
    while (q.next()) copied << q.value(0).toLongLong();
    EXPECT_EQ(copied, (QList<qint64>{1, 8}));  // the MCX '19' row went too

    session.CompanyName = "LUVO FX";
    NseTrade own{20};
    own.tmid = LuvoExcludedMemberIds().at(1);
    NseTrade client{21};
    writeFile({own, client});
    import();
    EXPECT_EQ(count("TRADENO IN (20, 21)"), 1);
    EXPECT_EQ(count("TRADENO = 21"), 1);
}

// A record the import cannot take aborts it with nothing copied, and the message says where:
// the file, the line and the column, the count of rejected records.
TEST_F(NseTradeImportTest, ARejectedRecordAbortsWithNothingCopied) {
    NseTrade longSymbol{2};
    longSymbol.symbol = "USDINR-TOO-LONG-SYMBOL";
    NseTrade badDate{2};
    badDate.date = "31 Feb 2024 10:15:01";
    NseTrade badExpiry{2};
    badExpiry.expiry = "25 JANUARY";
    const struct {
        NseTrade bad;
        QString says;
    } cases[] = {
        {longSymbol,
         "field SYMBOL: \"USDINR-TOO-LONG-SYMBOL\" is longer than the 15 characters of SYMBOL"},
        {badDate, "field TRADEDATE: \"31 Feb 2024\" is not a date"},
        {badExpiry, "field EXPIRYDATE: \"25 JANUARY\" is not a date"},
    };
    for (const auto& c : cases) {
        writeFile({NseTrade{1}, c.bad, NseTrade{3}});
        import();
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tTERAVOLK\timport Aborted\\n" +
                                               session.settings.TradeFile + ", line 2: " + c.says +
                                               "\\n1 of 3 records rejected (see imp_nse.log)"});
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.TRNSE").toInt(), 2);
    }
}

// A working folder whose disk fills up while the file loads: the trades are imported all the
// same, and the operator is told which log could not be written, where, and the disk's room.
TEST_F(NseTradeImportTest, ALogTheFullWorkingFolderCannotTakeIsNamedAndTheTradesStand) {
    QTemporaryDir mountPoint;
    testing::TinyDisk disk(mountPoint.path(), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "no disk of its own: " << disk.error().toStdString();
    const QString work = QDir(mountPoint.path()).filePath("work");
    QList<NseTrade> trades;
    for (int i = 1; i <= 150; ++i) trades << NseTrade{i};  // a commit of the loader's in between
    writeFile(trades);
    bool filled = false;
    auto fillDisk = [&] {
        if (std::exchange(filled, true)) return;
        ASSERT_TRUE(disk.fill());
    };
    NSE_TradeImport(FeedContext{db, ui, session, work, {}, fillDisk});
    ASSERT_TRUE(filled);
    EXPECT_EQ(count(), 150);
    const QStringList told = ui.messages();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(
        told[0].startsWith("MESSAGE\tTERAVOLK\tThe loader's log imp_nse.log could not be "
                           "written in the folder " +
                           work + ": "))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("The disk of the folder " + work + " is full ("));
    EXPECT_TRUE(told[0].endsWith(" free): make room on it and try again."));
}

TEST_F(NseTradeImportTest, AFailedFixUpTakesTheCopyBack) {
    // Two terminal rows for one trade: the fix-up cannot choose a client.
    db.exec(
        "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, CTCLID, PROCLIENT) VALUES "
        "('NSE', '1001', '123', 'P1'), ('NSE', '01001', '123', 'P2')");
    NseTrade pro{1};
    pro.client = "M1";
    pro.ctcl = "123";
    writeFile({pro});
    EXPECT_THROW(import(), DbError);
    EXPECT_EQ(count(), 0);

    db.exec("DELETE FROM SYSADM.COBRANCHFILE WHERE PROCLIENT = 'P2'");
    import();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(trade(1, "CLIENTCODE"), QVariantList{"P1"});
}

}  // namespace
}  // namespace tv
