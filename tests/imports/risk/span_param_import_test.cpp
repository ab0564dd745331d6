// The SPAN risk-parameter import: the rows each part of a file gives, per exchange, and the
// files that are refused without touching the stored parameters.

#include "span_param_import.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "interaction.h"
#include "session.h"
#include "temp_install.h"

namespace tv {
namespace {

// Pieces of a SPAN document.
QString el(const QString& name, const QString& body) {
    // Wraps the body without escaping it, so tests can pass entity references and raw markup
    // through.
    return "<" + name + ">" + body + "</" + name + ">";
}
// Gives n a elements holding base, base+1 and so on; the default gives 1 to 16, which is why
// stored rows show PARA01 1 and PARA16 16, and tail goes inside ra after the values.
QString ra(int n = 16, double base = 1, const QString& tail = {}) {
    QString s;
    for (int i = 0; i < n; ++i) s += el("a", QString::number(base + i));
    return el("ra", s + tail);
}
QString und(const QString& exch, const QString& pf) {
    return el("undPf", el("exch", exch) + el("pfCode", pf));
}
// Children come in the order p, setlDate, ra; the importer refuses an ra ahead of setlDate.
QString fut(const QString& p, const QString& date, const QString& risk = ra()) {
    return el("fut", el("p", p) + el("setlDate", date) + risk);
}
// The o text lands in CALLPUTFLAG and k in STRIKEPRICE; p defaults to 1.5 and d to 0.5, which
// stored option rows show as PRICE and DELTA.
QString opt(const QString& o, const QString& k, const QString& p = "1.5",
            const QString& d = "0.5") {
    return el("opt", el("o", o) + el("k", k) + el("p", p) + el("d", d) + ra());
}
QString series(const QString& date, const QString& opts) {
    return el("series", el("setlDate", date) + opts);
}
// pfName and phyName let the BSE test build an equityPf holding an equity element; the delta goes
// in a d after the sixteen a values inside ra.
QString phyPf(const QString& pf, const QString& p, const QString& delta = "1",
              const QString& pfName = "phyPf", const QString& phyName = "phy") {
    return el(pfName, el("pfCode", pf) + el(phyName, el("p", p) + ra(16, 1, el("d", delta))));
}
QString rate(const QString& val) {
    return el("rate", el("val", val));
}
QString doc(const QString& clearingOrgBody) {
    return "<?xml version=\"1.0\"?>\n<spanFile>\n<!-- prices "
           "-->\n<pointInTime><date>20261201</date>"
           "\n<clearingOrg><ec>NSCCL</ec>\n" +
           clearingOrgBody + "\n</clearingOrg></pointInTime></spanFile>\n";
}
// Gives n attributes a0="0", a1="1" and so on, to splice into a start tag.
QString manyAttributes(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QStringLiteral(" a%1=\"%1\"").arg(i);
    return s;
}
QString exchange(const QString& exch, const QString& body) {
    return el("exchange", el("exch", exch) + body);
}

class SpanImportTest : public ::testing::Test {
  protected:
    SpanImportTest() {
        // A day-month-year working date; rows store it as WDATE 2026-12-05.
        session.WorkingDate = "05-12-2026";
        // Yesterday's rows of two exchanges, and one written under a code of its own.
        for (const char* code : {"NSE", "MCX", "NSX"})
            install.db().exec(
                "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL) VALUES "
                "(?, 'OLD')",
                {QString(code)});
    }

    // Reusing a name overwrites the earlier file, which the case loops rely on to write every case
    // to the same path.
    QString write(const QString& text, const QString& name = "span.xml") {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }

    // Imports and returns the counts shown, in order.
    QList<int> import(SpanExchange ex, const QString& path, bool expectOk = true) {
        // Every count the import reports is collected; each must arrive while
        // session.ImportRunning is set, and the flag must be cleared on return, on success and
        // refusal alike.
        QList<int> counts;
        SpanImportHooks hooks;
        hooks.onCount = [&](int n) {
            counts << n;
            EXPECT_TRUE(session.ImportRunning);
        };
        EXPECT_EQ(ImportSpanParams(install.db(), ui, session, ex, path, hooks), expectOk);
        EXPECT_FALSE(session.ImportRunning);
        return counts;
    }

    // The stored rows of one exchange code prefix, in insert order, columns as text.
    QStringList rows(const QString& prefix, const QString& columns =
                                                "EXCHANGE, INSTRUMENT_TYPE, SYMBOL, INDEXTYPE, "
                                                "EXPDATE, PRICE, PARA01, PARA16, SPREADVAL, "
                                                "DELTA, STRIKEPRICE, CALLPUTFLAG") {
        // LIKE prefix% takes every code starting with the prefix, so rows("NSE") also lists NSEX
        // rows but not NSX ones; NULL cells print as -, and ROWID keeps insert order.
        Rows q =
            install.db().query("SELECT " + columns +
                                   " FROM SYSTEM.CUREPCAT$_PARAM_FILE WHERE EXCHANGE LIKE ? "
                                   "ORDER BY ROWID",
                               {prefix + "%"});
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QString("-") : q.value(i).toString());
            out << cells.join('|');
        }
        return out;
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    Session session;
    QTemporaryDir dir;
};

// The one message a successful import shows.
const QString kSuccess = "MESSAGE\tMessage\tRisk Parameter File Successfully Imported";

TEST_F(SpanImportTest, FuturesPortfolioGivesAPriceRowAndARiskArrayRowPerFuture) {
    const QString file = doc(exchange(
        "NSE", el("futPf", und("NSE", "USDINR") + fut("83.1525", "2026-12-29") +
                               fut("83.4", "20270128") + fut("83.6500005", "2027-02-25"))));
    // Six rows give seven counts, 0 through 6.
    EXPECT_EQ(import(SpanExchange::NSE, write(file)), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ui.messages(), QStringList{kSuccess});
    // Each future gives a price row (type C, PRICE set, PARA 0) then a risk-array row (no type,
    // PRICE 0, PARA01 1 to PARA16 16); 83.6500005 is stored to six places as 83.650001, and
    // 20270128 as 2027-01-28.
    EXPECT_EQ(rows("NSE"), (QStringList{"NSE|C|USDINR|FUT|2026-12-29|83.1525|0|0|0|1|0|-",
                                        "NSE|-|USDINR|FUT|2026-12-29|0|1|16|0|1|0|-",
                                        "NSE|C|USDINR|FUT|2027-01-28|83.4|0|0|0|1|0|-",
                                        "NSE|-|USDINR|FUT|2027-01-28|0|1|16|0|1|0|-",
                                        "NSE|C|USDINR|FUT|2027-02-25|83.650001|0|0|0|1|0|-",
                                        "NSE|-|USDINR|FUT|2027-02-25|0|1|16|0|1|0|-"}));
    // Every row carries the working date, whatever the file's own date; MCX rows stay.
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSTEM.CUREPCAT$_PARAM_FILE WHERE "
                                  "EXCHANGE = 'NSE' AND WDATE = '2026-12-05'"),
              6);
    EXPECT_EQ(rows("MCX", "SYMBOL"), QStringList{"OLD"});
    // A code outside the exchange's prefix is not the exchange's: it stays.
    EXPECT_EQ(rows("NSX", "SYMBOL"), QStringList{"OLD"});
}

TEST_F(SpanImportTest, OnlyTheFirstOptionOfEachPortfolioIsMarked) {
    const QString series1 =
        series("2026-12-29", opt("C", "83.25") + opt("P", "83.25") + opt("C", "0.5475"));
    const QString series2 =
        series("2027-01-28", opt("C", "0.55") + opt("P", "84") + opt("C", "84.5"));
    const QString file = doc(exchange(
        "NSE", el("oopPf", und("NSE", "USDINR") + series1 + series2) +
                   el("oopPf", und("NSE", "JPYINR") + series("2026-12-29", opt("P", "0.5")))));
    // Seven options give seven rows, one each, with no separate risk-array row; type C goes only
    // to the first option of each oopPf, even across its two series.
    EXPECT_EQ(import(SpanExchange::NSE, write(file)).last(), 7);
    EXPECT_EQ(
        rows("NSE",
             "INSTRUMENT_TYPE, SYMBOL, EXPDATE, STRIKEPRICE, CALLPUTFLAG, PRICE, "
             "DELTA, PARA16"),
        (QStringList{
            "C|USDINR|2026-12-29|83.25|C|1.5|0.5|16", "-|USDINR|2026-12-29|83.25|P|1.5|0.5|16",
            // A strike is kept at its column's two places, as the database rounds it.
            "-|USDINR|2026-12-29|0.55|C|1.5|0.5|16", "-|USDINR|2027-01-28|0.55|C|1.5|0.5|16",
            "-|USDINR|2027-01-28|84|P|1.5|0.5|16", "-|USDINR|2027-01-28|84.5|C|1.5|0.5|16",
            "C|JPYINR|2026-12-29|0.5|P|1.5|0.5|16"}));
}

// Every exchange's strikes are stored as STRIKEPRICE NUMBER(8,2) keeps them: rounded to two
// places, halves away from zero.
TEST_F(SpanImportTest, StrikesAreRoundedToTheirColumnOnEveryExchange) {
    // Every exchange gives the same four values: 90.505 to 90.51, 90.504 to 90.5, 0.005 to 0.01,
    // and 90.5 stays 90.5.
    const struct {
        SpanExchange exchange;
        const char* code;
    } exchanges[] = {{SpanExchange::NSE, "NSE"},
                     {SpanExchange::MCX, "MCX"},
                     {SpanExchange::USE, "USE"},
                     {SpanExchange::BSE, "BSE"}};
    for (const auto& ex : exchanges) {
        const QString file = doc(exchange(
            ex.code,
            el("oopPf", und(ex.code, "EURINR") +
                            series("2026-12-29", opt("C", "90.505") + opt("P", "90.504") +
                                                     opt("C", "0.005") + opt("P", "90.5")))));
        import(ex.exchange, write(file));
        EXPECT_EQ(rows(ex.code, "STRIKEPRICE, CALLPUTFLAG"),
                  (QStringList{"90.51|C", "90.5|P", "0.01|C", "90.5|P"}))
            << ex.code;
    }
}

// A name written in another code page is refused at the line it stands on.
TEST_F(SpanImportTest, AByteOutsideTheFilesEncodingIsRefusedAtItsLine) {
    QByteArray file =
        doc(exchange("NSE", "\n" + el("futPf", und("NSE", "USDINR") + fut("83", "2026-12-29"))))
            .toUtf8();
    // A lone 0xE9 byte followed by an ASCII letter is not a valid UTF-8 sequence.
    file.replace("USDINR", "USD\xe9INR");
    const QString path = dir.filePath("latin.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    import(SpanExchange::NSE, path, false);
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\t" + path +
                                         ", line 7: the line's text is not UTF-8, the file's "
                                         "encoding"});
    EXPECT_EQ(rows("NSE", "SYMBOL"), QStringList{"OLD"});
}

TEST_F(SpanImportTest, UnderlyingAndCombinedCommodityRows) {
    // The first ccDef has one somTiers rate and three dSpread rates; only its first dSpread rate,
    // 400, is stored, next to the somTiers row of 250.
    const QString ccDef = el("ccDef", el("cc", "USDINR") + el("somTiers", el("tier", rate("250"))) +
                                          el("dSpread", el("spread", "1") + rate("400")) +
                                          el("dSpread", el("spread", "2") + rate("500")) +
                                          el("dSpread", el("spread", "3") + rate("600")));
    // exchange("NSEX", "") adds no row but sets the code the ccDef rows take, and rows("NSE")
    // lists them because NSEX starts with NSE.
    const QString file =
        doc(exchange("NSE", phyPf("USDINR", "83.05", "0.98")) + exchange("NSEX", "") + ccDef +
            el("ccDef", el("cc", "EURINR") + el("dSpread", rate("700"))) +
            el("ccDef", el("cc", "GBPINR") + el("somTiers", el("tier", rate("90")))));
    // One underlying row, then 4 counts for the first ccDef, 1 and 1 for the others.
    EXPECT_EQ(import(SpanExchange::NSE, write(file)).last(), 7);
    // The underlying row has no EXPDATE, takes PARA from its ra and DELTA 0.98 from its d; a
    // somTiers row is type S with DELTA and STRIKEPRICE null, a dSpread row has no type and zeros
    // there, and both carry CALLPUTFLAG P. The EURINR dSpread, which has no spread element, still
    // gives a row.
    EXPECT_EQ(
        rows("NSE"),
        (QStringList{"NSE|C|USDINR|OPT|-|83.05|1|16|0|0.98|0|-",
                     // The ccDef takes the code of the last exchange before it.
                     "NSEX|S|USDINR|OPT|-|0|0|0|250|-|-|P", "NSEX|-|USDINR|OPT|-|0|0|0|400|0|0|P",
                     "NSEX|-|EURINR|OPT|-|0|0|0|700|0|0|P", "NSEX|S|GBPINR|OPT|-|0|0|0|90|-|-|P"}));
}

TEST_F(SpanImportTest, McxCodesEndAsMcx) {
    // The MSEI exchange code and the MCXSX undPf code both end as MCX; one underlying row and two
    // rows per future make five.
    const QString file =
        doc(exchange("MSEI", phyPf("USDINR", "83") +
                                 el("futPf", und("MSEI", "USDINR") + fut("83", "2026-12-29")) +
                                 el("futPf", und("MCXSX", "EURINR") + fut("90", "2026-12-29"))));
    EXPECT_EQ(import(SpanExchange::MCX, write(file)).last(), 5);
    EXPECT_EQ(rows("MCX", "EXCHANGE, SYMBOL, INDEXTYPE"),
              (QStringList{"MCX|USDINR|OPT", "MCX|USDINR|FUT", "MCX|USDINR|FUT", "MCX|EURINR|FUT",
                           "MCX|EURINR|FUT"}));
    EXPECT_EQ(rows("NSE", "SYMBOL"), QStringList{"OLD"});
}

TEST_F(SpanImportTest, BseReadsItsOwnPortfolioKinds) {
    // The BSE file holds a phyPf, an equityPf, an oopPf and an ooePf.
    const QString file = doc(exchange(
        "BSE", phyPf("EURINR", "90") + phyPf("USDINR", "83.1", "1", "equityPf", "equity") +
                   el("oopPf", und("BSE", "USDINR") +
                                   series("2026-12-29", opt("C", "83") + opt("P", "83"))) +
                   el("ooePf", und("BSE", "EURINR") + series("2026-12-29", opt("C", "90")))));
    EXPECT_EQ(import(SpanExchange::BSE, write(file)).last(), 4);
    // For BSE the equityPf gives the 83.1 underlying row and the ooePf's option follows the
    // oopPf's two; the phyPf's EURINR row at 90 is not among them, leaving four rows.
    EXPECT_EQ(rows("BSE", "INSTRUMENT_TYPE, SYMBOL, INDEXTYPE, PRICE"),
              (QStringList{"C|USDINR|OPT|83.1", "C|USDINR|OPT|1.5", "-|USDINR|OPT|1.5",
                           "C|EURINR|OPT|1.5"}));
    // The other exchanges read no ooePf and no equityPf.
    EXPECT_EQ(import(SpanExchange::USE, write(QString(file).replace("BSE", "USE"))).last(), 3);
    EXPECT_EQ(rows("USE", "INSTRUMENT_TYPE, SYMBOL, INDEXTYPE, PRICE"),
              (QStringList{"C|EURINR|OPT|90", "C|USDINR|OPT|1.5", "-|USDINR|OPT|1.5"}));
}

TEST_F(SpanImportTest, SettlementDatesInTheFormsTheDatabaseReads) {
    struct Case {
        const char* text;
        const char* stored;
    };
    // Dashed, packed and slashed dates all store as YYYY-MM-DD, and blanks around the text are
    // dropped.
    const Case cases[] = {{"2026-12-29", "2026-12-29"},
                          {"20261229", "2026-12-29"},
                          {"2026/12/29", "2026-12-29"},
                          {" 2027-01-05 ", "2027-01-05"}};
    for (const Case& c : cases) {
        const QString file =
            doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("83", c.text))));
        import(SpanExchange::NSE, write(file));
        // Each import replaces the previous pass's NSE rows, so only this future's price and
        // risk-array rows remain, both with the date.
        EXPECT_EQ(rows("NSE", "EXPDATE"), (QStringList{c.stored, c.stored})) << c.text;
    }
}

// A refused file: the error box names the file and line, and yesterday's rows all stay.
TEST_F(SpanImportTest, RefusedFilesChangeNothing) {
    // A valid portfolio, put ahead of some bad parts, so a refusal is shown to store none of its
    // rows either.
    const QString futures = el("futPf", und("NSE", "USDINR") + fut("83", "2026-12-29"));
    struct Case {
        const char* what;
        QString file;
        const char* says;
    };
    // Messages about a place give ", line N: "; those about the whole file, such as a missing
    // exchange row, follow the path with ": " only.
    const Case cases[] = {
        {"not XML", "this is not a span file", "line 1"},
        {"cut short", doc(exchange("NSE", futures)).left(200), "line"},
        {"no clearingOrg", "<spanFile><pointInTime><x/></pointInTime></spanFile>",
         "no pointInTime/clearingOrg"},
        {"15 a values",
         doc(exchange(
             "NSE", futures + el("futPf", und("NSE", "EURINR") + fut("90", "2026-12-29", ra(15))))),
         "ra holds 15 a values, not 16"},
        {"17 a values",
         doc(exchange("NSE", el("futPf", und("NSE", "EURINR") + fut("90", "2026-12-29", ra(17))))),
         "more than 16"},
        {"ra before setlDate",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR") +
                                             el("fut", el("p", "83") + ra() +
                                                           el("setlDate", "2026-12-29"))))),
         "ra in fut is out of place"},
        {"fut without ra",
         doc(exchange("NSE",
                      el("futPf", und("NSE", "USDINR") +
                                      el("fut", el("p", "83") + el("setlDate", "2026-12-29"))))),
         "fut has no ra"},
        {"no undPf", doc(exchange("NSE", el("futPf", fut("83", "2026-12-29")))), "undPf"},
        {"underlying after futures", doc(exchange("NSE", futures + phyPf("USDINR", "83"))),
         "after a futures or option portfolio"},
        {"second phy",
         doc(exchange("NSE", el("phyPf", el("pfCode", "X") +
                                             el("phy", el("p", "1") + ra(16, 1, el("d", "1"))) +
                                             el("phy", el("p", "2") + ra(16, 1, el("d", "1")))))),
         "a second phy"},
        {"bad date",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("83", "2026-13-45")))),
         "field setlDate: \"2026-13-45\" is not a date"},
        {"year 26",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("83", "0026-12-29")))),
         "field setlDate: \"0026-12-29\" is not a date"},
        {"year 26 packed",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("83", "00261229")))),
         "field setlDate: \"00261229\" is not a date"},
        {"empty date", doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("83", "")))),
         "field setlDate: \"\" is empty"},
        // Two digits where the year leads would be a day's: 26-12-29 is no 29 December 2026.
        {"two-digit year first",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("83", "26-12-29")))),
         "field setlDate: \"26-12-29\" is not a date"},
        // Refused before the XML reader, whose time would grow with the square of their number.
        {"200,000 attributes",
         doc(exchange("NSE", futures)).replace("<futPf>", "<futPf" + manyAttributes(200000) + ">"),
         "line 6: the element 'futPf' holds more than 256 attributes"},
        // Nothing to replace yesterday's parameters with.
        {"no exchange", doc(""), ": the file holds no parameter row"},
        {"exchange without portfolios", doc(exchange("NSE", "")),
         ": the file holds no parameter row"},
        {"another exchange's file",
         doc(exchange("MSEI", el("futPf", und("MSEI", "USDINR") + fut("83", "2026-12-29")))),
         ": the file holds no NSE parameter row (its exchange codes: 'MSEI')"},
        {"combined commodities without an exchange",
         doc(el("ccDef", el("cc", "USDINR") + el("dSpread", rate("4")))),
         "holds no NSE parameter row (its exchange codes: '')"},
        {"long symbol",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR-LONG") + fut("83", "2026-12-29")))),
         "field SYMBOL: \"USDINR-LONG\" is longer than the 10 characters of SYMBOL"},
        // A row without its symbol or exchange is found by nothing.
        {"empty pfCode",
         doc(exchange("NSE", el("futPf", und("NSE", "") + fut("83", "2026-12-29")))),
         "field SYMBOL: \"\" is empty"},
        {"blank pfCode of an underlying", doc(exchange("NSE", phyPf(" ", "83"))),
         "field SYMBOL: \"\" is empty"},
        {"empty cc",
         doc(exchange("NSE", "") + el("ccDef", el("cc", "") + el("dSpread", rate("4")))),
         "field SYMBOL: \"\" is empty"},
        {"empty exch",
         doc(exchange("", el("futPf", und("NSE", "USDINR") + fut("83", "2026-12-29")))),
         "field EXCHANGE: \"\" is empty"},
        // A price is never negative; a risk-array value keeps its sign.
        {"negative price",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("-3.25", "2026-12-29")))),
         "field PRICE: \"-3.25\" is negative"},
        {"price too large",
         doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("123456789", "2026-12-29")))),
         "field PRICE: \"123456789\" is larger than a NUMBER(14,6) column"},
        {"two somTiers rates",
         doc(el("ccDef", el("cc", "USDINR") + el("somTiers", el("tier", rate("1") + rate("2"))))),
         "more than one rate"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's messages so each case shows exactly one.
        ui.takeEvents();
        const QString path = write(c.file, "bad.xml");
        // No count is reported at all, not even for valid rows ahead of the bad part, so a refusal
        // comes before the import reports any count.
        EXPECT_EQ(import(SpanExchange::NSE, path, false).size(), 0) << c.what;
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t" + path))
            << c.what << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.says)) << c.what << " " << shown[0].toStdString();
        // The fixture's OLD NSE row survives every refusal.
        EXPECT_EQ(rows("NSE", "SYMBOL"), QStringList{"OLD"}) << c.what;
    }
}

// A number the table cannot keep is refused at its own line, naming the column and the text as
// the file writes it (not the value it reads as, "inf" for 1e400).
TEST_F(SpanImportTest, NumbersBeyondTheirColumnNameTheFieldAndTheFilesText) {
    // Sixteen a values one a line (the first on line 7, below the body's first line), the one at
    // `at` written as `text`.
    const auto risk = [](int at, const QString& text) {
        QString s;
        for (int i = 0; i < 16; ++i) s += "\n" + el("a", i == at ? text : QString::number(i));
        return el("ra", s);
    };
    // One futures portfolio around the case's fut.
    const auto futures = [](const QString& body) {
        return doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + body)));
    };
    // An option portfolio with one series holding one option, whose body the case gives.
    const auto options = [](const QString& body) {
        return doc(exchange(
            "NSE", el("oopPf", und("NSE", "USDINR") +
                                   el("series", el("setlDate", "2026-12-29") + el("opt", body)))));
    };
    // A ccDef after an empty NSE exchange, so its rows take the NSE code.
    const auto ccDef = [](const QString& body) {
        return doc(exchange("NSE", "") + el("ccDef", el("cc", "X") + body));
    };
    const QString opt = el("o", "C") + el("k", "83") + el("p", "1") + el("d", "0.5") + ra();
    struct Case {
        QString file;
        const char* says;  // nullptr: imported
    } cases[] = {
        {futures(fut("83", "2026-12-29", risk(2, "1e400"))),
         "line 9, field PARA03: \"1e400\" is too large for a number"},
        {futures(fut("83", "2026-12-29", risk(15, "-123456789"))),
         "line 22, field PARA16: \"-123456789\" is larger than a NUMBER(14,6) column takes"},
        // 99999999.9999999 is 100000000 at the column's six decimals.
        {futures(
             el("fut", "\n" + el("p", "99999999.9999999") + el("setlDate", "2026-12-29") + ra())),
         "line 7, field PRICE: \"99999999.9999999\" is larger than a NUMBER(14,6) column takes"},
        {futures(fut("99999999.999999", "2026-12-29")), nullptr},
        {options(QString(opt).replace(el("d", "0.5"), "\n" + el("d", "1000"))),
         "line 7, field DELTA: \"1000\" is larger than a NUMBER(9,6) column takes"},
        {options(QString(opt).replace(el("k", "83"), "\n" + el("k", "1e6"))),
         "line 7, field STRIKEPRICE: \"1e6\" is larger than a NUMBER(8,2) column takes"},
        {options(QString(opt).replace(el("k", "83"), "\n" + el("k", "83,25"))),
         "line 7, field STRIKEPRICE: \"83,25\" is not a number"},
        {options(QString(opt).replace(el("d", "0.5"), "\n" + el("d", "0.5d"))),
         "line 7, field DELTA: \"0.5d\" is not a number"},
        {ccDef("\n" + el("somTiers", el("tier", rate("1e9")))),
         "line 7, field SPREADVAL: \"1e9\" is larger than a NUMBER(14,6) column takes"},
        // Only a combined commodity's first spread rate is stored.
        {ccDef(el("dSpread", rate("4") + rate("1e400"))), nullptr},
        {ccDef(el("dSpread", "\n" + rate("1e400") + rate("4"))),
         "line 7, field SPREADVAL: \"1e400\" is too large for a number"},
    };
    for (const Case& c : cases) {
        ui.takeEvents();
        const QString path = write(c.file, "big.xml");
        // Taken per case, since successful cases replace the NSE rows; 99999999.999999 fits
        // because eight integer digits and six decimals fill NUMBER(14,6).
        const QStringList before = rows("NSE");
        import(SpanExchange::NSE, path, c.says == nullptr);
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << c.file.toStdString();
        if (!c.says) {
            EXPECT_EQ(shown[0], kSuccess) << c.file.toStdString();
            continue;
        }
        // Here the path and "line" are joined by a space, not the comma the entity and nesting
        // tests see.
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t" + path + " " + c.says))
            << shown[0].toStdString();
        // A refused import leaves the NSE rows exactly as before, including those of an earlier
        // successful case.
        EXPECT_EQ(rows("NSE"), before) << c.says;
    }
}

// The document type may declare entities: those the file defines with their text are read;
// one whose text lies outside the file (a path, an address) or one the file never defines is
// refused at its line, where it would otherwise read as nothing.
TEST_F(SpanImportTest, OnlyEntitiesTheFileDefinesItselfAreRead) {
    const auto withDoctype = [](const QString& doctype, const QString& pfCode) {
        return doc(exchange("NSE", el("futPf", und("NSE", pfCode) + fut("83", "2026-12-29"))))
            .replace("\n<spanFile>", "\n" + doctype + "\n<spanFile>");
    };
    struct Case {
        const char* what;
        QString file;
        const char* says;  // nullptr: imported
    } cases[] = {
        {"external",
         withDoctype("<!DOCTYPE spanFile [\n<!ENTITY x SYSTEM \"file:///etc/hostname\">\n]>",
                     "&x;"),
         "line 3: the entity 'x' is external ('file:///etc/hostname')"},
        {"public",
         withDoctype("<!DOCTYPE spanFile [\n\n<!ENTITY x PUBLIC \"-//X\" \"http://h/x\">]>",
                     "USD&x;"),
         "line 4: the entity 'x' is external ('http://h/x')"},
        {"external parameter entity",
         withDoctype("<!DOCTYPE spanFile [<!ENTITY % p SYSTEM \"p.dtd\"> %p;]>", "USDINR"),
         "line 2: the entity 'p' is external ('p.dtd')"},
        {"internal one holding an external one",
         withDoctype("<!DOCTYPE spanFile [<!ENTITY x SYSTEM \"f\"><!ENTITY y \"U&x;\">]>", "&y;"),
         "line 2: the entity 'x' is external"},
        // Declarations elsewhere are not read: what they would define is undefined here.
        {"defined outside", withDoctype("<!DOCTYPE spanFile SYSTEM \"span.dtd\">", "&y;"),
         "line 7: the entity 'y' is not defined in the file"},
        {"undefined", doc(exchange("NSE", el("futPf", und("NSE", "&y;")))),
         "line 6: the entity 'y' is not"},
        {"defined in the file",
         withDoctype("<!DOCTYPE spanFile [<!ENTITY x \"USDINR\">]>", "&x;&#32;"), nullptr},
    };
    for (const Case& c : cases) {
        ui.takeEvents();
        const QString path = write(c.file, "entity.xml");
        import(SpanExchange::NSE, path, c.says == nullptr);
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << c.what;
        if (!c.says) {
            EXPECT_EQ(shown[0], kSuccess) << c.what;
            // &x;&#32; reads as USDINR followed by a blank, and both rows store USDINR without it.
            EXPECT_EQ(rows("NSE", "SYMBOL"), (QStringList{"USDINR", "USDINR"})) << c.what;
            continue;
        }
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t" + path + ", " + c.says))
            << c.what << " " << shown[0].toStdString();
        EXPECT_EQ(rows("NSE", "SYMBOL"), QStringList{"OLD"}) << c.what;
    }
}

// Elements nested `depth` levels deep around `text`, one level a line.
QString nested(int depth, const QString& text) {
    // Each opening tag is followed by a newline, so the k-th b opens k lines below the element it
    // is put in; the closing tags share the last line.
    return QString("<b>\n").repeated(depth) + text + QString("</b>").repeated(depth);
}

TEST_F(SpanImportTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // extra goes between the undPf and the fut, where the importer passes over an element it does
    // not use.
    const auto futures = [](const QString& price, const QString& extra = {}) {
        return doc(
            exchange("NSE", el("futPf", und("NSE", "USDINR") + extra + fut(price, "2026-12-29"))));
    };
    struct Case {
        const char* what;
        QString file;
        const char* says;  // nullptr: imported
    } cases[] = {
        {"deep value", futures(nested(70000, "83")), "p holds elements nested more than 256"},
        {"deep passed-over element", futures("83", el("junk", nested(70000, "x"))),
         "junk holds elements nested more than 256"},
        {"shallow value", futures(nested(3, "83")), nullptr},
    };
    for (const Case& c : cases) {
        ui.takeEvents();
        const QString path = write(c.file, "deep.xml");
        import(SpanExchange::NSE, path, c.says == nullptr);
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << c.what;
        if (!c.says) {
            EXPECT_EQ(shown[0], kSuccess) << c.what;
            // Three levels of b around 83 are within the limit, and the price is still read as 83.
            EXPECT_EQ(rows("NSE", "PRICE").first(), "83") << c.what;
            continue;
        }
        // The line of the level that went too deep.
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t" + path + ", line 26"))
            << c.what << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.says)) << c.what << shown[0].toStdString();
        EXPECT_EQ(rows("NSE", "SYMBOL"), QStringList{"OLD"}) << c.what;
    }
}

TEST_F(SpanImportTest, ARowTheDatabaseRefusesUndoesTheWholeImport) {
    {
        // SYSTEM is written inside a transaction, also on the connection's own handle.
        Transaction tx(install.db());
        // The trigger goes in through a raw QSqlQuery on the same connection, inside the
        // transaction, and aborts any insert with SYMBOL BAD.
        QSqlQuery trigger(install.db().connection());
        ASSERT_TRUE(
            trigger.exec("CREATE TRIGGER SYSTEM.REFUSE_BAD BEFORE INSERT ON "
                         "CUREPCAT$_PARAM_FILE WHEN NEW.SYMBOL = 'BAD' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        tx.commit();
    }
    // The first portfolio's two rows go in before the trigger refuses the BAD one.
    const QString file =
        doc(exchange("NSE", el("futPf", und("NSE", "USDINR") + fut("83", "2026-12-29")) +
                                el("futPf", und("NSE", "BAD") + fut("83", "2026-12-29"))));
    // The counts reach 2, the USDINR rows, before the refusal; the trigger's text is the whole
    // message, and only the OLD row remains, so the rows already written were undone.
    EXPECT_EQ(import(SpanExchange::NSE, write(file), false).last(), 2);
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\trefused"});
    EXPECT_EQ(rows("NSE", "SYMBOL"), QStringList{"OLD"});
    // The interaction is no longer busy after the failure.
    EXPECT_FALSE(ui.busy());
}

TEST_F(SpanImportTest, MissingPathOrFileIsToldBeforeAnythingIsRead) {
    // focusPath must be called when the path is empty.
    bool focused = false;
    SpanImportHooks hooks;
    hooks.focusPath = [&] { focused = true; };
    EXPECT_FALSE(ImportSpanParams(install.db(), ui, session, SpanExchange::USE, "", hooks));
    EXPECT_TRUE(focused);
    EXPECT_FALSE(ImportSpanParams(install.db(), ui, session, SpanExchange::USE,
                                  dir.filePath("none.xml"), hooks));
    // A folder is no file either; the message says what it is.
    EXPECT_FALSE(ImportSpanParams(install.db(), ui, session, SpanExchange::USE, dir.path(), hooks));
    // Each failure shows one message; the \\n in the expected text is a backslash and an n, not a
    // line break.
    EXPECT_EQ(ui.messages(),
              (QStringList{"MESSAGE\tValidate\tFile Name is Missing!",
                           "MESSAGE\tTERAVOLK\tInvalid File Name or Path.\\nFile does not "
                           "exist.\\n" +
                               dir.filePath("none.xml") + " does not exist",
                           "MESSAGE\tTERAVOLK\tInvalid File Name or Path.\\nFile does not "
                           "exist.\\n" +
                               dir.path() + " is a directory, not a file"}));
    EXPECT_EQ(rows("NSE", "SYMBOL"), QStringList{"OLD"});
}

// A number is the element's whole text (blanks around it allowed), never the number it begins
// with nor 0 for text: a price or a scenario value that is no number refuses the file.
TEST_F(SpanImportTest, NumbersMustBeNumbersWholly) {
    // Puts the case's text in the first a, PARA01, and 1 in the other fifteen.
    const auto risk = [](const QString& first) {
        QString s = el("a", first);
        for (int i = 1; i < 16; ++i) s += el("a", "1");
        return el("ra", s);
    };
    struct Case {
        const char* element;  // "p" or "a" (PARA01)
        const char* text;
        const char* stored;  // nullptr: refused as no number
    } cases[] = {
        {"p", "12.5", "12.5"},   {"p", " 3.25 ", "3.25"},   {"p", "1e3", "1000"},
        {"p", ".5", "0.5"},      {"p", "+4", "4"},          {"p", "abc", nullptr},
        {"p", "83,25", nullptr}, {"p", "12.5abc", nullptr}, {"p", "", nullptr},
        {"p", "-", nullptr},     {"a", "-7.25", "-7.25"},   {"a", "Infinity", nullptr},
        {"a", "NaN", nullptr},   {"a", "(7)", nullptr},     {"a", "0x10", nullptr},
        {"a", "7e", nullptr},
    };
    for (const Case& c : cases) {
        ui.takeEvents();
        const QStringList before = rows("NSE");
        // The other element holds a valid value: 83 for the price, or 1 for PARA01.
        const bool price = QString(c.element) == "p";
        const QString file = doc(exchange(
            "NSE", el("futPf", und("NSE", "USDINR") + fut(price ? c.text : "83", "2026-12-29",
                                                          risk(price ? "1" : c.text)))));
        const QString path = write(file, "numbers.xml");
        import(SpanExchange::NSE, path, c.stored != nullptr);
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << c.text;
        if (c.stored) {
            EXPECT_EQ(shown[0], kSuccess) << c.text;
            // The price row comes first and the risk-array row second, so PRICE is read from row 0
            // and PARA01 from row 1.
            EXPECT_EQ(rows("NSE", price ? "PRICE" : "PARA01").value(price ? 0 : 1), c.stored)
                << c.text;
            continue;
        }
        const QString column = price ? "PRICE" : "PARA01";
        // The error starts with the path, a space and "line", and ends with the column and the
        // text as written; an empty text says "is empty" instead of "is not a number".
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t" + path + " line "))
            << shown[0].toStdString();
        EXPECT_TRUE(
            shown[0].endsWith(", field " + column + ": \"" + c.text +
                              (QString(c.text).isEmpty() ? "\" is empty" : "\" is not a number")))
            << shown[0].toStdString();
        EXPECT_EQ(rows("NSE"), before) << c.text;
    }
}

// The rows an import replaces are those of its exchange's codes; a file holding none of them
// (another exchange's file chosen in the wrong row) would empty them, and is refused.
TEST_F(SpanImportTest, AFileMustHoldRowsOfItsRowsExchange) {
    // USE and BSE also get OLD rows, so each exchange's refusal can be seen to leave its own rows.
    install.db().exec(
        "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL) VALUES "
        "('USE', 'OLD'), ('BSE', 'OLD')");
    // One futures portfolio whose exchange and undPf both carry the given code.
    const auto futures = [](const QString& code) {
        return doc(exchange(code, el("futPf", und(code, "USDINR") + fut("83", "2026-12-29"))));
    };
    struct Case {
        SpanExchange row;
        const char* prefix;  // the rows the import replaces
        QString file;
        bool imported;
    } cases[] = {
        {SpanExchange::NSE, "NSE", futures("MSEI"), false},
        {SpanExchange::NSE, "NSE", futures("MCX"), false},
        {SpanExchange::MCX, "MCX", futures("NSE"), false},
        {SpanExchange::USE, "USE", futures("BSE"), false},
        {SpanExchange::BSE, "BSE", futures("USE"), false},
        // Codes are compared as the table's rows are, letter case included.
        {SpanExchange::NSE, "NSE", futures("nse"), false},
        {SpanExchange::MCX, "MCX", futures("MSEI"), true},
        {SpanExchange::MCX, "MCX", futures("MCXSX"), true},
        {SpanExchange::USE, "USE", futures("USE"), true},
        // One code of the exchange is enough: the rows of others go in as the file writes them.
        {SpanExchange::NSE, "NSE",
         doc(exchange("NSX", phyPf("USDINR", "83")) + exchange("NSE", phyPf("EURINR", "90"))),
         true},
    };
    for (const Case& c : cases) {
        ui.takeEvents();
        // The exchange's rows before the import, to compare against after a refusal.
        const QStringList before = rows(c.prefix, "EXCHANGE, SYMBOL");
        import(c.row, write(c.file, "codes.xml"), c.imported);
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << c.file.toStdString();
        if (c.imported) {
            EXPECT_EQ(shown[0], kSuccess);
            // A successful import removes the OLD row of its prefix.
            EXPECT_FALSE(rows(c.prefix, "SYMBOL").contains("OLD")) << c.file.toStdString();
            continue;
        }
        EXPECT_TRUE(shown[0].contains(QString(": the file holds no %1 parameter row (its "
                                              "exchange codes: ")
                                          .arg(c.prefix)))
            << shown[0].toStdString();
        EXPECT_EQ(rows(c.prefix, "EXCHANGE, SYMBOL"), before) << c.file.toStdString();
    }
}

TEST_F(SpanImportTest, ARealSizedFileImportsWithTheCountMoving) {
    // 50,000 futures in 10 portfolios: 100,000 rows, written piece by piece.
    const QStringList outer = doc(exchange("NSE", "#")).split('#');
    const QString path = dir.filePath("big.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(outer[0].toUtf8());
    const QByteArray risk = ra().toUtf8();
    for (int pf = 0; pf < 10; ++pf) {
        f.write("<futPf>" + und("NSE", QString("SYM%1").arg(pf)).toUtf8());
        // Prices rise from 80 in steps of 0.0025, written with QByteArray::number.
        for (int i = 0; i < 5000; ++i)
            f.write("<fut><p>" + QByteArray::number(80 + i * 0.0025) +
                    "</p><setlDate>2026-12-29</setlDate>" + risk + "</fut>\n");
        f.write("</futPf>");
    }
    f.write(outer[1].toUtf8());
    f.close();

    const QList<int> counts = import(SpanExchange::NSE, path);
    // 100,000 rows give 100,001 counts, each equal to its position, so the count moves by exactly
    // one per row from 0 to 100,000, none skipped or repeated.
    ASSERT_EQ(counts.size(), 100001);
    for (int i = 0; i < counts.size(); ++i) ASSERT_EQ(counts[i], i);
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSTEM.CUREPCAT$_PARAM_FILE WHERE "
                                  "EXCHANGE = 'NSE'"),
              100000);
}

TEST_F(SpanImportTest, CommodityExpiriesMoveOneDayEarlier) {
    // Two dated rows, one with a time of day, then one with no EXPDATE.
    for (const char* e : {"2024-01-31", "2024-03-01 10:00:00"})
        install.db().exec("INSERT INTO SYSADM.REPCAT$_PARAM_FILE (SYMBOL, EXPDATE) VALUES ('X', ?)",
                          {QString(e)});
    install.db().exec("INSERT INTO SYSADM.REPCAT$_PARAM_FILE (SYMBOL) VALUES ('N')");
    // Called twice, so each date moves back two days: 2024-01-31 becomes 2024-01-29, and
    // 2024-03-01 10:00:00 passes 29 February, as 2024 is a leap year, to 2024-02-28 keeping its
    // time; the NULL date stays NULL, printed as -.
    ShiftCommodityExpiries(install.db());
    ShiftCommodityExpiries(install.db());
    Rows q = install.db().query(
        "SELECT NVL(EXPDATE, '-') FROM SYSADM.REPCAT$_PARAM_FILE ORDER BY ROWID");
    QStringList dates;
    while (q.next()) dates << q.value(0).toString();
    EXPECT_EQ(dates, (QStringList{"2024-01-29", "2024-02-28 10:00:00", "-"}));
}

}  // namespace
}  // namespace tv
