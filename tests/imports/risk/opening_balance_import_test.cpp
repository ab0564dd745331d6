#include "opening_balance_import.h"

#include <gtest/gtest.h>

#include "drive_run.h"
#include "import_text_file.h"
#include "oracle_values.h"
#include "risk_import_fixture.h"

namespace tv {
namespace {

TEST(LeadingNumber, ReadsTheNumberAFieldBeginsWith) {
    struct Case {
        const char* field;
        double value;
    } cases[] = {
        {"1500.50", 1500.5}, {"-200", -200}, {" -2 00x", -200}, {"+7.5Dr", 7.5},
        {".5", 0.5},         {"1e3", 1000},  {"2E", 2},         {"1.2.3", 1.2},
        {"abc", 0},          {"", 0},        {"-", 0},          {"--5", 0},
        {"5-3", 5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.field), c.value) << c.field;
}

class OpeningBalanceTest : public ::testing::Test, public testing::RiskImportFixture {
  protected:
    QStringList ledger() {
        return rows(
            "SELECT PARTY_CD, EXCHANGE, WDATE, CREDIT, DEBIT, TRN_TYPE, VALUE_DATE "
            "FROM SYSADM.PARTYTRN ORDER BY rowid");
    }
    // A ledger from an earlier run, which a failed run must leave as it is.
    void earlierLedger() {
        db().exec(
            "INSERT INTO SYSADM.PARTYTRN VALUES ('OLD1', 'NSE', '2026-01-02', 10, 0, 'O', "
            "'2026-01-02')");
    }
    LedgerProgress progress() {
        LedgerProgress p;
        p.status = [this](const QString& s) { statuses << s; };
        p.count = [this](int n) { counts << n; };
        return p;
    }
    QStringList statuses;
    QList<int> counts;
};

TEST_F(OpeningBalanceTest, OrbellLinesBecomeOneRowPerNonZeroBalance) {
    earlierLedger();
    const QString path = writeFile("orbell.txt",
                                   "NSE,C001,1500.50\r\n"
                                   "MCX,C001,-200\r\n"
                                   "NSE,C002,0\r\n"
                                   "USE,C003,,ignored\r\n"
                                   "NSE,C001,100.005,x,y\r\n"
                                   " BSE,C 4,-0.5\r\n");
    EXPECT_TRUE(finimport(db(), ui, path, "05-03-2026", progress()));
    EXPECT_EQ(ledger(), (QStringList{
                            "C001|NSE|2026-03-05|1500.5|0|O|2026-03-05",
                            "C001|MCX|2026-03-05|0|200|O|2026-03-05",
                            "C001|NSE|2026-03-05|100.01|0|O|2026-03-05",
                            "C 4|BSE|2026-03-05|0|0.5|O|2026-03-05",
                        }));
    EXPECT_EQ(counts, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(statuses.first(), "Deleting Previous Financial");
    EXPECT_EQ(statuses.last(), "Importing For Client C 4");
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tMessage\tFile Successfully Updated"});
}

TEST_F(OpeningBalanceTest, DravinKeepsTheLastNonZeroLineOfAClientOnMcx) {
    const QString path = writeFile("dravin.txt",
                                   " C002 |a|b|-75|z\n"
                                   "C005|a|b|300\n"
                                   "C007|a|b|5\n"
                                   "C005|a|b|0\n"
                                   "C005||| 450.25\n"
                                   "C007|a|b|-6\n");
    EXPECT_TRUE(finimport1(db(), ui, path, "01-04-2026", progress()));
    EXPECT_EQ(ledger(), (QStringList{"C002|MCX|2026-04-01|0|75|O|2026-04-01",
                                     "C005|MCX|2026-04-01|450.25|0|O|2026-04-01",
                                     "C007|MCX|2026-04-01|0|6|O|2026-04-01"}));
    EXPECT_EQ(statuses.at(1), "Importing For Client C002");
    EXPECT_EQ(counts, (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(OpeningBalanceTest, AFailedFileLeavesTheLedgerAndNamesTheLine) {
    earlierLedger();
    struct Case {
        bool dravin;
        QByteArray content;
        const char* date;
        const char* expected;  // a part of the error
    } cases[] = {
        {false, "NSE,C001,10\nNSE C002 20\n", "05-03-2026",
         "line 2: 1 field, where at least 3 are expected"},
        {true, "C001|a|b|10\nC002|a|-5\n", "05-03-2026",
         "line 2: 3 fields, where at least 4 are expected"},
        {false, "NSE,C001,10\n", "31-02-2026", "'31-02-2026' is not a date"},
        {false, "", "05-03-2026", "is empty"},
        {false, "NSE,C001,10\nNSE,CLIENT000011,5\n", "05-03-2026",
         "line 2, field PARTY_CD: \"CLIENT000011\" is longer than the 10"},
        // A balance that is no number, or none a number can hold, is refused, not dropped.
        {false, "NSE,C001,10\nNSE,C002,NaN\n", "05-03-2026",
         "line 2, field balance: \"NaN\" is not a number"},
        {false, "NSE,C001,10\nNSE,C002,abc\n", "05-03-2026",
         "line 2, field balance: \"abc\" is not a number"},
        // Text that only begins with a number is no balance: the client is never dropped.
        {false, "NSE,C001,10\nNSE,C002,0x1A\n", "05-03-2026",
         "line 2, field balance: \"0x1A\" is not a number"},
        {false, "NSE,C001,1_000\n", "05-03-2026", "line 1, field balance: \"1_000\" is not"},
        {true, "C001|a|b|12abc\n", "05-03-2026", "line 1, field balance: \"12abc\" is not"},
        {true, "C001|a|b|1e400\n", "05-03-2026",
         "line 1, field balance: \"1e400\" is too large for a number"},
        {false, "NSE,C001,1e300\n", "05-03-2026",
         "line 1, field balance: \"1e300\" is larger than a NUMBER(18,2) column takes"},
        // NUMBER(18,2) holds it; this database keeps no figure so near.
        {true, "C001|a|b|-99999999999999.99\n", "05-03-2026",
         "line 1, field balance: \"-99999999999999.99\" cannot be kept exactly here: the nearest "
         "figure kept is -99999999999999.98"},
    };
    for (const auto& c : cases) {
        const QString path = writeFile("bad.txt", c.content);
        const bool ok = c.dravin ? finimport1(db(), ui, path, c.date, {})
                                 : finimport(db(), ui, path, c.date, {});
        EXPECT_FALSE(ok) << c.expected;
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.expected)) << shown[0].toStdString();
        if (!c.content.isEmpty() && QString(c.date) == "05-03-2026") {
            EXPECT_TRUE(shown[0].contains(path + " line ")) << shown[0].toStdString();
        }
        EXPECT_EQ(ledger(), QStringList{"OLD1|NSE|2026-01-02|10|0|O|2026-01-02"});
    }
}

TEST_F(OpeningBalanceTest, ProceedChecksDateAndFileUnlessTheBackOfficeIsChosen) {
    earlierLedger();
    const QString path = writeFile("orbell.txt", "NSE,C001,5\n");
    OpeningBalanceRequest r;
    r.dateText = "  ";
    r.fileName = path;
    EXPECT_FALSE(RunOpeningBalanceImport(db(), ui, r, {}));
    r.dateText = "05-03-2026";
    r.fileName = " ";
    EXPECT_FALSE(RunOpeningBalanceImport(db(), ui, r, {}));
    r.fileName = path + ".none";
    EXPECT_FALSE(RunOpeningBalanceImport(db(), ui, r, {}));
    // The back office is chosen but no link is set: neither box is looked at.
    r.backOfficeLink = true;
    r.dateText.clear();
    r.fileName.clear();
    EXPECT_FALSE(RunOpeningBalanceImport(db(), ui, r, {}));
    const QStringList shown = ui.takeEvents();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"MESSAGE\tValidate\tPlease Specify Date",
                                            "MESSAGE\tValidate\tFile Name Can't Blank",
                                            "MESSAGE\tValidate\tFile Doesn't Exist: " + path +
                                                ".none does not exist"}));
    EXPECT_TRUE(shown[3].startsWith("MESSAGE\tError\tThe database link"));
    EXPECT_EQ(ledger().size(), 1);
}

class BackOfficePullTest : public OpeningBalanceTest {
  protected:
    BackOfficePullTest() {
        makeLink("BOLINK",
                 {"CREATE TABLE BO:partytrn (EXCHANGE VARCHAR2(10), PARTY_CD VARCHAR2(10), "
                  "CREDIT NUMBER, DEBIT NUMBER, WDATE DATE, SCRIPCD VARCHAR2(10))",
                  "CREATE TABLE BO:CUPARTYMST (PAR_CODE VARCHAR2(10), GROUPCODE VARCHAR2(40))",
                  "CREATE TABLE BO:partymst (PAR_CODE VARCHAR2(10), GROUPCODE VARCHAR2(40))",
                  "INSERT INTO BO:CUPARTYMST VALUES ('A1', 'Sundry Debtors/Creditors'), "
                  "('A2', 'Sundry Debtors/Creditors'), ('A3', 'Sundry Debtors/Creditors'), "
                  "('X9', 'Brokers')",
                  "INSERT INTO BO:partymst VALUES ('A1', 'Brokers'), "
                  "('X9', 'Sundry Debtors/Creditors')",
                  // A1: 1000 + 0.1 + 0.2 - 0.3 on NSE, a later posting that does not count,
                  // a margin posting, and an MCXSE balance.
                  "INSERT INTO BO:partytrn VALUES ('NSE', 'A1', 1000, NULL, '2026-03-01', NULL), "
                  "('NSE', 'A1', 0.1, 0, '2026-03-02', 'X'), ('NSE', 'A1', 0.2, 0, '2026-03-02', "
                  "NULL), ('NSE', 'A1', 0, 0.3, '2026-03-02', NULL), "
                  "('NSE', 'A1', 500, 0, '2026-03-06', NULL), "
                  "('NSE', 'A1', 0, 400, '2026-03-04', 'CDSMAR'), "
                  "('MCXSE', 'A1', 0, 250, '2026-03-04', NULL)",
                  // A2 nets to nothing; A3 has no code; X9 is no client in CUPARTYMST.
                  "INSERT INTO BO:partytrn VALUES ('NSE', 'A2', 100, 0, '2026-03-01', NULL), "
                  "('NSE', 'A2', 0, 100, '2026-03-02', NULL), "
                  "('NSE', NULL, 70, 0, '2026-03-02', NULL), "
                  "('USE', 'X9', 80, 0, '2026-03-02', 'CDSMarg')"});
        // A back office without the ledger's tables.
        makeLink("EMPTYBO", {"CREATE TABLE BO:x (a NUMBER)"});
        earlierLedger();
    }
    QStringList pull(BalanceFileFormat master, bool includeMargin) {
        EXPECT_TRUE(depositupd(db(), ui, "bolink", "SYSADM", master, includeMargin,
                               QDate(2026, 3, 5), progress()));
        return rows(
            "SELECT PARTY_CD, EXCHANGE, WDATE, CREDIT, DEBIT, VALUE_DATE "
            "FROM SYSADM.PARTYTRN ORDER BY PARTY_CD, EXCHANGE");
    }
};

TEST_F(BackOfficePullTest, BalancesOfClientsUpToTheWorkingDate) {
    EXPECT_EQ(
        pull(BalanceFileFormat::Orbell, true),
        (QStringList{"A1|MCX|2026-03-05|0|250|2026-03-05", "A1|NSE|2026-03-05|600|0|2026-03-05"}));
    EXPECT_EQ(
        pull(BalanceFileFormat::Orbell, false),
        (QStringList{"A1|MCX|2026-03-05|0|250|2026-03-05", "A1|NSE|2026-03-05|1000|0|2026-03-05"}));
    // A Dravin back office's client master is partymst.
    EXPECT_EQ(pull(BalanceFileFormat::Dravin, false), QStringList{});
    EXPECT_EQ(pull(BalanceFileFormat::Dravin, true),
              QStringList{"X9|USE|2026-03-05|80|0|2026-03-05"});
    EXPECT_EQ(ui.messages().size(), 4);
}

TEST_F(BackOfficePullTest, AnUnreachableLinkLeavesTheLedger) {
    // The last one fails inside the run, after the ledger was emptied.
    for (const char* link : {"NOLINK", "", "bad link", "EMPTYBO"}) {
        EXPECT_FALSE(depositupd(db(), ui, link, "SYSADM", BalanceFileFormat::Orbell, true,
                                QDate(2026, 3, 5), {}));
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
    }
    EXPECT_EQ(ledger(), QStringList{"OLD1|NSE|2026-01-02|10|0|O|2026-01-02"});
}

// The back office's ledger and client master are read as a file is before anything is compared
// or summed: a date that is no date is refused naming the link, the table, the row and the
// column; a blank around a client's code, an exchange, a scrip code or an account group is
// trimmed as a file's key is; and each amount is the figure written, to the last digit.
TEST_F(OpeningBalanceTest, TheBackOfficeIsReadAsFieldsBeforeItIsComparedOrSummed) {
    const QString partytrn =
        "CREATE TABLE partytrn (EXCHANGE TEXT, PARTY_CD TEXT, CREDIT NUMBER, DEBIT NUMBER, "
        "WDATE DATE, SCRIPCD TEXT)";
    const QStringList clients = {"CREATE TABLE CUPARTYMST (PAR_CODE TEXT, GROUPCODE TEXT)",
                                 "INSERT INTO CUPARTYMST VALUES ('A1', 'Sundry "
                                 "Debtors/Creditors'), ('B1', 'Sundry Debtors/Creditors'), ('B2', "
                                 "'Sundry Debtors/Creditors'), ('B3', 'Sundry Debtors/Creditors')"};
    const struct Case {
        const char* name;
        QStringList backOffice;  // made besides the client master above
        QStringList expected;    // the ledger after: client, exchange, credit, debit
        const char* refusal;     // the error's part, where the pull is refused
    } cases[] = {
        {"a future debit's date written dd-mm-yyyy, and today's written with a time",
         {partytrn,
          "INSERT INTO partytrn VALUES ('NSE', 'A1', 100, 0, '2026-03-01', NULL), "
          "('NSE', 'A1', 0, 40, '06-01-2099', NULL), ('NSE', 'A1', 0, 1, "
          "'05-03-2026 00:00:00', NULL)"},
         {"A1|NSE|99|0"},
         nullptr},
        {"a date that is no date",
         {partytrn,
          "INSERT INTO partytrn VALUES ('NSE', 'A1', 100, 0, '2026-03-01', NULL), "
          "('NSE', 'A1', 0, 40, '2026-02-30', NULL)"},
         {},
         "the back office of link L2, table SYSADM.PARTYTRN row 2, field WDATE: \"2026-02-30\" "
         "is not a date"},
        {"codes with blanks around them",
         {partytrn,
          "INSERT INTO partytrn VALUES ('NSE ', ' A1', 100, 0, '2026-03-01', NULL), "
          "('NSE', 'A1 ', 50, NULL, '2026-03-02', NULL), (' MCXSE', 'A1', 0, 20, '2026-03-02', "
          "NULL), ('NSE', 'A1', 0, 30, '2026-03-02', 'CDSMAR '), ('USE', 'B1' || char(160), 5, "
          "0, '2026-03-02', NULL)",
          "UPDATE CUPARTYMST SET PAR_CODE = ' B1', GROUPCODE = 'Sundry Debtors/Creditors ' "
          "WHERE PAR_CODE = 'B1'"},
         {"A1|MCX|0|20", "A1|NSE|150|0", "B1|USE|5|0"},
         nullptr},
        {"a ledger that nets to nothing in decimals",
         {partytrn,
          "INSERT INTO partytrn VALUES ('NSE', 'A1', 0.1, 0, '2026-03-01', NULL), "
          "('NSE', 'A1', 0.2, 0, '2026-03-01', NULL), ('NSE', 'A1', 0, 0.3, "
          "'2026-03-01', NULL)"},
         {},
         nullptr},
        {"amounts of sixteen digits and past 2^53",
         {partytrn,
          "INSERT INTO partytrn VALUES ('NSE', 'B1', 1234567890123456, 0, '2026-03-01', "
          "NULL), ('NSE', 'B2', '12345678901234.56', 0, '2026-03-01', NULL), ('NSE', "
          "'B3', 9007199254740993, 0, '2026-03-01', NULL)"},
         {"B1|NSE|1234567890123456|0", "B2|NSE|12345678901234.56|0", "B3|NSE|9007199254740993|0"},
         nullptr},
        // A balance is the exact sum of its rows, or refused naming it: never its neighbour.
        {"credits of sixteen digits that sum to a figure kept",
         {partytrn,
          "INSERT INTO partytrn VALUES ('NSE', 'A1', 33333333333333.33, 0, '2026-03-01', NULL), "
          "('NSE', 'A1', 33333333333333.33, 0, '2026-03-02', NULL)"},
         {"A1|NSE|66666666666666.66|0"},
         nullptr},
        {"credits of sixteen digits that sum to a figure no double keeps",
         {partytrn,
          "INSERT INTO partytrn VALUES ('NSE', 'A1', 33333333333333.33, 0, '2026-03-01', NULL), "
          "('NSE', 'A1', 33333333333333.33, 0, '2026-03-02', NULL), ('NSE', 'A1', "
          "33333333333333.33, 0, '2026-03-03', NULL)"},
         {},
         "SUM(NVL(T.CREDIT, 0) - NVL(T.DEBIT, 0)) comes to 99999999999999.99, which cannot be "
         "kept exactly here"},
        // The master joined by the client holds it once: a second row would double its balance.
        {"a client the master lists twice",
         {partytrn, "INSERT INTO partytrn VALUES ('NSE', 'A1', 1000.25, 0, '2026-03-01', NULL)",
          "INSERT INTO CUPARTYMST VALUES ('A1 ', 'Sundry Debtors/Creditors')"},
         {},
         "the back office of link L8, table SYSADM.CUPARTYMST, rows 1 and 5: both give PAR_CODE "
         "\"A1\", which the table gives once."},
    };
    int n = 0;
    for (const Case& c : cases) {
        makeRawLink(QString("L%1").arg(++n), clients + c.backOffice);
    }
    earlierLedger();
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool pulled = depositupd(db(), ui, QString("L%1").arg(++n), "SYSADM",
                                       BalanceFileFormat::Orbell, false, QDate(2026, 3, 5), {});
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1);
        if (c.refusal) {
            EXPECT_FALSE(pulled);
            EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(c.refusal)) << shown[0].toStdString();
            EXPECT_EQ(ledger(), QStringList{"OLD1|NSE|2026-01-02|10|0|O|2026-01-02"});
            continue;
        }
        EXPECT_TRUE(pulled) << shown[0].toStdString();
        EXPECT_EQ(rows("SELECT PARTY_CD, EXCHANGE, CREDIT, DEBIT FROM SYSADM.PARTYTRN ORDER BY "
                       "PARTY_CD, EXCHANGE"),
                  c.expected);
        db().exec("DELETE FROM SYSADM.PARTYTRN");
        earlierLedger();
    }
}

TEST_F(BackOfficePullTest, TheWindowRunsTheChosenSource) {
    startupChecks();
    const QString dravin = writeFile("dravin.txt", "D1|a|b|-12.5\n");
    const QString today = isoDateText(QDate::currentDate());
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"sql:UPDATE SYSADM.PARAMETER SET CURR_LINK = 'BOLINK'", "call:LoadSettings", "open:finImp",
         "caption", "get:Option2", "get:Check2",
         // The back office: the boxes are not looked at; the rows carry the working date.
         "set:Text1=", "set:Check1=1", "click:Command1", "get:impno", "get:status",
         "sql:SELECT PARTY_CD, EXCHANGE, CREDIT, DEBIT, WDATE FROM SYSADM.PARTYTRN "
         "ORDER BY 1, 2",
         // A Dravin file through the menu's Proceed.
         "set:Check1=0", "set:Option1=1", "set:Text1=05-03-2026", "set:Text2=" + dravin,
         "click:m_proceed", "get:impno", "sql:SELECT * FROM SYSADM.PARTYTRN", "click:Command2"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines.mid(1),
              (QStringList{"CAPTION\tFinancial Balance Opening File Import", "VALUE\tOption2\t1",
                           "VALUE\tCheck2\t1", "MESSAGE\tMessage\tFile Successfully Updated",
                           "VALUE\timpno\t2", "VALUE\tstatus\tImporting For Client A1",
                           "ROW\tA1\tMCX\t0\t250\t" + today, "ROW\tA1\tNSE\t1100\t0\t" + today,
                           "MESSAGE\tMessage\tFile Successfully Updated", "VALUE\timpno\t1",
                           "ROW\tD1\tMCX\t2026-03-05\t0\t12.5\tO\t2026-03-05"}))
        << r.lines.join('\n').toStdString();
}

}  // namespace
}  // namespace tv
