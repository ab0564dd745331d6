// Every trade feed's fields: the NSE, MCX and BSE files through the bulk loader and the MCX, USE
// and BSE files read line by line are walked by their layouts (every valid shape lands, every bad
// field is refused naming the file, line and field, with nothing stored: the loader refuses the
// file, a line import the line), and the line imports are driven with the one set of bad fields. A
// file with no record is told. Every field is read by its layout before anything compares, looks
// up or stores it: a side or an instrument with blanks around it (a tab, a no-break space) is
// that side or instrument, a side outside the format's values is refused, a tab at a field's edge
// is a blank, and a file that ends with an empty line is taken. Also: a trade of a contract the
// master lacks is never kept without a word, and a contract's name is built from the expiry as
// read.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "bad_fields.h"
#include "bse_trade_import.h"
#include "exchange_trade_fixture.h"
#include "layout_walk.h"
#include "line_trade_import.h"
#include "mcx_trade_import.h"
#include "nse_trade_import.h"
#include "trade_import_steps.h"

namespace tv {
namespace {

using testing::BadFields;
using testing::BseTrade;
using testing::FieldKind;
using testing::LayoutWalk;
using testing::McxTrade;
using testing::UseTrade;
using testing::WalkLayout;
using testing::WalkOutcome;

// An NSE record (27 fields).
QString nseLine(const QString& expiry = "25 JAN 2024") {
    QStringList f(27);
    f[0] = "1";
    f[1] = "11";
    f[2] = "FUTCUR";
    f[3] = "USDINR";
    f[4] = expiry;
    f[11] = "1001";
    f[13] = "1";
    f[14] = "2";
    f[15] = "83.2575";
    f[17] = "C1";
    f[18] = "M1";
    f[21] = f[22] = f[25] = "05 Jan 2024 10:15:01";
    f[23] = "5001";
    return f.join(',');
}

// A BSE record of an option: its strike and type filled.
QString bseOption(const BseTrade& t) {
    QStringList f = t.line().split(',');
    f[7] = "82.5";
    f[8] = "CE";
    return f.join(',');
}

// One trade feed: how to run it, its file, a good line and where each kind of field stands.
struct Feed {
    const char* name;
    QString exchange;
    QString* file;
    std::function<void(const FeedContext&)> run;
    QString line;
    int number, whole, date, key;  // field positions (from 0)
    bool lineByLine;
    int least;  // the fields a line must hold
};

// One trade feed: its layout, file, import and a good line of trade number `n`.
struct Path {
    const char* name;
    QString exchange;
    const RecordLayout* layout;
    QString* file;
    std::function<void(const FeedContext&)> run;
    std::function<QStringList(int n)> line;
    bool lineByLine;
};

// What a trade row holds, its serial number aside (a line import's go on from run to run).
const char* kStored =
    "TRADENO, TRADE_DATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, "
    "TRADEPRICE, TRADE_TIME, TRN_QTY, USERID, ORDERNO, ORGCLIENTID, CLIENTCODE, SECURITYNAME, "
    "TMID, BUYSELLIND, UNIT, CTCLID, ORDER_TIME, TRADESTATUS, MULTIPLIER";

class TradeFeedFieldsTest : public testing::ExchangeTradeTest {
  protected:
    void SetUp() override {
        ExchangeTradeTest::SetUp();
        session.settings.TradeFile = dir.filePath("nse.txt");
        for (const char* ex : {"NSE", "MCX", "BSE", "USE"})
            contract(ex, "FUTCURUSDINR25JAN2024", 1000, 1);
    }
    QList<Feed> feeds() {
        UseTrade use{1};
        use.user = "U1";
        return {
            {"MCX lines", "MCX", &session.settings.NTradeFile, mcxSXimportCSV, McxTrade{1}.line(),
             17, 16, 5, 4, true, 34},
            {"USE lines", "USE", &session.settings.UTradeFile, USEimportCSV, use.line(), 14, 12, 18,
             7, true, 24},
            {"BSE lines", "BSE", &session.settings.BTradeFile, BSEimportCSV, BseTrade{1}.line(), 12,
             14, 6, 5, true, 45},
        };
    }
    void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The walk of a loader import's layout: a good record of another trade number on the first
    // line (it carries the file's date), the walked record on the second; a refused record
    // refuses the file.
    // A line import takes the first line whatever the second holds: its trade (number 9) is left
    // out of what the walk compares, and every other instrument's line is passed over unread, so
    // the instrument field is not walked.
    void walkTradeLayout(const RecordLayout& layout, QString* setting,
                         const std::function<void(const FeedContext&)>& import,
                         const QString& exchange, const QString& first, const QString& walked,
                         bool lineByLine = false) {
        LayoutWalk w;
        if (lineByLine) w.fixedFields = {"INSTRUMENT_TYPE"};
        w.layout = &layout;
        w.valid = walked.split(',');
        w.fileName = exchange.toLower() + "_trades.txt";
        w.before = {first};
        w.reset = [&] {
            db.exec("DELETE FROM SYSADM.COTRNMAST");
            db.exec("DROP TABLE IF EXISTS SYSADM." + exchange.left(1) + "C05012024");
        };
        w.run = [&](const QString& path) {
            *setting = path;
            WalkOutcome out;
            try {
                import(feed());
            } catch (const std::exception& e) {
                out.told = QString::fromStdString(e.what());
            }
            const QStringList events = ui.takeEvents();
            out.ok = events.isEmpty() && out.told.isEmpty();
            out.told += events.join('\n');
            return out;
        };
        w.snapshot = [&] {
            QStringList out;
            Rows q =
                db.query(QStringLiteral("SELECT * FROM SYSADM.COTRNMAST %1 ORDER BY TRADENO, UNIT")
                             .arg(lineByLine ? "WHERE TRADENO <> 9" : ""));
            while (q.next()) {
                QStringList row;
                // A line import's serial numbers go on from run to run.
                for (int i = 0; i < q.record().count(); ++i)
                    if (!lineByLine ||
                        q.record().fieldName(i).compare("TRN_SLNO", Qt::CaseInsensitive))
                        row << q.value(i).toString();
                out << row.join('|');
            }
            return out.join('\n');
        };
        WalkLayout(w);
    }
    QList<Path> paths() {
        const auto mcx = [](int n) { return McxTrade{n}.line().split(','); };
        const auto bse = [](int n) { return BseTrade{n}.line().split(','); };
        const auto use = [](int n) {
            UseTrade t{n};
            t.user = "U1";
            return t.line().split(',');
        };
        const auto nse = [](int n) {
            QStringList f = nseLine().split(',');
            f[0] = QString::number(n);
            f[23] = QString::number(5000 + n);
            return f;
        };
        return {
            {"NSE loader", "NSE", &NseTradeLayout(), &session.settings.TradeFile,
             NSE_TradeImport, nse, false},
            {"MCX loader", "MCX", &McxTradeLayout(), &session.settings.NTradeFile,
             MCX_TradeImport, mcx, false},
            {"BSE loader", "BSE", &BseTradeLayout(), &session.settings.BTradeFile,
             BSE_TradeImport, bse, false},
            {"MCX lines", "MCX", &McxLineTradeLayout(), &session.settings.NTradeFile,
             mcxSXimportCSV, mcx, true},
            {"USE lines", "USE", &UseLineTradeLayout(), &session.settings.UTradeFile,
             USEimportCSV, use, true},
            {"BSE lines", "BSE", &BseLineTradeLayout(), &session.settings.BTradeFile,
             BSEimportCSV, bse, true},
        };
    }
    void clear() {
        db.exec("DELETE FROM SYSADM.COTRNMAST");
        for (const char* table : {"NC", "MC", "BC", "UC"})
            db.exec(QStringLiteral("DROP TABLE IF EXISTS SYSADM.") + table + "05012024");
    }
    // Runs the path over `text` from a clean start; what it told (its message boxes and the
    // error it raised), empty when it told nothing.
    QString runOver(const Path& p, const QByteArray& text) {
        clear();
        QFile f(*p.file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        QString told;
        try {
            p.run(feed());
        } catch (const std::exception& e) {
            told = QString::fromStdString(e.what());
        }
        QStringList events = ui.takeEvents();
        if (!told.isEmpty()) events << told;
        return events.join('\n');
    }
    static QByteArray fileText(const QList<QStringList>& lines, const QByteArray& end = "\r\n") {
        QByteArray out;
        for (const QStringList& l : lines) out += l.join(',').toUtf8() + end;
        return out;
    }
    QList<QVariantList> stored(const Path& p) { return rows(p.exchange, kStored); }
    // Runs the feed; what it told: its message boxes and the error it raised.
    QString run(const Feed& feed) {
        QString told;
        try {
            feed.run(this->feed());
        } catch (const TradeLineError& e) {
            told = e.message();
        }
        return (ui.takeEvents() << told).join('\n');
    }
};

TEST_F(TradeFeedFieldsTest, BadFieldsShortLinesAndEmptyFilesAreToldAndNothingIsStored) {
    for (const Feed& feed : feeds()) {
        const QString file = *feed.file;
        const auto clear = [&] {
            db.exec("DELETE FROM SYSADM.COTRNMAST");
            db.exec("DROP TABLE IF EXISTS SYSADM." + feed.exchange.left(1) + "C05012024");
        };
        // The good line is taken, so that every refusal below is the bad field's. It stands
        // first in every file below (the first line carries the file's date), the bad line
        // second with a trade number of its own.
        const QByteArray good = feed.line.toLatin1() + "\r\n";
        writeFile(file, good);
        QString told = run(feed);
        EXPECT_EQ(count("EXCHANGE = ?", {feed.exchange}), 1) << feed.name << told.toStdString();
        clear();
        QStringList secondFields = feed.line.split(',');
        secondFields[feed.exchange == "USE" ? 11 : 0] = "2";
        const QString second = secondFields.join(',');

        struct Case {
            QString what;
            QByteArray text;
        };
        QList<Case> cases;
        for (const auto& bad : BadFields()) {
            const std::pair<FieldKind, int> at[] = {{FieldKind::Number, feed.number},
                                                    {FieldKind::Whole, feed.whole},
                                                    {FieldKind::Date, feed.date},
                                                    {FieldKind::Key, feed.key}};
            for (const auto& [kind, field] : at) {
                if (std::find(bad.kinds.begin(), bad.kinds.end(), kind) == bad.kinds.end())
                    continue;
                QStringList fields = second.split(',');
                fields[field] = bad.text;
                cases << Case{QStringLiteral("%1 in field %2").arg(bad.name).arg(field + 1),
                              good + fields.join(',').toUtf8() + "\r\n"};
            }
        }
        const QStringList shortLine = second.split(',').mid(0, feed.least - 1);
        cases << Case{"a field short", good + shortLine.join(',').toLatin1() + "\r\n"};
        cases << Case{"no record", ""};
        for (const Case& c : cases) {
            writeFile(file, c.text);
            told = run(feed);
            const std::string where = std::string(feed.name) + ", " + c.what.toStdString();
            EXPECT_TRUE(told.contains(file)) << where << ": " << told.toStdString();
            if (!c.text.isEmpty()) {
                EXPECT_TRUE(told.contains("line 2")) << where << ": " << told.toStdString();
            }
            // The loader imports refuse the whole file; the line imports take the good line and
            // tell the bad one.
            EXPECT_EQ(count("EXCHANGE = ? AND TRADENO <> 1", {feed.exchange}), 0) << where;
            EXPECT_EQ(count("EXCHANGE = ?", {feed.exchange}),
                      feed.lineByLine && !c.text.isEmpty() ? 1 : 0)
                << where;
            clear();
        }
    }
}

TEST_F(TradeFeedFieldsTest, LoaderLayoutsAreWalked) {
    // Every key of the walked record holds a value, so that its blanks and control characters
    // are walked: an option, its type and strike; the CTCL id, which a record may leave off, too.
    for (const char* ex : {"NSE", "MCX", "BSE"}) contract(ex, "OPTCURUSDINR25JAN2024", 1000, 1);
    QStringList nse = nseLine().split(',');
    nse[2] = "OPTCUR";
    nse[5] = "82.5";
    nse[6] = "CE";
    nse[26] = "4455";
    QStringList nseFirst = nse;
    nseFirst[0] = "9";
    walkTradeLayout(NseTradeLayout(), &session.settings.TradeFile, NSE_TradeImport, "NSE",
                    nseFirst.join(','), nse.join(','));

    McxTrade mcx{1};
    mcx.instrument = "OPTCUR";
    mcx.option = "CE";
    mcx.strike = "82.5";
    mcx.ctcl = "4455";
    McxTrade mcxFirst = mcx;
    mcxFirst.tradeNo = 9;
    walkTradeLayout(McxTradeLayout(), &session.settings.NTradeFile, MCX_TradeImport, "MCX",
                    mcxFirst.line(), mcx.line());

    // Both sides the firm's: every member, user, order and client field holds a value.
    BseTrade bse{1};
    bse.seller = "613";
    bse.buyCtcl = "CB1";
    bse.sellCtcl = "CS1";
    bse.instrument = "OPTCUR";
    BseTrade bseFirst = bse;
    bseFirst.tradeNo = 9;
    walkTradeLayout(BseTradeLayout(), &session.settings.BTradeFile, BSE_TradeImport, "BSE",
                    bseOption(bseFirst), bseOption(bse));
}

TEST_F(TradeFeedFieldsTest, LineLayoutsAreWalked) {
    // Every field the layouts read holds a value: an option in each file, both sides of the BSE
    // trade the firm's.
    contract("MCX", "OPTCURUSDINR25JAN2024", 1000, 1);
    McxTrade mcx{1};
    mcx.instrument = "OPTCUR";
    mcx.option = "CE";
    mcx.strike = "82.5";
    mcx.ctcl = "4455";
    walkTradeLayout(McxLineTradeLayout(), &session.settings.NTradeFile, mcxSXimportCSV, "MCX",
                    McxTrade{9}.line(), mcx.line(), true);

    UseTrade use{1};
    use.instrument = "OPTCUR";
    use.option = "PE";
    use.strike = "83";
    walkTradeLayout(UseLineTradeLayout(), &session.settings.UTradeFile, USEimportCSV, "USE",
                    UseTrade{9}.line(), use.line(), true);

    BseTrade bse{1};
    bse.seller = "613";
    bse.buyCtcl = "CB1";
    bse.sellCtcl = "CS1";
    bse.buyOrder = "5001";
    bse.sellOrder = "5002";
    bse.instrument = "OPTCUR";
    walkTradeLayout(BseLineTradeLayout(), &session.settings.BTradeFile, BSEimportCSV, "BSE",
                    BseTrade{9}.line(), bseOption(bse), true);
}

// A trade's date and time is trimmed, then cut, on every path: blanks before the first line's
// date-time (which gives the file's date), between the date and the time and after it leave the
// trade date and time what they are, loaded or read line by line; a date alone gives no time.
TEST_F(TradeFeedFieldsTest, ADateAndTimeIsTrimmedThenCutOnEveryPath) {
    // The blanks are those a field's trimming takes: a tab, a no-break space, an ideographic space.
    for (const char* when : {"  05 JAN 2024 10:15:01", "05 JAN 2024   10:15:01  ", "  05 JAN 2024",
                             "\t05 JAN 2024\u00a010:15:01\u3000", "\u00a005 JAN 2024 10:15:01\u00a0"}) {
        const QString w = QString::fromUtf8(when);
        const QString time = w.trimmed().size() > 11 ? "10:15:01" : "";
        QStringList nse = nseLine().split(',');
        nse[21] = w;
        McxTrade mcx{1};
        mcx.date = w;
        UseTrade use{1};
        use.user = "U1";
        use.date = w;
        // The BSE file's date is a field of its own, its date-time another.
        BseTrade bse{1};
        bse.date = "  05-JAN-2024";
        QStringList bseFields = bse.line().split(',');
        bseFields[43] = QString(w).replace(" JAN ", "-JAN-");
        // Only the name, the exchange, the file and the line of each feed count here.
        const auto path = [](const char* name, const char* exchange, QString* file,
                             std::function<void(const FeedContext&)> run, const QString& line) {
            return Feed{name, exchange, file, std::move(run), line, 0, 0, 0, 0, false, 0};
        };
        const Feed paths[] = {
            path("NSE loader", "NSE", &session.settings.TradeFile, NSE_TradeImport, nse.join(',')),
            path("MCX loader", "MCX", &session.settings.NTradeFile, MCX_TradeImport, mcx.line()),
            path("BSE loader", "BSE", &session.settings.BTradeFile, BSE_TradeImport,
                 bseFields.join(',')),
            path("MCX lines", "MCX", &session.settings.NTradeFile, mcxSXimportCSV, mcx.line()),
            path("USE lines", "USE", &session.settings.UTradeFile, USEimportCSV, use.line()),
            path("BSE lines", "BSE", &session.settings.BTradeFile, BSEimportCSV,
                 bseFields.join(',')),
        };
        for (const Feed& p : paths) {
            SCOPED_TRACE(std::string(p.name) + ": " + when);
            db.exec("DELETE FROM SYSADM.COTRNMAST");
            for (const char* table : {"NC", "MC", "BC", "UC"})
                db.exec(QStringLiteral("DROP TABLE IF EXISTS SYSADM.") + table + "05012024");
            writeFile(*p.file, p.line.toUtf8() + "\r\n");
            EXPECT_EQ(run(p), "");
            EXPECT_EQ(rows(p.exchange, "TRADE_DATE, NVL(TRADE_TIME, '-')"),
                      (QList<QVariantList>{{"2024-01-05", time.isEmpty() ? "-" : time}}));
        }
    }
}

// A figure split at its thousands separator pushes a number into the instrument field of a USE
// line: the line is refused, never passed over as another instrument's.
TEST_F(TradeFeedFieldsTest, ASplitFigureIsNeverTakenForAnotherInstrument) {
    UseTrade split{2};
    split.lots = "1,000";
    writeFile(session.settings.UTradeFile,
              (UseTrade{1}.line() + "\r\n" + split.line() + "\r\n").toLatin1());
    QString told;
    try {
        USEimportCSV(feed());
    } catch (const TradeLineError& e) {
        told = e.message();
    }
    EXPECT_TRUE(told.startsWith("Trade file " + session.settings.UTradeFile + ": line 2, field "))
        << told.toStdString();
    EXPECT_EQ(count("EXCHANGE = 'USE'"), 1);
}

// The files as the exchanges write them land: NSE records without the CTCL id (26 fields) and
// MCX records without it (34) store what the same records with an empty CTCL id store; a price
// written "1,083.75" in a BSE record, which pushes an empty field into the lots, is refused.
TEST_F(TradeFeedFieldsTest, RecordsWithoutTheCtclIdLandAndASplitPriceIsRefused) {
    const auto land = [&](QString* file, const std::function<void(const FeedContext&)>& import,
                          const QString& exchange, const QStringList& lines) {
        db.exec("DELETE FROM SYSADM.COTRNMAST");
        writeFile(*file, lines.join("\r\n").toLatin1() + "\r\n");
        import(feed());
        EXPECT_EQ(ui.takeEvents(), QStringList()) << exchange.toStdString();
        return rows(exchange, "TRADENO, SECURITYNAME, TRN_QTY, TRADEPRICE, ORGCLIENTID, CTCLID");
    };
    QStringList nse1 = nseLine().split(','), nse2 = nse1;
    nse2[0] = "2";
    nse2[13] = "2";
    const QStringList nseFull{nse1.join(','), nse2.join(',')};
    const QStringList nseShort{nse1.mid(0, 26).join(','), nse2.mid(0, 26).join(',')};
    const auto nseRows = land(&session.settings.TradeFile, NSE_TradeImport, "NSE", nseFull);
    EXPECT_EQ(nseRows.size(), 2);
    EXPECT_EQ(land(&session.settings.TradeFile, NSE_TradeImport, "NSE", nseShort), nseRows);

    McxTrade m1{1}, m2{2};
    m2.side = "2";
    const auto mcxRows =
        land(&session.settings.NTradeFile, MCX_TradeImport, "MCX", {m1.line(), m2.line()});
    EXPECT_EQ(mcxRows.size(), 2);
    EXPECT_EQ(land(&session.settings.NTradeFile, MCX_TradeImport, "MCX",
                   {m1.line().section(',', 0, 33), m2.line().section(',', 0, 33)}),
              mcxRows);

    QStringList split = BseTrade{2}.line().split(',');
    split[12] = "1,083.75";
    db.exec("DELETE FROM SYSADM.COTRNMAST");
    writeFile(session.settings.BTradeFile,
              (BseTrade{1}.line() + "\r\n" + split.join(',') + "\r\n").toLatin1());
    BSE_TradeImport(feed());
    const QStringList told = ui.takeEvents();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(session.settings.BTradeFile + ", line 2") &&
                told[0].contains("TRN_QTY"))
        << told[0].toStdString();
    EXPECT_EQ(count(), 0);
}

// A trade of a contract the master lacks (or holds without a lot size) is stored by the loader
// imports, as ever, and every run says so, naming the contract and the file, until the contract
// comes; the next run then gives the trade its quantity. The line import cancels instead.
TEST_F(TradeFeedFieldsTest, MissingContractsAreNamedAtEveryRunUntilTheyCome) {
    const QString file = session.settings.TradeFile;
    writeFile(file, nseLine("27 FEB 2024").toLatin1() + "\r\n" + nseLine().toLatin1() + "\r\n");
    db.exec("UPDATE SYSADM.COCONTRACTS SET MKTLOT = NULL WHERE EXCHANGE = 'NSE'");
    for (int run = 0; run < 2; ++run) {
        NSE_TradeImport(feed());
        const QStringList told = ui.messages();
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(
            told[0].contains("Some Contracts are Missing: FUTCURUSDINR25JAN2024, "
                             "FUTCURUSDINR27FEB2024 (trade file " +
                             file + ")"))
            << told[0].toStdString();
        ui.takeEvents();
    }
    EXPECT_EQ(count("EXCHANGE = 'NSE' AND TRN_QTY IS NULL"), 2);
    db.exec("UPDATE SYSADM.COCONTRACTS SET MKTLOT = 1000 WHERE EXCHANGE = 'NSE'");
    contract("NSE", "FUTCURUSDINR27FEB2024", 1000, 1);
    writeFile(file, nseLine("27 FEB 2024").toLatin1() + "\r\n" + nseLine().toLatin1() + "\r\n" +
                        nseLine().replace(QRegularExpression("^1,"), "2,").toLatin1() + "\r\n");
    NSE_TradeImport(feed());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(count("EXCHANGE = 'NSE' AND TRN_QTY = 2000"), 3);
}

// The contract is named from the expiry as read: "25-JAN-24" (or "25jan24" in the line file) is
// the known contract of 25JAN2024, its quantity found, on the loader and the line import alike.
TEST_F(TradeFeedFieldsTest, ContractNameComesFromTheExpiryAsRead) {
    McxTrade mcx{1};
    mcx.expiry = "25-JAN-24";
    McxTrade mcxLine{1};  // the line import reads DDMONYYYY, in any letter case
    mcxLine.expiry = "25jan24";
    const struct {
        const char* name;
        QString* file;
        std::function<void(const FeedContext&)> run;
        QString line;
        QString exchange;
    } cases[] = {
        {"NSE loader", &session.settings.TradeFile, NSE_TradeImport, nseLine("25-JAN-24"), "NSE"},
        {"MCX loader", &session.settings.NTradeFile, MCX_TradeImport, mcx.line(), "MCX"},
        {"MCX lines", &session.settings.NTradeFile, mcxSXimportCSV, mcxLine.line(), "MCX"},
    };
    for (const auto& c : cases) {
        db.exec("DELETE FROM SYSADM.COTRNMAST");
        db.exec("DROP TABLE IF EXISTS SYSADM.MC05012024");
        writeFile(*c.file, c.line.toLatin1() + "\r\n");
        c.run(feed());
        EXPECT_TRUE(ui.messages().isEmpty()) << c.name << ui.messages().join('\n').toStdString();
        ui.takeEvents();
        EXPECT_EQ(rows(c.exchange, "SECURITYNAME, TRN_QTY, EXPIRYDATE"),
                  (QList<QVariantList>{{"FUTCURUSDINR25JAN2024", 2000, "2024-01-25"}}))
            << c.name;
    }
}

// The trade-file messages name the file: a dangling link, and a file with no line.
TEST_F(TradeFeedFieldsTest, TradeFileMessagesNameTheFile) {
    const QString link = dir.filePath("gone.txt");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.txt"), link));
    session.settings.TradeFile = link;
    NSE_TradeImport(feed());
    const QStringList missing = ui.takeEvents();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].startsWith(
        "MESSAGE\tInformation\tTrade File is Missing or Invalid: " + link + " "))
        << missing[0].toStdString();

    writeFile(session.settings.NTradeFile, "");
    mcxSXimportCSV(feed());
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tMessage\tFile Doesn't belong to given date: " +
                                           session.settings.NTradeFile});
}

// The side as its layout declares it: the buy, its first value, with blanks around it (a tab,
// a no-break space) is the buy, on the first line and a later one: UNIT, TRN_QTY and BUYSELLIND
// are those of the bare buy. A value that is neither side is refused naming the file, the line
// and the field; the line imports take the other lines. (The BSE file has no side field: its
// member codes tell the side.)
TEST_F(TradeFeedFieldsTest, ASideIsReadByItsLayoutBeforeItSignsTheTrade) {
    for (const Path& p : paths()) {
        if (!p.layout->has("BUYSELLIND")) continue;
        const LayoutField& side = p.layout->field("BUYSELLIND");
        ASSERT_EQ(side.kind, LayoutKind::OneOf) << p.name;
        const QString buy = side.set.value(0);
        ASSERT_EQ(runOver(p, fileText({p.line(1), p.line(2)})), "") << p.name;
        const QList<QVariantList> bare = stored(p);
        ASSERT_EQ(bare.size(), 2) << p.name;
        for (const QString& padded :
             {" " + buy + " ", "  " + buy, "\t" + buy, buy + QChar(0xa0), " " + buy + "\t"}) {
            SCOPED_TRACE(std::string(p.name) + ": side \"" + padded.toStdString() + "\"");
            QStringList first = p.line(1), second = p.line(2);
            first[side.position] = second[side.position] = padded;
            EXPECT_EQ(runOver(p, fileText({first, second})), "");
            EXPECT_EQ(stored(p), bare);
        }
        for (const QString& neither : {QStringLiteral("3"), QStringLiteral("X"), buy + buy}) {
            SCOPED_TRACE(std::string(p.name) + ": side \"" + neither.toStdString() + "\"");
            QStringList second = p.line(2);
            second[side.position] = neither;
            const QString told = runOver(p, fileText({p.line(1), second}));
            EXPECT_TRUE(told.contains(*p.file) && told.contains("line 2") &&
                        told.contains("BUYSELLIND"))
                << told.toStdString();
            EXPECT_EQ(stored(p).size(), p.lineByLine ? 1 : 0);
        }
    }
}

// An instrument with a tab or a no-break space around it, on the first line or a later one, is
// that instrument: the line lands as the bare one does, never passed over as another's.
TEST_F(TradeFeedFieldsTest, AnInstrumentWithBlanksAroundItIsThatInstrument) {
    for (const Path& p : paths()) {
        const int at = p.layout->field("INSTRUMENT_TYPE").position;
        ASSERT_EQ(runOver(p, fileText({p.line(1), p.line(2)})), "") << p.name;
        const QList<QVariantList> bare = stored(p);
        ASSERT_EQ(bare.size(), 2) << p.name;
        const QString type = p.line(2).at(at);
        for (const QString& padded : {"\t" + type, type + "\t", QChar(0xa0) + type + QChar(0xa0),
                                      " \t" + type + " "}) {
            SCOPED_TRACE(std::string(p.name) + ": instrument \"" + padded.toStdString() + "\"");
            QStringList second = p.line(2);
            second[at] = padded;
            EXPECT_EQ(runOver(p, fileText({p.line(1), second})), "");
            EXPECT_EQ(stored(p), bare);
        }
    }
}

// A tab (or a no-break space) at the edge of every field the layout declares is a blank: the
// file lands as the same file without them, never refused as holding a control character. So does a file that ends
// with an empty line, or two, whichever line ends it has.
TEST_F(TradeFeedFieldsTest, TabsAtFieldEdgesAndEmptyLinesAtTheEndArePassedOver) {
    for (const char* ex : {"NSE", "MCX", "BSE", "USE"})
        contract(ex, "OPTCURUSDINR25JAN2024", 1000, 1);
    for (const Path& p : paths()) {
        // An option, so that its type and strike are read too.
        const auto line = [&](int n) {
            QStringList f = p.line(n);
            f[p.layout->field("INSTRUMENT_TYPE").position] = "OPTCUR";
            f[p.layout->field("OPTIONTYPE").position] = "CE";
            for (const char* strike : {"STRIKE", "STRIKEPRICE"})
                if (p.layout->has(strike)) f[p.layout->field(strike).position] = "82.5";
            return f;
        };
        ASSERT_EQ(runOver(p, fileText({line(1), line(2)})), "") << p.name;
        const QList<QVariantList> bare = stored(p);
        ASSERT_EQ(bare.size(), 2) << p.name;

        // A tab, and a no-break space, at both edges of every field.
        for (const QString& blank : {QStringLiteral("\t"), QString(QChar(0xa0))}) {
            QStringList padded = line(2);
            for (const LayoutField& f : p.layout->fields()) {
                QString& v = padded[f.position];
                if (!v.trimmed().isEmpty()) v = blank + v + blank;
            }
            EXPECT_EQ(runOver(p, fileText({line(1), padded})), "") << p.name;
            EXPECT_EQ(stored(p), bare) << p.name;
        }

        for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n")}) {
            for (const QByteArray& empty : {end, end + end, QByteArray("  ") + end}) {
                SCOPED_TRACE(std::string(p.name) + ": ending " + empty.toPercentEncoding().data());
                EXPECT_EQ(runOver(p, fileText({line(1), line(2)}, end) + empty), "");
                EXPECT_EQ(stored(p), bare);
            }
        }
    }
}

}  // namespace
}  // namespace tv
