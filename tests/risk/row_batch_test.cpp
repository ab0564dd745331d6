// Rows written in batches: every count of rows lands whole and in order; a refused row leaves
// the rows before it written and fails with the one-row statement's error.

#include "row_batch.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

class RowBatchTest : public ::testing::Test {
  protected:
    RowBatchTest() {
        db().exec(
            "CREATE TABLE SYSADM.BATCH_ROWS (K NUMBER PRIMARY KEY, V VARCHAR2(10), "
            "N NUMBER)");
    }
    Database& db() { return install.db(); }

    QStringList stored() {
        QStringList out;
        Rows q = db().query("SELECT K, V, N FROM SYSADM.BATCH_ROWS ORDER BY rowid");
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.value(0).toString(),
                            q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString(),
                            q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString());
        return out;
    }

    testing::TempInstall install;
};

TEST_F(RowBatchTest, EveryCountLandsWholeAndInOrder) {
    for (int count : {0, 1, 2, 63, 64, 65, 130, 201}) {
        SCOPED_TRACE(count);
        db().exec("DELETE FROM SYSADM.BATCH_ROWS");
        RowBatch batch(db(), "INSERT INTO SYSADM.BATCH_ROWS (K, V, N)", 3);
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            // Empty text is stored as NULL, as a one-row statement stores it.
            const QString v = i % 3 == 0 ? QString() : QStringLiteral("v%1").arg(i);
            const QVariant n = i % 4 == 0 ? QVariant() : QVariant(i + 0.25);
            batch.add({count - i, v, n});
            expected << QStringLiteral("%1 %2 %3")
                            .arg(count - i)
                            .arg(v.isEmpty() ? QStringLiteral("-") : v,
                                 n.isNull() ? QStringLiteral("-") : n.toString());
        }
        batch.flush();
        EXPECT_EQ(batch.written(), count);
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(RowBatchTest, ARefusedRowKeepsTheRowsBeforeIt) {
    QString oneRowError;
    try {
        db().exec("INSERT INTO SYSADM.BATCH_ROWS (K, V, N) VALUES (?, ?, ?)", {1, "x", 1});
        db().exec("INSERT INTO SYSADM.BATCH_ROWS (K, V, N) VALUES (?, ?, ?)", {1, "x", 1});
    } catch (const DbError& e) {
        oneRowError = e.message();
    }
    ASSERT_FALSE(oneRowError.isEmpty());
    db().exec("DELETE FROM SYSADM.BATCH_ROWS");

    RowBatch batch(db(), "INSERT INTO SYSADM.BATCH_ROWS (K, V, N)", 3);
    QString error;
    try {
        // Key 70 comes again at the 100th row, inside the second batch.
        for (int i = 0; i < 150; ++i) batch.add({i == 99 ? 70 : i, "v", i});
        batch.flush();
    } catch (const DbError& e) {
        error = e.message();
    }
    EXPECT_EQ(error, oneRowError);
    EXPECT_EQ(batch.written(), 99);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.BATCH_ROWS").toInt(), 99);
    EXPECT_EQ(db().scalar("SELECT MAX(K) FROM SYSADM.BATCH_ROWS").toInt(), 98);
    // Nothing is left over to be written again.
    batch.flush();
    EXPECT_EQ(batch.written(), 99);
}

}  // namespace
}  // namespace tv
