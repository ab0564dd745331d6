#include "lookup_lists.h"

#include <QSqlQuery>
#include <stdexcept>

#include "database.h"
#include "oracle_values.h"
#include "stored_values.h"

namespace tv {

namespace {

// Runs the base query, or the base query with "<where> <column> like ?" and the prefix bound.
Rows listQuery(Database& db, const QString& base, const QString& column,
                    const std::optional<QString>& prefix) {
    if (!prefix) return db.query(base);
    return db.query(base + QStringLiteral(" where ") + column + QStringLiteral(" like ?"),
                    {*prefix + QLatin1Char('%')});
}

}  // namespace

LookupRows InstrumentHelpRows(Database& db, const std::optional<QString>& symbolPrefix) {
    Rows q = listQuery(db,
                            QStringLiteral("select instrument_type,symbol,expirydate,comultiplier,"
                                           "priceunit,delvunit,mktlot from sysadm.cocontracts"),
                            QStringLiteral("symbol"), symbolPrefix);
    LookupRows rows;
    while (q.next()) {
        const QVariant multiplier = q.value(3);
        rows.push_back(
            {QString(), StoredText(q.value(0)), StoredText(q.value(1)), StoredDateText(q.value(2)),
             multiplier.isNull() ? QString() : QString::number(multiplier.toDouble(), 'f', 4),
             StoredText(q.value(4)), StoredText(q.value(5)), StoredText(q.value(6))});
    }
    return rows;
}

LookupRows BranchHelpRows(Database& db, const std::optional<QString>& codePrefix) {
    Rows q = listQuery(db, QStringLiteral("select code,name,active from sysadm.branchmst"),
                            QStringLiteral("code"), codePrefix);
    LookupRows rows;
    while (q.next())
        rows.push_back(
            {QString(), StoredText(q.value(0)), StoredText(q.value(1)), StoredText(q.value(2))});
    return rows;
}

LookupRows ClientHelpRows(Database& db, const std::optional<QString>& namePrefix) {
    Rows q = listQuery(
        db, QStringLiteral("select par_name,par_code,groupclient,groupcode from sysadm.partymst"),
        QStringLiteral("par_name"), namePrefix);
    LookupRows rows;
    while (q.next())
        rows.push_back({QString(), StoredText(q.value(0)), StoredText(q.value(1)),
                        StoredText(q.value(2)), StoredText(q.value(3))});
    return rows;
}

LookupRows ContractHelpRows(Database& db, const QString& exchange, const QString& earliestExpiry,
                            const std::optional<QString>& symbolPrefix) {
    QString sql = QStringLiteral("select contname from sysadm.cocontracts");
    QVariantList binds;
    // The unfiltered list leaves out contracts without an exchange; the filtered one does not.
    if (symbolPrefix) {
        sql += QStringLiteral(" where substr(contname,7) like ?");
        binds << *symbolPrefix + QLatin1Char('%');
    } else {
        sql += QStringLiteral(" where exchange is not null");
    }
    if (!exchange.isEmpty()) {
        sql += QStringLiteral(" and exchange=?");
        binds << exchange;
    }
    if (!earliestExpiry.isEmpty()) {
        const std::optional<QDate> date = parseDdMmYyyy(earliestExpiry);
        if (!date)
            throw std::invalid_argument(
                QStringLiteral("The earliest expiry %1 is no date dd-mm-yyyy.")
                    .arg(earliestExpiry)
                    .toStdString());
        sql += QStringLiteral(" and expirydate>=to_date(?,'dd-mm-yyyy')");
        binds << earliestExpiry;
    }
    // In the master's own order, which the index by name would otherwise give for a list that
    // reads nothing but the name.
    sql += QStringLiteral(" order by rowid");
    Rows q = db.query(sql, binds);
    LookupRows rows;
    while (q.next()) rows.push_back({StoredText(q.value(0))});
    return rows;
}

LookupRows SymbolHelpRows(Database& db, const std::optional<QString>& symbolPrefix) {
    Rows q = listQuery(db, QStringLiteral("select distinct symbol from sysadm.cocontracts"),
                            QStringLiteral("symbol"), symbolPrefix);
    LookupRows rows;
    while (q.next()) rows.push_back({StoredText(q.value(0))});
    return rows;
}

}  // namespace tv
