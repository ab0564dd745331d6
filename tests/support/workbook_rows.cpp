#include "workbook_rows.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>

#include "workbook_reader.h"

namespace tv::testing {

namespace {

QString columnName(int c) {
    QString name;
    for (++c; c > 0; c = (c - 1) / 26) name.prepend(QChar('A' + (c - 1) % 26));
    return name;
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString cellXml(int row, int column, const QVariant& v) {
    const QString ref = columnName(column) + QString::number(row + 1);
    if (v.isNull()) return {};
    if (IsWorkbookErrorCell(v))
        return QStringLiteral("<c r=\"%1\" t=\"e\"><v>%2</v></c>")
            .arg(ref, escaped(v.value<WorkbookErrorCell>().text));
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QStringLiteral("<c r=\"%1\"><v>%2</v></c>")
                .arg(ref, QString::number(v.toDouble(), 'g', 17));
        case QMetaType::Bool:
            return QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(v.toBool());
        default:
            return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2"
                                  "</t></is></c>")
                .arg(ref, escaped(v.toString()));
    }
}

}  // namespace

void WriteWorkbookRows(const QString& path, const QStringList& headings,
                       const QList<QVariantList>& rows, const QString& sheet) {
    // The library writes the workbook's frame; the sheet's part is then put in place.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    worksheet_write_number(workbook_add_worksheet(book, sheet.toUtf8().constData()), 0, 0, 1,
                           nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    QString data;
    QList<QVariantList> all;
    QVariantList heads;
    for (const QString& h : headings) heads << h;
    all << heads << rows;
    for (int r = 0; r < all.size(); ++r) {
        data += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < all[r].size(); ++c) data += cellXml(r, c, all[r][c]);
        data += QStringLiteral("</row>");
    }
    // Read by zip_close, below.
    const QByteArray part = QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats."
                          "org/spreadsheetml/2006/main\"><sheetData>%1</sheetData></worksheet>")
               .arg(data)
               .toUtf8();
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, nullptr);
    ASSERT_NE(zip, nullptr);
    zip_source_t* source = zip_source_buffer(zip, part.constData(), part.size(), 0);
    ASSERT_GE(zip_file_add(zip, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

}  // namespace tv::testing
