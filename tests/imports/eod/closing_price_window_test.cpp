// The closing price import window driven end to end through teravolk-drive.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

class ClosingPriceWindowTest : public ::testing::Test {
  protected:
    // Writes each line plus a newline as Latin-1 into the temporary directory and returns the full
    // path; a failed open only records a non-fatal failure, so the test goes on with whatever file
    // exists.
    QString writeFile(const QString& name, const QStringList& lines) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& line : lines) f.write((line + "\n").toLatin1());
        return path;
    }

    // Changes the NSE row of the DEFCLOSPRICETYPE setting; it must run before drive(), since the
    // window picks its default kind up when it opens.
    void setKind(const QVariant& kind) {
        install.db().exec("UPDATE SYSADM.PARA SET DEFCLOSPRICETYPE=? WHERE EXCHANGE='NSE'", {kind});
    }

    // Each call starts a separate run of the drive program, so only the database carries state
    // from one run to the next; a non-zero exit fails the test and prints every output line.
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }

    testing::TempInstall install;
    // Holds the input files the tests write; QTemporaryDir removes it with the fixture.
    QTemporaryDir files;
};

// The order Option4, Option3, Option1 matches the order of the kinds() helper, so each kinds()
// result is the expected output of one kKinds block.
const QStringList kKinds = {"get:Option4", "get:Option3", "get:Option1"};

QStringList kinds(const char* cn, const char* ps, const char* bc) {
    return {QString("VALUE\tOption4\t") + cn, QString("VALUE\tOption3\t") + ps,
            QString("VALUE\tOption1\t") + bc};
}

// With the setting untouched, NSE opens with Option4 ticked, the date is today and the file box is
// empty.
TEST_F(ClosingPriceWindowTest, OpensWithTodayNseAndTheFileKindOfTheSetting) {
    EXPECT_EQ(
        drive(QStringList{"open:clos_imp", "caption", "get:Combo1", "get:Text4", "get:Text2",
                          "get:Check1", "get:Command2", "get:Command3", "state:Frame1", "focus"} +
              kKinds),
        QStringList({"CAPTION\tClosing Price Import", "VALUE\tCombo1\tNSE",
                     "VALUE\tText4\t" + QDate::currentDate().toString("dd-MM-yyyy"),
                     "VALUE\tText2\t", "VALUE\tCheck1\t0", "VALUE\tCommand2\tProceed(F9)",
                     "VALUE\tCommand3\t&Exit(Esc)", "STATE\tFrame1\t0\t1", "FOCUS\tCombo1"}) +
            kinds("1", "0", "0"));

    // With "P", NSE selects Option3, BSE selects Option1, and returning to NSE selects Option3
    // again.
    setKind("P");
    EXPECT_EQ(drive(QStringList{"open:clos_imp"} + kKinds + QStringList{"set:Combo1=BSE"} + kKinds +
                    QStringList{"set:Combo1=NSE"} + kKinds),
              kinds("0", "1", "0") + kinds("0", "0", "1") + kinds("0", "1", "0"));

    // Another setting: the selection stays as it was, and Proceed for NSE with the bhavcopy
    // kind does nothing.
    setKind("Z");
    // Option4 stays ticked on open, and NSE selects Option1 after a switch to MCX; the two clicks
    // add no output lines.
    EXPECT_EQ(drive(QStringList{"open:clos_imp"} + kKinds +
                    QStringList{"set:Combo1=MCX", "set:Combo1=NSE"} + kKinds +
                    QStringList{"click:Command2", "click:m_proceed"}),
              kinds("1", "0", "0") + kinds("0", "0", "1"));
}

TEST_F(ClosingPriceWindowTest, ProceedRunsTheImportOfTheExchangeAndKind) {
    const QString cn =
        writeFile("cn.txt", {"CDS,FUTCUR,USDINR,28-01-2013,0,FF,0,0,0,0,0,0,0,0,0,0,0,0,54.25",
                             "CDS,OPTCUR,USDINR,28-01-2013,55,CE,0,0,0,0,0,0,0,0,0,0,0,0,0.5"});
    // MCX rows need 21 comma fields; fields 4, 5 and 6 form the contract name
    // FUTCURUSDINR28JAN2013 and field 20 is the price.
    QStringList mcx(21, "0");
    mcx[0] = "28JAN2013";
    mcx[4] = "FUTCUR";
    mcx[5] = "USDINR";
    mcx[6] = "28JAN2013";
    mcx[20] = "54.3";
    const QString mcxFile = writeFile("mcx.txt", {mcx.join(',')});
    // Text3 counts on across imports: 2 rows, then 4 after the F9 rerun. Each answer step comes
    // before the click whose prompt it replies to. The stored price 0.5 reads back as ".5". After
    // the delete, only the two NSE rows remain.
    EXPECT_EQ(
        drive({"open:clos_imp", "set:Text4=28-01-2013", "set:Text2=" + cn, "click:Command2",
               "get:Text3", "key:Text2={F9}", "get:Text3",
               // MCX: asked on the second run; No keeps the prices.
               "set:Combo1=MCX", "set:Text2=" + mcxFile, "click:Command2", "get:Text3", "answer:no",
               "click:Command2", "answer:yes", "click:m_proceed",
               "sql:SELECT EXCHANGE, CONTNAME, CLOSPRICE FROM SYSADM.CODAILYPRICE ORDER BY 1, 2",
               "sql:SELECT EXCHANGE, SYMBOL, CLOSPRICE FROM SYSADM.COSYMBOLCLOSPRICE ORDER BY 1",
               // Ticked: the date's MCX prices are deleted without a file.
               "set:Text2=", "set:Check1=1", "click:Command2",
               "sql:SELECT EXCHANGE FROM SYSADM.CODAILYPRICE ORDER BY 1"}),
        (QStringList{
            "MESSAGE\tMessage\tClosing Price Successfully Imported", "VALUE\tText3\t2",
            // The closing-rate count goes on in the box.
            "MESSAGE\tMessage\tClosing Price Successfully Imported", "VALUE\tText3\t4",
            "MESSAGE\tTERAVOLK\tFile Successfully Imported", "VALUE\tText3\t1",
            "MESSAGE\tConfirm\tRates Already Imported! Want to Reimport?",
            "MESSAGE\tConfirm\tRates Already Imported! Want to Reimport?",
            "MESSAGE\tTERAVOLK\tFile Successfully Imported",
            "ROW\tMCX\tFUTCURUSDINR28JAN2013\t54.3", "ROW\tNSE\tFUTCURUSDINR28JAN2013\t54.25",
            "ROW\tNSE\tOPTCURUSDINR28JAN2013\t.5", "ROW\tMCX\tUSDINR\t54.3",
            "ROW\tNSE\tUSDINR\t54.25", "MESSAGE\tInformation\tClosing Rates Successfully Deleted",
            "ROW\tNSE", "ROW\tNSE"}));
}

TEST_F(ClosingPriceWindowTest, PositionKindAndABadFileKeepTheCountShown) {
    setKind("P");
    // Position rows need 37 comma fields; fields 8, 9 and 10 give the contract name and field 32
    // the price.
    QStringList line(37, "0");
    line[0] = "28-JAN-2013";
    line[1] = "X";
    line[8] = "FUTCUR";
    line[9] = "USDINR";
    line[10] = "28-JAN-2013";
    line[12] = "FF";
    line[32] = "54.5";
    // Both lines name the same contract, so the import counts 1 row, not 2.
    const QString good = writeFile("ps.txt", {line.join(','), line.join(',')});
    const QString bad = writeFile("bad.txt", {line.join(','), "28-JAN-2013,X,short"});
    const QStringList out =
        drive({"open:clos_imp", "set:Text4=28-01-2013", "set:Text2=" + good, "click:Command2",
               "get:Text3", "set:Text2=" + bad, "click:Command2", "get:Text3",
               "sql:SELECT CONTNAME, CLOSPRICE FROM SYSADM.CODAILYPRICE"});
    // The failed import leaves the count at 1 and the one stored row unchanged.
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out[0], "MESSAGE\tMessage\tFile Imported Successfully!");
    EXPECT_EQ(out[1], "VALUE\tText3\t1");
    EXPECT_TRUE(out[2].startsWith("MESSAGE\tError\t" + bad + " line 2:"))
        << out[2].toStdString();
    EXPECT_EQ(out[3], "VALUE\tText3\t1");
    EXPECT_EQ(out[4], "ROW\tFUTCURUSDINR28JAN2013\t54.5");
}

// Each import procedure called with no file shows a Validate message and returns an empty result.
// A cancelled browse leaves Text2 at the file picked earlier, not the typed text. Enter moves
// focus from Combo1 to Text4 and from Text2 to Command1. Typing 28012013 then Tab formats the date
// as 28-01-2013.
TEST_F(ClosingPriceWindowTest, ProceduresBrowseEnterAndExit) {
    EXPECT_EQ(
        drive({"open:clos_imp",
               "call:cnmktimport",
               "call:ps03import_NSE",
               "call:MCXImport",
               "call:BSEImport",
               "answer:file=/x/cn.txt",
               "click:Command1",
               "get:Text2",
               "set:Text2=/typed.txt",
               "answer:cancel",
               "click:Command1",
               "get:Text2",
               "key:Combo1={ENTER}",
               "focus",
               "key:Text2={ENTER}",
               "focus",
               "set:Text4=",
               "key:Text4=28012013{TAB}",
               "get:Text4",
               "click:Command3"}),
        (QStringList{
            "MESSAGE\tValidate\tFile Name is Missing or Invalid!\\nNo file is named.", "RESULT\t",
            "MESSAGE\tValidate\tMissing or Invalid File Name!\\nNo file is named.", "RESULT\t",
            "MESSAGE\tValidate\tMissing or Invalid File!\\nNo file is named.", "RESULT\t",
            "MESSAGE\tValidate\tMissing or Invalid File!\\nNo file is named.", "RESULT\t",
            "FILE\tOpen", "VALUE\tText2\t/x/cn.txt", "FILE\tOpen", "VALUE\tText2\t/x/cn.txt",
            "FOCUS\tText4", "FOCUS\tCommand1", "VALUE\tText4\t28-01-2013"}));
}

// After logging in, the cnimp menu item reports state 1 1, and clicking it opens the import
// window.
TEST_F(ClosingPriceWindowTest, TheMainMenuItemOpensTheWindow) {
    EXPECT_EQ(drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
                     "state:cnimp", "get:cnimp", "click:cnimp", "caption", "click:Command3"}),
              (QStringList{"STATE\tcnimp\t1\t1", "VALUE\tcnimp\tClosing File Import",
                           "CAPTION\tClosing Price Import"}));
}

}  // namespace
}  // namespace tv
