#include "trade_status.h"

#include <QByteArray>
#include <algorithm>

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The three counts of every exchange in one reading of the day's trades, counted here: a GROUP
// BY would sort every trade to make a handful of groups. The last trade time is the largest
// text byte for byte, as MAX takes it on a text column (NULLs left out). Throws when the
// statement fails; the caller then reads them one by one, so that a failure names the same
// thing the separate statements would.
TradeStatusCounts readInOnePass(Database& db) {
    std::array<QByteArray, 4> names;
    for (int i = 0; i < 4; ++i) names[i] = kTradeStatusExchanges[i].toUtf8();
    std::array<qint64, 4> unassigned{}, trades{};
    std::array<QByteArray, 4> last;
    std::array<bool, 4> timed{};
    RowCursor rows(db, QStringLiteral("select exchange, clientcode is null, trade_time from "
                                      "sysadm.cotrnmast where tradestatus<>'13'"));
    while (rows.next()) {
        const QByteArrayView exchange = rows.text(0);
        int column = 0;
        while (column < 4 && exchange != names[column]) ++column;
        if (column == 4) continue;
        ++trades[column];
        if (rows.number(1) != 0) ++unassigned[column];
        if (rows.isNull(2)) continue;
        const QByteArrayView time = rows.text(2);
        if (!timed[column] || std::lexicographical_compare(
                                  last[column].cbegin(), last[column].cend(), time.cbegin(),
                                  time.cend(), [](char a, char b) {
                                      return static_cast<unsigned char>(a) <
                                             static_cast<unsigned char>(b);
                                  })) {
            last[column] = time.toByteArray();
            timed[column] = true;
        }
    }
    TradeStatusCounts status;
    for (int i = 0; i < 4; ++i) {
        if (trades[i] == 0) continue;
        // An exchange whose trades all have a client keeps "0".
        if (unassigned[i] != 0) status.unassigned[i] = QString::number(unassigned[i]);
        if (timed[i]) status.lastTradeTime[i] = QString::fromUtf8(last[i]);
        status.trades[i] = QString::number(trades[i]);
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
        Rows q = db.query(QString::fromLatin1(query.sql));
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
