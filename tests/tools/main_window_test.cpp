// The main window's start-up and login, driven as the operator sees them.

#include <gtest/gtest.h>

#include <QDate>

#include "drive_run.h"
#include "password.h"
#include "temp_install.h"

namespace tv {
namespace {

using testing::DriveRun;

DriveRun drive(testing::TempInstall& install, const QStringList& steps) {
    return testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
}

// Logs the test operator in (TESTER / secret, typed in lower case: the boxes upper-case it).
const QStringList kLogin = {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2"};

TEST(MainStartUp, ShowsTheFirmsWindowAfterLogin) {
    testing::TempInstall install(true, "ACME FX");
    const DriveRun r =
        drive(install, kLogin + QStringList{"caption", "get:Text1", "get:Label14", "state:Command6",
                                            "state:Check12", "get:Check12", "state:m_daystart",
                                            "state:m_custom_view", "state:Frame1", "get:Combo1",
                                            "get:Check2"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines,
              (QStringList{"CAPTION\tTERAVOLK ( ACME FX )( Version 1)",
                           "VALUE\tText1\t" + QDate::currentDate().toString("dd-MM-yyyy"),
                           "VALUE\tLabel14\tNext Data Refresh will start in: 120",
                           "STATE\tCommand6\t0\t1", "STATE\tCheck12\t1\t1", "VALUE\tCheck12\t0",
                           "STATE\tm_daystart\t0\t0", "STATE\tm_custom_view\t0\t0",
                           "STATE\tFrame1\t0\t1", "VALUE\tCombo1\tTOTAL_MTM", "VALUE\tCheck2\t1"}));
}

TEST(MainStartUp, LaysOutTheClientGridFromTheColumnModel) {
    testing::TempInstall install(true, "ACME FX");
    const DriveRun r = drive(install, kLogin + QStringList{"dump:Grid1"});
    ASSERT_FALSE(r.lines.isEmpty());
    const QStringList header = r.lines.first().split('\t').mid(1);
    // The ordinary column model: 18 shown columns and the 8 computed ones, under the fixed texts.
    ASSERT_EQ(header.size(), 26);
    EXPECT_EQ(header.first(), "CODE");
    EXPECT_EQ(header[4], "NSE_DEPOSIT");
    EXPECT_EQ(header.last(), "SALE_TUR_STK");
}

TEST(MainStartUp, OtherColumnModelsKeepTheirOwnHeaders) {
    // Over these models the fixed texts would put one column's title on another.
    testing::TempInstall install(true, "ORB SECURITIES");
    const DriveRun r = drive(install, kLogin + QStringList{"dump:Grid1"});
    ASSERT_FALSE(r.lines.isEmpty());
    const QStringList header = r.lines.first().split('\t').mid(1);
    ASSERT_EQ(header.size(), 22);
    EXPECT_EQ(header.mid(0, 4),
              (QStringList{"CODE", "MCX_DEPOSIT", "NSE_DEPOSIT", "TOTAL_DEPOSIT"}));
}

TEST(MainStartUp, FirmPatternsSwitchTheirControls) {
    struct Case {
        const char* company;
        QStringList steps;
        QStringList expected;
    } cases[] = {
        {"TOLMERA CAPITAL",
         {"state:Command6", "state:LBLSMS", "wait:1300", "state:Command5"},
         {"STATE\tCommand6\t1\t1", "STATE\tLBLSMS\t1\t1", "STATE\tCommand5\t1\t1"}},
        {"Tolmera",
         {"state:Command6", "wait:1300", "state:Command5"},
         {"STATE\tCommand6\t0\t1", "STATE\tCommand5\t0\t1"}},
        {"ZUBIN FX", {"get:Check12"}, {"VALUE\tCheck12\t1"}},
        {"YOTTA", {"get:Label14"}, {"VALUE\tLabel14\tNext Data Refresh will start in: 20"}},
    };
    for (const auto& c : cases) {
        testing::TempInstall install(true, c.company);
        const DriveRun r = drive(install, kLogin + c.steps);
        EXPECT_EQ(r.lines, c.expected) << c.company;
    }
}

TEST(MainStartUp, WithoutTheCompanyRowTheProgramEnds) {
    testing::TempInstall install;
    install.db().exec("DELETE FROM SYSADM.PARA WHERE EXCHANGE = 'MCX'");
    const DriveRun r = drive(install, {"open:Main", "caption"});
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_TRUE(r.lines[0].startsWith("MESSAGE\tError\tThe company row is missing"))
        << r.lines[0].toStdString();
    EXPECT_EQ(r.lines[1], "END\tstart-up failed");
}

TEST(Login, ChecksTheOperatorAndEnds) {
    testing::TempInstall install;
    struct Case {
        QStringList steps;
        QStringList expected;
    } cases[] = {
        // A wrong password keeps the dialog open with both boxes.
        {{"open:Main", "key:Text1=tester", "key:Text2=wrong", "click:Command2", "caption"},
         {"MESSAGE\tValidate\tInvalid User Id or Password!", "CAPTION\tLogin"}},
        // Pasted (not typed) in lower case the id does not match.
        {{"open:Main", "set:Text1=tester", "set:Text2=SECRET", "click:Command2", "caption"},
         {"MESSAGE\tValidate\tInvalid User Id or Password!", "CAPTION\tLogin"}},
        // A quote neither breaks the check nor gets past it.
        {{"open:Main", "set:Text1=X' OR '1'='1", "set:Text2=X' OR '1'='1", "click:Command2",
          "caption"},
         {"MESSAGE\tValidate\tInvalid User Id or Password!", "CAPTION\tLogin"}},
        // Enter moves from the id to the password box; both boxes hide their text, in the
        // driver's output too (an empty box shows nothing to hide).
        {{"open:Main", "get:Text2", "key:Text1=tester{ENTER}secret", "get:Text1", "get:Text2",
          "focus"},
         {"VALUE\tText2\t", "VALUE\tText1\t****", "VALUE\tText2\t****", "FOCUS\tText2"}},
        // EXIT ends the program at once.
        {{"open:Main", "click:Command1", "caption"}, {"END\tEXIT"}},
        // Esc does not get past the login.
        {{"open:Main", "key:Text1={ESC}", "caption"}, {"CAPTION\tLogin"}},
    };
    for (const auto& c : cases) {
        const DriveRun r = drive(install, c.steps);
        EXPECT_EQ(r.lines, c.expected) << c.steps.join(' ').toStdString();
    }
}

TEST(Login, TheDefaultLoginRestrictsOnlyWhenItSucceeds) {
    testing::TempInstall install;
    // Without a default password in the settings the default login cannot succeed.
    DriveRun r = drive(install, {"open:Main", "click:Command3", "caption"});
    EXPECT_EQ(r.lines,
              (QStringList{"MESSAGE\tValidate\tInvalid User Id or Password!", "CAPTION\tLogin"}));

    install.settings().setValue("secrets/default_login_password", "sesame");
    install.db().exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES ('ORBELL', ?)",
                      {HashPassword("SESAME")});
    r = drive(install, {"open:Main", "click:Command3", "caption", "get:Check3", "state:Check3",
                        "state:m_master", "state:m_process", "state:m_dataref"});
    EXPECT_EQ(r.lines.mid(0, 1), QStringList{"CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)"});
    EXPECT_EQ(r.lines.mid(1),
              (QStringList{"VALUE\tCheck3\t1", "STATE\tCheck3\t1\t0", "STATE\tm_master\t1\t0",
                           "STATE\tm_process\t1\t0", "STATE\tm_dataref\t1\t0"}));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(MainWindow, ParametersExitMakesTheSettingsFollow) {
    testing::TempInstall install;
    // A new installation names no trade or rate file: the operator names them on the first save.
    const DriveRun r = drive(
        install, kLogin + QStringList{"get:Check1", "click:m_parameters", "set:Combo4=Y",
                                      "set:Text1=" + install.root() + "/trade.txt",
                                      "set:Text2=" + install.root() + "/rate.txt", "click:Command1",
                                      "click:Command2", "caption", "get:Check1"});
    EXPECT_EQ(r.lines,
              (QStringList{"VALUE\tCheck1\t0", "MESSAGE\tMessage\tParameters Updated Successfully",
                           "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)", "VALUE\tCheck1\t1"}));
}

TEST(MainWindow, TheTradeDetailsTabShowsTheTradeSummary) {
    testing::TempInstall install;
    const char* insert =
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRN_QTY, TRADEPRICE, MULTIPLIER, "
        "TRADE_TIME, TRADESTATUS) VALUES (?, ?, ?, ?, ?, ?)";
    install.db().exec(insert, {"NSE", 2000, 83.5, 1, "10:15:00", "11"});
    install.db().exec(insert, {"NSE", -1000, 83.75, 1, "11:20:00", "11"});
    install.db().exec(insert, {"MCX", 100000, 55.5, 0.01, "09:05:00", "11"});
    install.db().exec(insert, {"NSE", 5000, 80, 1, "", "13"});
    const DriveRun r =
        drive(install, kLogin + QStringList{"set:SSTab1=Trade Details", "dump:Grid_Trade"});
    ASSERT_EQ(r.lines.size(), 4);
    EXPECT_EQ(r.lines[1], "ROW\tMCX\t1\t0\t1\t55500\t0\t55500\t09:05:00");
    EXPECT_EQ(r.lines[2], "ROW\tNSE\t1\t1\t2\t167000\t83750\t250750\t11:20:00");
    EXPECT_EQ(r.lines[3], "ROW\tTOTAL\t2\t1\t3\t222500\t83750\t306250\t11:20:00");
}

}  // namespace
}  // namespace tv
