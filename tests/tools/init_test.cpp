#include <gtest/gtest.h>

#include <QProcess>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

int runInit(const QString& config, const QStringList& args, QString* err = nullptr) {
    QProcess p;
    p.start(INIT_PROGRAM, QStringList{"--config", config} + args);
    p.waitForFinished(60000);
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

TEST(TeravolkInit, CreatesOnceAndRefusesAnExistingDatabase) {
    testing::TempInstall install(false);
    const QStringList args{"--company", "DEMO", "--user", "DEMO", "--password", "DEMO"};
    ASSERT_EQ(runInit(install.configFile(), args), 0);
    EXPECT_EQ(install.db().scalar("SELECT COMPANY FROM SYSADM.PARA WHERE EXCHANGE = 'NSE'"),
              "DEMO");
    install.db().exec("INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2024-01-26')");

    QString err;
    EXPECT_EQ(
        runInit(install.configFile(), {"--company", "X", "--user", "U", "--password", "P"}, &err),
        1);
    EXPECT_TRUE(err.contains("exists already")) << err.toStdString();
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.HOLIDAY").toInt(), 1);
    EXPECT_EQ(runInit(install.configFile(), {"--company", "X"}, &err), 1);
}

}  // namespace
}  // namespace tv
