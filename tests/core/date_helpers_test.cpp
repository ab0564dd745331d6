#include "date_helpers.h"

#include <gtest/gtest.h>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(DateText, RewriteAndCheck) {
    struct Case {
        const char* typed;
        const char* rewritten;
        bool accepted;
    } cases[] = {
        {"", "", true},
        {"311210", "31-12-2010", true},
        {"31122010", "31-12-2010", true},
        {"31-12-2010", "31-12-2010", true},
        {"010110", "01-01-2010", true},
        {"310210", "31-02-2010", false},
        {"1-1-2010", "1--1--2010", false},
        {"01/01/2010", "01-/0-1/2010", false},
        {"5", "5--", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseDateText(c.typed), c.rewritten) << c.typed;
        QString text = c.typed;
        EXPECT_EQ(CheckDateText(text), c.accepted) << c.typed;
        EXPECT_EQ(text, c.rewritten) << c.typed;
    }
}

TEST(SecondsToDateText, CountsFrom1980) {
    EXPECT_EQ(SecondsToDateText(0), "01JAN1980");
    EXPECT_EQ(SecondsToDateText(86399), "01JAN1980");
    EXPECT_EQ(SecondsToDateText(86400), "02JAN1980");
    EXPECT_EQ(SecondsToDateText(1388534400 - 315532800), "01JAN2014");
}

class NextWorkingDayTest : public ::testing::Test {
  protected:
    NextWorkingDayTest() {
        // 2024-03-09 is a Saturday; the Monday after it is a holiday; 2024-03-13 has a holiday
        // row with a time of day, which does not block that day.
        db.exec("INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES (?)", {QDate(2024, 3, 11)});
        db.exec("INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2024-03-13 10:00:00')");
    }
    testing::TempInstall install;
    Database& db = install.db();
};

TEST_F(NextWorkingDayTest, SkipsSundaysAndHolidaysOnly) {
    struct Case {
        QDate base;
        int offset;
        QDate expected;
    } cases[] = {
        {QDate(2024, 3, 8), 1, QDate(2024, 3, 9)},     // Friday -> Saturday is a working day
        {QDate(2024, 3, 9), 1, QDate(2024, 3, 12)},    // Saturday -> past Sunday and the holiday
        {QDate(2024, 3, 10), 0, QDate(2024, 3, 12)},   // a Sunday with offset 0
        {QDate(2024, 3, 12), 0, QDate(2024, 3, 12)},   // a working day with offset 0
        {QDate(2024, 3, 12), 1, QDate(2024, 3, 13)},   // the timed holiday row does not match
        {QDate(2024, 3, 12), -2, QDate(2024, 3, 12)},  // 10th Sunday, 11th holiday
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextWorkingDay(db, c.base, c.offset), c.expected)
            << c.base.toString(Qt::ISODate).toStdString() << " + " << c.offset;
}

}  // namespace
}  // namespace tv
