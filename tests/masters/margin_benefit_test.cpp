#include "margin_benefit.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(CheckMarginBenefitPair, ChecksInOrderWithTheBoxThatGetsTheFocus) {
    struct Case {
        MarginBenefitPair pair;
        const char* message;  // nullptr: passes
        const char* box;
    };
    const QList<Case> cases = {
        {{"MCX", "USDINR", "1", "EURINR", "2"}, nullptr, nullptr},
        {{"MCX", "", "", "", ""}, "Symbol1 is Missing", "Text1"},
        {{"MCX", "USDINR", "", "", ""}, "Lot Ratio is Missing", "Text2"},
        {{"MCX", "USDINR", "1", "", ""}, "Symbol2 is Missing", "Text3"},
        {{"MCX", "USDINR", "1", "EURINR", ""}, "Lot Ratio is Missing", "Text4"},
        // Missing boxes come before malformed ones.
        {{"MCX", "ABCDEFGHIJK", "x", "EURINR", ""}, "Lot Ratio is Missing", "Text4"},
        {{"MCX", "ABCDEFGHIJK", "1", "EURINR", "2"},
         "Symbol1 must be at most 10 characters",
         "Text1"},
        {{"MCX", "ABCDEFGHIJ", " 99999 ", "EURINR", "2"}, nullptr, nullptr},
        {{"MCX", "USDINR", "100000", "EURINR", "2"},
         "Lot Ratio must be a whole number of at most 5 digits",
         "Text2"},
        {{"MCX", "USDINR", "1.5", "EURINR", "2"},
         "Lot Ratio must be a whole number of at most 5 digits",
         "Text2"},
        {{"MCX", "USDINR", "1", "EURINR'X'YZAB", "2"},
         "Symbol2 must be at most 10 characters",
         "Text3"},
        {{"MCX", "USDINR", "1", "EURINR", "2'"},
         "Lot Ratio must be a whole number of at most 5 digits",
         "Text4"},
        // Blanks are something: they pass the first checks, not the number check.
        {{"MCX", " ", "1", " ", "  "},
         "Lot Ratio must be a whole number of at most 5 digits",
         "Text4"},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const auto failed = CheckMarginBenefitPair(cases[i].pair);
        if (!cases[i].message) {
            EXPECT_FALSE(failed.has_value()) << i;
            continue;
        }
        ASSERT_TRUE(failed.has_value()) << i;
        EXPECT_EQ(failed->message, cases[i].message) << i;
        EXPECT_EQ(failed->box, cases[i].box) << i;
    }
}

class MarginBenefitTest : public ::testing::Test {
  protected:
    MarginBenefitTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    }

    QStringList table() {
        Rows q = install.db().query(
            "SELECT EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2 FROM SYSADM.MARGINBENMST "
            "ORDER BY ROWID");
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 5; ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString() << "\n"
                                 << r.lines.join('\n').toStdString();
        return r.lines;
    }

    testing::TempInstall install;
};

TEST_F(MarginBenefitTest, PairsAreSavedUpperCaseTwiceListedAndDeletedAtOnce) {
    const QStringList typePair = {"key:Text1=usdinr{ENTER}", "focus", "key:Text2=2",
                                  "key:Text3=eurinr", "key:Text4=1{F9}"};
    const QStringList lines =
        drive(QStringList{"open:MarginBenMaster", "caption", "get:Combo1"} + typePair +
              QStringList{"get:Text1", "dump:Grid1"} + typePair +
              QStringList{"set:Combo1=NCDEX", "set:Text1=GBPINR", "set:Text2=3", "set:Text3=JPYINR",
                          "set:Text4=4", "click:Command1", "get:Combo1", "dump:Grid1",
                          // Deleting the doubled pair removes both rows.
                          "set:Text1=USDINR", "set:Text2=2", "set:Text3=EURINR", "set:Text4=1",
                          "answer:no", "click:Command3", "answer:yes", "click:Command3",
                          "get:Text1", "dump:Grid1", "call:showlist", "dump:Grid1", "answer:yes",
                          "click:Command3", "key:Text1={ESC}"});
    const QStringList saved = {"MESSAGE\tMessage\tDetails Saved Successfully"};
    const QStringList expected =
        QStringList{"CAPTION\tMargin Benefit Symbol Master", "VALUE\tCombo1\tMCX", "FOCUS\tText2"} +
        saved +
        QStringList{"VALUE\tText1\t",
                    "HEADER\tExchange\tSymbol1\tLot Ratio\tSymbol2\tLot Ratio",
                    "ROW\tMCX\tUSDINR\t2\tEURINR\t1",
                    "ROW\t\t\t\t\t",
                    "ROW\t\t\t\t\t",
                    "ROW\t\t\t\t\t",
                    "ROW\t\t\t\t\t",
                    "FOCUS\tText2"} +
        saved + saved +
        QStringList{
            "VALUE\tCombo1\tMCX", "HEADER\tExchange\tSymbol1\tLot Ratio\tSymbol2\tLot Ratio",
            "ROW\tMCX\tUSDINR\t2\tEURINR\t1", "ROW\tMCX\tUSDINR\t2\tEURINR\t1", "ROW\t\t\t\t\t",
            "ROW\t\t\t\t\t", "ROW\t\t\t\t\t", "MESSAGE\tTERAVOLK\tAre you sure to Delete",
            "MESSAGE\tTERAVOLK\tAre you sure to Delete", "MESSAGE\tTERAVOLK\tDeleted Successfully",
            "VALUE\tText1\tUSDINR",
            // The list is not refreshed by a delete.
            "HEADER\tExchange\tSymbol1\tLot Ratio\tSymbol2\tLot Ratio",
            "ROW\tMCX\tUSDINR\t2\tEURINR\t1", "ROW\tMCX\tUSDINR\t2\tEURINR\t1", "ROW\t\t\t\t\t",
            "ROW\t\t\t\t\t", "ROW\t\t\t\t\t", "RESULT\t",
            "HEADER\tExchange\tSymbol1\tLot Ratio\tSymbol2\tLot Ratio", "ROW\t\t\t\t\t",
            "ROW\t\t\t\t\t", "ROW\t\t\t\t\t", "ROW\t\t\t\t\t", "ROW\t\t\t\t\t",
            // A pair that is not there is "deleted" too.
            "MESSAGE\tTERAVOLK\tAre you sure to Delete", "MESSAGE\tTERAVOLK\tDeleted Successfully"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(table(), QStringList{"NCDEX|GBPINR|3|JPYINR|4"});
}

TEST_F(MarginBenefitTest, RefusedPairsWriteNothingAndPutTheFocusInTheBox) {
    EXPECT_EQ(
        drive({"open:MarginBenMaster", "key:Text1={F9}", "focus", "set:Text1=USDINR", "set:Text2=1",
               "set:Text3=EURINR", "set:Text4=1", "set:Text2=2.5", "key:Text4={F9}", "focus",
               "set:Text2=1", "set:Text3=EURINR' OR 'X", "click:Command1", "focus", "get:Text3"}),
        (QStringList{"MESSAGE\tValidate\tSymbol1 is Missing", "FOCUS\tText1",
                     "MESSAGE\tValidate\tLot Ratio must be a whole number of at most 5 "
                     "digits",
                     "FOCUS\tText2", "MESSAGE\tValidate\tSymbol2 must be at most 10 characters",
                     "FOCUS\tText3", "VALUE\tText3\tEURINR' OR 'X"}));
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(MarginBenefitTest, ADeleteWithQuotesInTheBoxesMatchesOnlyWhatIsTyped) {
    install.db().exec("INSERT INTO SYSADM.MARGINBENMST VALUES ('MCX', 'USDINR', 1, 'EURINR', 2)");
    EXPECT_EQ(drive({"open:MarginBenMaster", "set:Text1=X' OR '1'='1", "set:Text2=1",
                     "set:Text3=EURINR", "set:Text4=2", "answer:yes", "click:Command3"}),
              (QStringList{"MESSAGE\tTERAVOLK\tAre you sure to Delete",
                           "MESSAGE\tTERAVOLK\tDeleted Successfully"}));
    EXPECT_EQ(table(), QStringList{"MCX|USDINR|1|EURINR|2"});
}

}  // namespace
}  // namespace tv
