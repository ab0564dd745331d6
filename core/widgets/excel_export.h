#pragma once

// Grid export to an Excel workbook (.xlsx): one sheet, the grid's visible column heads in row 1
// and its rows below as the grid shows them; a Number cell that holds a number is written as a
// number with the cell's decimals, every other cell as text.

#include <QString>

namespace tv {

class Grid;
class Interaction;

// Writes the workbook; false when it could not be written (`error`, when given, says why). A
// workbook already at `file` is replaced only once the new one is complete; a link standing at
// `file` is replaced, never written through.
bool ExportGridToExcel(const Grid& grid, const QString& file, const QString& sheet,
                       QString* error = nullptr);

// The name an export writes under, for a name the operator chose: the workbook is .xlsx, so a
// ".xls" name becomes ".xlsx" and a name with neither gets ".xlsx" (any case is kept).
QString XlsxFileName(const QString& chosen);

// The export as the windows run it: `successText` in a box titled "Message" (information icon)
// once the workbook is written, else a box titled "Error" naming the file. Returns whether the
// workbook was written.
bool ExportGrid(const Grid& grid, Interaction& ui, const QString& file, const QString& sheet,
                const QString& successText);

}  // namespace tv
