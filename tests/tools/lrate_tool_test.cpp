// teravolk-lrate beside the program: a rate sent while the program holds a short write
// transaction waits for it and is stored.

#include <gtest/gtest.h>

#include <QProcess>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(TeravolkLrate, WaitsForTheProgramsTransactionAndStoresTheRate) {
    testing::TempInstall install;
    Database& db = install.db();
    db.exec("INSERT INTO SYSADM.SECUCDS (TOKEN, RATE) VALUES (4242, 80)");

    QProcess writer;
    {
        Transaction tx(db);
        db.exec("UPDATE SYSADM.SECUCDS SET RATE = 81 WHERE TOKEN = 4242");
        writer.start(LRATE_PROGRAM, {"--config", install.configFile(), "4242", "82.5", "C", "83",
                                     "82", "82.25", "1000", "82", "86400"});
        // It cannot write while the transaction stands, and must not give up.
        EXPECT_FALSE(writer.waitForFinished(1000)) << writer.readAllStandardError().toStdString();
        tx.commit();
    }
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(db.scalar("SELECT RATE FROM SYSADM.SECUCDS WHERE TOKEN = 4242").toDouble(), 82.5);
}

}  // namespace
}  // namespace tv
