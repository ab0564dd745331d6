#pragma once

// Reading a spreadsheet workbook as a table: its first worksheet, the first row taken as the
// column titles, every further row as the texts of its cells by position. A column that mixes
// numbers and text comes through as text throughout. .xlsx workbooks are read through their
// XML parts, .xls workbooks through freexl.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

struct WorkbookSheet {
    QString name;
    QStringList titles;       // the first row
    QList<QStringList> rows;  // the rows below it; trailing empty cells are left off
};

// Cells as text: a number as its shortest decimal form ("12.5", "100000"), a date cell as ISO
// text ("yyyy-mm-dd", with " hh:mm:ss" when it carries a time), a boolean as "TRUE"/"FALSE",
// an empty or error cell as empty text. Empty rows between rows with data are kept (as empty
// lists). Throws std::runtime_error naming the file when it cannot be read as a workbook.
WorkbookSheet ReadWorkbookFirstSheet(const QString& path);

// Only the rows below the titles.
QList<QStringList> ReadFirstSheet(const QString& path);

}  // namespace tv
