// "Previous Day Data" driven end to end through teravolk-drive.

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

class PreviousDayWindowTest : public ::testing::Test {
  protected:
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }

    QTemporaryDir files;
    testing::TempInstall install;
};

TEST_F(PreviousDayWindowTest, WithoutALinkStartOnlySaysSo) {
    EXPECT_EQ(
        drive({"open:varimp", "caption", "get:Check17", "get:Check25", "get:Command2",
               "get:Label37", "state:Label35", "click:Command2", "state:Label35", "get:Label37"}),
        (QStringList{"CAPTION\tPrevious Day Data", "VALUE\tCheck17\t1", "VALUE\tCheck25\t1",
                     "VALUE\tCommand2\tStart (F9)", "VALUE\tLabel37\t", "STATE\tLabel35\t0\t1",
                     "MESSAGE\tValidate\tDatabase Link for BackOffice is Missing",
                     "STATE\tLabel35\t0\t1", "VALUE\tLabel37\t"}));
}

TEST_F(PreviousDayWindowTest, AFailingPullShowsTwoBoxesAndARedXAndTheLaterPullsStillRun) {
    const QString file = QDir(files.path()).filePath("bo.db");
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bo-make");
        c.setDatabaseName(file);
        ASSERT_TRUE(c.open());
        // No CHRG table: the interest-limit pull fails.
        for (const char* s :
             {"CREATE TABLE CUMARGIN (CLIENTCD, MARGIN, INITMARGIN, MTMVALUE, WDATE)",
              "INSERT INTO CUMARGIN VALUES ('A1', 10, 5, 1, '2008-06-12'), "
              "('A2', 20, 5, 1, '2008-06-12')",
              "CREATE TABLE COMBNETRPT (CODE, DIFF, BROK, EXCHRG, OTHCHRG, STAMP, INTEREST, "
              "OPTYPE, VALUE)",
              "INSERT INTO COMBNETRPT VALUES ('A1', 100, 1, 1, 1, 1, 0, 'FX', 0)"})
            ASSERT_TRUE(QSqlQuery(c).exec(s)) << s;
        c.close();
    }
    QSqlDatabase::removeDatabase("bo-make");
    install.settings().setValue("links/BOCURR", file);
    for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK='BOCURR'");

    const QStringList lines =
        drive({"open:varimp", "set:Check25=0", "click:Command2", "get:Label37", "get:Label35",
               "get:Label38", "get:Label40", "get:Label43", "get:Label41", "state:Label41",
               "get:Label44", "get:Label46", "get:Label49", "state:Label47",
               "sql:SELECT CODE, SPAN, PL, FUT_MTM FROM SYSADM.CLIENTSUMM_PD ORDER BY CODE"});
    ASSERT_EQ(lines.size(), 16) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("MESSAGE\tError\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("BOCURR")) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1),
              (QStringList{"MESSAGE\tError\tError during Previous Day Interest Limit",
                           "MESSAGE\tMessage\tProcess Completed", "VALUE\tLabel37\t2",
                           "VALUE\tLabel35\tOK", "VALUE\tLabel38\t1", "VALUE\tLabel40\tOK",
                           "VALUE\tLabel43\t", "VALUE\tLabel41\tX", "STATE\tLabel41\t1\t1",
                           "VALUE\tLabel44\t1", "VALUE\tLabel46\tOK", "VALUE\tLabel49\t",
                           "STATE\tLabel47\t0\t1", "ROW\tA1\t10\t96\t100", "ROW\tA2\t20\t0\t0"}));
}

TEST_F(PreviousDayWindowTest, TheStartMenuItemOpensTheWindow) {
    EXPECT_EQ(drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
                     "state:m_start", "click:m_start", "caption", "click:Command3"}),
              (QStringList{"STATE\tm_start\t1\t1", "CAPTION\tPrevious Day Data"}));
}

}  // namespace
}  // namespace tv
