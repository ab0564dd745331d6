#include "client_master.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "db_helpers.h"
#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

ClientFields complete() {
    ClientFields f;
    f.code = "C001";
    f.name = "ASHA TRADERS";
    f.branch = "HO";
    f.smsEnable = "N";
    return f;
}

TEST(CheckClient, TheFirstFailingCheckNamesItsBox) {
    struct Case {
        std::function<void(ClientFields&)> change;
        const char* message;  // nullptr: passes
        const char* box;
    };
    const QList<Case> cases = {
        {[](ClientFields&) {}, nullptr, nullptr},
        {[](ClientFields& f) { f.code.clear(), f.name.clear(); }, "Code is Missing", "Text1"},
        {[](ClientFields& f) { f.name.clear(), f.branch.clear(); }, "Client Name is Missing",
         "Text2"},
        {[](ClientFields& f) { f.branch.clear(); }, "Branch is Missing", "Text3"},
        // Blanks count as content.
        {[](ClientFields& f) { f.branch = " "; }, nullptr, nullptr},
        {[](ClientFields& f) { f.limitPer = "abc"; }, "Margin Exceed Limit must be Numeric",
         "Text8"},
        {[](ClientFields& f) { f.limitPer = "12abc"; }, "Margin Exceed Limit must be Numeric",
         "Text8"},
        {[](ClientFields& f) { f.limitPer = " 12.5 "; }, nullptr, nullptr},
        {[](ClientFields& f) { f.expoPer = "x"; }, "Exposure Margin % must be Numeric", "Text9"},
        // The charge boxes are not checked.
        {[](ClientFields& f) { f.nseChrg = "abc"; }, nullptr, nullptr},
    };
    for (int i = 0; i < cases.size(); ++i) {
        ClientFields f = complete();
        cases[i].change(f);
        const auto failed = CheckClient(f);
        if (!cases[i].message) {
            EXPECT_FALSE(failed.has_value()) << i;
            continue;
        }
        ASSERT_TRUE(failed.has_value()) << i;
        EXPECT_EQ(failed->message, cases[i].message);
        EXPECT_EQ(failed->box, cases[i].box);
    }
}

class ClientMasterTest : public ::testing::Test {
  protected:
    ClientMasterTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    }

    void addClient(const QString& code, const QString& name, const QVariant& branch = {},
                   const QVariant& group = {}, const QVariant& mobile = {}) {
        install.db().exec(
            "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT, MOBILENOS) "
            "VALUES (?, ?, ?, ?, ?)",
            {code, name, branch, group, mobile});
    }

    QStringList rows(const QString& sql) {
        Rows q = install.db().query(sql);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString() << "\n"
                                 << r.lines.join('\n').toStdString();
        return r.lines;
    }

    // A back-office database behind a link: one table and its rows.
    void makeLink(const QString& link, const QString& table, const QString& columns,
                  const QList<QVariantList>& rows) {
        const QString file = QDir(install.root()).filePath(link.toLower() + ".db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "link-" + link);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QString("CREATE TABLE %1 (%2)").arg(table, columns)));
            for (const QVariantList& row : rows) {
                q.prepare(QString("INSERT INTO %1 VALUES (%2)")
                              .arg(table, QStringList(row.size(), "?").join(',')));
                for (const QVariant& v : row) q.addBindValue(v);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase("link-" + link);
        install.settings().setValue("links/" + link, file);
    }

    testing::TempInstall install;
};

TEST_F(ClientMasterTest, SaveStoresTheBoxesAndAddsOrUpdatesTheCode) {
    ClientFields f = complete();
    f.code = "c001";
    f.group = "";
    f.limitPer = "12.345";
    f.expoPer = "";
    f.nseChrg = "abc";
    f.mcxChrg = "25xyz";
    f.nseOptChrg = "-1.5";
    f.smsEnable = "Y";
    SaveClient(install.db(), f);
    const QString columns =
        "SELECT PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT, GROUPLEVEL1, GROUPCODE, LIMIT_PER, "
        "EXPOMGN_PER, NSE_CHRG, MCX_CHRG, NSE_CHRG_OPT, USE_CHRG, SMS_ENABLE FROM "
        "SYSADM.PARTYMST";
    EXPECT_EQ(rows(columns), QStringList{"C001|ASHA TRADERS|HO||Sundry Debtors/Creditors|Sundry "
                                         "Debtors/Creditors|12.35||0|25|-1.5||Y"});
    f.name = "ASHA TRADING";
    f.limitPer = "";
    SaveClient(install.db(), f);
    EXPECT_EQ(rows("SELECT PAR_CODE, PAR_NAME, LIMIT_PER FROM SYSADM.PARTYMST"),
              QStringList{"C001|ASHA TRADING|"});

    const auto back = LookupClient(install.db(), "C001");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, "ASHA TRADING");
    EXPECT_EQ(back->mcxChrg, "25");
    EXPECT_EQ(back->nseOptChrg, "-1.5");
    EXPECT_EQ(back->smsEnable, "Y");
    EXPECT_FALSE(LookupClient(install.db(), "c001").has_value());
}

TEST_F(ClientMasterTest, ValuesThatDoNotFitAreRefusedAndNothingIsWritten) {
    struct Case {
        std::function<void(ClientFields&)> change;
        const char* error;
    };
    const QList<Case> cases = {
        {[](ClientFields& f) { f.code = "ABCDEFGHIJK"; }, "(actual: 11, maximum: 10)"},
        {[](ClientFields& f) { f.nseChrg = "1000000000000"; }, "NSE_CHRG"},
    };
    for (const Case& c : cases) {
        ClientFields f = complete();
        c.change(f);
        try {
            SaveClient(install.db(), f);
            ADD_FAILURE() << c.error;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(c.error)) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(rows("SELECT PAR_CODE FROM SYSADM.PARTYMST").isEmpty());
}

TEST_F(ClientMasterTest, LookupAndSaveThroughTheWindow) {
    install.db().exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT, EMAILNO, "
        "MOBILENOS, LIMIT_PER, EXPOMGN_PER, NSE_CHRG, SMS_ENABLE) VALUES ('C001', 'Asha', 'HO', "
        "'G1', 'a@x.in', '9800000001', 50, 0.25, 100, NULL)");
    const QStringList lines =
        drive({"open:ClientMaster", "caption", "get:Combo2", "key:Text1={TAB}", "get:Text2",
               "key:Text1=c001{TAB}", "get:Text1", "get:Text2", "get:Text3", "get:Text6",
               "get:Text8", "get:Text9", "get:Text10", "get:Text11", "get:Combo2",
               // A code without a row clears the boxes: nothing of C001 is carried over (mend).
               "set:Text1=", "key:Text1=c002{TAB}", "get:Text1", "get:Text2", "get:Text6",
               "get:Text8", "get:Text10", "get:Combo2",
               // Save checks, then a save.
               "click:Command1", "focus", "set:Text2=Bina", "set:Text3=BR1", "set:Text8=abc",
               "click:Command1", "focus", "set:Text8=10", "set:Text9=5", "set:Text10=12x",
               "set:Combo2=Y", "click:Command1", "get:Text1", "get:Text2", "get:Text8", "get:Text9",
               "get:Text10", "get:Combo2", "click:Command3", "key:Text7={ESC}"});
    EXPECT_EQ(lines, (QStringList{"CAPTION\tClient Master",
                                  "VALUE\tCombo2\tN",
                                  "VALUE\tText2\t",
                                  "VALUE\tText1\tC001",
                                  "VALUE\tText2\tAsha",
                                  "VALUE\tText3\tHO",
                                  "VALUE\tText6\t9800000001",
                                  "VALUE\tText8\t50",
                                  "VALUE\tText9\t0.25",
                                  "VALUE\tText10\t100",
                                  "VALUE\tText11\t",
                                  "VALUE\tCombo2\tN",
                                  "VALUE\tText1\tC002",
                                  "VALUE\tText2\t",
                                  "VALUE\tText6\t",
                                  "VALUE\tText8\t",
                                  "VALUE\tText10\t",
                                  "VALUE\tCombo2\tN",
                                  "MESSAGE\tValidate\tClient Name is Missing",
                                  "FOCUS\tText2",
                                  "MESSAGE\tValidate\tMargin Exceed Limit must be Numeric",
                                  "FOCUS\tText8",
                                  "MESSAGE\tMessage\tClient Master Updated Successfully",
                                  "VALUE\tText1\t",
                                  "VALUE\tText2\t",
                                  "VALUE\tText8\t10",
                                  "VALUE\tText9\t5",
                                  "VALUE\tText10\t",
                                  "VALUE\tCombo2\tN"}));
    EXPECT_EQ(rows("SELECT PAR_CODE, PAR_NAME, BRANCHIND, GROUPCLIENT, LIMIT_PER, EXPOMGN_PER, "
                   "NSE_CHRG, SMS_ENABLE FROM SYSADM.PARTYMST ORDER BY PAR_CODE"),
              (QStringList{"C001|Asha|HO|G1|50|0.25|100|", "C002|Bina|BR1||10|5|12|Y"}));
}

TEST_F(ClientMasterTest, ACodeTooLongIsReportedAndNotSaved) {
    EXPECT_EQ(drive({"open:ClientMaster", "set:Text1=ABCDEFGHIJK", "set:Text2=X", "set:Text3=B",
                     "click:Command1", "get:Text2"}),
              (QStringList{"MESSAGE\tError\tvalue too large for column "
                           "\"SYSADM\".\"PARTYMST\".\"PAR_CODE\" (actual: 11, maximum: 10)",
                           "VALUE\tText2\tX"}));
    EXPECT_TRUE(rows("SELECT PAR_CODE FROM SYSADM.PARTYMST").isEmpty());
}

TEST_F(ClientMasterTest, ListShowsItsInitialTwelveRowsAndFilters) {
    struct Case {
        int clients;
        int rows;
    };
    for (const Case& c : {Case{5, 12}, Case{12, 13}}) {
        install.db().exec("DELETE FROM SYSADM.PARTYMST");
        for (int i = 1; i <= c.clients; ++i)
            addClient(QString("K%1").arg(i, 2, 10, QChar('0')), QString("Name %1").arg(i), "HO",
                      "G");
        const QStringList lines = drive({"open:ClientMaster", "dump:Grid1"});
        EXPECT_EQ(lines.size(), c.rows + 1) << c.clients;
        EXPECT_EQ(lines.value(1), "ROW\tK01\tName 1\tHO\tG\t\t") << c.clients;
        EXPECT_EQ(lines.last(), "ROW\t\t\t\t\t\t") << c.clients;
    }

    install.db().exec("DELETE FROM SYSADM.PARTYMST");
    addClient("A1", "alpha one", "HO", {}, "98");
    addClient("A2", "ALPS", {}, "G");
    addClient("B1", "Beta", {}, {});
    addClient("AL9", "AL9");  // added by the refresh cycle: its code is its name
    auto listed = [&](const QStringList& steps) {
        QStringList codes;
        for (const QString& line :
             drive(QStringList{"open:ClientMaster"} + steps + QStringList{"dump:Grid1"}))
            if (line.startsWith("ROW\t") && !line.section('\t', 1, 1).isEmpty())
                codes << line.section('\t', 1, 1);
        return codes.join(',');
    };
    EXPECT_EQ(listed({}), "A1,A2,B1,AL9");
    EXPECT_EQ(listed({"set:Text7=al"}), "A1,A2,AL9");
    EXPECT_EQ(listed({"click:Option1"}), "A2,B1,AL9");
    EXPECT_EQ(listed({"click:Option2"}), "A1,B1,AL9");
    EXPECT_EQ(listed({"set:Text7=al", "click:Option2"}), "A1,AL9");
    EXPECT_EQ(listed({"click:Option2", "click:Option3"}), "A1,A2,B1,AL9");
    EXPECT_EQ(drive({"open:ClientMaster", "dump:Grid1"}).value(1),
              "ROW\tA1\talpha one\tHO\t\t98\t");
}

TEST_F(ClientMasterTest, ChoosingAListRowLooksTheClientUp) {
    addClient("A1", "Alpha", "HO", "G1", "98");
    EXPECT_EQ(drive({"open:ClientMaster", "set:Text2=typed", "click:Grid1(2,5)", "get:Text1",
                     "get:Text2", "click:Grid1(3,1)", "get:Text1", "get:Text2", "get:Text4"}),
              (QStringList{"VALUE\tText1\t", "VALUE\tText2\ttyped", "VALUE\tText1\tA1",
                           "VALUE\tText2\tAlpha", "VALUE\tText4\tG1"}));
}

TEST_F(ClientMasterTest, BackOfficeUpdateWithoutCurrLinkFillsOnlyMissingBranchesAndGroups) {
    addClient("A1", "A", {}, {}, "111");
    addClient("A2", "B", "OWN", {});
    addClient("A3", "C", {}, "OWNG");
    addClient("A4", "D");  // not in the back office
    makeLink("FXDATA", "PARTYMST", "PAR_CODE, BRANCHIND, GROUPCLIENT",
             {{"A1", "FB1", "FG1"}, {"A2", "FB2", "FG2"}, {"A3", "FB3", "FG3"}});
    EXPECT_EQ(drive({"call:LoadSettings", "open:ClientMaster", "click:Command4"}).mid(1),
              QStringList{"MESSAGE\tTERAVOLK\t Branch Updated...."});
    EXPECT_EQ(rows("SELECT PAR_CODE, BRANCHIND, GROUPCLIENT, MOBILENOS FROM SYSADM.PARTYMST "
                   "ORDER BY PAR_CODE"),
              (QStringList{"A1|FB1|FG1|111", "A2|OWN|FG2|", "A3|FB3|OWNG|", "A4|||"}));
}

TEST_F(ClientMasterTest, BackOfficeUpdateOverCurrLinkReplacesWhatItFinds) {
    addClient("A1", "A", "OLD", "OLDG", "111");
    addClient("A2", "B", "KEEP", "KEEPG", "222");  // no row in the back office: kept (mend)
    install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK = 'BOCURR'");
    makeLink("BOCURR", "CUPARTYMST", "PAR_CODE, BRANCHIND, GROUPCLIENT, MOBILENOS",
             {{"A1", "NB1", QVariant(), "999"}, {"Z9", "ZB", "ZG", "000"}});
    EXPECT_EQ(drive({"call:LoadSettings", "open:ClientMaster", "click:Command4"}).mid(1),
              QStringList{"MESSAGE\tTERAVOLK\t Branch Updated...."});
    EXPECT_EQ(rows("SELECT PAR_CODE, BRANCHIND, GROUPCLIENT, MOBILENOS FROM SYSADM.PARTYMST "
                   "ORDER BY PAR_CODE"),
              (QStringList{"A1|NB1||999", "A2|KEEP|KEEPG|222"}));
}

// The back office's party codes are read as keys, trimmed, before they are matched with ours:
// a blank or a no-break space around a code still finds the client, over either link.
TEST_F(ClientMasterTest, BackOfficeCodesAreTrimmedBeforeTheyAreMatched) {
    addClient("A1", "A", "OLD", "OLDG", "111");
    addClient("A2", "B", "OLD", "OLDG", "222");
    addClient("A3", "C", {}, {}, "333");
    makeLink("BOCURR", "CUPARTYMST", "PAR_CODE, BRANCHIND, GROUPCLIENT, MOBILENOS",
             {{" A1", "NB1", "NG1", "999"}, {"A2" + QString(QChar(0xA0)), "NB2", "NG2", "888"}});
    makeLink("FXDATA", "PARTYMST", "PAR_CODE, BRANCHIND, GROUPCLIENT", {{"A3 ", "FB3", "FG3"}});
    install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK = 'BOCURR'");
    EXPECT_EQ(drive({"call:LoadSettings", "open:ClientMaster", "click:Command4"}).mid(1),
              QStringList{"MESSAGE\tTERAVOLK\t Branch Updated...."});
    install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK = NULL");
    EXPECT_EQ(drive({"call:LoadSettings", "open:ClientMaster", "click:Command4"}).mid(1),
              QStringList{"MESSAGE\tTERAVOLK\t Branch Updated...."});
    EXPECT_EQ(rows("SELECT PAR_CODE, BRANCHIND, GROUPCLIENT, MOBILENOS FROM SYSADM.PARTYMST "
                   "ORDER BY PAR_CODE"),
              (QStringList{"A1|NB1|NG1|999", "A2|NB2|NG2|888", "A3|FB3|FG3|333"}));
}

// A client the back office gives two rows (two branches, or one row twice) would take its branch
// from the order of the rows: refused naming both, and nothing changes. Rows of clients that are
// not ours are not looked at.
TEST_F(ClientMasterTest, AClientTheBackOfficeGivesTwiceIsRefused) {
    addClient("A1", "A", "OLD", "OLDG", "111");
    install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK = 'BOCURR'");
    makeLink("BOCURR", "CUPARTYMST", "PAR_CODE, BRANCHIND, GROUPCLIENT, MOBILENOS",
             {{"Z9", "ZB", "ZG", "000"},
              {"A1", "NB1", "NG1", "999"},
              {"Z9", "ZB", "ZG", "000"},
              {"A1 ", "NB2", "NG1", "999"}});
    const QStringList shown =
        drive({"call:LoadSettings", "open:ClientMaster", "click:Command4"}).mid(1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
    EXPECT_TRUE(
        shown[0].contains("the back office of link BOCURR, table SYSADM.CUPARTYMST, rows "
                          "2 and 4: both give PAR_CODE \"A1\""))
        << shown[0].toStdString();
    EXPECT_EQ(rows("SELECT PAR_CODE, BRANCHIND, GROUPCLIENT, MOBILENOS FROM SYSADM.PARTYMST"),
              QStringList{"A1|OLD|OLDG|111"});
}

TEST_F(ClientMasterTest, ALinkNotInTheInstallationIsRefused) {
    addClient("A1", "A", "OLD", "OLDG", "111");
    for (const char* link : {"NOLINK", "SYSADM"}) {
        install.db().exec("UPDATE SYSADM.PARAMETER SET CURR_LINK = ?", {QString(link)});
        EXPECT_EQ(drive({"call:LoadSettings", "open:ClientMaster", "click:Command4"}).mid(1),
                  QStringList{QString("MESSAGE\tError\tThe database link %1 is not set up in "
                                      "the installation settings.")
                                  .arg(link)});
    }
    EXPECT_EQ(rows("SELECT BRANCHIND FROM SYSADM.PARTYMST"), QStringList{"OLD"});
}

TEST_F(ClientMasterTest, TheMainWindowMenuOpensTheClientMaster) {
    const QStringList lines =
        drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
               "state:m_clientmaster", "get:m_clientmaster", "click:m_clientmaster", "caption",
               "key:Text1={ESC}", "caption"});
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(
        lines.mid(lines.size() - 4),
        (QStringList{"STATE\tm_clientmaster\t1\t1", "VALUE\tm_clientmaster\tClient Master",
                     "CAPTION\tClient Master", "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)"}));
}

}  // namespace
}  // namespace tv
