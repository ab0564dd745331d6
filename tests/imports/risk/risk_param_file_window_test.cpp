// The Files Import window driven end to end through teravolk-drive.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

// Builds the sixteen-value risk array a future needs, values 1 through 16, as one ra element.
QString riskArray() {
    QString s;
    for (int i = 1; i <= 16; ++i) s += QString("<a>%1</a>").arg(i);
    return "<ra>" + s + "</ra>";
}

// One exchange's file: one future, so two rows.
QString spanFile(const QString& exch) {
    // The exchange code appears both as the exchange's exch and as the undPf's exch, so one
    // builder gives a file for any exchange.
    return "<spanFile><pointInTime><clearingOrg><exchange><exch>" + exch +
           "</exch><futPf><undPf><exch>" + exch +
           "</exch><pfCode>USDINR</pfCode></undPf><fut><p>83.5</p><setlDate>2026-12-29</setlDate>" +
           riskArray() + "</fut></futPf></exchange></clearingOrg></pointInTime></spanFile>";
}

class RiskParamFileWindowTest : public ::testing::Test {
  protected:
    RiskParamFileWindowTest() {
        // Every test starts with one commodity expiry of 2024-01-31, so one shift reads 2024-01-30
        // and a second would read 2024-01-29.
        install.db().exec(
            "INSERT INTO SYSADM.REPCAT$_PARAM_FILE (SYMBOL, EXPDATE) VALUES ('X', '2024-01-31')");
    }

    // Writes the text as UTF-8 into the install's root, replacing any file of that name, and
    // returns the full path for the drive steps.
    QString write(const QString& name, const QString& text) {
        const QString path = QDir(install.root()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }

    // A nonzero exit fails the test and prints every output line, but the lines are still returned
    // for the caller's own checks.
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }

    // The table holds only the constructor's row here, so the scalar is that row's date.
    QVariant commodityExpiry() {
        return install.db().scalar("SELECT EXPDATE FROM SYSADM.REPCAT$_PARAM_FILE");
    }

    testing::TempInstall install;
};

TEST_F(RiskParamFileWindowTest, OpensFromTheProcessMenu) {
    // Only the caption, get and state steps add output, so five lines come back in step order.
    EXPECT_EQ(drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
                     "click:m_riskparam", "caption", "get:Label2", "get:Label9", "get:Label8",
                     "click:Command2", "state:FrmRiskParamFile"}),
              (QStringList{"CAPTION\tFiles Import", "VALUE\tLabel2\tNSE Risk Parameter File",
                           "VALUE\tLabel9\tUSE Risk Parameter File ",
                           "VALUE\tLabel8\tMCX MG13 File", "STATE\tFrmRiskParamFile\t0\t1"}));
}

// Exit of the main window while a long SPAN file is read and stored: the program ends at the
// import's next batch, and the exchange keeps its rows.
TEST_F(RiskParamFileWindowTest, ExitDuringALongImportEndsTheProgramAndKeepsTheRows) {
    // The one row that must remain: no row of the interrupted import is kept, and the old row is
    // not deleted.
    install.db().exec("INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL) VALUES "
                      "('NSE', 'KEPT')");
    // Splits the one-future file around its fut element, so the long file can be written as head,
    // many futures, tail.
    const QStringList outer = spanFile("NSE").split(QRegularExpression("<fut>.*</fut>"));
    const QString path = QDir(install.root()).filePath("long.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(outer[0].toUtf8());
    const QByteArray fut = "<fut><p>83.5</p><setlDate>2026-12-29</setlDate>" +
                           riskArray().toUtf8() + "</fut>\n";
    // At two rows per future this is 400,000 rows, long enough for the scheduled exit click to
    // land while the import runs.
    for (int i = 0; i < 200000; ++i) f.write(fut);
    f.write(outer[1].toUtf8());
    f.close();
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
         "open:FrmRiskParamFile", "set:TxtFileName=" + path, "later:300=click:Main.m_exit",
         "click:CmdImport"});
    EXPECT_EQ(r.exitCode, 0);
    // The last line is END with the exit item's caption, showing the program ended through that
    // item.
    EXPECT_EQ(r.lines.value(r.lines.size() - 1), "END\t&Exit") << r.lines.join('\n').toStdString();
    EXPECT_EQ(testing::QueryRows(install.db(), "SELECT SYMBOL FROM SYSTEM.CUREPCAT$_PARAM_FILE"),
              QStringList{"KEPT"});
}

TEST_F(RiskParamFileWindowTest, EachRowImportsItsExchangeAndCounts) {
    const QString nse = write("nse.xml", spanFile("NSE"));
    const QString use = write("use.xml", spanFile("USE"));
    // NSE is imported through CmdImport and USE through a direct call of RISKPARAM_USE; each
    // success adds one message, the call adds an empty RESULT, and both files store two rows.
    EXPECT_EQ(
        drive({"open:FrmRiskParamFile", "set:TxtFileName=" + nse, "click:CmdImport",
               "set:Text6=" + use, "call:RISKPARAM_USE", "get:Label4", "get:Label11", "get:Label1",
               "sql:SELECT EXCHANGE, COUNT(*) FROM SYSTEM.CUREPCAT$_PARAM_FILE GROUP BY "
               "EXCHANGE ORDER BY 1"}),
        (QStringList{"MESSAGE\tMessage\tRisk Parameter File Successfully Imported",
                     "MESSAGE\tMessage\tRisk Parameter File Successfully Imported", "RESULT\t",
                     "VALUE\tLabel4\t2", "VALUE\tLabel11\t2", "VALUE\tLabel1\t", "ROW\tNSE\t2",
                     "ROW\tUSE\t2"}));
}

TEST_F(RiskParamFileWindowTest, BseImportShiftsCommodityExpiriesOnlyWhenItSucceeds) {
    const QString bse = write("bse.xml", spanFile("BSE"));
    const QString bad = write("bad.xml", "<spanFile><pointInTime>");
    // Clicks Command11 three times: with Text7 empty, with the cut-short file, then with the BSE
    // file.
    const QStringList lines =
        drive({"open:FrmRiskParamFile", "click:Command11", "set:Text7=" + bad, "click:Command11",
               "set:Text7=" + bse, "click:Command11", "get:Label12"});
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "MESSAGE\tValidate\tFile Name is Missing!");
    // Only the prefix is checked, since the reader's own wording follows the line number.
    EXPECT_TRUE(lines[1].startsWith("MESSAGE\tError\t" + bad + ", line 1: "))
        << lines[1].toStdString();
    EXPECT_EQ(lines.mid(2),
              (QStringList{"MESSAGE\tMessage\tRisk Parameter File Successfully Imported",
                           "MESSAGE\tValidate\tFile Successfully Imported ", "VALUE\tLabel12\t2"}));
    // The date moved back exactly once: the empty path and the refused file did not shift it, the
    // successful import did.
    EXPECT_EQ(commodityExpiry(), "2024-01-30");
}

TEST_F(RiskParamFileWindowTest, BrowseSharesOneDialogAcrossTheRows) {
    // After Command9's dialog is cancelled, Text6 still holds the path picked through Command1,
    // while Text3 stays empty.
    EXPECT_EQ(
        drive({"open:FrmRiskParamFile", "answer:file=/x/nse.xml", "click:Command1", "answer:cancel",
               "click:Command9", "get:TxtFileName", "get:Text6", "get:Text3"}),
        (QStringList{"FILE\t", "FILE\t", "VALUE\tTxtFileName\t/x/nse.xml",
                     "VALUE\tText6\t/x/nse.xml", "VALUE\tText3\t"}));
}

}  // namespace
}  // namespace tv
