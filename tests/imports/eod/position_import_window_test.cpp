// The position file import window driven end to end through teravolk-drive.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

// Each test gets a new fixture object, so every test starts from its own temporary install and its
// own empty directory for import files.
class PositionImportWindowTest : public ::testing::Test {
  protected:
    PositionImportWindowTest() {
        // Runs schema check groups 1 to 3 on the install's database before the fixture writes any
        // rows of its own.
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
        // These member codes show up in the results: M1 is the TMID stored for the BSE-file and
        // USE rows, and MX1 matches the member field of the USE file.
        install.db().exec(
            "UPDATE SYSADM.PARAMETER SET MEMBERID='M1', NMEMBERID='MX1', "
            "BMEMBERID='B1'");
        // Adds the same contract with a lot of 1000 for each exchange. The BSE-file quantity 2 is
        // stored as 2000 and the USE quantity 3 as 3000, while the NSE and back-office quantities
        // are stored unscaled.
        for (const char* exchange : {"NSE", "USE", "BSE"})
            install.db().exec(
                "INSERT INTO SYSADM.COCONTRACTS (CONTNAME, EXCHANGE, MKTLOT, COMULTIPLIER) "
                "VALUES ('FUTCURUSDINR26JUN2008', ?, 1000, 1)",
                {QString(exchange)});
    }

    // Writes each line in Latin-1 followed by a newline. A failed open only records a non-fatal
    // expectation, and the path is returned anyway. QFile closes the file when f goes out of
    // scope, before the drive program reads it.
    QString writeFile(const QString& name, const QStringList& lines) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& line : lines) f.write((line + "\n").toLatin1());
        return path;
    }

    // A non-zero exit fails the test and prints the drive program's output. The lines are still
    // returned so the caller's comparison also runs.
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }

    testing::TempInstall install;
    QTemporaryDir files;
};

// With no changes, the Import click stops at the missing file. It asks for no PRO code because
// Option2 starts selected. DTP2 starts at the day before today, not at the next working day after
// DTP1.
TEST_F(PositionImportWindowTest, OpensWithTheDefaultsAndImportRunsTheBackOfficeFile) {
    const QDate today = QDate::currentDate();
    EXPECT_EQ(
        drive({"open:PS03Imp", "caption", "get:Combo1", "get:DTP1", "get:DTP2", "get:Option1",
               "get:Option2", "get:Option3", "get:chknewformat", "get:Text1", "get:Check1",
               "get:Check2", "get:Command2", "get:Command4", "get:Check3", "click:Command2"}),
        (QStringList{"CAPTION\tPosition File Import", "VALUE\tCombo1\tNSE",
                     "VALUE\tDTP1\t" + today.toString("dd-MM-yyyy"),
                     "VALUE\tDTP2\t" + today.addDays(-1).toString("dd-MM-yyyy"),
                     "VALUE\tOption1\t0", "VALUE\tOption2\t1", "VALUE\tOption3\t0",
                     "VALUE\tchknewformat\t0", "VALUE\tText1\t", "VALUE\tCheck1\t0",
                     "VALUE\tCheck2\t0", "VALUE\tCommand2\t&Import",
                     "VALUE\tCommand4\tUpdate From BackOffice (All Exchange )", "VALUE\tCheck3\t0",
                     // No PRO code asked for: the back-office file needs none.
                     "MESSAGE\tValidate\tInvalid or Missing File!\\nNo file is named."}));
}

// Setting DTP1 moves DTP2 on, skipping Sundays and HOLIDAY rows but not Saturdays. Friday 13 gives
// Saturday 14, Saturday 14 gives Monday 16, and Saturday 21 skips Sunday 22 and the 23rd holiday
// to give the 24th.
TEST_F(PositionImportWindowTest, ThePositionDateIsTheNextWorkingDay) {
    install.db().exec("INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2008-06-23')");
    EXPECT_EQ(
        drive({"open:PS03Imp", "set:DTP1=13-06-2008", "get:DTP2", "set:DTP1=14-06-2008", "get:DTP2",
               "set:DTP1=21-06-2008", "get:DTP2", "set:DTP1=15-06-2008", "get:DTP2"}),
        (QStringList{"VALUE\tDTP2\t14-06-2008", "VALUE\tDTP2\t16-06-2008",
                     "VALUE\tDTP2\t24-06-2008", "VALUE\tDTP2\t16-06-2008"}));
}

TEST_F(PositionImportWindowTest, ImportRunsTheFileOfTheChosenExchangeAndFormat) {
    // A header line comes first. Column 7 becomes the client C1, column 14 the quantity 2 (stored
    // as 2 × 1000), and column 32 the price 40.5.
    QStringList ps03(37, "0");
    ps03[0] = "13-JUN-2008";
    ps03[7] = "C1";
    ps03[8] = "FUTCUR";
    ps03[9] = "USDINR";
    ps03[10] = "26 JUN 2008";
    ps03[12] = "FF";
    ps03[14] = "2";
    ps03[32] = "40.5";
    const QString bse = writeFile("bse.csv", {"header", ps03.join(',')});
    // There is no header line. With Option1 selected and Text4 set to PRO, the client code is
    // stored as PRO, and this member field (MX1) becomes ORGCLIENTID.
    QStringList mcx(31, "0");
    mcx[0] = "13JUN2008";
    mcx[4] = "MX1";
    mcx[5] = "FUTCUR";
    mcx[6] = "USDINR";
    mcx[7] = "26JUN2008";
    mcx[10] = "3";
    mcx[28] = "40.1";
    const QString use = writeFile("use.csv", {mcx.join(',')});
    // The quantity 4 in this line is stored as -4, and the row gets an empty TMID.
    const QString nse =
        writeFile("nse.csv", {"header", "1,C2,FUTCUR,USDINR,26-JUN-2008,0,FF,0,0,4,40.7"});
    // The quantity 5000 is stored unchanged, with no lot multiplication.
    const QString bo =
        writeFile("bo.csv", {"C3,FUTCUR,USDINR,26-JUN-08,FX,FUTCURUSDINR26JUN2008,5000,0,40.9"});
    // Sorting by CLIENTCODE gives the order C1, C2, C3, PRO, whatever order the imports ran in.
    const QString rowsSql =
        "sql:SELECT EXCHANGE, CLIENTCODE, ORGCLIENTID, TRN_QTY, TRADEPRICE, TMID FROM "
        "SYSADM.COTRNMAST ORDER BY CLIENTCODE";
    // The four imports run in one session, and each ends with the same success message. Text2
    // reads 1 after the USE import.
    EXPECT_EQ(
        drive({"open:PS03Imp", "set:DTP1=13-06-2008", "set:DTP2=14-06-2008", "set:Option1=1",
               "set:Text4=PRO", "set:Combo1=USE", "set:Text1=" + use, "click:Command2", "get:Text2",
               // "New Format" plays no part for BSE.
               "set:Combo1=BSE", "set:chknewformat=1", "set:Text1=" + bse, "click:Command2",
               "set:Combo1=NSE", "set:Text1=" + nse, "click:Command2",
               // "Orbell" takes the back-office file whatever else is chosen.
               // (appended: without it every BSE row would go first).
               "set:Combo1=BSE", "set:Option2=1", "set:Text4=", "set:Check2=1", "set:Text1=" + bo,
               "click:Command2", rowsSql}),
        (QStringList{"MESSAGE\tMessage\tPosition File Imported", "VALUE\tText2\t1",
                     "MESSAGE\tMessage\tPosition File Imported",
                     "MESSAGE\tMessage\tPosition File Imported",
                     "MESSAGE\tMessage\tPosition File Imported", "ROW\tBSE\tC1\tC1\t2000\t40.5\tM1",
                     "ROW\tNSE\tC2\tC2\t-4\t40.7\t", "ROW\tBSE\tC3\tC3\t5000\t40.9\t",
                     "ROW\tUSE\tPRO\tMX1\t3000\t40.1\tM1"}));
}

// With a POSITION row already present for 13-06-2008, each Import click reports the earlier
// import. The answers are queued ahead of the click that raises the dialog. With Check1 set and
// "yes" given, the import is cancelled and POSITION ends up empty.
TEST_F(PositionImportWindowTest, ReimportTakesTheQueuedAnswer) {
    install.db().exec("INSERT INTO SYSADM.POSITION (PDATE, EXCHANGE) VALUES ('2008-06-13', 'NSE')");
    EXPECT_EQ(drive({"open:PS03Imp", "set:DTP1=13-06-2008", "set:Option1=1", "set:Text4=PRO",
                     "answer:no", "click:Command2", "set:Check1=1", "answer:yes", "click:Command2",
                     "sql:SELECT COUNT(*) FROM SYSADM.POSITION"}),
              (QStringList{"MESSAGE\tTERAVOLK\tPosition File Already Imported for this Date!",
                           "MESSAGE\tTERAVOLK\tPosition File Already Imported for this Date!",
                           "MESSAGE\tMessage\tImport Cancelled Successfully", "ROW\t0"}));
}

// Each Enter moves focus to a fixed next control: Text1 to Command1, Command2 to Command3, Combo1
// to DTP1, DTP1 to chknewformat and Check1 to Check2.
TEST_F(PositionImportWindowTest, EnterMovesOnInsteadOfImporting) {
    EXPECT_EQ(drive({"open:PS03Imp", "key:Text1={ENTER}", "focus", "key:Command2={ENTER}", "focus",
                     "key:Combo1={ENTER}", "focus", "key:DTP1={ENTER}", "focus",
                     "key:Check1={ENTER}", "focus"}),
              (QStringList{"FOCUS\tCommand1", "FOCUS\tCommand3", "FOCUS\tDTP1",
                           "FOCUS\tchknewformat", "FOCUS\tCheck2"}));
}

// A cancelled Open dialog leaves the typed path in place. A chosen file replaces it.
TEST_F(PositionImportWindowTest, BrowseFillsTheFileBoxUnlessCancelled) {
    EXPECT_EQ(drive({"open:PS03Imp", "set:Text1=/typed.csv", "answer:cancel", "click:Command1",
                     "get:Text1", "answer:file=/x/pos.csv", "click:Command1", "get:Text1"}),
              (QStringList{"FILE\tOpen File To Import", "VALUE\tText1\t/typed.csv",
                           "FILE\tOpen File To Import", "VALUE\tText1\t/x/pos.csv"}));
}

// With the window open but nothing filled in, each procedure stops at its first check and returns
// an empty result.
TEST_F(PositionImportWindowTest, TheProceduresRunOnTheOpenWindow) {
    // NSE_import is also the contract window's: the open window decides.
    EXPECT_EQ(
        drive({"open:PS03Imp", "call:NSE_import", "call:MCXImportNew_curr", "call:import_orbell"}),
        (QStringList{"MESSAGE\tValidate\tPRO Code is Missing!", "RESULT\t",
                     "MESSAGE\tValidate\tPRO Code is Missing!", "RESULT\t",
                     "MESSAGE\tValidate\tInvalid or Missing File!\\nNo file is named.",
                     "RESULT\t"}));
    // The same procedure name called with contimp open gives that window's message instead.
    EXPECT_EQ(drive({"open:contimp", "call:NSE_import"}),
              (QStringList{"MESSAGE\tInformation\tSpecify the file to import.", "RESULT\t"}));
}

// After logging in, the menu item's state reads 1 and 1, and clicking it opens the window with its
// caption. Clicking Command3 afterwards adds no output line.
TEST_F(PositionImportWindowTest, TheMainMenuItemOpensTheWindow) {
    EXPECT_EQ(
        drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
               "state:m_posimp", "get:m_posimp", "click:m_posimp", "caption", "click:Command3"}),
        (QStringList{"STATE\tm_posimp\t1\t1", "VALUE\tm_posimp\tPosition File Import",
                     "CAPTION\tPosition File Import"}));
}

}  // namespace
}  // namespace tv
