// teravolk-lrate beside the program: a rate sent while the program holds a short write
// transaction waits for it and is stored.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <optional>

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

// Whether any of `needles` stands in the readable memory of the process `pid`; nullopt when its
// memory cannot be read.
std::optional<bool> memoryHolds(qint64 pid, const QList<QByteArray>& needles) {
    const int mem = ::open(QByteArray("/proc/" + QByteArray::number(pid) + "/mem").constData(),
                           O_RDONLY | O_CLOEXEC);
    if (mem < 0) return std::nullopt;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        ::close(mem);
        return std::nullopt;
    }
    qsizetype longest = 0;
    for (const QByteArray& n : needles) longest = std::max(longest, n.size());
    bool found = false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // "start-end perms offset dev inode [path]"
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[1].startsWith('r') || line.contains("[vvar]") ||
            line.contains("[vsyscall]"))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        quint64 at = range.value(0).toULongLong(nullptr, 16);
        const quint64 end = range.value(1).toULongLong(nullptr, 16);
        QByteArray carried;
        while (at < end && !found) {
            const quint64 want = std::min<quint64>(quint64(chunk.size()), end - at);
            const ssize_t n = ::pread(mem, chunk.data(), size_t(want), off_t(at));
            if (n <= 0) break;
            QByteArray seen = carried;
            seen.append(chunk.constData(), n);
            for (const QByteArray& needle : needles) found = found || seen.contains(needle);
            carried = seen.right(longest - 1);
            at += quint64(n);
        }
        if (found) break;
    }
    ::close(mem);
    return found;
}

// The tool needs none of the installation's secrets: while it waits for the database, with its
// settings read, none of them stands anywhere in its memory, in any of the forms it could hold
// them in (the file's bytes, Qt's text).
TEST(TeravolkLrate, HoldsNoSecretWhileItWaits) {
    testing::TempInstall install;
    const QStringList secrets = {"Zq7LoginWord", "Zq7DropCode", "Zq7GatewayWord"};
    install.settings().setValue("secrets/default_login_password", secrets[0]);
    install.settings().setValue("secrets/drop_tables_code", secrets[1]);
    install.settings().setValue("secrets/sms_gateway_password_50494e4e41434c45", secrets[2]);
    QList<QByteArray> forms;
    for (const QString& s : secrets)
        forms << s.toUtf8() << QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    Database& db = install.db();
    db.exec("INSERT INTO SYSADM.SECUCDS (TOKEN, RATE) VALUES (4242, 80)");

    Transaction tx(db);
    db.exec("UPDATE SYSADM.SECUCDS SET RATE = 81 WHERE TOKEN = 4242");
    QProcess writer;
    writer.start(LRATE_PROGRAM, {"--config", install.configFile(), "4242", "82.5", "C", "83", "82",
                                 "82.25", "1000", "82", "86400"});
    ASSERT_TRUE(writer.waitForStarted(10000));
    // Its settings are read once it has the database open.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(writer.processId()));
    const QString folder = QDir(install.dataFolder()).canonicalPath();
    bool opened = false;
    for (QDeadlineTimer deadline(30000); !opened && !deadline.hasExpired();) {
        for (const QFileInfo& fd :
             fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            opened = opened || fd.symLinkTarget().startsWith(folder + '/');
        if (!opened && writer.waitForFinished(20)) break;
    }
    if (!opened) {
        writer.kill();
        writer.waitForFinished(10000);
        GTEST_SKIP() << "the tool's open files cannot be seen: "
                     << writer.readAllStandardError().toStdString();
    }
    const std::optional<bool> holds = memoryHolds(writer.processId(), forms);
    tx.commit();
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    if (!holds) GTEST_SKIP() << "the tool's memory cannot be read here";
    EXPECT_FALSE(*holds);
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
        Rows q = db.query(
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

// Each argument is read as its column takes it; a refusal names the argument and its text,
// exits 1 and stores nothing: a traded quantity of 2.5 is never stored as 3.
TEST(TeravolkLrate, ArgumentsAreReadByTheirKind) {
    testing::TempInstall install;
    Database& db = install.db();
    db.exec("INSERT INTO SYSADM.SECUCDS (TOKEN, RATE, TRDQTY) VALUES (4242, 80, 7)");
    const QStringList valid = {"4242", "82.5", "C", "83", "82", "82.25", "1000", "82", "86400"};
    const struct {
        int argument;
        QString text;
        QString says;  // empty: stored
    } cases[] = {
        {6, "2.5", "argument LTRDQTY: \"2.5\" is not a whole number"},
        {6, "1e3", ""},
        {6, "1000000000000000",
         "argument LTRDQTY: \"1000000000000000\" is larger than a NUMBER(15)"},
        {0, "4242.5", "argument LTOKEN: \"4242.5\" is not a whole number"},
        {8, "86400.5", "argument LTTIME: \"86400.5\" is not a whole number"},
        {1, "82,5", "argument LRATE: \"82,5\" is not a number"},
        {3, "", "argument LHIGHRATE: \"\" is empty"},
        {7, "inf", "argument LCLOSERATE: \"inf\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        db.exec("UPDATE SYSADM.SECUCDS SET RATE = 80, TRDQTY = 7");
        QStringList args = valid;
        args[c.argument] = c.text;
        QProcess writer;
        writer.start(LRATE_PROGRAM, QStringList{"--config", install.configFile()} + args);
        ASSERT_TRUE(writer.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(writer.readAllStandardError());
        Rows q = db.query("SELECT RATE, TRDQTY FROM SYSADM.SECUCDS");
        ASSERT_TRUE(q.next());
        if (c.says.isEmpty()) {
            EXPECT_EQ(writer.exitCode(), 0) << err.toStdString();
            EXPECT_EQ(q.value(0).toDouble(), 82.5);
            EXPECT_EQ(q.value(1).toLongLong(), 1000);
        } else {
            EXPECT_EQ(writer.exitCode(), 1);
            EXPECT_TRUE(err.startsWith("teravolk-lrate: " + c.says)) << err.toStdString();
            EXPECT_EQ(q.value(0).toDouble(), 80);
            EXPECT_EQ(q.value(1).toLongLong(), 7);
        }
    }
}

}  // namespace
}  // namespace tv
