#include "terminal_id_import.h"

#include <gtest/gtest.h>

#include "drive_run.h"
#include "risk_import_fixture.h"

namespace tv {
namespace {

class TerminalIdImportTest : public ::testing::Test, public testing::RiskImportFixture {
  protected:
    TerminalIdImportTest() {
        const QString table =
            "(BRANCHCODE VARCHAR2(20), CLIENTID VARCHAR2(15), RECORDTYPE VARCHAR2(1), STATION "
            "VARCHAR2(3), PROCLIENT VARCHAR2(15), EXCHANGE VARCHAR2(10), CTCLID VARCHAR2(16))";
        makeLink("CURLINK",
                 {"CREATE TABLE BO:CUBRANCHFILE " + table,
                  "INSERT INTO BO:CUBRANCHFILE VALUES ('U14CHARSUSERID', 'C1', NULL, "
                  "'1', 'P1', 'NSE', '111'), ('U2', 'C2', 'A', '2', 'P2', 'MCX', '222')"});
        makeLink("PROLINK", {"CREATE TABLE BO:COBRANCHFILE " + table,
                             "INSERT INTO BO:COBRANCHFILE VALUES ('PU1', 'PC1', 'V', '9', 'PP1', "
                             "'USE', '333')"});
        makeLink("WIDELINK", {"CREATE TABLE BO:CUBRANCHFILE " + table,
                              "INSERT INTO BO:CUBRANCHFILE VALUES ('U1', 'C1', NULL, '1234', "
                              "'P1', 'NSE', '1')"});
        // One user id on one exchange twice, once with blanks around it; and a C1 control
        // after an exchange, which is no blank.
        makeRawLink("TWICELINK", {"CREATE TABLE CUBRANCHFILE " + table,
                                  "INSERT INTO CUBRANCHFILE VALUES ('U1', 'C1', 'A', '1', 'P1', "
                                  "'NSE', '1'), ('U1', 'C1', 'A', '1', 'P1', 'MCX', '1'), "
                                  "(' U1', 'C2', 'A', '1', 'P1', 'NSE', '1')"});
        makeRawLink("NELLINK", {"CREATE TABLE CUBRANCHFILE " + table,
                                "INSERT INTO CUBRANCHFILE VALUES ('U1', 'C1', 'A', '1', 'P1', "
                                "'NSE' || char(133), '1')"});
        makeRawLink("BLANKLINK", {"CREATE TABLE CUBRANCHFILE " + table,
                                  "INSERT INTO CUBRANCHFILE VALUES (' U3 ', 'C3', 'A', '1', "
                                  "'P3', 'NSE' || char(160), '3')"});
        db().exec(
            "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, CLIENTID) VALUES "
            "('NSE', 'OLD', 'OLDC')");
    }
    QStringList map() {
        return rows(
            "SELECT EXCHANGE, BRANCHCODE, CLIENTID, RECORDTYPE, STATION, PROCLIENT, "
            "CTCLID FROM SYSADM.COBRANCHFILE ORDER BY rowid");
    }
    const QStringList oldMap{"NSE|OLD|OLDC|NULL|NULL|NULL|NULL"};
};

TEST_F(TerminalIdImportTest, EachLineIsOneRowOfItsSixFieldsTrimmed) {
    const QString path = writeFile("userid.txt",
                                   "NSE,T01,C001,B,1,P01,ignored\r\n"
                                   "MCX, T02,C002,,2 ,P02\r\n");
    QList<int> counts;
    EXPECT_TRUE(RunTerminalIdFileImport(db(), ui, path, [&](int n) { counts << n; }));
    // Every field is stored without the blanks around it, as its reader reads it.
    EXPECT_EQ(map(), (QStringList{"NSE|T01|C001|B|1|P01|NULL", "MCX|T02|C002|NULL|2|P02|NULL"}));
    EXPECT_EQ(counts, (QList<int>{1, 2}));
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tMessage\tFile Successfully Imported"});
}

// A client code is stored as its file writes it, whether the file is UTF-8 or the exchanges'
// Windows-1252; a UTF-8 file with a line of another code page is refused at that line.
TEST_F(TerminalIdImportTest, TextIsReadAsItsFileIsWritten) {
    const QString client = QString::fromUtf8("Zo\xc3\xa9\xe2\x82\xac");
    for (const QByteArray& content : {QByteArray("NSE,T01,Zo\xc3\xa9\xe2\x82\xac,B,1,P01\n"),
                                      QByteArray("NSE,T01,Zo\xe9\x80,B,1,P01\n")}) {
        EXPECT_TRUE(RunTerminalIdFileImport(db(), ui, writeFile("userid.txt", content)));
        EXPECT_EQ(map(), QStringList{"NSE|T01|" + client + "|B|1|P01|NULL"});
        ui.takeEvents();
    }
    EXPECT_FALSE(RunTerminalIdFileImport(
        db(), ui, writeFile("userid.txt", "NSE,T01,Zo\xc3\xa9,B,1,P01\nNSE,T02,Zo\xe9,B,1,P01\n")));
    const QStringList shown = ui.takeEvents();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("line 2: the line is not UTF-8")) << shown[0].toStdString();
    EXPECT_EQ(map(), QStringList{"NSE|T01|" + client + "|B|1|P01|NULL"});
}

TEST_F(TerminalIdImportTest, ABadFileKeepsTheOldMap) {
    struct Case {
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"NSE,T01,C001,B,1,P01\nNSE,T02,C002,B,1\n",
         "line 2: 5 fields, where at least 6 are expected"},
        {"NSE,T01,C001,B,1234,P01\n",
         "line 1, field STATION: \"1234\" is longer than the 3 characters of STATION"},
        // The user id is what the map is searched by.
        {"NSE,T01,C001,B,1,P01\nNSE, ,C002,B,1,P02\n", "line 2, field BRANCHCODE: \" \" is empty"},
        {"", "is empty"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(RunTerminalIdFileImport(db(), ui, writeFile("bad.txt", c.content)));
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.expected)) << shown[0].toStdString();
        EXPECT_EQ(map(), oldMap);
    }
    const QString none = writeFile("x", "") + ".none";
    for (const QString& path : {QString(), none, install.root()}) {
        EXPECT_FALSE(RunTerminalIdFileImport(db(), ui, path));
        const QString why = path.isEmpty() ? QString()
                            : path == none ? ": " + none + " does not exist"
                                           : ": " + path + " is a directory, not a file";
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tValidate\tInvalid File" + why});
    }
    EXPECT_EQ(map(), oldMap);
}

TEST_F(TerminalIdImportTest, TheCopyReadsTheBackOfficeTheCheckBoxChooses) {
    EXPECT_TRUE(RunTerminalIdCopy(db(), ui, false, "curlink", "PROLINK"));
    // Every exchange, CTCLID filled, and the user id as long as the back office has it.
    EXPECT_EQ(map(), (QStringList{"NSE|U14CHARSUSERID|C1|NULL|1|P1|111", "MCX|U2|C2|A|2|P2|222"}));
    EXPECT_TRUE(RunTerminalIdCopy(db(), ui, true, "curlink", "PROLINK"));
    EXPECT_EQ(map(), QStringList{"USE|PU1|PC1|V|9|PP1|333"});
    // The exchange and the user id the map is searched by are trimmed, as a file's are.
    EXPECT_TRUE(RunTerminalIdCopy(db(), ui, false, "BLANKLINK", ""));
    EXPECT_EQ(map(), QStringList{"NSE|U3|C3|A|1|P3|3"});
    EXPECT_EQ(ui.takeEvents(),
              QStringList(3, "MESSAGE\tTERAVOLK\t Userid Details Updated From Back Office "));
}

TEST_F(TerminalIdImportTest, AFailedCopyKeepsTheOldMap) {
    const struct {
        bool pro;
        const char* currLink;
        const char* proLink;
        const char* refusal = "";
    } cases[] = {
        {false, "", "PROLINK"},        // no link set
        {false, "NOLINK", "PROLINK"},  // a link the installation does not know
        {true, "CURLINK", "CURLINK"},  // the Pro map is not in that back office
        {false, "WIDELINK", ""},       // a station too wide for the map
        {false, "TWICELINK", "",
         "the back office of link TWICELINK, table SYSADM.CUBRANCHFILE, rows 1 and 3: both give "
         "EXCHANGE \"NSE\", BRANCHCODE \"U1\", which the table gives once."},
        {false, "NELLINK", "",
         "the back office of link NELLINK, table SYSADM.CUBRANCHFILE row 1, field EXCHANGE: "},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(RunTerminalIdCopy(db(), ui, c.pro, c.currLink, c.proLink));
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.refusal)) << shown[0].toStdString();
        EXPECT_EQ(map(), oldMap) << c.currLink;
    }
}

TEST_F(TerminalIdImportTest, TheWindowImportsAndCopies) {
    startupChecks();
    const QString path = writeFile("userid.txt", "NSE,T01,C001,B,1,P01\nBSE,T02,C002,,,\n");
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"sql:UPDATE SYSADM.PARAMETER SET CURR_LINK = 'CURLINK', PRO_CURR_LINK = 'PROLINK'",
         "call:LoadSettings", "open:frmbrimp", "caption", "set:Text1=" + path, "click:Command2",
         "get:recimp", "sql:SELECT COUNT(*) FROM SYSADM.COBRANCHFILE", "set:Check1=1",
         "click:Command4", "get:recimp",
         "sql:SELECT EXCHANGE, BRANCHCODE, CTCLID FROM SYSADM.COBRANCHFILE", "click:Command3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines.mid(1),
              (QStringList{"CAPTION\tBranch File Import",
                           "MESSAGE\tMessage\tFile Successfully Imported", "VALUE\trecimp\t2",
                           "ROW\t2", "MESSAGE\tTERAVOLK\t Userid Details Updated From Back Office ",
                           "VALUE\trecimp\t2", "ROW\tUSE\tPU1\t333"}))
        << r.lines.join('\n').toStdString();
}

}  // namespace
}  // namespace tv
