#include "live_rates_view.h"

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The filter text as a LIKE prefix, its own wildcards taken literally.
QString likePrefix(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped + QLatin1Char('%');
}

}  // namespace

QList<LiveRateRow> LiveRates(Database& db, const QString& workingDate,
                             const LiveRateFilter& filter) {
    const auto date = parseDdMmYyyy(workingDate);
    if (!date) return {};
    QString sql = QStringLiteral(
        " select exchange,contname||'-'||optiontype||strikeprice Symbol,Expirydate,closprice,"
        "contname,optiontype,strikeprice from sysadm.codailyprice  where wdate=? ");
    QVariantList binds{isoDateText(*date)};
    if (!filter.symbol.isEmpty()) {
        sql += QStringLiteral(" and substr(contname,7,length(contname)-15) like ? escape '\\'");
        binds << likePrefix(filter.symbol.toUpper());
    }
    if (!filter.expiry.isEmpty()) {
        const auto expiry = parseDdMmYyyy(filter.expiry);
        if (!expiry) return {};
        sql += QStringLiteral(" and expirydate=? ");
        binds << isoDateText(*expiry);
    }
    if (!filter.exchange.isEmpty()) {
        sql += QStringLiteral(" and EXCHANGE=? ");
        binds << filter.exchange;
    }
    if (!filter.optionType.isEmpty()) {
        sql += QStringLiteral(" and NVL(OPTIONTYPE,'FX')=? ");
        binds << filter.optionType;
    }
    if (!filter.strike.isEmpty()) {
        const auto strike = parseNumber(filter.strike);
        if (!strike) return {};
        sql += QStringLiteral(" and NVL(STRIKEPRICE,0)=? ");
        binds << *strike;
    }
    sql += QStringLiteral(" order by contname,exchange ");

    QList<LiveRateRow> rows;
    Rows q = db.query(sql, binds);
    while (q.next()) {
        LiveRateRow row;
        row.exchange = q.value(0).toString();
        row.symbol = q.value(1).toString();
        if (const auto expiry = parseIsoDate(q.value(2).toString().left(10)))
            row.expiry = ddMmYyyy(*expiry);
        row.rate = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toDouble());
        row.date = *date;
        row.key = {q.value(4).toString(), ReadStrike(q.value(6)), ReadOptionType(q.value(5)),
                   row.exchange};
        rows << row;
    }
    return rows;
}

int SaveLiveRate(Database& db, const QDate& date, const PriceKey& key, double rate) {
    return db.exec(QStringLiteral("UPDATE SYSADM.CODAILYPRICE SET CLOSPRICE=? WHERE wdate=? and "
                                  "contname=? and nvl(strikeprice,0)=? and nvl(optiontype,'FX')=? "
                                  "and exchange=?"),
                   {OraRound(rate, 4), isoDateText(date), key.contName, key.strike, key.optionType,
                    key.exchange});
}

}  // namespace tv
