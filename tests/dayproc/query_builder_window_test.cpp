#include <gtest/gtest.h>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

// The query builder window driven end to end through teravolk-drive.
class QueryBuilderWindowTest : public ::testing::Test {
  protected:
    QueryBuilderWindowTest() {
        install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'x')");
    }
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }
    testing::TempInstall install;
};

TEST_F(QueryBuilderWindowTest, TypedTextBecomesUpperCaseAndRuns) {
    const QStringList lines =
        drive({"open:querybld", "state:m_save", "key:Text1=select par_code from sysadm.partymst",
               "get:Text1", "state:m_save", "click:m_run", "dump:Grid1",
               // Pasted in lower case: the guard is case-sensitive.
               "set:Text1=select par_code from sysadm.partymst", "click:m_run", "get:Text1",
               // A refused statement: the database's message, and the grid is cleared, so that
               // nothing of the last result stands under it.
               "set:Text1=SELECT NOSUCH FROM SYSADM.PARTYMST", "click:m_run", "dump:Grid1"});
    ASSERT_EQ(lines.size(), 9) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(0, 7), (QStringList{"STATE\tm_save\t1\t0",
                                            "VALUE\tText1\tSELECT PAR_CODE FROM SYSADM.PARTYMST",
                                            "STATE\tm_save\t1\t1", "HEADER\tPAR_CODE", "ROW\tC1",
                                            "MESSAGE\tError\tMissing Expression!",
                                            "VALUE\tText1\tselect par_code from sysadm.partymst"}));
    EXPECT_TRUE(lines[7].startsWith("MESSAGE\tTERAVOLK\t") && lines[7].contains("NOSUCH"))
        << lines[7].toStdString();
    EXPECT_EQ(lines.mid(8), (QStringList{"HEADER\t"}));
}

TEST_F(QueryBuilderWindowTest, BrowsesTheChosenTable) {
    const QStringList lines = drive(
        {"open:querybld", "get:Combo2", "set:Combo1=PARTYMST", "set:Combo2=Columns", "dump:Grid1"});
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "VALUE\tCombo2\tRows");
    EXPECT_TRUE(lines[1].startsWith("HEADER\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines.join('\n').contains("PAR_CODE"));
}

TEST_F(QueryBuilderWindowTest, SaveWithTheNameBoxThenNewAsksNothing) {
    EXPECT_EQ(drive({"open:querybld", "set:Text1=SELECT 'O''K' FROM SYSADM.PARTYMST",
                     "answer:text=It's mine", "click:m_save", "click:m_new", "get:Text1",
                     "sql:SELECT NAME, QUERY FROM SYSADM.QUERYTABLE"}),
              (QStringList{"INPUT\tSave Query\tEnter Query Name", "VALUE\tText1\t",
                           "ROW\tIt's mine\tSELECT 'O''K' FROM SYSADM.PARTYMST"}));
}

}  // namespace
}  // namespace tv
