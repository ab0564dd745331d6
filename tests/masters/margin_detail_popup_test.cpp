#include "margin_detail_popup.h"

#include <gtest/gtest.h>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

class MarginDetailTest : public ::testing::Test {
  protected:
    MarginDetailTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
        // Net positions as a refresh leaves them.
        const QList<QVariantList> positions = {
            {"C1", "NSE", "USDINR", "2098-12-29", "FX"},
            {"C1", "NSE", "USDINR", "2098-12-29", "CE"},  // an option of the same expiry
            {"C1", "NSE", "USDINR", "2099-01-27", "FX"},
            {"C1", "NSE", "USDINR", "2099-02-24", "FX"},  // no margin row for this expiry
            {"C1", "MCX", "USDINR", "2098-12-29", "FX"},
            {"C2", "NSE", "USDINR", "2098-12-29", "FX"},
            {"C1", "NSE", "EURINR", "2098-12-29", "FX"},
        };
        for (const QVariantList& p : positions)
            install.db().exec(
                "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, SYMBOL, EXPIRYDATE, "
                "OPTIONTYPE) VALUES (?, ?, ?, ?, ?)",
                p);
        const QList<QVariantList> margins = {
            {"NSE", "USDINR", "2098-12-29", 1.5, 2, 0.5, 0.75, 1, 0.25},
            {"NSE", "USDINR", "2099-01-27", QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), QVariant()},
            {"MCX", "USDINR", "2098-12-29", 9, 9, 9, 9, 9, 9},
        };
        for (const QVariantList& m : margins)
            install.db().exec(
                "INSERT INTO SYSADM.DLYMGN (EXCHANGE, SYMBOL, EXPIRYDATE, "
                "ADDMARGL, ADDMARGS, CASHMGNLNG, CASHMGNSHORT, DLYMARGIN, TENMGN) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                m);
    }

    testing::TempInstall install;
};

TEST_F(MarginDetailTest, OneLinePerPositionRowOfAnExpiryWithMargins) {
    struct Case {
        const char *exchange, *symbol, *client;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"NSE",
         "USDINR",
         "C1",
         {"C1|1.5|2|0.5|0.75|1|0.25|29-12-2098", "C1|1.5|2|0.5|0.75|1|0.25|29-12-2098",
          // Empty long and short additional and long cash margins stay empty; the rest read 0.
          "C1||||0|0|0|27-01-2099"}},
        {"MCX", "USDINR", "C1", {"C1|9|9|9|9|9|9|29-12-2098"}},
        {"NSE", "EURINR", "C1", {}},  // a symbol without margin rows
        {"NSE", "USDINR", "C3", {}},
        {"NSE", "USDINR", "C1' OR '1'='1", {}},
        {"", "", "", {}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        for (const QStringList& row :
             MarginDetailRows(install.db(), c.exchange, c.symbol, c.client))
            lines << row.join('|');
        lines.sort();
        QStringList expected = c.lines;
        expected.sort();
        EXPECT_EQ(lines, expected) << c.exchange << c.symbol << c.client;
    }
}

TEST_F(MarginDetailTest, ThePopupOpenedWithoutAClientIsEmptyAndEscOrExitClosesIt) {
    for (const char* close : {"key:fp={ESC}", "click:Command1"}) {
        const testing::DriveRun r =
            testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                              {"open:Add_Mar", "caption", "dump:fp", close, "caption"});
        EXPECT_EQ(r.lines, (QStringList{"CAPTION\tAdd Margin Details",
                                        "HEADER\tCode\tAdd Margin Long\tAdd Margin Short\tCash "
                                        "Margin Long\tCash Margin Short\tDelv  Margin\tTender "
                                        "Margin\tExpiry Date",
                                        "FAIL\tno window is open"}))
            << close;
    }
}

}  // namespace
}  // namespace tv
