#include "workbook_reader.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tv {
namespace {

// A workbook as a spreadsheet program writes it: titles, text, numbers, a date cell, a blank
// cell and an empty row, and a second sheet that is not read.
void writeWorkbook(const QString& path, bool inlineStrings) {
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Margins");
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "mm/dd/yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd-mmm-yy hh:mm");
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format(percent, "0.00%");
    const char* titles[] = {"Sr", "Date", "Code", "Symbol"};
    for (int c = 0; c < 4; ++c) worksheet_write_string(sheet, 0, c, titles[c], nullptr);
    lxw_datetime date = {2010, 1, 25, 0, 0, 0};
    lxw_datetime stamp = {2010, 1, 25, 14, 30, 0};
    worksheet_write_number(sheet, 1, 0, 1, nullptr);
    worksheet_write_datetime(sheet, 1, 1, &date, dateFormat);
    worksheet_write_string(sheet, 1, 2, "A&B <x>", nullptr);
    worksheet_write_string(sheet, 1, 3, "GOLD", nullptr);
    worksheet_write_number(sheet, 1, 5, 12.5, nullptr);
    worksheet_write_number(sheet, 1, 6, 0.25, percent);
    worksheet_write_number(sheet, 3, 0, 100000, nullptr);
    worksheet_write_datetime(sheet, 3, 1, &stamp, dateTimeFormat);
    worksheet_write_boolean(sheet, 3, 2, 1, nullptr);
    lxw_worksheet* other = workbook_add_worksheet(book, "Other");
    worksheet_write_string(other, 0, 0, "not read", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

TEST(WorkbookReader, ReadsTheFirstSheetBelowItsTitles) {
    QTemporaryDir dir;
    for (bool inlineStrings : {false, true}) {
        const QString path = dir.filePath(inlineStrings ? "inline.xlsx" : "shared.xlsx");
        writeWorkbook(path, inlineStrings);
        const WorkbookSheet sheet = ReadWorkbookFirstSheet(path);
        EXPECT_EQ(sheet.name, "Margins");
        EXPECT_EQ(sheet.titles, (QStringList{"Sr", "Date", "Code", "Symbol"}));
        EXPECT_EQ(sheet.rows,
                  (QList<QStringList>{{"1", "2010-01-25", "A&B <x>", "GOLD", "", "12.5", "0.25"},
                                      {},
                                      {"100000", "2010-01-25 14:30:00", "TRUE"}}))
            << inlineStrings;
        EXPECT_EQ(ReadFirstSheet(path), sheet.rows);
    }
}

// The same kind of sheet in the older format, written once by a spreadsheet library.
TEST(WorkbookReader, ReadsAnOlderFormatWorkbook) {
    const QString path = QStringLiteral(TEST_SOURCE_DIR) +
                         QStringLiteral("/data/first_sheet.xls");
    const WorkbookSheet sheet = ReadWorkbookFirstSheet(path);
    EXPECT_EQ(sheet.name, "Margins");
    EXPECT_EQ(sheet.titles, (QStringList{"Sr", "Date", "Code", "Symbol"}));
    EXPECT_EQ(sheet.rows, (QList<QStringList>{{"1", "2010-01-25", "A&B <x>", "GOLD", "", "12.5"},
                                              {},
                                              {"100000", "2010-01-25 14:30:00"}}));
}

TEST(WorkbookReader, RefusesWhatIsNoWorkbook) {
    QTemporaryDir dir;
    const QString text = dir.filePath("margin.xlsx");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Sr,Date\n1,2\n");
    f.close();
    const QString zip = dir.filePath("fake.xlsx");
    QFile z(zip);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.write("PK\x03\x04 truncated");
    z.close();
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {text, text + ": not a workbook (.xls or .xlsx)"},
        {zip, zip + ": not a workbook that can be read"},
        {dir.filePath("missing.xls"), dir.filePath("missing.xls") + ": the file does not exist"},
    };
    for (const auto& c : cases) {
        try {
            ReadWorkbookFirstSheet(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace tv
