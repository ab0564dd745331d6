/*
 * Tests a step driver by running it as a separate process against a temporary installation and
 * comparing its exit code with the tab-separated lines it prints. Each test passes a list of text
 * steps either to the fixture program, which opens test windows, or to the system program, which
 * runs SQL and procedures. Each output line starts with a tag such as ROW, RESULT, VALUE, STATE,
 * MESSAGE, CAPTION, END or FAIL. The expected exit code is 0 when every step ran, 1 when a step
 * failed with a FAIL line, and 2 when the program ended with steps still left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

using testing::DriveRun;

// Forwards to testing::RunDrive so that both fixture methods start the driver the same way.
DriveRun drive(const QString& program, const QString& config, const QStringList& steps) {
    return testing::RunDrive(program, config, steps);
}

class DriveTest : public ::testing::Test {
  protected:
    // Both helpers point the driver at this test's own configFile. gtest builds a new fixture
    // object for each TEST_F, so writes such as the HOLIDAY insert stay inside that test's
    // installation.
    DriveRun fixture(const QStringList& steps) {
        return drive(DRIVE_FIXTURE, install.configFile(), steps);
    }
    DriveRun program(const QStringList& steps) {
        return drive(DRIVE_PROGRAM, install.configFile(), steps);
    }
    testing::TempInstall install;
};

TEST_F(DriveTest, RunsSqlAndProceduresOfTheSystem) {
    // Worked values: OraRound 2.345 2 gives 2.35, and a negative place count rounds to hundreds,
    // so 1234.5 -2 gives 1200. NextWorkingDay 09-03-2024 1 expects 12-03-2024, skipping the 11th,
    // which the first step inserted as a holiday.
    const DriveRun r = program(
        {"sql:INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2024-03-11')",
         "sql:SELECT EXCHANGE, COMPANY FROM SYSADM.PARA WHERE EXCHANGE <> 'BSE' ORDER BY EXCHANGE",
         "call:OraRound 2.345 2", "call:OraRound 1234.5 -2", "call:NextWorkingDay 09-03-2024 1",
         "call:TableExists PARA", "call:TableExists para", "call:ColumnExists para company",
         "call:ColumnExists \"\" company", "call:CheckDateText 311210", "call:SecondsToDateText 86400", "call:ToOraDate 31-02-2010",
         "call:GetNextSequence"});
    EXPECT_EQ(r.exitCode, 0);
    // TableExists answers True for PARA and False for para. An invalid date from ToOraDate shows
    // up as a MESSAGE line in place of a RESULT line, the later steps still run, and the exit code
    // stays 0.
    EXPECT_EQ(r.lines,
              (QStringList{"ROW\tMCX\tTEST BROKING", "ROW\tNSE\tTEST BROKING", "RESULT\t2.35",
                           "RESULT\t1200", "RESULT\t12-03-2024", "RESULT\tTrue", "RESULT\tFalse",
                           "RESULT\tTrue", "RESULT\tFalse", "RESULT\tTrue\t31-12-2010", "RESULT\t02JAN1980",
                           "MESSAGE\tError\tnot a valid date for the format dd-mm-yyyy: "
                           "'31-02-2010'",
                           "RESULT\t1"}));
}

TEST_F(DriveTest, ActsOnControlsAndShowsWhatTheOperatorSees) {
    const DriveRun r =
        fixture({"open:TestWin", "caption", "set:Text1=hello", "get:Text1", "set:Combo1=MCX",
                 "get:Combo1", "set:Check1=1", "get:Check1", "click:Option1", "get:Option1",
                 "set:DTPicker1=05-03-2024", "get:DTPicker1", "key:Text2=abc{BACKSPACE}d",
                 "get:Text2", "state:Label3", "state:Command5", "state:m_exit", "dump:Grid1"});
    EXPECT_EQ(r.exitCode, 0);
    // Text2 reads ABD because {BACKSPACE} removes the c typed before it and the stored text is
    // upper-cased. Command5 prints 0 in its last STATE field, and clicking it fails as disabled in
    // StepsThatCannotBeDoneFail.
    EXPECT_EQ(r.lines,
              (QStringList{"CAPTION\tDriver Test", "VALUE\tText1\thello", "VALUE\tCombo1\tMCX",
                           "VALUE\tCheck1\t1", "VALUE\tOption1\t1", "VALUE\tDTPicker1\t05-03-2024",
                           "VALUE\tText2\tABD", "STATE\tLabel3\t0\t1", "STATE\tCommand5\t1\t0",
                           "STATE\tm_exit\t1\t1", "HEADER\tClient\tMargin", "ROW\tC1\t1500.5",
                           "ROW\tC2\t"}));
}

// answer:yes has to be queued before the click that asks the question; without it the click fails
// with "no answer queued". The modal Inner dialog does not stop later steps, and cmdOk returns its
// text to Label1.
TEST_F(DriveTest, QuestionsTakeQueuedAnswersAndModalWindowsDoNotBlock) {
    const DriveRun r =
        fixture({"open:TestWin", "answer:yes", "click:Command1", "get:Label1", "click:Command2",
                 "caption", "set:Text9=inside", "click:cmdOk", "caption", "get:Label1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines,
              (QStringList{"MESSAGE\tConfirm\tAre You Sure", "VALUE\tLabel1\tyes", "CAPTION\tInner",
                           "CAPTION\tDriver Test", "VALUE\tLabel1\tdialog:inside"}));
}

TEST_F(DriveTest, UntrappedErrorsAreShownAndTheProgramGoesOn) {
    // An error that no handler traps prints a MESSAGE line and the run goes on. Here Text1 is set
    // to 310210 and Command4 turns it into 31-02-2010 while reporting Invalid Date.
    const DriveRun r = fixture({"open:TestWin", "click:Command3", "get:Label1", "set:Text1=310210",
                                "click:Command4", "get:Text1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines,
              (QStringList{"MESSAGE\tError\tdivision by zero", "VALUE\tLabel1\tbefore",
                           "MESSAGE\tTERAVOLK\tInvalid Date", "VALUE\tText1\t31-02-2010"}));
}

TEST_F(DriveTest, TimersRunWhileWaiting) {
    const DriveRun r = fixture({"open:TestWin", "wait:400", "get:Label2"});
    ASSERT_EQ(r.exitCode, 0);
    // This is ASSERT rather than EXPECT so that lines[0] is never read from an empty list. The
    // third tab field is the count shown in Label2.
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_GE(r.lines[0].section('\t', 2).toInt(), 2);
}

TEST_F(DriveTest, AStepStartsWhenTheHandlerBeforeItHasReturned) {
    // A handler that lets the event loop run is still the step's own: the next step waits.
    DriveRun r = fixture({"open:TestWin", "click:Command7", "get:Label1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines, QStringList{"VALUE\tLabel1\t3"});
    // Work a timer started is no step's: the steps go on while it runs and can end it.
    r = fixture({"open:TestWin", "click:Command8", "wait:50", "get:Label1", "set:Text1=stop",
                 "wait:50", "get:Label1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines, (QStringList{"VALUE\tLabel1\tworking", "VALUE\tLabel1\tdone"}));
}

TEST_F(DriveTest, StepsPutOffLandInsideTheStepThenRunningAndTheDriverWaitsForThem) {
    // Two wait at once. The earlier one ends the handler of the step running when it lands; the
    // later one comes after the last step, and the driver ends once it has run.
    const DriveRun r = fixture({"open:TestWin", "later:1500=get:Text1", "later:100=set:Text1=stop",
                                "click:Command9", "get:Label1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines, (QStringList{"VALUE\tLabel1\tdone", "VALUE\tText1\tstop"}));
}

TEST_F(DriveTest, CloseShutsAWindowAsItsTitleBarDoes) {
    // close: shuts the modeless report, after which plain steps act on TestWin again, whose Text1
    // is still empty.
    const DriveRun r = fixture({"open:TestWin", "click:Command6", "caption",
                                "close:TestReportModeless", "caption", "get:Text1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines,
              (QStringList{"CAPTION\tTest Report", "CAPTION\tDriver Test", "VALUE\tText1\t"}));
}

TEST_F(DriveTest, ControlsOfAnotherOpenWindowByItsName) {
    // TestWin stays open behind the modeless report the button opens.
    const DriveRun r =
        fixture({"open:TestWin", "click:Command6", "caption", "set:TestWin.Text1=behind",
                 "get:TestWin.Text1", "key:TestWin.Text2=ab", "get:TestWin.Text2",
                 "click:TestWin.Option1", "get:TestWin.Option1", "state:TestWin.Command5",
                 "dump:TestWin.Grid1", "caption", "get:Text4", "click:TestWin.m_exit"});
    EXPECT_EQ(r.exitCode, 0);
    // get:Text4 has no window prefix, so it reads the report, which is the current window.
    // Clicking TestWin.m_exit ends the program, which prints END with the item's caption.
    EXPECT_EQ(r.lines, (QStringList{"CAPTION\tTest Report", "VALUE\tTestWin.Text1\tbehind",
                                    "VALUE\tTestWin.Text2\tAB", "VALUE\tTestWin.Option1\t1",
                                    "STATE\tTestWin.Command5\t1\t0", "HEADER\tClient\tMargin",
                                    "ROW\tC1\t1500.5", "ROW\tC2\t", "CAPTION\tTest Report",
                                    "VALUE\tText4\t0", "END\t&Exit"}));
}

TEST_F(DriveTest, TheEndOfTheProgramEndsTheDriver) {
    DriveRun r = fixture({"open:TestWin", "click:m_exit"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines, QStringList{"END\t&Exit"});
    r = fixture({"open:TestWin", "click:m_exit", "get:Label1"});
    // Exit code 2 means the program ended while steps remained, including a later: step that had
    // not yet fired.
    EXPECT_EQ(r.exitCode, 2);  // a step was left
    r = fixture({"open:TestWin", "later:5000=get:Label1", "click:m_exit"});
    EXPECT_EQ(r.lines, QStringList{"END\t&Exit"});
    EXPECT_EQ(r.exitCode, 2);  // a step put off was left
}

TEST_F(DriveTest, StepsThatCannotBeDoneFail) {
    struct Case {
        QStringList steps;
        const char* reason;
    } cases[] = {
        {{"open:TestWin", "click:NoSuch"}, "no control NoSuch"},
        {{"open:TestWin", "get:TestWin.NoSuch"}, "no control NoSuch in window TestWin"},
        {{"open:TestWin", "get:NoWin.Text1"}, "no window NoWin is open"},
        {{"open:TestWin", "click:Command5"}, "disabled"},
        {{"open:TestWin", "click:m_off"}, "disabled"},
        {{"open:TestWin", "click:Command1"}, "no answer queued"},
        {{"open:TestWin", "set:Combo1=BSE"}, "no item BSE"},
        {{"open:NoWindow"}, "unknown window"},
        {{"call:NoProcedure"}, "unknown procedure"},
        {{"frobnicate"}, "unknown step"},
        {{"open:TestWin", "close:NoWin"}, "no window NoWin is open"},
        {{"later:soon=get:Text1"}, "expected later:MS=STEP"},
        {{"later:10="}, "expected later:MS=STEP"},
        {{"later:10=wait:5"}, "puts off a step that acts"},
    };
    // Every case must exit with 1 and end with a FAIL line that contains its reason. The ASSERT on
    // an empty list comes first because last() needs at least one line.
    for (const auto& c : cases) {
        const DriveRun r = fixture(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.steps.join(' ').toStdString();
        ASSERT_FALSE(r.lines.isEmpty()) << c.steps.join(' ').toStdString();
        EXPECT_TRUE(r.lines.last().startsWith("FAIL\t")) << r.lines.last().toStdString();
        EXPECT_TRUE(r.lines.last().contains(c.reason)) << r.lines.last().toStdString();
    }
}

// The picture is written as every file is: a link or a FIFO standing at its name is replaced by
// the picture, and neither the link's target is written nor the FIFO waited on.
TEST_F(DriveTest, ShotReplacesWhatStandsAtItsNameAndWritesThroughNothing) {
    const QDir root(install.root());
    const QString victim = root.filePath("victim.txt");
    const QByteArray victimText = "keep me\n";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(victimText);
    }
    const struct {
        const char* name;
        // Each plant callback puts something at the picture's name before the shot step runs, and
        // reports whether it managed to.
        std::function<bool(const QString&)> plant;
    } cases[] = {
        {"plain.png", [](const QString&) { return true; }},
        {"link.png", [&](const QString& at) { return QFile::link(victim, at); }},
        {"hard.png",
         [&](const QString& at) {
             // A hard link shares victim's data, so if the driver wrote into the existing file the
             // check on victim below would see the change.
             return ::link(QFile::encodeName(victim).constData(),
                           QFile::encodeName(at).constData()) == 0;
         }},
        {"fifo.png",
         [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        const QString at = root.filePath(c.name);
        ASSERT_TRUE(c.plant(at)) << c.name;
        const DriveRun r = fixture({"open:TestWin", QStringLiteral("shot:") + at});
        EXPECT_EQ(r.exitCode, 0) << c.name << r.lines.join('\n').toStdString();
        const QFileInfo shot(at);
        // The name must now hold a regular file of its own and no longer a link.
        EXPECT_TRUE(shot.isFile() && !shot.isSymLink()) << c.name;
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        // The first bytes are checked against the PNG signature.
        EXPECT_TRUE(f.read(8).startsWith("\x89PNG")) << c.name;
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        // victim is read back after every case, and its text must be unchanged.
        EXPECT_EQ(v.readAll(), victimText) << c.name;
    }
    // A name in a missing folder fails, and says why.
    const DriveRun r = fixture({"open:TestWin", "shot:" + root.filePath("none/x.png")});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_FALSE(r.lines.isEmpty());
    EXPECT_TRUE(r.lines.last().startsWith("FAIL\t")) << r.lines.last().toStdString();
    EXPECT_TRUE(r.lines.last().contains("cannot write the picture"))
        << r.lines.last().toStdString();
}

}  // namespace
}  // namespace tv
