#pragma once

// Reading tables back in the trade-import tests.

#include <QStringList>

#include "database.h"
#include "temp_install.h"

namespace tv::testing {

// The rows of a query, each as its cells joined with "|" (NULL as empty).
inline QStringList TradeRows(Database& db, const QString& sql) {
    return QueryRows(db, sql, -1, QStringLiteral("|"), QString());
}

inline int RowCount(Database& db, const QString& table) {
    return db.scalar("select count(*) from sysadm." + table).toInt();
}

}  // namespace tv::testing
