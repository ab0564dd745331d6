#include "excel_export.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "db_helpers.h"
#include "grid.h"
#include "interaction.h"
#include "oracle_values.h"

namespace tv {

bool ExportGridToExcel(const Grid& grid, const QString& file, const QString& sheet,
                       QString* error) {
    auto failed = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Written beside the target first, so a failed export leaves any earlier workbook whole.
    const QString part = file + QStringLiteral(".part");
    const QByteArray partName = QFile::encodeName(part);
    lxw_workbook* book = workbook_new(partName.constData());
    if (!book) return failed(QStringLiteral("the workbook cannot be made"));
    const QByteArray sheetName = sheet.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, sheetName.constData());
    if (!ws) {
        workbook_close(book);
        QFile::remove(part);
        return failed(QStringLiteral("the sheet name %1 is not allowed").arg(sheet));
    }
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    QMap<int, lxw_format*> numberFormats;  // by decimals
    auto numberFormat = [&](int decimals) {
        if (!numberFormats.contains(decimals)) {
            lxw_format* f = workbook_add_format(book);
            const QByteArray mask =
                decimals > 0 ? QByteArray("0.") + QByteArray(decimals, '0') : QByteArray("0");
            format_set_num_format(f, mask.constData());
            numberFormats.insert(decimals, f);
        }
        return numberFormats.value(decimals);
    };

    const Grid::Snapshot shown = grid.snapshot();
    lxw_row_t row = 0;
    if (!shown.headers.isEmpty()) {
        for (int i = 0; i < shown.headers.size(); ++i)
            worksheet_write_string(ws, row, static_cast<lxw_col_t>(i),
                                   shown.headers[i].toUtf8().constData(), bold);
        ++row;
    }
    for (int r = 0; r < shown.rows.size(); ++r, ++row) {
        const QStringList& cells = shown.rows[r];
        for (int i = 0; i < cells.size(); ++i) {
            const QString& text = cells[i];
            if (text.isEmpty()) continue;
            const int col = shown.columns[i];
            const auto col_x = static_cast<lxw_col_t>(i);
            if (grid.cellType(col, r + 1) == CellType::Number) {
                if (const auto v = parseNumber(text)) {
                    worksheet_write_number(ws, row, col_x, *v,
                                           numberFormat(grid.cellDecimals(col, r + 1)));
                    continue;
                }
            }
            worksheet_write_string(ws, row, col_x, text.toUtf8().constData(), nullptr);
        }
    }
    for (int i = 0; i < shown.widths.size(); ++i)
        worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                             shown.widths[i] + 1, nullptr);

    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        QFile::remove(part);
        return failed(QString::fromUtf8(lxw_strerror(result)));
    }
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
        QFile::remove(part);
        return failed(QStringLiteral("the earlier file cannot be replaced"));
    }
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        return failed(QStringLiteral("the file cannot be written"));
    }
    return true;
}

QString XlsxFileName(const QString& chosen) {
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return chosen;
    if (chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosen + (chosen.back().isUpper() ? QLatin1Char('X') : QLatin1Char('x'));
    return chosen + QStringLiteral(".xlsx");
}

bool ExportGrid(const Grid& grid, Interaction& ui, const QString& file, const QString& sheet,
                const QString& successText) {
    QString why;
    if (!ExportGridToExcel(grid, file, sheet, &why)) {
        ShowError(ui, QStringLiteral("The file %1 could not be written: %2")
                          .arg(QDir::toNativeSeparators(file), why));
        return false;
    }
    ui.message(successText, QStringLiteral("Message"), Icon::Information);
    return true;
}

}  // namespace tv
