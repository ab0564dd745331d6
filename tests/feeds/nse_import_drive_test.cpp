// The NSE import and the fix-up as the headless driver reaches them.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "database.h"
#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(NseImportDriveTest, ImportsTodaysFileOnceThroughTheDriver) {
    testing::TempInstall install;
    Database& db = install.db();
    const QString file = QDir(install.root()).filePath("nse.txt");
    const QString today = QDate::currentDate().toString("dd MMM yyyy");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 2; ++i) {
        QStringList fields(27);
        fields[0] = QString::number(i);
        fields[1] = "11";
        fields[2] = "FUTCUR";
        fields[3] = "USDINR";
        fields[4] = "25 JAN 2024";
        fields[11] = "1001";
        fields[13] = QString::number(i);  // a buy and a sale
        fields[14] = "2";
        fields[15] = "83.25";
        fields[17] = "C1";
        fields[18] = "M1";
        fields[21] = today + " 10:00:00";
        fields[23] = QString::number(100 + i);
        f.write(fields.join(',').toLatin1() + "\r\n");
    }
    f.close();
    db.exec("UPDATE SYSADM.PARAMETER SET TRADEFILE = ?", {file});
    db.exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) VALUES "
        "('NSE', 'FUTCURUSDINR25JAN2024', 1000, 1)");
    const QString table = "NC" + QDate::currentDate().toString("ddMMyyyy");

    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"call:NSE_TradeImport", "call:NSE_TradeImport",
         "sql:SELECT TRADENO, TRN_QTY, CLIENTCODE FROM SYSADM.COTRNMAST ORDER BY TRADENO",
         "call:OpenCont MCX " + table, "call:DoValidate NSE " + table + " True",
         "call:DoValidate_BSE BSE " + table, "call:sqlfile_nse", "call:RunLoader NSE"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines,
              (QStringList{"RESULT\t", "RESULT\t", "ROW\t1\t2000\tC1", "ROW\t2\t-2000\tC1",
                           "RESULT\t", "RESULT\t", "RESULT\t", "RESULT\t", "RESULT\tTrue"}));
}

}  // namespace
}  // namespace tv
