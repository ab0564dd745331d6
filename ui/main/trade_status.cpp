#include "trade_status.h"

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The three counts of every exchange in one pass over the day's trades, without sorting them
// into groups. Throws when the statement fails; the caller then reads them one by one, so that
// a failure names the same thing the separate statements would.
TradeStatusCounts readInOnePass(Database& db) {
    QString sql = QStringLiteral("select ");
    QVariantList binds;
    for (const QString& exchange : kTradeStatusExchanges) {
        if (!binds.isEmpty()) sql += QLatin1Char(',');
        sql += QStringLiteral(
            "count(case when exchange=? and clientcode is null then 1 end),"
            "MAX(case when exchange=? then TRADE_TIME end),count(case when exchange=? then 1 end)");
        binds << exchange << exchange << exchange;
    }
    sql += QStringLiteral(" from sysadm.cotrnmast where tradestatus<>'13'");
    QSqlQuery q = db.query(sql, binds);
    if (!q.next()) throw DbError(QStringLiteral("no row"), sql);
    TradeStatusCounts status;
    for (int i = 0; i < 4; ++i) {
        // A count of 0 and an empty time are what an exchange without such trades shows.
        status.unassigned[i] = q.value(3 * i).toString();
        status.lastTradeTime[i] = q.value(3 * i + 1).toString();
        status.trades[i] = q.value(3 * i + 2).toString();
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
