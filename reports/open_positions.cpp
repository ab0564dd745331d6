#include "open_positions.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "database.h"
#include "oracle_values.h"
#include "trade_table_text.h"

namespace tv {

namespace {

// An expiry that is no date (an empty row's) matches nothing.
QVariant expiryIso(const QString& expiry) {
    const std::optional<QDate> d = parseDdMmYyyy(expiry);
    return d ? QVariant(isoDateText(*d)) : QVariant();
}

// The rows of a query whose expiry is the last column but one.
QList<QStringList> rowsOf(Database& db, const QString& sql, const QVariantList& binds) {
    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    const int cols = q.record().count();
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << (c == cols - 2 ? DateCellText(q.value(c)) : CellText(q.value(c)));
        rows << row;
    }
    return rows;
}

}  // namespace

QString HouseCodeExcluded() {
    // Compared with every company row's code at once, so a trade counts once however many
    // company rows there are.
    return QStringLiteral(
        "(T.CLIENTCODE IS NULL OR T.CLIENTCODE NOT IN "
        "(SELECT FOCMID FROM SYSADM.PARA WHERE FOCMID IS NOT NULL))");
}

QList<QStringList> OpenPositionsBySymbol(Database& db, const QDate& tradeDate) {
    return rowsOf(db,
                  "SELECT T.SYMBOL, T.EXPIRYDATE, SUM(T.TRN_QTY) FROM SYSADM.FOTRNMAST T "
                  "WHERE T.TRADE_DATE = TO_DATE(?,'YYYY-MM-DD') AND T.TRADESTATUS = 'BF' AND " +
                      HouseCodeExcluded() +
                      " GROUP BY T.SYMBOL, T.EXPIRYDATE HAVING SUM(T.TRN_QTY) <> 0 "
                      "ORDER BY T.SYMBOL, T.EXPIRYDATE",
                  {isoDateText(tradeDate)});
}

QList<QStringList> OpenPositionsByClient(Database& db, const QDate& tradeDate,
                                         const QString& symbol, const QString& expiry) {
    return rowsOf(
        db,
        "SELECT T.CLIENTCODE, T.USERID, T.SYMBOL, T.EXPIRYDATE, SUM(T.TRN_QTY) "
        "FROM SYSADM.FOTRNMAST T WHERE T.EXPIRYDATE = TO_DATE(?,'YYYY-MM-DD') AND T.SYMBOL = ? "
        "AND T.TRADESTATUS = 'BF' AND T.TRADE_DATE = TO_DATE(?,'YYYY-MM-DD') AND " +
            HouseCodeExcluded() +
            " GROUP BY T.CLIENTCODE, T.USERID, T.SYMBOL, T.EXPIRYDATE "
            "HAVING SUM(T.TRN_QTY) <> 0 ORDER BY T.CLIENTCODE, T.USERID",
        {expiryIso(expiry), symbol, isoDateText(tradeDate)});
}

QList<QStringList> OpenPositionsByUserId(Database& db, const QDate& tradeDate,
                                         const QString& symbol, const QString& expiry) {
    return rowsOf(db,
                  "SELECT T.USERID, T.SYMBOL, T.EXPIRYDATE, SUM(T.TRN_QTY) "
                  "FROM SYSADM.FOTRNMAST T WHERE T.SYMBOL = ? "
                  "AND T.EXPIRYDATE = TO_DATE(?,'YYYY-MM-DD') "
                  "AND T.TRADE_DATE = TO_DATE(?,'YYYY-MM-DD') AND " +
                      HouseCodeExcluded() +
                      " GROUP BY T.USERID, T.SYMBOL, T.EXPIRYDATE HAVING SUM(T.TRN_QTY) <> 0 "
                      "ORDER BY T.USERID",
                  {symbol, expiryIso(expiry), isoDateText(tradeDate)});
}

}  // namespace tv
