#pragma once

// A workbook of one sheet written cell by cell for an import's test: a heading row, then the
// rows, each cell as its QVariant holds it: a text (an inline string), a number, a logical, an
// empty cell (null), or an error cell (WorkbookErrorCell), which no writing library offers.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tv::testing {

void WriteWorkbookRows(const QString& path, const QStringList& headings,
                       const QList<QVariantList>& rows, const QString& sheet = "Sheet1");

}  // namespace tv::testing
