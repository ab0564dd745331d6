// The client drill-down, the live rates and the trade status of the main window, on fixtures.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "temp_install.h"

namespace tv {
namespace {

class MainWindowDetail : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(ctx);
        ctx.session().WorkingDate = "15-06-2026";
    }

    // Rows 1..n of a grid, cells joined by "|".
    static QStringList rows(const Grid* grid, int cols, int n) {
        QStringList out;
        for (int r = 1; r <= n; ++r) {
            QStringList cells;
            for (int c = 1; c <= cols; ++c) cells << grid->text(c, r);
            out << cells.join('|');
        }
        return out;
    }

    void type(QWidget* box, const QString& text, int key = 0) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, key ? key : ch.toUpper().unicode(), Qt::NoModifier,
                            QString(ch));
            QCoreApplication::sendEvent(box, &press);
        }
    }

    Database& db() { return install.db(); }

    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    std::unique_ptr<MainWindow> window;
};

// --- client drill-down ---------------------------------------------------------------------

const char* kNetpos =
    "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, "
    "BFQTY, PURQTY, SALEQTY, MKTLOT, DLTA, NET_QTY, CLOSE_RATE, MTM, LOTSIZE, AVGRATE) VALUES "
    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

TEST_F(MainWindowDetail, AClickOnAClientCodeShowsItsPositionsMarginsAndTotals) {
    db().exec(kNetpos, {"C1", "NSE", "USDINR", "2026-06-26", QVariant(), QVariant(), 1000, 3000,
                        1000, 3, 2.5, 3000, 83.1234, 1500.5, 1000, 83.05});
    db().exec(kNetpos, {"C1", "MCX", "EURINR", "2026-06-26", "CE", 90.25, 0, 2000, 2000, 0, -0.4, 0,
                        1.5, -20, QVariant(), QVariant()});
    db().exec(kNetpos, {"C2", "NSE", "GBPINR", "2026-06-26", QVariant(), QVariant(), 0, 1000, 0, 1,
                        1, 1000, 100, 5, 1000, 100});
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, EXCHANGE, SYMBOL, SPAN, SPAN_BEN, "
        "MTMVALUE, ADDMARGIN) VALUES ('C1', 'NSE', 'USDINR', 5000, 1000, 200, NULL), "
        "('C1', 'MCX', 'EURINR', 300, NULL, 50, 25)");
    window->Grid1->setText(1, 1, "C1");

    window->Grid1->clickCell(1, 1);
    EXPECT_EQ(window->Text3->text(), "C1");
    EXPECT_EQ(window->Text4->text(), "C1");
    EXPECT_EQ(window->Label1->text(), "Position : ");
    EXPECT_EQ(window->Label4->text(), "Margin Status : ");
    EXPECT_EQ(window->Grid2->maxRows(), 5);
    QStringList positions = rows(window->Grid2, 14, 2);
    positions.sort();  // the query sets no order
    EXPECT_EQ(positions,
              (QStringList{"MCX|EURINR|CE|90.25|26-06-2026|0|0|0|0|1.5000|-20.00||2000|2000",
                           "NSE|USDINR|||26-06-2026|1000|2|3|3|83.1234|1500.50|83.0500|3|1"}));
    EXPECT_EQ(rows(window->Grid3, 6, 2).join(';').count("USDINR|4000.00|200.00|0.00|5200.00"), 1);
    EXPECT_EQ(rows(window->Grid5, 14, 1),
              QStringList{"|||||1000|2|3|3.00|84.62|1480.50||2003|2001"});
    EXPECT_EQ(rows(window->Grid6, 6, 1), QStringList{"TOTAL||4300.00|250.00|25.00|5575.00"});
}

TEST_F(MainWindowDetail, TheSymbolSummaryAddsUpASymbolOverItsExchanges) {
    db().exec(kNetpos, {"C1", "MCX", "USD", "2026-06-26", QVariant(), QVariant(), 0, 3000, 1000, 2,
                        1.6, 2000, 83, 100, 1000, 83.2});
    db().exec(kNetpos, {"C1", "NSE", "USDINR", "2026-06-26", QVariant(), QVariant(), 1000, 1000,
                        2000, 0, 0.4, 0, 83.5, -40, 1000, 83.1});
    window->Grid1->setText(1, 1, "C1");
    window->Check9->setChecked(true);
    window->Grid1->clickCell(1, 1);
    EXPECT_EQ(rows(window->Grid2, 14, 2),
              (QStringList{"SX|USDINR|||26-06-2026|1000|1|2|2|0.0000|60.00|0.0000|4|3",
                           "|||||||||||||"}));
    // A summed row has no trade book of its own.
    QStringList opened;
    ctx.openWindow = [&](const QString& name) { opened << name; };
    window->Grid2->clickCell(2, 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MainWindowDetail, OtherClicksOnlyRecomputeTheTotals) {
    db().exec(kNetpos, {"C1", "NSE", "USDINR", "2026-06-26", QVariant(), QVariant(), 0, 1000, 0, 1,
                        1, 1000, 83, 10, 1000, 83});
    window->Grid1->setText(1, 1, "C1");
    window->Grid1->setText(2, 1, "First Client");
    window->Grid1->clickCell(1, 1);
    window->Grid2->setText(11, 2, "5");

    window->Grid1->clickCell(2, 1);  // not the code column
    window->Grid1->clickCell(1, 0);  // the head of the code column
    EXPECT_EQ(window->Text3->text(), "C1");
    EXPECT_EQ(window->Grid2->text(2, 1), "USDINR");
    EXPECT_EQ(window->Grid5->text(11, 1), "15.00");

    // An empty row drills into the empty code.
    window->Grid1->clickCell(1, 5);
    EXPECT_EQ(window->Text3->text(), "");
    EXPECT_EQ(window->Text4->text(), "");
    EXPECT_EQ(window->Grid2->maxRows(), 5);
    EXPECT_EQ(window->Grid2->text(2, 1), "");
    EXPECT_EQ(window->Grid5->text(11, 1), "0.00");
    EXPECT_EQ(window->Grid6->text(6, 1), "0.00");
}

TEST_F(MainWindowDetail, ManyPositionsLeaveOneEmptyRowBelowThem) {
    for (int i = 0; i < 6; ++i)
        db().exec(kNetpos, {"C1", "NSE", QString("SYM%1").arg(i), "2026-06-26", QVariant(),
                            QVariant(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    window->Grid1->setText(1, 1, "C1");
    window->Grid1->clickCell(1, 1);
    EXPECT_EQ(window->Grid2->maxRows(), 7);
    EXPECT_EQ(window->Grid2->text(2, 7), "");
    // A lot size of 0 leaves the lots empty instead of failing.
    EXPECT_EQ(window->Grid2->text(13, 1), "");
}

TEST_F(MainWindowDetail, TheSearchBoxTypesCapitalsAndFindsTheLastMatchingRow) {
    for (int r = 1; r <= 4; ++r) window->Grid1->setText(1, r, r == 2 || r == 4 ? "AB1" : "X");
    window->Grid1->setActiveCell(1, 1);
    type(window->Text2, " ab1 ");
    EXPECT_EQ(window->Text2->text(), " AB1 ");
    type(window->Text2, "\r", Qt::Key_Return);
    EXPECT_EQ(window->Grid1->activeRow(), 4);

    window->Grid1->setActiveCell(1, 1);
    window->FindClientRow("ab1");  // case counts
    window->FindClientRow("NONE");
    EXPECT_EQ(window->Grid1->activeRow(), 1);
}

TEST_F(MainWindowDetail, TotalsGridsFollowTheWidthsAboveThem) {
    window->Grid2->setColumnWidthChars(1, 7);
    window->Grid2->horizontalHeader()->resizeSection(2, 180);
    for (int c = 1; c <= 14; ++c)
        EXPECT_DOUBLE_EQ(window->Grid5->columnWidthChars(c), window->Grid2->columnWidthChars(c))
            << c;
}

// --- live rates ----------------------------------------------------------------------------

void insertPrice(Database& db, const QString& contname, const QVariant& optionType,
                 const QVariant& strike, const QString& exchange, double rate,
                 const QString& date = "2026-06-15") {
    db.exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, OPTIONTYPE, STRIKEPRICE, "
        "EXPIRYDATE, CLOSPRICE, EXCHANGE) VALUES (?, ?, ?, ?, '2026-06-26', ?, ?)",
        {date, contname, optionType, strike, rate, exchange});
}

class LiveRates : public MainWindowDetail {
  protected:
    void SetUp() override {
        MainWindowDetail::SetUp();
        insertPrice(db(), "FUTCURUSDINR26JUN2026", "FX", 0, "NSE", 83.25);
        insertPrice(db(), "FUTCURUSDINR26JUN2026", QVariant(), QVariant(), "MCX", 83.3);
        insertPrice(db(), "OPTCURUSDINR26JUN2026", "CE", 83.5, "NSE", 0.45);
        insertPrice(db(), "FUTCUREURINR26JUN2026", "FX", 0, "NSE", 90.1);
        insertPrice(db(), "FUTCURGBPINR26JUN2026", "FX", 0, "nse", 105);
        insertPrice(db(), "FUTCURUSDINR26JUN2026", "FX", 0, "NSE", 82, "2026-06-12");
    }

    QStringList shown() { return rows(window->Grid7, 4, 10); }
};

TEST_F(LiveRates, TheFilterBoxesNarrowTheWorkingDaysPrices) {
    const QString usdNse = "NSE|FUTCURUSDINR26JUN2026-FX0|26-06-2026|83.25";
    const QString usdMcx = "MCX|FUTCURUSDINR26JUN2026-|26-06-2026|83.30";
    const QString usdOpt = "NSE|OPTCURUSDINR26JUN2026-CE83.5|26-06-2026|0.45";
    const QString eur = "NSE|FUTCUREURINR26JUN2026-FX0|26-06-2026|90.10";
    const QString gbp = "nse|FUTCURGBPINR26JUN2026-FX0|26-06-2026|105.00";
    struct Case {
        QStringList boxes;  // Text5, Text14, Text12, Text15, Text13
        QStringList expected;
    } cases[] = {
        {{"", "", "", "", ""}, {eur, gbp, usdMcx, usdNse, usdOpt}},
        {{"usd", "", "", "", ""}, {usdMcx, usdNse, usdOpt}},
        {{"", "", "", "FX", ""}, {eur, gbp, usdMcx, usdNse}},
        {{"", "", "", "", "0"}, {eur, gbp, usdMcx, usdNse}},
        {{"", "", "", "", "83.50"}, {usdOpt}},
        {{"", "", "nse", "", ""}, {gbp}},
        {{"US", "26-06-2026", "NSE", "CE", ""}, {usdOpt}},
        {{"", "27-06-2026", "", "", ""}, {}},
        // Texts the database could not take in their place match nothing and break nothing.
        {{"", "31-02-2026", "", "", ""}, {}},
        {{"", "", "", "", "8x"}, {}},
        {{"U'S", "", "", "", ""}, {}},
        {{"_SD", "", "", "", ""}, {}},
    };
    for (const Case& c : cases) {
        window->Text14->setText(c.boxes[1]);
        window->Text12->setText(c.boxes[2]);
        window->Text15->setText(c.boxes[3]);
        window->Text13->setText(c.boxes[4]);
        window->Text5->setText(c.boxes[0]);
        window->ShowLiveRates();
        QStringList expected = c.expected;
        while (expected.size() < 10) expected << "|||";
        EXPECT_EQ(shown(), expected) << c.boxes.join(',').toStdString();
        EXPECT_TRUE(ui.messages().isEmpty());
    }
}

TEST_F(LiveRates, TheSymbolBoxAndTheTabListAtOnce) {
    window->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(window->Grid7->text(2, 5), "OPTCURUSDINR26JUN2026-CE83.5");
    window->Text5->setText("e");
    EXPECT_EQ(window->Grid7->text(2, 1), "FUTCUREURINR26JUN2026-FX0");
    EXPECT_EQ(window->Grid7->text(2, 2), "");

    for (int i = 0; i < 12; ++i)
        insertPrice(db(), QString("FUTCURAUD%1INR26JUN2026").arg(i), "FX", 0, "NSE", 1);
    window->Text5->setText("AUD");
    EXPECT_EQ(window->Grid7->maxRows(), 13);
    EXPECT_EQ(window->Grid7->text(1, 13), "");
}

TEST_F(LiveRates, ASavedRateGoesToThePriceOfThatLine) {
    window->Text5->setText("USD");  // MCX future, NSE future, NSE option
    ASSERT_TRUE(window->Grid7->enterText(4, 2, "84.13"));
    window->Grid7->clickCell(6, 2);
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tMessage\tRate Updated"});
    auto rate = [&](const QString& exchange, const QString& date = "2026-06-15") {
        return db()
            .scalar(
                "SELECT CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE CONTNAME = "
                "'FUTCURUSDINR26JUN2026' AND EXCHANGE = ? AND WDATE = ?",
                {exchange, date})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(rate("NSE"), 84.13);
    EXPECT_DOUBLE_EQ(rate("NSE", "2026-06-12"), 82);
    EXPECT_DOUBLE_EQ(rate("MCX"), 83.3);
    EXPECT_EQ(window->Grid7->text(4, 2), "84.13");  // as typed, not listed again

    // An emptied cell saves 0; a future without option type and strike is found by its key.
    ASSERT_TRUE(window->Grid7->enterText(4, 1, ""));
    window->Grid7->clickCell(6, 1);
    EXPECT_DOUBLE_EQ(rate("MCX"), 0);
    ui.takeEvents();

    // A line without a price, and one whose price a re-import removed, save nothing.
    window->Grid7->clickCell(6, 7);
    db().exec("DELETE FROM SYSADM.CODAILYPRICE WHERE CONTNAME LIKE 'OPT%'");
    window->Grid7->clickCell(6, 3);
    const QString refused =
        "MESSAGE\tMessage\tNo price row of the working date matches this "
        "line; the rate was not saved.";
    EXPECT_EQ(ui.takeEvents(), (QStringList{refused, refused}));
}

// --- trade status, deposits, trade date ---------------------------------------------------

TEST_F(MainWindowDetail, TradeStatusCountsTheDaysTradesPerExchange) {
    const char* insert =
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, TRADESTATUS, "
        "TRADE_TIME) VALUES (?, ?, ?, ?)";
    auto status = [&] { return rows(window->Grid8, 5, 3); };
    db().exec(insert, {"NSE", "C1", "13", "09:00:00"});
    window->ShowTradeInfo();
    const QStringList empty = {"Blk Code Trades|0|0|0|0", "Last Trade Time||||",
                               "No Of Trades.|0|0|0|0"};
    EXPECT_EQ(status(), empty);

    db().exec(insert, {"MCX", QVariant(), "11", "10:00:05"});
    db().exec(insert, {"MCX", QVariant(), "11", "11:30:00"});
    db().exec(insert, {"MCX", "C1", "11", "09:15:00"});
    db().exec(insert, {"BSE", QVariant(), "11", "12:00:00"});
    db().exec(insert, {"NSE", "C2", "11", "10:45:10"});
    db().exec(insert, {"use", QVariant(), "11", "13:00:00"});
    window->ShowTradeInfo();
    EXPECT_EQ(status(),
              (QStringList{"Blk Code Trades|2|0|0|1", "Last Trade Time|11:30:00|10:45:10||12:00:00",
                           "No Of Trades.|3|1|0|1"}));

    db().exec("DELETE FROM SYSADM.COTRNMAST WHERE TRADESTATUS <> '13'");
    window->ShowTradeInfo();
    EXPECT_EQ(status(), empty);
}

TEST_F(MainWindowDetail, ASegmentDepositIsSavedIntoTheSettingsRow) {
    auto deposits = [&] {
        Rows q = db().query("SELECT MCX_DEPOSIT, NCDEX_DEPOSIT FROM SYSADM.PARAMETER");
        q.next();
        return QString("%1|%2").arg(q.value(0).toString(), q.value(1).toString());
    };
    db().exec("UPDATE SYSADM.PARAMETER SET MCX_DEPOSIT = 1, NCDEX_DEPOSIT = 2");
    window->Grid9->clickCell(2, 1);  // another column
    window->Grid9->clickCell(3, 3);  // below the two segments
    EXPECT_EQ(deposits(), "1|2");

    ASSERT_TRUE(window->Grid9->enterText(2, 1, "12.25"));
    window->Grid9->clickCell(3, 1);
    window->Grid9->clickCell(3, 2);  // an empty deposit saves 0
    EXPECT_EQ(deposits(), "12.25|0");
    EXPECT_EQ(ui.messages(), (QStringList{"MESSAGE\tMessage\tDeposit Updated",
                                          "MESSAGE\tMessage\tDeposit Updated"}));
}

TEST_F(MainWindowDetail, ATypedTradeDateIsCheckedAndBecomesTheWorkingDate) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* workingDate;
        bool refused;
    } cases[] = {
        {"010615", "01-06-2015", "01-06-2015", false},
        {"01062015", "01-06-2015", "01-06-2015", false},
        {"02-06-2015", "02-06-2015", "02-06-2015", false},
        {"31022015", "31-02-2015", "02-06-2015", true},
        {"1-6-2015", "1-6-2015", "02-06-2015", true},
        {"", "", "02-06-2015", false},
    };
    for (const Case& c : cases) {
        window->Text1->setText(c.typed);
        window->Text1_LostFocus();
        EXPECT_EQ(ctx.session().WorkingDate, c.workingDate) << c.typed;
        if (!c.refused) {
            EXPECT_EQ(window->Text1->text(), c.shown) << c.typed;
        }
        EXPECT_EQ(ui.takeEvents(),
                  c.refused ? QStringList{"MESSAGE\tValidate\tInvalid Date!"} : QStringList{})
            << c.typed;
    }
}

}  // namespace
}  // namespace tv
