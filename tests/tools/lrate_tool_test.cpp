// teravolk-lrate beside the program: a rate sent while the program holds a short write
// transaction waits for it and is stored.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>
#include <QStringList>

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

// A rate for a token no contract holds (as once a full data refresh has emptied the token table)
// is refused, naming the token, and stores nothing; every call that selects no table or finds
// its token stands as it did.
TEST(TeravolkLrate, ATokenNoContractHoldsIsRefusedByName) {
    testing::TempInstall install;
    Database& db = install.db();
    db.exec("INSERT INTO SYSADM.SECUCDS (TOKEN, RATE) VALUES (4242, 80)");
    db.exec("INSERT INTO SYSADM.SECUMCURR (TOKEN, RATE) VALUES (77, 80)");
    auto rates = [&] {
        QStringList out;
        QSqlQuery q = db.query(
            "SELECT TOKEN, RATE FROM SYSADM.SECUCDS UNION ALL SELECT TOKEN, RATE FROM "
            "SYSADM.SECUMCURR ORDER BY 1");
        while (q.next()) out << q.value(0).toString() + '=' + q.value(1).toString();
        return out.join(' ');
    };
    const struct {
        QString token;
        QString exch;
        bool emptied;  // SECUCDS emptied first, as the full data refresh leaves it
        int exitCode;
        QString says;  // on standard error
        QString rates;
    } cases[] = {
        {"4243", "C", false, 1, "no contract of SYSADM.SECUCDS holds the token 4243",
         "77=80 4242=80"},
        {"77", "C", false, 1, "holds the token 77", "77=80 4242=80"},
        {"4242", "H", false, 1, "no contract of SYSADM.SECUMCURR holds the token 4242",
         "77=80 4242=80"},
        {"4242", "N", false, 0, "", "77=80 4242=80"},  // no table: nothing to write
        {"77", "H", false, 0, "", "77=82.5 4242=80"},
        {"4242", "C", false, 0, "", "77=82.5 4242=82.5"},
        {"4242", "C", true, 1, "holds the token 4242", "77=82.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.token + ' ' + c.exch).toStdString());
        if (c.emptied) db.exec("DELETE FROM SYSADM.SECUCDS");
        QProcess writer;
        writer.start(LRATE_PROGRAM, {"--config", install.configFile(), c.token, "82.5", c.exch,
                                     "83", "82", "82.25", "1000", "82", "86400"});
        ASSERT_TRUE(writer.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(writer.readAllStandardError());
        EXPECT_EQ(writer.exitCode(), c.exitCode) << err.toStdString();
        if (c.says.isEmpty())
            EXPECT_EQ(err, "");
        else
            EXPECT_TRUE(err.startsWith("teravolk-lrate: ") && err.contains(c.says))
                << err.toStdString();
        EXPECT_EQ(rates(), c.rates);
    }
}

}  // namespace
}  // namespace tv
