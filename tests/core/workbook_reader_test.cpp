#include "workbook_reader.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt_printers.h"

namespace tv {
namespace {

// The table of the kept .xls fixture (data/sample.xls, see make_sample_xls.pl), written here as
// .xlsx with the same cells.
QString writeSampleXlsx(const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* rates = workbook_add_worksheet(book, "Rates");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm");
    worksheet_write_string(rates, 0, 0, "Kind", nullptr);
    worksheet_write_string(rates, 0, 1, "Name", nullptr);
    worksheet_write_string(rates, 0, 2, "When", nullptr);
    worksheet_write_string(rates, 0, 4, "Mixed", nullptr);
    worksheet_write_string(rates, 1, 0, "F", nullptr);
    worksheet_write_string(rates, 1, 1, "gold", nullptr);
    lxw_datetime d1 = {2008, 12, 5, 0, 0, 0};
    worksheet_write_datetime(rates, 1, 2, &d1, date);
    worksheet_write_number(rates, 1, 3, 1.5, nullptr);
    worksheet_write_number(rates, 1, 4, 10, nullptr);
    worksheet_write_string(rates, 3, 0, "O", nullptr);
    worksheet_write_string(rates, 3, 1, "silver", nullptr);
    lxw_datetime d2 = {2009, 1, 5, 10, 30, 0};
    worksheet_write_datetime(rates, 3, 2, &d2, stamp);
    worksheet_write_number(rates, 3, 3, 2, nullptr);
    worksheet_write_string(rates, 3, 4, "abc", nullptr);
    // Formatting below the data makes no rows.
    worksheet_write_blank(rates, 9, 0, date);
    lxw_worksheet* other = workbook_add_worksheet(book, "Other");
    worksheet_write_string(other, 0, 0, "A", nullptr);
    worksheet_write_number(other, 1, 0, 1, nullptr);
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

class WorkbookReaderTest : public ::testing::TestWithParam<const char*> {
  protected:
    QString sample() {
        if (QString(GetParam()) == QLatin1String("xls")) return QStringLiteral(WORKBOOK_SAMPLE_XLS);
        return writeSampleXlsx(dir.filePath("sample.xlsx"));
    }
    QTemporaryDir dir;
};

TEST_P(WorkbookReaderTest, FirstSheetIsReadAsATableWithTypedAndMixedColumns) {
    const WorkbookTable t = ReadWorkbookTable(sample());
    EXPECT_EQ(t.sheetName, "Rates");
    EXPECT_EQ(t.headings, (QStringList{"Kind", "Name", "When", "F4", "Mixed"}));
    ASSERT_EQ(t.rowCount(), 3);  // the empty row between stays, the formatted blank row does not
    const QVariantList first{QString("F"), QString("gold"), QDate(2008, 12, 5), 1.5, QString("10")};
    EXPECT_EQ(t.rows.at(0), first);
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(t.value(1, c).isNull()) << c;
    const QVariantList third{QString("O"), QString("silver"),
                             QDateTime(QDate(2009, 1, 5), QTime(10, 30)), 2.0, QString("abc")};
    EXPECT_EQ(t.rows.at(2), third);
    EXPECT_EQ(t.text(0, 2), "05-DEC-2008");
    EXPECT_EQ(t.text(2, 3), "2");
    EXPECT_EQ(t.text(0, 3), "1.5");
    EXPECT_EQ(t.text(1, 0), "");
    EXPECT_TRUE(t.value(7, 0).isNull());
    EXPECT_EQ(t.column("mixed"), 4);
}

TEST_P(WorkbookReaderTest, SheetsAreListedInTabOrderAndReadByName) {
    const QString path = sample();
    EXPECT_EQ(WorkbookSheetNames(path), (QStringList{"Rates", "Other"}));
    for (const QString name : {"Other", "other$"}) {
        const WorkbookTable t = ReadWorkbookTable(path, name);
        EXPECT_EQ(t.headings, QStringList{"A"});
        EXPECT_EQ(t.rows, (QList<QVariantList>{{1.0}}));
    }
    try {
        ReadWorkbookTable(path, "Missing");
        FAIL();
    } catch (const WorkbookError& e) {
        EXPECT_TRUE(e.message().contains(path) && e.message().contains("Missing"))
            << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookReaderTest, ::testing::Values("xls", "xlsx"));

TEST(WorkbookReader, FilesThatAreNoReadableWorkbookAreRefusedNamingTheFile) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // A zip archive without workbook parts: an .xlsx whose parts are missing.
    QString zipOnly = dir.filePath("nozip.xlsx");
    {
        lxw_workbook* book = workbook_new(QFile::encodeName(zipOnly).constData());
        workbook_add_worksheet(book, nullptr);
        workbook_close(book);
        QFile f(zipOnly);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Damage the archive's directory, so that no part can be found.
        bytes.truncate(bytes.size() / 2);
        f.resize(0);
        f.write(bytes);
    }
    const QStringList paths{
        dir.filePath("absent.xls"),
        write("text.xls", "KIND,NAME\nF,gold\n"),
        write("damaged.xls",
              QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x')),
        zipOnly,
    };
    for (const QString& path : paths) {
        try {
            ReadWorkbookTable(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const WorkbookError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
}

// A workbook whose only sheet holds one number cell at `ref`, in a row numbered `row`: written
// by the library, then its sheet part replaced, so that any address can be given.
QString oneCellWorkbook(const QString& path, const QString& ref, const QString& row) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    worksheet_write_number(workbook_add_worksheet(book, "Sheet1"), 0, 0, 1, nullptr);
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    static QByteArray sheet;  // the archive reads it when it is closed
    sheet = QStringLiteral(
                "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats"
                ".org/spreadsheetml/2006/main\"><sheetData><row r=\"%1\"><c r=\"%2\">"
                "<v>7</v></c></row></sheetData></worksheet>")
                .arg(row, ref)
                .toUtf8();
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, nullptr);
    EXPECT_NE(zip, nullptr);
    zip_source_t* part = zip_source_buffer(zip, sheet.constData(), sheet.size(), 0);
    EXPECT_GE(zip_file_add(zip, "xl/worksheets/sheet1.xml", part, ZIP_FL_OVERWRITE), 0);
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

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
            EXPECT_TRUE(e.message().startsWith("Workbook " + path + ": sheet Sheet1 "))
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
    for (const auto& c : cases) EXPECT_EQ(WorkbookCellText(c.cell), c.text);
}

}  // namespace
}  // namespace tv
