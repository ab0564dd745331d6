#include "client_margin_import.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "drive_run.h"
#include "risk_import_fixture.h"

namespace tv {
namespace {

class ClientMarginImportTest : public ::testing::Test, public testing::RiskImportFixture {
  protected:
    ClientMarginImportTest() {
        // Rows of an earlier day and of the other exchange stay through an import.
        db().exec(
            "INSERT INTO SYSADM.FOMARGIN (WDATE, CLIENTCD, MARGIN, EXCHANGE, FILETYPE) "
            "VALUES ('2026-03-04', 'OLD', 1, 'NSE', 'MG13'), "
            "('2026-03-05', 'MCXC', 2, 'MCX', 'MG13')");
    }
    QStringList margins(const QString& exchange) {
        return rows(
            "SELECT WDATE, ACTUALCODE, CLIENTCD, MARGIN, INITMARGIN, MTMVALUE, SPLMGN, "
            "RECORDMIRROR, FILETYPE FROM SYSADM.FOMARGIN WHERE EXCHANGE = '" +
            exchange + "' ORDER BY SLNO, CLIENTCD");
    }
    QList<qint64> serials() {
        QList<qint64> out;
        for (const QString& s : rows("SELECT SLNO FROM SYSADM.FOMARGIN WHERE SLNO IS NOT NULL "
                                     "ORDER BY SLNO"))
            out << s.toLongLong();
        return out;
    }
    QStringList counts;
    CountBox countBox() {
        return [this](const QString& n) { counts << n; };
    }
};

TEST_F(ClientMarginImportTest, NseLinesBecomeRowsAndAReimportReplacesThem) {
    const QString path = writeFile("nse_mg13.csv",
                                   "05-03-2026,C001,100.5,-20,80.5,7,x\r\n"
                                   "05-MAR-2026,C002,1e2,0,100,,\r\n");
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(ImportMarginFile_NSE(db(), ui, path, countBox()));
        EXPECT_EQ(margins("NSE"),
                  (QStringList{"2026-03-05|C001|C001|80.5|100.5|-20|7|05-03-2026,C001,100.5,-20,"
                               "80.5,7,x|MG13",
                               "2026-03-05|C002|C002|100|100|0|NULL|05-MAR-2026,C002,1e2,0,100,,|"
                               "MG13",
                               "2026-03-04|NULL|OLD|1|NULL|NULL|NULL|NULL|MG13"}));
    }
    EXPECT_EQ(counts, (QStringList{"1", "2", "1", "2"}));
    // New serial numbers on the second run, the sequence's next values in line order, and the
    // sequence stepped past them as one step a row would.
    const QList<qint64> slno = serials();
    ASSERT_EQ(slno.size(), 2);
    EXPECT_EQ(slno[1], slno[0] + 1);
    EXPECT_GT(slno[0], 2);
    EXPECT_EQ(db().nextSequence("SYSDBSEQUENCE"), slno[1] + 1);
    EXPECT_EQ(margins("MCX"), QStringList{"2026-03-05|NULL|MCXC|2|NULL|NULL|NULL|NULL|MG13"});
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(ClientMarginImportTest, AReimportReplacesEveryDateTheFileHolds) {
    EXPECT_TRUE(ImportMarginFile_NSE(
        db(), ui, writeFile("a.csv", "05-03-2026,C1,1,1,1,1\n04-03-2026,C2,2,2,2,2\n")));
    EXPECT_EQ(margins("NSE").size(), 2);  // the earlier 04-03 row went with the file's dates
    EXPECT_TRUE(ImportMarginFile_NSE(db(), ui, writeFile("b.csv", "04-03-2026,C3,3,3,3,3\n")));
    EXPECT_EQ(rows("SELECT WDATE, CLIENTCD FROM SYSADM.FOMARGIN WHERE EXCHANGE = 'NSE' ORDER BY "
                   "WDATE"),
              (QStringList{"2026-03-04|C3", "2026-03-05|C1"}));
}

// A two-digit year is this century's, in every form the files write the date.
TEST_F(ClientMarginImportTest, TwoDigitYearsAreThisCentury) {
    EXPECT_TRUE(ImportMarginFile_NSE(
        db(), ui, writeFile("n.csv", "05-03-26,C1,1,1,1,1\n05-MAR-26,C2,1,1,1,1\n")));
    EXPECT_TRUE(
        ImportMarginFile_MCX(db(), ui, writeFile("m.csv", "05MAR26,a,b,c,M1,d,1,e,f,g,2\n")));
    EXPECT_EQ(rows("SELECT EXCHANGE, WDATE, CLIENTCD FROM SYSADM.FOMARGIN WHERE SLNO IS NOT NULL "
                   "ORDER BY SLNO"),
              (QStringList{"NSE|2026-03-05|C1", "NSE|2026-03-05|C2", "MCX|2026-03-05|M1"}));
}

TEST_F(ClientMarginImportTest, McxLinesReadFieldsOneFiveSevenAndEleven) {
    const QString path = writeFile("mcx_mg13.csv",
                                   "05MAR2026,a,b,c,M001,d,12.5,e,f,g,900.25\n"
                                   "05MAR2026,a,b,c,M002,d,,e,f,g, ,more\n");
    EXPECT_TRUE(ImportMarginFile_MCX(db(), ui, path, countBox()));
    EXPECT_EQ(margins("MCX"), (QStringList{"2026-03-05|M001|M001|900.25|NULL|NULL|12.5|NULL|MG13",
                                           "2026-03-05|M002|M002|0|NULL|NULL|0|NULL|MG13"}));
    EXPECT_EQ(counts, (QStringList{"1", "2"}));
    EXPECT_EQ(margins("NSE").size(), 1);
}

// However the lines end, each is one client: a margin never takes the digits of the next line.
TEST_F(ClientMarginImportTest, LinesEndAtCrLfLfOrCr) {
    const QByteArray first = "05MAR2026,a,b,c,M001,d,12.5,e,f,g,900.25";
    const QByteArray second = "05MAR2026,a,b,c,M002,d,1,e,f,g,7";
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"CR alone", first + "\r" + second + "\r"},
        {"CR LF", first + "\r\n" + second + "\r\n"},
        {"LF", first + "\n" + second + "\n"},
        {"mixed, last line without an end", first + "\r" + second},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ImportMarginFile_MCX(db(), ui, writeFile("mcx.csv", c.content))) << c.name;
        EXPECT_EQ(margins("MCX"),
                  (QStringList{"2026-03-05|M001|M001|900.25|NULL|NULL|12.5|NULL|MG13",
                               "2026-03-05|M002|M002|7|NULL|NULL|1|NULL|MG13"}))
            << c.name;
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(ClientMarginImportTest, RefusedAndFailedFilesChangeNothing) {
    const QStringList before = rows("SELECT * FROM SYSADM.FOMARGIN ORDER BY rowid");
    const QString sequence = "SELECT LASTVAL FROM SYSADM." + QLatin1String(kSequenceTable);
    const QStringList serialsBefore = rows(sequence);
    struct Case {
        bool mcx;
        QString path;
        const char* expected;  // the message shown, or a part of the error box
    } cases[] = {
        {false, "", "MESSAGE\tImport\tMargin File is Missing or Invalid"},
        {true, writeFile("x", "") + ".none", " does not exist"},
        {true, writeFile("m1.csv", "05-03-2026,a,b,c,M1,d,1,e,f,g,2\n"),
         "MESSAGE\tValidate\tFile Does not Belong to Given Trade Date \\n"},
        {true, writeFile("m2.csv", "05MAR2026,a,b,c,M1,d,1,e,f,g,2\n05MAR2026,a,b\n"),
         "line 2: 3 fields, where at least 11 are expected"},
        {false, writeFile("n1.csv", "05-03-2026,C1,1,1,1,1\n05-03-2026,C2,1,1,1\n"),
         "line 2: 5 fields, where at least 6 are expected"},
        {false, writeFile("n2.csv", "05-03-2026,C1,1,1,1,1\n05-03-2026,C2,1,1,1,12ab\n"),
         "line 2, field SPLMGN: \"12ab\" is not a number"},
        // An empty line is passed over only at the file's end.
        {false, writeFile("n3.csv", "05-03-2026,C1,1,1,1,1\n\n05-03-2026,C2,1,1,1,1\n"),
         "line 2: 1 field, where"},
        {false, writeFile("n4.csv", "31-02-2026,C1,1,1,1,1\n"),
         "line 1, field WDATE: \"31-02-2026\" is not"},
        {false, writeFile("n5.csv", ""), "is empty"},
        // Figures that overflow or are no number are refused, never stored as 0.
        {false, writeFile("n6.csv", "05-03-2026,C1,1,1,1,1\n05-03-2026,C2,1,1,1e400,1\n"),
         "line 2, field MARGIN: \"1e400\" is too large for a number"},
        {false, writeFile("n7.csv", "05-03-2026,C1,1,NaN,1,1\n"),
         "line 1, field MTMVALUE: \"NaN\" is not a number"},
        // A figure is the whole field, never the number it begins with.
        {false, writeFile("n8.csv", "05-03-2026,C1,1,1,1,1\n05-03-2026,C2,12ab,1,1,1\n"),
         "line 2, field INITMARGIN: \"12ab\" is not a number"},
        {true, writeFile("m4.csv", "05MAR2026,a,b,c,M1,d,1O0,e,f,g,2\n"),
         "line 1, field SPLMGN: \"1O0\" is not a number"},
        {true, writeFile("m5.csv", "05MAR2026,a,b,c,M1,d,1,e,f,g,900.25 Rs\n"),
         "line 1, field MARGIN: \"900.25 Rs\" is not a number"},
        {false, writeFile("n9.csv", "05-03-0026,C1,1,1,1,1\n"),
         "line 1, field WDATE: \"05-03-0026\" is not"},
        {true, writeFile("m3.csv", "05MAR2026,a,b,c,M1,d,1,e,f,g,-1e200\n"),
         "line 1, field MARGIN: \"-1e200\" is larger than a NUMBER column takes"},
        {false, writeFile("n11.csv", "05-03-2026, ,1,1,1,1\n"),
         "line 1, field CLIENTCD: \" \" is empty"},
    };
    for (const auto& c : cases) {
        counts.clear();
        const bool ok = c.mcx ? ImportMarginFile_MCX(db(), ui, c.path, countBox())
                              : ImportMarginFile_NSE(db(), ui, c.path, countBox());
        EXPECT_FALSE(ok) << c.expected;
        // Nothing of a refused file is stored: its count box is left empty, never at the lines
        // read before the refusal; a missing file leaves the box alone.
        const bool found = QFileInfo(c.path).isFile();
        EXPECT_EQ(counts.isEmpty() ? QString("untouched") : counts.last(),
                  QString(found ? "" : "untouched"))
            << c.expected;
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1) << c.expected;
        // Every refusal names the file.
        EXPECT_TRUE(shown[0].contains(c.path) || c.path.isEmpty()) << shown[0].toStdString();
        EXPECT_TRUE(shown[0] == c.expected || shown[0].startsWith(c.expected) ||
                    (shown[0].startsWith("MESSAGE\tError\t") && shown[0].contains(c.expected)) ||
                    shown[0].contains(c.path + c.expected))
            << shown[0].toStdString();
        EXPECT_EQ(rows("SELECT * FROM SYSADM.FOMARGIN ORDER BY rowid"), before) << c.expected;
        EXPECT_EQ(rows(sequence), serialsBefore) << c.expected;
    }
}

// A damaged file can hold a field of a megabyte: the message quotes its first 80 characters.
TEST_F(ClientMarginImportTest, AHugeFieldIsCutInTheMessage) {
    const QString huge = "9" + QString(1 << 20, 'z');
    const QString cut = "\"" + huge.left(80) + "...\"";
    const struct {
        QString line;
        QString says;
    } cases[] = {
        {huge + ",C1,1,1,1,1", "line 1, field WDATE: " + cut + " is not a date"},
        {"05-03-2026,C1,1,1,1," + huge, "line 1, field SPLMGN: " + cut + " is not a number"},
        {"05-03-2026," + huge + ",1,1,1,1",
         "line 1, field CLIENTCD: " + cut + " is longer than the"},
    };
    for (const auto& c : cases) {
        const QString path = writeFile("huge.csv", (c.line + "\n").toLatin1());
        EXPECT_FALSE(ImportMarginFile_NSE(db(), ui, path, countBox()));
        const QStringList shown = ui.takeEvents();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(path + " " + c.says)) << shown[0].left(400).toStdString();
        EXPECT_LT(shown[0].size(), 300) << shown[0].left(400).toStdString();
    }
}

TEST_F(ClientMarginImportTest, TheDriverCallsReturnTheCountBox) {
    const QString path = writeFile("nse.csv", "05-03-2026,C1,1,1,1,1\n05-03-2026,C2,1,1,1,1\n");
    const QString bad = writeFile("bad.csv",
                                  "05-03-2026,C1,1,1,1,1\n05-03-2026,C2,1,1,1,1\n"
                                  "05-03-2026,C3,1,1,1,1\n05-03-2026,C4,x,1,1,1\n");
    const testing::DriveRun r =
        testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                          {"call:ImportMarginFile_NSE \"" + path + "\" 0",
                           "call:ImportMarginFile_MCX " + path + ".none 7",
                           "call:ImportMarginFile_NSE \"" + bad + "\" 7"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), 5) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines.mid(0, 3),
              (QStringList{"RESULT\tTrue\t2",
                           "MESSAGE\tImport\tMissing or Invalid Margin File: " + path +
                               ".none does not exist",
                           "RESULT\tFalse\t7"}));
    // Three lines were stored before the fourth was refused, and taken back with it.
    EXPECT_TRUE(r.lines[3].contains("line 4, field INITMARGIN")) << r.lines[3].toStdString();
    EXPECT_EQ(r.lines[4], "RESULT\tFalse\t");
}

}  // namespace
}  // namespace tv
