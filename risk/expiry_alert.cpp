#include "expiry_alert.h"

#include <QSqlQuery>

#include "database.h"
#include "figure_text.h"
#include "oracle_values.h"

namespace tv {

namespace {

QString ddmmyyyyOf(const QVariant& stored) {
    const auto d = parseIsoDate(stored.toString().left(10));
    return d ? ddMmYyyy(*d) : QString();
}

QString cellOf(const QVariant& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString) return figureText(n);
    return v.toString();
}

}  // namespace

QStringList LoadAlertDates(Database& db) {
    QStringList dates;
    Rows q = db.query(QStringLiteral("select expirydate from sysadm.expalert"));
    while (q.next()) dates << ddmmyyyyOf(q.value(0));
    return dates;
}

void SaveAlertDates(Database& db, const QStringList& dates) {
    Transaction t(db);
    db.exec(QStringLiteral("truncate table sysadm.expalert"));
    for (const QString& text : dates) {
        if (text.isEmpty()) continue;
        const auto d = parseDdMmYyyy(text);
        if (!d) throw DbError(QStringLiteral("The expiry date \"%1\" is not a date.").arg(text));
        db.exec(QStringLiteral("insert into sysadm.expalert(expirydate) values(?)"),
                {isoDateText(*d)});
    }
    t.commit();
}

bool HasExpiryAlertTrades(Database& db) {
    return db.hasRow(
        QStringLiteral("select * from sysadm.cotrnmast where expirydate in "
                       "(select expirydate from sysadm.expalert)"));
}

QList<QStringList> ExpiryAlertTrades(Database& db) {
    Rows q = db.query(QStringLiteral(
        " SELECT TRADENO,CLIENTCODE,SYMBOL,EXPIRYDATE,TRN_QTY,TRADEPRICE,USERID FROM "
        "SYSADM.COTRNMAST  WHERE EXPIRYDATE IN (SELECT EXPIRYDATE FROM SYSADM.EXPALERT) "));
    QList<QStringList> rows;
    while (q.next())
        rows.push_back({cellOf(q.value(0)), q.value(1).toString(), q.value(2).toString(),
                        ddmmyyyyOf(q.value(3)), cellOf(q.value(4)), cellOf(q.value(5)),
                        q.value(6).toString()});
    return rows;
}

}  // namespace tv
