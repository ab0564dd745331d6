/*
 * Tests the drop tool for per-day tables and its access-code check, with a scripted interaction
 * that answers prompts and records each prompt and message. The fixture seeds SYSADM with tables
 * named like per-day ones and with near misses: another owner, a longer exchange code, a letter
 * among the digits, too many digits, and another century's year. It then reads back which of them
 * are left. Connect has to succeed before Show lists or Proceed drops, Show's listing is what
 * Proceed is given, and Exit ends the connection but keeps the chosen exchange.
 */
#include "drop_temp_tables.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>

#include "database.h"
#include "interaction.h"
#include "settings.h"
#include "temp_install.h"

namespace tv {
namespace {

using Refusal = DropTempTables::ShowRefusal;

class DropTempTablesTest : public ::testing::Test {
  protected:
    // SYSTEM.NC02012026 has a listable name under another owner; no listing shows it and no drop
    // removes it, so only SYSADM tables are in play.
    void SetUp() override {
        for (const char* name :
             {"SYSADM.NC01012026", "SYSADM.NC15062026", "SYSADM.NC31122025", "SYSADM.NC31022026",
              "SYSADM.NCDEX01012026", "SYSADM.NCX1012026", "SYSADM.NC0101202026",
              "SYSADM.MC01012026", "SYSTEM.NC02012026", "SYSADM.NC01011926"})
            db().exec(QString("CREATE TABLE %1 (TRADENO NUMBER)").arg(name));
    }
    Database& db() { return install.db(); }
    // The tables named like the per-day ones, as OWNER.NAME.
    QStringList tables() {
        // Picks names starting NC or MC and ending in a digit, so the NCDEX and NCX near misses
        // stay in view. Rows come sorted by owner, then name.
        static const QRegularExpression dayLike("^(NC|MC)\\w*[0-9]$");
        QStringList out;
        Rows q = db().query("SELECT OWNER, TABLE_NAME FROM DBA_TABLES ORDER BY 1, 2");
        while (q.next())
            if (dayLike.match(q.value(1).toString()).hasMatch())
                out << q.value(0).toString() + "." + q.value(1).toString();
        return out;
    }
    // On failure the ASSERT leaves only this helper, not the calling test. Taking the events drops
    // the success message, so later checks see only their own events.
    void connect() {
        ASSERT_TRUE(tool.Connect(install.settings(), ui));
        ui.takeEvents();
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    DropTempTables tool;
};

// Each case prompts exactly once. An empty setting refuses any answer, even an empty one.
// Otherwise only the exact text passes, with case and trailing spaces counted, and a cancel
// refuses.
TEST_F(DropTempTablesTest, TheAccessCodeIsTheSettingComparedExactly) {
    const struct {
        QString setting;
        QString answer;
        bool accepted;
    } cases[] = {
        {"", "text=", false},
        {"", "text=anything", false},
        {"Open Sesame", "text=Open Sesame", true},
        {"Open Sesame", "text=OPEN SESAME", false},
        {"Open Sesame", "text=Open Sesame ", false},
        {"Open Sesame", "cancel", false},
    };
    for (const auto& c : cases) {
        install.settings().setValue("secrets/drop_tables_code", c.setting);
        ui.queue(c.answer);
        EXPECT_EQ(DropTablesCodeAccepted(install.settings(), ui), c.accepted)
            << c.setting.toStdString() << " / " << c.answer.toStdString();
        EXPECT_EQ(ui.takeEvents(), QStringList{"INPUT\tTERAVOLK\tEnter Password"});
    }
}

TEST_F(DropTempTablesTest, NothingWorksBeforeConnect) {
    tool.setTablePrefix("NC");
    EXPECT_EQ(tool.Show(ui, true, "2026").refused, Refusal::NotConnected);
    // Proceed returns how many tables it dropped, here 0, and each call shows its own 'not
    // connected' message.
    EXPECT_EQ(tool.Proceed(ui, {"NC01012026"}), 0);
    EXPECT_EQ(ui.messages(), (QStringList{"MESSAGE\tValidate\tDatabase is not Connected",
                                          "MESSAGE\tValidate\tDatabase is not Connected"}));
    EXPECT_TRUE(tables().contains("SYSADM.NC01012026"));

    // A failed Connect leaves the tool disconnected, also after an earlier success.
    connect();
    // Pointing the TERAVOLK data source at a folder that does not exist makes the next Connect
    // fail with a single Error message.
    install.settings().setValue("datasources/TERAVOLK", install.root() + "/nowhere");
    EXPECT_FALSE(tool.Connect(install.settings(), ui));
    EXPECT_FALSE(tool.connected());
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("MESSAGE\tError\t"));
}

// The exchange is checked before the year. The year checks run only once an exchange is chosen. A
// year with other than two to four digits, or with any non-digit, is YearInvalid, and each refusal
// shows exactly one alert.
TEST_F(DropTempTablesTest, ShowRefusesWhatIsMissingOrNoYear) {
    connect();
    const struct {
        QString prefix;
        bool chosen;
        QString year;
        Refusal refusal;
        QString message;
    } cases[] = {
        {"", false, "2026", Refusal::NoExchange, "MESSAGE\tAlert\tExchange is not Selected"},
        // A prefix left from an earlier opening does not count without a choice now.
        {"NC", false, "2026", Refusal::NoExchange, "MESSAGE\tAlert\tExchange is not Selected"},
        {"NC", true, "", Refusal::YearMissing, "MESSAGE\tAlert\tYear is Mandatory"},
        {"NC", true, "6", Refusal::YearInvalid, "MESSAGE\tAlert\tInvalid Year"},
        {"NC", true, "20266", Refusal::YearInvalid, "MESSAGE\tAlert\tInvalid Year"},
        {"NC", true, "26'", Refusal::YearInvalid, "MESSAGE\tAlert\tInvalid Year"},
        {"NC", true, "' OR '1'='1", Refusal::YearInvalid, "MESSAGE\tAlert\tInvalid Year"},
        {"NC", true, "2%", Refusal::YearInvalid, "MESSAGE\tAlert\tInvalid Year"},
    };
    for (const auto& c : cases) {
        tool.setTablePrefix(c.prefix);
        EXPECT_EQ(tool.Show(ui, c.chosen, c.year).refused, c.refusal) << c.year.toStdString();
        EXPECT_EQ(ui.takeEvents(), QStringList{c.message}) << c.year.toStdString();
    }
}

// The year is matched against the end of the name: 26 also takes NC01011926, while 026 and 2026 do
// not. Only SYSADM tables with exactly the chosen prefix are listed, in name order, and a
// successful listing shows no message.
TEST_F(DropTempTablesTest, ShowListsOnlyTheExchangesDayTablesOfTheYear) {
    connect();
    const struct {
        QString prefix, year;
        QStringList listed;
    } cases[] = {
        {"NC", "2026", {"NC01012026", "NC15062026"}},
        {"NC", "26", {"NC01011926", "NC01012026", "NC15062026"}},
        {"NC", "026", {"NC01012026", "NC15062026"}},
        {"NC", "2025", {"NC31122025"}},
        {"MC", "2026", {"MC01012026"}},
        {"UC", "2026", {}},
    };
    for (const auto& c : cases) {
        tool.setTablePrefix(c.prefix);
        const DropTempTables::Listing listing = tool.Show(ui, true, c.year);
        EXPECT_FALSE(listing.refused);
        EXPECT_EQ(listing.tables, c.listed) << c.prefix.toStdString() << c.year.toStdString();
    }
    EXPECT_TRUE(ui.events().isEmpty());
    EXPECT_EQ(DropTempTables::DropStatement("NC01012026"), "DROP TABLE SYSADM.NC01012026");
}

// For 26 the listing is NC01011926, NC01012026 and NC15062026. Dropping the middle one behind the
// tool's back makes Proceed drop the first, stop with an error naming the second, leave the third
// and return 1. Busy is cleared even after the failure.
TEST_F(DropTempTablesTest, ProceedDropsInOrderAndStopsAtATableGoneSinceShow) {
    connect();
    tool.setTablePrefix("NC");
    const QStringList listed = tool.Show(ui, true, "26").tables;
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(tool.Proceed(ui, {}), 0);
    EXPECT_TRUE(ui.events().isEmpty());

    db().exec("DROP TABLE SYSADM.NC01012026");  // the second of three
    EXPECT_EQ(tool.Proceed(ui, listed), 1);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("MESSAGE\tError\t")) << ui.messages()[0].toStdString();
    EXPECT_TRUE(ui.messages()[0].contains("NC01012026")) << ui.messages()[0].toStdString();
    EXPECT_FALSE(ui.busy());
    QStringList left = tables();
    EXPECT_FALSE(left.contains("SYSADM.NC01011926"));
    EXPECT_TRUE(left.contains("SYSADM.NC15062026"));
    ui.takeEvents();

    // Run again on what is left: every listed table still there goes.
    EXPECT_EQ(tool.Proceed(ui, {"NC15062026"}), 1);
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tMessage\tSuccesfully Updated"});
    // Only the near misses, the other exchange's table and the other owner's table remain.
    EXPECT_EQ(tables(),
              (QStringList{"SYSADM.MC01012026", "SYSADM.NC0101202026", "SYSADM.NC31022026",
                           "SYSADM.NC31122025", "SYSADM.NCDEX01012026", "SYSADM.NCX1012026",
                           "SYSTEM.NC02012026"}));
}

// After Exit the prefix survives but Show refuses as it did before Connect, so a reopening must
// connect again.
TEST_F(DropTempTablesTest, ExitDisconnectsButKeepsTheExchange) {
    connect();
    tool.setTablePrefix("BC");
    tool.Exit();
    EXPECT_FALSE(tool.connected());
    EXPECT_EQ(tool.tablePrefix(), "BC");
    EXPECT_EQ(tool.Show(ui, true, "2026").refused, Refusal::NotConnected);
}

}  // namespace
}  // namespace tv
