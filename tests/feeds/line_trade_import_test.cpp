#include "line_trade_import.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "exchange_trade_fixture.h"
#include "text_lines.h"
#include "trade_import_steps.h"

namespace tv {
namespace {

using testing::BseTrade;
using testing::McxTrade;
using testing::UseTrade;

QString kindText(const TradeLine& t) {
    switch (t.kind) {
        case TradeLine::Kind::Skipped:
            return "skipped";
        case TradeLine::Kind::Malformed:
            return "malformed";
        case TradeLine::Kind::Trade:
            break;
    }
    const DayTradeRow& r = t.row;
    return QStringList{QString::number(r.tradeNo),
                       r.buySellInd,
                       QString::number(r.lots),
                       r.userId,
                       r.orderNo.toString(),
                       r.orgClientId,
                       r.tmid,
                       r.ctclId,
                       r.strike.isNull() ? "null" : r.strike.toString(),
                       r.optionType,
                       r.securityName,
                       r.tradeDate.toString(Qt::ISODate),
                       r.expiryDate.toString(Qt::ISODate),
                       r.tradeTime,
                       r.orderTime}
        .join('|');
}

// A line whose field `i` (from 0) is replaced by `text`.
QString withField(const QString& line, int i, const QString& text) {
    QStringList f = line.split(',');
    f[i] = text;
    return f.join(',');
}

TEST(LineTradeReadTest, FieldMapsOfTheThreeFiles) {
    struct Case {
        const char* name;
        QString line;
        TradeLine (*read)(const QString&, qint64);
        QString expected;
    };
    McxTrade mcxSale{1};
    mcxSale.side = "2";
    mcxSale.lots = "3";
    McxTrade mcxBlankSide{2};  // blanks around the side are no part of it
    mcxBlankSide.side = " 1 ";
    mcxBlankSide.lots = "2";
    McxTrade mcxOption{3};
    mcxOption.instrument = "OPTCUR";
    mcxOption.option = "CE ";
    mcxOption.strike = "82.5";
    mcxOption.order = "000123";
    mcxOption.ctcl = " 111122223333 ";
    McxTrade mcxLongOrder{4};
    mcxLongOrder.order = "1234567890123456789";
    McxTrade mcxOther{5};
    mcxOther.instrument = "FUTCOM";
    McxTrade mcxNoUser{6};
    mcxNoUser.user = " ";
    McxTrade mcxBadPrice{7};
    QString badPrice = mcxBadPrice.line();
    {
        QStringList f = badPrice.split(',');
        f[17] = "8x";
        badPrice = f.join(',');
    }

    UseTrade useBuy{11};
    UseTrade useLowerB{12};
    useLowerB.side = "b";  // a side is read without letter case: the buy
    useLowerB.user = "abc";
    useLowerB.lots = "4";
    UseTrade useDashFirst{13};
    useDashFirst.user = "-x";
    useDashFirst.instrument = "OPTCUR";
    useDashFirst.option = "PE";
    useDashFirst.strike = "83";
    UseTrade useIrf{14};
    useIrf.instrument = "FUTIRF";

    BseTrade bseBuy{21};
    bseBuy.buyCtcl = "C-1";
    BseTrade bseSale{22};
    bseSale.buyer = "";
    bseSale.seller = "0612";
    bseSale.lots = "1";
    bseSale.sellCtcl = "C-2";
    BseTrade bseBoth{23};  // stored once, as a buy
    bseBoth.seller = "613";
    BseTrade bseNoKey{24};
    QString noKey = bseNoKey.line();
    noKey[0] = ' ';
    noKey.remove(1, 1);
    BseTrade bseIrc{25};
    bseIrc.instrument = "FUTIRC";
    BseTrade bseBadMember{26};
    bseBadMember.buyer = "M12";

    const QList<Case> cases = {
        {"mcx sale", mcxSale.line(), ReadMcxTradeLine,
         "1|2|-3|U1|7001|C1|M1||0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|10:15:01|"
         "10:14:59"},
        {"mcx side with blanks", mcxBlankSide.line(), ReadMcxTradeLine,
         "2|1|2|U1|7002|C1|M1||0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|10:15:01|"
         "10:14:59"},
        {"mcx option", mcxOption.line(), ReadMcxTradeLine,
         "3|1|2|U1|123|C1|M1|111122223333|82.5|CE|OPTCURUSDINR25JAN2024|2024-01-05|2024-01-25|"
         "10:15:01|10:14:59"},
        {"mcx long order number", mcxLongOrder.line(), ReadMcxTradeLine,
         "4|1|2|U1|1234567890123456789|C1|M1||0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|"
         "10:15:01|10:14:59"},
        {"mcx other instrument", mcxOther.line(), ReadMcxTradeLine, "skipped"},
        {"mcx blank user", mcxNoUser.line(), ReadMcxTradeLine, "skipped"},
        {"mcx bad price", badPrice, ReadMcxTradeLine, "malformed"},
        {"mcx short line", "1,11,x,FUTCUR,USDINR", ReadMcxTradeLine, "malformed"},
        {"mcx blank line", "  ", ReadMcxTradeLine, "skipped"},
        {"use buy", useBuy.line(), ReadUseTradeLine,
         "11|1|2|U1|8011|C1|M1||0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|10:15:01|"
         "10:15:01"},
        {"use lower-case b", useLowerB.line(), ReadUseTradeLine,
         "12|1|4|ABC|8012|C1|M1||0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|10:15:01|"
         "10:15:01"},
        {"use dash first", useDashFirst.line(), ReadUseTradeLine,
         "13|1|2|-X|8013|C1|M1||83|PE|OPTCURUSDINR25JAN2024|2024-01-05|2024-01-25|10:15:01|"
         "10:15:01"},
        {"use irf", useIrf.line(), ReadUseTradeLine, "skipped"},
        // Another instrument's line whatever its instrument field holds; one whose accepted type
        // stands beside that field has had its fields moved.
        {"use empty instrument", withField(useBuy.line(), 19, ""), ReadUseTradeLine, "skipped"},
        {"use number for instrument", withField(useBuy.line(), 19, "26000"), ReadUseTradeLine,
         "skipped"},
        {"use type one field on",
         withField(withField(useBuy.line(), 19, "25JAN2024"), 20, "FUTCUR"), ReadUseTradeLine,
         "malformed"},
        {"bse type one field back", withField(withField(bseBuy.line(), 4, " "), 3, "FUTIRD"),
         ReadBseTradeLine, "malformed"},
        {"bse buy", bseBuy.line(), ReadBseTradeLine,
         "21|1|2|101|9021|C1|612|C-1|0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|10:15:01|"
         "10:14:59"},
        {"bse sale", bseSale.line(), ReadBseTradeLine,
         "22|2|-1|102|9522|C2|612|C-2|0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|"
         "10:15:01|10:14:59"},
        {"bse both sides", bseBoth.line(), ReadBseTradeLine,
         "23|1|2|101|9023|C1|612||0|FX|FUTCURUSDINR25JAN2024|2024-01-05|2024-01-25|10:15:01|"
         "10:14:59"},
        {"bse no trade number", noKey, ReadBseTradeLine, "skipped"},
        {"bse irc", bseIrc.line(), ReadBseTradeLine, "skipped"},
        {"bse member code not a number", bseBadMember.line(), ReadBseTradeLine, "malformed"},
    };
    for (const Case& c : cases) EXPECT_EQ(kindText(c.read(c.line, 0)), c.expected) << c.name;
}

// A field read as a number is one wholly, finite and within its column (TRADEPRICE NUMBER(18,4),
// UNIT NUMBER(16), ORDERNO NUMBER(20)); lots are whole (a fraction is refused, never rounded),
// unsigned, the side giving the sign, and at least one lot. The line is refused naming the field
// from 1 and its text.
TEST(LineTradeReadTest, NumbersMustBeWhatTheySayAndFitTheirColumns) {
    const QString mcx = McxTrade{1}.line();
    UseTrade useSale{2};
    useSale.side = "S";
    const QString use = useSale.line();
    const QString bse = BseTrade{3}.line();
    const struct {
        const char* name;
        QString line;
        TradeLine (*read)(const QString&, qint64);
        QString problem;  // empty: a trade
    } cases[] = {
        {"mcx lots beyond UNIT", withField(mcx, 16, "1e308"), ReadMcxTradeLine,
         "the line, field TRN_QTY: \"1e308\" is larger than a NUMBER(16) column takes"},
        {"mcx price beyond NUMBER(18,4)", withField(mcx, 17, "1e300"), ReadMcxTradeLine,
         "the line, field TRADEPRICE: \"1e300\" is larger than a NUMBER(18,4) column takes"},
        {"mcx price below the bound", withField(mcx, 17, "99999999999999.9"), ReadMcxTradeLine, ""},
        {"mcx price at the bound", withField(mcx, 17, "100000000000000"), ReadMcxTradeLine,
         "the line, field TRADEPRICE: \"100000000000000\" is larger than a NUMBER(18,4) column "
         "takes"},
        {"mcx negative lots on a buy", withField(mcx, 16, "-3"), ReadMcxTradeLine,
         "the line, field TRN_QTY: \"-3\" is negative"},
        {"mcx lots below the smallest number", withField(mcx, 16, "1e-320"), ReadMcxTradeLine,
         "the line, field TRN_QTY: \"1e-320\" is not a whole number"},
        {"mcx half a lot is refused, never rounded", withField(mcx, 16, "0.5"), ReadMcxTradeLine,
         "the line, field TRN_QTY: \"0.5\" is not a whole number"},
        {"mcx 2.5 lots are refused, never rounded", withField(mcx, 16, "2.5"), ReadMcxTradeLine,
         "the line, field TRN_QTY: \"2.5\" is not a whole number"},
        {"mcx lots of 0", withField(mcx, 16, "0"), ReadMcxTradeLine,
         "the line, field TRN_QTY: \"0\" is 0"},
        {"mcx empty lots", withField(mcx, 16, " "), ReadMcxTradeLine,
         "the line, field TRN_QTY: \" \" is empty"},
        {"mcx lots with text after", withField(mcx, 16, "2 lots"), ReadMcxTradeLine,
         "the line, field TRN_QTY: \"2 lots\" is not a number"},
        {"mcx order number Infinity", withField(mcx, 26, "Infinity"), ReadMcxTradeLine,
         "the line, field ORDERNO: \"Infinity\" is not a number"},
        {"mcx order number abc", withField(mcx, 26, "abc"), ReadMcxTradeLine,
         "the line, field ORDERNO: \"abc\" is not a number"},
        {"mcx order number beyond 64 bits", withField(mcx, 26, "99999999999999999999"),
         ReadMcxTradeLine,
         "the line, field ORDERNO: \"99999999999999999999\" cannot be kept exactly here"},
        {"mcx order number beyond NUMBER(20)", withField(mcx, 26, "1e20"), ReadMcxTradeLine,
         "the line, field ORDERNO: \"1e20\" is larger than a NUMBER(20) column takes"},
        {"mcx order number 2.5", withField(mcx, 26, "2.5"), ReadMcxTradeLine,
         "the line, field ORDERNO: \"2.5\" is not a whole number"},
        {"mcx blank order number is 0", withField(mcx, 26, "  "), ReadMcxTradeLine, ""},
        {"mcx trade number 1e300", withField(mcx, 0, "1e300"), ReadMcxTradeLine,
         "the line, field TRADENO: \"1e300\" is larger than a NUMBER(20) column takes"},
        {"mcx strike NaN", withField(withField(mcx, 8, "CE"), 7, "NaN"), ReadMcxTradeLine,
         "the line, field STRIKEPRICE: \"NaN\" is not a number"},
        {"use negative lots on a sale", withField(use, 12, "-2"), ReadUseTradeLine,
         "the line, field TRN_QTY: \"-2\" is negative"},
        {"use lots beyond UNIT", withField(use, 12, "1e16"), ReadUseTradeLine,
         "the line, field TRN_QTY: \"1e16\" is larger than a NUMBER(16) column takes"},
        {"use price Infinity", withField(use, 14, "Infinity"), ReadUseTradeLine,
         "the line, field TRADEPRICE: \"Infinity\" is not a number"},
        {"use order number 12ab", withField(use, 10, "12ab"), ReadUseTradeLine,
         "the line, field ORDERNO: \"12ab\" is not a number"},
        {"bse lots beyond UNIT", withField(bse, 14, "1e308"), ReadBseTradeLine,
         "the line, field TRN_QTY: \"1e308\" is larger than a NUMBER(16) column takes"},
        {"bse a fraction of a lot", withField(bse, 14, "1.5"), ReadBseTradeLine,
         "the line, field TRN_QTY: \"1.5\" is not a whole number"},
        {"use 3.5 lots", withField(use, 12, "3.5"), ReadUseTradeLine,
         "the line, field TRN_QTY: \"3.5\" is not a whole number"},
        {"bse price beyond NUMBER(18,4)", withField(bse, 12, "1e14"), ReadBseTradeLine,
         "the line, field TRADEPRICE: \"1e14\" is larger than a NUMBER(18,4) column takes"},
    };
    for (const auto& c : cases) {
        const TradeLine t = c.read(c.line, 0);
        EXPECT_EQ(t.kind, c.problem.isEmpty() ? TradeLine::Kind::Trade : TradeLine::Kind::Malformed)
            << c.name;
        EXPECT_EQ(t.problem, c.problem) << c.name;
    }
    EXPECT_EQ(ReadMcxTradeLine(withField(mcx, 26, "  ")).row.orderNo.toLongLong(), 0);
}

TEST(LineTradeReadTest, BseOrderNumberIsField32WhenFilled) {
    BseTrade sale{1};
    sale.buyer = "";
    sale.seller = "612";
    sale.buyOrder = "555";
    sale.sellOrder = "777";
    EXPECT_EQ(ReadBseTradeLine(sale.line()).row.orderNo.toLongLong(), 555);
    sale.buyOrder = " ";
    EXPECT_EQ(ReadBseTradeLine(sale.line()).row.orderNo.toLongLong(), 777);
}

class LineTradeImportTest : public testing::ExchangeTradeTest {
  protected:
    void SetUp() override {
        ExchangeTradeTest::SetUp();
        for (const char* ex : {"MCX", "USE", "BSE"}) {
            contract(ex, "FUTCURUSDINR25JAN2024", 1000, 1);
            contract(ex, "FUTCURJPYINR25JAN2024", 100000, 0.01);
        }
    }
    QList<qint64> slnos(const QString& exchange) {
        QList<qint64> out;
        Rows q =
            db.query("SELECT TRN_SLNO FROM SYSADM.COTRNMAST WHERE EXCHANGE = ? ORDER BY TRN_SLNO",
                     {exchange});
        while (q.next()) out << q.value(0).toLongLong();
        return out;
    }
};

TEST_F(LineTradeImportTest, McxCopiesTheNewTradesOnceAndGrowthAddsOnlyTheNew) {
    McxTrade buy{1};
    McxTrade sale{2};
    sale.symbol = "JPYINR";
    sale.side = "2";
    sale.lots = "3";
    sale.client = "M1";  // the firm's own trade
    McxTrade other{3};
    other.instrument = "FUTCOM";
    McxTrade noUser{4};
    noUser.user = "";
    McxTrade again = buy;  // same trade and order number: stored once
    again.lots = "9";
    QList<McxTrade> trades{buy, sale, other, noUser, again};
    write(session.settings.NTradeFile, trades);
    // The serial numbers: the sequence's next values, in the order of the file.
    const qint64 next = db.scalar("SELECT LASTVAL + INCREMENT_BY FROM SYSADM.TV_SEQUENCE WHERE "
                                  "NAME = 'SYSDBSEQUENCE'")
                            .toLongLong();
    mcxSXimportCSV(feed());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(rows("MCX",
                   "TRADENO, UNIT, TRN_QTY, MULTIPLIER, BUYSELLIND, CLIENTCODE, TRADESTATUS, "
                   "SECURITYNAME, ORDERNO, IMP_FLAG"),
              (QList<QVariantList>{{1, 2, 2000, 1, "1", "C1", "11", "FUTCURUSDINR25JAN2024", 7001,
                                    QVariant(QString())},
                                   {2, -3, -300000, 0.01, "2", "PRO", "11", "FUTCURJPYINR25JAN2024",
                                    7002, QVariant(QString())}}));
    EXPECT_EQ(captions.mid(0, 3),
              (QStringList{"Importing From File", "Updating Clients", "Updating Multiplier"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.MC05012024 WHERE IMP_FLAG = 'Y'").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DBA_INDEXES WHERE TABLE_NAME = 'MC05012024'").toInt(),
              2);

    const QList<qint64> first = slnos("MCX");
    EXPECT_EQ(first, (QList<qint64>{next, next + 1}));
    EXPECT_EQ(db.scalar("SELECT TRADENO FROM SYSADM.COTRNMAST WHERE TRN_SLNO = ?", {next}), 1);
    mcxSXimportCSV(feed());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(slnos("MCX"), first);

    for (int i = 5; i <= 7; ++i) trades << McxTrade{i};
    write(session.settings.NTradeFile, trades);
    mcxSXimportCSV(feed());
    EXPECT_EQ(count(), 5);
    const QList<qint64> grown = slnos("MCX");
    EXPECT_EQ(grown, (QList<qint64>{next, next + 1, next + 2, next + 3, next + 4}));
    EXPECT_EQ(db.scalar("SELECT TRADENO FROM SYSADM.COTRNMAST WHERE TRN_SLNO = ?", {next + 4}),
              7);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// An MCX line carries at least 35 fields: lines of 36, 37 and 40, whatever the fields past
// those read hold, land as the line of 35 does.
TEST_F(LineTradeImportTest, McxLinesWithFieldsPastThoseReadLand) {
    const QStringList tails{"", ",7", ",12.25,ANY TEXT", ",1,054.25,X,,9"};
    QByteArray text;
    for (int i = 0; i < tails.size(); ++i)
        text += (McxTrade{i + 1}.line() + tails[i]).toLatin1() + "\r\n";
    write(session.settings.NTradeFile, QList<McxTrade>{}, text);
    mcxSXimportCSV(feed());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(rows("MCX", "TRADENO, UNIT"),
              (QList<QVariantList>{{1, 2}, {2, 2}, {3, 2}, {4, 2}}));
}

TEST_F(LineTradeImportTest, McxMissingContractStopsBeforeAnyCopy) {
    McxTrade known{1};
    McxTrade unknown{2};
    unknown.symbol = "EURINR";
    write(session.settings.NTradeFile, QList<McxTrade>{known, unknown});
    mcxSXimportCSV(feed());
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tMessage\tTrade Import is Cancelled,Some Contracts are "
                          "Missing. Import Contract Master then Import Trade File Again"});
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.MC05012024 WHERE IMP_FLAG IS NULL").toInt(),
              2);

    contract("MCX", "FUTCUREURINR25JAN2024", 1000, 1);
    mcxSXimportCSV(feed());
    EXPECT_TRUE(ui.takeEvents().isEmpty());
    EXPECT_EQ(count("EXCHANGE = 'MCX' AND TRN_QTY = 2000"), 2);
}

TEST_F(LineTradeImportTest, McxTerminalAndClientLists) {
    db.exec(
        "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, RECORDTYPE) VALUES "
        "('MCX', 'U1', 'A'), ('MCX', 'U2', NULL), ('NSE', 'U3', 'A'), ('MCX', 'C1', 'V'), "
        "('MCX', 'C2', 'V')");
    QList<McxTrade> t;
    for (int i = 1; i <= 5; ++i) t << McxTrade{i};
    t[1].user = "U2";  // untyped rows count once an 'A' row exists
    t[2].user = "U3";  // listed for NSE only
    t[3].client = "C2";
    t[4].client = "C3";  // not a listed client
    write(session.settings.NTradeFile, t);
    mcxSXimportCSV(feed());
    QList<QVariantList> copied = rows("MCX", "TRADENO");
    EXPECT_EQ(copied, (QList<QVariantList>{{1}, {2}, {4}}));
}

TEST_F(LineTradeImportTest, LongOrderNumbersStayDistinctAndExact) {
    McxTrade a{1};
    a.order = "1234567890123456781";
    McxTrade b{1};
    b.order = "1234567890123456782";
    write(session.settings.NTradeFile, QList<McxTrade>{a, b});
    mcxSXimportCSV(feed());
    EXPECT_EQ(rows("MCX", "ORDERNO"), (QList<QVariantList>{{Q_INT64_C(1234567890123456781)},
                                                           {Q_INT64_C(1234567890123456782)}}));
}

TEST_F(LineTradeImportTest, UnreadableLinesAreNamedAfterTheOthersAreTaken) {
    McxTrade first{1};
    McxTrade bad{2};
    bad.expiry = "31FEB2024";
    McxTrade last{3};
    write(session.settings.NTradeFile, QList<McxTrade>{first, bad, last});
    try {
        mcxSXimportCSV(feed());
        FAIL() << "no error";
    } catch (const TradeLineError& e) {
        EXPECT_EQ(e.message(), "Trade file " + session.settings.NTradeFile +
                                   ": line 2, field EXPIRYDATE: \"31FEB2024\" is not a date. "
                                   "2 lines imported, 1 line skipped.");
    }
    EXPECT_EQ(rows("MCX", "TRADENO"), (QList<QVariantList>{{1}, {3}}));
}

// Lots times the contract's lot are worked exactly: units no number keeps exactly refuse their
// line, naming it and the field, and the other lines are imported with their units as they are.
TEST_F(LineTradeImportTest, UnitsAreWorkedExactlyOrTheLineIsRefused) {
    McxTrade largest{1};
    largest.lots = "9223372036854775";  // 9223372036854775000 units, within 64 bits
    McxTrade past{2};
    past.lots = "9999999999999999";
    McxTrade justPast{3};
    justPast.lots = "9223372036854776";
    McxTrade sale{4};
    sale.side = "2";
    sale.lots = "9223372036854775";
    write(session.settings.NTradeFile, QList<McxTrade>{largest, past, justPast, sale});
    try {
        mcxSXimportCSV(feed());
        FAIL() << "no error";
    } catch (const TradeLineError& e) {
        EXPECT_EQ(e.message(), "Trade file " + session.settings.NTradeFile +
                                   ": line 2, field TRN_QTY: 9999999999999999 lots at the lot of "
                                   "1000 of FUTCURUSDINR25JAN2024 make 9999999999999999000 units, "
                                   "more than a number keeps exactly (and 1 more unreadable line). "
                                   "2 lines imported, 2 lines skipped.");
    }
    EXPECT_EQ(rows("MCX", "TRADENO, UNIT, TRN_QTY, typeof(TRN_QTY)"),
              (QList<QVariantList>{
                  {1, Q_INT64_C(9223372036854775), Q_INT64_C(9223372036854775000), "integer"},
                  {4, Q_INT64_C(-9223372036854775), Q_INT64_C(-9223372036854775000), "integer"}}));
}

// An expiry that is no date names its line and field; every other line is imported, and the
// message says how many of each.
TEST_F(LineTradeImportTest, ImpossibleExpiriesAreNamedAndTheOtherLinesImported) {
    const QStringList expiries = {"31-02-2026",  "29-02-2025", "00-00-0000",
                                  "00-JAN-2026", "29FEB2025",  "00JAN2026"};
    struct Import {
        void (*run)(const FeedContext&);
        QString* file;
        QString exchange;
        std::function<QString(qint64, const QString&)> line;
    };
    const QList<Import> imports = {
        {USEimportCSV, &session.settings.UTradeFile, "USE",
         [](qint64 n, const QString& expiry) {
             UseTrade t{n};
             if (!expiry.isEmpty()) t.expiry = expiry;
             return t.line();
         }},
        {BSEimportCSV, &session.settings.BTradeFile, "BSE",
         [](qint64 n, const QString& expiry) {
             BseTrade t{n};
             if (!expiry.isEmpty()) t.expiry = expiry;
             return t.line();
         }},
    };
    for (const Import& im : imports) {
        QByteArray file = im.line(1, {}).toLatin1() + "\r\n";
        for (int i = 0; i < expiries.size(); ++i)
            file += im.line(10 + i, expiries[i]).toLatin1() + "\r\n";
        // A line too long to hold is passed over like an unreadable one.
        file += QByteArray(kMaxTextLineChars + 1, ',') + "\r\n";
        file += im.line(2, {}).toLatin1();
        QFile f(*im.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        try {
            im.run(feed());
            ADD_FAILURE() << "no error for " << im.exchange.toStdString();
        } catch (const TradeLineError& e) {
            EXPECT_EQ(e.message(),
                      QString("Trade file %1: line 2, field EXPIRYDATE: \"31-02-2026\" is not a "
                              "date (and 6 more unreadable lines). 2 lines imported, 7 lines "
                              "skipped.")
                          .arg(*im.file));
        }
        EXPECT_EQ(rows(im.exchange, "TRADENO, SECURITYNAME"),
                  (QList<QVariantList>{{1, "FUTCURUSDINR25JAN2024"}, {2, "FUTCURUSDINR25JAN2024"}}))
            << im.exchange.toStdString();
    }
}

// However the file's lines end, each is one trade line.
TEST_F(LineTradeImportTest, LinesEndAtCrLfLfOrCr) {
    const struct {
        const char* name;
        QList<QByteArray> ends;  // after each of three lines
    } cases[] = {
        {"CR LF", {"\r\n", "\r\n", "\r\n"}},
        {"LF", {"\n", "\n", "\n"}},
        {"CR alone", {"\r", "\r", "\r"}},
        {"mixed", {"\r", "\n", "\r\n"}},
        {"last line without an end", {"\r", "\r", ""}},
        {"empty lines between", {"\r\r", "\n\r\n", "\r"}},
    };
    qint64 tradeNo = 0;
    for (const auto& c : cases) {
        QByteArray file;
        const qint64 first = tradeNo + 1;
        for (const QByteArray& end : c.ends) file += UseTrade{++tradeNo}.line().toLatin1() + end;
        QFile f(session.settings.UTradeFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        USEimportCSV(feed());
        EXPECT_EQ(count("EXCHANGE = 'USE' AND TRADENO BETWEEN ? AND ?", {first, tradeNo}), 3)
            << c.name;
        EXPECT_EQ(count("EXCHANGE = 'USE' AND UNIT = 2 AND TRADEPRICE = 83.5"), tradeNo) << c.name;
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(LineTradeImportTest, FileAndDateChecksChangeNothing) {
    struct Import {
        void (*run)(const FeedContext&);
        QString* file;
        QString line;  // of another date
        QString table;
    };
    McxTrade mcx{1};
    mcx.date = "06 JAN 2024 10:00:00";
    UseTrade use{1};
    use.date = "06 JAN 2024 10:00:00";
    BseTrade bse{1};
    bse.date = "06-JAN-2024";
    const QList<Import> imports = {
        {mcxSXimportCSV, &session.settings.NTradeFile, mcx.line(), "MC05012024"},
        {USEimportCSV, &session.settings.UTradeFile, use.line(), "UC05012024"},
        {BSEimportCSV, &session.settings.BTradeFile, bse.line(), "BC05012024"},
    };
    for (const Import& im : imports) {
        const QString path = *im.file;
        im.file->clear();
        im.run(feed());
        EXPECT_EQ(ui.takeEvents(),
                  QStringList{"MESSAGE\tInformation\tTrade File is Missing or Invalid"});
        *im.file = path;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(im.line.toLatin1() + "\r\n");
        f.close();
        im.run(feed());
        EXPECT_EQ(ui.takeEvents(),
                  QStringList{"MESSAGE\tMessage\tFile Doesn't belong to given date: " + path});
        EXPECT_FALSE(db.hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = ?", {im.table}))
            << im.table.toStdString();
    }
    EXPECT_EQ(count(), 0);
}

// A FIFO or device named as the trade file is a missing file, said at once; a binary file is said
// to be no text, not a file of another date; a byte-order mark is no part of the first line.
TEST_F(LineTradeImportTest, WhatIsNoTextFileIsNamedAndAByteOrderMarkIsSkipped) {
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString binary = dir.filePath("binary");
    {
        QFile f(binary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x7F" "ELF\x02\x01\0\0", 8));
    }
    const QString missing = "MESSAGE\tInformation\tTrade File is Missing or Invalid: ";
    const struct {
        QString path;
        QString says;  // the message box, or the error thrown
    } cases[] = {
        {fifo, missing + fifo + " is a FIFO, not a file"},
        {"/dev/zero", missing + "/dev/zero is a device, not a file"},
        {dir.path(), missing + dir.path() + " is a directory, not a file"},
        {binary, "File " + binary + ", line 1: the line holds a NUL byte: the file is not text"},
    };
    for (const auto& c : cases) {
        session.settings.NTradeFile = c.path;
        try {
            mcxSXimportCSV(feed());
            EXPECT_EQ(ui.takeEvents(), QStringList{c.says});
        } catch (const ImportError& e) {
            EXPECT_EQ(e.message(), c.says);
            EXPECT_TRUE(ui.takeEvents().isEmpty());
        }
    }
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = 'MC05012024'"));

    session.settings.NTradeFile = dir.filePath("bom.txt");
    QFile f(session.settings.NTradeFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" + McxTrade{1}.line().toLatin1() + "\r\n");
    f.close();
    mcxSXimportCSV(feed());
    EXPECT_TRUE(ui.takeEvents().isEmpty());
    EXPECT_EQ(rows("MCX", "TRADENO"), (QList<QVariantList>{{1}}));
}

TEST_F(LineTradeImportTest, UseOpensContractsAndKeepsTradesOfOtherExpiries) {
    db.exec(
        "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, RECORDTYPE) VALUES "
        "('USE', 'U1', 'A'), ('USE', 'U2', 'A'), ('USE', 'U1', 'V')");
    UseTrade buy{1};
    UseTrade sale{2};
    sale.side = "S";
    sale.symbol = "JPYINR";
    sale.expiry = "24FEB2024";  // no contract yet
    UseTrade otherExpiry{1};    // same trade and order number, another expiry
    otherExpiry.expiry = "24FEB2024";
    otherExpiry.symbol = "EURINR";
    UseTrade notValid{3};
    notValid.user = "U2";  // an 'A' row but no 'V' row
    UseTrade noKey{4};
    noKey.user = "  ";
    QList<UseTrade> trades{buy, sale, otherExpiry, notValid, noKey};
    write(session.settings.UTradeFile, trades);
    USEimportCSV(feed());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(rows("USE", "TRADENO, SECURITYNAME, UNIT, TRN_QTY, MULTIPLIER, USERID, CTCLID"),
              (QList<QVariantList>{
                  {1, "FUTCUREURINR24FEB2024", 2, 2000, 1, "U1", QVariant(QString())},
                  {1, "FUTCURUSDINR25JAN2024", 2, 2000, 1, "U1", QVariant(QString())},
                  {2, "FUTCURJPYINR24FEB2024", -2, -200000, 0.01, "U1", QVariant(QString())}}));
    EXPECT_EQ(db.scalar("SELECT MKTLOT FROM SYSADM.COCONTRACTS WHERE EXCHANGE = 'USE' AND "
                        "CONTNAME = 'FUTCURJPYINR24FEB2024'")
                  .toInt(),
              100000);
    USEimportCSV(feed());
    EXPECT_EQ(count("EXCHANGE = 'USE'"), 3);

    // The file grows: only the new trade is added.
    trades << UseTrade{5};
    write(session.settings.UTradeFile, trades);
    USEimportCSV(feed());
    EXPECT_EQ(count("EXCHANGE = 'USE'"), 4);
    EXPECT_EQ(count("EXCHANGE = 'USE' AND TRADENO = 5 AND UNIT = 2"), 1);
}

TEST_F(LineTradeImportTest, BseStoresTheFirmsSideAndPurgesCancelledStatuses) {
    db.exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, TRADESTATUS) VALUES ('NSE', 5, '17')");
    db.exec(
        "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, RECORDTYPE) VALUES "
        "('BSE', '00101', 'A'), ('BSE', '102', 'A')");
    BseTrade buy{1};
    BseTrade sale{2};
    sale.buyer = "";
    sale.seller = "612";
    sale.sellUser = "102";
    sale.lots = "3";
    BseTrade stranger{3};
    stranger.buyUser = "103";
    QList<BseTrade> trades{buy, sale, stranger};
    write(session.settings.BTradeFile, trades);
    BSEimportCSV(feed());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(rows("BSE",
                   "TRADENO, BUYSELLIND, UNIT, TRN_QTY, USERID, ORGCLIENTID, TMID, "
                   "CLIENTCODE"),
              (QList<QVariantList>{{1, "1", 2, 2000, "101", "C1", "612", "C1"},
                                   {2, "2", -3, -3000, "102", "C2", "612", "C2"}}));
    EXPECT_EQ(count("TRADESTATUS = '17'"), 0);
    BSEimportCSV(feed());
    EXPECT_EQ(count("EXCHANGE = 'BSE'"), 2);

    // The file grows: only the new trade is added.
    trades << BseTrade{4};
    write(session.settings.BTradeFile, trades);
    BSEimportCSV(feed());
    EXPECT_EQ(count("EXCHANGE = 'BSE'"), 3);
    EXPECT_EQ(count("EXCHANGE = 'BSE' AND TRADENO = 4 AND UNIT = 2"), 1);
}

}  // namespace
}  // namespace tv
