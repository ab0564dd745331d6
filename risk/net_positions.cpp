#include "net_positions.h"

#include <QStringList>
#include <QVariantList>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The trades are summed per contract series first, so the lookups below run once per series
// rather than once per trade. Every conditional sum gives 0, not empty, when no row qualifies;
// a row whose price or strike is empty adds nothing to the sums it is a factor of. The
// multiplier is part of the series, so the money sums are multiplied by it afterwards.
const char* const kSeriesSums = R"(
SELECT F.EXCHANGE, F.CLIENTCODE, F.INSTRUMENT_TYPE, F.SYMBOL, F.EXPIRYDATE, F.SECURITYNAME,
       F.OPTIONTYPE, F.STRIKEPRICE, F.MULTIPLIER AS M,
       SUM(CASE WHEN F.TRADESTATUS = '13' THEN F.TRN_QTY ELSE 0 END) AS BFQ,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' AND F.TRN_QTY > 0 THEN F.TRN_QTY ELSE 0 END) AS PURQ,
       SUM(CASE WHEN F.TRN_QTY > 0 THEN F.TRN_QTY * F.TRADEPRICE ELSE 0 END) AS PURV,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' AND F.TRN_QTY < 0 THEN -F.TRN_QTY ELSE 0 END) AS SALEQ,
       SUM(CASE WHEN F.TRN_QTY < 0 THEN -F.TRN_QTY * F.TRADEPRICE ELSE 0 END) AS SALEV,
       SUM(F.TRN_QTY) AS NQ,
       SUM(F.TRN_QTY * F.TRADEPRICE) AS NV,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' THEN F.TRN_QTY ELSE 0 END) AS TQ,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' THEN F.TRN_QTY * F.TRADEPRICE ELSE 0 END) AS TV,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' THEN ABS(F.TRN_QTY) * F.TRADEPRICE ELSE 0 END) AS TURNV,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' AND F.TRN_QTY > 0 THEN F.TRN_QTY * F.TRADEPRICE ELSE 0 END) AS BUYV,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' AND F.TRN_QTY < 0 THEN -F.TRN_QTY * F.TRADEPRICE ELSE 0 END) AS SELLV,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' AND F.TRN_QTY > 0 THEN F.TRN_QTY * (F.TRADEPRICE + F.STRIKEPRICE) ELSE 0 END) AS BUYSTK,
       SUM(CASE WHEN IFNULL(F.TRADESTATUS, '') <> '13' AND F.TRN_QTY < 0 THEN -F.TRN_QTY * (F.TRADEPRICE + F.STRIKEPRICE) ELSE 0 END) AS SELLSTK
  FROM SYSADM.COTRNMAST F
 WHERE %1 AND F.TRADE_DATE <= ? AND F.EXPIRYDATE >= ?
 GROUP BY F.EXCHANGE, F.CLIENTCODE, F.INSTRUMENT_TYPE, F.SYMBOL, F.EXPIRYDATE, F.SECURITYNAME,
          F.OPTIONTYPE, F.STRIKEPRICE, F.MULTIPLIER)";

// The series with their contract (by name; a series without one gives no position), the
// working date's price, the lot for the lot conversion, the margin percentages and the option
// delta. Where the tables hold several rows for one key the last one written is taken, so a
// duplicate never doubles a position.
const char* const kSeriesJoined = R"(
SELECT T.*, C.MKTLOT AS CLOT, C.COMULTIPLIER AS CMULT,
       NVL(CASE WHEN T.INSTRUMENT_TYPE LIKE 'FUT%' THEN PF.CLOSPRICE ELSE PO.CLOSPRICE END, 0) AS CL,
       L.MKTLOT AS LOT, D.ADDMARGS, D.ADDMARGL, D.CASHMGNSHORT, D.CASHMGNLNG,
       NVL(D.DLYMARGIN, 0) AS DLYM, NVL(D.TENMGN, 0) AS TENM,
       R.DELTA AS RDELTA, R.EXCHANGE AS REXCH
  FROM (%1) T
  JOIN (SELECT EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER FROM SYSADM.COCONTRACTS
         WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.COCONTRACTS GROUP BY EXCHANGE, CONTNAME)) C
    ON C.EXCHANGE = T.EXCHANGE AND C.CONTNAME = T.SECURITYNAME
  LEFT JOIN (SELECT EXCHANGE, SUBSTR(CONTNAME, 1, LENGTH(CONTNAME) - 9) AS NAMEKEY,
                    NVL(STRIKEPRICE, 0) AS STK, SUBSTR(EXPIRYDATE, 1, 10) AS EXPD, OPTIONTYPE,
                    CLOSPRICE
               FROM SYSADM.CODAILYPRICE
              WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.CODAILYPRICE WHERE WDATE = ?
                               GROUP BY EXCHANGE, SUBSTR(CONTNAME, 1, LENGTH(CONTNAME) - 9),
                                        NVL(STRIKEPRICE, 0), SUBSTR(EXPIRYDATE, 1, 10),
                                        OPTIONTYPE)) PO
    ON PO.EXCHANGE = T.EXCHANGE
   AND PO.NAMEKEY = SUBSTR(T.SECURITYNAME, 1, LENGTH(T.SECURITYNAME) - 9)
   AND PO.STK = NVL(T.STRIKEPRICE, 0) AND PO.EXPD = SUBSTR(T.EXPIRYDATE, 1, 10)
   AND PO.OPTIONTYPE = T.OPTIONTYPE AND T.INSTRUMENT_TYPE NOT LIKE 'FUT%'
  LEFT JOIN (SELECT EXCHANGE, SUBSTR(CONTNAME, 1, LENGTH(CONTNAME) - 9) AS NAMEKEY,
                    NVL(STRIKEPRICE, 0) AS STK, SUBSTR(EXPIRYDATE, 1, 10) AS EXPD, CLOSPRICE
               FROM SYSADM.CODAILYPRICE
              WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.CODAILYPRICE WHERE WDATE = ?
                               GROUP BY EXCHANGE, SUBSTR(CONTNAME, 1, LENGTH(CONTNAME) - 9),
                                        NVL(STRIKEPRICE, 0), SUBSTR(EXPIRYDATE, 1, 10))) PF
    ON PF.EXCHANGE = T.EXCHANGE
   AND PF.NAMEKEY = SUBSTR(T.SECURITYNAME, 1, LENGTH(T.SECURITYNAME) - 9)
   AND PF.STK = NVL(T.STRIKEPRICE, 0) AND PF.EXPD = SUBSTR(T.EXPIRYDATE, 1, 10)
   AND T.INSTRUMENT_TYPE LIKE 'FUT%'
  LEFT JOIN (SELECT EXCHANGE, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE, MKTLOT FROM SYSADM.COCONTRACTS
              WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.COCONTRACTS
                               GROUP BY EXCHANGE, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE)) L
    ON L.EXCHANGE = T.EXCHANGE AND T.EXCHANGE IN ('NSE', 'MCX', 'BSE', 'USE')
   AND L.SYMBOL = T.SYMBOL AND L.EXPIRYDATE = T.EXPIRYDATE
   AND L.INSTRUMENT_TYPE = T.INSTRUMENT_TYPE
  LEFT JOIN (SELECT EXCHANGE, SYMBOL, EXPIRYDATE, ADDMARGS, ADDMARGL, CASHMGNSHORT, CASHMGNLNG,
                    DLYMARGIN, TENMGN FROM SYSADM.DLYMGN
              WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.DLYMGN
                               GROUP BY EXCHANGE, SYMBOL, EXPIRYDATE)) D
    ON D.EXCHANGE = T.EXCHANGE AND D.SYMBOL = T.SYMBOL AND D.EXPIRYDATE = T.EXPIRYDATE
  LEFT JOIN (SELECT EXCHANGE, SYMBOL, SUBSTR(EXPDATE, 1, 10) AS EXPD, CALLPUTFLAG,
                    ROUND(NVL(STRIKEPRICE, 0), 2) AS STK, DELTA
               FROM SYSTEM.CUREPCAT$_PARAM_FILE
              WHERE rowid IN (SELECT MIN(rowid) FROM SYSTEM.CUREPCAT$_PARAM_FILE
                               WHERE INDEXTYPE = 'OPT' AND EXPDATE IS NOT NULL
                               GROUP BY EXCHANGE, SYMBOL, SUBSTR(EXPDATE, 1, 10), CALLPUTFLAG,
                                        ROUND(NVL(STRIKEPRICE, 0), 2))) R
    ON R.EXCHANGE = T.EXCHANGE AND R.SYMBOL = T.SYMBOL
   AND R.EXPD = SUBSTR(T.EXPIRYDATE, 1, 10)
   AND R.CALLPUTFLAG = SUBSTR(T.OPTIONTYPE, 1, 1)
   AND R.STK = ROUND(NVL(T.STRIKEPRICE, 0), 2))";

// The stored row. Values go in at their column's scale (quantities and lots whole, money to two
// decimals), and the lots and the delta are worked from the stored figures. A lot of 0 leaves
// that row's lots empty and its brought-forward quantity in units; a multiplier of 0 leaves its
// average rate empty: neither takes the client's other positions with it.
const char* const kInsert = R"(
INSERT INTO SYSADM.NETPOS (EXCHANGE, CODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE,
    STRIKEPRICE, BFQTY, PURQTY, PUR_VALUE, SALEQTY, SALE_VALUE, NET_QTY, NET_VALUE, CLOSE_RATE,
    MTM, EXPO, LOTSIZE, SAMEDAY_PL, MULTIPLIER, AVGRATE, ADDMARGIN, SAMEDAY_NETVALUE, TURN,
    BUYTURN, SELLTURN, BUYTURN_STK, SELLTURN_STK, MKTLOT, DLTA)
SELECT EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, OPTIONTYPE,
       ROUND(STRIKEPRICE, 2),
       CASE WHEN EXCHANGE NOT IN ('NSE', 'MCX', 'BSE', 'USE') OR LOT = 0 THEN ROUND(BFQ)
            WHEN LOT IS NULL THEN NULL
            ELSE ROUND(ROUND(BFQ) / CAST(LOT AS REAL)) END,
       ROUND(PURQ), ROUND(PURV * M, 2), ROUND(SALEQ), ROUND(SALEV * M, 2),
       ROUND(NQ), ROUND(NV * M, 2), ROUND(CL, 2),
       ROUND(NQ * M * CL - NV * M, 2),
       ROUND(NQ * M * CL, 2),
       CLOT,
       ROUND(TQ * M * CL - TV * M, 2),
       ROUND(CMULT, 9),
       ROUND(CASE WHEN %1 = 0 THEN 0 WHEN M = 0 THEN NULL ELSE %2 * M * 1.0 / (%1 * M) END, 2),
       ROUND(CASE WHEN NQ < 0 THEN (ADDMARGS + CASHMGNSHORT + DLYM + TENM) * ABS(NQ * M * CL) / 100.0
                  WHEN NQ > 0 THEN (ADDMARGL + CASHMGNLNG + DLYM + TENM) * ABS(NQ * M * CL) / 100.0
             END, 2),
       ROUND(TV * M, 2),
       TURNV * M, BUYV * M, SELLV * M, BUYSTK * M, SELLSTK * M,
       LOTS,
       CASE WHEN NVL(OPTIONTYPE, 'FX') = 'FX' THEN LOTS
            WHEN REXCH IS NULL THEN NULL
            ELSE LOTS * NVL(RDELTA, 1) END
  FROM (SELECT J.*, CASE WHEN LOT IS NULL OR LOT = 0 THEN NULL
                         ELSE ROUND(ROUND(NQ) / CAST(LOT AS REAL)) END AS LOTS
          FROM (%3) J))";

// Option rows of a (client, symbol, exchange) that holds neither a short option nor an open
// future.
const char* const kMarkLongOnly = R"(
UPDATE SYSADM.NETPOS SET CLIENTCODE_OLD = '*'
 WHERE INSTRUMENT_TYPE LIKE 'OPT%' %1
   AND (CODE, SYMBOL, EXCHANGE) NOT IN (
       SELECT CODE, SYMBOL, EXCHANGE FROM SYSADM.NETPOS
        WHERE CODE IS NOT NULL AND SYMBOL IS NOT NULL AND EXCHANGE IS NOT NULL
          AND ((INSTRUMENT_TYPE LIKE 'OPT%' AND NET_QTY < 0)
               OR (INSTRUMENT_TYPE LIKE 'FUT%' AND NET_QTY <> 0))))";

int insertPositions(Database& db, const QString& tradeFilter, const QVariantList& filterBinds,
                    const NetPositionOptions& options) {
    const QString date = isoDateText(ToOraDate(options.workingDate));
    const QString sums = QString::fromLatin1(kSeriesSums).arg(tradeFilter);
    const QString joined = QString::fromLatin1(kSeriesJoined).arg(sums);
    const QString avgQty = options.includeBfInAvgRate ? QStringLiteral("NQ") : QStringLiteral("TQ");
    const QString avgValue =
        options.includeBfInAvgRate ? QStringLiteral("NV") : QStringLiteral("TV");
    const QString insert = QString::fromLatin1(kInsert).arg(avgQty, avgValue, joined);
    // Binds in text order: the trade filter, the trade dates, then the price date twice.
    QVariantList binds = filterBinds;
    binds << date << date << date << date;
    return db.exec(insert, binds);
}

void markLongOnly(Database& db, const QString& scope, const QVariantList& binds) {
    db.exec(QString::fromLatin1(kMarkLongOnly).arg(scope), binds);
}

}  // namespace

void InsertNetPositions(Database& db, const QString& client, const QString& exchange,
                        const NetPositionOptions& options) {
    insertPositions(db, QStringLiteral("F.CLIENTCODE = ? AND F.EXCHANGE = ?"), {client, exchange},
                    options);
    // The mark depends only on the client's rows of a symbol on an exchange, all of which this
    // pair has just written, so the other pairs' rows need not be visited again.
    markLongOnly(db, QStringLiteral("AND CODE = ? AND EXCHANGE = ?"), {client, exchange});
}

int InsertAllNetPositions(Database& db, const ClientFilter& filter,
                          const NetPositionOptions& options) {
    QString where = QStringLiteral("F.CLIENTCODE IS NOT NULL");
    QVariantList binds;
    if (!filter.code.isEmpty()) {
        where += QStringLiteral(" AND F.CLIENTCODE = ?");
        binds << filter.code;
    }
    if (!filter.group.isEmpty()) {
        where += QStringLiteral(
            " AND F.CLIENTCODE IN (SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE GROUPCLIENT = ?)");
        binds << filter.group;
    }
    Transaction tx(db);
    const int rows = insertPositions(db, where, binds, options);
    markLongOnly(db, QString(), {});
    tx.commit();
    return rows;
}

}  // namespace tv
