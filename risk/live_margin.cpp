#include "live_margin.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"
#include "row_batch.h"

namespace tv {

namespace {

// The client's sources, each row an (exchange, client, span, mtm value, balance, pl); `%1`,
// `%2` and `%3` are the filters of each source on its client column. Every amount is summed
// exactly at the columns' two decimals (a ROUND of a SUM is worked as one): a sum in between is
// a figure the next reads as itself, or is refused.
const char* const kSources = R"(
SELECT EXCHANGE, CLIENTCD, SPAN - NVL(SPAN_BEN, 0) AS SPAN, MTMVALUE, 0 AS FINBAL, 0 AS PL
  FROM SYSADM.SYMBOLMARGIN %1
UNION ALL
SELECT EXCHANGE, PARTY_CD, 0, 0, ROUND(SUM(NVL(CREDIT, 0) - NVL(DEBIT, 0)), 2), 0
  FROM SYSADM.PARTYTRN %2 GROUP BY EXCHANGE, PARTY_CD
UNION ALL
SELECT EXCHANGE, CODE, 0, 0, 0, ROUND(SUM(MTM), 2)
  FROM SYSADM.NETPOS %3 GROUP BY EXCHANGE, CODE
)";

QString grouped(const QString& sources) {
    return QStringLiteral(
               "SELECT EXCHANGE, CLIENTCD, ROUND(SUM(SPAN), 2), ROUND(SUM(MTMVALUE), 2), "
               "ROUND(SUM(FINBAL), 2), ROUND(SUM(PL), 2) FROM (%1) "
               "GROUP BY EXCHANGE, CLIENTCD")
        .arg(sources);
}

const QString kTable = QStringLiteral("LIVEMARGIN");
const char* const kInsert =
    "INSERT INTO SYSADM.LIVEMARGIN (EXCHANGE, CLIENTCD, SPAN, MTMVALUE, FINBAL, PL) ";

// A sum that cannot be kept, or one past its column, named with the table (and the client).
[[noreturn]] void refuse(const DbError& e, const QString& client = QString()) {
    const QString of = client.isEmpty() ? QString() : QStringLiteral(" of client ") + client;
    throw DbError(QStringLiteral("The live margin%1 (SYSADM.LIVEMARGIN): %2").arg(of, e.message()),
                  e.sql());
}

}  // namespace

int InsertLiveMargin(Database& db, const QString& client) {
    const QString sql = QLatin1String(kInsert) + grouped(QString::fromLatin1(kSources).arg(
                                                     QStringLiteral("WHERE CLIENTCD = ?"),
                                                     QStringLiteral("WHERE PARTY_CD = ?"),
                                                     QStringLiteral("WHERE CODE = ?")));
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM SYSADM.LIVEMARGIN WHERE CLIENTCD = ?"), {client});
    int rows = 0;
    try {
        rows = db.exec(sql, {client, client, client});
        ColumnLimits(db, QStringLiteral("SYSADM"), kTable)
            .checkStored(db, QStringLiteral("CLIENTCD = ?"), {client},
                         {QStringLiteral("CLIENTCD"), QStringLiteral("EXCHANGE")});
    } catch (const DbError& e) {
        db.rethrowWhatInterrupted();
        refuse(e, client);
    }
    tx.commit();
    return rows;
}

int InsertAllLiveMargins(Database& db, const QStringList& clients) {
    const QSet<QString> wanted(clients.cbegin(), clients.cend());
    const ColumnLimits limits(db, QStringLiteral("SYSADM"), kTable);
    const QStringList columns{"EXCHANGE", "CLIENTCD", "SPAN", "MTMVALUE", "FINBAL", "PL"};
    QList<QVariantList> rows;
    try {
        Rows q =
            db.query(grouped(QString::fromLatin1(kSources).arg(QString(), QString(), QString())));
        while (q.next()) {
            if (!wanted.contains(q.value(1).toString())) continue;
            try {
                rows << limits.fit(columns, {q.value(0), q.value(1), q.value(2), q.value(3),
                                             q.value(4), q.value(5)});
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("%1 (the row of CLIENTCD %2, EXCHANGE %3)")
                                  .arg(e.message(), QuotedField(q.value(1).toString()),
                                       QuotedField(q.value(0).toString())));
            }
        }
    } catch (const DbError& e) {
        db.rethrowWhatInterrupted();
        refuse(e);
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
