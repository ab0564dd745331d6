#pragma once

// Reads one worksheet of an Excel workbook as a table, the way the imports have always read
// workbooks: the first row holds the column headings, the rows below it are the data, and the
// cells are taken by position.
//
// Formats: .xls (BIFF, through libfreexl) and .xlsx (Office Open XML, through libzip and Qt's
// XML stream reader). The format is told by the file's content, not its extension, so an .xlsx
// saved under an .xls name still reads. An .xls is read by teravolk-xls-reader, a process of its
// own (core/xls_reader_main.cpp), as a damaged file can make the .xls library crash: a reader
// that ends on a signal, an abort, an error or a time-out makes the workbook damaged, and the
// program goes on. The reader is looked for beside the program's executable, then in
// ../libexec/teravolk and ../lib/teravolk from it (where an install, and the build, put it).
//
// Cell values (QVariant):
//   - an empty cell is a null QVariant (isNull());
//   - a number is a double;
//   - a date is a QDate, a date with a time of day a QDateTime (a cell counts as a date when its
//     number format is a date format; a bare time of day stays a number, the fraction of a day,
//     and so does a serial past the last day a workbook can hold);
//   - text is a QString; a cell holding only blanks keeps them;
//   - a logical cell is a bool;
//   - an error cell (#N/A, #DIV/0!, #VALUE!...) is a WorkbookErrorCell holding its text: never
//     read as empty, so that a reader of the cell refuses it, naming it.
// Mixed columns are read as text: when a column holds cells of more than one of these kinds
// (empty cells aside), every cell of that column is given as its text (numbers without a
// trailing ".0", dates as "DD-MON-YYYY", with " HH24:MI:SS" when they carry a time, logical
// cells as "TRUE"/"FALSE"). All data rows decide, not a sample of the first few.
//
// Shape: the table is as wide as the widest row, headings included; a heading cell that is empty
// is named "F" + its column number counted from 1 ("F3"). Rows run from the second row of the
// sheet to its last row that holds a value; empty rows in between are kept as rows of null cells.
// Every row has exactly `headings.size()` cells.
//
// Failures (a missing or unreadable file, a file that is no workbook, a workbook without sheets,
// a named sheet that does not exist, a damaged part, a workbook past its limits) throw
// WorkbookError with a message that starts with the file's path ("PATH: reason") and gives a
// cell by its A1 reference.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace tv {

// A workbook's error cell, as a formula that failed leaves it.
struct WorkbookErrorCell {
    QString text;
    bool operator==(const WorkbookErrorCell& o) const { return text == o.text; }
};
bool IsWorkbookErrorCell(const QVariant& cell);

class WorkbookError : public std::runtime_error {
  public:
    explicit WorkbookError(const QString& message);
    QString message() const { return message_; }

  private:
    QString message_;
};

// What a workbook may make the reader hold; past a limit the workbook is refused before more
// memory is taken. The defaults leave room for any sheet an exchange or a terminal writes.
struct WorkbookLimits {
    // The most one part expands to: an .xlsx part unpacked (checked against the size its archive
    // declares, then while unpacking), or the reply of the .xls reader.
    qint64 partBytes = 64 * 1024 * 1024;
    // The shared texts of an .xlsx: how many, and their characters together.
    qint64 sharedTexts = 1'000'000;
    qint64 sharedTextCharacters = 32 * 1024 * 1024;
    // The cells of a sheet: those stored (blank ones with a style too), and its used range.
    qint64 cells = 5'000'000;
};

struct WorkbookTable {
    QString sheetName;
    QStringList headings;
    QList<QVariantList> rows;

    int columnCount() const { return static_cast<int>(headings.size()); }
    int rowCount() const { return static_cast<int>(rows.size()); }
    // The cell at (row, column), both from 0 (row 0 is the first data row); null outside the
    // table.
    QVariant value(int row, int column) const;
    // The cell as text (empty for a null cell), as the mixed-column rule writes it.
    QString text(int row, int column) const;
    // The column with this heading (compared without case), or -1.
    int column(const QString& heading) const;
};

// The worksheet names in the workbook's own order (the order of its tabs).
QStringList WorkbookSheetNames(const QString& path, const WorkbookLimits& limits = {});

// Reads the worksheet named `sheet`, or the first worksheet when `sheet` is empty.
WorkbookTable ReadWorkbookTable(const QString& path, const QString& sheet = {},
                                const WorkbookLimits& limits = {});

// A cell's value as the mixed-column rule writes it as text.
QString WorkbookCellText(const QVariant& cell);

// The .xls reader to run in place of the one installed with the program: for tests, whose
// programs stand elsewhere in the build. Empty: the installed one.
void SetXlsReaderProgram(const QString& program);

}  // namespace tv

Q_DECLARE_METATYPE(tv::WorkbookErrorCell)
