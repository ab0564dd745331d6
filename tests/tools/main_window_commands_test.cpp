// The main window's commands, live rates, deposits and trade status, driven as the operator
// uses them.

#include <gtest/gtest.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "drive_run.h"
#include "nse_trade_file.h"
#include "password.h"
#include "temp_install.h"

namespace tv {
namespace {

using testing::DriveRun;

// Each call starts a fresh driver process on the installation's config and returns its exit code
// and output lines; nothing carries between calls but the installation's files.
DriveRun drive(testing::TempInstall& install, const QStringList& steps) {
    return testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
}

// Logs in as tester through the login window; a successful login prints no line, so each test's
// expected lines start with the steps appended after these four.
const QStringList kLogin = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};

TEST(MainCommands, TheRestrictedModeSwitchesOffTheQueryBuilderAndTheBackup) {
    testing::TempInstall install;
    const QStringList states = {"state:m_query_bld", "state:dbback"};
    DriveRun r = drive(install, kLogin + states);
    // Without restricted mode both items end in 1; the run below, entered through Command3 with
    // nothing typed, expects the same items with their last field dropped to 0.
    EXPECT_EQ(r.lines, (QStringList{"STATE\tm_query_bld\t1\t1", "STATE\tdbback\t1\t1"}));

    // The setting holds the lowercase word while the stored hash is of the uppercase one, the form
    // the password is kept in by the stored row.
    install.settings().setValue("secrets/default_login_password", "sesame");
    install.db().exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES ('ORBELL', ?)",
                      {HashPassword("SESAME")});
    r = drive(install, QStringList{"open:Main", "click:Command3"} + states);
    EXPECT_EQ(r.lines, (QStringList{"STATE\tm_query_bld\t1\t0", "STATE\tdbback\t1\t0"}));
}

TEST(MainCommands, StoreTodaysClosingDataAsksFirst) {
    testing::TempInstall install;
    install.db().exec("INSERT INTO SYSADM.CLIENT_SUMM (CODE, MCX_MARGIN) VALUES ('C1', 10)");
    const QString stored = "sql:SELECT CODE, MCX_MARGIN FROM SYSADM.CLIENT_SUMM_PREV";
    // The cancel answer is queued before the first click, so that click is declined and the count
    // of CLIENT_SUMM_PREV in DBA_TABLES is 0; the ok answer then lets the second click copy C1's
    // row.
    const DriveRun r = drive(install, kLogin + QStringList{"answer:cancel", "click:stcd",
                                                           "sql:SELECT COUNT(*) FROM DBA_TABLES "
                                                           "WHERE TABLE_NAME='CLIENT_SUMM_PREV'",
                                                           "answer:ok", "click:stcd", stored});
    // The confirmation appears once per click, twice in all; the stored message keeps its leading
    // space.
    EXPECT_EQ(r.lines,
              (QStringList{"MESSAGE\tTERAVOLK\tWant to Proceed ?", "ROW\t0",
                           "MESSAGE\tTERAVOLK\tWant to Proceed ?",
                           "MESSAGE\tTERAVOLK\t Today's Closing Data Stored....", "ROW\tC1\t10"}));
}

TEST(MainCommands, LiveRatesListAsTypedAndSaveARate) {
    testing::TempInstall install;
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Both contracts carry today's date and one closing price; typing "usd" must keep only the USD
    // one in the grid.
    for (const char* cont : {"FUTCURUSDINR26JUN2099", "FUTCUREURINR26JUN2099"})
        install.db().exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, OPTIONTYPE, "
            "STRIKEPRICE, EXPIRYDATE, CLOSPRICE, EXCHANGE) VALUES (?, ?, 'FX', 0, "
            "'2099-06-26', 83.25, 'NSE')",
            {today, cont});
    const DriveRun r = drive(
        install, kLogin + QStringList{"set:SSTab1=Live Rates", "key:Text5=usd", "get:Text5",
                                      "dump:Grid7", "set:Grid7(4,1)=84.5", "click:Grid7(6,1)",
                                      "sql:SELECT CONTNAME, CLOSPRICE FROM SYSADM.CODAILYPRICE "
                                      "ORDER BY CONTNAME"});
    // One VALUE line, the header, ten grid rows and three lines after them make fifteen; rows past
    // the first are blank but for their Save cell.
    ASSERT_EQ(r.lines.size(), 15) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines[0], "VALUE\tText5\tusd");
    EXPECT_EQ(r.lines[1], "HEADER\tEXCH\tSymbol\tExpiry Date\tRate\t");
    // The symbol is the contract name, a dash, the option type and the strike
    // (FUTCURUSDINR26JUN2099, FX, 0), and the expiry '2099-06-26' shows as 26-06-2099.
    EXPECT_EQ(r.lines[2], "ROW\tNSE\tFUTCURUSDINR26JUN2099-FX0\t26-06-2099\t83.25\tSave");
    EXPECT_EQ(r.lines[3], "ROW\t\t\t\t\tSave");
    // Saving changes only the edited row: USD's CLOSPRICE becomes 84.5 while EUR's stays 83.25.
    EXPECT_EQ(r.lines.mid(12),
              (QStringList{"MESSAGE\tMessage\tRate Updated", "ROW\tFUTCUREURINR26JUN2099\t83.25",
                           "ROW\tFUTCURUSDINR26JUN2099\t84.5"}));
}

TEST(MainCommands, DepositsAndTradeStatus) {
    testing::TempInstall install;
    // One NSE trade with no client code and status '11' is all the status grid has to count.
    install.db().exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, TRADESTATUS, "
        "TRADE_TIME) VALUES ('NSE', NULL, '11', '10:00:00')");
    const DriveRun r =
        drive(install, kLogin + QStringList{"set:Grid9(2,2)=12.5", "click:Grid9(3,2)",
                                            "sql:SELECT NCDEX_DEPOSIT FROM SYSADM.PARAMETER",
                                            "call:ShowTradeInfo", "dump:Grid8"});
    // The deposit typed in the grid lands in PARAMETER's NCDEX_DEPOSIT; the line after RESULT is
    // skipped by mid(4) and left unchecked.
    EXPECT_EQ(r.lines.mid(0, 3),
              (QStringList{"MESSAGE\tMessage\tDeposit Updated", "ROW\t12.5", "RESULT\t"}));
    // The single trade shows as 1 in the same column of both count rows, and its time sits in that
    // column of the last-trade row.
    EXPECT_EQ(r.lines.mid(4), (QStringList{"ROW\tBlk Code Trades\t0\t1\t0\t0",
                                           "ROW\tLast Trade Time\t\t10:00:00\t\t",
                                           "ROW\tNo Of Trades.\t0\t1\t0\t0"}));
}

TEST(MainCommands, FinancialImportReusesItsOpenWindow) {
    testing::TempInstall install;
    // The second choice of the menu item, made in the main window behind it, brings the same
    // window (with what was typed into it) to the front.
    const DriveRun r =
        drive(install, kLogin + QStringList{"click:m_finimp", "set:Text2=ledger.txt",
                                            "click:Main.m_finimp", "caption", "get:Text2"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    // The caption and the value typed before the second menu click are the only lines: the import
    // window was not made anew.
    EXPECT_EQ(r.lines, (QStringList{"CAPTION\tFinancial Balance Opening File Import",
                                    "VALUE\tText2\tledger.txt"}));
}

TEST(MainCommands, BroadCastReadStartsTheReaderWithLive) {
    testing::TempInstall install;
    const QDir root(install.root());
    const QString out = root.filePath("reader.out");
    const QString reader = root.filePath("reader.sh");
    {
        QFile f(reader);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script appends its arguments, one line per start, to reader.out, so the file records
        // how often and with what it ran.
        f.write(QString("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(out).toUtf8());
        // Owner execute is added to the default permissions, leaving the file the operator's
        // alone, so the setting passes the checks the next test makes refuse.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    install.settings().setValue("programs/broadcast_reader", reader);
    const DriveRun r = drive(install, kLogin + QStringList{"click:Check4", "get:Check4"});
    EXPECT_EQ(r.lines, QStringList{"VALUE\tCheck4\t1"});
    // The reader runs on its own; give it a bounded time to write.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(out) && !deadline.hasExpired()) QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Exactly one line "live" means one start with that single argument.
    EXPECT_EQ(f.readAll(), "live\n");
}

// A reader that others may change, or one reached through a link (which whoever may change it
// could point at a program of theirs), is not run as the operator; the operator is told why.
TEST(MainCommands, BroadCastReadRunsNoReaderThatOthersMayChange) {
    testing::TempInstall install;
    const QDir root(install.root());
    const QString reader = root.filePath("bin/reader.sh");
    ASSERT_TRUE(root.mkdir("bin"));
    const QString out = root.filePath("reader.out");
    {
        QFile f(reader);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(out).toUtf8());
        // Group write is what the first case refuses; the loop below resets the permissions before
        // each case.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    }
    // "via" links to the bin folder and "link.sh" to the reader itself, giving one case each of a
    // link on the path and a link as the program.
    ASSERT_TRUE(QFile::link(root.filePath("bin"), root.filePath("via")));
    ASSERT_TRUE(QFile::link(reader, root.filePath("link.sh")));
    const struct {
        QString setting;
        QString says;
    } cases[] = {
        {reader, "The program " + reader + " can be changed by other users; it is not run."},
        {root.filePath("via/reader.sh"),
         "The program " + root.filePath("via/reader.sh") + " is reached through the link " +
             root.filePath("via") + "; it is not run. Name the program by a path without links."},
        {root.filePath("link.sh"), "The program " + root.filePath("link.sh") +
                                       " is a link; it is not run. Name the program file itself."},
    };
    for (const auto& c : cases) {
        // Each refused for its own reason: the reader itself is the operator's alone but in the
        // first case.
        QFile::setPermissions(
            reader, c.setting == reader
                        ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::WriteGroup
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        install.settings().setValue("programs/broadcast_reader", c.setting);
        const DriveRun r = drive(install, kLogin + QStringList{"click:Check4"});
        // The error message is the whole output: the box's check produces no other line.
        EXPECT_EQ(r.lines, QStringList{"MESSAGE\tError\t" + c.says});
    }
    // The output file would exist if any of the three cases had started the reader.
    EXPECT_FALSE(QFile::exists(out));
}

// The title bar's close is "&Exit", when idle and in the middle of a refresh's trade import
// (held there, between two batches, until the close comes): the program ends, the import stops
// and rolls back, and the next start imports the day's trades once.
TEST(MainCommands, ClosingTheMainWindowEndsTheProgramAsExitDoes) {
    // 250 trades leave the import more than one batch, so the close can arrive between two of
    // them.
    constexpr int kTrades = 250;
    const struct {
        const char* when;
        QStringList steps;
        QStringList lines;
    } cases[] = {
        {"idle", {"close:Main"}, {"END\t&Exit"}},
        {"refresh",
         {"set:Check10=1", "call:HoldTradeImport", "later:2500=close:Main", "click:Command1"},
         {"RESULT\t", "END\t&Exit", "HELD\tended"}},
    };
    for (const auto& c : cases) {
        // Each case gets its own installation, so the refresh case starts with no trades left by
        // the idle one.
        testing::TempInstall install;
        Database& db = install.db();
        const QString file = install.root() + "/nse_trades.txt";
        testing::UseNseTradeFile(db, file);
        ASSERT_TRUE(testing::WriteNseTradeFile(file, kTrades));
        // The contract's closing price: the refresh needs no rate typed in.
        db.exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, OPTIONTYPE, STRIKEPRICE, "
            "EXPIRYDATE, CLOSPRICE, EXCHANGE) VALUES (?, 'FUTCURUSDINR25JAN2030', 'FX', 0, "
            "'2030-01-25', 83.3, 'NSE')",
            {QDate::currentDate().toString(Qt::ISODate)});

        // The refresh case closes Main 2500 ms into the run while Command1's import is held; the
        // HELD line reports that hold ended.
        DriveRun r = testing::RunDrive(DRIVE_FIXTURE, install.configFile(), kLogin + c.steps);
        EXPECT_EQ(r.exitCode, 0) << c.when;
        EXPECT_EQ(r.lines, c.lines) << c.when << "\n" << r.lines.join('\n').toStdString();
        // Both schemas must pass SQLite's integrity check after the program ended in the middle of
        // a write.
        for (const char* schema : {"SYSADM", "SYSTEM"})
            EXPECT_EQ(db.scalar(QString("PRAGMA %1.integrity_check").arg(schema)).toString(), "ok")
                << c.when;
        // No trade from the stopped import may remain: it rolls back whole.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST").toInt(), 0) << c.when;

        r = drive(install, kLogin + QStringList{"set:Check10=1", "click:Command1",
                                                "sql:SELECT COUNT(*), COUNT(DISTINCT TRADENO) "
                                                "FROM SYSADM.COTRNMAST"});
        EXPECT_EQ(r.exitCode, 0) << c.when;
        // 250 rows with 250 distinct TRADENO values show each trade imported once, with no
        // duplicates left by the stopped run.
        EXPECT_EQ(r.lines, QStringList{"ROW\t250\t250"}) << c.when << "\n"
                                                         << r.lines.join('\n').toStdString();
    }
}

// "Exit" of the main window while a query typed in the query builder runs: the query stops at
// once and the program ends, with no message of the query's time limit.
TEST(MainCommands, ExitDuringATypedQueryEndsTheProgram) {
    testing::TempInstall install;
    // The 20-second limit lies well past the exit sent at 3000 ms, so a limit message would mean
    // the exit waited for the query.
    install.settings().setValue("query/time_limit_seconds", "20");
    // One PARTYMST row makes the outer query evaluate the endless count once.
    install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE) VALUES ('C1')");
    // The recursive CTE has no stopping condition, so COUNT(*) never finishes on its own.
    const QString endless =
        "SELECT (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) SELECT "
        "COUNT(*) FROM C) FROM SYSADM.PARTYMST";
    const DriveRun r =
        drive(install, kLogin + QStringList{"click:m_query_bld", "set:Text1=" + endless,
                                            "later:3000=click:Main.m_exit", "click:m_run"});
    EXPECT_EQ(r.exitCode, 0);
    // The exit line alone: no query result and no message of the limit.
    EXPECT_EQ(r.lines, QStringList{"END\t&Exit"}) << r.lines.join('\n').toStdString();
}

}  // namespace
}  // namespace tv
