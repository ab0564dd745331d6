#pragma once

// The daily margin import: an exchange's margin percentages per contract into SYSADM.DLYMGN,
// from an NCDEX comma-separated file or the first sheet of an MCX workbook. After an NCDEX file
// the latest exposure percentage of every symbol is copied into SYSADM.COMTMPER. Each import is
// one transaction: a failure leaves both tables as they were.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tv {

class Database;
class RecordLayout;

// The layouts of an NCDEX line (with or without the pre-expiry margin) and of a row of the MCX
// sheet.
const RecordLayout& NcdexMarginLayout(bool preExpiry);
const RecordLayout& McxMarginSheetLayout();

// Told the number of rows written so far, after each row.
using RowProgress = std::function<void(int rows)>;

// The first sheet of a workbook as rows of cells, the title row taken off.
using SheetReader = std::function<QList<QVariantList>(const QString& path)>;

// The rows below the headings of a workbook's first sheet as the workbook reader gives their
// cells (numbers, texts, dates; a date cell the calendar does not hold as an invalid date);
// trailing empty cells are left off. Throws WorkbookError naming the file.
QList<QVariantList> ReadFirstSheet(const QString& path);

// The date of an NCDEX margin file: characters 8-9 of its name (without folder) are the day,
// 10-11 the month, 12-15 the year.
std::optional<QDate> NcdexMarginFileDate(const QString& path);

// "Delete Margin Data": empties DLYMGN, every exchange's rows.
void DeleteDailyMargin(Database& db);

// Replaces the NCDEX rows of DLYMGN with the file's lines (the first line is a header; an empty
// line ends the file), then copies the exposure percentages. `preExpiry` selects the layout with
// the pre-expiry margin. Each line is read by NcdexMarginLayout (an empty field is NULL, the
// symbol trimmed and never empty; fields after the twelfth are not read). Returns the rows
// written, and in `notRead` (when given) what the empty line that ended the file left unread,
// naming the file and the line; empty when nothing after it holds anything. Throws ImportError
// naming the file, the line and the field, also for a file that holds no record (empty, its header
// alone, an empty line after it).
int ImportNcdexDailyMargin(Database& db, const QString& path, bool preExpiry,
                           const RowProgress& progress = {}, QString* notRead = nullptr);

// Replaces the MCX rows of DLYMGN with the rows of the workbook's first sheet. The margin date
// and the symbol are never stored empty, nor a date cell the calendar does not hold. Returns the
// rows written; throws ImportError naming the file, the sheet's row and the cell's column, or the
// file when the sheet holds no contract below its titles.
int ImportMcxDailyMargin(Database& db, const QString& path, const SheetReader& readSheet,
                         const RowProgress& progress = {});

// The exposure-percentage step: for each symbol of the latest margin date its EXPMARGIN becomes
// the MTMVALPER of COMTMPER, adding an instrument row where none exists. The 0 that MCX rows
// carry there never overwrites a percentage already set.
void CopyExposurePercentages(Database& db);

}  // namespace tv
