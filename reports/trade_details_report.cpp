#include "trade_details_report.h"

#include <QSqlQuery>
#include <algorithm>

#include "database.h"
#include "figure_text.h"
#include "oracle_values.h"
#include "trade_table_text.h"

namespace tv {

namespace {

struct Line {
    QStringList cells;
    // The order: client code, contract text, expiry, strike, option type (NULLs last).
    QString client;
    QString contract;
    QVariant expiry;
    QVariant strike;
    QVariant optionType;
};

// Ascending with NULLs last; -1, 0 or 1.
int compareText(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? 1 : -1);
    const int c = QString::compare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareNumber(const QVariant& a, const QVariant& b) {
    const auto x = NumberOf(a);
    const auto y = NumberOf(b);
    if (!x || !y) return !x == !y ? 0 : (!x ? 1 : -1);
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

bool before(const Line& a, const Line& b) {
    for (int c : {compareText(a.client, b.client), compareText(a.contract, b.contract),
                  compareText(a.expiry, b.expiry), compareNumber(a.strike, b.strike),
                  compareText(a.optionType, b.optionType)})
        if (c != 0) return c < 0;
    return false;
}

}  // namespace

QList<QStringList> TradeDetails(Database& db, const TradeDetailsFilter& f) {
    QString sql = QStringLiteral(
        "SELECT F.CLIENTCODE, P.PAR_NAME, F.SYMBOL, F.EXPIRYDATE, F.OPTIONTYPE, F.STRIKEPRICE, "
        "F.EXCHANGE, F.TRADESTATUS, F.TRN_QTY, C.MKTLOT, F.TRADEPRICE, F.NETPRICE, F.ORDERNO, "
        "F.ORDER_TIME, F.TRADENO, F.TRADE_TIME, F.USERID, F.CTCLID, F.ORGCLIENTID "
        "FROM SYSADM.COTRNMAST F "
        "JOIN SYSADM.PARTYMST P ON F.CLIENTCODE = P.PAR_CODE "
        "JOIN SYSADM.COCONTRACTS C ON F.SECURITYNAME = C.CONTNAME AND F.EXCHANGE = C.EXCHANGE "
        "WHERE 1 = 1");
    QVariantList binds;
    auto add = [&](const char* condition, const QVariant& value) {
        sql += QLatin1String(" AND ") + QLatin1String(condition);
        binds << value;
    };
    auto chosen = [](const QString& combo) {
        return !combo.isEmpty() && combo != QLatin1String("ALL");
    };
    if (!f.client.isEmpty()) add("F.CLIENTCODE = ?", f.client);
    if (!f.symbol.isEmpty()) add("F.SYMBOL = ?", f.symbol);
    if (!f.userId.isEmpty()) add("F.USERID = ?", f.userId);
    if (!f.ctclId.isEmpty()) add("F.CTCLID = ?", f.ctclId);
    if (chosen(f.instrumentType)) add("F.INSTRUMENT_TYPE = ?", f.instrumentType);
    if (!f.expiry.isEmpty()) {
        const auto expiry = parseDateMask(f.expiry, QStringLiteral("DD-MM-YYYY"));
        if (!expiry) return {};
        add("F.EXPIRYDATE = ?", isoDateText(expiry->date()));
    }
    if (chosen(f.optionType)) add("F.OPTIONTYPE = ?", f.optionType);
    if (!f.strike.isEmpty()) add("F.STRIKEPRICE = ?", LeadingNumber(f.strike));
    if (chosen(f.exchange)) add("F.EXCHANGE = ?", f.exchange);

    Rows q = db.query(sql, binds);
    QList<Line> lines;
    while (q.next()) {
        Line line;
        line.client = q.value(0).toString();
        line.contract = ContractText(q.value(2), q.value(3), q.value(4), q.value(5));
        line.expiry = q.value(3);
        line.strike = q.value(5);
        line.optionType = q.value(4);
        const auto lots = Lots(q.value(8), q.value(9));
        line.cells = {CellText(q.value(0)),
                      CellText(q.value(1)),
                      CellText(q.value(6)),
                      line.contract,
                      QString(),
                      CellText(q.value(7)),
                      lots ? figureText(*lots) : QString(),
                      CellText(q.value(10)),
                      CellText(q.value(11)),
                      CellText(q.value(12)),
                      CellText(q.value(13)),
                      CellText(q.value(14)),
                      CellText(q.value(15)),
                      CellText(q.value(16)),
                      CellText(q.value(17)),
                      QStringLiteral("J"),
                      CellText(q.value(18))};
        lines << line;
    }
    std::stable_sort(lines.begin(), lines.end(), before);
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (const Line& line : lines) rows << line.cells;
    return rows;
}

QStringList ContractSymbols(Database& db) {
    Rows q = db.query(
        QStringLiteral("select distinct symbol from sysadm.COcontracts where symbol is not null"));
    QStringList symbols;
    while (q.next()) symbols << q.value(0).toString();
    return symbols;
}

}  // namespace tv
