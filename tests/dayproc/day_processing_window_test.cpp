// The data refresh, expiry update and temporary-table drop windows driven end to end through
// teravolk-drive.

#include <gtest/gtest.h>

#include "drive_run.h"
#include "password.h"
#include "temp_install.h"

namespace tv {
namespace {

// Each test gets a fresh TempInstall, so the tables, settings and users one test adds are never
// seen by another.
class DayProcessingWindowTest : public ::testing::Test {
  protected:
    // Runs the steps through DRIVE_PROGRAM against this installation's config and returns the
    // lines it printed. A wrong exit code fails the test and prints every line, so the step that
    // went astray can be read off.
    QStringList drive(const QStringList& steps, int exitCode = 0) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, exitCode) << r.lines.join('\n').toStdString();
        return r.lines;
    }
    // Each name becomes a one-column table under SYSADM, enough for the drop tool to find and list
    // it. Names are spliced into the SQL unquoted, so only plain identifiers can be passed.
    void makeTables(const QStringList& names) {
        for (const QString& name : names)
            install.db().exec(QString("CREATE TABLE SYSADM.%1 (TRADENO NUMBER)").arg(name));
    }

    // Supplies the database, the settings and the config file that the driven program runs
    // against.
    testing::TempInstall install;
};

// Logs in through the Main window as tester/secret; tests put it first where the menu must be
// reached after a normal login.
const QStringList kLogin = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};

// answer: steps queue the reply to the next prompt and print nothing, so each INPUT line comes
// from the click after them. The right code opens the drop window. k3y differs only in case and is
// refused, so the main window's caption is the one shown.
TEST_F(DayProcessingWindowTest, TheMenuItemsOpenTheirWindows) {
    install.settings().setValue("secrets/drop_tables_code", "K3y");
    EXPECT_EQ(
        drive(kLogin + QStringList{"state:m_dataref", "state:expchng", "state:m_droptemp",
                                   "click:m_dataref", "caption", "click:Command2", "click:expchng",
                                   "caption", "click:Command2", "answer:text=K3y",
                                   "click:m_droptemp", "caption", "click:Command2",
                                   "answer:text=k3y", "click:m_droptemp", "caption"}),
        (QStringList{"STATE\tm_dataref\t1\t1", "STATE\texpchng\t1\t1", "STATE\tm_droptemp\t1\t1",
                     "CAPTION\tData Refresh", "CAPTION\tExpiry Update",
                     "INPUT\tTERAVOLK\tEnter Password", "CAPTION\tDrop Temporary Tables",
                     "INPUT\tTERAVOLK\tEnter Password",
                     "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)"}));
}

// Command3 is the default login on Main, and the stored hash is of the upper-cased setting.
// Afterwards the last STATE field of all three menu items is 0, where the normal login in the test
// above gives 1.
TEST_F(DayProcessingWindowTest, TheDefaultLoginSwitchesTheRefreshAndTheDropOff) {
    install.settings().setValue("secrets/default_login_password", "sesame");
    install.db().exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES ('ORBELL', ?)",
                      {HashPassword("SESAME")});
    const QStringList lines = drive(
        {"open:Main", "click:Command3", "state:m_dataref", "state:m_droptemp", "state:m_master"});
    EXPECT_EQ(lines, (QStringList{"STATE\tm_dataref\t1\t0", "STATE\tm_droptemp\t1\t0",
                                  "STATE\tm_master\t1\t0"}));
}

// The first confirmation is answered no and changes nothing, so only one success message follows.
// Of the two trades, the one with status '11' is removed and the one with '13' stays. Closing with
// Command2 and reopening puts Check1 back to 0.
TEST_F(DayProcessingWindowTest, DataRefreshAsksThenEmptiesTheDaysTrades) {
    install.db().exec(
        "INSERT INTO SYSADM.COTRNMAST (TRADENO, TRADESTATUS) VALUES (1, '13'), "
        "(2, '11')");
    EXPECT_EQ(
        drive({"open:Data_Ref", "caption", "get:Label1", "get:Check1", "answer:no",
               "click:Command1", "set:Check1=1", "answer:yes", "click:Command1",
               "sql:SELECT TRADENO FROM SYSADM.COTRNMAST", "click:Command2", "open:Data_Ref",
               "get:Check1"}),
        (QStringList{"CAPTION\tData Refresh", "VALUE\tLabel1\tDATA REFRESH", "VALUE\tCheck1\t0",
                     "MESSAGE\tConfirm\tAre You Sure", "MESSAGE\tConfirm\tAre You Sure",
                     "MESSAGE\tMessage\tData is Refreshed Successfully", "ROW\t1",
                     "VALUE\tCheck1\t0"}));
}

TEST_F(DayProcessingWindowTest, ExpiryUpdateChecksItsBoxesAndRollsTheChosenExchange) {
    // Both exchanges hold the same contract, so the MCX-only change shows that the combo's choice
    // is honoured.
    for (const char* exchange : {"NSE", "MCX"})
        install.db().exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, CONTNAME) VALUES (?, 'FUTCUR', 'USDINR', '2026-12-26', "
            "'FUTCURUSDINR26DEC2026')",
            {QString(exchange)});
    // Traced: 261226 followed by TAB shows as 26-12-2026. An x becomes X-- with an Invalid Date
    // message, and focus stays on Text6. A valid date followed by ENTER moves focus to Command1.
    // The roll rebuilds CONTNAME from the new date, 26DEC to 29DEC, and Text5 keeps its value
    // after success.
    EXPECT_EQ(
        drive({"open:expupdate", "caption", "get:Combo1", "click:Command1", "focus",
               "key:Text5=261226{TAB}", "get:Text5", "click:Command1", "focus", "key:Text6=x{TAB}",
               "get:Text6", "focus", "set:Text6=", "key:Text6=29-12-2026{ENTER}", "focus",
               "set:Combo1=MCX", "click:Command1",
               "sql:SELECT EXCHANGE, EXPIRYDATE, CONTNAME FROM SYSADM.COCONTRACTS ORDER BY 1",
               "get:Text5"}),
        (QStringList{"CAPTION\tExpiry Update", "VALUE\tCombo1\tNSE",
                     "MESSAGE\tValidate\tCurrent Expiry Date is Missing!", "FOCUS\tText5",
                     "VALUE\tText5\t26-12-2026", "MESSAGE\tValidate\tNew Expiry Date is Missing",
                     "FOCUS\tText6", "MESSAGE\tTERAVOLK\tInvalid Date", "VALUE\tText6\tX--",
                     "FOCUS\tText6", "FOCUS\tCommand1",
                     "MESSAGE\tMessage\tExpiry Date Changes Successfully",
                     "ROW\tMCX\t2026-12-29\tFUTCURUSDINR29DEC2026",
                     "ROW\tNSE\t2026-12-26\tFUTCURUSDINR26DEC2026", "VALUE\tText5\t26-12-2026"}));
}

TEST_F(DayProcessingWindowTest, TheDropToolConnectsListsAndDrops) {
    install.settings().setValue("secrets/drop_tables_code", "K3y");
    // NCDEX01012026 shares the NC start but is not listed, and MC01012026 belongs to another
    // option, so both survive.
    makeTables({"NC01012026", "NC15062026", "NCDEX01012026", "MC01012026"});
    // Option4 reads 1 at opening, yet Command1 still says no exchange is selected until Option2 is
    // clicked. Year 26 lists the two NC tables of 2026 as DROP statements. After Command3 the grid
    // still shows them, and the final query shows that only those two are gone.
    EXPECT_EQ(
        drive({"answer:text=K3y", "open:droptemptable", "caption", "get:Text1", "state:Text1",
               "get:Option4", "click:Command1", "click:Command4", "click:Command1", "click:Option2",
               "click:Command1", "focus", "key:Text2=26", "click:Command1", "dump:fp",
               "click:Command3", "dump:fp",
               "sql:SELECT TABLE_NAME FROM DBA_TABLES WHERE TABLE_NAME LIKE '_C%2026' ORDER BY 1"}),
        (QStringList{"INPUT\tTERAVOLK\tEnter Password", "CAPTION\tDrop Temporary Tables",
                     "VALUE\tText1\tTERAVOLK", "STATE\tText1\t1\t0", "VALUE\tOption4\t1",
                     "MESSAGE\tValidate\tDatabase is not Connected",
                     "MESSAGE\tMessage\tSuccessfully Connected",
                     "MESSAGE\tAlert\tExchange is not Selected",
                     "MESSAGE\tAlert\tYear is Mandatory", "FOCUS\tText2", "HEADER\tTable Name",
                     "ROW\tDROP TABLE SYSADM.NC01012026", "ROW\tDROP TABLE SYSADM.NC15062026",
                     "MESSAGE\tMessage\tSuccesfully Updated", "HEADER\tTable Name",
                     "ROW\tDROP TABLE SYSADM.NC01012026", "ROW\tDROP TABLE SYSADM.NC15062026",
                     "ROW\tMC01012026", "ROW\tNCDEX01012026"}));
}

TEST_F(DayProcessingWindowTest, ExitDisconnectsAndAReopeningStartsClean) {
    install.settings().setValue("secrets/drop_tables_code", "K3y");
    makeTables({"BC01012026"});
    // After Command2 the reopened window has no option, year or rows, and Command3 and Command1
    // both report no connection until Command4 reconnects. A wrong code then keeps the window
    // shut, and BC01012026, listed before the exit, is never dropped.
    EXPECT_EQ(
        drive({"answer:text=K3y",
               "open:droptemptable",
               "click:Command4",
               "click:Option7",
               "key:Text2=2026",
               "click:Command1",
               "click:Command2",
               "answer:text=K3y",
               "open:droptemptable",
               "get:Option7",
               "get:Text2",
               "dump:fp",
               "click:Command3",
               "click:Command1",
               "click:Command4",
               "click:Command1",
               "answer:text=nope",
               "click:Command2",
               "open:droptemptable",
               "sql:SELECT COUNT(*) FROM DBA_TABLES WHERE TABLE_NAME='BC01012026'"}),
        (QStringList{"INPUT\tTERAVOLK\tEnter Password", "MESSAGE\tMessage\tSuccessfully Connected",
                     "INPUT\tTERAVOLK\tEnter Password", "VALUE\tOption7\t0", "VALUE\tText2\t",
                     "HEADER\tTable Name", "MESSAGE\tValidate\tDatabase is not Connected",
                     "MESSAGE\tValidate\tDatabase is not Connected",
                     "MESSAGE\tMessage\tSuccessfully Connected",
                     "MESSAGE\tAlert\tExchange is not Selected", "INPUT\tTERAVOLK\tEnter Password",
                     "ROW\t1"}));
}

TEST_F(DayProcessingWindowTest, WithoutACodeSetTheToolNeverOpens) {
    // With no code configured, both the empty answer and K3y are refused; the closing query shows
    // that the run went on with no window open.
    EXPECT_EQ(drive({"answer:text=", "open:droptemptable", "answer:text=K3y", "open:droptemptable",
                     "sql:SELECT 1"}),
              (QStringList{"INPUT\tTERAVOLK\tEnter Password", "INPUT\tTERAVOLK\tEnter Password",
                           "ROW\t1"}));
}

TEST_F(DayProcessingWindowTest, TheListCannotBeEditedIntoAnotherStatement) {
    install.settings().setValue("secrets/drop_tables_code", "K3y");
    makeTables({"UC01012026"});
    // Editing the grid cell into another statement ends the run with a FAIL line and exit code 1,
    // and neither the edited-in table nor the listed one is dropped.
    const QStringList lines =
        drive({"answer:text=K3y", "open:droptemptable", "click:Command4", "click:Option3",
               "key:Text2=2026", "click:Command1", "set:fp(1,1)=DROP TABLE SYSADM.PARTYMST"},
              1);
    EXPECT_TRUE(lines.last().startsWith("FAIL\t")) << lines.join('\n').toStdString();
    EXPECT_TRUE(install.db().hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME='PARTYMST'"));
    EXPECT_TRUE(install.db().hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME='UC01012026'"));
}

}  // namespace
}  // namespace tv
