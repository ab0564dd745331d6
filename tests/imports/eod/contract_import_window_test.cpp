// The contract master import window driven end to end through teravolk-drive.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

class ContractImportWindowTest : public ::testing::Test {
  protected:
    ContractImportWindowTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
        for (const char* exchange : {"NSE", "MCX", "BSE"})
            install.db().exec(
                "INSERT INTO SYSADM.COCONTRACTS (CONTNAME, EXCHANGE, EXPIRYDATE, MKTLOT) "
                "VALUES ('FUTCURUSDINR28JUL2008', ?, '2008-07-28', 1000)",
                {QString(exchange)});
    }

    QString writeFile(const QString& name, const QStringList& lines) {
        const QString path = QDir(files.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& line : lines) f.write((line + "\n").toLatin1());
        return path;
    }

    // What the driver printed, without the file-dialog lines.
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        QStringList out;
        for (const QString& line : r.lines)
            if (!line.startsWith("FILE\t")) out << line;
        return out;
    }

    QString exchangesWithTheJulyContract() {
        Rows q = install.db().query(
            "SELECT EXCHANGE FROM SYSADM.COCONTRACTS WHERE CONTNAME = 'FUTCURUSDINR28JUL2008' "
            "ORDER BY EXCHANGE");
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out.join(',');
    }

    testing::TempInstall install;
    QTemporaryDir files;
};

TEST_F(ContractImportWindowTest, OpensWithTheLoadDefaults) {
    EXPECT_EQ(
        drive({"open:contimp", "caption", "get:Combo1", "get:Text1", "get:Text2", "state:Check1",
               "state:Text3", "get:Check2", "get:Command2", "get:Command4", "get:m_import"}),
        (QStringList{"CAPTION\tContract Master Import", "VALUE\tCombo1\tNSE",
                     "VALUE\tText1\t" + QDate::currentDate().toString("dd-MM-yyyy"),
                     "VALUE\tText2\t", "STATE\tCheck1\t0\t1", "STATE\tText3\t1\t0",
                     "VALUE\tCheck2\t0", "VALUE\tCommand2\tImport(F9)",
                     "VALUE\tCommand4\tUpdate From BackOffice  (All Exchange)",
                     "VALUE\tm_import\tImport"}));
}

TEST_F(ContractImportWindowTest, TheBusinessDateIsNormalisedOrRefusedOnLeavingTheBox) {
    EXPECT_EQ(drive({"open:contimp", "set:Text1=", "key:Text1=010708{TAB}", "get:Text1",
                     "set:Text1=", "key:Text1=3102{TAB}", "get:Text1"}),
              (QStringList{"VALUE\tText1\t01-07-2008", "MESSAGE\tTERAVOLK\tInvalid Date",
                           "VALUE\tText1\t31-02-"}));
}

TEST_F(ContractImportWindowTest, ImportRunsTheChosenFileAfterTheExpiryPurge) {
    install.db().exec("UPDATE SYSADM.PARAMETER SET OLDEXP = '25-06-2008', NEWEXP = '28-07-2008'");
    const QString nse =
        writeFile("nse.txt", {"1,FUTCUR,USDINR,26-JUN-2008", "1,FUTCUR,JPYINR,28-JUL-2008"});
    const QString bse = writeFile("bse.csv", {"header", "1,CDX,FUTCUR,EURINR,a,b,26-JUN-08,c,FF"});
    EXPECT_EQ(
        drive({"open:contimp", "set:Text1=01-06-2008",
               // Refused for want of a file: nothing is purged.
               "set:Combo1=BSE", "click:Command2",
               // The chosen exchange's contracts of the new expiry go first.
               "set:Text2=" + bse, "set:Check4=1", "click:Command2", "get:Text3", "set:Combo1=NSE",
               "set:Check4=0", "set:Text2=" + nse, "click:m_import", "get:Text3",
               // Without a business date Import does nothing at all.
               "set:Text1=", "click:Command2",
               "sql:SELECT CONTNAME, EXCHANGE, MKTLOT FROM SYSADM.COCONTRACTS "
               "ORDER BY CONTNAME, EXCHANGE"}),
        (QStringList{
            "MESSAGE\tInformation\tSpecify the file to import.",
            "MESSAGE\tTERAVOLK\tFile Successfully Imported", "VALUE\tText3\t1",
            "MESSAGE\tTERAVOLK\tFile Successfully Imported", "VALUE\tText3\t2",
            "ROW\tFUTCUREURINR26JUN2008\tBSE\t1000", "ROW\tFUTCURJPYINR28JUL2008\tNSE\t100000",
            "ROW\tFUTCURUSDINR26JUN2008\tNSE\t1000", "ROW\tFUTCURUSDINR28JUL2008\tMCX\t1000"}));
    EXPECT_EQ(exchangesWithTheJulyContract(), "MCX");
}

// A file of one expired contract: read whole, nothing added.
const QStringList kExpiredBse = {"header", "1,CDX,FUTCUR,EURINR,a,b,26-MAY-08,c,FF"};

TEST_F(ContractImportWindowTest, ThePurgeSettingsAreThoseOfTheStart) {
    const QString bse = writeFile("bse.csv", kExpiredBse);
    EXPECT_EQ(drive({"open:contimp", "set:Combo1=BSE", "set:Text2=" + bse,
                     "sql:UPDATE SYSADM.PARAMETER SET OLDEXP = '25-06-2008', "
                     "NEWEXP = '28-07-2008'",
                     "click:Command2"}),
              QStringList{"MESSAGE\tTERAVOLK\tFile Successfully Imported"});
    EXPECT_EQ(exchangesWithTheJulyContract(), "BSE,MCX,NSE");
}

TEST_F(ContractImportWindowTest, EnterWalksFromTheExchangeToImport) {
    const QString bse = writeFile("bse.csv", kExpiredBse);
    EXPECT_EQ(drive({"open:contimp", "set:Combo1=BSE", "set:Text1=", "set:Text2=" + bse,
                     "key:Combo1={ENTER}010608{ENTER}{ENTER}{ENTER}", "get:Text1", "get:Text3"}),
              (QStringList{"MESSAGE\tTERAVOLK\tFile Successfully Imported",
                           "VALUE\tText1\t01-06-2008", "VALUE\tText3\t0"}));
}

TEST_F(ContractImportWindowTest, BrowseSetsTheFileBoxEvenWhenCancelled) {
    EXPECT_EQ(drive({"open:contimp", "set:Text2=/typed.txt", "answer:cancel", "click:Command1",
                     "get:Text2", "answer:file=/x/a.txt", "click:Command1", "get:Text2",
                     "set:Text2=/typed.txt", "answer:cancel", "click:Command1", "get:Text2"}),
              (QStringList{"VALUE\tText2\t", "VALUE\tText2\t/x/a.txt", "VALUE\tText2\t/x/a.txt"}));
}

TEST_F(ContractImportWindowTest, UpdateFromBackOfficeCopiesOverTheLinkInTheSettings) {
    const QString boFile = QDir(files.path()).filePath("backoffice.db");
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bo");
        c.setDatabaseName(boFile);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(
            q.exec("CREATE TABLE CUCONTRACTS (INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
                   "CONTNAME, MKTLOT, COMULTIPLIER, EXCHANGE)"));
        ASSERT_TRUE(
            q.exec("INSERT INTO CUCONTRACTS VALUES ('FUTCUR', 'GBPINR', '2030-01-29', "
                   "'FUTCURGBPINR29JAN2030', 1000, 1, 'BSE')"));
        c.close();
    }
    QSqlDatabase::removeDatabase("bo");
    install.settings().setValue("links/BOLINK", boFile);
    install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK = 'BOLINK'");
    EXPECT_EQ(drive({"open:contimp", "click:Command4",
                     "sql:SELECT CONTNAME, EXCHANGE FROM SYSADM.COCONTRACTS"}),
              (QStringList{"MESSAGE\tTERAVOLK\tContract Master Updated From Back Office",
                           "ROW\tFUTCURGBPINR29JAN2030\tBSE"}));
}

TEST_F(ContractImportWindowTest, TheMainMenuItemOpensTheWindow) {
    EXPECT_EQ(
        drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
               "state:m_contimp", "get:m_contimp", "click:m_contimp", "caption", "click:Command3"}),
        (QStringList{"STATE\tm_contimp\t1\t1", "VALUE\tm_contimp\tContract Master Import",
                     "CAPTION\tContract Master Import"}));
}

}  // namespace
}  // namespace tv
