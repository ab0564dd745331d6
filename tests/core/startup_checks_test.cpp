#include "startup_checks.h"

#include <gtest/gtest.h>

#include "database.h"
#include "db_helpers.h"
#include "temp_install.h"

namespace tv {
namespace {

// A database last brought forward by an old build: the settings row and the summary tables
// without the columns start-up adds.
class StartupChecksTest : public ::testing::Test {
  protected:
    StartupChecksTest() {
        for (const char* t : {"PARAMETER", "CLIENT_SUMM", "NETPOS", "MSGSETTING", "SMSLOG"})
            db.exec(QString("DROP TABLE IF EXISTS SYSADM.%1").arg(t));
        db.exec("CREATE TABLE SYSADM.PARAMETER (TRADEFILE VARCHAR2(100), REFTIME NUMBER(1))");
        db.exec("INSERT INTO SYSADM.PARAMETER VALUES ('/var/tmp/trade.txt', 2)");
        db.exec("CREATE TABLE SYSADM.CLIENT_SUMM (CLIENTCD VARCHAR2(10))");
        db.exec("CREATE TABLE SYSADM.NETPOS (CODE VARCHAR2(10), STRIKEPRICE NUMBER)");
    }
    void runAll() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db, group);
    }
    testing::TempInstall install;
    Database& db = install.db();
};

TEST_F(StartupChecksTest, AddsTheMissingColumnsWithTheirDefaultsInTheExistingRow) {
    runAll();
    for (const char* column :
         {"BR_RATE", "URATEFILE", "UTRADEFILE", "UMEMBERID", "USEENABLE", "CURR_LINK",
          "PRO_CURR_LINK", "BRATEFILE", "BTRADEFILE", "BMEMBERID", "BSEENABLE", "BACKOFFUSER",
          "PREFIX", "MCXTRADE_LOADER", "BSETRADE_LOADER"})
        EXPECT_TRUE(ColumnExists(db, "PARAMETER", column)) << column;
    for (const char* column :
         {"TURNOVER", "BUY_TURN", "SELL_TURN", "BUY_TURN_STK", "SELL_TURN_STK"})
        EXPECT_TRUE(ColumnExists(db, "CLIENT_SUMM", column)) << column;
    EXPECT_TRUE(ColumnExists(db, "PARTYMST", "SMS_ENABLE"));
    EXPECT_TRUE(ColumnExists(db, "COTRNMAST", "SMS_SEND"));
    EXPECT_TRUE(TableExists(db, "SMSLOG"));
    EXPECT_EQ(db.scalar("SELECT BR_RATE || USEENABLE || BSEENABLE || MCXTRADE_LOADER || "
                        "BSETRADE_LOADER || BACKOFFUSER FROM SYSADM.PARAMETER"),
              "NNNNNSYSADM");
    EXPECT_EQ(db.columns("SYSADM", "MSGSETTING").size(), 5);
    // A second start-up finds everything and changes nothing.
    runAll();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.PARAMETER").toInt(), 1);
}

TEST_F(StartupChecksTest, MsgSettingElsewhereDoesNotCountForSysadm) {
    db.exec("CREATE TABLE SYSTEM.MSGSETTING (MSGGATEWAY VARCHAR2(30))");
    StartupSchemaChecks(db, 2);
    EXPECT_TRUE(
        db.hasRow("SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = 'MSGSETTING' AND OWNER = 'SYSADM'"));
}

TEST_F(StartupChecksTest, AMissingTableStopsTheChecksAfterTheEarlierOnes) {
    db.exec("DROP TABLE SYSADM.REPCAT$_PARAM_FILE");
    StartupSchemaChecks(db, 1);
    StartupSchemaChecks(db, 2);
    EXPECT_THROW(StartupSchemaChecks(db, 3), DbError);
    // The checks before the failing one stay applied.
    EXPECT_TRUE(ColumnExists(db, "PARAMETER", "BSETRADE_LOADER"));
}

}  // namespace
}  // namespace tv
