#include "trade_status.h"

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The three counts of every exchange in one pass over the day's trades (the trades without a
// client are those clientcode does not count). Throws when the statement fails; the caller then
// reads them one by one, so that a failure names the same thing the separate statements would.
TradeStatusCounts readInOnePass(Database& db) {
    TradeStatusCounts status;
    QSqlQuery q = db.query(QStringLiteral(
        "select exchange,count(*)-count(clientcode),MAX(TRADE_TIME),COUNT(*) from "
        "sysadm.cotrnmast where tradestatus<>'13' GROUP BY EXCHANGE "));
    while (q.next()) {
        const qsizetype column = kTradeStatusExchanges.indexOf(q.value(0).toString());
        if (column < 0) continue;
        // An exchange whose trades all have a client has no row among the unassigned.
        if (q.value(1).toLongLong() != 0) status.unassigned[column] = q.value(1).toString();
        status.lastTradeTime[column] = q.value(2).toString();
        status.trades[column] = q.value(3).toString();
    }
    return status;
}

}  // namespace

TradeStatusCounts ReadTradeStatus(Database& db) {
    try {
        return readInOnePass(db);
    } catch (const DbError&) {
    }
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
