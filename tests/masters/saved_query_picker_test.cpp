#include <gtest/gtest.h>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

// The picker queryhelp driven end to end, opened from the query builder's Open.
class SavedQueryPickerTest : public ::testing::Test {
  protected:
    SavedQueryPickerTest() {
        const char* rows[][2] = {{"ABC", "SELECT 1 FROM SYSADM.PARTYMST"},
                                 {"ABD", "SELECT 2 FROM SYSADM.PARTYMST"},
                                 {"abe", "SELECT 3 FROM SYSADM.PARTYMST"},
                                 {"XYZ", "SELECT 'it''s' FROM SYSADM.PARTYMST"}};
        for (const auto& r : rows)
            install.db().exec("INSERT INTO SYSADM.QUERYTABLE VALUES (?, ?)",
                              {QString(r[0]), QString(r[1])});
    }
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }
    testing::TempInstall install;
};

TEST_F(SavedQueryPickerTest, ListsFiltersByTypedUpperCaseAndPicksARow) {
    EXPECT_EQ(
        drive({"open:querybld", "click:m_open", "caption", "dump:DataGrid1", "key:Text1=ab",
               "get:Text1", "dump:DataGrid1", "click:DataGrid1(1,2)", "caption", "get:Text1"}),
        (QStringList{
            "CAPTION\tQuery Help", "HEADER\tNAME\tQUERY", "ROW\tABC\tSELECT 1 FROM SYSADM.PARTYMST",
            "ROW\tABD\tSELECT 2 FROM SYSADM.PARTYMST", "ROW\tabe\tSELECT 3 FROM SYSADM.PARTYMST",
            "ROW\tXYZ\tSELECT 'it''s' FROM SYSADM.PARTYMST", "VALUE\tText1\tAB",
            "HEADER\tNAME\tQUERY", "ROW\tABC\tSELECT 1 FROM SYSADM.PARTYMST",
            "ROW\tABD\tSELECT 2 FROM SYSADM.PARTYMST", "CAPTION\tQuery Builder",
            "VALUE\tText1\tSELECT 2 FROM SYSADM.PARTYMST"}));
}

TEST_F(SavedQueryPickerTest, EnterPicksTheFirstRowAndCloseHandsBackTheEarlierPick) {
    const QStringList lines = drive({"open:querybld", "click:m_open", "key:DataGrid1={ENTER}",
                                     "get:Text1", "click:m_open", "click:Command1", "get:Text1",
                                     // Saving now replaces the picked query without asking.
                                     "set:Text1=SELECT 9 FROM SYSADM.PARTYMST", "click:m_save",
                                     "sql:SELECT QUERY FROM SYSADM.QUERYTABLE WHERE NAME='ABC'"});
    EXPECT_EQ(lines, (QStringList{"VALUE\tText1\tSELECT 1 FROM SYSADM.PARTYMST",
                                  "VALUE\tText1\tSELECT 1 FROM SYSADM.PARTYMST",
                                  "ROW\tSELECT 9 FROM SYSADM.PARTYMST"}));
}

TEST_F(SavedQueryPickerTest, CloseBeforeAnyPickEmptiesTheQueryBox) {
    EXPECT_EQ(drive({"open:querybld", "set:Text1=SELECT 5 FROM SYSADM.PARTYMST", "click:m_open",
                     "click:Command1", "get:Text1", "state:m_save"}),
              (QStringList{"VALUE\tText1\t", "STATE\tm_save\t1\t0"}));
}

}  // namespace
}  // namespace tv
