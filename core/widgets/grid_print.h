#pragma once

// Printing a grid: the interaction layer asks where to print (the print dialog: a printer or a
// PDF file), then the grid's visible column heads and rows are printed as the grid shows them,
// page by page, the heads again at the top of each page. Columns keep their width proportions
// and are narrowed together when the grid is wider than the page.

#include <QString>

class QPagedPaintDevice;

namespace tv {

class Grid;
class Interaction;

// Returns whether the grid was printed; false when the operator cancelled or the print could
// not be made (then an "Error" box says why). `title` heads each page and names the print.
bool PrintGrid(const Grid& grid, Interaction& ui, const QString& title);

// The drawing itself, onto a printer or PDF writer whose page layout is set; returns the pages.
int PaintGrid(const Grid& grid, const QString& title, QPagedPaintDevice& device);

}  // namespace tv
