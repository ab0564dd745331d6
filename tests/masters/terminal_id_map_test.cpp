#include "terminal_id_map.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include "drive_run.h"
#include "temp_install.h"
#include "workbook_reader.h"

namespace tv {
namespace {

TEST(CheckTerminalEntry, TheChecksRunInOrderForEveryKind) {
    struct Case {
        TerminalKind kind;
        TerminalEntry entry;
        const char* message;  // nullptr: passes
        const char* title;
        const char* box;
    };
    TerminalEntry blank;
    TerminalEntry idOnly;
    idOnly.id = "U1";
    TerminalEntry switchOn = idOnly;
    switchOn.ctclSwitch = true;
    TerminalEntry blankSwitch = blank;
    blankSwitch.ctclSwitch = true;
    TerminalEntry prefixSwitch = switchOn;  // no client code either
    const QList<Case> cases = {
        {TerminalKind::UserId, blankSwitch, "Userid Cannot be Blank!", "Message", "Text1"},
        {TerminalKind::Prefix, blank, "Userid Cannot be Blank!", "Message", "Text1"},
        {TerminalKind::Prefix, prefixSwitch, "Client Code is Missing!", "Validate", "Text2"},
        {TerminalKind::ValidPrefix, idOnly, nullptr, nullptr, nullptr},
        {TerminalKind::ValidUserId, switchOn, "Ctcl Id Id Missing!", "Message", "Text6"},
        {TerminalKind::UserId, switchOn, "Ctcl Id Id Missing!", "Message", "Text6"},
        {TerminalKind::ValidCode, idOnly, nullptr, nullptr, nullptr},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const auto failed = CheckTerminalEntry(cases[i].kind, cases[i].entry);
        if (!cases[i].message) {
            EXPECT_FALSE(failed.has_value()) << i;
            continue;
        }
        ASSERT_TRUE(failed.has_value()) << i;
        EXPECT_EQ(failed->message, cases[i].message) << i;
        EXPECT_EQ(failed->title, cases[i].title) << i;
        EXPECT_EQ(failed->box, cases[i].box) << i;
    }
}

class TerminalIdMapTest : public ::testing::Test {
  protected:
    Database& db() { return install.db(); }

    // A full record as the imports load it: EXCHANGE and STATION alike.
    void add(const QString& exchange, const QVariant& type, const QString& branch,
             const QVariant& client = {}, const QVariant& pro = {}, const QVariant& ctcl = {},
             const QVariant& login = {}) {
        db().exec(
            "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, STATION, RECORDTYPE, BRANCHCODE, "
            "CLIENTID, PROCLIENT, CTCLID, LOGINID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {exchange, exchange, type, branch, client, pro, ctcl, login});
    }

    QStringList rows(const QString& sql) {
        Rows q = db().query(sql);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

    // Every column the window writes, in one line per row.
    QStringList map() {
        return rows(
            "SELECT EXCHANGE, STATION, RECORDTYPE, BRANCHCODE, USERID, CLIENTID, PROCLIENT, "
            "CTCLID, LOGINID, BROKERCODE FROM SYSADM.COBRANCHFILE ORDER BY ROWID");
    }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString() << "\n"
                                 << r.lines.join('\n').toStdString();
        return r.lines;
    }

    // The user ids (column 2) of a grid dump's filled rows.
    static QString listed(const QStringList& lines) {
        QStringList ids;
        for (const QString& line : lines)
            if (line.startsWith("ROW\t") && !line.section('\t', 2, 2).isEmpty())
                ids << line.section('\t', 2, 2);
        return ids.join(',');
    }

    TerminalEntry everyBox(const QString& id) {
        TerminalEntry e;
        e.id = id;
        e.clientCode = "C1";
        e.proClient = "P1";
        e.reversal = "R1";
        e.ctclId = "111";
        e.loginId = "L1";
        return e;
    }

    testing::TempInstall install;
};

TEST_F(TerminalIdMapTest, EachKindWritesOnlyItsOwnBoxesOnce) {
    struct Case {
        TerminalKind kind;
        const char* row;
    };
    // Kinds 'A' and 'V' also carry the id in BRANCHCODE and the exchange in EXCHANGE.
    const QList<Case> cases = {
        {TerminalKind::ValidUserId, "USE|USE|A|ID|ID|||||"},
        {TerminalKind::ValidCode, "USE|USE|V|ID|ID|||||R1"},
        {TerminalKind::ValidPrefix, "|USE|P|C1|ID|||||"},
        {TerminalKind::Prefix, "|USE|T|C1|ID|||||"},
        {TerminalKind::UserId, "USE|USE||ID||C1|P1|111|L1|"},
    };
    for (const Case& c : cases) {
        db().exec("DELETE FROM SYSADM.COBRANCHFILE");
        EXPECT_TRUE(SaveTerminalEntry(db(), "USE", c.kind, everyBox("ID")));
        EXPECT_EQ(map(), QStringList{c.row});
        // A second save finds the row: the list kinds write nothing, a full record is updated.
        EXPECT_EQ(SaveTerminalEntry(db(), "USE", c.kind, everyBox("ID")),
                  c.kind == TerminalKind::UserId);
        EXPECT_EQ(map(), QStringList{c.row});
    }

    // A prefix is one per client code; one without a client code is found again too.
    db().exec("DELETE FROM SYSADM.COBRANCHFILE");
    TerminalEntry prefix = everyBox("PRE");
    prefix.clientCode = "";
    EXPECT_TRUE(SaveTerminalEntry(db(), "NSE", TerminalKind::ValidPrefix, prefix));
    EXPECT_FALSE(SaveTerminalEntry(db(), "NSE", TerminalKind::ValidPrefix, prefix));
    prefix.clientCode = "C2";
    EXPECT_TRUE(SaveTerminalEntry(db(), "NSE", TerminalKind::ValidPrefix, prefix));
    // Another station is another row.
    EXPECT_TRUE(SaveTerminalEntry(db(), "MCX", TerminalKind::ValidPrefix, prefix));
    EXPECT_EQ(map(), (QStringList{"|NSE|P||PRE|||||", "|NSE|P|C2|PRE|||||", "|MCX|P|C2|PRE|||||"}));
}

TEST_F(TerminalIdMapTest, AFullRecordSaveUpdatesEveryRecordOfTheIdOrWithTheSwitchOne) {
    add("NSE", "B", "045", "OLD", "OP", "111", "L0");
    add("NSE", {}, "045", "OLD", "OP", "222");
    add("NSE", {}, "45", "OTHER");  // another id: leading zeros count here
    add("MCX", {}, "045", "MCXC");  // another station
    add("NSE", "A", "045");         // not a full record

    TerminalEntry e;
    e.id = "045";
    e.clientCode = "NEW";
    e.proClient = "NP";
    e.loginId = "NL";
    SaveTerminalEntry(db(), "NSE", TerminalKind::UserId, e);  // empty CTCL box clears them
    const QString columns =
        "SELECT EXCHANGE, RECORDTYPE, BRANCHCODE, CLIENTID, PROCLIENT, "
        "CTCLID, LOGINID FROM SYSADM.COBRANCHFILE ORDER BY ROWID";
    EXPECT_EQ(rows(columns),
              (QStringList{"NSE||045|NEW|NP||NL", "NSE||045|NEW|NP||NL", "NSE||45|OTHER|||",
                           "MCX||045|MCXC|||", "NSE|A|045||||"}));

    db().exec("UPDATE SYSADM.COBRANCHFILE SET CTCLID = '111' WHERE ROWID = 1");
    e.ctclSwitch = true;
    e.ctclId = "111";
    e.clientCode = "ONE";
    SaveTerminalEntry(db(), "NSE", TerminalKind::UserId, e);
    e.ctclId = "333";  // a new CTCL id adds a record
    e.clientCode = "THREE";
    SaveTerminalEntry(db(), "NSE", TerminalKind::UserId, e);
    EXPECT_EQ(rows(columns).mid(0, 2),
              (QStringList{"NSE||045|ONE|NP|111|NL", "NSE||045|NEW|NP||NL"}));
    EXPECT_EQ(rows(columns).last(), "NSE||045|THREE|NP|333|NL");
}

TEST_F(TerminalIdMapTest, DeleteTakesTheKindsRowsOnTheStation) {
    add("NSE", {}, "045", "C", "", "111");
    add("NSE", "B", "045", "C", "", "222");
    add("MCX", {}, "045");
    SaveTerminalEntry(db(), "NSE", TerminalKind::Prefix, [] {
        TerminalEntry e;
        e.id = "PRE", e.clientCode = "C1";
        return e;
    }());
    SaveTerminalEntry(db(), "NSE", TerminalKind::Prefix, [] {
        TerminalEntry e;
        e.id = "PRE", e.clientCode = "C2";
        return e;
    }());
    SaveTerminalEntry(db(), "NSE", TerminalKind::ValidPrefix, [] {
        TerminalEntry e;
        e.id = "PRE";
        return e;
    }());

    TerminalEntry e;
    e.id = "PRE";
    EXPECT_EQ(DeleteTerminalEntry(db(), "NSE", TerminalKind::Prefix, e), 2);  // any client
    EXPECT_EQ(DeleteTerminalEntry(db(), "NSE", TerminalKind::ValidUserId, e), 0);
    e.id = "045";
    e.ctclSwitch = true;
    e.ctclId = "222";
    EXPECT_EQ(DeleteTerminalEntry(db(), "NSE", TerminalKind::UserId, e), 1);
    e.id = "";
    e.ctclSwitch = false;
    EXPECT_EQ(DeleteTerminalEntry(db(), "NSE", TerminalKind::UserId, e), 0);
    EXPECT_EQ(rows("SELECT STATION, RECORDTYPE, BRANCHCODE, USERID FROM SYSADM.COBRANCHFILE "
                   "ORDER BY ROWID"),
              (QStringList{"NSE||045|", "MCX||045|", "NSE|P||PRE"}));
}

TEST_F(TerminalIdMapTest, ListSearchesAnyCaseAndChecksDuplicatesOverTheWholeMap) {
    add("NSE", {}, "045", "abc1", "pro1", "111");
    add("NSE", "B", "45", "ABD2", "PRO2");
    add("NSE", {}, "12", "xyz", "", "777");
    add("NSE", {}, "123", "Xy_z", "", "888");
    add("NSE", "A", "999");  // never listed
    add("MCX", {}, "12", "M", "", "777");
    add("MCX", {}, "55", "M", "", "777");  // 777 twice on MCX
    add("MCX", {}, "66");                  // no CTCL id, like "45" on NSE
    add("MCX", {}, "67");
    add("NSE", {}, "300", "P", "", "111");  // 045+111 and 300+111: one CTCL id twice on NSE

    struct Case {
        QString search;
        TerminalSearch column;
        DuplicateCheck dup;
        const char* ids;
    };
    const QList<Case> cases = {
        {"", TerminalSearch::NeatId, DuplicateCheck::None, "045,45,12,123,300"},
        {"1", TerminalSearch::NeatId, DuplicateCheck::None, "12,123"},
        {"12", TerminalSearch::NeatId, DuplicateCheck::None, "12,123"},
        {"ab", TerminalSearch::Client, DuplicateCheck::None, "045,45"},
        {"xy_", TerminalSearch::Client, DuplicateCheck::None, "12,123"},  // "_" any character
        {"x%z", TerminalSearch::Client, DuplicateCheck::None, "12,123"},
        {"PRO", TerminalSearch::ProClient, DuplicateCheck::None, "045,45"},
        {"11", TerminalSearch::CtclId, DuplicateCheck::None, "045,300"},
        {"o'", TerminalSearch::Client, DuplicateCheck::None, ""},
        // 045 and 45 are one id; 12 is once on NSE and once on MCX, so no duplicate.
        {"", TerminalSearch::NeatId, DuplicateCheck::NeatId, "045,45"},
        // 777 twice on MCX marks NSE's 777; 111 twice on NSE; no CTCL id never counts.
        {"", TerminalSearch::NeatId, DuplicateCheck::CtclId, "045,12,300"},
        {"3", TerminalSearch::NeatId, DuplicateCheck::CtclId, "300"},
        // 45 (no CTCL id) and 045+111 differ; nothing is twice on one exchange.
        {"", TerminalSearch::NeatId, DuplicateCheck::NeatCtcl, ""},
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (const QStringList& row : TerminalList(db(), "NSE", c.search, c.column, c.dup))
            ids << row.value(1);
        EXPECT_EQ(ids.join(','), c.ids) << c.search.toStdString() << " " << int(c.dup);
    }
    add("NSE", {}, "0012", "", "", "777");
    QStringList ids;
    for (const QStringList& row :
         TerminalList(db(), "NSE", "", TerminalSearch::NeatId, DuplicateCheck::NeatCtcl))
        ids << row.value(1);
    EXPECT_EQ(ids.join(','), "12,0012");
    EXPECT_EQ(TerminalList(db(), "NSE", "04", TerminalSearch::NeatId, DuplicateCheck::None),
              (QList<QStringList>{{"abc1", "045", "pro1", "111", ""}}));
}

TEST_F(TerminalIdMapTest, HelpListShowsOneKindWithExactUpperCasedFilters) {
    add("NSE", {}, "AB1", "C1", "PX", "111");
    add("NSE", "B", "AB2", "C2", "PX");
    add("NSE", {}, "ab1", "C3");
    add("MCX", {}, "AB1", "C4");
    SaveTerminalEntry(db(), "NSE", TerminalKind::ValidUserId, [] {
        TerminalEntry e;
        e.id = "AB1";
        return e;
    }());
    SaveTerminalEntry(db(), "NSE", TerminalKind::Prefix, [] {
        TerminalEntry e;
        e.id = "PRE", e.clientCode = "C9";
        return e;
    }());
    db().exec("UPDATE SYSADM.COBRANCHFILE SET IDNAME = 'DESK' WHERE CLIENTID = 'C1'");
    struct Case {
        QString type, userId, pro;
        QList<QStringList> rows;
    };
    const QList<Case> cases = {
        {"", "", "", {{"AB1", "C1", "", "PX", "DESK", "111"}, {"ab1", "C3", "", "", "", ""}}},
        {"", "ab1", "", {{"AB1", "C1", "", "PX", "DESK", "111"}}},
        {"", "AB", "", {}},
        {"", "", "px", {{"AB1", "C1", "", "PX", "DESK", "111"}}},
        {"B", "", "", {{"AB2", "C2", "B", "PX", "", ""}}},
        {"A", "", "", {{"AB1", "", "A", "", "", ""}}},
        {"T", "", "", {}},  // a prefix saved here keeps no EXCHANGE
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalHelpList(db(), "NSE", c.type, c.userId, c.pro), c.rows)
            << c.type.toStdString() << c.userId.toStdString() << c.pro.toStdString();
}

// ---- Through the driver ----

TEST_F(TerminalIdMapTest, WindowSavesAndDeletesWithItsChecksAndMessages) {
    const QStringList para = rows("SELECT EXCHANGE, COMPANY FROM SYSADM.PARA ORDER BY ROWID");
    const QStringList lines =
        drive({"open:cruser", "caption", "get:Combo1", "get:Text4", "get:Option4", "state:Text2",
               "state:Text3",
               // Kind "Valid UserId": only the id box; a save without id, then the CTCL switch.
               "click:Option1", "state:Text1", "state:Text2", "state:Text3", "click:Command1",
               "focus", "key:Text1=a1{TAB}", "set:Check1=1", "click:Command1", "focus",
               "set:Check1=0", "set:Text5=R", "click:Command1", "get:Text1", "get:Text5",
               "key:Text1=a1{F9}",  // the same id again: nothing written
               // Kind "Prefix" needs a client code; F2 clears the boxes.
               "click:Option5", "state:Text2", "set:Text1=PRE", "click:Command1", "focus",
               "set:Text2=c9", "key:Text5=X{F2}", "get:Text1", "get:Text2", "get:Text5",
               "get:Option5", "key:Text1=PRE", "key:Text2=c9{TAB}", "get:Text2", "click:Command1",
               // Delete: a prefix, then again with nothing left.
               "set:Text1=PRE", "click:Command2", "set:Text1=PRE", "click:Command2",
               // An exchange without a PARA row.
               "set:Combo1=USE", "get:Text4", "click:Option4", "set:Text1=77", "set:Text2=CL",
               "set:Text3=PR", "set:Text6=9", "set:Text8=LG", "set:Text5=RV", "click:m_save",
               // Esc unloads: the next opening starts from the load defaults.
               "click:Option5", "key:Text1={ESC}", "open:cruser", "get:Combo1", "get:Option4"});
    EXPECT_EQ(lines, (QStringList{"CAPTION\tUser Id Maintenance",
                                  "VALUE\tCombo1\tNSE",
                                  "VALUE\tText4\tNSE",
                                  "VALUE\tOption4\t1",
                                  "STATE\tText2\t1\t1",
                                  "STATE\tText3\t1\t1",
                                  "STATE\tText1\t1\t1",
                                  "STATE\tText2\t1\t0",
                                  "STATE\tText3\t1\t0",
                                  "MESSAGE\tMessage\tUserid Cannot be Blank!",
                                  "FOCUS\tText1",
                                  "MESSAGE\tMessage\tCtcl Id Id Missing!",
                                  "FOCUS\tText6",
                                  "MESSAGE\tMessage\tUserId Details Successfully Saved",
                                  "VALUE\tText1\t",
                                  "VALUE\tText5\t",
                                  "MESSAGE\tMessage\tUserId Details Already Exist",
                                  "STATE\tText2\t1\t1",
                                  "MESSAGE\tValidate\tClient Code is Missing!",
                                  "FOCUS\tText2",
                                  "VALUE\tText1\t",
                                  "VALUE\tText2\t",
                                  "VALUE\tText5\t",
                                  "VALUE\tOption5\t1",
                                  "VALUE\tText2\tC9",
                                  "MESSAGE\tMessage\tUserId Details Successfully Saved",
                                  "MESSAGE\tMessage\tUser Id Details Successfully Deleted",
                                  "MESSAGE\tMessage\tNo Such UserId Details",
                                  "VALUE\tText4\tUSE",
                                  "MESSAGE\tMessage\tUserId Details Successfully Saved",
                                  "VALUE\tCombo1\tNSE",
                                  "VALUE\tOption4\t1"}))
        << lines.join('\n').toStdString();
    EXPECT_EQ(map(), (QStringList{"NSE|NSE|A|A1|A1|||||", "USE|USE||77||CL|PR|9|LG|"}));
    EXPECT_EQ(rows("SELECT EXCHANGE, COMPANY FROM SYSADM.PARA ORDER BY ROWID"), para);
}

TEST_F(TerminalIdMapTest, WindowListsSearchesChecksDuplicatesAndPicksUp) {
    for (int i = 1; i <= 15; ++i) add("MCX", {}, QString("M%1").arg(i));
    add("NSE", {}, "045", "CL1", "PR1", "111", "LG1");
    add("NSE", "B", "45", "cl2");
    add("NSE", {}, "12", "xy", "", "777");
    add("BSE", {}, "9", "", "", "777");
    add("BSE", {}, "8", "", "", "777");
    const QStringList lines =
        drive({"open:cruser", "dump:Grid1",
               // Another exchange: the list follows only at the next listing.
               "set:Combo1=MCX", "dump:Grid1", "set:Text7=m1", "dump:Grid1",
               "set:Text7=", "dump:Grid1", "set:Combo1=NSE",
               // Search by client in any case, then the duplicate checks; typing lists without
               // them, and a click on the check already chosen lists again.
               "set:Option8=1", "set:Text7=CL", "dump:Grid1", "set:Text7=", "click:Option13",
               "dump:Grid1", "click:Option12", "dump:Grid1", "click:Option11", "dump:Grid1",
               "click:Option13", "set:Text7=x", "dump:Grid1", "set:Text7=", "click:Option13",
               "dump:Grid1",
               // Pick-up: a CTCL id ticks the switch; a row without one leaves it.
               "call:ListID_Detail False", "click:Option1", "set:Text5=REV", "click:Grid1(2,1)",
               "get:Option4", "get:Text1", "get:Text2", "get:Text3", "get:Text6", "get:Text8",
               "get:Check1", "get:Text5", "click:Grid1(1,2)", "get:Text1", "get:Text6",
               "get:Check1", "click:Command1", "click:Grid1(3,10)", "get:Text1", "get:Text2"});
    QStringList dumps;
    QStringList current;
    QStringList rest;
    for (const QString& line : lines) {
        if (line.startsWith("HEADER\t")) {
            if (!current.isEmpty()) dumps << listed(current) + QString("/%1").arg(current.size());
            current = {line};
        } else if (line.startsWith("ROW\t")) {
            current << line;
        } else {
            rest << line;
        }
    }
    dumps << listed(current) + QString("/%1").arg(current.size());
    ASSERT_EQ(lines.first(), "HEADER\tClient Code\tUser ID\tPro Code\tCTCL ID\tLogin ID");
    // 15 rows for fewer records; one empty row below 15 records.
    EXPECT_EQ(dumps, (QStringList{"045,45,12/16", "045,45,12/16", "M1,M10,M11,M12,M13,M14,M15/16",
                                  "M1,M2,M3,M4,M5,M6,M7,M8,M9,M10,M11,M12,M13,M14,M15/17",
                                  "045,45/16", "045,45/16", "12/16", "/16", "12/16", "045,45/16"}));
    EXPECT_EQ(rest,
              (QStringList{
                  "RESULT\t", "VALUE\tOption4\t1", "VALUE\tText1\t045", "VALUE\tText2\tCL1",
                  "VALUE\tText3\tPR1", "VALUE\tText6\t111", "VALUE\tText8\tLG1", "VALUE\tCheck1\t1",
                  "VALUE\tText5\tREV", "VALUE\tText1\t45", "VALUE\tText6\t", "VALUE\tCheck1\t1",
                  "MESSAGE\tMessage\tCtcl Id Id Missing!", "VALUE\tText1\t", "VALUE\tText2\t"}));
}

TEST_F(TerminalIdMapTest, WindowExportsTheList) {
    add("NSE", {}, "045", "CL1", "PR1", "111", "LG1");
    const QString file = QDir(install.root()).filePath("list.xls");
    EXPECT_EQ(
        drive({"open:cruser", "answer:cancel", "click:Picture2", "answer:file=" + file,
               "click:Picture2"}),
        (QStringList{"FILE\tOpen File To Export", "MESSAGE\tValidate\tEnter Filename to Export",
                     "FILE\tOpen File To Export", "MESSAGE\tMessage\tFile Exported Successfully"}));
    // An .xlsx workbook, named as one.
    EXPECT_FALSE(QFile::exists(file));
    const WorkbookTable sheet = ReadWorkbookTable(file + "x");
    EXPECT_EQ(sheet.sheetName, "Userid");
    EXPECT_EQ(sheet.headings,
              (QStringList{"Client Code", "User ID", "Pro Code", "CTCL ID", "Login ID"}));
    QStringList first;
    for (int c = 0; c < sheet.columnCount(); ++c) first << sheet.text(0, c);
    EXPECT_EQ(first, (QStringList{"CL1", "045", "PR1", "111", "LG1"}));
}

TEST_F(TerminalIdMapTest, HelpListsTheChosenKindAndExportsWithXlsxAppended) {
    add("NSE", {}, "AB1", "C1", "PX");
    add("NSE", "B", "AB2", "C2");
    add("USE", {}, "U1", "C5");
    const QString base = QDir(install.root()).filePath("help");
    const QStringList lines =
        drive({"open:cruser", "click:Command4", "caption", "dump:Grid1", "set:Text1=ab1",
               "click:Command1", "dump:Grid1", "set:Text1=zz", "click:Command1", "dump:Grid1",
               "answer:cancel", "click:Picture1", "answer:file=" + base, "click:Picture1",
               "answer:file=" + base + ".xls", "click:Picture1", "call:showlist", "key:Text1={ESC}",
               "caption"});
    EXPECT_EQ(
        lines,
        (QStringList{
            "CAPTION\tBranch UserId List",
            "HEADER\tUserID\tA/C Code\tType\tProClient\tIDName\tCTCL ID", "ROW\tAB1\tC1\t\tPX\t\t",
            "HEADER\tUserID\tA/C Code\tType\tProClient\tIDName\tCTCL ID", "ROW\tAB1\tC1\t\tPX\t\t",
            "HEADER\tUserID\tA/C Code\tType\tProClient\tIDName\tCTCL ID", "FILE\t", "FILE\t",
            "MESSAGE\tTERAVOLK\tFile Exported Successfully.", "FILE\t",
            "MESSAGE\tTERAVOLK\tFile Exported Successfully.", "RESULT\t",
            "CAPTION\tBranch UserId List"}))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(base + ".xlsx"));
    EXPECT_TRUE(QFile::exists(base + ".xls.xlsx"));
    EXPECT_EQ(ReadWorkbookTable(base + ".xlsx").sheetName, "Data");

    // Kind "Valid UserId" on USE: the rows saved here are listed there.
    EXPECT_EQ(drive({"open:cruser", "set:Combo1=USE", "click:Option1", "set:Text1=U9",
                     "click:Command1", "click:Command4", "dump:Grid1"})
                  .mid(1),
              (QStringList{"HEADER\tUserID\tA/C Code\tType\tProClient\tIDName\tCTCL ID",
                           "ROW\tU9\t\tA\t\t\t"}));
}

TEST_F(TerminalIdMapTest, TheMainWindowMenuOpensTheWindow) {
    const QStringList lines =
        drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
               "state:m_cruser", "click:m_cruser", "caption", "click:m_exit", "caption"});
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{"STATE\tm_cruser\t1\t1", "CAPTION\tUser Id Maintenance",
                           "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)"}));
}

}  // namespace
}  // namespace tv
