#include "detailed_net_position.h"

#include <QSqlQuery>

#include "database.h"
#include "db_helpers.h"
#include "figure_text.h"
#include "oracle_values.h"
#include "trade_table_text.h"

namespace tv {

namespace {

// One line per exchange, client and contract. q is the signed quantity in units, "today's"
// rows are those not brought forward; brokerage counts in the values of both sides.
const char* const kPerContract = R"(
SELECT C.MKTLOT, T.EXCHANGE, T.OPTIONTYPE, T.CLIENTCODE AS CODE, T.INSTRUMENT_TYPE, T.SYMBOL,
  T.EXPIRYDATE, NVL(T.STRIKEPRICE, 0) AS STRIKEPRICE,
  SUM(CASE WHEN T.TRADESTATUS = '13' THEN T.TRN_QTY ELSE 0 END) AS BFQTY,
  SUM(CASE WHEN T.TRN_QTY > 0 THEN DECODE(T.TRADESTATUS, '13', 0, T.TRN_QTY) ELSE 0 END)
    AS PURQTY,
  SUM(CASE WHEN T.TRN_QTY > 0
      THEN TV_TIMES(DECODE(T.TRADESTATUS, '13', 0, T.TRN_QTY), T.TRADEPRICE) + NVL(T.TRN_BROK, 0)
      ELSE 0 END) AS PUR_VALUE,
  SUM(CASE WHEN T.TRN_QTY < 0 THEN ABS(DECODE(T.TRADESTATUS, '13', 0, T.TRN_QTY)) ELSE 0 END)
    AS SALEQTY,
  ABS(SUM(CASE WHEN T.TRN_QTY < 0
      THEN TV_TIMES(DECODE(T.TRADESTATUS, '13', 0, T.TRN_QTY), T.TRADEPRICE) + NVL(T.TRN_BROK, 0)
      ELSE 0 END)) AS SALE_VALUE,
  CASE WHEN SUM(T.TRN_QTY) = 0 THEN 0
    ELSE CAST(SUM(T.TRN_QTY) AS REAL) / NULLIF(NVL(C.MKTLOT, 1), 0) END AS NET_QTY,
  0 - SUM(TV_TIMES(T.TRN_QTY, T.TRADEPRICE) + NVL(T.TRN_BROK, 0)) AS NET_VALUE,
  NVL(R.CLOSPRICE, 0) AS CLOSE_RATE,
  SUM(TV_TIMES(T.TRN_QTY, CASE WHEN SUBSTR(T.INSTRUMENT_TYPE, 1, 3) = 'FUT'
                              THEN NVL(R.CLOSPRICE, 0) ELSE 0 END))
    - SUM(TV_TIMES(T.TRN_QTY, T.TRADEPRICE) + NVL(T.TRN_BROK, 0)) AS MTM,
  SUM(CASE WHEN SUBSTR(T.INSTRUMENT_TYPE, 1, 3) = 'OPT' AND T.TRADESTATUS = '11'
      THEN TV_TIMES(0 - T.TRN_QTY, T.TRADEPRICE) ELSE 0 END) AS OPT_OBLI
FROM SYSADM.COTRNMAST T
  JOIN SYSADM.COCONTRACTS C
    ON T.SYMBOL = C.SYMBOL AND T.INSTRUMENT_TYPE = C.INSTRUMENT_TYPE
   AND T.EXCHANGE = C.EXCHANGE AND T.EXPIRYDATE = C.EXPIRYDATE
  LEFT JOIN SYSADM.PARTYMST P ON T.CLIENTCODE = P.PAR_CODE
  LEFT JOIN SYSADM.CODAILYPRICE R
    ON R.WDATE = ? AND R.CONTNAME = T.SECURITYNAME AND R.EXCHANGE = T.EXCHANGE
   AND NVL(R.STRIKEPRICE, 0) = NVL(T.STRIKEPRICE, 0)
   AND DECODE(SUBSTR(T.INSTRUMENT_TYPE, 1, 3), 'FUT', 'FX', T.OPTIONTYPE)
     = DECODE(SUBSTR(T.INSTRUMENT_TYPE, 1, 3), 'FUT', 'FX', R.OPTIONTYPE)
WHERE T.TRADE_DATE BETWEEN ? AND ?)";

const char* const kGrouping = R"(
GROUP BY C.MKTLOT, T.EXCHANGE, T.CLIENTCODE, P.PAR_NAME, T.INSTRUMENT_TYPE, T.SYMBOL,
  T.EXPIRYDATE, NVL(R.CLOSPRICE, 0), T.OPTIONTYPE, NVL(T.STRIKEPRICE, 0))";

QString statement(const NetPositionFilter& f, QVariantList& binds) {
    QString inner = QLatin1String(kPerContract);
    if (f.exchange != QLatin1String("ALL") && !f.exchange.isEmpty()) {
        inner += QStringLiteral(" AND T.EXCHANGE = ?");
        binds << f.exchange;
    }
    if (!f.client.isEmpty()) {
        inner += QStringLiteral(" AND T.CLIENTCODE = ?");
        binds << f.client;
    }
    if (f.intradayOnly) inner += QStringLiteral(" AND T.TRADESTATUS = '11'");
    if (!f.neatId.isEmpty()) {
        inner += QStringLiteral(" AND T.USERID = ?");
        binds << f.neatId;
    }
    if (!f.ctclId.isEmpty()) {
        inner += QStringLiteral(" AND SUBSTR(T.CTCLID, 1, 12) = ?");
        binds << f.ctclId;
    }
    if (!f.userId.isEmpty()) {
        inner += QStringLiteral(
            " AND SUBSTR(T.CTCLID, 1, 12) IN "
            "(SELECT B.CTCLID FROM SYSADM.COBRANCHFILE B WHERE B.BRANCHCODE = ?)");
        binds << f.userId;
    }
    inner += QLatin1String(kGrouping);

    const QString open = f.openOnly ? QStringLiteral(" WHERE N.NET_QTY <> 0") : QString();
    if (f.summary)
        return QStringLiteral(
                   "SELECT N.EXCHANGE, N.CODE, 'FO' AS INSTRUMENT_TYPE, NULL AS SYMBOL, "
                   "NULL AS STRIKEPRICE, NULL AS OPTIONTYPE, NULL AS EXPIRYDATE, "
                   "SUM(N.BFQTY), SUM(N.PURQTY), SUM(N.PUR_VALUE), SUM(N.SALEQTY), "
                   "SUM(N.SALE_VALUE), SUM(N.NET_QTY), SUM(N.NET_VALUE), 0 AS CLOSE_RATE, "
                   "SUM(N.MTM), SUM(N.OPT_OBLI), 0 AS MKTLOT FROM (%1) N%2 "
                   "GROUP BY N.EXCHANGE, N.CODE")
            .arg(inner, open);
    return QStringLiteral(
               "SELECT N.EXCHANGE, N.CODE, N.INSTRUMENT_TYPE, N.SYMBOL, N.STRIKEPRICE, "
               "N.OPTIONTYPE, N.EXPIRYDATE, N.BFQTY, N.PURQTY, N.PUR_VALUE, N.SALEQTY, "
               "N.SALE_VALUE, N.NET_QTY, N.NET_VALUE, N.CLOSE_RATE, N.MTM, N.OPT_OBLI, "
               "N.MKTLOT FROM (%1) N%2")
        .arg(inner, open);
}

QString lotsText(const QVariant& quantity, const QVariant& lot) {
    const auto lots = Lots(quantity, lot);
    return lots ? figureText(*lots) : QString();
}

}  // namespace

QList<QStringList> DetailedNetPosition(Database& db, const QString& workingDate,
                                       const NetPositionFilter& filter) {
    const QString day = isoDateText(ToOraDate(workingDate));
    QVariantList binds{day, day, day};
    const QString sql = statement(filter, binds);
    Rows q = db.query(sql, binds);

    QList<QStringList> rows;
    while (q.next()) {
        const QString exchange = q.value(0).toString();
        QStringList row;
        row << exchange << CellText(q.value(1)) << CellText(q.value(2));
        row << (filter.summary ? QString()
                               : PositionSymbolText(q.value(3), q.value(4), q.value(5)));
        row << DateCellText(q.value(6)) << CellText(q.value(7));
        // An MCX contract line counts its bought and sold quantities in lots.
        const bool inLots = !filter.summary && exchange == QLatin1String("MCX");
        const QVariant lot = q.value(17);
        row << (inLots ? lotsText(q.value(8), lot) : CellText(q.value(8)));
        row << AmountCellText(q.value(9));
        row << (inLots ? lotsText(q.value(10), lot) : CellText(q.value(10)));
        row << AmountCellText(q.value(11)) << CellText(q.value(12));
        for (int c = 13; c <= 16; ++c) row << AmountCellText(q.value(c));
        rows << row;
    }
    return rows;
}

}  // namespace tv
