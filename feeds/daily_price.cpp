#include "daily_price.h"

#include "database.h"
#include "oracle_values.h"

namespace tv {

double ReadStrike(const QVariant& stored) {
    return stored.isNull() ? 0.0 : stored.toDouble();
}

QString ReadOptionType(const QVariant& stored) {
    const QString text = stored.toString();
    return text.isEmpty() ? QString::fromLatin1(kFutureOptionType) : text;
}

int RemoveDuplicatePrices(Database& db, const QDate& date) {
    // The rows to keep are worked out once for the whole date, not once per row: the day's
    // prices have no index, and a search per row grew with the square of the day. A key with a
    // NULL matches no row by equality, so such rows are neither grouped nor removed.
    const QString keyed = QStringLiteral(
        " wdate=? and contname is not null and strikeprice is not null and optiontype is not null"
        " and exchange is not null");
    return db.exec(QStringLiteral(" delete from SYSADM.codailyprice where") + keyed +
                       QStringLiteral(" and rowid not in (select max(rowid) from "
                                      "SYSADM.codailyprice where") +
                       keyed +
                       QStringLiteral(" group by wdate, contname, strikeprice, optiontype, "
                                      "exchange)"),
                   {isoDateText(date), isoDateText(date)});
}

std::optional<QVariant> DailyPrice(Database& db, const QDate& date, const PriceKey& key) {
    Rows q = db.query(
        QStringLiteral("select closprice from SYSADM.codailyprice where wdate=? and contname=?"
                       " and nvl(strikeprice,0)=? and nvl(optiontype,'FX')=? and exchange=?"
                       " order by rowid desc limit 1"),
        {isoDateText(date), key.contName, key.strike, key.optionType, key.exchange});
    if (!q.next()) return std::nullopt;
    return q.value(0);
}

}  // namespace tv
