#pragma once

// The columns of the tables the program creates, as their statements declare them: the base
// schema of a new data source, the tables the upgrade run makes, and the run's ALTER steps in
// step order (a column added, a column retyped). An import's field reads its precision, scale
// and width here, from the column it fills, rather than writing them a second time.

#include <QString>

#include "database.h"

namespace tv {

// The column as declared ("COTRNMAST", "UNIT"; a schema before the table name is left out);
// names are matched without regard to case. A column no statement declares is a fault of the
// program: std::logic_error.
const ColumnInfo& DeclaredColumn(const QString& table, const QString& column);

}  // namespace tv
