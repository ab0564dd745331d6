#pragma once

// The client grid's columns at start-up: the column model's shown columns plus the eight
// computed columns that the client-summary query appends.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

struct ModelColumn {
    int column = 0;  // 1-based grid column
    QString header;  // FIELDNARR
    enum class Type { Unchanged, Text, Number } type = Type::Unchanged;
    std::optional<int> width;  // FIELDWIDTH; 0 hides the column
};

struct ClientGridLayout {
    int gridCols = 0;  // shown model columns + 8
    QList<ModelColumn> columns;
};

// Reads SYSADM.CUSTOM_VIEW's shown rows. Throws DbError when the table is missing or a shown row
// has no FIELDINDEX.
ClientGridLayout LoadClientGridLayout(Database& db);

// The fixed header texts of columns 1 to 26 written over the model's for the ordinary firms.
QStringList FixedClientGridHeaders();

// Whether the fixed texts are written for this firm. They name the columns of the ordinary
// column model; over another model they would put one column's title on another.
bool UsesFixedClientGridHeaders(const QString& companyName);

}  // namespace tv
