#include <gtest/gtest.h>

#include "brokerage_slabs.h"
#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(BrokerageSlabs, CellsAreCheckedBeforeAnythingRuns) {
    const SlabRow good{"01-04-2010", "31-03-2011", "", "N", "0.05", "10", "0.01", ""};
    const struct {
        std::function<void(SlabRow&)> change;
        const char* message;  // nullptr: passes
    } cases[] = {
        {[](SlabRow&) {}, nullptr},
        {[](SlabRow& r) { r.from = "31-02-2010"; },
         "Row 2: \"Slab Date From\" must be a date dd-mm-yyyy, not \"31-02-2010\"."},
        {[](SlabRow& r) { r.to = ""; },
         "Row 2: \"Slab Date To\" must be a date dd-mm-yyyy, not \"\"."},
        {[](SlabRow& r) { r.fixedBrok = "0.05%"; },
         "Row 2: \"Fixed Brok (%)\" must be a number, not \"0.05%\"."},
        {[](SlabRow& r) { r.fixMin = ""; },
         "Row 2: \"Min. Brok (Rs.)\" must be a number, not \"\"."},
        {[](SlabRow& r) { r.optionExpiry = "x"; },
         "Row 2: \"Expiry Brok (%)\" must be a number, not \"x\"."},
        // The symbol and the type are free text.
        {[](SlabRow& r) { r.symbol = "?", r.brokType = ""; }, nullptr},
    };
    for (const auto& c : cases) {
        SlabRow second = good;
        c.change(second);
        const auto failed = CheckSlabRows({good, second});
        if (!c.message) {
            EXPECT_FALSE(failed.has_value());
            continue;
        }
        ASSERT_TRUE(failed.has_value()) << c.message;
        EXPECT_EQ(*failed, c.message);
    }
    EXPECT_EQ(BrokTypeCode("Delivery", "NN"), "DL");
    EXPECT_EQ(BrokTypeCode("C/F", "DL"), "DL");
}

class BrokerageSlabTest : public ::testing::Test {
  protected:
    BrokerageSlabTest() {
        Database& db = install.db();
        db.exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C01', 'ASHA')");
        db.exec(
            "INSERT INTO SYSADM.COBROKSLAB (SLBFROM, SLBTO, SLB_CLIENTCD, SLB_BROKTYPE, "
            "SLB_SIDEFLAG, FIXEDBROK, FIXMIN, OPTIONEXPIRY, SLB_SYMBOL, EXCHANGE, "
            "SLB_INSTRUMENT, BROKTYPE) VALUES ('2009-04-01', '2010-03-31', 'C01', 'NN', 'B', "
            "0.05, 25, 0.1, 'USDINR', 'NCDEX', 'FUTCUR', 'N'), "
            "('2009-04-01', '2010-03-31', 'C01', 'DL', 'S', 1, 1, 1, NULL, 'NCDEX', NULL, "
            "'D')");
    }
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }
    QStringList slabs() {
        return drive(
            {"sql:SELECT SLBFROM, SLBTO, SLB_CLIENTCD, SLB_BROKTYPE, SLB_SIDEFLAG, "
             "FIXEDBROK, FIXMIN, OPTIONEXPIRY, SLB_SYMBOL, EXCHANGE, SLB_INSTRUMENT, "
             "BROKTYPE, SLABIDFLAG FROM SYSADM.COBROKSLAB ORDER BY ROWID"});
    }
    testing::TempInstall install;
};

const char* const kHead =
    "HEADER\tSlab Date From\tSlab Date To\tSymbol\tBrok Type\tFixed Brok (%)\tMin. Brok "
    "(Rs.)\tExpiry Brok (%)";

TEST_F(BrokerageSlabTest, LookUpLoadsTheSlabsAndAnUnknownClientIsRefused) {
    EXPECT_EQ(drive({"open:brokslab", "caption", "key:Text1=c09{TAB}", "focus", "dump:Grid1",
                     "click:Option3", "key:Text1={TAB}", "dump:Grid1",
                     "key:Text1={BACKSPACE}1{TAB}", "get:Text2", "get:Combo2", "dump:Grid1"}),
              (QStringList{"CAPTION\tClient Brokerage Slabs", "MESSAGE\tError\tInvalid Client Code",
                           "FOCUS\tText1", kHead, kHead, "ROW\t\t\t\t\t\t\t", "VALUE\tText2\tASHA",
                           "VALUE\tCombo2\tBoth Side", kHead,
                           "ROW\t01-04-2009\t31-03-2010\tUSDINR\tN\t0.05\t25\t0.1",
                           "ROW\t\t\t\t\t\t\t"}));
}

TEST_F(BrokerageSlabTest, ANewSlabMustStartAfterTheOneAboveAndOpensTheNextEntryRow) {
    EXPECT_EQ(drive({"open:brokslab", "key:Text1=C01{TAB}", "set:Grid1(1,2)=31-03-2010",
                     "click:Grid1(2,2)", "dump:Grid1", "set:Grid1(1,2)=01-04-2010",
                     "click:Grid1(2,2)", "dump:Grid1"}),
              (QStringList{"MESSAGE\tTERAVOLK\tThis Date Must be greater than above "
                           "date:(31-03-2010",
                           // The refused date has opened the next entry row already.
                           kHead, "ROW\t01-04-2009\t31-03-2010\tUSDINR\tN\t0.05\t25\t0.1",
                           "ROW\t31-03-2010\t\t\t\t\t\t", "ROW\t\t\t\t\t\t\t", kHead,
                           "ROW\t01-04-2009\t31-03-2010\tUSDINR\tN\t0.05\t25\t0.1",
                           "ROW\t01-04-2010\t\t\t\t\t\t", "ROW\t\t\t\t\t\t\t"}));
}

TEST_F(BrokerageSlabTest, SaveAsksFirstAndASecondSaveUpdatesInsteadOfInsertingAgain) {
    const QStringList before = slabs();
    const QStringList entry = {"open:brokslab",
                               "key:Text1=C01{TAB}",
                               "set:Grid1(5,1)=0.04",
                               "set:Grid1(1,2)=01-04-2010",
                               "set:Grid1(2,2)=31-03-2011",
                               "set:Grid1(4,2)=N",
                               "set:Grid1(5,2)=0.03",
                               "set:Grid1(6,2)=20",
                               "set:Grid1(7,2)=0.02",
                               "click:Grid1(3,1)"};
    EXPECT_EQ(drive(entry + QStringList{"answer:cancel", "click:Command6"}),
              QStringList{"MESSAGE\tConfirmation\tSave These Entries?"});
    EXPECT_EQ(slabs(), before);

    EXPECT_EQ(drive(entry + QStringList{"set:Combo3=FUTCUR", "answer:ok", "click:Command6",
                                        "dump:Grid1", "answer:ok", "click:Command6"}),
              (QStringList{"MESSAGE\tConfirmation\tSave These Entries?", kHead,
                           "ROW\t01-04-2009\t31-03-2010\tUSDINR\tN\t0.04\t25\t0.1",
                           "ROW\t01-04-2010\t31-03-2011\t\tN\t0.03\t20\t0.02", "ROW\t\t\t\t\t\t\t",
                           "MESSAGE\tConfirmation\tSave These Entries?"}));
    // The side flag, instrument and slab-id flag of the window go to every row of the save; the
    // symbol is never written.
    EXPECT_EQ(slabs(),
              (QStringList{"ROW\t2009-04-01\t2010-03-31\tC01\tNN\tB\t.04\t25\t.1\tUSDINR\tNCDEX\t"
                           "FUTCUR\tN\t",
                           before[1],
                           "ROW\t2010-04-01\t2011-03-31\tC01\tNN\tB\t.03\t20\t.02\t\tNCDEX\t"
                           "FUTCUR\tN\t"}));
}

TEST_F(BrokerageSlabTest, FiguresAreStoredAsTheirColumnsKeepThem) {
    const QStringList entry = {"open:brokslab",
                               "key:Text1=C01{TAB}",
                               "set:Grid1(1,2)=01-04-2010",
                               "set:Grid1(2,2)=31-03-2011",
                               "set:Grid1(6,2)=10.125",
                               "set:Grid1(7,2)=1.0000004"};
    // Percentages keep six decimals, the minimum in rupees two (half away from zero).
    EXPECT_EQ(
        drive(entry + QStringList{"set:Grid1(5,2)=0.1234567", "click:Grid1(3,1)", "answer:ok",
                                  "click:Command6", "dump:Grid1"}),
        (QStringList{"MESSAGE\tConfirmation\tSave These Entries?", kHead,
                     "ROW\t01-04-2009\t31-03-2010\tUSDINR\tN\t0.05\t25\t0.1",
                     "ROW\t01-04-2010\t31-03-2011\t\t\t0.123457\t10.13\t1", "ROW\t\t\t\t\t\t\t"}));
    install.db().exec("DELETE FROM SYSADM.COBROKSLAB WHERE SLBFROM = '2010-04-01'");
    const QStringList before = slabs();
    // A figure too large for its column fails the whole save.
    const QStringList refused =
        drive(entry + QStringList{"set:Grid1(5,2)=1234567", "set:Grid1(5,1)=0.07",
                                  "click:Grid1(3,1)", "answer:ok", "click:Command6"});
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[1].startsWith("MESSAGE\tError\tvalue larger than specified precision"))
        << refused[1].toStdString();
    EXPECT_EQ(slabs(), before);
}

TEST_F(BrokerageSlabTest, CarryForwardKeepsTheTypeAndABadCellStopsTheSave) {
    EXPECT_EQ(drive({"open:brokslab", "key:Text1=C01{TAB}", "set:Combo1=Delivery", "state:Combo2",
                     "set:Combo1=C/F", "dump:Grid1", "set:Grid1(1,2)=01-04-2010",
                     "set:Grid1(2,2)=31-03-2011", "set:Grid1(5,2)=1", "set:Grid1(6,2)=abc",
                     "set:Grid1(7,2)=1", "click:Grid1(1,1)", "click:Command6", "set:Grid1(6,2)=2",
                     "answer:ok", "click:Command6"}),
              (QStringList{"STATE\tCombo2\t1\t0", kHead,
                           "ROW\t01-04-2009\t31-03-2010\t\tD\t1\t1\t1", "ROW\t\t\t\t\t\t\t",
                           "MESSAGE\tValidate\tRow 2: \"Min. Brok (Rs.)\" must be a number, not "
                           "\"abc\".",
                           "MESSAGE\tConfirmation\tSave These Entries?"}));
    EXPECT_EQ(slabs().last(),
              "ROW\t2010-04-01\t2011-03-31\tC01\tDL\tS\t1\t2\t1\t\tNCDEX\tAllTyp\t\t");
}

}  // namespace
}  // namespace tv
