#pragma once

// Editing the column model of the client-summary grid (SYSADM.CUSTOM_VIEW) and the grid's width
// (PARAMETER.GRID1_WIDTH): what the customize-view window loads, stores at once and saves.

#include <QList>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

// The model's rows in column order as the editor's grid shows them: index, field name,
// narration, required flag (texts; a NULL is empty).
QList<QStringList> LoadColumnModelRows(Database& db);

// Replaces the model with `rows` (index, field name, narration, required flag), all or nothing:
// every row must have a whole-number index of at most two digits, a field name that is a column
// of SYSADM.CLIENT_SUMM, a narration of at most 20 characters and a flag of at most one. A row
// keeps the width and cell type its field had. Throws DbError naming the first bad row; the
// model is then unchanged.
void SaveColumnModel(Database& db, const QList<QStringList>& rows);

// The stored width of a field's column (FIELDWIDTH), when it has one.
std::optional<double> StoredColumnWidth(Database& db, const QString& fieldName);
// Stores a column width for the field at once, rounded to whole characters as the column keeps
// them.
void StoreColumnWidth(Database& db, const QString& fieldName, double width);

// The stored width of the client grid (twips), when there is one.
std::optional<int> StoredGridWidth(Database& db);
void StoreGridWidth(Database& db, int twips);

}  // namespace tv
