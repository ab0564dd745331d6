#include "saved_query_list.h"

#include <QSqlQuery>

#include "database.h"

namespace tv {

QList<SavedQuery> SavedQueries(Database& db, const std::optional<QString>& prefix) {
    Rows q = prefix ? db.query(QStringLiteral("select name,query from querytable where name "
                                                   "like ?"),
                                    {*prefix + QLatin1Char('%')})
                         : db.query(QStringLiteral("select name,query from querytable"));
    QList<SavedQuery> rows;
    while (q.next()) rows.push_back({q.value(0), q.value(1).toString()});
    return rows;
}

}  // namespace tv
