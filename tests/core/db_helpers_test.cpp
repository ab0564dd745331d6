#include "db_helpers.h"

#include <gtest/gtest.h>

#include <QDate>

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

// What a write may store: numbers as their column keeps them (a subnormal as 0), text and
// numbers beyond the column refused naming column and value, the value cut.
TEST_F(DbHelpersTest, ColumnLimitsFitOrRefuseAValue) {
    db.exec("CREATE TABLE SYSADM.LIMITED (NAME VARCHAR2(5), PRICE NUMBER(8,2), FIGURE NUMBER, "
            "D DATE, LOTS NUMBER(16))");
    const ColumnLimits limits(db, "SYSADM", "LIMITED");
    struct Case {
        const char* column;
        QVariant value;
        QVariant kept;        // as stored
        const char* refusal;  // nullptr: kept
    } cases[] = {
        {"NAME", "abcde", "abcde", nullptr},
        {"NAME", "abcdef", {},
         "value too large for column SYSADM.LIMITED.NAME (actual: 6, maximum: 5): 'abcdef'"},
        {"NAME", QString(200, 'x'), {}, "(actual: 200, maximum: 5): 'xxxxxxxxxx"},
        {"PRICE", 2.345, 2.35, nullptr},
        {"PRICE", 1e-320, 0.0, nullptr},
        {"PRICE", 999999.994, 999999.99, nullptr},
        {"PRICE", 999999.995, {},
         "value larger than the precision of column SYSADM.LIMITED.PRICE NUMBER(8,2): "
         "999999.995"},
        {"FIGURE", 1e-320, 0.0, nullptr},
        {"FIGURE", 1.5e125, 1.5e125, nullptr},
        {"FIGURE", -1e200, {}, "SYSADM.LIMITED.FIGURE NUMBER: -1E+200"},
        {"D", QDate(2026, 1, 2), QDate(2026, 1, 2), nullptr},
        // A whole number is kept whole, past the digits a double keeps, to the precision.
        {"LOTS", qint64(1234567890123456), qint64(1234567890123456), nullptr},
        {"LOTS", qint64(-9007199254740993), qint64(-9007199254740993), nullptr},
        {"LOTS", qint64(10000000000000000), {},
         "value larger than the precision of column SYSADM.LIMITED.LOTS NUMBER(16): "
         "10000000000000000"},
        {"PRICE", qint64(999999), qint64(999999), nullptr},
        {"PRICE", 1000000, {}, "SYSADM.LIMITED.PRICE NUMBER(8,2): 1000000"},
        {"NAME", QVariant(), QVariant(), nullptr},
    };
    for (const Case& c : cases) {
        try {
            const QVariantList kept = limits.fit({c.column}, {c.value});
            EXPECT_EQ(c.refusal, nullptr) << c.column << " " << c.value.toString().toStdString();
            EXPECT_EQ(kept.value(0), c.kept) << c.column << " " << c.value.toString().toStdString();
        } catch (const DbError& e) {
            ASSERT_NE(c.refusal, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.refusal)) << e.message().toStdString();
            EXPECT_LT(e.message().size(), 200);
        }
    }
    db.exec("INSERT INTO SYSADM.LIMITED (NAME, FIGURE) VALUES ('ok', 1), ('toolong', 2)");
    EXPECT_THROW(limits.checkStored(db, "FIGURE = ?", {2}), DbError);
    EXPECT_NO_THROW(limits.checkStored(db, "FIGURE = ?", {1}));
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

TEST_F(DbHelpersTest, ASequenceBlockHoldsWhatNextvalsInARowWouldGive) {
    db.createSequence("SEQ_A", 10);
    db.exec(QStringLiteral("UPDATE SYSADM.%1 SET INCREMENT_BY = 3 WHERE NAME = 'SEQ_A'")
                .arg(QLatin1String(kSequenceTable)));
    EXPECT_EQ(db.nextSequence("SEQ_A"), 12);  // 10 - 1 + 3
    EXPECT_EQ(ReserveSequence(db, "seq_a", 0).first, 15);
    const SequenceBlock block = ReserveSequence(db, "SEQ_A", 4);
    EXPECT_EQ(block.first, 15);
    EXPECT_EQ(block.step, 3);
    EXPECT_EQ(db.nextSequence("SEQ_A"), 15 + 4 * 3);
    try {
        ReserveSequence(db, "NOSUCH", 2);
        FAIL() << "a missing sequence must fail";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("sequence does not exist")) << e.message().toStdString();
    }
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
