/*
 * Checks the market-watch rate import end to end. It writes .xlsx sheets with libxlsxwriter, runs
 * `RateImport_NOW` through a feed context and compares the rows left in SYSADM.CODAILYPRICE. Cases
 * cover how contract names are built per exchange, first loads against later updates, empty and
 * bad cells, and expiry dates. Failing imports must name the file, the row and the field and must
 * write nothing. The last two tests cover the global rate-workbook attachment made at start-up and
 * the refresh cycle's save before each sheet is read.
 */
#include "excel_rate_import.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "database.h"
#include "excel_attachment.h"
#include "interaction.h"
#include "refresh_cycle.h"
#include "session.h"
#include "temp_install.h"
#include "layout_walk.h"
#include "workbook_reader.h"
#include "workbook_rows.h"

namespace tv {
namespace {

using Row = QVariantList;  // a null QVariant is an empty cell

// Column order of every generated sheet; `quote` fills the first four columns and the LTP column,
// index 8.
const QStringList kHeadings{"Symbol",  "Expiry Date", "Strike Price", "Option Type",
                            "Buy Qty", "Buy Price",   "Sell Qty",     "Sell Price",
                            "LTP",     "Open",        "High",         "Low"};

// The sheet of the kept .xls fixture (data/market_watch.xls, see make_market_watch_xls.pl).
const QList<Row> kMarketWatch{
    {"USDINR", "26DEC2026", 0, {}, 100, 83.24, 200, 83.26, 83.25, 83.1, 83.3, 83.0},
    {"10YGS7", "26DEC2026", 0, {}, 5, 101.4, 5, 101.6, 101.5, 101, 102, 100},
    {"USDINR", "26DEC2026", 84, "CE", 10, 0.74, 10, 0.76, 0.75, 0.7, 0.8, 0.6},
    {"eurinr", "26DEC2026", 0, {}, 1, 90.4, 1, 90.6, 90.5, 90, 91, 89},
    {"JPYINR ", "26DEC2026", 0, {}, 1, 55.1, 1, 55.2, 55.125, 55, 56, 54},
    {"EURUSD", "26DEC2026", {}, {}, 1, 1.08, 1, 1.09, 1.0825, 1.08, 1.09, 1.07},
    {"GBPINR", "26DEC2026", 0, {}, 1, 104, 1, 105, {}, {}, {}, {}},
    {"USDINR", "26DEC2026", 83.5, "PE", 1, 0.31, 1, 0.32, 0.3125, 0.3, 0.4, 0.2},
};

// One market-watch row: symbol, expiry, strike, option type and last traded price.
Row quote(const QVariant& symbol, const QVariant& expiry, const QVariant& strike,
          const QVariant& type, const QVariant& ltp) {
    // The nine ones fill the quantity, price, open, high and low columns so that only the LTP
    // varies between rows.
    return {symbol, expiry, strike, type, 1, 1, 1, 1, ltp, 1, 1, 1};
}

// Writes the headings to row 0 and each Row to the rows below, so the first data row is workbook
// row 2 in error messages.
void writeXlsx(const QString& path, const QList<Row>& rows,
               const QStringList& headings = kHeadings) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "MarketWatch");
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(sheet, 0, c, headings[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // A null QVariant writes nothing, leaving a truly empty cell rather than an empty
            // string.
            if (v.isNull()) continue;
            if (v.typeId() == QMetaType::QString) {
                worksheet_write_string(sheet, r + 1, c, v.toString().toUtf8().constData(), nullptr);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r + 1, c, &dt, dateFormat);
            } else {
                worksheet_write_number(sheet, r + 1, c, v.toDouble(), nullptr);
            }
        }
    // ASSERT_EQ inside a void helper only returns from this helper; the calling test goes on and
    // fails later.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

class ExcelRateImportTest : public ::testing::Test {
  protected:
    // The working date uses the same dd-mm-yyyy form as the date that `import` passes by default.
    void SetUp() override { session.WorkingDate = "12-12-2026"; }

    QString workbook(const QList<Row>& rows, const QString& name = "mw.xlsx") {
        const QString path = dir.filePath(name);
        writeXlsx(path, rows);
        return path;
    }
    // The work directory lives inside the temporary dir, so it goes away with the test.
    FeedContext context() { return FeedContext{db, ui, session, dir.filePath("work"), {}}; }
    // Of the four screen callbacks, the third appends every text to text4 and the fourth keeps
    // only the last label; the first two are left empty.
    void import(const QString& file, const QString& exchange, const QString& date = "12-12-2026") {
        RateImport_NOW(context(), date, file, exchange,
                       RateImportScreen{{},
                                        {},
                                        [this](const QString& t) { text4 << t; },
                                        [this](const QString& t) { label11 = t; }});
    }
    void price(const QString& contract, double strike, const QString& type, const QString& exchange,
               double closPrice, const QString& date = "2026-12-12") {
        db.exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE,"
            " EXCHANGE, CLOSPRICE) VALUES (?, ?, ?, ?, ?, ?)",
            {date, contract, strike, type, exchange, closPrice});
    }
    // Every price row as "contract strike type exchange price expiry", in written order.
    QStringList prices() {
        // The expectations show six fields per row, with expiry last and NULL printed as "-".
        return testing::QueryRows(
            db,
            "SELECT CONTNAME, STRIKEPRICE, OPTIONTYPE, EXCHANGE, CLOSPRICE, EXPIRYDATE, WDATE"
            " FROM SYSADM.CODAILYPRICE ORDER BY ROWID",
            6);
    }

    // Declaration order matters: db is a reference into install, so install must be built before
    // it.
    QTemporaryDir dir;
    testing::TempInstall install;
    Database& db = install.db();
    ScriptedInteraction ui;
    Session session;
    QStringList text4;
    QString label11;
};

// The fixture sheet in both formats, once per exchange: the instrument rule's cases.
class MarketWatchFixtureTest : public ExcelRateImportTest,
                               public ::testing::WithParamInterface<const char*> {
  protected:
    QString fixture() {
        // The "xls" case reads the kept fixture file, while "xlsx" writes the same rows fresh, so
        // both formats must yield identical rows.
        if (QString(GetParam()) == "xls")
            return QStringLiteral(TEST_SOURCE_DIR "/data/market_watch.xls");
        return workbook(kMarketWatch);
    }
};

TEST_P(MarketWatchFixtureTest, FirstLoadGivesTheRowsOfTheInstrumentRuleForEachExchange) {
    const QString file = fixture();
    // Only "NSE" and "BSE" pick their own rate-future prefix; every other exchange, including
    // lower-case "nse", gets FUTIRF, so the match is case-sensitive.
    const struct {
        QString exchange;
        QString rateFuture;  // the interest-rate future of the exchange
    } cases[] = {{"NSE", "FUTIRC"},
                 {"BSE", "FUTIRD"},
                 {"MCX", "FUTIRF"},
                 {"USE", "FUTIRF"},
                 {"nse", "FUTIRF"}};
    for (const auto& c : cases) {
        // Emptying the table makes each import the first load of the day for that exchange.
        db.exec("DELETE FROM SYSADM.CODAILYPRICE");
        import(file, c.exchange);
        const QString x = c.exchange, f = c.rateFuture;
        // Currency pairs become FUTCUR or OPTCUR plus symbol and expiry text, and other symbols
        // take the exchange's rate-future prefix. Expiry 26DEC2026 is stored as 2026-12-26.
        EXPECT_EQ(prices(), (QStringList{
                                "FUTCURUSDINR26DEC2026 0 FX " + x + " 83.25 2026-12-26",
                                f + "10YGS726DEC2026 0 FX " + x + " 101.5 2026-12-26",
                                "OPTCURUSDINR26DEC2026 84 CE " + x + " 0.75 2026-12-26",
                                // Lower case and a trailing blank fail the currency test.
                                f + "EURINR26DEC2026 0 FX " + x + " 90.5 2026-12-26",
                                "FUTCURJPYINR26DEC2026 0 FX " + x + " 55.125 2026-12-26",
                                // An empty strike is a future.
                                "FUTCUREURUSD26DEC2026 0 FX " + x + " 1.0825 2026-12-26",
                                // GBPINR has no last traded price: no row.
                                "OPTCURUSDINR26DEC2026 83.5 PE " + x + " 0.3125 2026-12-26",
                            }))
            << x.toStdString();
    }
    // A clean run leaves no message, the label at "Idle" and the last status text empty.
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(label11, "Idle");
    EXPECT_EQ(text4.last(), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, MarketWatchFixtureTest, ::testing::Values("xls", "xlsx"));

// A later load changes every stored row of the key and inserts unseen keys, while the first load
// inserted one row per sheet row.
TEST_F(ExcelRateImportTest, LaterLoadsUpdateKeysPresentAndAddNewOnes) {
    // First call of the day: a contract listed twice gives two rows.
    import(workbook({quote("USDINR", "26DEC2026", 0, {}, 83.25),
                     quote("USDINR", "26DEC2026", 0, {}, 83.5)}),
           "NSE");
    // Prices of another exchange and another date stay out of it.
    price("FUTCURUSDINR26DEC2026", 0, "FX", "MCX", 70);
    // Rows for the MCX exchange and for 11 December must be left alone by an NSE import on 12
    // December.
    price("FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 60, "2026-12-11");
    import(workbook({quote("USDINR", "26DEC2026", 0, "CE", 84.0),
                     quote("EURINR", "26DEC2026", 0, {}, 90.25),
                     quote("USDINR", "26DEC2026", 84, "CE", "0.75"),
                     quote("EURINR", "26DEC2026", 0, {}, 91)}),
           "NSE");
    // The USDINR row typed "CE" with strike 0 still updates the 0/FX future rows, and the text
    // "0.75" is read as a number.
    EXPECT_EQ(prices(), (QStringList{
                            "FUTCURUSDINR26DEC2026 0 FX NSE 84 2026-12-26",
                            "FUTCURUSDINR26DEC2026 0 FX NSE 84 2026-12-26",
                            "FUTCURUSDINR26DEC2026 0 FX MCX 70 -",
                            "FUTCURUSDINR26DEC2026 0 FX NSE 60 -",
                            // New in the later sheet: inserted, then updated by its second row.
                            "FUTCUREURINR26DEC2026 0 FX NSE 91 2026-12-26",
                            "OPTCURUSDINR26DEC2026 84 CE NSE 0.75 2026-12-26",
                        }));
}

// A row stored without an expiry is updated in place, and its expiry stays NULL, so the update
// writes only the price.
TEST_F(ExcelRateImportTest, PricesWrittenByAnotherSourceAreUpdatedNotDoubled) {
    price("FUTCURUSDINR26DEC2026", 0, "FX", "MCX", 70);
    import(workbook({quote("USDINR", "26DEC2026", 0, {}, 83.25)}), "MCX");
    EXPECT_EQ(prices(), QStringList{"FUTCURUSDINR26DEC2026 0 FX MCX 83.25 -"});
}

TEST_F(ExcelRateImportTest, AnEmptyPriceLosesNothingStoredAndStopsNothing) {
    // Both rows are stored before the sheet is read, so the later import is an update and not a
    // first load.
    price("FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 83);
    price("FUTCUREURINR26DEC2026", 0, "FX", "NSE", 90);
    import(workbook({quote("USDINR", "26DEC2026", 0, {}, {}),   // empty: price kept
                     quote("EURINR", "26DEC2026", 0, {}, " "),  // blank: price kept
                     quote("GBPINR", "26DEC2026", 0, {}, {}),   // new, no price: no row
                     quote("USDJPY", "26DEC2026", 0, {}, 150.125)}),
           "NSE");
    EXPECT_EQ(prices(), (QStringList{"FUTCURUSDINR26DEC2026 0 FX NSE 83 -",
                                     "FUTCUREURINR26DEC2026 0 FX NSE 90 -",
                                     "FUTCURUSDJPY26DEC2026 0 FX NSE 150.125 2026-12-26"}));
    // An update reads the text wholly as a number, blanks around it allowed.
    import(workbook({quote("USDJPY", "26DEC2026", 0, {}, " 151.5 ")}), "NSE");
    EXPECT_EQ(prices().last(), "FUTCURUSDJPY26DEC2026 0 FX NSE 151.5 2026-12-26");
    // The first load of a day skips unpriced rows the same way.
    import(workbook({quote("USDINR", "26DEC2026", 0, {}, {}),
                     quote("EURINR", "26DEC2026", 0, {}, 90.5)}),
           "NSE", "13-12-2026");
    // Only the 13 December rows are read, to show that the unpriced USDINR row was never inserted.
    Rows q = db.query(
        "SELECT CONTNAME, CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE WDATE="
        "'2026-12-13'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "FUTCUREURINR26DEC2026");
    EXPECT_FALSE(q.next());
}

// An expiry date cell names the contract as DDMONYYYY. An empty expiry cell gives a bare name such
// as FUTCURGBPINR and a NULL expiry.
TEST_F(ExcelRateImportTest, ExpiryCellsAsDatesAndTexts) {
    // A column of dates: the contract name takes the date as DDMONYYYY; an empty cell no expiry.
    import(workbook({quote("USDINR", QDate(2026, 12, 29), 0, {}, 83.25),
                     quote("GBPINR", {}, 0, {}, 104.0)}),
           "NSE");
    // A text is read as a date, and the contract named from the date as read.
    import(workbook({quote("EURINR", "29-Dec-2026", 0, {}, 90.5)}), "NSE");
    EXPECT_EQ(prices(), (QStringList{"FUTCURUSDINR29DEC2026 0 FX NSE 83.25 2026-12-29",
                                     "FUTCURGBPINR 0 FX NSE 104 -",
                                     "FUTCUREURINR29DEC2026 0 FX NSE 90.5 2026-12-29"}));
}

// The bad value always sits in the second data row, workbook row 3, between two valid rows. The
// table must be unchanged afterwards, so even the valid first row is never written.
TEST_F(ExcelRateImportTest, BadRowsFailTheCallNamingFileAndRowAndWriteNothing) {
    price("FUTCURUSDINR26DEC2026", 0, "FX", "NSE", 83);
    const QStringList before = prices();
    const struct {
        const char* name;
        Row bad;
        QString message;
    } cases[] = {
        {"price", quote("EURINR", "26DEC2026", 0, {}, "9O.5"),
         "row 3, field last traded price: \"9O.5\" is not a number"},
        {"text after the number", quote("EURINR", "26DEC2026", 0, {}, " 151.5abc"),
         "row 3, field last traded price: \" 151.5abc\" is not a number"},
        {"a dash", quote("EURINR", "26DEC2026", 0, {}, "-"),
         "row 3, field last traded price: \"-\" is not a number"},
        {"expiry", quote("EURINR", "31FEB2026", 0, {}, 90.5),
         "row 3, field expiry: \"31FEB2026\" is not a date"},
        {"option type", quote("EURINR", "26DEC2026", 90, "CALL OPTION", 0.5),
         "row 3, field option type: \"CALL OPTION\" is longer than the 10 characters"},
        // A stored contract's price that overflows is refused, not stored as 0.
        {"overflow", quote("USDINR", "26DEC2026", 0, {}, "1e400"),
         "row 3, field last traded price: \"1e400\" is too large for a number"},
        {"beyond the column", quote("USDINR", "26DEC2026", 0, {}, 1e300),
         "row 3, field last traded price: \"1e+300\" is larger than a NUMBER(18,4) column takes"},
        {"long text", quote("EURINR", "26DEC2026", 0, {}, "9" + QString("x").repeated(5000)),
         "row 3, field last traded price: \"9" + QString("x").repeated(79) +
             "...\" is not a number"},
    };
    for (const auto& c : cases) {
        const QString file = workbook({quote("USDINR", "26DEC2026", 0, {}, 84), c.bad,
                                       quote("GBPINR", "26DEC2026", 0, {}, 104)});
        try {
            import(file, "NSE");
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const std::exception& e) {
            const QString what = QString::fromUtf8(e.what());
            EXPECT_TRUE(what.startsWith(file)) << what.toStdString();
            EXPECT_TRUE(what.contains(c.message)) << what.toStdString();
        }
        EXPECT_EQ(prices(), before) << c.name;
    }
    // The label stays empty, as none of these imports finished.
    EXPECT_TRUE(label11.isEmpty());
}

// A date cell past the last day a workbook holds is no expiry: refused naming its row and
// field, in a column of dates and in one read as text alike, never stored as an empty expiry.
TEST_F(ExcelRateImportTest, AnExpirySerialPastTheLastDayIsRefused) {
    // In the mixed pass row 2's expiry is text, so the column is read as text; otherwise both
    // expiries are date cells.
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "among texts" : "among dates");
        const QString path = dir.filePath(mixed ? "mixed.xlsx" : "dates.xlsx");
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "MarketWatch");
        lxw_format* dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "dd/mm/yyyy");
        for (int c = 0; c < kHeadings.size(); ++c)
            worksheet_write_string(sheet, 0, c, kHeadings[c].toUtf8().constData(), nullptr);
        // Writes the symbol, a zero strike and an LTP of 83.25; the expiry cell is written
        // separately for each pass.
        const auto row = [&](int r, const char* symbol) {
            worksheet_write_string(sheet, r, 0, symbol, nullptr);
            worksheet_write_number(sheet, r, 2, 0, nullptr);
            worksheet_write_number(sheet, r, 8, 83.25, nullptr);
        };
        row(1, "USDINR");
        if (mixed)
            worksheet_write_string(sheet, 1, 1, "26-DEC-2026", nullptr);
        else
            worksheet_write_number(sheet, 1, 1, 46017, dateFormat);
        row(2, "EURINR");
        // The serial is formatted as a date, but it lies past what a workbook holds; the error
        // quotes it as "3000000".
        worksheet_write_number(sheet, 2, 1, 3000000, dateFormat);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
        try {
            import(path, "NSE");
            ADD_FAILURE() << "imported";
        } catch (const std::exception& e) {
            const QString what = QString::fromUtf8(e.what());
            EXPECT_TRUE(what.startsWith(path) &&
                        what.contains("row 3, field expiry: \"3000000\" is not a date"))
                << e.what();
        }
        // Nothing is stored, not even row 2, whose expiry is valid.
        EXPECT_TRUE(prices().isEmpty());
    }
}

// The sheet's layout walked: a row of each cell's bad values, an error cell among them, refuses
// the sheet naming the row and the field, and changes no price.
TEST_F(ExcelRateImportTest, TheSheetLayoutIsWalked) {
    testing::LayoutWalk w;
    w.layout = &MarketWatchSheetLayout();
    // One text per heading in kHeadings order, with the option type empty, as a future's would be.
    w.valid = {"USDINR", "26DEC2026", "0", "", "1", "1", "1", "1", "83.25", "1", "1", "1"};
    w.fileName = "mw.xlsx";
    // The walked row is written as the first data row, workbook row 2.
    w.workbookRow = 2;
    w.writeWorkbook = [](const QString& path, const QVariantList& cells) {
        testing::WriteWorkbookRows(path, kHeadings, {cells});
    };
    // Each variant starts from an empty table, and its result is compared through the same
    // prices() text.
    w.reset = [this] { db.exec("delete from sysadm.codailyprice"); };
    w.snapshot = [this] { return prices().join('\n'); };
    w.run = [this](const QString& path) {
        return testing::ThrownOutcome([&] { import(path, "NSE"); });
    };
    testing::WalkLayout(w);
}

TEST_F(ExcelRateImportTest, WorkbooksThatCannotBeReadFail) {
    // A missing file fails with WorkbookError before any row is read.
    EXPECT_THROW(import(dir.filePath("missing.xlsx"), "NSE"), WorkbookError);
    const QString narrow = dir.filePath("narrow.xlsx");
    // Headings and row are both cut to eight columns, which the reader refuses by column count.
    writeXlsx(narrow, {{"USDINR", "26DEC2026", 0, {}, 1, 1, 1, 1}}, kHeadings.mid(0, 8));
    try {
        import(narrow, "NSE");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString(e.what()).contains("has 8 columns")) << e.what();
    }
    EXPECT_TRUE(prices().isEmpty());
}

// The attachment that start-up makes and the refresh cycle's save before each sheet import.
TEST_F(ExcelRateImportTest, StartUpAttachesTheRateWorkbookOrSaysWhyNot) {
    // Only NRateFile is set, so only it is attached and no message is shown.
    SettingsGlobals settings;
    settings.NRateFile = workbook(kMarketWatch);
    InitRateExcel(ui, settings);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(AttachedRateWorkbook(), settings.NRateFile);
    EXPECT_NO_THROW(SaveRateWorkbook());
    // Saving needs an attached workbook: after release it throws std::runtime_error.
    ReleaseRateExcel();
    EXPECT_THROW(SaveRateWorkbook(), std::runtime_error);

    settings.RateFile = dir.filePath("missing.xls");  // the NSE one goes first
    // A missing RateFile gives one error message and leaves nothing attached, even though
    // NRateFile is valid.
    InitRateExcel(ui, settings);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(
        ui.messages()[0].startsWith("MESSAGE\tError\tThe market-watch workbook could not "
                                    "be attached. "));
    EXPECT_TRUE(ui.messages()[0].contains("missing.xls"));
    EXPECT_TRUE(AttachedRateWorkbook().isEmpty());
    EXPECT_THROW(SaveRateWorkbook(), std::runtime_error);

    // Empty settings attach nothing and add no message, so the count stays at 2.
    InitRateExcel(ui, SettingsGlobals{});
    EXPECT_EQ(ui.messages().size(), 2);
    EXPECT_TRUE(AttachedRateWorkbook().isEmpty());
}

TEST_F(ExcelRateImportTest, RefreshCycleTakesTheSheetAfterSavingTheWorkbook) {
    // With both flags set, RateFile is read as NSE and NRateFile as USE, whose 10YGS7 row takes
    // the FUTIRF prefix.
    session.settings.McxRateNew = "Y";
    session.settings.RateFile = workbook({quote("USDINR", "26DEC2026", 0, {}, 83.25)}, "nse.xlsx");
    session.settings.NRateFile =
        workbook({quote("10YGS7", "26DEC2026", 0, {}, 101.5)}, "other.xlsx");
    session.settings.UseEnable = "Y";
    // The attachment is global state, so it is released first to start from nothing attached.
    ReleaseRateExcel();
    RefreshRun run{db, ui,   session, {}, DefaultRefreshSteps(), {}, {}, dir.filePath("work"),
                   {}, false};
    run.switches.onlyLiveRate = true;
    // Nothing attached: each save is passed over and the sheets are read all the same.
    RunImportPhase(run);
    // The two failed steps are the two saves; the sheets are still imported.
    EXPECT_EQ(run.failedSteps.size(), 2);
    EXPECT_EQ(prices(), (QStringList{"FUTCURUSDINR26DEC2026 0 FX NSE 83.25 2026-12-26",
                                     "FUTIRF10YGS726DEC2026 0 FX USE 101.5 2026-12-26"}));
    // Once the workbooks are attached, the saves succeed and the run records no failed step.
    InitRateExcel(ui, session.settings);
    run.failedSteps.clear();
    RunImportPhase(run);
    EXPECT_TRUE(run.failedSteps.isEmpty()) << run.failedSteps.join('\n').toStdString();
    ReleaseRateExcel();
}

}  // namespace
}  // namespace tv
