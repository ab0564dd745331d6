#include "installer.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "database.h"
#include "db_helpers.h"
#include "password.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(Installer, MakesTheBaseTablesCompanyRowsAndOperator) {
    testing::TempInstall install(true, "ACME FX");
    Database& db = install.db();
    for (const char* table : {"PARA", "USERFILE", "HOLIDAY", "COTRNMAST", "CODAILYPRICE",
                              "COCONTRACTS", "COBRANCHFILE", "PARTYMST", "PARTYTRN", "SYMBOLMARGIN",
                              "LIVEMARGIN", "DLYMGN", "POSITION", "COMTMPER", "REPCAT$_PARAM_FILE"})
        EXPECT_TRUE(TableExists(db, table)) << table;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.PARA WHERE COMPANY = 'ACME FX' AND "
                        "EXCHANGE IN ('MCX', 'NSE')")
                  .toInt(),
              2);
    const QString stored =
        db.scalar("SELECT PASSWRD FROM SYSADM.USERFILE WHERE USERID = 'TESTER'").toString();
    EXPECT_FALSE(stored.contains("secret", Qt::CaseInsensitive));
    EXPECT_TRUE(PasswordMatches(stored, "SECRET"));
    EXPECT_TRUE(PasswordMatches(stored, "secret"));
    EXPECT_FALSE(PasswordMatches(stored, "secre"));
    EXPECT_GT(GetNextSequence(db), 0);
}

TEST(Installer, LeavesAnExistingDatabaseAlone) {
    testing::TempInstall install;
    install.db().exec("INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2024-01-26')");
    EXPECT_THROW(CreateDataSource(install.dataFolder(), {"OTHER", "U", "P"}), DbError);
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.HOLIDAY").toInt(), 1);
    EXPECT_EQ(install.db().scalar("SELECT COMPANY FROM SYSADM.PARA WHERE EXCHANGE = 'MCX'"),
              "TEST BROKING");
}

TEST(Installer, RefusesMissingValuesWithoutMakingAnything) {
    testing::TempInstall install(false);
    EXPECT_THROW(CreateDataSource(install.dataFolder(), {"", "U", "P"}), DbError);
    EXPECT_FALSE(Database::exists(install.dataFolder()));
}

}  // namespace
}  // namespace tv
