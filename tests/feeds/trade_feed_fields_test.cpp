// Every trade feed driven with the one set of bad fields: the NSE, MCX and BSE files through the
// bulk loader and the MCX, USE and BSE files line by line. A bad field, a short line or a file
// with no record is refused or told, naming the file, and no trade of it reaches COTRNMAST.
// Also: a trade of a contract the master lacks is never kept without a word, and a contract's
// name is built from the expiry as read.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "bad_fields.h"
#include "bse_trade_import.h"
#include "exchange_trade_fixture.h"
#include "line_trade_import.h"
#include "mcx_trade_import.h"
#include "nse_trade_import.h"
#include "trade_import_steps.h"

namespace tv {
namespace {

using testing::BadFields;
using testing::BseTrade;
using testing::FieldKind;
using testing::McxTrade;
using testing::UseTrade;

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

// One trade feed: how to run it, its file, a good line and where each kind of field stands.
struct Feed {
    const char* name;
    QString exchange;
    QString* file;
    std::function<void(const FeedContext&)> run;
    QString line;
    int number, whole, date, key;  // field positions (from 0)
    bool lineByLine;
};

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
            {"NSE loader", "NSE", &session.settings.TradeFile, NSE_TradeImport, nseLine(), 15, 14,
             4, 3, false},
            {"MCX loader", "MCX", &session.settings.NTradeFile, MCX_TradeImport, McxTrade{1}.line(),
             17, 16, 5, 4, false},
            {"BSE loader", "BSE", &session.settings.BTradeFile, BSE_TradeImport, BseTrade{1}.line(),
             12, 14, 6, 5, false},
            {"MCX lines", "MCX", &session.settings.NTradeFile, mcxSXimportCSV, McxTrade{1}.line(),
             17, 16, 5, 4, true},
            {"USE lines", "USE", &session.settings.UTradeFile, USEimportCSV, use.line(), 14, 12, 18,
             7, true},
            {"BSE lines", "BSE", &session.settings.BTradeFile, BSEimportCSV, BseTrade{1}.line(), 12,
             14, 6, 5, true},
        };
    }
    void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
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
        QStringList shortLine = second.split(',');
        shortLine.removeLast();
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

}  // namespace
}  // namespace tv
