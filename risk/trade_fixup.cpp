#include "trade_fixup.h"

#include <QVariantList>

#include "database.h"
#include "firm_pattern.h"
#include "session.h"

namespace tv {

namespace {

// The working date's rows of the exchange; binds the date and the exchange. The date is read
// once per statement, in a subquery, rather than once for every trade the statement looks at.
const char* const kDayRows = " t.TRADE_DATE = (SELECT to_date(?,'DD-MM-YYYY')) AND t.EXCHANGE = ? ";
const char* const kProTrade = " (t.ORGCLIENTID = t.TMID OR t.ORGCLIENTID IN ('OWN','BROKER')) ";
const char* const kUserMatch = " ltrim(m.BRANCHCODE,'0') = t.USERID ";

// A value looked up in another table, which must find at most one row: two rows are an error,
// as a single-row subquery of the database would raise, never a silent choice of one.
QString singleRow(const QString& column, const QString& fromWhere) {
    return QStringLiteral(
               "(SELECT CASE WHEN COUNT(*) > 1 THEN TV_REQUIRE(0, 'single-row subquery returns "
               "more than one row: %1') ELSE MAX(%1) END %2)")
        .arg(column, fromWhere);
}

// "No CTCL id": empty, or a number equal to 0. A CTCL id that is not a number counts as an id.
QString noCtcl(const QString& column) {
    return QStringLiteral(
               " (%1 IS NULL OR (trim(%1) NOT GLOB '*[^-+.0-9]*' AND "
               "CAST(trim(%1) AS REAL) = 0)) ")
        .arg(column);
}

struct FirmVariant {
    bool prefixCtcl = false;    // steps 3 and 4 compare the first K characters of CTCL ids
    bool ctclOnlyStep = false;  // step 5a places pro trades by CTCL id alone
    bool nullCtcl = false;      // step 6 takes "no CTCL id" as NULL only
};

FirmVariant variantOf(const QString& company) {
    auto is = [&](const char* p) { return CompanyMatches(company, QString::fromLatin1(p)); };
    FirmVariant v;
    v.prefixCtcl = is("KEV*") || is("QVX*") || is("ZUB*") || is("LUVO*");
    v.ctclOnlyStep = is("ZUB*") || is("LUVO*");
    v.nullCtcl = is("KEV*");
    return v;
}

void fixUp(Database& db, const Session& session, const QString& exchange, const QString& strtb,
           const StatusLine& status, int k) {
    const QString table = checkedIdentifier(strtb);
    const FirmVariant firm = variantOf(session.CompanyName);
    const QString wd = session.WorkingDate;
    const QVariant procode = session.settings.ProCode;
    const QString day = QString::fromLatin1(kDayRows);
    const QString pro = QString::fromLatin1(kProTrade);
    const QString user = QString::fromLatin1(kUserMatch);
    const QString prefixMatch =
        QStringLiteral(" substr(t.CTCLID,1,%1) = substr(m.CTCLID,1,%1) ").arg(k);
    const QString ctclMatch =
        firm.prefixCtcl ? prefixMatch : QStringLiteral(" t.CTCLID = m.CTCLID ");
    const QString step6NoCtclTrade =
        firm.nullCtcl ? QStringLiteral(" t.CTCLID IS NULL ") : noCtcl(QStringLiteral("t.CTCLID"));
    const QString step6NoCtclMap =
        firm.nullCtcl ? QStringLiteral(" m.CTCLID IS NULL ") : noCtcl(QStringLiteral("m.CTCLID"));
    const QString mapNoCtcl = noCtcl(QStringLiteral("m.CTCLID"));
    auto show = [&](const char* text) {
        if (status) status(QString::fromLatin1(text));
    };
    auto update = [&](const QString& set, const QString& where, const QVariantList& binds) {
        db.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST AS t SET %1 WHERE %2").arg(set, where),
                binds);
    };

    Transaction tx(db);
    // The contract's values come from the master joined once, not looked up row by row: a
    // trade without a contract is first cleared, then the matched trades are set. Two master
    // rows for a traded contract are an error, as for the map lookups.
    const QString contracts = QStringLiteral(
        " FROM (SELECT CONTNAME, COUNT(*) N, MAX(COMULTIPLIER) MULT, MAX(MKTLOT) LOT FROM "
        "SYSADM.COCONTRACTS WHERE EXCHANGE = ? GROUP BY CONTNAME) AS c WHERE c.CONTNAME = "
        "t.SECURITYNAME AND ");
    const QString ambiguous = QStringLiteral(
        "CASE WHEN c.N > 1 THEN TV_REQUIRE(0, 'single-row subquery returns more than one row: "
        "COCONTRACTS %1') ELSE c.%2 END");
    show("Updating Multiplier");
    const QString step1 = day + QStringLiteral(" AND t.IMP_FLAG IS NULL");
    update(QStringLiteral("MULTIPLIER = NULL"), step1, {wd, exchange});
    db.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST AS t SET MULTIPLIER = ") +
                ambiguous.arg(QStringLiteral("COMULTIPLIER"), QStringLiteral("MULT")) + contracts +
                step1,
            {exchange, wd, exchange});

    show("Updating trn_qty");
    const QString step2 =
        day + QStringLiteral(" AND NVL(t.IMP_FLAG,' ') <> 'Y' AND NVL(t.TRADESTATUS,' ') <> 'CF'");
    update(QStringLiteral("TRN_QTY = NULL"), step2, {wd, exchange});
    db.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST AS t SET TRN_QTY = "
                           "DECODE(t.BUYSELLIND,'2',-1,1) * ABS(t.UNIT) * ") +
                ambiguous.arg(QStringLiteral("MKTLOT"), QStringLiteral("LOT")) + contracts + step2,
            {exchange, wd, exchange});

    const QString terminalByCtcl = QStringLiteral("FROM SYSADM.COBRANCHFILE m WHERE ") + user +
                                   QStringLiteral(" AND ") + ctclMatch +
                                   QStringLiteral(" AND m.CTCLID IS NOT NULL AND m.EXCHANGE = ?");
    const QString anyTerminalByCtcl =
        QStringLiteral(" EXISTS (SELECT 1 FROM SYSADM.COBRANCHFILE m WHERE ") + user +
        QStringLiteral(" AND ") + ctclMatch + QStringLiteral(")");
    show("Updating Clientcode 1");
    update(
        QStringLiteral("CLIENTCODE = ") + singleRow(QStringLiteral("m.PROCLIENT"), terminalByCtcl),
        day + QStringLiteral(" AND ") + pro + QStringLiteral(" AND t.CTCLID IS NOT NULL AND ") +
            anyTerminalByCtcl,
        {exchange, wd, exchange});

    show("Updating Clientcode 2");
    update(
        QStringLiteral("CLIENTCODE = ") + singleRow(QStringLiteral("m.CLIENTID"), terminalByCtcl),
        day + QStringLiteral(" AND t.ORGCLIENTID <> t.TMID AND t.CTCLID IS NOT NULL AND ") +
            anyTerminalByCtcl,
        {exchange, wd, exchange});

    const QString unplacedPro =
        day + QStringLiteral(" AND ") + pro +
        QStringLiteral(" AND t.IMP_FLAG IS NULL AND t.CLIENTCODE IS NULL AND ");
    show("Updating Clientcode 3");
    if (firm.ctclOnlyStep) {
        const QString where =
            QStringLiteral("FROM SYSADM.COBRANCHFILE m WHERE m.RECORDTYPE IS NULL AND ") +
            prefixMatch + QStringLiteral(" AND m.EXCHANGE = ?");
        update(QStringLiteral("CLIENTCODE = ") + singleRow(QStringLiteral("m.PROCLIENT"), where),
               unplacedPro + QStringLiteral(" EXISTS (SELECT 1 ") + where + QStringLiteral(")"),
               {exchange, wd, exchange, exchange});
    }
    {
        const QString where =
            QStringLiteral("FROM SYSADM.COBRANCHFILE m WHERE m.RECORDTYPE IS NULL AND ") + user +
            QStringLiteral(" AND ") + mapNoCtcl + QStringLiteral(" AND m.EXCHANGE = ?");
        update(QStringLiteral("CLIENTCODE = ") + singleRow(QStringLiteral("m.PROCLIENT"), where),
               unplacedPro + QStringLiteral(" EXISTS (SELECT 1 ") + where + QStringLiteral(")"),
               {exchange, wd, exchange, exchange});
    }

    show("Updating Clientcode 4");
    update(QStringLiteral("CLIENTCODE = ?"),
           unplacedPro + step6NoCtclTrade +
               QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM SYSADM.COBRANCHFILE m WHERE "
                              "m.RECORDTYPE IS NULL AND ") +
               step6NoCtclMap + QStringLiteral(" AND ") + user +
               QStringLiteral(" AND m.PROCLIENT IS NOT NULL AND m.EXCHANGE = ?)"),
           {procode, wd, exchange, exchange});

    show("Updating Clientcode 5");
    update(QStringLiteral("CLIENTCODE = ?"),
           day + QStringLiteral(" AND ") + pro +
               QStringLiteral(" AND t.CLIENTCODE IS NULL AND t.IMP_FLAG IS NULL"),
           {procode, wd, exchange});

    show("Updating Clientcode 6");
    {
        // The user id exactly as stored: leading zeros are not removed here.
        const QString where = QStringLiteral(
                                  "FROM SYSADM.COBRANCHFILE m WHERE m.RECORDTYPE IS NULL AND "
                                  "m.BRANCHCODE = t.USERID AND ") +
                              mapNoCtcl +
                              QStringLiteral(" AND m.CLIENTID IS NOT NULL AND m.EXCHANGE = ?");
        update(QStringLiteral("CLIENTCODE = ") + singleRow(QStringLiteral("m.CLIENTID"), where),
               day + QStringLiteral(" AND t.IMP_FLAG IS NULL AND t.CLIENTCODE IS NULL AND EXISTS "
                                    "(SELECT 1 FROM SYSADM.COBRANCHFILE m WHERE m.RECORDTYPE IS "
                                    "NULL AND m.BRANCHCODE = t.USERID AND m.CLIENTID IS NOT NULL "
                                    "AND m.EXCHANGE = ?)"),
               {exchange, wd, exchange, exchange});
    }

    show("Updating Clientcode 7");
    update(QStringLiteral("CLIENTCODE = t.ORGCLIENTID"),
           day + QStringLiteral(" AND t.IMP_FLAG IS NULL AND t.CLIENTCODE IS NULL AND "
                                "t.TMID <> t.ORGCLIENTID"),
           {wd, exchange});

    // Last, once the client codes are set: the next refresh copies only newer lines.
    db.exec(QStringLiteral("UPDATE SYSADM.%1 SET IMP_FLAG='Y' WHERE IMP_FLAG IS NULL ").arg(table));
    tx.commit();
}

}  // namespace

void DoValidate(Database& db, const Session& session, const QString& exchange, const QString& strtb,
                const StatusLine& status) {
    fixUp(db, session, exchange, strtb, status, 12);
}

void DoValidate_BSE(Database& db, const Session& session, const QString& exchange,
                    const QString& strtb, const StatusLine& status) {
    fixUp(db, session, exchange, strtb, status, 13);
}

void OpenCont(Database& db, const QString& exchange, const QString& strtb,
              const QString& tradeDate) {
    const QString table = checkedIdentifier(strtb);
    QString sql =
        QStringLiteral(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
            "CONTNAME, COMULTIPLIER, MKTLOT) SELECT DISTINCT ?, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, SECURITYNAME, DECODE(SUBSTR(SYMBOL,1,3),'JPY',0.01,1), "
            "DECODE(SUBSTR(SYMBOL,1,3),'JPY',100000,1000) FROM SYSADM.%1 WHERE TRADE_DATE IS "
            "NOT NULL ")
            .arg(table);
    QVariantList binds{exchange};
    if (!tradeDate.isEmpty()) {
        sql +=
            QStringLiteral(" AND TRADE_DATE = (SELECT to_date(?,'dd-mm-yyyy')) AND EXCHANGE = ? ");
        binds << tradeDate << exchange;
    }
    sql += QStringLiteral(
        " AND SECURITYNAME NOT IN (SELECT CONTNAME FROM SYSADM.COCONTRACTS WHERE EXCHANGE = ?)");
    binds << exchange;
    db.exec(sql, binds);
}

}  // namespace tv
