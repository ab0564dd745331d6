#include "live_margin.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "database.h"
#include "oracle_values.h"
#include "row_batch.h"

namespace tv {

namespace {

// The client's sources, each row an (exchange, client, span, mtm value, balance, pl); `%1` is
// the filter of each source on its client column.
const char* const kSources = R"(
SELECT EXCHANGE, CLIENTCD, SPAN - NVL(SPAN_BEN, 0) AS SPAN, MTMVALUE, 0 AS FINBAL, 0 AS PL
  FROM SYSADM.SYMBOLMARGIN %1
UNION ALL
SELECT EXCHANGE, PARTY_CD, 0, 0, SUM(NVL(CREDIT, 0) - NVL(DEBIT, 0)), 0
  FROM SYSADM.PARTYTRN %2 GROUP BY EXCHANGE, PARTY_CD
UNION ALL
SELECT EXCHANGE, CODE, 0, 0, 0, SUM(MTM)
  FROM SYSADM.NETPOS %3 GROUP BY EXCHANGE, CODE
)";

QString grouped(const QString& sources) {
    return QStringLiteral(
               "SELECT EXCHANGE, CLIENTCD, ROUND(SUM(SPAN), 2), ROUND(SUM(MTMVALUE), 2), "
               "ROUND(SUM(FINBAL), 2), ROUND(SUM(PL), 2) FROM (%1) "
               "GROUP BY EXCHANGE, CLIENTCD")
        .arg(sources);
}

const char* const kInsert =
    "INSERT INTO SYSADM.LIVEMARGIN (EXCHANGE, CLIENTCD, SPAN, MTMVALUE, FINBAL, PL) ";

}  // namespace

int InsertLiveMargin(Database& db, const QString& client) {
    const QString sql = QLatin1String(kInsert) + grouped(QString::fromLatin1(kSources).arg(
                                                     QStringLiteral("WHERE CLIENTCD = ?"),
                                                     QStringLiteral("WHERE PARTY_CD = ?"),
                                                     QStringLiteral("WHERE CODE = ?")));
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM SYSADM.LIVEMARGIN WHERE CLIENTCD = ?"), {client});
    const int rows = db.exec(sql, {client, client, client});
    tx.commit();
    return rows;
}

int InsertAllLiveMargins(Database& db, const QStringList& clients) {
    const QSet<QString> wanted(clients.cbegin(), clients.cend());
    QList<QVariantList> rows;
    {
        Rows q =
            db.query(grouped(QString::fromLatin1(kSources).arg(QString(), QString(), QString())));
        while (q.next()) {
            if (!wanted.contains(q.value(1).toString())) continue;
            rows << QVariantList{q.value(0), q.value(1), q.value(2),
                                 q.value(3), q.value(4), q.value(5)};
        }
    }
    Transaction tx(db);
    // The refresh has mostly emptied the table already: only the listed clients it still holds
    // are deleted, one statement each.
    QStringList held;
    {
        Rows q = db.query(QStringLiteral(
            "SELECT DISTINCT CLIENTCD FROM SYSADM.LIVEMARGIN WHERE CLIENTCD IS NOT NULL"));
        while (q.next()) {
            const QString client = q.value(0).toString();
            if (wanted.contains(client)) held << client;
        }
    }
    for (const QString& client : held)
        db.exec(QStringLiteral("DELETE FROM SYSADM.LIVEMARGIN WHERE CLIENTCD = ?"), {client});
    RowBatch batch(db, QString::fromLatin1(kInsert).trimmed(), 6);
    for (const QVariantList& row : rows)
        batch.add({row[0], row[1], row[2], row[3], row[4], row[5]});
    batch.flush();
    tx.commit();
    return static_cast<int>(rows.size());
}

}  // namespace tv
