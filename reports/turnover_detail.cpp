#include "turnover_detail.h"

#include <QSqlQuery>

#include "database.h"
#include "trade_table_text.h"

namespace tv {

QList<QStringList> ClientTurnover(Database& db) {
    // A row without a status is not "other than brought forward": it is left out too.
    Rows q = db.query(
        QStringLiteral("SELECT CLIENTCODE, SUM(TV_TIMES(TV_TIMES(ABS(TRN_QTY), TRADEPRICE), "
                       "MULTIPLIER)) AS TURNOVER "
                       "FROM SYSADM.COTRNMAST WHERE TRADESTATUS <> '13' GROUP BY CLIENTCODE "
                       "ORDER BY CLIENTCODE"));
    QList<QStringList> rows;
    while (q.next()) rows << QStringList{CellText(q.value(0)), CellText(q.value(1))};
    return rows;
}

}  // namespace tv
