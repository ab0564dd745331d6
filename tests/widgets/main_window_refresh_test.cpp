// The main window after a refresh's calculation: the client grid refilled from CLIENT_SUMM, the
// totals and segment summaries, and the margin-exceeded panel.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "app_context.h"
#include "database.h"
#include "feed_context.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "session.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

class MainWindowRefresh : public ::testing::Test {
  protected:
    MainWindowRefresh() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db(), group);
        // The model: code, total deposit, total MTM; then the eight computed columns.
        db().exec("DELETE FROM SYSADM.CUSTOM_VIEW");
        db().exec(
            "INSERT INTO SYSADM.CUSTOM_VIEW (FIELDINDEX, FIELDNAME, FIELDNARR, FIELDREQ, "
            "FIELDTYPE) VALUES (0, 'CODE', 'CODE', 'Y', 'CHAR'), "
            "(1, 'TOTAL_DEPOSIT', 'DEP', 'Y', 'DOUBLE'), (2, 'TOTAL_MTM', 'MTM', 'Y', 'DOUBLE')");
    }

    Database& db() { return install.db(); }

    void clients(int count) {
        db().exec("DELETE FROM SYSADM.CLIENT_SUMM");
        for (int i = 1; i <= count; ++i)
            db().exec(
                "INSERT INTO SYSADM.CLIENT_SUMM (CODE, TOTAL_DEPOSIT, TOTAL_MTM, TOTAL_MARGIN, "
                "TURNOVER) VALUES (?, ?, ?, 0, 0)",
                {QString("C%1").arg(i, 3, 10, QChar('0')), 100000, -i * 1000});
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    MainWindow window{ctx};
};

TEST_F(MainWindowRefresh, ClientGridKeepsItsRowsOrEndsWithOneEmptyRow) {
    Grid& g = *window.Grid1;
    clients(80);
    window.refillClientGrid();
    EXPECT_EQ(g.maxRows(), 81);
    // Ordered by total MTM, ascending: the largest loss first.
    EXPECT_EQ(g.text(1, 1), "C080");
    EXPECT_EQ(g.text(1, 80), "C001");
    EXPECT_EQ(g.text(1, 81), "");
    // Code, deposit, MTM, turnover, fund, MTM %, utilisation, four turnovers.
    EXPECT_EQ(g.text(5, 80), "99000");
    EXPECT_EQ(g.text(6, 80), "-1");

    clients(3);
    window.Combo2->setCurrentText("DESC");
    window.refillClientGrid();
    EXPECT_EQ(g.maxRows(), 75);
    EXPECT_EQ(g.text(1, 1), "C001");
    EXPECT_EQ(g.text(1, 3), "C003");
    // Rows of the earlier refresh are gone.
    for (int r = 4; r <= 75; ++r) ASSERT_EQ(g.text(1, r), "") << r;

    // A full refresh empties the grid before it rebuilds the summary: 21 rows, no clients.
    ASSERT_TRUE(window.refreshWindow.emptyClientGrid);
    window.refreshWindow.emptyClientGrid();
    EXPECT_EQ(g.maxRows(), 21);
    EXPECT_EQ(g.text(1, 1), "");
}

TEST_F(MainWindowRefresh, TotalsAndSegmentSummariesFollowTheGrid) {
    clients(2);
    db().exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, MTM) VALUES "
        "('C001', 'NSE', 'FUTCUR', 'USDINR', -3000)");
    db().exec(
        "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, EXCHANGE, SPAN, MTMVALUE) VALUES "
        "('C001', 'USDINR', 'NSE', 40000, 10000)");
    window.Label15->setText("Calculating Data : C001");
    window.refillClientGrid();
    window.Grid4->setMaxCols(window.Grid1->maxCols());
    window.refreshMainWindow();
    EXPECT_EQ(window.Grid4->text(2, 1), "");       // the label columns are left alone
    EXPECT_EQ(window.Grid4->text(3, 1), "-0.03");  // -3000 in lakhs
    EXPECT_EQ(window.Grid1->text(1, 1), "C002");
    EXPECT_EQ(window.Label15->text(), "");
    EXPECT_EQ(window.Grid9->text(4, 2), "0.50");   // margin in lakhs
    EXPECT_EQ(window.Grid9->text(6, 2), "-3000");  // futures MTM
    EXPECT_EQ(window.Grid9->text(8, 2), "40000");
    EXPECT_EQ(window.Grid9->text(9, 2), "10000");
    EXPECT_EQ(window.Grid9->text(6, 1), "0");
    EXPECT_EQ(window.grid11->text(1, 1), "-3000.00");
    EXPECT_EQ(window.grid11->text(2, 1), "0.00");
}

TEST_F(MainWindowRefresh, MarginExceededPanelOpensOnlyForClientsOverTheirLimit) {
    window.Grid10->setText(1, 1, "STALE");
    window.showMarginExceeded();
    EXPECT_TRUE(window.Frame1->isHidden());
    EXPECT_EQ(window.Grid10->maxRows(), 10);
    EXPECT_EQ(window.Grid10->text(1, 1), "");

    db().exec(
        "INSERT INTO SYSADM.LIVEMARGIN (CLIENTCD, EXCHANGE, SPAN, MTMVALUE, FINBAL, PL) VALUES "
        "('C1', 'NSE', 70000, 10000, 120000, -20000)");
    db().exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, LIMIT_PER) VALUES ('C1', 'One', 75)");
    window.showMarginExceeded();
    EXPECT_FALSE(window.Frame1->isHidden());
    EXPECT_EQ(window.Grid10->snapshot().rows.value(0),
              (QStringList{"C1", "One", "100000.00", "80000.00", "75.00", "80.00"}));
    EXPECT_EQ(window.Grid10->headerText(3), "Total Deposit");

    // With no client over its limit the open panel stays open over an emptied grid.
    db().exec("UPDATE SYSADM.PARTYMST SET LIMIT_PER = 95");
    window.showMarginExceeded();
    EXPECT_FALSE(window.Frame1->isHidden());
    EXPECT_EQ(window.Grid10->text(1, 1), "");
}

TEST_F(MainWindowRefresh, PassedOverFailuresStillFillTheRestAndAreReported) {
    db().exec("DROP TABLE SYSADM.SYMBOLMARGIN");
    window.Grid9->setText(6, 1, "old");
    window.Check6->setChecked(false);
    EXPECT_THROW(window.refreshMainWindow(), DbError);
    EXPECT_EQ(window.Grid9->text(6, 1), "0");     // the figures that could be read are there
    EXPECT_EQ(window.Grid9->text(4, 1), "0.00");  // and the failed ones read 0
    window.Check6->setChecked(true);
    window.Grid9->setText(6, 1, "old");
    EXPECT_THROW(window.refreshMainWindow(), DbError);
    EXPECT_EQ(window.Grid9->text(6, 1), "old");  // "Show Error": the step ends at once
}

// The refresh's market-watch import prices options as the window's two boxes say at the time,
// and writes the window's client box and status caption.
TEST_F(MainWindowRefresh, RateImportOfTheRefreshReadsTheOptionBoxes) {
    QTemporaryDir dir;
    Session session;
    session.WorkingDate = "12-12-2026";
    const QString file = dir.filePath("MW12DEC2026.csv");
    auto record = [](const QString& instrument, const QString& strike, const QString& type,
                     const QString& ltp) {
        QStringList f(37);
        f[0] = "15:29:59";
        f[1] = instrument;
        f[2] = "USDINR";
        f[3] = "26DEC2026";
        f[4] = strike;
        f[5] = type;
        f[8] = "7";
        f[12] = ltp;
        return f.join(',').toLatin1() + "\r\n";
    };
    QFile log(file);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("TimeOfLogging,Instrument,Symbol,ExpiryDate,StrikePrice\r\n");
    log.write(record("FUTCUR", "XX", "XX", "83"));
    log.write(record("OPTCUR", "80", "CE", "1.5"));
    log.close();
    const FeedContext fc{db(), ui, session, dir.filePath("work"), {}};
    const auto call = [&] {
        return db().scalar("SELECT CLOSPRICE FROM SYSADM.CODAILYPRICE WHERE EXCHANGE='NSE' AND "
                           "OPTIONTYPE='CE'")
            .toString();
    };

    window.refreshSteps.RateImport_New(fc, session.WorkingDate, file);
    EXPECT_EQ(call(), "1.5");  // as traded
    EXPECT_EQ(window.Label11->text(), "Idle");

    window.Check7->setChecked(true);  // "Expiry Closing": intrinsic value at the future
    window.refreshSteps.RateImport_New(fc, session.WorkingDate, file);
    EXPECT_EQ(call(), "3");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

}  // namespace
}  // namespace tv
