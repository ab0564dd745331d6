#include "deposit_balances.h"

#include <QSqlQuery>

#include "database.h"
#include "trade_table_text.h"

namespace tv {

QList<QStringList> DepositBalances(Database& db, const QString& code) {
    // The ledger's amounts have two decimals: the sum is rounded to them so that a balance that
    // cancels out is 0 and not a binary remainder.
    QString sql = QStringLiteral(
        "SELECT PARTY_CD, ROUND(SUM(NVL(CREDIT,0)-NVL(DEBIT,0)),2) FROM SYSADM.PARTYTRN");
    QVariantList binds;
    if (!code.isEmpty()) {
        sql += QStringLiteral(" WHERE PARTY_CD = ?");
        binds << code;
    }
    sql += QStringLiteral(
        " GROUP BY PARTY_CD HAVING ROUND(SUM(NVL(CREDIT,0)-NVL(DEBIT,0)),2) <> 0 "
        "ORDER BY PARTY_CD");
    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next()) rows << QStringList{CellText(q.value(0)), CellText(q.value(1))};
    return rows;
}

}  // namespace tv
