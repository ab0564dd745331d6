/*
 * Builds the SMS log query from the two filter boxes and reads its rows as text for the grid.
 * SmsLogRows runs the Statement that GetQuery returns, with its binds in the order of their
 * placeholders.
 */
#include "sms_log.h"

#include <QSqlQuery>

#include "oracle_values.h"

namespace tv {

Statement GetQuery(const QString& clientCode, const QString& tradeDate) {
    // The always-true condition lets each filter begin with " and". With both filters the binds
    // are the code, then the date.
    Statement s{QStringLiteral(" select * from sysadm.SMSLOG where code is not null  "), {}};
    if (!clientCode.isEmpty()) {
        s.sql += QStringLiteral(" and code = ?");
        s.binds << clientCode;
    }
    if (!tradeDate.isEmpty()) {
        s.sql += QStringLiteral(" and trdate = to_date(?,'dd-mm-yyyy')");
        s.binds << tradeDate;
    }
    return s;
}

QList<QStringList> SmsLogRows(Database& db, const Statement& query) {
    Rows q = db.query(query.sql, query.binds);
    QList<QStringList> rows;
    while (q.next()) {
        QString trdate = q.value(QStringLiteral("TRDATE")).toString();
        // The trade date is rewritten as dd-mm-yyyy only when parseIsoDate accepts its first ten
        // characters; otherwise it is shown as the database returned it.
        if (const auto d = parseIsoDate(trdate.left(10))) trdate = ddMmYyyy(*d);
        rows << QStringList{q.value(QStringLiteral("CODE")).toString(),
                            q.value(QStringLiteral("SYMBOL")).toString(),
                            q.value(QStringLiteral("MOB")).toString(),
                            q.value(QStringLiteral("MSG")).toString(),
                            q.value(QStringLiteral("MTIME")).toString(),
                            trdate};
    }
    return rows;
}

}  // namespace tv
