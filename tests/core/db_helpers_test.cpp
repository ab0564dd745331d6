#include "db_helpers.h"

#include <gtest/gtest.h>

#include "database.h"
#include "interaction.h"
#include "oracle_dialect.h"
#include "temp_install.h"

namespace tv {
namespace {

class DbHelpersTest : public ::testing::Test {
  protected:
    testing::TempInstall install;
    Database& db = install.db();
};

TEST_F(DbHelpersTest, TableExistsMatchesTheDictionarysUpperCaseNames) {
    EXPECT_TRUE(TableExists(db, "PARA"));
    EXPECT_FALSE(TableExists(db, "para"));  // callers pass upper case
    EXPECT_FALSE(TableExists(db, "NO_SUCH"));
    // A table of that name in another schema counts.
    db.exec("CREATE TABLE SYSTEM.ONLY_IN_SYSTEM (A NUMBER)");
    EXPECT_TRUE(TableExists(db, "ONLY_IN_SYSTEM"));
    // The layer's own tables are not the system's.
    EXPECT_FALSE(TableExists(db, kSequenceTable));
}

TEST_F(DbHelpersTest, ColumnExistsTakesAnyLetterCaseAndAnySchema) {
    EXPECT_TRUE(ColumnExists(db, "para", "company"));
    EXPECT_TRUE(ColumnExists(db, "PARA", "COMPANY"));
    EXPECT_FALSE(ColumnExists(db, "PARA", "NO_SUCH_COLUMN"));
    db.exec("CREATE TABLE SYSTEM.OTHER (ZCOL NUMBER)");
    EXPECT_TRUE(ColumnExists(db, "other", "zcol"));
    // A column added by one step is seen by the next probe.
    db.exec("ALTER TABLE SYSADM.PARA ADD NEWCOL VARCHAR2(1)");
    EXPECT_TRUE(ColumnExists(db, "PARA", "NEWCOL"));
}

TEST_F(DbHelpersTest, IndexExistsMatchesNameAndOwner) {
    db.exec("CREATE INDEX SYSADM.COTRNMAST_IDX1 ON SYSADM.COTRNMAST(EXCHANGE)");
    EXPECT_TRUE(IndexExists(db, "COTRNMAST_IDX1", "SYSADM"));
    EXPECT_FALSE(IndexExists(db, "COTRNMAST_IDX1", "SYSTEM"));
    EXPECT_FALSE(IndexExists(db, "COTRNMAST_IDX2", "SYSADM"));
}

TEST_F(DbHelpersTest, PackageExistsCountsOnlySysadmPackages) {
    db.exec("CREATE PACKAGE SYSTEM.OTHERPKG AS END;");
    db.exec("CREATE PACKAGE SYSADM.OWNPKG AS END;");
    // A body whose declaration is gone: only the layer's own table can hold that.
    db.exec(QString("INSERT INTO SYSADM.%1 (OWNER, OBJECT_NAME, OBJECT_TYPE) VALUES (?, ?, ?)")
                .arg(kPackageTable),
            {"SYSADM", "BODYONLY", "PACKAGE BODY"});
    EXPECT_TRUE(PackageExists(db, "OWNPKG"));
    EXPECT_FALSE(PackageExists(db, "OTHERPKG"));
    EXPECT_FALSE(PackageExists(db, "BODYONLY"));
}

TEST_F(DbHelpersTest, ProbesTakeQuotesAsPlainText) {
    EXPECT_FALSE(TableExists(db, "X' OR '1'='1"));
    EXPECT_FALSE(ColumnExists(db, "PARA' --", "A"));
}

TEST(ToOraDate, ReadsDdMmYyyyOrFails) {
    EXPECT_EQ(ToOraDate("01-01-2010"), QDate(2010, 1, 1));
    EXPECT_THROW(ToOraDate("31-02-2010"), DbError);
    EXPECT_THROW(ToOraDate(""), DbError);
}

TEST_F(DbHelpersTest, GetNextSequenceCountsUp) {
    const qint64 first = GetNextSequence(db);
    EXPECT_EQ(GetNextSequence(db), first + 1);
}

TEST(ShowError, ShowsTheDescriptionTitledErrorAndDropsTheBusyCursor) {
    ScriptedInteraction ui;
    ui.setBusy(true);
    ShowError(ui, DbError("no such table: SYSADM.X"));
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(ui.events(), QStringList{"MESSAGE\tError\tno such table: SYSADM.X"});
}

}  // namespace
}  // namespace tv
