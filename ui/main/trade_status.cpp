#include "trade_status.h"

#include "database.h"
#include "oracle_values.h"

namespace tv {

TradeStatusCounts ReadTradeStatus(Database& db) {
    TradeStatusCounts status;
    const struct {
        const char* sql;
        std::array<QString, 4>* row;
    } queries[] = {
        {"select exchange,count(*) TrdCount from sysadm.cotrnmast where clientcode is null and "
         "tradestatus<>'13' GROUP BY EXCHANGE ",
         &status.unassigned},
        {"select exchange,MAX(TRADE_TIME) TrdCount from sysadm.cotrnmast where "
         "tradestatus<>'13' GROUP BY EXCHANGE ",
         &status.lastTradeTime},
        {"select exchange,COUNT(*) TrdCount from sysadm.cotrnmast where tradestatus<>'13' GROUP "
         "BY EXCHANGE ",
         &status.trades},
    };
    for (const auto& query : queries) {
        QSqlQuery q = db.query(QString::fromLatin1(query.sql));
        while (q.next()) {
            const qsizetype column = kTradeStatusExchanges.indexOf(q.value(0).toString());
            if (column >= 0) (*query.row)[column] = q.value(1).toString();
        }
    }
    return status;
}

bool SaveSegmentDeposit(Database& db, Segment segment, double lakhs) {
    const QString column =
        segment == Segment::Mcx ? QStringLiteral("MCX_DEPOSIT") : QStringLiteral("NCDEX_DEPOSIT");
    return db.exec(QStringLiteral("UPDATE SYSADM.PARAMETER SET %1=?").arg(column),
                   {OraRound(lakhs, 2)}) > 0;
}

}  // namespace tv
