#include "deposit_balances.h"

#include <QSqlQuery>

#include "database.h"
#include "figure_text.h"
#include "trade_table_text.h"

namespace tv {

namespace {
constexpr int kLedgerDecimals = 2;
}  // namespace

QList<QStringList> DepositBalances(Database& db, const QString& code) {
    // The ledger's amounts have two decimals: each balance is their exact sum at two decimals
    // (a ROUND of a SUM is worked as one), 0 where it cancels out, refused where no figure keeps
    // it.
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
    QList<QStringList> rows;
    try {
        Rows q = db.query(sql, binds);
        while (q.next())
            rows << QStringList{CellText(q.value(0)), keptFigureText(q.value(1), kLedgerDecimals)};
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("The balances of SYSADM.PARTYTRN: %1").arg(e.message()),
                      e.sql());
    }
    return rows;
}

}  // namespace tv
