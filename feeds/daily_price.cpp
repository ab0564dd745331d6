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
    return db.exec(
        QStringLiteral(
            " delete from SYSADM.codailyprice as f1 where wdate=? "
            " and rowid<>(select max(rowid) from SYSADM.codailyprice f2 where f1.wdate=f2.wdate "
            " and f1.contname=f2.contname and f1.strikeprice=f2.strikeprice"
            " and f1.optiontype=f2.optiontype AND F1.EXCHANGE=F2.EXCHANGE)"),
        {isoDateText(date)});
}

std::optional<QVariant> DailyPrice(Database& db, const QDate& date, const PriceKey& key) {
    QSqlQuery q = db.query(
        QStringLiteral("select closprice from SYSADM.codailyprice where wdate=? and contname=?"
                       " and nvl(strikeprice,0)=? and nvl(optiontype,'FX')=? and exchange=?"
                       " order by rowid desc limit 1"),
        {isoDateText(date), key.contName, key.strike, key.optionType, key.exchange});
    if (!q.next()) return std::nullopt;
    return q.value(0);
}

}  // namespace tv
