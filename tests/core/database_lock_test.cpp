// Two connections on one installation (the program and an outside writer): a write that meets
// the other's open write transaction waits for it, and past the connection's bound fails with a
// message that says what could not be done and that another program holds the database.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <optional>

#include "database.h"
#include "qt_printers.h"

namespace tv {
namespace {

class DatabaseLockTest : public ::testing::Test {
  protected:
    DatabaseLockTest() {
        db.exec("CREATE TABLE SYSADM.T (A NUMBER)");
        db.exec("INSERT INTO SYSADM.T VALUES (1)");
    }
    QString folder() const { return dir.filePath("ds"); }

    QTemporaryDir dir;
    Database db{folder(), {}, Database::OpenMode::Create};
};

TEST_F(DatabaseLockTest, AWriterWaitsForAnotherConnectionsTransactionAndThenWrites) {
    std::optional<Transaction> held(std::in_place, db);
    db.exec("UPDATE SYSADM.T SET A = 2");

    // The other connection reads before it writes, in one transaction, as the live-rate writer
    // does: the lock must be waited for, not refused at the first write.
    auto other = std::async(std::launch::async, [folder = folder()]() -> QString {
        try {
            Database writer(folder);
            Transaction tx(writer);
            const int seen = writer.scalar("SELECT MAX(A) FROM SYSADM.T").toInt();
            writer.exec("INSERT INTO SYSADM.T VALUES (?)", {seen * 10});
            tx.commit();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    });
    // While the transaction stands the other can neither write nor may it give up.
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    held->commit();
    held.reset();
    EXPECT_EQ(other.get().toStdString(), "");
    EXPECT_EQ(db.scalar("SELECT MAX(A) FROM SYSADM.T").toInt(), 20);
}

TEST_F(DatabaseLockTest, PastTheBoundAWriteFailsSayingWhatAndWhy) {
    Database other(folder());
    other.setLockWait(50);
    Transaction held(db);
    db.exec("UPDATE SYSADM.T SET A = 2");

    struct Case {
        const char* what;
        std::function<void()> write;
        QString says;
    };
    const Case cases[] = {
        {"a statement by itself", [&] { other.exec("UPDATE SYSADM.T SET A = 3"); },
         "Could not change rows of SYSADM.T"},
        {"an insert", [&] { other.exec("INSERT INTO SYSADM.T VALUES (3)"); },
         "Could not add rows to SYSADM.T"},
        {"a transaction", [&] { Transaction tx(other); },
         "Could not start writing to the database"},
        {"a cursor's statement",
         [&] {
             RowCursor c(other, "DELETE FROM SYSADM.T");
             c.next();
         },
         "Could not delete rows of SYSADM.T"},
    };
    for (const Case& c : cases) {
        try {
            c.write();
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      (c.says + ": another program holds the database and did not release it "
                                "within 0.05 seconds (database is locked).")
                          .toStdString())
                << c.what;
        }
        EXPECT_FALSE(other.inTransaction()) << c.what;
    }
    // Reading is never held up by the writer.
    EXPECT_EQ(other.scalar("SELECT A FROM SYSADM.T").toInt(), 1);
}

}  // namespace
}  // namespace tv
