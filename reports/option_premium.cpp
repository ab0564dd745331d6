#include "option_premium.h"

#include <QSqlQuery>

#include "database.h"
#include "trade_table_text.h"

namespace tv {

namespace {

// Units times a price of four decimals times a multiplier of up to four (0.01 for JPY).
constexpr int kPremiumDecimals = 8;

}  // namespace

QList<QStringList> OptionPremium(Database& db, const QString& client) {
    QString sql = QStringLiteral(
        " SELECT CLIENTCODE,0-SUM(TV_TIMES(TV_TIMES(DECODE(TRADESTATUS,'11',TRN_QTY,0),"
        "TRADEPRICE),MULTIPLIER)) OPT_TODAY,0-SUM(TV_TIMES(TV_TIMES(TRN_QTY,TRADEPRICE),"
        "MULTIPLIER)) OPT_ALL FROM SYSADM.COTRNMAST "
        "WHERE INSTRUMENT_TYPE LIKE 'OPT%'");
    QVariantList binds;
    if (!client.isEmpty()) {
        sql += QStringLiteral(" AND CLIENTCODE = ?");
        binds << client;
    }
    sql += QStringLiteral(" GROUP BY CLIENTCODE");
    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next())
        rows << QStringList{CellText(q.value(0)), AmountCellText(q.value(1), kPremiumDecimals),
                            AmountCellText(q.value(2), kPremiumDecimals)};
    return rows;
}

}  // namespace tv
