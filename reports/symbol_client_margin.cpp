#include "symbol_client_margin.h"

#include <QSqlQuery>

#include "database.h"
#include "trade_table_text.h"

namespace tv {

namespace {

QStringList column(Database& db, const QString& sql) {
    Rows q = db.query(sql);
    QStringList values;
    while (q.next()) values << q.value(0).toString();
    return values;
}

}  // namespace

QList<QStringList> SymbolClientMargins(Database& db, const QString& symbol) {
    QString sql =
        QStringLiteral("SELECT SYMBOL, CLIENTCD, SPAN, MTMVALUE FROM SYSADM.SYMBOLMARGIN");
    QVariantList binds;
    if (!symbol.isEmpty()) {
        sql += QStringLiteral(" WHERE SYMBOL = ?");
        binds << symbol;
    }
    sql += QStringLiteral(" ORDER BY SYMBOL, CLIENTCD");
    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next())
        rows << QStringList{CellText(q.value(0)), CellText(q.value(1)), CellText(q.value(2)),
                            CellText(q.value(3))};
    return rows;
}

QList<QStringList> OpenUnits(Database& db, const OpenUnitsFilter& f) {
    const bool perClient = f.branch.isEmpty();
    QString detail = QStringLiteral("SELECT ");
    detail += perClient ? QStringLiteral("CLIENTCODE") : QStringLiteral("NULL AS CLIENTCODE");
    detail += f.summarize
                  ? QStringLiteral(
                        ", SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, "
                        "SUM(DECODE(TRADESTATUS, '13', UNIT, 0)) AS BFQTY, SUM(UNIT) AS QTY")
                  : QStringLiteral(
                        ", SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, "
                        "ABS(SUM(DECODE(TRADESTATUS, '13', UNIT, 0))) AS BFQTY, "
                        "ABS(SUM(UNIT)) AS QTY");
    detail += QStringLiteral(
        " FROM SYSADM.COTRNMAST, SYSADM.PARTYMST WHERE CLIENTCODE IS NOT NULL "
        "AND CLIENTCODE = PAR_CODE");
    QVariantList binds;
    if (!f.symbol.isEmpty()) {
        detail += QStringLiteral(" AND SYMBOL = ?");
        binds << f.symbol;
    }
    if (!perClient) {
        detail += QStringLiteral(" AND BRANCHIND = ?");
        binds << f.branch;
    }
    detail += QStringLiteral(" GROUP BY SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE");
    if (perClient) detail += QStringLiteral(", CLIENTCODE");
    // A position listed is one still open, long or short.
    detail += QStringLiteral(" HAVING SUM(UNIT) <> 0");

    const QString sql =
        f.summarize
            ? QStringLiteral(
                  "SELECT NULL AS CLIENTCODE, SYMBOL, NULL AS EXPIRYDATE, "
                  "NULL AS STRIKEPRICE, NULL AS OPTIONTYPE, SUM(BFQTY) AS BFQTY, "
                  "SUM(QTY) AS QTY FROM (%1) GROUP BY SYMBOL ORDER BY SYMBOL")
                  .arg(detail)
            : detail + QStringLiteral(
                           " ORDER BY CLIENTCODE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE");
    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next())
        rows << QStringList{CellText(q.value(0)), CellText(q.value(1)), DateCellText(q.value(2)),
                            CellText(q.value(3)), CellText(q.value(4)), CellText(q.value(5)),
                            CellText(q.value(6))};
    return rows;
}

QList<QStringList> GrossOpenUnits(Database& db) {
    Rows q = db.query(QStringLiteral(
        "SELECT SYMBOL, SUM(ABS(QTY)) AS QTY FROM (SELECT SYMBOL, EXPIRYDATE, STRIKEPRICE, "
        "OPTIONTYPE, SUM(UNIT) AS QTY FROM SYSADM.COTRNMAST "
        "GROUP BY SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE HAVING SUM(UNIT) <> 0) "
        "GROUP BY SYMBOL ORDER BY SYMBOL"));
    QList<QStringList> rows;
    while (q.next()) rows << QStringList{CellText(q.value(0)), CellText(q.value(1))};
    return rows;
}

QStringList MarginSymbols(Database& db) {
    return column(db, QStringLiteral("SELECT DISTINCT SYMBOL FROM SYSADM.COCONTRACTS "
                                     "WHERE SYMBOL IS NOT NULL AND LENGTH(SYMBOL) = 6"));
}

QStringList ClientBranches(Database& db) {
    return column(db, QStringLiteral("SELECT DISTINCT BRANCHIND FROM SYSADM.PARTYMST "
                                     "WHERE BRANCHIND IS NOT NULL"));
}

}  // namespace tv
