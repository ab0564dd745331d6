#include "net_positions.h"

#include <QStringList>
#include <QVariantList>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The trades are summed per contract series first, so the lookups below run once per series
// rather than once per trade. A conditional sum steps only over the rows of its condition
// (cheaper than multiplying every row by it, and the same sum: a row left out added 0) and gives
// 0, not empty, when no row qualifies; a row whose price or strike is empty adds nothing to the
// sums it is a factor of. The multiplier is part of the series, so the money sums are multiplied
// by it afterwards. The series also carry the keys they are looked up by. The turnovers, stored
// as they come and summed on by the client summary, are products of figures made exactly
// (TV_TIMES): the engine's * would make 5000 * 103.695 518474.99999999994. The other money
// sums are stored at two decimals, which takes such noise away.
//
// Then the series with their contract (by name; a series without one gives no position), the
// working date's price, the lot for the lot conversion, the margin percentages and the option
// delta. Where the tables hold several rows for one key the last one written is taken, so a
// duplicate never doubles a position. Each lookup table is made once and joined by its key,
// the series leading (CROSS JOIN keeps that order).
const char* const kSeries = R"(
WITH T AS MATERIALIZED (
SELECT F.EXCHANGE, F.CLIENTCODE, F.INSTRUMENT_TYPE, F.SYMBOL, F.EXPIRYDATE, F.SECURITYNAME,
       F.OPTIONTYPE, F.STRIKEPRICE, F.MULTIPLIER AS M,
       SUBSTR(F.SECURITYNAME, 1, LENGTH(F.SECURITYNAME) - 9) AS NAMEKEY,
       IFNULL(F.STRIKEPRICE, 0) AS STK, ROUND(IFNULL(F.STRIKEPRICE, 0), 2) AS STK2,
       SUBSTR(F.EXPIRYDATE, 1, 10) AS EXPD, SUBSTR(F.OPTIONTYPE, 1, 1) AS CP,
       F.INSTRUMENT_TYPE LIKE 'FUT%' AS ISFUT,
       TOTAL(F.TRN_QTY) FILTER (WHERE F.TRADESTATUS = '13') AS BFQ,
       TOTAL(F.TRN_QTY) FILTER (WHERE F.TRADESTATUS IS NOT '13' AND F.TRN_QTY > 0) AS PURQ,
       TOTAL(F.TRN_QTY * F.TRADEPRICE) FILTER (WHERE F.TRN_QTY > 0) AS PURV,
       TOTAL(-F.TRN_QTY) FILTER (WHERE F.TRADESTATUS IS NOT '13' AND F.TRN_QTY < 0) AS SALEQ,
       TOTAL(-F.TRN_QTY * F.TRADEPRICE) FILTER (WHERE F.TRN_QTY < 0) AS SALEV,
       SUM(F.TRN_QTY) AS NQ,
       SUM(F.TRN_QTY * F.TRADEPRICE) AS NV,
       TOTAL(F.TRN_QTY) FILTER (WHERE F.TRADESTATUS IS NOT '13') AS TQ,
       TOTAL(F.TRN_QTY * F.TRADEPRICE) FILTER (WHERE F.TRADESTATUS IS NOT '13') AS TV,
       TOTAL(TV_TIMES(ABS(F.TRN_QTY), F.TRADEPRICE))
           FILTER (WHERE F.TRADESTATUS IS NOT '13') AS TURNV,
       TOTAL(TV_TIMES(F.TRN_QTY, F.TRADEPRICE))
           FILTER (WHERE F.TRADESTATUS IS NOT '13' AND F.TRN_QTY > 0) AS BUYV,
       TOTAL(TV_TIMES(-F.TRN_QTY, F.TRADEPRICE))
           FILTER (WHERE F.TRADESTATUS IS NOT '13' AND F.TRN_QTY < 0) AS SELLV,
       TOTAL(TV_TIMES(F.TRN_QTY, F.TRADEPRICE + F.STRIKEPRICE))
           FILTER (WHERE F.TRADESTATUS IS NOT '13' AND F.TRN_QTY > 0) AS BUYSTK,
       TOTAL(TV_TIMES(-F.TRN_QTY, F.TRADEPRICE + F.STRIKEPRICE))
           FILTER (WHERE F.TRADESTATUS IS NOT '13' AND F.TRN_QTY < 0) AS SELLSTK
  FROM SYSADM.COTRNMAST F
 WHERE %1 AND F.TRADE_DATE <= ? AND F.EXPIRYDATE >= ?
 GROUP BY F.CLIENTCODE, F.SECURITYNAME, F.STRIKEPRICE, F.OPTIONTYPE, F.EXCHANGE,
          F.INSTRUMENT_TYPE, F.SYMBOL, F.EXPIRYDATE, F.MULTIPLIER),
C AS MATERIALIZED (
SELECT EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER FROM SYSADM.COCONTRACTS
 WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.COCONTRACTS GROUP BY EXCHANGE, CONTNAME)),
P AS MATERIALIZED (
SELECT rowid AS RID, EXCHANGE, SUBSTR(CONTNAME, 1, LENGTH(CONTNAME) - 9) AS NAMEKEY,
       IFNULL(STRIKEPRICE, 0) AS STK, SUBSTR(EXPIRYDATE, 1, 10) AS EXPD, OPTIONTYPE, CLOSPRICE
  FROM SYSADM.CODAILYPRICE WHERE WDATE = ?),
PO AS MATERIALIZED (
SELECT * FROM P WHERE RID IN (SELECT MAX(RID) FROM P
                               GROUP BY EXCHANGE, NAMEKEY, STK, EXPD, OPTIONTYPE)),
PF AS MATERIALIZED (
SELECT * FROM P WHERE RID IN (SELECT MAX(RID) FROM P GROUP BY EXCHANGE, NAMEKEY, STK, EXPD)),
L AS MATERIALIZED (
SELECT EXCHANGE, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE, MKTLOT FROM SYSADM.COCONTRACTS
 WHERE EXCHANGE IN ('NSE', 'MCX', 'BSE', 'USE')
   AND rowid IN (SELECT MAX(rowid) FROM SYSADM.COCONTRACTS
                  GROUP BY EXCHANGE, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE)),
D AS MATERIALIZED (
SELECT EXCHANGE, SYMBOL, EXPIRYDATE, ADDMARGS, ADDMARGL, CASHMGNSHORT, CASHMGNLNG, DLYMARGIN,
       TENMGN FROM SYSADM.DLYMGN
 WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.DLYMGN GROUP BY EXCHANGE, SYMBOL, EXPIRYDATE)),
R AS MATERIALIZED (
SELECT EXCHANGE, SYMBOL, SUBSTR(EXPDATE, 1, 10) AS EXPD, CALLPUTFLAG,
       ROUND(IFNULL(STRIKEPRICE, 0), 2) AS STK, DELTA
  FROM SYSTEM.CUREPCAT$_PARAM_FILE
 WHERE rowid IN (SELECT MIN(rowid) FROM SYSTEM.CUREPCAT$_PARAM_FILE
                  WHERE INDEXTYPE = 'OPT' AND EXPDATE IS NOT NULL
                  GROUP BY EXCHANGE, SYMBOL, SUBSTR(EXPDATE, 1, 10), CALLPUTFLAG,
                           ROUND(IFNULL(STRIKEPRICE, 0), 2))),
J AS (
SELECT T.*, C.MKTLOT AS CLOT, C.COMULTIPLIER AS CMULT,
       IFNULL(CASE WHEN T.ISFUT THEN PF.CLOSPRICE ELSE PO.CLOSPRICE END, 0) AS CL,
       L.MKTLOT AS LOT, D.ADDMARGS, D.ADDMARGL, D.CASHMGNSHORT, D.CASHMGNLNG,
       IFNULL(D.DLYMARGIN, 0) AS DLYM, IFNULL(D.TENMGN, 0) AS TENM,
       R.DELTA AS RDELTA, R.EXCHANGE AS REXCH
  FROM T
  CROSS JOIN C ON C.EXCHANGE = T.EXCHANGE AND C.CONTNAME = T.SECURITYNAME
  LEFT JOIN PO ON PO.EXCHANGE = T.EXCHANGE AND PO.NAMEKEY = T.NAMEKEY AND PO.STK = T.STK
   AND PO.EXPD = T.EXPD AND PO.OPTIONTYPE = T.OPTIONTYPE AND NOT T.ISFUT
  LEFT JOIN PF ON PF.EXCHANGE = T.EXCHANGE AND PF.NAMEKEY = T.NAMEKEY AND PF.STK = T.STK
   AND PF.EXPD = T.EXPD AND T.ISFUT
  LEFT JOIN L ON L.EXCHANGE = T.EXCHANGE AND L.SYMBOL = T.SYMBOL
   AND L.EXPIRYDATE = T.EXPIRYDATE AND L.INSTRUMENT_TYPE = T.INSTRUMENT_TYPE
  LEFT JOIN D ON D.EXCHANGE = T.EXCHANGE AND D.SYMBOL = T.SYMBOL
   AND D.EXPIRYDATE = T.EXPIRYDATE
  LEFT JOIN R ON R.EXCHANGE = T.EXCHANGE AND R.SYMBOL = T.SYMBOL AND R.EXPD = T.EXPD
   AND R.CALLPUTFLAG = T.CP AND R.STK = T.STK2))";

// The stored row. Values go in at their column's scale (quantities and lots whole, money to two
// decimals), and the lots and the delta are worked from the stored figures. A lot of 0 leaves
// that row's lots empty and its brought-forward quantity in units; a multiplier of 0 leaves its
// average rate empty: neither takes the client's other positions with it.
const char* const kInsert = R"(
%3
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
       TV_TIMES(TURNV, M), TV_TIMES(BUYV, M), TV_TIMES(SELLV, M), TV_TIMES(BUYSTK, M),
       TV_TIMES(SELLSTK, M),
       LOTS,
       CASE WHEN IFNULL(OPTIONTYPE, 'FX') = 'FX' THEN LOTS
            WHEN REXCH IS NULL THEN NULL
            ELSE LOTS * IFNULL(RDELTA, 1) END
  FROM (SELECT J.*, CASE WHEN LOT IS NULL OR LOT = 0 THEN NULL
                         ELSE ROUND(ROUND(NQ) / CAST(LOT AS REAL)) END AS LOTS
          FROM J))";

// Option rows of a (client, symbol, exchange) that holds neither a short option nor an open
// future. What a row-value NOT IN gives, NULLs included: a position with an empty part is kept
// out by any holding that matches its other parts. The usual case, a full key, is one lookup.
const char* const kMarkLongOnly = R"(
UPDATE SYSADM.NETPOS AS o SET CLIENTCODE_OLD = '*'
 WHERE INSTRUMENT_TYPE LIKE 'OPT%' %1
   AND CASE WHEN o.CODE IS NOT NULL AND o.SYMBOL IS NOT NULL AND o.EXCHANGE IS NOT NULL
            THEN NOT EXISTS (
                 SELECT 1 FROM SYSADM.NETPOS x
                  WHERE x.CODE = o.CODE AND x.SYMBOL = o.SYMBOL AND x.EXCHANGE = o.EXCHANGE
                    AND ((x.INSTRUMENT_TYPE LIKE 'OPT%' AND x.NET_QTY < 0)
                         OR (x.INSTRUMENT_TYPE LIKE 'FUT%' AND x.NET_QTY <> 0)))
            ELSE NOT EXISTS (
                 SELECT 1 FROM SYSADM.NETPOS x
                  WHERE x.CODE IS NOT NULL AND x.SYMBOL IS NOT NULL AND x.EXCHANGE IS NOT NULL
                    AND (o.CODE IS NULL OR x.CODE = o.CODE)
                    AND (o.SYMBOL IS NULL OR x.SYMBOL = o.SYMBOL)
                    AND (o.EXCHANGE IS NULL OR x.EXCHANGE = o.EXCHANGE)
                    AND ((x.INSTRUMENT_TYPE LIKE 'OPT%' AND x.NET_QTY < 0)
                         OR (x.INSTRUMENT_TYPE LIKE 'FUT%' AND x.NET_QTY <> 0))) END)";

int insertPositions(Database& db, const QString& tradeFilter, const QVariantList& filterBinds,
                    const NetPositionOptions& options) {
    const QString date = isoDateText(ToOraDate(options.workingDate));
    const QString series = QString::fromLatin1(kSeries).arg(tradeFilter);
    const QString avgQty = options.includeBfInAvgRate ? QStringLiteral("NQ") : QStringLiteral("TQ");
    const QString avgValue =
        options.includeBfInAvgRate ? QStringLiteral("NV") : QStringLiteral("TV");
    const QString insert = QString::fromLatin1(kInsert).arg(avgQty, avgValue, series);
    // Binds in text order: the trade filter, the trade dates, then the price date.
    QVariantList binds = filterBinds;
    binds << date << date << date;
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

QString ClientFilterCondition(const ClientFilter& filter, const QString& column,
                              QVariantList& binds) {
    QString condition;
    if (!filter.code.isEmpty()) {
        condition += QStringLiteral(" AND %1 = ?").arg(column);
        binds << filter.code;
    }
    if (!filter.group.isEmpty()) {
        condition += QStringLiteral(
                         " AND %1 IN (SELECT PAR_CODE FROM SYSADM.PARTYMST WHERE GROUPCLIENT = ?)")
                         .arg(column);
        binds << filter.group;
    }
    return condition;
}

int InsertAllNetPositions(Database& db, const ClientFilter& filter,
                          const NetPositionOptions& options) {
    QVariantList binds;
    const QString where = QStringLiteral("F.CLIENTCODE IS NOT NULL") +
                          ClientFilterCondition(filter, QStringLiteral("F.CLIENTCODE"), binds);
    Transaction tx(db);
    const int rows = insertPositions(db, where, binds, options);
    markLongOnly(db, QString(), {});
    tx.commit();
    return rows;
}

}  // namespace tv
