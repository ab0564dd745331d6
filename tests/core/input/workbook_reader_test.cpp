/*
 * Tests the workbook reader against .xls and .xlsx files: a kept .xls fixture, and .xlsx workbooks
 * built with libxlsxwriter, some of them then patched with libzip or by editing the archive's
 * bytes. A parameterised suite runs the same table, sheet-name and limit checks over both formats.
 * Plain tests cover damaged files, the external .xls reader program, links, limits on parts and
 * cells, cell addresses, cell text, date serials, escaped characters and error cells. A refusal is
 * expected as a WorkbookError whose message starts with the path and a colon. The .xls reader
 * program is a shared setting; one test changes it and sets it back to TEST_XLS_READER before it
 * ends.
 */
#include "workbook_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "qt_printers.h"

namespace tv {
namespace {

// The table of the kept .xls fixture (data/sample.xls, see make_sample_xls.pl), written here as
// .xlsx with the same cells.
QString writeSampleXlsx(const QString& path) {
    // The path is encoded with QFile::encodeName so the library opens the file Qt names; the path
    // is returned so that callers can chain on it.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* rates = workbook_add_worksheet(book, "Rates");
    // Two number formats mark the date cells: the one with a day only reads back as a QDate and
    // the one with hours as a QDateTime, as the first test expects.
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm");
    // Headings go in row 1 with D1 left empty; data goes in rows 2 and 4, and row 3 stays empty,
    // so the reader must keep an empty row between rows that hold data.
    worksheet_write_string(rates, 0, 0, "Kind", nullptr);
    worksheet_write_string(rates, 0, 1, "Name", nullptr);
    worksheet_write_string(rates, 0, 2, "When", nullptr);
    worksheet_write_string(rates, 0, 4, "Mixed", nullptr);
    worksheet_write_string(rates, 1, 0, "F", nullptr);
    worksheet_write_string(rates, 1, 1, "gold", nullptr);
    lxw_datetime d1 = {2008, 12, 5, 0, 0, 0};
    worksheet_write_datetime(rates, 1, 2, &d1, date);
    worksheet_write_number(rates, 1, 3, 1.5, nullptr);
    // Column E gets the number 10 here and the text abc in row 4, so the reader must make that
    // column text and give 10 as "10".
    worksheet_write_number(rates, 1, 4, 10, nullptr);
    worksheet_write_string(rates, 3, 0, "O", nullptr);
    worksheet_write_string(rates, 3, 1, "silver", nullptr);
    lxw_datetime d2 = {2009, 1, 5, 10, 30, 0};
    worksheet_write_datetime(rates, 3, 2, &d2, stamp);
    worksheet_write_number(rates, 3, 3, 2, nullptr);
    worksheet_write_string(rates, 3, 4, "abc", nullptr);
    // Formatting below the data makes no rows.
    worksheet_write_blank(rates, 9, 0, date);
    // A second sheet, after Rates in tab order, holding one heading and one number, for reading a
    // sheet by its name.
    lxw_worksheet* other = workbook_add_worksheet(book, "Other");
    worksheet_write_string(other, 0, 0, "A", nullptr);
    worksheet_write_number(other, 1, 0, 1, nullptr);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a failed close still fails the test.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

// Runs each test once per format, with the parameter "xls" or "xlsx" from the instantiation below.
class WorkbookReaderTest : public ::testing::TestWithParam<const char*> {
  protected:
    // For xls the kept fixture is read where it lies; for xlsx a fresh copy is written into this
    // test's temporary directory on each call.
    QString sample() {
        if (QString(GetParam()) == QLatin1String("xls")) return QStringLiteral(WORKBOOK_SAMPLE_XLS);
        return writeSampleXlsx(dir.filePath("sample.xlsx"));
    }
    // Removed with the fixture, and the written .xlsx goes with it.
    QTemporaryDir dir;
};

TEST_P(WorkbookReaderTest, FirstSheetIsReadAsATableWithTypedAndMixedColumns) {
    // With no sheet named, the first sheet in tab order is read.
    const WorkbookTable t = ReadWorkbookTable(sample());
    EXPECT_EQ(t.sheetName, "Rates");
    // The empty D1 still yields a heading, F4, so the column that holds 1.5 and 2 is named.
    EXPECT_EQ(t.headings, (QStringList{"Kind", "Name", "When", "F4", "Mixed"}));
    ASSERT_EQ(t.rowCount(), 3);  // the empty row between stays, the formatted blank row does not
    const QVariantList first{QString("F"), QString("gold"), QDate(2008, 12, 5), 1.5, QString("10")};
    EXPECT_EQ(t.rows.at(0), first);
    // Row 3 of the sheet is empty, so each value of table row 1 is null.
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(t.value(1, c).isNull()) << c;
    const QVariantList third{QString("O"), QString("silver"),
                             QDateTime(QDate(2009, 1, 5), QTime(10, 30)), 2.0, QString("abc")};
    EXPECT_EQ(t.rows.at(2), third);
    // Dates read as text as DD-MON-YYYY in capitals, and numbers lose trailing zeros: 2.0 gives
    // "2" and 1.5 gives "1.5".
    EXPECT_EQ(t.text(0, 2), "05-DEC-2008");
    EXPECT_EQ(t.text(2, 3), "2");
    EXPECT_EQ(t.text(0, 3), "1.5");
    EXPECT_EQ(t.text(1, 0), "");
    // A row past the end gives a null value rather than throwing.
    EXPECT_TRUE(t.value(7, 0).isNull());
    // A column is found by its heading without regard to case.
    EXPECT_EQ(t.column("mixed"), 4);
}

TEST_P(WorkbookReaderTest, SheetsAreListedInTabOrderAndReadByName) {
    const QString path = sample();
    EXPECT_EQ(WorkbookSheetNames(path), (QStringList{"Rates", "Other"}));
    // Both spellings reach the sheet Other: a name matches without regard to case, and a trailing
    // $ is accepted.
    for (const QString name : {"Other", "other$"}) {
        const WorkbookTable t = ReadWorkbookTable(path, name);
        EXPECT_EQ(t.headings, QStringList{"A"});
        EXPECT_EQ(t.rows, (QList<QVariantList>{{1.0}}));
    }
    // A sheet that is not in the workbook throws, and the message names both the file and the
    // sheet asked for.
    try {
        ReadWorkbookTable(path, "Missing");
        FAIL();
    } catch (const WorkbookError& e) {
        EXPECT_TRUE(e.message().contains(path) && e.message().contains("Missing"))
            << e.message().toStdString();
    }
}

TEST_P(WorkbookReaderTest, SheetsPastTheLimitsAreRefused) {
    const QString path = sample();
    const bool xls = QString(GetParam()) == QLatin1String("xls");
    // Rates stores 14 cells (the .xlsx a 15th, a formatted blank) in A1:E4.
    const struct {
        WorkbookLimits limits;
        QString reason;  // empty: read
    } cases[] = {
        {{.cells = 13}, "sheet Rates holds more than 13 cells; such a sheet is not read"},
        {{.cells = 19},
         "sheet Rates uses the cells A1:E4, more than 19 cells; such a sheet is not read"},
        {{.cells = 20}, {}},
        {{.partBytes = 100},
         xls ? "the workbook expands to more than 100 bytes; such a workbook is not read"
             : "part xl/_rels/workbook.xml.rels expands to more than 100 bytes; such a workbook "
               "is not read"},
    };
    // Each case either reads the three rows, with an empty reason, or throws exactly "PATH:
    // REASON". With a 100-byte limit the .xlsx reader names xl/_rels/workbook.xml.rels, while the
    // .xls reader names the whole workbook.
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(ReadWorkbookTable(path, {}, c.limits).rowCount(), 3);
            EXPECT_TRUE(c.reason.isEmpty()) << c.reason.toStdString();
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.message(), path + ": " + c.reason);
        }
    }
}

// Names the two runs of each parameterised test by their format.
INSTANTIATE_TEST_SUITE_P(Formats, WorkbookReaderTest, ::testing::Values("xls", "xlsx"));

// Reads a whole file; a file that cannot be opened fails the test and gives empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Writes the bytes over the file and returns its path for chaining; the data reaches the file when
// f closes at return.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// Wraps row elements in a minimal worksheet document in the SpreadsheetML namespace, ready to
// replace a sheet part through xlsxWithSheet.
QByteArray sheetXml(const QString& sheetData) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
               "spreadsheetml/2006/main\"><sheetData>%1</sheetData></worksheet>")
        .arg(sheetData)
        .toUtf8();
}

// A workbook of one sheet, Sheet1, written by the library, then its sheet part replaced, so that
// any content can be given.
QString xlsxWithSheet(const QString& path, const QByteArray& sheet) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    // One number cell, so that the library writes a sheet part for the archive edit below to
    // replace.
    worksheet_write_number(workbook_add_worksheet(book, "Sheet1"), 0, 0, 1, nullptr);
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    // libzip reopens the closed archive for changing; ZIP_FL_OVERWRITE replaces the existing entry
    // of that name rather than failing on the duplicate.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, nullptr);
    EXPECT_NE(zip, nullptr);
    zip_source_t* part = zip_source_buffer(zip, sheet.constData(), sheet.size(), 0);
    EXPECT_GE(zip_file_add(zip, "xl/worksheets/sheet1.xml", part, ZIP_FL_OVERWRITE), 0);
    EXPECT_EQ(zip_close(zip), 0);  // reads `sheet`, which lives until here
    return path;
}

// A workbook whose only sheet holds one number cell at `ref`, in a row numbered `row`.
QString oneCellWorkbook(const QString& path, const QString& ref, const QString& row) {
    // The row number is given apart from the reference, so a test can put either one out of range.
    return xlsxWithSheet(
        path,
        sheetXml(QStringLiteral("<row r=\"%1\"><c r=\"%2\"><v>7</v></c></row>").arg(row, ref)));
}

// Where a part's compressed data starts in an archive's bytes, and where its local header and
// its directory entry give its size unpacked.
struct PartPlace {
    // Each offset stays -1 while the part is not found.
    qsizetype data = -1;
    qsizetype localSize = -1;
    qsizetype directorySize = -1;
};

// Scans for the ZIP local header and central directory signatures. In a local header the file name
// starts 30 bytes in and its length sits 26 bytes in; in a directory entry they are 46 and 28. The
// data follows the name and an extra field whose length sits 28 bytes in.
PartPlace placeOf(const QByteArray& zip, const QByteArray& part) {
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    PartPlace place;
    for (qsizetype at = 0; (at = zip.indexOf("PK\x03\x04", at)) >= 0; at += 4)
        if (zip.mid(at + 30, u16(at + 26)) == part) {
            // The local header's uncompressed size sits 22 bytes in; if a name repeats, the last
            // matching header wins.
            place.localSize = at + 22;
            place.data = at + 30 + u16(at + 26) + u16(at + 28);
        }
    // A central directory entry keeps its uncompressed size 24 bytes in.
    for (qsizetype at = 0; (at = zip.indexOf("PK\x01\x02", at)) >= 0; at += 4)
        if (zip.mid(at + 46, u16(at + 28)) == part) place.directorySize = at + 24;
    EXPECT_TRUE(place.data > 0 && place.directorySize > 0) << part.toStdString();
    return place;
}

// The kept .xls fixture with its first number record made a dimensions record whose last row
// lies far past any sheet: the .xls library reads outside its memory on opening it (SIGSEGV).
QByteArray crashingXls() {
    // Only the first match is patched, in place, so the file keeps its size and the rest of its
    // records.
    QByteArray bytes = fileBytes(QStringLiteral(WORKBOOK_SAMPLE_XLS));
    const qsizetype number = bytes.indexOf(QByteArray("\x03\x02\x0e\x00", 4));
    EXPECT_GT(number, 0);
    bytes[number] = '\x00';
    bytes[number + 11] = '\xE0';
    return bytes;
}

TEST(WorkbookReader, DamagedWorkbooksAreRefusedNamingTheFileOnce) {
    QTemporaryDir dir;
    const QByteArray xls = fileBytes(QStringLiteral(WORKBOOK_SAMPLE_XLS));
    const QByteArray xlsx = fileBytes(writeSampleXlsx(dir.filePath("sample.xlsx")));
    // Sixteen bytes of the sheet part's compressed data, starting 8 bytes in, are overwritten, so
    // the archive still opens but inflating the sheet fails.
    QByteArray badDeflate = xlsx;
    const qsizetype sheetData = placeOf(xlsx, "xl/worksheets/sheet1.xml").data;
    for (int i = 8; i < 24; ++i) badDeflate[sheetData + i] = '\xFF';
    // Dropping the last 30 characters removes both closing tags of the document and part of the
    // cell, so the document ends early.
    const QByteArray unclosed = sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c>").chopped(30);
    // The workbook written under this part holds no text, so the shared text index 4 in B2 names
    // nothing.
    const QByteArray noSharedText = sheetXml("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>4</v></c></row>");

    const struct {
        const char* name;
        QByteArray bytes;    // of the file; an .xlsx sheet part for the *.sheet.xlsx
        const char* reason;  // how the message goes on after "PATH: "
    } cases[] = {
        {"absent.xls", {}, "the file does not exist"},
        // No file either, and named for what it is; the FIFO is not waited on.
        {"folder.xls", {}, "the file does not exist: it is a directory, not a file"},
        {"fifo.xlsx", {}, "the file does not exist: it is a FIFO, not a file"},
        {"text.xls", "KIND,NAME\nF,gold\n", "the file is not an Excel workbook"},
        {"header.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'),
         "the file is no readable .xls workbook (error "},
        {"half.xls", xls.left(xls.size() / 2), "the file is no readable .xls workbook (error "},
        {"crash.xls", crashingXls(), "the workbook is damaged and cannot be read"},
        {"half.xlsx", xlsx.left(xlsx.size() / 2), "the file is no readable .xlsx workbook"},
        {"deflate.xlsx", badDeflate, "part xl/worksheets/sheet1.xml is damaged"},
        {"unclosed.sheet.xlsx", unclosed,
         "part xl/worksheets/sheet1.xml is damaged (line 1: Premature end of document.)"},
        {"sharedtext.sheet.xlsx", noSharedText, "cell B2 of sheet Sheet1 names no shared text"},
    };
    // Each case's file is made by the kind its name gives; absent.xls gets nothing written, so it
    // stays missing.
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        if (path.endsWith("folder.xls"))
            ASSERT_TRUE(QDir().mkdir(path));
        else if (path.endsWith("fifo.xlsx"))
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (path.endsWith(".sheet.xlsx"))
            xlsxWithSheet(path, c.bytes);
        else if (!c.bytes.isEmpty())
            writeFile(path, c.bytes);
        try {
            // Reading must throw, and the message must start with the path and the reason and hold
            // the path only once.
            ReadWorkbookTable(path);
            ADD_FAILURE() << c.name;
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.message().startsWith(path + ": " + c.reason))
                << e.message().toStdString();
            EXPECT_EQ(e.message().count(path), 1) << e.message().toStdString();
        }
    }
    // The crash was the reader process's: reading goes on.
    EXPECT_EQ(WorkbookSheetNames(QStringLiteral(WORKBOOK_SAMPLE_XLS)),
              (QStringList{"Rates", "Other"}));
}

// The reader is the one installed with the program (the build puts it where an install does,
// in ../libexec/teravolk from the programs), checked as every program the operator's process
// runs; one that is missing, reached through a link or in a folder others may write is named.
TEST(WorkbookReader, TheXlsReaderIsTheOneInstalledWithTheProgram) {
    // After the set program is cleared, the default reader still reads the fixture.
    SetXlsReaderProgram({});
    EXPECT_EQ(WorkbookSheetNames(QStringLiteral(WORKBOOK_SAMPLE_XLS)),
              (QStringList{"Rates", "Other"}));
    QTemporaryDir dir;
    const QString link = dir.filePath("link-reader");
    // A symbolic link to the working reader, which must still be refused.
    ASSERT_TRUE(QFile::link(QStringLiteral(TEST_XLS_READER), link));
    const QString open = dir.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    // 0x7777 sets every permission flag, so others may write the folder; a copy of the reader
    // placed inside must be refused, and the folder named.
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_XLS_READER), open + "/reader"));
    const struct {
        QString reader;
        QString says;
    } cases[] = {
        {dir.filePath("missing-reader"), "cannot be found"},
        {link, "is a link"},
        {open + "/reader", "folder " + open + " of the program"},
    };
    // Any std::exception is caught, since only its what() text is checked.
    for (const auto& c : cases) {
        SetXlsReaderProgram(c.reader);
        try {
            WorkbookSheetNames(QStringLiteral(WORKBOOK_SAMPLE_XLS));
            ADD_FAILURE() << "read without its reader: " << c.reader.toStdString();
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString(e.what()).contains("the .xls reader cannot be started"))
                << e.what();
            EXPECT_TRUE(QString(e.what()).contains(c.says)) << e.what();
        }
    }
    // Restored because the setting outlasts this test and other tests read .xls files.
    SetXlsReaderProgram(QStringLiteral(TEST_XLS_READER));
}

// The workbook is read from the descriptor it was checked by, in both formats; a link the
// operator made to a workbook is read as ever.
TEST(WorkbookReader, AWorkbookIsReadFromTheFileThatWasOpened) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("book.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(xlsx).constData());
    workbook_add_worksheet(book, "Rates");
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    // Links to workbooks are followed and read, unlike a link to the reader program.
    const QString xlsLink = dir.filePath("linked.xls");
    const QString xlsxLink = dir.filePath("linked.xlsx");
    ASSERT_TRUE(QFile::link(QStringLiteral(WORKBOOK_SAMPLE_XLS), xlsLink));
    ASSERT_TRUE(QFile::link(xlsx, xlsxLink));
    EXPECT_EQ(WorkbookSheetNames(xlsLink), (QStringList{"Rates", "Other"}));
    EXPECT_EQ(WorkbookSheetNames(xlsxLink), QStringList{"Rates"});
    // Reading through the link finds the same sheet as reading the fixture by its own path.
    EXPECT_EQ(ReadWorkbookTable(xlsLink, "Other").sheetName,
              ReadWorkbookTable(QStringLiteral(WORKBOOK_SAMPLE_XLS), "Other").sheetName);
}

TEST(WorkbookReader, XlsxPartsAreRefusedPastTheirLimitsWhateverSizeTheArchiveGives) {
    QTemporaryDir dir;
    // Three shared texts of 6 characters in all over 300 numbers: a sheet part of some 10 KB.
    const auto write = [&](const QString& name, qint64 declaredSize) {
        const QString path = dir.filePath(name);
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        worksheet_write_string(sheet, 0, 0, "ab", nullptr);
        worksheet_write_string(sheet, 0, 1, "cd", nullptr);
        worksheet_write_string(sheet, 0, 2, "ef", nullptr);
        for (int r = 1; r <= 300; ++r) worksheet_write_number(sheet, r, 0, r, nullptr);
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        // A declared size of 0 or more is written as a 32-bit little-endian number over both size
        // fields of the sheet part; the compressed data stays as written.
        if (declaredSize >= 0) {
            QByteArray bytes = fileBytes(path);
            const PartPlace place = placeOf(bytes, "xl/worksheets/sheet1.xml");
            const auto size = static_cast<quint32>(declaredSize);
            qToLittleEndian(size, bytes.data() + place.localSize);
            qToLittleEndian(size, bytes.data() + place.directorySize);
            writeFile(path, bytes);
        }
        return path;
    };
    const QString sheetTooLarge = QStringLiteral(
        "part xl/worksheets/sheet1.xml expands to more than 4000 bytes; such a workbook is not "
        "read");
    const struct {
        const char* name;
        WorkbookLimits limits;
        qint64 declaredSize;  // -1: as written
        QString reason;       // empty: read
    } cases[] = {
        {"fits.xlsx", {}, -1, {}},
        {"large.xlsx", {.partBytes = 4000}, -1, sheetTooLarge},
        // Unpacking stops at the limit, not at the size the archive gives.
        {"understated.xlsx", {.partBytes = 4000}, 100, sheetTooLarge},
        {"understatedfits.xlsx", {}, 100, {}},
        {"texts.xlsx",
         {.sharedTexts = 2},
         -1,
         "part xl/sharedStrings.xml holds more than 2 shared texts; such a workbook is not read"},
        {"characters.xlsx",
         {.sharedTexts = 3, .sharedTextCharacters = 5},
         -1,
         "part xl/sharedStrings.xml holds more than 5 characters of shared text; such a workbook "
         "is not read"},
        {"textsfit.xlsx", {.sharedTexts = 3, .sharedTextCharacters = 6}, -1, {}},
        {"cells.xlsx",
         {.cells = 302},
         -1,
         "sheet Sheet1 holds more than 302 cells; such a sheet is not read"},
    };
    // cells.xlsx holds 3 headings and 300 numbers, 303 cells, one past 302. The shared texts are 3
    // texts of 2 characters, 6 in all. A claimed size of 100 neither lets the part past 4000 bytes
    // nor stops it from being read in full.
    for (const auto& c : cases) {
        const QString path = write(c.name, c.declaredSize);
        try {
            const WorkbookTable table = ReadWorkbookTable(path, {}, c.limits);
            EXPECT_TRUE(c.reason.isEmpty()) << c.name;
            EXPECT_EQ(table.headings, (QStringList{"ab", "cd", "ef"})) << c.name;
            EXPECT_EQ(table.rowCount(), 300) << c.name;
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.message(), path + ": " + c.reason) << c.name;
        }
    }
}

// The heading row holds no cells, yet C4 still gives three columns and three rows below row 1,
// with 7 at index 2, 2.
TEST(WorkbookReader, CellAddressesNeitherSizeTheTableNorOverflow) {
    QTemporaryDir dir;
    struct Case {
        const char* ref;
        const char* row;
        const char* refusal;  // nullptr: read
    } cases[] = {
        {"C4", "4", nullptr},
        {"XFD1048576", "1048576", "uses the cells A1:XFD1048576, more than 5000000 cells"},
        {"XFE1", "1", "has a cell at XFE1, beyond the sheet's last cell XFD1048576"},
        {"AAAAAAAB1", "1", "has a cell at AAAAAAAB1, beyond"},
        {"A1048577", "1048577", "has a cell at row 1048577, beyond"},
        {"A99999999999", "99999999999", "beyond the sheet's last cell"},
    };
    // XFD1048576 is the last cell, but A1:XFD1048576 spans 16384 by 1048576 cells, past the
    // default 5000000. The other addresses lie beyond that cell; the last has a row past the
    // 32-bit range and must be refused, not wrapped into range.
    for (const Case& c : cases) {
        const QString path =
            oneCellWorkbook(dir.filePath(QString("%1.xlsx").arg(c.ref)), c.ref, c.row);
        try {
            const WorkbookTable table = ReadWorkbookTable(path);
            EXPECT_EQ(c.refusal, nullptr) << c.ref;
            EXPECT_EQ(table.columnCount(), 3) << c.ref;
            EXPECT_EQ(table.rowCount(), 3) << c.ref;
            EXPECT_EQ(table.value(2, 2), QVariant(7.0)) << c.ref;
        } catch (const WorkbookError& e) {
            ASSERT_NE(c.refusal, nullptr) << c.ref << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(path + ": sheet Sheet1 "))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.refusal)) << e.message().toStdString();
        }
    }
}

TEST(WorkbookReader, CellTextOfEachKind) {
    const struct {
        QVariant cell;
        const char* text;
    } cases[] = {
        {QVariant(), ""},
        {QVariant(80.0), "80"},
        {QVariant(-0.5), "-0.5"},
        {QVariant(1234567.25), "1234567.25"},
        {QVariant(QDate(2008, 12, 5)), "05-DEC-2008"},
        {QVariant(QDateTime(QDate(2009, 1, 5), QTime(9, 5, 7))), "05-JAN-2009 09:05:07"},
        {QVariant(true), "TRUE"},
        {QVariant(QString(" x ")), " x "},
    };
    // A null gives empty text, a number loses trailing zeros, dates and times come in capitals
    // with seconds, true gives TRUE, and text keeps its spaces.
    for (const auto& c : cases) EXPECT_EQ(WorkbookCellText(c.cell), c.text);
}

// A serial past the last day a workbook holds is no date: the cell stays its number, which a
// date's reader refuses by its value, never an empty cell (a column read as text would give an
// invalid date as empty text).
TEST(WorkbookReader, DateSerialsBeyondTheCalendarGiveNoDate) {
    QTemporaryDir dir;
    const QString path = dir.filePath("serials.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    // A column each, so that each keeps its own kind; in the last, among texts.
    const double serials[] = {2958465.0, 2958466.0, 1e300, -1e300, 3000000.0};
    for (int i = 0; i < 5; ++i) {
        worksheet_write_string(sheet, 0, i, "When", nullptr);
        worksheet_write_number(sheet, 1, i, serials[i], date);
    }
    // This text under the last serial makes column E mixed, so its 3000000 reads as the text
    // "3000000".
    worksheet_write_string(sheet, 2, 4, "26-DEC-2026", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    const WorkbookTable t = ReadWorkbookTable(path);
    ASSERT_EQ(t.rowCount(), 2);
    // 2958465 reads as 9999-12-31, the last day; 2958466 and the huge values 1e300 and -1e300 stay
    // numbers.
    EXPECT_EQ(t.value(0, 0), QVariant(QDate(9999, 12, 31)));
    for (int c = 1; c < 4; ++c) EXPECT_EQ(t.value(0, c), QVariant(serials[c])) << c;
    EXPECT_EQ(t.value(0, 4), QVariant(QStringLiteral("3000000")));
}

// A workbook writes a character XML cannot hold as _xHHHH_, and a typed "_xHHHH_" as
// _x005F_xHHHH_: the cell reads as typed, so a control character reaches the field checks.
TEST(WorkbookReader, EscapedCharactersReadAsTheCellHoldsThem) {
    QTemporaryDir dir;
    const QString written = dir.filePath("written.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(written).constData());
    lxw_worksheet* ws = workbook_add_worksheet(book, "Sheet1");
    worksheet_write_string(ws, 0, 0, "Name", nullptr);
    worksheet_write_string(ws, 1, 0, "A\001B", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    // A control character written by the library reads back as it was written.
    EXPECT_EQ(ReadWorkbookTable(written).value(0, 0), QVariant(QString("A\001B")));

    const struct {
        const char* stored;
        QString read;
    } cases[] = {
        {"a_x0001_b", QString("a\001b")},
        {"_x005F_x0041_", QString("_x0041_")},
        {"_x00e9_t_x00E9_", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {"_x12_ _x00G1_ _x0041", QString("_x12_ _x00G1_ _x0041")},
        {"plain", QString("plain")},
    };
    // Row 1 gives a heading, so case i lands in table row i.
    QString rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>H</t></is></c></row>";
    int r = 2;
    for (const auto& c : cases)
        rows += QString("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>%2</t></is></c></row>")
                    .arg(r++)
                    .arg(c.stored);
    const WorkbookTable t =
        ReadWorkbookTable(xlsxWithSheet(dir.filePath("inline.xlsx"), sheetXml(rows)));
    // An escape needs four hex digits, in either case, between _x and _. _x12_, _x00G1_ and _x0041
    // without its closing underscore stay as typed, and _x005F_ gives an underscore, so
    // _x005F_x0041_ reads _x0041_.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(t.value(i, 0), QVariant(cases[i].read)) << cases[i].stored;
}

TEST(WorkbookReader, ErrorCellsStayErrorsAndSerialsKeepTheirDay) {
    QTemporaryDir dir;
    // An error cell in a number column and in a mixed one; a serial a fraction of a second short
    // of midnight, with a date style.
    const QByteArray sheet = sheetXml(QStringLiteral(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>P</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>M</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"e\"><v>#N/A</v></c><c r=\"B2\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>2.5</v></c><c r=\"B3\" t=\"e\"><v>#DIV/0!</v></c>"
        "</row><row r=\"4\"><c r=\"A4\"><v>3</v></c>"
        "<c r=\"B4\" t=\"inlineStr\"><is><t>x</t></is></c></row>"));
    // Rows 2 to 4 give three rows; column A holds an error and numbers, and column B a number, an
    // error and text.
    const WorkbookTable t = ReadWorkbookTable(xlsxWithSheet(dir.filePath("e.xlsx"), sheet));
    ASSERT_EQ(t.rowCount(), 3);
    // An error in a number column stays an error cell, and its code shows as its text.
    EXPECT_TRUE(IsWorkbookErrorCell(t.value(0, 0)));
    EXPECT_EQ(WorkbookCellText(t.value(0, 0)), "#N/A");
    EXPECT_EQ(t.value(1, 0), QVariant(2.5));
    // An error in the mixed column stays an error, though the column's other values become text.
    EXPECT_TRUE(IsWorkbookErrorCell(t.value(1, 1)));
    EXPECT_EQ(t.value(0, 1), QVariant(QString("1")));  // the mixed column is text

    const QString path = dir.filePath("late.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(book, "Sheet1");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy hh:mm:ss");
    worksheet_write_string(ws, 0, 0, "When", nullptr);
    // 0.9999999 of a day is 86399.99136 seconds, so the time reads 23:59:59 and the day stays 5
    // February instead of rounding into the next.
    worksheet_write_number(ws, 1, 0, 40214.9999999, date);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const QVariant late = ReadWorkbookTable(path).value(0, 0);
    EXPECT_EQ(late, QVariant(QDateTime(QDate(2010, 2, 5), QTime(23, 59, 59))));
}

}  // namespace
}  // namespace tv
