#include "scripwise_net_position.h"

#include <QSqlQuery>
#include <cmath>

#include "database.h"
#include "db_helpers.h"
#include "figure_text.h"
#include "oracle_values.h"
#include "trade_table_text.h"

namespace tv {

namespace {

// An empty text compares as NULL, as the stored tables were built to: it matches no row.
QVariant textBind(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}  // namespace

QList<QStringList> ScripwiseNetPositions(Database& db, const ScripwiseFilter& f) {
    QString sql = QStringLiteral(
        "SELECT CODE, EXPIRYDATE, BFQTY, PURQTY, SALEQTY, NET_VALUE, CLOSE_RATE, MTM, SYMBOL, "
        "LOTSIZE, MKTLOT, EXCHANGE, STRIKEPRICE, OPTIONTYPE FROM SYSADM.NETPOS "
        "WHERE CODE IS NOT NULL");
    QVariantList binds;
    if (!f.symbol.isEmpty()) {
        sql += QStringLiteral(" AND SYMBOL = ?");
        binds << f.symbol;
    }
    if (!f.expiry.isEmpty()) {
        sql += QStringLiteral(" AND EXPIRYDATE = ?");
        binds << isoDateText(ToOraDate(f.expiry));
    }
    if (!f.client.isEmpty()) {
        sql += QStringLiteral(" AND CODE = ?");
        binds << f.client;
    }
    if (!f.strike.isEmpty()) {
        const auto strike = parseNumber(f.strike);
        if (!strike) return {};
        sql += QStringLiteral(" AND STRIKEPRICE = ?");
        binds << *strike;
    }
    if (f.optionType != QLatin1String("ALL")) {
        sql += QStringLiteral(" AND OPTIONTYPE = ?");
        binds << textBind(f.optionType);
    }
    if (f.exchange != QLatin1String("ALL")) {
        sql += QStringLiteral(" AND EXCHANGE = ?");
        binds << textBind(f.exchange);
    }
    sql += QStringLiteral(" ORDER BY SYMBOL, EXPIRYDATE, CODE, EXCHANGE");

    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next()) {
        const auto lots = [&](int col) {
            const auto l = Lots(q.value(col), q.value(9));
            return l ? figureText(*l) : QString();
        };
        rows << QStringList{
            CellText(q.value(0)),
            q.value(8).toString() + QLatin1Char('(') + DateCellText(q.value(1)) + QLatin1Char(')'),
            CellText(q.value(13)),
            CellText(q.value(12)),
            CellText(q.value(2)),
            lots(3),
            lots(4),
            CellText(q.value(10)),
            CellText(q.value(5)),
            CellText(q.value(6)),
            CellText(q.value(7))};
    }
    return rows;
}

QStringList ScripwiseTotals(const QList<QStringList>& shownRows) {
    double bf = 0;
    double sums[12] = {};
    for (const QStringList& row : shownRows) {
        const auto cell = [&](int col) { return LeadingNumber(row.value(col - 1)); };
        // The brought-forward total is a whole number after every addition.
        bf = std::round(bf + cell(5));
        for (int col : {6, 7, 8, 9, 11}) sums[col] += cell(col);
    }
    QStringList total(11);
    total[0] = QStringLiteral("Total");
    total[4] = figureText(bf);
    // Quantities as figures; net value and MTM at the two decimals NETPOS keeps.
    for (int col : {6, 7, 8}) total[col - 1] = figureText(sums[col]);
    for (int col : {9, 11}) total[col - 1] = figureText(sums[col], 2);
    total[9] = QStringLiteral("0");
    return total;
}

}  // namespace tv
