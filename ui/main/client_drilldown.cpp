/*
 * Turns one client's net-position and symbol-margin rows from the database into grid cells. Each
 * query row is read by column index and reordered into the cell order its header declares. The
 * helpers keep database nulls as empty cells and convert the other values to double or text, and
 * quantities become lots by dividing by the row's lot size.
 */
#include "client_drilldown.h"

#include <QDate>

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

QVariant number(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

QVariant text(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

// Only the first 10 characters are parsed, so a value with a time part still gives its date. Text
// that is not an ISO date is shown as it came.
QVariant dateText(const QVariant& v) {
    if (v.isNull()) return {};
    const auto date = parseIsoDate(v.toString().left(10));
    return date ? QVariant(ddMmYyyy(*date)) : QVariant(v.toString());
}

// Lots of a quantity; none for a contract whose lot size is zero.
QVariant lots(double quantity, double lotSize) {
    if (lotSize == 0) return {};
    return quantity / lotSize;
}

}  // namespace

QList<QVariantList> DrillDownPositions(Database& db, const QString& code, bool symbolSummary) {
    // The summary sums rows per symbol, expiry, option type, strike and lot size, with the
    // exchange fixed to 'SX' and the rates fixed to 0. A symbol shorter than four characters gets
    // INR appended, so USD falls in with USDINR. A null lot size counts as 1.
    const QString sql =
        symbolSummary
            ? QStringLiteral(
                  " select 'SX' EXCHANGE,DECODE(SUBSTR(SYMBOL,4,1),NULL,SYMBOL||'INR',SYMBOL) "
                  "SYMBOL,EXPIRYDATE,optiontype,strikeprice,SUM(BFQTY) BFQTY,SUM(PURQTY) PURQTY,"
                  "SUM(SALEQTY) SALEQTY,SUM(MKTLOT) MKTLOT,SUM(ROUND(DLTA,0)) DLTA,SUM(NET_QTY) "
                  "NET_QTY,0 CLOSE_RATE,SUM(MTM) MTM,NVL(LOTSIZE,1) LOTSIZE,0 avgrate "
                  " from sysadm.netpos where code=? GROUP BY DECODE(SUBSTR(SYMBOL,4,1),NULL,"
                  "SYMBOL||'INR',SYMBOL),EXPIRYDATE,optiontype,strikeprice,NVL(LOTSIZE,1)  ")
            : QStringLiteral(
                  " select EXCHANGE,SYMBOL,EXPIRYDATE,optiontype,strikeprice,BFQTY,PURQTY,"
                  "SALEQTY,MKTLOT,ROUND(DLTA,0) DLTA,NET_QTY,CLOSE_RATE,MTM,NVL(LOTSIZE,1) "
                  "LOTSIZE,avgrate  from sysadm.netpos where code=?");
    Rows q = db.query(sql, {code});
    QList<QVariantList> rows;
    while (q.next()) {
        const double bought = q.value(6).toDouble();
        const double sold = q.value(7).toDouble();
        const double lotSize = q.value(13).toDouble();
        const QVariant avgRate = q.value(14);
        // Equal bought and sold give 0.0 without dividing. Bought 300, sold 100 and lot size 50
        // give 4 same-day lots, 6 bought and 2 sold. The average rate 12.5 shows as "12.5000".
        rows.append({
            text(q.value(0)),
            text(q.value(1)),
            text(q.value(3)),
            number(q.value(4)),
            dateText(q.value(2)),
            number(q.value(5)),
            bought == sold ? QVariant(0.0) : lots(bought - sold, lotSize),
            number(q.value(8)),
            number(q.value(9)),
            number(q.value(11)),
            number(q.value(12)),
            avgRate.isNull() ? QVariant() : QVariant(QString::number(avgRate.toDouble(), 'f', 4)),
            lots(bought, lotSize),
            lots(sold, lotSize),
        });
    }
    return rows;
}

QList<QVariantList> DrillDownMargins(Database& db, const QString& code) {
    // SPAN is reduced by its benefit, but the total adds the unreduced span. Span 1000, benefit
    // 200, exposure 300 and no additional margin give SPAN 800 and total 1300.
    Rows q =
        db.query(QStringLiteral(" select exchange,symbol,span-NVL(SPAN_BEN,0) SPAN,mtmvalue,"
                                "nvl(addmargin,0) addmargin,span+mtmvalue+nvl(addmargin,0)total "
                                " from sysadm.symbolmargin where clientcd=?"),
                 {code});
    QList<QVariantList> rows;
    while (q.next())
        rows.append({text(q.value(0)), text(q.value(1)), number(q.value(2)), number(q.value(3)),
                     number(q.value(4)), number(q.value(5))});
    return rows;
}

}  // namespace tv
