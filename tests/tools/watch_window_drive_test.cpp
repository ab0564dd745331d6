// The watch window and the customize-view window driven as the operator reaches them.

#include <gtest/gtest.h>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

using testing::DriveRun;

const QStringList kLogin = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};

void fillFixture(Database& db) {
    db.exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, GROUPCLIENT) VALUES "
        "('A', 'Alpha', 'G1'), ('B', 'Beta', 'G2')");
    db.exec(
        "INSERT INTO SYSADM.CLIENT_SUMM (CODE, TOTAL_MTM, TOTAL_DEPOSIT) VALUES "
        "('A', 10, 250), ('B', -20, 50)");
    db.exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "OPTIONTYPE, STRIKEPRICE, BFQTY, PURQTY, SALEQTY, NET_QTY, NET_VALUE, MKTLOT, "
        "LOTSIZE, AVGRATE, CLOSE_RATE, MTM) VALUES "
        "('B', 'NSE', 'FUTCUR', 'USDINR', '2011-01-27', 'FX', 0, 0, 0, 3000, -3000, -246300, "
        " -3, 1000, 82.1, 82.2, -300)");
}

TEST(WatchWindowDrive, OpensFromTheMenuAndDrillsIntoAClient) {
    testing::TempInstall install;
    fillFixture(install.db());
    const DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        kLogin + QStringList{"click:m_watchwindow", "caption", "set:Combo3=10", "set:Combo4=Desc",
                             "key:Combo1={F8}", "dump:Grid4", "color:Grid1(10,2)",
                             "click:Grid1(1,2)", "get:Label7", "dump:Grid7", "click:Command1",
                             "caption"});
    EXPECT_EQ(r.exitCode, 0);
    // The totals grids have no head row: their one row of sums.
    QStringList out;
    for (const QString& line : r.lines)
        if (!line.startsWith("HEADER")) out << line;
    ASSERT_EQ(out.size(), 6) << r.lines.join('\n').toStdString();
    EXPECT_EQ(out[0], "CAPTION\tWATCH WINDOW");
    EXPECT_TRUE(
        out[1].startsWith("ROW\tTOTALS\t\t\t0.00\t0.00\t0.00\t0.00\t-10.00\t-10.00\t"
                          "300.00\t290.00\t3\t"))
        << out[1].toStdString();
    // Sorted on the deposit, largest first: B is second, its sort cell coloured.
    EXPECT_TRUE(out[2].startsWith("COLOR\tGrid1\t10\t2\t#d7d7ff\t")) << out[2].toStdString();
    EXPECT_EQ(out[3], "VALUE\tLabel7\tB : Net Position ");
    EXPECT_TRUE(out[4].startsWith("ROW\t\t\t\t\t\t0\t0.00\t3.00\t-3\t-246300.00\t\t\t-300.00"))
        << out[4].toStdString();
    EXPECT_EQ(out[5], "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)");
}

TEST(WatchWindowDrive, CountsDownOnItsOwnAndRunsItsTotalsOnCall) {
    testing::TempInstall install;
    const DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        kLogin + QStringList{"click:m_watchwindow", "wait:1500", "get:Label1", "wait:2000",
                             "get:Label1", "dump:Grid4", "call:ShowGridTotal", "dump:Grid4",
                             "call:ShowGridTotal_1", "dump:Grid7"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    QStringList out;
    for (const QString& line : r.lines)
        if (!line.startsWith("HEADER") && !line.startsWith("RESULT")) out << line;
    ASSERT_EQ(out.size(), 5) << r.lines.join('\n').toStdString();
    // The countdown goes down from 60 a second at a time while the steps wait.
    auto seconds = [](const QString& line) {
        const QString head = "VALUE\tLabel1\tData will be refresh in ";
        if (!line.startsWith(head) || !line.endsWith(" Seconds ")) return -1;
        return line.mid(head.size()).chopped(9).toInt();
    };
    const int first = seconds(out[0]);
    const int second = seconds(out[1]);
    EXPECT_GE(first, 50) << out[0].toStdString();
    EXPECT_LE(first, 59) << out[0].toStdString();
    EXPECT_GE(second, 0) << out[1].toStdString();
    EXPECT_LT(second, first) << out[1].toStdString();
    // The totals procedures, reached by name: plain sums of the still empty grids.
    EXPECT_EQ(out[2], "ROW\tTOTALS" + QString("\t").repeated(18));
    EXPECT_EQ(out[3], "ROW\tTOTALS\t\t" + QString("\t0.00").repeated(8) + "\t0" +
                          QString("\t0.00").repeated(7));
    EXPECT_EQ(out[4], "ROW\t\t\t\t\t\t0\t0.00\t0.00\t0\t0.00\t\t\t0.00");
}

// The totals procedures share their names with the main window's: without an open watch
// window they total the main window's client grid, not a watch window loaded unseen.
TEST(WatchWindowDrive, TotalsByNameActOnTheMainWindowWhenNoWatchWindowIsOpen) {
    testing::TempInstall install;
    const DriveRun r =
        testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                          kLogin + QStringList{"dump:Grid4", "call:ShowGridTotal", "dump:Grid4"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    QStringList rows;
    for (const QString& line : r.lines)
        if (line.startsWith("ROW")) rows << line;
    ASSERT_EQ(rows.size(), 2) << r.lines.join('\n').toStdString();
    // Empty before; the sums of the (empty) client grid in lakhs after.
    EXPECT_TRUE(rows[0].startsWith("ROW\tTOTALS :\t\t\t\t")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("ROW\tTOTALS :\t\t0.00\t0.00\t")) << rows[1].toStdString();
}

TEST(WatchWindowDrive, CustomizeViewIsHiddenFromTheMenuButWorks) {
    testing::TempInstall install;
    const DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        kLogin + QStringList{"state:m_custom_view", "open:Custom_View", "state:Command1",
                             "click:Grid1(1,4)", "get:Text1", "click:Command1", "click:Command3",
                             "sql:SELECT FIELDWIDTH FROM SYSADM.CUSTOM_VIEW WHERE FIELDINDEX=3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines.mid(0, 4),
              (QStringList{"STATE\tm_custom_view\t0\t0", "STATE\tCommand1\t1\t0", "VALUE\tText1\t3",
                           "MESSAGE\tMessage\tSettings Saved Successfully"}))
        << r.lines.join('\n').toStdString();
    ASSERT_EQ(r.lines.size(), 5);
    EXPECT_TRUE(r.lines[4].startsWith("ROW\t")) << r.lines[4].toStdString();
}

}  // namespace
}  // namespace tv
