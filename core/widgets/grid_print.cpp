/*
 * Prints what a grid shows, to a PDF file or to a printer. PaintGrid takes one snapshot of the
 * grid and lays out its columns in proportion to their character widths. It then draws, page by
 * page, a title, the header row, that page's rows with each cell's colours, bold type and
 * alignment read back from the grid, and a page count. PrintGrid asks the operator for a target,
 * sets up the device and its page layout, calls PaintGrid, and reports failure through ShowError.
 */
#include "grid_print.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "db_helpers.h"
#include "grid.h"
#include "interaction.h"
#include "owner_only.h"

namespace tv {

// Returns the number of pages drawn, or 0 when the painter cannot start on the device; callers
// take 0 as failure. A grid with no rows still gives one page.
int PaintGrid(const Grid& grid, const QString& title, QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) return 0;
    const Grid::Snapshot shown = grid.snapshot();
    const QRect page(0, 0, device.width(), device.height());

    QFont font = grid.font();
    font.setPointSizeF(9);
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = font;
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);

    p.setFont(font);
    const QFontMetrics fm(font, &device);
    // A line is the font height plus a third of it, so rows do not touch.
    const int lineHeight = fm.height() + fm.height() / 3;
    const int pad = fm.averageCharWidth() / 2;

    // Column widths from the grid's character widths, narrowed to fit the page when needed.
    double totalChars = 0;
    // A column narrower than one character still counts as one, so every visible column gets some
    // room.
    for (double w : shown.widths) totalChars += std::max(w, 1.0);
    const double charPixels = fm.averageCharWidth() + 0.0;
    double scale = 1.0;
    // The scale is used only when the columns are too wide for the page. For example, if they need
    // 2000 pixels on a 1600-pixel page, the scale is 0.8. Widths and padding shrink, but the font
    // stays the same size.
    if (totalChars * charPixels + pad * 2.0 * shown.widths.size() > page.width())
        scale = page.width() / (totalChars * charPixels + pad * 2.0 * shown.widths.size());
    // x holds the column edges: column i spans x[i] to x[i+1], so x has one more entry than there
    // are columns.
    QList<int> x{0};
    for (double w : shown.widths)
        x << x.last() + static_cast<int>((std::max(w, 1.0) * charPixels + pad * 2) * scale);

    const int titleHeight = QFontMetrics(titleFont, &device).height() * 2;
    const int footerHeight = lineHeight * 2;
    // The space left after the title, footer and one header line is divided into rows, with at
    // least one row per page. The header line is subtracted even when the header row is hidden.
    const int rowsPerPage =
        std::max(1, (page.height() - titleHeight - footerHeight - lineHeight) / lineHeight);
    const int rowCount = static_cast<int>(shown.rows.size());
    const int pages = std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);

    auto cellRect = [&](int i, int y) {
        return QRect(x[i] + pad, y, x[i + 1] - x[i] - pad * 2, lineHeight);
    };
    for (int pageNo = 0; pageNo < pages; ++pageNo) {
        if (pageNo > 0) device.newPage();
        int y = 0;
        p.setFont(titleFont);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y, page.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop, title);
        y += titleHeight;
        if (!shown.headers.isEmpty()) {
            p.setFont(bold);
            for (int i = 0; i < shown.headers.size(); ++i)
                p.drawText(cellRect(i, y), Qt::AlignCenter, shown.headers[i]);
            p.drawLine(0, y + lineHeight, x.last(), y + lineHeight);
            y += lineHeight;
        }
        // Page n shows rows n*rowsPerPage up to but not including the next page's first row; the
        // last page may be short.
        const int first = pageNo * rowsPerPage;
        const int last = std::min(rowCount, first + rowsPerPage);
        for (int r = first; r < last; ++r, y += lineHeight) {
            for (int i = 0; i < shown.rows[r].size(); ++i) {
                const int col = shown.columns[i];
                // Snapshot rows count from 0 and grid rows from 1, hence r + 1. A background is
                // painted only where it differs from the grid's own base colour.
                const QColor back = grid.cellBackColor(col, r + 1);
                if (back != grid.palette().color(QPalette::Base))
                    p.fillRect(QRect(x[i], y, x[i + 1] - x[i], lineHeight), back);
                p.setPen(grid.cellForeColor(col, r + 1));
                p.setFont(grid.cellBold(col, r + 1) ? bold : font);
                // Alignment follows the type of this cell in this row, not the snapshot's numeric
                // flag, which only reflects row 1.
                const Qt::Alignment align =
                    (grid.cellType(col, r + 1) == CellType::Number ? Qt::AlignRight
                                                                   : Qt::AlignLeft) |
                    Qt::AlignVCenter;
                p.drawText(cellRect(i, y), align, shown.rows[r][i]);
            }
        }
        p.setPen(Qt::black);
        p.setFont(font);
        p.drawText(QRect(0, page.height() - footerHeight, page.width(), footerHeight),
                   Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Page %1 of %2").arg(pageNo + 1).arg(pages));
    }
    p.end();
    return pages;
}

bool PrintGrid(const Grid& grid, Interaction& ui, const QString& title) {
    const PrintChoice choice = ui.choosePrinter(title);
    if (choice.target == PrintChoice::Target::Cancel) return false;
    const auto orientation = choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (choice.target == PrintChoice::Target::File) {
        // Written into a new file beside the chosen name, through the descriptor it was made
        // with, and renamed over the name once whole: a link standing there is replaced.
        ReplacingFile out(choice.file);
        // If the file cannot be opened, pages stays 0 and the shared error path below runs.
        int pages = 0;
        if (out.open()) {
            QPdfWriter pdf(out.device());
            pdf.setTitle(title);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                          QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
            pages = PaintGrid(grid, title, pdf);
        }
        // The file is committed only after painting succeeds, because of short-circuit evaluation.
        if (pages == 0 || !out.commit()) {
            const QString why = out.errorString();
            ShowError(ui, QStringLiteral("The file %1 could not be written").arg(choice.file) +
                              (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            return false;
        }
        return true;
    }
    // A printer: the one chosen, or the default one; without any the print would go nowhere.
    QPrinterInfo info = choice.printerName.isEmpty()
                            ? QPrinterInfo::defaultPrinter()
                            : QPrinterInfo::printerInfo(choice.printerName);
    if (info.isNull()) {
        ShowError(ui, QStringLiteral("No printer is available to print %1").arg(title));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    // A copy count below 1 prints one copy.
    printer.setCopyCount(std::max(choice.copies, 1));
    printer.setPageOrientation(orientation);
    if (PaintGrid(grid, title, printer) == 0) {
        ShowError(
            ui, QStringLiteral("The printer %1 could not print %2").arg(info.printerName(), title));
        return false;
    }
    return true;
}

}  // namespace tv
