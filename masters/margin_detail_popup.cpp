#include "margin_detail_popup.h"

#include <QSqlQuery>

#include "database.h"
#include "oracle_values.h"
#include "stored_values.h"

namespace tv {

QList<QStringList> MarginDetailRows(Database& db, const QString& exchange, const QString& symbol,
                                    const QString& client) {
    Rows q = db.query(
        QStringLiteral("SELECT N.CODE, D.ADDMARGL, D.ADDMARGS, D.CASHMGNLNG, "
                       "NVL(D.CASHMGNSHORT, 0), NVL(D.DLYMARGIN, 0), NVL(D.TENMGN, 0), "
                       "N.EXPIRYDATE FROM SYSADM.DLYMGN D, SYSADM.NETPOS N "
                       "WHERE D.SYMBOL = ? AND D.EXCHANGE = ? AND N.EXPIRYDATE = D.EXPIRYDATE "
                       "AND N.CODE = ? AND D.EXCHANGE = N.EXCHANGE AND D.SYMBOL = N.SYMBOL"),
        {symbol, exchange, client});
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row{q.value(0).toString()};
        for (int i = 1; i <= 6; ++i) row << FigureText(q.value(i));
        const auto expiry = parseIsoDateTime(q.value(7).toString());
        row << (expiry ? expiry->toString(QStringLiteral("dd-MM-yyyy")) : q.value(7).toString());
        rows << row;
    }
    return rows;
}

}  // namespace tv
