#include "brokerage_slabs.h"

#include <QSqlQuery>

#include "database.h"
#include "oracle_values.h"
#include "stored_values.h"

namespace tv {

QString BrokTypeCode(const QString& choice, const QString& previous) {
    if (choice == QLatin1String("Normal")) return QStringLiteral("NN");
    if (choice == QLatin1String("Delivery")) return QStringLiteral("DL");
    if (choice == QLatin1String("Same Day")) return QStringLiteral("SD");
    return previous;
}

std::optional<QString> SlabClientName(Database& db, const QString& code) {
    Rows q =
        db.query(QStringLiteral("SELECT PAR_NAME FROM SYSADM.PARTYMST WHERE PAR_CODE=?"), {code});
    if (!q.next()) return std::nullopt;
    return StoredText(q.value(0));
}

SlabList ReadSlabs(Database& db, const QString& code, const QString& brokTypeCode,
                   const QString& exchange) {
    Rows q = db.query(
        QStringLiteral("select SLBFROM,SLBTO,SLB_SYMBOL,BROKTYPE,FIXEDBROK,FIXMIN,OPTIONEXPIRY,"
                       "ROWID,SLB_SIDEFLAG from sysadm.COBROKSLAB where SLB_CLIENTCD=? and "
                       "SLB_BROKTYPE=? AND EXCHANGE=?"),
        {code, brokTypeCode, exchange});
    SlabList list;
    while (q.next()) {
        if (list.rows.isEmpty()) list.sideFlag = StoredText(q.value(8));
        list.rows.push_back({StoredDateText(q.value(0)), StoredDateText(q.value(1)),
                             StoredText(q.value(2)), StoredText(q.value(3)), StoredText(q.value(4)),
                             StoredText(q.value(5)), StoredText(q.value(6)),
                             StoredText(q.value(7))});
    }
    return list;
}

std::optional<QString> CheckSlabRows(const QList<SlabRow>& rows) {
    for (int i = 0; i < rows.size(); ++i) {
        const SlabRow& r = rows[i];
        struct Cell {
            const char* head;
            const QString& text;
            bool date;
        };
        const Cell cells[] = {{"Slab Date From", r.from, true},
                              {"Slab Date To", r.to, true},
                              {"Fixed Brok (%)", r.fixedBrok, false},
                              {"Min. Brok (Rs.)", r.fixMin, false},
                              {"Expiry Brok (%)", r.optionExpiry, false}};
        for (const Cell& c : cells) {
            const bool ok =
                c.date ? parseDdMmYyyy(c.text).has_value() : parseNumber(c.text).has_value();
            if (!ok)
                return QStringLiteral("Row %1: \"%2\" must be %3, not \"%4\".")
                    .arg(i + 1)
                    .arg(QLatin1String(c.head),
                         c.date ? QStringLiteral("a date dd-mm-yyyy") : QStringLiteral("a number"),
                         c.text);
        }
    }
    return std::nullopt;
}

SlabSaveCount SaveSlabs(Database& db, const SlabSave& save) {
    SlabSaveCount count;
    // The figures are stored as their columns keep them: rounded to the column's scale, and a
    // figure too large for the column fails the save.
    const ColumnFit fit(db, QStringLiteral("SYSADM"), QStringLiteral("COBROKSLAB"));
    Transaction tx(db);
    for (const SlabRow& r : save.rows) {
        const double fixed =
            fit.number(QStringLiteral("FIXEDBROK"), parseNumber(r.fixedBrok).value_or(0));
        const double minimum =
            fit.number(QStringLiteral("FIXMIN"), parseNumber(r.fixMin).value_or(0));
        const double expiry =
            fit.number(QStringLiteral("OPTIONEXPIRY"), parseNumber(r.optionExpiry).value_or(0));
        if (r.rowId.isEmpty()) {
            db.exec(QStringLiteral(
                        "INSERT INTO SYSADM.COBROKSLAB(SLBFROM,SLBTO,SLB_CLIENTCD,SLB_BROKTYPE,"
                        "SLB_SIDEFLAG,FIXEDBROK,FIXMIN,OPTIONEXPIRY,EXCHANGE,SLB_INSTRUMENT,"
                        "BROKTYPE,SLABIDFLAG) VALUES(to_date(?,'dd-mm-yyyy'),"
                        "to_date(?,'dd-mm-yyyy'),?,?,?,?,?,?,?,?,?,?)"),
                    {r.from, r.to, save.code, save.brokTypeCode, save.sideFlag, fixed, minimum,
                     expiry, save.exchange, save.instrument, r.brokType, save.slabIdFlag});
            ++count.inserted;
        } else {
            db.exec(QStringLiteral("update sysadm.cobrokslab set "
                                   "slbfrom=TO_DATE(?,'DD-MM-YYYY'),slbto=TO_DATE(?,'DD-MM-YYYY'),"
                                   "slb_sideflag=?,fixedbrok=?,fixmin=?,optionexpiry=?,"
                                   "slb_instrument=?,broktype=?,slabidflag=? where rowid=?"),
                    {r.from, r.to, save.sideFlag, fixed, minimum, expiry, save.instrument,
                     r.brokType, save.slabIdFlag, r.rowId.toLongLong()});
            ++count.updated;
        }
    }
    tx.commit();
    return count;
}

}  // namespace tv
