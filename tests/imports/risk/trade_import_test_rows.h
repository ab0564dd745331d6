#pragma once

// Reading tables back in the trade-import tests.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "database.h"

namespace tv::testing {

// The rows of a query, each as its cells joined with "|" (NULL as empty).
inline QStringList QueryRows(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
        out << cells.join('|');
    }
    return out;
}

inline int RowCount(Database& db, const QString& table) {
    return db.scalar("select count(*) from sysadm." + table).toInt();
}

}  // namespace tv::testing
