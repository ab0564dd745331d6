/*
 * Tests the Parameters window end to end by running the driver program against a temporary
 * installation and comparing the lines it prints. The fixture builds the schema, adds two SMS
 * gateways and fills the single PARAMETER row before every test. Each test then opens the window,
 * sends a list of steps, and checks the captions, values and messages the driver reports. Where a
 * test needs to know what was stored, it reads the table back with an sql: step as the last step.
 */
#include <gtest/gtest.h>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

// The Parameters window driven end to end through teravolk-drive.
class ParameterWindowTest : public ::testing::Test {
  protected:
    ParameterWindowTest() {
        // Schema check groups 1 to 3 create the tables this test uses, including PARAMETER and
        // MSGSETTING.
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
        // The gateways are inserted ZETA first. The open test still expects ALPHA in Combo15, so
        // the box is not filled in insertion order.
        for (const char* gateway : {"ZETA", "ALPHA"})
            install.db().exec("INSERT INTO SYSADM.MSGSETTING (MSGGATEWAY) VALUES (?)",
                              {QString(gateway)});
        // Mixed-case paths show that the window keeps paths as stored and does not upper-case
        // them. PCLOSDATE is stored as 2024-03-05 and must appear as 05-03-2024.
        install.db().exec(
            "UPDATE SYSADM.PARAMETER SET TRADEFILE = '/Data/NSE/Trade.txt', "
            "RATEFILE = '/data/nse/rate.txt', REFTIME = 0.5, EXPOMGN_CAL = NULL, "
            "PCLOSDATE = '2024-03-05', USERIDIMP = NULL, PREFIX = 'ACME:'");
    }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        // Every step list here should end cleanly. On failure the steps are printed, so the
        // failing case can be found.
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString();
        return r.lines;
    }

    // Each test gets its own installation, because gtest builds a new fixture for every test.
    testing::TempInstall install;
};

// Text20 shows SYSADM although the UPDATE never sets it.
TEST_F(ParameterWindowTest, OpensShowingTheStoredRow) {
    EXPECT_EQ(
        drive({"open:Parameter", "caption", "get:Text1", "get:Text2", "get:Combo3", "get:Combo6",
               "get:Label19", "get:Text5", "get:Combo4", "get:Combo15", "get:Text19",
               "get:Text20"}),
        (QStringList{"CAPTION\tParameters", "VALUE\tText1\t/Data/NSE/Trade.txt",
                     "VALUE\tText2\t/data/nse/rate.txt", "VALUE\tCombo3\t0.5", "VALUE\tCombo6\t1",
                     "VALUE\tLabel19\tSymbol wise", "VALUE\tText5\t05-03-2024", "VALUE\tCombo4\tN",
                     "VALUE\tCombo15\tALPHA", "VALUE\tText19\tACME:", "VALUE\tText20\tSYSADM"}));
}

// Trace: all three boxes are cleared and the first Save reports only the trade path. After
// Text1=/t the rate path is reported, and after Text2=/r the PRO code. The row read back still
// holds the old trade path and PRO, so no refused save wrote even the fields that passed.
TEST_F(ParameterWindowTest, SaveChecksTheRequiredFieldsInOrder) {
    EXPECT_EQ(
        drive({"open:Parameter", "set:Text1=", "set:Text2=", "set:Text3=", "click:Command1",
               "set:Text1=/t", "click:Command1", "set:Text2=/r", "click:Command1",
               "sql:SELECT TRADEFILE, PROCODE FROM SYSADM.PARAMETER"}),
        (QStringList{"MESSAGE\tValidate\tTrade File Path is Missing!",
                     "MESSAGE\tValidate\tRate File Path is Missing!",
                     "MESSAGE\tValidate\tPRO Code is Missing!", "ROW\t/Data/NSE/Trade.txt\tPRO"}));
}

// Typed text is upper-cased in Text3 (pro1 becomes PRO1) but not in the path box. Setting Combo6
// to 3 turns Label19 to Client wise. The date 010424 is shown as 01-04-2024 and stored as
// 2024-04-01. A cleared Text19 stores an empty PREFIX, while a cleared Text20 comes back as
// SYSADM.
TEST_F(ParameterWindowTest, SaveWritesTheFieldsAndTheWindowStaysOpen) {
    EXPECT_EQ(
        drive({"open:Parameter", "set:Text1=", "key:Text1=/data/Nse/T.txt{ENTER}",
               "set:Text3=", "key:Text3=pro1", "set:Combo3=5", "set:Combo6=3", "get:Label19",
               "set:Text5=010424", "set:Text19=", "set:Text20=", "set:Combo15=ZETA", "set:Combo4=Y",
               "click:mnuSave", "get:Text5", "get:Text20", "state:Parameter",
               "sql:SELECT TRADEFILE, PROCODE, REFTIME, EXPOMGN_CAL, PCLOSDATE, PREFIX, "
               "BACKOFFUSER, DEFAULT_GATEWAY, USERIDIMP FROM SYSADM.PARAMETER"}),
        (QStringList{"VALUE\tLabel19\tClient wise",
                     "MESSAGE\tMessage\tParameters Updated Successfully",
                     "VALUE\tText5\t01-04-2024", "VALUE\tText20\tSYSADM", "STATE\tParameter\t1\t1",
                     "ROW\t/data/Nse/T.txt\tPRO1\t5\t3\t2024-04-01\t\tSYSADM\tZETA\tY"}));
}

// The 25-character gateway is refused against the 20-character limit, and 31-02-2024 is refused as
// no date. Both columns read back empty, so neither save wrote ALPHA or the date.
TEST_F(ParameterWindowTest, RefusedValuesAreReportedAndNotWritten) {
    EXPECT_EQ(
        drive({"open:Parameter", "set:Combo15=A-GATEWAY-NAME-OF-25-CHARS", "click:Command1",
               "set:Combo15=ALPHA", "set:Text17=31-02-2024", "click:Command1",
               "sql:SELECT DEFAULT_GATEWAY, OLDEXP FROM SYSADM.PARAMETER"}),
        (QStringList{"MESSAGE\tValidate\tDefault Gateway For SMS is longer than 20 "
                     "characters!",
                     "MESSAGE\tValidate\tOld Expiry Date is not a date (dd-mm-yyyy)!", "ROW\t\t"}));
}

// answer: sets the next file dialog's reply ahead of the click, and the FILE line records the
// dialog's title. Command4 and Command8 share one title. Cancel leaves Text2 as it was.
TEST_F(ParameterWindowTest, BrowsePutsThePickedPathAsItIsAndCancelKeepsTheBox) {
    EXPECT_EQ(
        drive({"open:Parameter", "answer:file=/x/Y.txt", "click:Command3", "get:Text1",
               "answer:cancel", "click:Command4", "get:Text2", "answer:file=/u/r.csv",
               "click:Command8", "get:Text10"}),
        (QStringList{"FILE\tSelect Trade File To Import", "VALUE\tText1\t/x/Y.txt",
                     "FILE\tSelect Closing File To Import", "VALUE\tText2\t/data/nse/rate.txt",
                     "FILE\tSelect Closing File To Import", "VALUE\tText10\t/u/r.csv"}));
}

TEST_F(ParameterWindowTest, ExitClosesWithoutSavingEdits) {
    // Each exit runs a fresh driver against the same installation, so the stored path must survive
    // every one of them.
    for (const char* exit : {"click:Command2", "click:mnuExit", "key:Text4={ESC}"}) {
        EXPECT_EQ(drive({"open:Parameter", "set:Text1=/unsaved.txt", exit, "state:Parameter"}),
                  QStringList{"STATE\tParameter\t0\t1"})
            << exit;
        EXPECT_EQ(install.db().scalar("SELECT TRADEFILE FROM SYSADM.PARAMETER"),
                  "/Data/NSE/Trade.txt");
    }
}

}  // namespace
}  // namespace tv
