/*
 * Reads and writes SYSADM.COMTMPER for the exposure-margin grid. ExpoMarginList turns table rows
 * into texts, CheckExpoMargins refuses a grid with a missing lot size, and SaveExpoMargins writes
 * the inserts, updates and deletes in one transaction. The row identity read by the list is what
 * tells a save to update rather than insert.
 */
#include "expo_margin_master.h"

#include <QSqlQuery>

#include "database.h"
#include "oracle_values.h"
#include "stored_values.h"

namespace tv {

QList<ExpoMarginRow> ExpoMarginList(Database& db, const QString& filter) {
    QString sql =
        QStringLiteral("SELECT INSTRUMENT, LOTSIZE, MTMVALPER, ROWID, TYPE FROM SYSADM.COMTMPER");
    QVariantList binds;
    if (!filter.isEmpty()) {
        // Instruments beginning with the text, exactly as typed (no wildcards inside it).
        sql += QStringLiteral(" WHERE SUBSTR(INSTRUMENT, 1, ?) = ?");
        // For the filter "NI" the binds are (2, "NI"), so NIFTY matches but ANI does not.
        binds << filter.size() << filter;
    }
    Rows q = db.query(sql, binds);
    QList<ExpoMarginRow> rows;
    while (q.next()) {
        rows.append({q.value(0).toString(), FigureText(q.value(1)), FigureText(q.value(2)),
                     q.value(3).toString(), q.value(4).toString()});
    }
    return rows;
}

std::optional<QString> CheckExpoMargins(const QList<ExpoMarginRow>& rows,
                                        const QStringList& deletedIds) {
    for (const ExpoMarginRow& row : rows) {
        // Blank grid rows are never refused, because the save passes them over too.
        if (row.instrument.isEmpty()) continue;
        if (!row.rowId.isEmpty() && deletedIds.contains(row.rowId)) continue;
        // Trimmed first, so a lot size of spaces counts as missing; the first such row in grid
        // order names the message.
        if (row.lotSize.trimmed().isEmpty())
            return QStringLiteral("Lotsize is Missing for %1").arg(row.instrument);
    }
    return std::nullopt;
}

void SaveExpoMargins(Database& db, const QList<ExpoMarginRow>& rows,
                     const QStringList& deletedIds) {
    // Every value passes through fit against its column; a misfit throws out of the loop before
    // commit, so the transaction writes nothing.
    const ColumnFit fit(db, QStringLiteral("SYSADM"), QStringLiteral("COMTMPER"));
    Transaction t(db);
    for (const ExpoMarginRow& row : rows) {
        if (row.instrument.isEmpty()) continue;
        const double lotSize = fit.number(QStringLiteral("LOTSIZE"), LeadingNumber(row.lotSize));
        const double mtmPer = fit.number(QStringLiteral("MTMVALPER"), LeadingNumber(row.mtmPer));
        const QString& type = fit.text(QStringLiteral("TYPE"), row.type);
        if (row.rowId.isEmpty()) {
            db.exec(
                QStringLiteral("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,LOTSIZE,MTMVALPER,TYPE) "
                               "VALUES (?, ?, ?, ?)"),
                {fit.text(QStringLiteral("INSTRUMENT"), row.instrument), lotSize, mtmPer, type});
        } else {
            // The instrument of a known row is left as stored even if it was edited in the grid.
            db.exec(QStringLiteral("UPDATE SYSADM.COMTMPER SET LOTSIZE = ?, MTMVALPER = ?, "
                                   "TYPE = ? WHERE ROWID = ?"),
                    {lotSize, mtmPer, type, row.rowId.toLongLong()});
        }
    }
    // The deletes come after the writes, inside the same transaction.
    for (const QString& id : deletedIds)
        db.exec(QStringLiteral("DELETE FROM SYSADM.COMTMPER WHERE ROWID = ?"), {id.toLongLong()});
    t.commit();
}

}  // namespace tv
