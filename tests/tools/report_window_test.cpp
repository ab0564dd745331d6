// The shared window conventions on a small test report window of the driver fixture, and the
// driver steps they need (leave handlers, function keys, cell colours, the print dialog, the
// window stack).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

class ReportWindowTest : public ::testing::Test {
  protected:
    // run returns the raw result for tests that expect the driver to fail. drive also requires
    // exit 0 and prints both the steps and the output when it fails.
    testing::DriveRun run(const QStringList& steps) {
        return testing::RunDrive(DRIVE_FIXTURE, install.configFile(), steps);
    }
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = run(steps);
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString() << "\n"
                                 << r.lines.join('\n').toStdString();
        return r.lines;
    }
    QString workFile(const QString& name) const {
        // Exports land here by default. workFile("") gives the folder itself, which a test uses to
        // create it in advance.
        return QDir(QDir(install.root()).filePath("work")).filePath(name);
    }
    testing::TempInstall install{false};
};

QStringList rowsOf(const QStringList& lines) {
    // Keeps only the grid's data rows, dropping the header line and any VALUE or COLOR lines in
    // between.
    return lines.filter(QRegularExpression("^ROW\t"));
}

// The grid holds max(records + 1, 15) rows. Amounts are i × 10.5 with i = 3, 6, 9… negative.
// Example: for 14 records, 1..14 sums to 105 and the negative ones to 30, so 105 − 60 = 45 and 45
// × 10.5 = 472.5.
TEST_F(ReportWindowTest, GridKeepsItsInitialRowsAndEndsWithOneEmptyRow) {
    struct Case {
        int records;
        int rows;
        QString total;
    };
    // Records 1..n of i x 10.5, every third negative.
    for (const Case& c :
         {Case{0, 15, "0"}, Case{14, 15, "472.5"}, Case{15, 16, "315"}, Case{16, 17, "483"}}) {
        const QStringList lines =
            drive({"open:TestReport", "set:Text4=" + QString::number(c.records), "click:Command1",
                   "dump:Grid1", "get:Label2"});
        const QStringList rows = rowsOf(lines);
        EXPECT_EQ(rows.size(), c.rows) << c.records;
        if (c.records > 0) {
            EXPECT_EQ(rows.first(), "ROW\tC01\t10.50");
            // The last record's code is zero-padded to two digits, e.g. 16 gives C16 and 1 gives
            // C01.
            EXPECT_EQ(rows.at(c.records - 1).section('\t', 1, 1),
                      QStringLiteral("C%1").arg(c.records, 2, 10, QLatin1Char('0')));
        }
        // The row just after the records is the one empty row, even when there are no records
        // (index 0).
        EXPECT_EQ(rows.at(c.records), "ROW\t\t") << c.records;
        EXPECT_EQ(lines.last(), "VALUE\tLabel2\t" + c.total) << c.records;
    }
}

TEST_F(ReportWindowTest, MarkedRowsShowTheirColoursAndBoldAlsoAfterSorting) {
    // Cells are addressed as (column, row), and COLOR reports background, foreground and bold. C03
    // is the negative record, so its Amount cell is red on pink and bold. Plain rows and the
    // filler row 12 stay black on white.
    EXPECT_EQ(drive({"open:TestReport", "set:Text4=4", "click:Command1", "color:Grid1(2,3)",
                     "color:Grid1(1,2)", "color:Grid1(1,12)"}),
              (QStringList{"COLOR\tGrid1\t2\t3\t#ffc0c0\t#ff0000\t1",
                           "COLOR\tGrid1\t1\t2\t#ffffff\t#000000\t0",
                           "COLOR\tGrid1\t1\t12\t#ffffff\t#000000\t0"}));
    // A click on the head of Amount sorts ascending: the one negative row (-31.50) comes first
    // and keeps its look.
    const QStringList sorted = drive({"open:TestReport", "set:Text4=4", "click:Command1",
                                      "click:Grid1(2,0)", "color:Grid1(1,1)", "dump:Grid1"});
    // After sorting, C03 is in row 1, and its Code cell carries the mark as well. The look
    // therefore follows the record and covers the whole row.
    EXPECT_EQ(sorted.first(), "COLOR\tGrid1\t1\t1\t#ffc0c0\t#ff0000\t1");
    EXPECT_EQ(rowsOf(sorted).mid(0, 5),
              (QStringList{"ROW\tC03\t-31.50", "ROW\tC01\t10.50", "ROW\tC02\t21.00",
                           "ROW\tC04\t42.00", "ROW\t\t"}));
    // The grid has only the Code and Amount columns, so column 3 makes the driver fail with a FAIL
    // line and exit 1.
    const testing::DriveRun bad = run({"open:TestReport", "color:Grid1(3,1)"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.lines.last(), "FAIL\tGrid1 has no cell (3,1)");
}

// Date boxes accept ddmmyy or ddmmyyyy and rewrite the text as dd-mm-yyyy. An invalid date keeps
// its text and is not counted. An empty box passes.
TEST_F(ReportWindowTest, DateBoxesCheckWhenTheFocusLeaves) {
    struct Case {
        QString typed;
        QStringList expected;
    };
    // Label1 counts the leaves that passed the check.
    const QList<Case> cases = {
        {"010224", {"VALUE\tText1\t01-02-2024", "VALUE\tLabel1\t1"}},
        {"01022024", {"VALUE\tText1\t01-02-2024", "VALUE\tLabel1\t1"}},
        {"31-02-2024",
         {"MESSAGE\tValidate\tInvalid Date", "VALUE\tText1\t31-02-2024", "VALUE\tLabel1\t0"}},
        {"", {"VALUE\tText1\t", "VALUE\tLabel1\t1"}},
    };
    // Each case starts a new driver, so Label1 starts from 0 every time.
    for (const Case& c : cases)
        EXPECT_EQ(
            drive({"open:TestReport", "key:Text1=" + c.typed + "{TAB}", "get:Text1", "get:Label1"}),
            c.expected)
            << c.typed.toStdString();
    // set: changes the text only; the check waits for the focus to leave.
    EXPECT_EQ(drive({"open:TestReport", "set:Text1=310224", "get:Label1", "key:Text1={TAB}",
                     "get:Text1", "get:Label1"}),
              (QStringList{"VALUE\tLabel1\t0", "MESSAGE\tValidate\tInvalid Date",
                           "VALUE\tText1\t310224", "VALUE\tLabel1\t0"}));
}

// Every refused leave puts the focus back in Text1. Typing in Text3 after a refusal is a second
// leave and is refused again. Typing into Text1 then replaces the selected text, so 010124 passes
// and the Tab reaches Text2.
TEST_F(ReportWindowTest, RefusedDateKeepsTheFocusInItsBox) {
    EXPECT_EQ(drive({"open:TestReport", "key:Text1=32012024{TAB}", "focus",
                     "key:Text1=01{BACKSPACE}2024{TAB}", "focus"}),
              (QStringList{"MESSAGE\tValidate\tInvalid Date", "FOCUS\tText1",
                           "MESSAGE\tValidate\tInvalid Date", "FOCUS\tText1"}));
    // Leaving it again is refused again; typing replaces the whole date, as the box selects
    // its text on entry.
    EXPECT_EQ(drive({"open:TestReport", "key:Text1=32012024{TAB}", "key:Text3=x",
                     "key:Text1=010124{TAB}", "get:Text1", "focus"}),
              (QStringList{"MESSAGE\tValidate\tInvalid Date", "MESSAGE\tValidate\tInvalid Date",
                           "VALUE\tText1\t01-01-2024", "FOCUS\tText2"}));
}

TEST_F(ReportWindowTest, UpperCaseBoxAndEnterAsTab) {
    // Text2 upper-cases what is typed. Enter moves the focus on, so xy lands in Text3, which keeps
    // lower case.
    EXPECT_EQ(drive({"open:TestReport", "key:Text2=abc{ENTER}xy", "get:Text2", "get:Text3"}),
              (QStringList{"VALUE\tText2\tABC", "VALUE\tText3\txy"}));
}

// For 2 records, Show totals 10.5 + 21 = 31.5. answer:cancel answers the print dialog that F12
// opens, and PRINT records its title. Esc adds no line of its own.
TEST_F(ReportWindowTest, FunctionKeysAndEscWhereverTheFocusIs) {
    // F8 is bound to Show, F12 to the Options menu's Print; Esc presses Exit.
    EXPECT_EQ(drive({"open:TestReport", "set:Text4=2", "key:Text2={F8}", "get:Label2",
                     "answer:cancel", "key:Text3={F12}", "key:Text1={ESC}"}),
              (QStringList{"VALUE\tLabel2\t31.5", "PRINT\tTest Report"}));
    // After Esc the window is gone: the next step finds no window.
    const testing::DriveRun r = run({"open:TestReport", "key:Text1={ESC}", "caption"});
    // This uses run, not drive: the failing step ends the driver, and the test does not check that
    // exit code.
    EXPECT_EQ(r.lines, QStringList{"FAIL\tno window is open"});
}

TEST_F(ReportWindowTest, ReopeningAfterExitShowsTheLoadDefaults) {
    // After every exit route, reopening shows Text4 at 0 and an empty Text1, not the values set
    // before leaving.
    for (const char* exit : {"click:Command2", "click:m_exit", "key:Text2={ESC}"})
        EXPECT_EQ(drive({"open:TestReport", "set:Text4=7", "set:Text1=01-01-2024", exit,
                         "open:TestReport", "get:Text4", "get:Text1"}),
                  (QStringList{"VALUE\tText4\t0", "VALUE\tText1\t"}))
            << exit;
}

TEST_F(ReportWindowTest, WindowOpenedByAButtonIsActedOnUntilItCloses) {
    // Command6 of TestWin opens TestReport, and the steps act on it until Command2 closes it.
    // After that, steps reach TestWin again, with its Label1 untouched.
    EXPECT_EQ(drive({"open:TestWin", "click:Command6", "caption", "set:Text4=1", "click:Command1",
                     "get:Label2", "click:Command2", "caption", "get:Label1"}),
              (QStringList{"CAPTION\tTest Report", "VALUE\tLabel2\t10.5", "CAPTION\tDriver Test",
                           "VALUE\tLabel1\tidle"}));
}

// The cells of a workbook's first sheet, as "A1=text" or "B2=#number".
QStringList workbookCells(const QString& file, QString* sheetName) {
    // Runs the external unzip, which must be on PATH, to print one member to stdout. The wait is
    // limited to 10 s, and a member that is absent gives an empty string.
    auto unzip = [&](const char* member) {
        QProcess p;
        p.start("unzip", {"-p", file, member});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString book = unzip("xl/workbook.xml");
    *sheetName = QRegularExpression("<sheet name=\"([^\"]*)\"").match(book).captured(1);
    QStringList shared;
    QRegularExpression si("<si><t[^>]*>([^<]*)</t></si>");
    // Entries are collected in file order, so a list index equals the number a text cell stores.
    for (auto it = si.globalMatch(unzip("xl/sharedStrings.xml")); it.hasNext();)
        shared << it.next().captured(1);
    QStringList cells;
    // Captures the reference, the attributes and the value. A cell without a <v> element is not
    // listed.
    QRegularExpression cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*)><v>([^<]*)</v></c>");
    for (auto it = cell.globalMatch(unzip("xl/worksheets/sheet1.xml")); it.hasNext();) {
        const auto m = it.next();
        // t="s" marks a text cell whose value indexes the shared strings, e.g. A1 with value 0
        // becomes Code. Number cells get a # prefix, as in B2=#10.5.
        const bool text = m.captured(2).contains("t=\"s\"");
        cells << m.captured(1) + '=' +
                     (text ? shared.value(m.captured(3).toInt()) : '#' + m.captured(3));
    }
    return cells;
}

// Three records give a header row plus three rows. Numbers are written as values, not as shown
// text: 21.00 appears as 21.
TEST_F(ReportWindowTest, ExportWritesTheGridAsShownIntoTheWorkingFolder) {
    const QString file = workFile("test_report.xlsx");
    EXPECT_EQ(drive({"open:TestReport", "set:Text4=3", "click:Command1", "click:Command3"}),
              QStringList{"MESSAGE\tMessage\tFile Exported Successfully"});
    ASSERT_TRUE(QFile::exists(file));
    QString sheet;
    EXPECT_EQ(workbookCells(file, &sheet),
              (QStringList{"A1=Code", "B1=Amount", "A2=C01", "B2=#10.5", "A3=C02", "B3=#21",
                           "A4=C03", "B4=#-31.5"}));
    EXPECT_EQ(sheet, "Test Sheet");
    // No .part file beside the export may remain once the export has finished.
    EXPECT_FALSE(QFile::exists(file + ".part"));
}

// Links to the victim sit at both the final name and the .part name. After the export the victim
// is unchanged, and the final name is a plain file holding the new grid.
TEST_F(ReportWindowTest, ExportReplacesALinkAtItsNameAndLeavesTheLinkedFileAlone) {
    const QString file = workFile("test_report.xlsx");
    const QString victim = QDir(install.root()).filePath("victim");
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("victim's text");
    v.close();
    // Links at the name and at the name an export once wrote first.
    ASSERT_TRUE(QDir().mkpath(workFile("")));
    ASSERT_TRUE(QFile::link(victim, file));
    ASSERT_TRUE(QFile::link(victim, file + ".part"));
    EXPECT_EQ(drive({"open:TestReport", "set:Text4=1", "click:Command1", "click:Command3"}),
              QStringList{"MESSAGE\tMessage\tFile Exported Successfully"});
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "victim's text");
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    QString sheet;
    EXPECT_EQ(workbookCells(file, &sheet),
              (QStringList{"A1=Code", "B1=Amount", "A2=C01", "B2=#10.5"}));
}

// paths/work points below a plain file, so the working folder cannot be made. The driver still
// exits 0, and its only line is an error naming the full path.
TEST_F(ReportWindowTest, ExportThatCannotWriteSaysSoAndNamesTheFile) {
    // A working folder below a plain file cannot be made.
    QFile blocker(QDir(install.root()).filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    install.settings().setValue("paths/work", blocker.fileName() + "/work");
    const QStringList lines =
        drive({"open:TestReport", "set:Text4=3", "click:Command1", "click:Command3"});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("MESSAGE\tError\tThe file " + blocker.fileName() +
                                    "/work/test_report.xlsx could not be written"))
        << lines[0].toStdString();
}

// The PDF replaces whatever stands at the chosen name: a link there is not written through.
TEST_F(ReportWindowTest, PrintGoesToTheChosenPdfPageByPage) {
    // 150 records plus the one empty row give 151 rows. Command4 takes the PDF reply, and m_print
    // is cancelled, yet both report a PRINT line.
    const QString pdf = QDir(install.root()).filePath("grid.pdf");
    const QString victim = QDir(install.root()).filePath("victim");
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("victim's text");
    v.close();
    ASSERT_TRUE(QFile::link(victim, pdf));
    EXPECT_EQ(drive({"open:TestReport", "set:Text4=150", "click:Command1", "answer:file=" + pdf,
                     "click:Command4", "answer:cancel", "click:m_print"}),
              (QStringList{"PRINT\tTest Report", "PRINT\tTest Report"}));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // 151 rows do not fit on one page.
    const auto pages = QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]"));
    // /Type /Page not followed by s counts page objects and skips the /Pages tree node.
    EXPECT_GE(pages, 2);
    EXPECT_FALSE(QFileInfo(pdf).isSymLink());
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "victim's text");
    // No hidden .grid.pdf.* file may stay beside the chosen PDF after printing.
    EXPECT_EQ(QDir(install.root()).entryList({".grid.pdf.*"}, QDir::Hidden | QDir::Files),
              QStringList());
}

}  // namespace
}  // namespace tv
