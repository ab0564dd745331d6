#include <gtest/gtest.h>

#include "oracle_test_support.h"

namespace tv {
namespace {

TEST_F(OracleDialectTest, RepeatedStatementsStayRightAcrossSchemaChanges) {
    // The same texts, run many times with other values, and around DDL that changes what they
    // refer to.
    db.exec("CREATE TABLE T (A NUMBER, B VARCHAR2(10))");
    for (int i = 0; i < 50; ++i)
        db.exec("INSERT INTO T (A, B) VALUES (?, ?)", {i, QString::number(i)});
    EXPECT_EQ(db.scalar("SELECT SUM(A)/COUNT(*) FROM T WHERE A >= ?", {48}).toDouble(), 48.5);
    EXPECT_EQ(db.scalar("SELECT SUM(A)/COUNT(*) FROM T WHERE A >= ?", {0}).toDouble(), 24.5);
    {
        // A query still being read while the same text runs again.
        Rows outer = db.query("SELECT A FROM T WHERE A < ? ORDER BY A", {3});
        int seen = 0;
        while (outer.next()) {
            EXPECT_EQ(db.scalar("SELECT A FROM T WHERE A < ? ORDER BY A", {10}).toInt(), 0);
            ++seen;
        }
        EXPECT_EQ(seen, 3);
    }
    db.exec("CREATE INDEX TI ON T(A)");
    EXPECT_EQ(db.scalar("SELECT OWNER FROM DBA_INDEXES WHERE INDEX_NAME = 'TI'"), "SYSTEM");
    db.exec("DROP TABLE T");
    db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
    db.exec("CREATE INDEX TI ON T(A)");
    EXPECT_EQ(db.scalar("SELECT OWNER FROM DBA_INDEXES WHERE INDEX_NAME = 'TI'"), "SYSADM");
    EXPECT_TRUE(db.scalar("SELECT SUM(A)/COUNT(*) FROM T WHERE A >= ?", {0}).isNull());
    // A column's declared type is read afresh once the table changes.
    db.exec("CREATE TABLE SYSADM.C (X DATE)");
    db.exec("INSERT INTO SYSADM.C VALUES ('2010-01-05')");
    const char* joined = "SELECT 'on ' || X FROM SYSADM.C";
    EXPECT_EQ(db.scalar(joined), "on 05-JAN-2010");
    db.exec("DROP TABLE SYSADM.C");
    db.exec("CREATE TABLE SYSADM.C (X VARCHAR2(10))");
    db.exec("INSERT INTO SYSADM.C VALUES ('2010-01-05')");
    EXPECT_EQ(db.scalar(joined), "on 2010-01-05");
}

}  // namespace
}  // namespace tv
