// The MCX, USE and BSE trade imports as the headless driver reaches them.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "database.h"
#include "drive_run.h"
#include "exchange_trade_fixture.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(ExchangeImportDriveTest, EachImportTakesTodaysFileOnce) {
    testing::TempInstall install;
    Database& db = install.db();
    const QDate today = QDate::currentDate();
    const QString spaced = today.toString("dd MMM yyyy").toUpper();
    const QString dashed = today.toString("dd-MMM-yyyy").toUpper();
    auto write = [&](const QString& name, const QString& line) {
        const QString path = QDir(install.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line.toLatin1() + "\r\n");
        return path;
    };
    testing::McxTrade mcx{1};
    mcx.date = spaced + " 10:00:00";
    testing::UseTrade use{2};
    use.date = spaced + " 10:00:00";
    testing::BseTrade bse{3};
    bse.date = dashed;
    const QString mcxFile = write("mcx.txt", mcx.line());
    const QString useFile = write("use.txt", use.line());
    const QString bseFile = write("bse.txt", bse.line());
    db.exec("UPDATE SYSADM.PARAMETER SET NTRADEFILE = ?, UTRADEFILE = ?, BTRADEFILE = ?",
            {mcxFile, useFile, bseFile});
    for (const char* ex : {"MCX", "USE", "BSE"})
        db.exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) VALUES "
            "(?, 'FUTCURUSDINR25JAN2024', 1000, 1)",
            {QString::fromLatin1(ex)});

    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"call:mcxSXimportCSV", "call:MCX_TradeImport", "call:USEimportCSV", "call:BSEimportCSV",
         "call:BSE_TradeImport", "call:sqlfile_MCX", "call:sqlfile_BSE",
         "sql:SELECT EXCHANGE, TRADENO, TRN_QTY FROM SYSADM.COTRNMAST ORDER BY TRADENO"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines, (QStringList{"RESULT\t", "RESULT\t", "RESULT\t", "RESULT\t", "RESULT\t",
                                    "RESULT\t", "RESULT\t", "ROW\tMCX\t1\t2000",
                                    "ROW\tUSE\t2\t2000", "ROW\tBSE\t3\t2000"}));
}

}  // namespace
}  // namespace tv
