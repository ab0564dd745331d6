// The main window's own commands: broadcast reader, option-rate boxes, the margin-exceeded
// panel, "Update Charges" and "Store Today's Closing Data".

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "main_commands.h"
#include "main_window.h"
#include "temp_install.h"

namespace tv {
namespace {

class MainWindowCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(ctx);
        window->startProgram = [this](const CheckedProgram& program, const QStringList& args) {
            started << program.path() + " " + args.join(' ');
            return true;
        };
    }

    QStringList table(const QString& sql) {
        QStringList out;
        Rows q = install.db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
            out << cells.join('|');
        }
        return out;
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    std::unique_ptr<MainWindow> window;
    QStringList started;
};

TEST_F(MainWindowCommands, TheOptionRateBoxesExcludeEachOther) {
    window->Check7->click();
    window->Check5->click();
    EXPECT_TRUE(window->Check5->isChecked());
    EXPECT_FALSE(window->Check7->isChecked());
    window->Check7->click();
    EXPECT_FALSE(window->Check5->isChecked());
    window->Check7->click();  // clearing one leaves the other
    EXPECT_FALSE(window->Check5->isChecked());
    EXPECT_FALSE(window->Check7->isChecked());
}

TEST_F(MainWindowCommands, EachTickOfBroadCastReadStartsTheReaderTheSettingsName) {
    const QString reader = QDir(install.root()).filePath("reader");
    // Not set, not absolute, or missing: nothing starts.
    for (const QString& setting : {QString(), QString("reader"), reader}) {
        install.settings().setValue(kBroadcastReaderKey, setting);
        window->Check4->click();
        window->Check4->click();
    }
    EXPECT_TRUE(started.isEmpty());

    QFile(reader).open(QIODevice::WriteOnly);
    // A program: run as the operator, it must be one that only the operator may change.
    QFile::setPermissions(reader, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    window->Check4->click();  // tick
    window->Check4->click();  // clear: nothing
    window->Check4->click();  // tick
    EXPECT_EQ(started, (QStringList{reader + " live", reader + " live"}));
    EXPECT_TRUE(ui.events().isEmpty());
}

TEST_F(MainWindowCommands, TheMarginExceededPanelClosesAndExports) {
    window->show();
    window->Frame1->show();
    window->Grid10->setRowTexts(1, {"C1", "First", "100000", "150000", "100", "150"});
    ui.queue("cancel");
    window->Picture1->click();
    const QString file = QDir(install.root()).filePath("exceeded.xls");
    ui.queue("file=" + file);
    window->Picture1->click();
    EXPECT_EQ(ui.messages(), (QStringList{"MESSAGE\tValidate\tEnter Filename to Export",
                                          "MESSAGE\tMessage\tFile Exported Successfully"}));
    EXPECT_TRUE(QFile::exists(file + "x"));

    window->Command2->click();
    EXPECT_FALSE(window->Frame1->isVisible());
    EXPECT_EQ(window->Grid10->text(1, 1), "C1");
}

// Records which file box the program asks for and names a workbook that does not exist yet.
class FileBoxKinds : public Interaction {
  public:
    Answer message(const QString& text, const QString& title, Icon, Buttons) override {
        asked << title + ": " + text;
        return Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override {
        asked << "open box";
        return {};  // the open box refuses a name that is not there
    }
    QString saveFileName(const QString& title, const QString&, const QString&) override {
        asked << "save box: " + title;
        return file;
    }
    void setBusy(bool) override {}
    void endProgram(const QString&) override {}

    QString file;
    QStringList asked;
};

TEST(MainWindowExport, TheMarginExceededListGoesToANewWorkbook) {
    testing::TempInstall install;
    FileBoxKinds ui;
    ui.file = QDir(install.root()).filePath("new.xls");
    AppContext ctx{install.settings(), ui};
    MainWindow window{ctx};
    window.Grid10->setRowTexts(1, {"C1", "First", "100000", "150000", "100", "150"});
    window.Picture1->click();
    EXPECT_EQ(ui.asked, (QStringList{"save box: Open File To Import",
                                     "Message: File Exported Successfully"}));
    EXPECT_TRUE(QFile::exists(ui.file + "x"));
}

TEST_F(MainWindowCommands, StoreTodaysClosingDataReplacesTheStoredCopy) {
    Database& db = install.db();
    db.exec(
        "INSERT INTO SYSADM.CLIENT_SUMM (CODE, MCX_MARGIN, NCDEX_MARGIN) VALUES "
        "('C1', 10, 20)");
    QAction* stcd = window->menuItem("stcd");
    ASSERT_TRUE(stcd->isEnabled());

    ui.queue("cancel");
    stcd->trigger();
    EXPECT_FALSE(db.hasRow("SELECT * FROM DBA_TABLES WHERE TABLE_NAME = 'CLIENT_SUMM_PREV'"));

    ui.queue("ok");
    stcd->trigger();
    db.exec("UPDATE SYSADM.CLIENT_SUMM SET MCX_MARGIN = 11");
    db.exec("INSERT INTO SYSADM.CLIENT_SUMM (CODE, MCX_MARGIN) VALUES ('C2', 5)");
    ui.queue("ok");
    stcd->trigger();
    EXPECT_EQ(table("SELECT CODE, MCX_MARGIN, NCDEX_MARGIN FROM SYSADM.CLIENT_SUMM_PREV "
                    "ORDER BY CODE"),
              (QStringList{"C1|11|20", "C2|5|NULL"}));
    EXPECT_EQ(install.db().columns("SYSADM", "CLIENT_SUMM_PREV").size(),
              install.db().columns("SYSADM", "CLIENT_SUMM").size());
    EXPECT_EQ(ui.messages(), (QStringList{"MESSAGE\tTERAVOLK\tWant to Proceed ?",
                                          "MESSAGE\tTERAVOLK\tWant to Proceed ?",
                                          "MESSAGE\tTERAVOLK\t Today's Closing Data Stored....",
                                          "MESSAGE\tTERAVOLK\tWant to Proceed ?",
                                          "MESSAGE\tTERAVOLK\t Today's Closing Data Stored...."}));

    // A copy that fails keeps the stored one.
    db.exec("DROP TABLE SYSADM.CLIENT_SUMM");
    ui.takeEvents();
    ui.queue("ok");
    stcd->trigger();
    ASSERT_EQ(ui.messages().size(), 2);
    EXPECT_TRUE(ui.messages()[1].startsWith("MESSAGE\tError\t")) << ui.messages()[1].toStdString();
    EXPECT_EQ(table("SELECT CODE FROM SYSADM.CLIENT_SUMM_PREV ORDER BY CODE"),
              (QStringList{"C1", "C2"}));
}

TEST(MainWindowQueryBuilder, NoRefreshRunsWhileItIsOpenAndTheCountdownRunsAfter) {
    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    ctx.menuWindows.insert("m_query_bld", "querybld");
    QStringList opened;
    MainWindow window{ctx};
    ctx.openWindow = [&](const QString& name) {
        opened << name + (window.DataTimer->isActive() ? " counting" : " paused");
    };
    window.Command4->click();  // "Pause": the countdown stands still
    ASSERT_EQ(window.Command4->text(), "Resume");
    window.menuItem("m_query_bld")->trigger();
    EXPECT_EQ(opened, QStringList{"querybld paused"});
    EXPECT_TRUE(window.DataTimer->isActive());
    EXPECT_EQ(window.Command4->text(), "Resume");
}

class UpdateCharges : public MainWindowCommands {
  protected:
    // The back office's charges table behind `link`, which the program's connection knows
    // once it opens.
    void makeLink(const QStringList& rows, const QString& link) {
        const QString file = QDir(install.root()).filePath(link + ".db");
        QStringList made = {
            "CREATE TABLE CHRG (PCODE TEXT, EXC TEXT, EXCHRG NUMBER, OTHCHRG NUMBER, "
            "STAMP NUMBER, CHRG NUMBER, EXCHRG_OPT NUMBER, OTHCHRG_OPT NUMBER, STAMP_OPT NUMBER)"};
        for (const QString& row : rows) made << "INSERT INTO CHRG VALUES (" + row + ")";
        ASSERT_EQ(testing::MakeSqliteFile(file, made), "");
        install.settings().setValue("links/" + link, file);
    }

    // The charges table behind BOLINK, the link the settings name, and two clients with charges.
    void makeBackOffice(const QStringList& rows) {
        makeLink(rows, "BOLINK");
        useLink("BOLINK");
    }

    void useLink(const QString& link) {
        ctx.session().settings.CurrLink = link;
        install.db().exec("DELETE FROM SYSADM.PARTYMST");
        install.db().exec(
            "INSERT INTO SYSADM.PARTYMST (PAR_CODE, NSE_CHRG, MCX_CHRG, USE_CHRG, "
            "NSE_CHRG_OPT) VALUES ('C1', 1, 2, 3, 4), ('C2', 1, 2, 3, 4)");
    }

    QStringList charges() {
        return table(
            "SELECT PAR_CODE, NSE_CHRG, MCX_CHRG, USE_CHRG, NSE_CHRG_OPT FROM "
            "SYSADM.PARTYMST WHERE PAR_CODE IN ('C1','C2') ORDER BY PAR_CODE");
    }
};

TEST_F(UpdateCharges, ClientsTakeTheBackOfficesChargesPerSegment) {
    makeBackOffice({"'C1', 'NSE', 1.5, 2, NULL, 0.25, 0.1, 0.2, 0.3",
                    "'C1', 'MCX', 3, 0, 0, 0, 9, 9, 9", "'C9', 'USE', 7, 7, 7, 7, 7, 7, 7"});
    window->Command5->click();
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tTERAVOLK\t Charges Updated Successfully ....."});
    // The option charges add the futures' CHRG; a segment the back office gives no row for is
    // no charge of the client's.
    EXPECT_EQ(charges(), (QStringList{"C1|3.75|3|NULL|0.85", "C2|NULL|NULL|NULL|NULL"}));
}

// The back office's codes are read as a file's keys are, trimmed, before any is matched: a blank
// or a no-break space around a client's code or an exchange does not lose the client's charges.
// A text that is not UTF-8, two rows that are one client's on one exchange once trimmed, or
// charges that sum past their column are refused by name, and nothing changes.
TEST_F(UpdateCharges, TheBackOfficesCodesAreReadAsKeysBeforeTheyAreMatched) {
    const struct Case {
        QStringList rows;      // PCODE, EXC and the charges
        const char* expected;  // C1's charges after; C2 has none
        const char* refusal;   // the message's part, where the update is refused
    } cases[] = {
        {{"'C1', 'NSE ', 1, 0, 0, 0, 0, 0, 0", "'C1', ' MCX', 0, 2, 0, 0, 0, 0, 0"},
         "C1|1|2|NULL|0",
         nullptr},
        {{"'C1', 'MCX' || char(160), 0, 2, 0, 0, 0, 0, 0", "' C1', 'USE', 0, 0, 3, 0, 0, 0, 0"},
         "C1|NULL|2|3|NULL",
         nullptr},
        {{"'C1 ', 'NSE', 1, 0, 0, 0.5, 0, 0, 0"}, "C1|1.5|NULL|NULL|0.5", nullptr},
        // Another segment's row, and one of no client, set nothing.
        {{"'C1', 'BSE', 1, 0, 0, 0, 0, 0, 0", "' ', 'NSE', 1, 0, 0, 0, 0, 0, 0"},
         "C1|NULL|NULL|NULL|NULL",
         nullptr},
        {{"'C1', 'NSE', 1, 0, 0, 0, 0, 0, 0",
          "'C1', CAST(X'4E5345E9' AS TEXT), 1, 0, 0, 0, 0, 0, 0"},
         "C1|1|2|3|4",
         "the back office of link BOLINK5, table CHRG row 2, field EXC: "},
        {{"'C1', 'NSE', 1, 0, 0, 0, 0, 0, 0", "'C1 ', 'NSE', 2, 0, 0, 0, 0, 0, 0"},
         "C1|1|2|3|4",
         "table CHRG, rows 1 and 2: both give PCODE \"C1\", EXC \"NSE\", which the table gives "
         "once"},
        {{"'C1', 'MCX', 999999999999, 0.5, 0.25, 0.25, 0, 0, 0"},
         "C1|1|2|3|4",
         "the back office of link BOLINK7, table CHRG, the charges of client C1 on MCX: "
         "\"1000000000000\" is larger than a NUMBER(14,2) column takes"},
    };
    int n = 0;
    for (const Case& c : cases) makeLink(c.rows, QString("BOLINK%1").arg(++n));
    n = 0;
    for (const Case& c : cases) {
        const QString link = QString("BOLINK%1").arg(++n);
        SCOPED_TRACE(link.toStdString());
        useLink(link);
        window->Command5->click();
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1);
        if (c.refusal) {
            EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(c.refusal)) << shown[0].toStdString();
            EXPECT_EQ(charges(), (QStringList{c.expected, "C2|1|2|3|4"}));
        } else {
            EXPECT_EQ(shown[0], "MESSAGE\tTERAVOLK\t Charges Updated Successfully .....");
            EXPECT_EQ(charges(), (QStringList{c.expected, "C2|NULL|NULL|NULL|NULL"}));
        }
    }
}

TEST_F(UpdateCharges, TwoRowsForOneClientAndSegmentUpdateNothing) {
    makeBackOffice({"'C1', 'NSE', 1, 0, 0, 0, 0, 0, 0", "'C1', 'NSE', 2, 0, 0, 0, 0, 0, 0"});
    window->Command5->click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains(
        "table CHRG, rows 1 and 2: both give PCODE \"C1\", EXC \"NSE\", which the table gives once"))
        << ui.messages()[0].toStdString();
    EXPECT_EQ(charges(), (QStringList{"C1|1|2|3|4", "C2|1|2|3|4"}));
}

TEST_F(UpdateCharges, WithoutALinkNothingChanges) {
    makeBackOffice({});
    ctx.session().settings.CurrLink = "";
    window->Command5->click();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("MESSAGE\tError\t")) << ui.messages()[0].toStdString();
    EXPECT_EQ(charges(), (QStringList{"C1|1|2|3|4", "C2|1|2|3|4"}));
}

}  // namespace
}  // namespace tv
