#include "broadcast_rates.h"

#include <QDateTime>

#include "database.h"
#include "db_helpers.h"
#include "session.h"

namespace tv {

namespace {

struct Master {
    const char* table;
    const char* symbol;
    const char* strike;
    const char* optionType;
};

// NSE and MCX futures may carry "XX" for strike and option type; BSE's master holds "FX".
// A function's arguments are all evaluated here, so the strike's "XX" is tested before it is
// read as a number.
const Master kNse{"sysadm.secucds", "TRIM(SYMBC)",
                  "case when strike='XX' then 0 else to_number(strike) end",
                  "decode(CALLPUT,'XX','FX',CALLPUT)"};
const Master kMcx{"SYSADM.SECUMCURR", "trim(symbH)",
                  "case when strike='XX' then 0 else to_number(strike) end",
                  "decode(CALLPUT,'XX','FX',CALLPUT)"};
const Master kBse{"SYSADM.SECUBSX", "trim(ASSETCODE)", "TO_NUMBER(STRIKE)", "CALLPUT"};

const Master& masterOf(const QString& exchange) {
    if (exchange == QLatin1String("BSE")) return kBse;
    if (exchange == QLatin1String("MCX")) return kMcx;
    return kNse;
}

QString lastRateTime(Database& db, const char* table, const QDate& epoch,
                     const QString& workingDate) {
    // The latest time is the greatest LTIME: the epoch is the same for every row of a master.
    const QVariant seconds = db.scalar(
        QStringLiteral("SELECT MAX(LTIME) FROM %1 WHERE TRUNC(TRNDATE)=TO_DATE(?,'DD-MM-YYYY')"
                       " AND RATE<>0 ")
            .arg(QLatin1String(table)),
        {workingDate});
    if (seconds.isNull()) return QString();
    const QDateTime at = QDateTime(epoch, QTime(0, 0), Qt::UTC).addSecs(seconds.toLongLong());
    return at.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}

}  // namespace

void RateImport_BR(const FeedContext& fc, const QString& EXCHANGE, const RateImportScreen& screen) {
    Database& db = fc.db;
    try {
        if (screen.setClientCode) screen.setClientCode(QString());
        const QString& workingDate = fc.session.WorkingDate;
        const Master& m = masterOf(EXCHANGE);
        Transaction tx(db);
        db.exec(QStringLiteral(" delete from sysadm.codailyprice where "
                               "wdate=to_date(?,'dd-mm-yyyy') and exchange=?"),
                {workingDate, EXCHANGE});
        db.exec(
            QStringLiteral(
                " insert into sysadm.codailyprice(exchange,wdate,contname,strikeprice,closprice,"
                "expirydate,optiontype) select ?,to_date(?,'dd-mm-yyyy') wdate,"
                "upper(instrument||%1||to_char(expdate,'ddmonyyyy')) Contname,%2 Strikeprice,"
                " nvl(rate,0) closprice,expdate ExpiryDate,%3 optiontype from %4"
                " where nvl(rate,0) <>0")
                .arg(QLatin1String(m.symbol), QLatin1String(m.strike), QLatin1String(m.optionType),
                     QLatin1String(m.table)),
            {EXCHANGE, workingDate});
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(fc.ui, e);
    }
}

QString GetLastclosTime_NSE(Database& db, const QString& workingDate) {
    return lastRateTime(db, "SYSADM.SECUCDS", QDate(1980, 1, 1), workingDate);
}

QString GetLastclosTime_MCXSX(Database& db, const QString& workingDate) {
    return lastRateTime(db, "SYSADM.SECUMCURR", QDate(1970, 1, 1), workingDate);
}

}  // namespace tv
