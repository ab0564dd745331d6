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

// A saved query of 800 KB on one line (400,000 parentheses): listed by its start, and picked
// whole into the query box, laid out in time that grows with its length (wrapped at blanks only).
TEST_F(SavedQueryPickerTest, ALongOneLineQueryIsListedByItsStartAndPickedWhole) {
    const QString text = "SELECT " + QString(200000, '(') + "1" + QString(200000, ')') +
                         " FROM SYSADM.PARTYMST";
    install.db().exec("DELETE FROM SYSADM.QUERYTABLE");
    install.db().exec("INSERT INTO SYSADM.QUERYTABLE VALUES ('LONG', ?)", {text});
    const QStringList lines = drive({"open:querybld", "click:m_open", "dump:DataGrid1",
                                     "click:DataGrid1(1,1)", "get:Text1"});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "ROW\tLONG\t" + text.left(200) + QChar(0x2026));
    // (Compared, not shown: the text is 800 KB.)
    EXPECT_TRUE(lines[2] == "VALUE\tText1\t" + text) << lines[2].left(80).toStdString();
}

}  // namespace
}  // namespace tv
