// The demo installation end to end: teravolk-init --demo, then a refresh of the main window
// through teravolk-drive shows the demo's clients with figures and raises no message box; a demo
// made on an earlier day is brought to today by teravolk-init --demo-day.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "database.h"
#include "demo_data.h"
#include "drive_run.h"
#include "oracle_values.h"
#include "temp_install.h"

namespace tv {
namespace {

int runInit(const QString& config, const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(INIT_PROGRAM, QStringList{"--config", config} + args);
    p.waitForFinished(60000);
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

// The ROW lines of the grid dumped first after the line `header` starts with.
QList<QStringList> rowsAfter(const QStringList& lines, const QString& header) {
    QList<QStringList> rows;
    int i = 0;
    while (i < lines.size() && !lines[i].startsWith(header)) ++i;
    for (++i; i < lines.size() && lines[i].startsWith("ROW\t"); ++i)
        rows << lines[i].split('\t').mid(1);
    return rows;
}

bool nonZeroNumber(const QString& cell) {
    bool ok = false;
    const double v = QString(cell).remove(',').toDouble(&ok);
    return ok && v != 0;
}

// Logs in, refreshes and dumps the client grid, its totals and the segment summary.
QStringList refresh(testing::TempInstall& install, const QString& user, const QString& password) {
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"open:Main", "key:Text1=" + user, "key:Text2=" + password, "click:Command2",
         "click:Command1", "dump:Grid1", "dump:Grid4", "dump:Grid9", "get:Label15"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    return r.lines;
}

// Every demo client in the client grid, each with figures, and totals that are not zero.
void expectFigures(const QStringList& lines) {
    const QString all = lines.join('\n');
    // A quiet refresh: no box about a missing trade or rate file, no failed step.
    EXPECT_FALSE(all.contains("MESSAGE\t")) << all.toStdString();
    EXPECT_TRUE(lines.contains("VALUE\tLabel15\t")) << all.toStdString();
    const QList<QStringList> rows = rowsAfter(lines, "HEADER\tCODE\t");
    QStringList codes;
    for (const QStringList& row : rows) {
        if (row.value(0).isEmpty()) continue;
        codes << row.value(0);
        int figures = 0;
        for (const QString& cell : row.mid(1)) figures += nonZeroNumber(cell);
        EXPECT_GE(figures, 2) << row.join(' ').toStdString();
    }
    EXPECT_EQ(codes.size(), 6) << all.toStdString();
    for (const char* code : {"D001", "D002", "D003", "D004", "D005", "D006"})
        EXPECT_TRUE(codes.contains(code)) << code << "\n" << all.toStdString();

    // Columns: code, MCX deposit, margin and MTM, NSE deposit, margin and MTM.
    const int d003 = [&] {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].value(0) == "D003") return i;
        return -1;
    }();
    ASSERT_GE(d003, 0);
    EXPECT_EQ(rows[d003].value(4), "1500000") << rows[d003].join(' ').toStdString();
    EXPECT_TRUE(nonZeroNumber(rows[d003].value(5))) << rows[d003].join(' ').toStdString();
    EXPECT_TRUE(nonZeroNumber(rows[d003].value(6))) << rows[d003].join(' ').toStdString();

    const int totals = lines.indexOf(QRegularExpression("^ROW\tTOTALS :.*"));
    ASSERT_GE(totals, 0) << all.toStdString();
    const QStringList total = lines[totals].split('\t');
    // NSE deposit 29.75 lakh; margin and MTM not zero.
    EXPECT_EQ(total.value(5), "29.75") << lines[totals].toStdString();
    EXPECT_TRUE(nonZeroNumber(total.value(6))) << lines[totals].toStdString();
    EXPECT_TRUE(nonZeroNumber(total.value(7))) << lines[totals].toStdString();

    const int segment = lines.indexOf(QRegularExpression("^ROW\tNSESX\t.*"));
    ASSERT_GE(segment, 0) << all.toStdString();
    EXPECT_TRUE(nonZeroNumber(lines[segment].split('\t').value(4))) << lines[segment].toStdString();
}

TEST(DemoInstall, ARefreshShowsTheDemoClientsWithFiguresAndNoBox) {
    testing::TempInstall install(false);
    QString out;
    ASSERT_EQ(
        runInit(install.configFile(),
                {"--company", "DEMO BROKING LTD", "--user", "DEMO", "--password", "DEMO", "--demo"},
                &out),
        0)
        << out.toStdString();
    // The day's trades are imported from the demo's file by the refresh itself.
    Database& db = install.db();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE TRADESTATUS = '11'").toInt(),
              0);
    const QStringList lines = refresh(install, "demo", "DEMO");
    expectFigures(lines);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE TRADESTATUS = '11' "
                        "AND TRADE_DATE = ?",
                        {isoDateText(QDate::currentDate())})
                  .toInt(),
              8);

    // A second refresh imports no trade twice.
    refresh(install, "demo", "DEMO");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE TRADESTATUS = '11'").toInt(),
              8);
}

TEST(DemoInstall, ADemoMadeOnAnEarlierDayIsBroughtToTodayAndStillShowsFigures) {
    testing::TempInstall install;  // operator TESTER
    Database& db = install.db();
    const QDate today = QDate::currentDate();
    SeedDemo(db, install.settings(), today.addDays(-75));
    ASSERT_TRUE(
        db.hasRow("SELECT 1 FROM SYSADM.COTRNMAST WHERE EXPIRYDATE < ?", {isoDateText(today)}));

    QString out;
    ASSERT_EQ(runInit(install.configFile(), {"--demo-day"}, &out), 0) << out.toStdString();
    EXPECT_EQ(db.scalar("SELECT MAX(WDATE) FROM SYSADM.DEMO_DAY").toString().left(10),
              isoDateText(today));
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM SYSADM.COTRNMAST WHERE EXPIRYDATE < ? OR TRADE_DATE >= ?",
                           {isoDateText(today), isoDateText(today)}));
    EXPECT_FALSE(
        db.hasRow("SELECT 1 FROM SYSADM.COCONTRACTS WHERE EXPIRYDATE < ?", {isoDateText(today)}));
    // The clients and their deposits are kept, not doubled.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.PARTYMST").toInt(), 6);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.PARTYTRN").toInt(), 6);

    expectFigures(refresh(install, "tester", "secret"));

    // Again on the same day: the imported trades stay.
    ASSERT_EQ(runInit(install.configFile(), {"--demo-day"}), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE TRADESTATUS = '11'").toInt(),
              8);
}

TEST(DemoInstall, DemoDayLeavesAnInstallationThatIsNoDemoAlone) {
    testing::TempInstall install;
    QString out;
    ASSERT_EQ(runInit(install.configFile(), {"--demo-day"}, &out), 0) << out.toStdString();
    EXPECT_FALSE(install.db().hasRow("SELECT 1 FROM SYSADM.COTRNMAST"));
    EXPECT_FALSE(install.db().hasRow("SELECT 1 FROM SYSADM.PARTYMST"));
    EXPECT_FALSE(QFile::exists(install.settings().workFile("demo_nse_trades.txt")));
}

TEST(DemoInstall, FuturesExpireTwoWeekdaysBeforeTheMonthsLastWeekday) {
    const struct {
        int year, month;
        QDate expiry;
    } cases[] = {
        {2024, 1, {2024, 1, 29}},    // ends on a Wednesday
        {2026, 2, {2026, 2, 25}},    // ends on a Saturday
        {2026, 8, {2026, 8, 27}},    // ends on a Monday
        {2026, 12, {2026, 12, 29}},  // ends on a Thursday
    };
    for (const auto& c : cases)
        EXPECT_EQ(DemoMonthlyExpiry(c.year, c.month), c.expiry) << c.year << "-" << c.month;
}

}  // namespace
}  // namespace tv
