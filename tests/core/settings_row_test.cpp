/*
 * Tests how the parameter row becomes the run's settings. RefreshCountdown turns minutes into
 * seconds, and company names beginning "YOT" get a sixth of that, rounded half to even.
 * LoadSettings fills the session's globals and returns the window's settings, with a default for
 * each NULL column. ReloadSettings rereads the row but keeps the values that are read only at
 * start-up. ProLinkFillIn fills an empty PRO_CURR_LINK, and a missing row raises a DbError.
 */
#include "settings_row.h"

#include <gtest/gtest.h>

#include "database.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

// Worked example: 0.25 minutes is 15 seconds, and a sixth of that is 2.5, which rounds to the even
// 2. Likewise 0.35 minutes is 21 seconds, a sixth is 3.5, which rounds to 4.
TEST(RefreshCountdown, MinutesToSecondsHalvesToEven) {
    struct Case {
        double minutes;
        const char* company;
        int seconds;
    } cases[] = {
        {2, "ACME", 120},  {2, "YOTTA FX", 20}, {0.5, "ACME", 30},
        {0.5, "YOTTA", 5}, {0.25, "YOT", 2},  // 2.5 -> 2
        {0.35, "YOT", 4},                     // 3.5 -> 4
        {2, "yotta", 120},                    // the firm match is case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefreshCountdown(c.minutes, c.company), c.seconds)
            << c.minutes << " " << c.company;
}

class SettingsRowTest : public ::testing::Test {
  protected:
    // As start-up does before it loads the row.
    SettingsRowTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db, group);
    }
    // The update has no WHERE clause, so it changes every row; the tests depend on the table
    // holding a single row.
    void set(const QString& assignments) { db.exec("UPDATE SYSADM.PARAMETER SET " + assignments); }
    testing::TempInstall install;
    // This is declared after install so the reference binds to an install that has already been
    // built.
    Database& db = install.db();
    Session session;
};

TEST_F(SettingsRowTest, NullsGiveTheirDefaults) {
    set("NTRADEFILE = NULL, USEENABLE = NULL, BSEENABLE = NULL, NCDEXENABLE = NULL, "
        "MCXTRADE_LOADER = NULL, BSETRADE_LOADER = NULL, BR_RATE = NULL, BACKOFFUSER = NULL, "
        "PREFIX = NULL, MEMBERID = NULL, USERIDIMP = 'y', MCX_DEPOSIT = NULL, GRID1_WIDTH = NULL");
    session.CompanyName = "ACME";
    const MainWindowSettings w = LoadSettings(db, session);
    const SettingsGlobals& g = session.settings;
    EXPECT_EQ(g.NTradeFile, "");
    for (const QString& sw :
         {g.UseEnable, g.BseEnable, g.NcdexEnable, g.McxTradeLoader, g.BseTradeLoader, g.BrRate})
        EXPECT_EQ(sw, "N");
    // A NULL back-office user falls back to the SYSADM schema name.
    EXPECT_EQ(g.BackOffUser, "SYSADM");
    EXPECT_EQ(g.SmsPrefix, "");
    EXPECT_EQ(g.MemberId, "");
    EXPECT_FALSE(w.userIdImport);  // only "Y" exactly ticks it
    EXPECT_EQ(w.mcxDeposit, 0);
    EXPECT_FALSE(w.grid1WidthTwips.has_value());
    EXPECT_EQ(g.ProCode, "PRO");
    EXPECT_EQ(session.RefTime, 120);  // the seed row's 2 minutes
}

TEST_F(SettingsRowTest, ValuesAreLoadedAndTheReloadKeepsStartUpOnlyOnes) {
    set("TRADEFILE = '/data/nse/trades.txt', MEMBERID = 'M1', USERIDIMP = 'Y', "
        "MCX_DEPOSIT = 1500.5, GRID1_WIDTH = 9000, PRO_CURR_LINK = 'PRO1', BACKOFFUSER = 'BO', "
        "REFTIME = 0.5, PREFIX = 'ACME:'");
    session.CompanyName = "YOTTA";
    MainWindowSettings w = LoadSettings(db, session);
    EXPECT_EQ(session.settings.TradeFile, "/data/nse/trades.txt");
    EXPECT_EQ(session.settings.MemberId, "M1");
    EXPECT_TRUE(w.userIdImport);
    EXPECT_EQ(w.mcxDeposit, 1500.5);
    EXPECT_EQ(w.grid1WidthTwips, 9000);
    // REFTIME of 0.5 minutes is 30 seconds, and for YOTTA a sixth of that gives 5.
    EXPECT_EQ(session.RefTime, 5);

    set("PRO_CURR_LINK = 'PRO2', BACKOFFUSER = 'OTHER', MEMBERID = NULL, PREFIX = NULL");
    w = ReloadSettings(db, session);
    // PRO_CURR_LINK and BACKOFFUSER are read only at start-up, so the reload ignores their new
    // values.
    EXPECT_EQ(session.settings.ProCurrLink, "PRO1");
    EXPECT_EQ(session.settings.BackOffUser, "BO");
    EXPECT_EQ(session.settings.MemberId, "M1");  // an empty member id keeps the loaded one
    // Unlike the member id, a NULL prefix does clear the loaded value.
    EXPECT_EQ(session.settings.SmsPrefix, "");
    EXPECT_EQ(session.RefTime, 5);
}

TEST_F(SettingsRowTest, ProLinkFillInTakesTheBackOfficeLinkOnlyWhenEmpty) {
    set("CURR_LINK = 'BOLINK', PRO_CURR_LINK = NULL");
    ProLinkFillIn(db);
    EXPECT_EQ(db.scalar("SELECT PRO_CURR_LINK FROM SYSADM.PARAMETER"), "BOLINK");
    set("CURR_LINK = 'OTHER'");
    ProLinkFillIn(db);
    // A link that is already filled is not overwritten by a changed CURR_LINK.
    EXPECT_EQ(db.scalar("SELECT PRO_CURR_LINK FROM SYSADM.PARAMETER"), "BOLINK");
    set("CURR_LINK = NULL, PRO_CURR_LINK = NULL");
    ProLinkFillIn(db);
    // With no back-office link to copy, the column stays NULL rather than becoming an empty
    // string.
    EXPECT_TRUE(db.scalar("SELECT PRO_CURR_LINK FROM SYSADM.PARAMETER").isNull());
}

TEST_F(SettingsRowTest, AMissingRowIsReportedClearly) {
    db.exec("DELETE FROM SYSADM.PARAMETER");
    try {
        LoadSettings(db, session);
        // Reaching this line means the load returned without throwing.
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("settings row")) << e.message().toStdString();
    }
}

}  // namespace
}  // namespace tv
