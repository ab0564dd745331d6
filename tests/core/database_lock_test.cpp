// Two connections on one installation (the program and an outside writer): a write that meets
// the other's open write transaction waits for it, as long as the holder shows that it works and
// at least the connection's bound, then fails with a message that says what could not be done
// and that another program holds the database.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>

#include "back_office_link.h"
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

// A holder whose long work answers inside its transaction: the waiter, on a clock the test
// drives, waits on past its bound of 10 seconds for as long as the holder shows progress, and
// says on standard error what it waits for; a holder that stops showing progress, or never
// shows any (a note left by an earlier one counts for nothing), is given up on 10 seconds later.
TEST_F(DatabaseLockTest, AWriterWaitsAsLongAsTheHolderWorksAndNoLongerOnceItStops) {
    struct Case {
        const char* name;
        qint64 workingMs;  // how long the holder shows progress, by the waiter's clock
        bool stalls;       // after that it works on without showing any, until the waiter gives up
        const char* says;  // the waiter's refusal, or "" when it writes
    };
    const Case cases[] = {
        {"works a minute", 60000, false, ""},
        {"works half a minute, then stalls", 30000, true,
         "Could not add rows to SYSADM.T: another program holds the database (%1) and has shown "
         "no progress for 10 seconds (database is locked)."},
        {"shows nothing", 0, true,
         "Could not add rows to SYSADM.T: another program holds the database and did not release "
         "it within 10 seconds (database is locked)."},
    };
    const QString holder =
        QStringLiteral("%1 (process %2), the test import")
            .arg(QCoreApplication::instance()
                     ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                     : QStringLiteral("a program"))
            .arg(QCoreApplication::applicationPid());
    std::atomic<qint64> holderMs{0};
    db.setLockWaitClock([&] { return holderMs.load(); });
    for (const Case& c : cases) {
        std::atomic<qint64> waiterMs{0};
        std::atomic<bool> waiting{false};
        std::atomic<qint64> gaveUpAt{-1};
        testing::internal::CaptureStderr();
        auto waiter = std::async(std::launch::async, [&]() -> QString {
            Database writer(folder());
            writer.setLockWaitClock([&] {
                waiting = true;
                return waiterMs.load();
            });
            try {
                writer.exec("INSERT INTO SYSADM.T VALUES (7)");
                return {};
            } catch (const DbError& e) {
                gaveUpAt = waiterMs.load();
                return e.message();
            }
        });
        const Database::NamedWork work(db, "the test import");
        struct Done {};
        qint64 waitStartedAt = -1;
        EXPECT_THROW(
            {
                Transaction tx(db);
                db.runAnswering(
                    [&] {
                        db.scalar("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
                                  "c) SELECT COUNT(*) FROM c");
                    },
                    [&] {
                        if (!waiting) return;  // until the waiter's wait has begun
                        if (waitStartedAt < 0) waitStartedAt = waiterMs;
                        const bool working = waiterMs - waitStartedAt < c.workingMs;
                        // Each moment of work shows in the note by the holder's clock.
                        if (working) holderMs += 1000;
                        waiterMs += 1000;
                        if ((!working && !c.stalls) ||
                            waiter.wait_for(std::chrono::milliseconds(1)) ==
                                std::future_status::ready)
                            throw Done{};
                    },
                    0);
            },
            Done);
        const QString said = waiter.get();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.toStdString(), QString(c.says).replace("%1", holder).toStdString())
            << c.name;
        // Given up no sooner than 10 seconds after the last progress.
        if (c.stalls) {
            EXPECT_GE(gaveUpAt - waitStartedAt, c.workingMs + 10000) << c.name;
        }
        const bool toldWaiting =
            told.find(("the database is held by " + holder + ", which is still working")
                          .toStdString()) != std::string::npos;
        EXPECT_EQ(toldWaiting, c.workingMs > 10000) << c.name << ": " << told;
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.T WHERE A = 7").toInt(), 1);
}

// A back office's owner writing its file holds its lock (BEGIN EXCLUSIVE, as its program
// does): work that waits for that lock answers while it waits, as it does while it works (the
// window's events run, a timer among them), and the operator's Stop, coming in with those
// events, ends the wait. Had the wait not answered, it would have ended at the bound with the
// refusal instead.
TEST_F(DatabaseLockTest, AWaitForALinksLockAnswersAndTheAnswerEndsIt) {
    const QString file = QDir(dir.path()).filePath("bo.db");
    struct Case {
        const char* what;
        bool openedFirst;
        std::function<void(Database&)> work;
    };
    const Case cases[] = {
        {"the link's opening", false, [](Database& d) { OpenBackOfficeLink(d, "BO"); }},
        {"a read over the link", true,
         [](Database& d) { d.scalar("SELECT COUNT(*) FROM CHRG@BO"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database linked(QDir(dir.path()).filePath(QString("ds-") + (c.openedFirst ? "1" : "2")),
                        {{"BO", file}}, Database::OpenMode::Create);
        // The owner's program opens its file as its own: before the link watches it.
        sqlite3* owner = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &owner), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(owner,
                               "CREATE TABLE IF NOT EXISTS CHRG (PCODE TEXT); DELETE FROM CHRG; "
                               "INSERT INTO CHRG VALUES ('C1')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        if (c.openedFirst) OpenBackOfficeLink(linked, "BO");
        ASSERT_EQ(sqlite3_exec(owner, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        bool stopAsked = false;
        QTimer::singleShot(0, [&] { stopAsked = true; });
        struct Stopped {};
        int answers = 0;
        EXPECT_THROW(linked.runAnswering([&] { c.work(linked); },
                                         [&] {
                                             ++answers;
                                             LetEventLoopRun();
                                             if (stopAsked) throw Stopped{};
                                         },
                                         0),
                     Stopped);
        EXPECT_GE(answers, 1);
        ASSERT_EQ(sqlite3_exec(owner, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(owner);
        // The owner done, the link reads.
        OpenBackOfficeLink(linked, "BO");
        EXPECT_EQ(linked.scalar("SELECT COUNT(*) FROM CHRG@BO").toInt(), 1);
    }
}

}  // namespace
}  // namespace tv
