#include "client_trade_book.h"

#include <QSqlQuery>

#include "database.h"
#include "oracle_values.h"
#include "trade_table_text.h"

namespace tv {

QList<QStringList> ClientTrades(Database& db, const ClientTradeFilter& f) {
    // Bound NULL for an empty code: no row has a code equal to NULL.
    QString sql = QStringLiteral(
        "SELECT EXCHANGE, TRADENO, TRADE_TIME, ORDERNO, SYMBOL, OPTIONTYPE, STRIKEPRICE, "
        "EXPIRYDATE, TRADESTATUS, TRN_QTY, TRADEPRICE, USERID, CTCLID "
        "FROM SYSADM.COTRNMAST WHERE CLIENTCODE = ?");
    QVariantList binds{f.client};
    if (!f.exchange.isEmpty() && f.exchange != QLatin1String("ALL")) {
        sql += QStringLiteral(" AND EXCHANGE = ?");
        binds << f.exchange;
    }
    if (!f.symbol.isEmpty()) {
        sql += QStringLiteral(" AND SYMBOL = ?");
        binds << f.symbol;
    }
    if (!f.expiry.isEmpty()) {
        const auto expiry = parseDateMask(f.expiry, QStringLiteral("dd-mm-yyyy"));
        if (!expiry) return {};
        sql += QStringLiteral(" AND EXPIRYDATE = ?");
        binds << isoDateText(expiry->date());
    }
    if (!f.strike.isEmpty()) {
        const auto strike = parseNumber(f.strike);
        if (!strike) return {};
        sql += QStringLiteral(" AND STRIKEPRICE = ?");
        binds << *strike;
    }
    if (!f.optionType.isEmpty()) {
        sql += QStringLiteral(" AND OPTIONTYPE = ?");
        binds << f.optionType;
    }

    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < 13; ++c)
            row << (c == 7 ? DateCellText(q.value(c)) : CellText(q.value(c)));
        rows << row;
    }
    return rows;
}

}  // namespace tv
