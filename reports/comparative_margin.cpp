#include "comparative_margin.h"

#include <QSqlQuery>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"
#include "trade_table_text.h"

namespace tv {

namespace {

const char* const kOuter =
    "SELECT CLIENTCD, PAR_NAME, SUM(TODAY_MCX) AS TODAY_MCX, SUM(PREV_MCX) AS PREV_MCX, "
    "SUM(TODAY_NCDEX) AS TODAY_NCDEX, SUM(PREV_NCDEX) AS PREV_NCDEX, "
    "SUM(TODAY_MCX + TODAY_NCDEX - (PREV_MCX + PREV_NCDEX)) AS DIFF FROM (%1) A, "
    "SYSADM.PARTYMST P WHERE A.CLIENTCD = P.PAR_CODE GROUP BY CLIENTCD, PAR_NAME "
    "ORDER BY DIFF DESC, CLIENTCD";

const char* const kSummaries =
    "SELECT CODE AS CLIENTCD, SUM(MCX_MARGIN) AS TODAY_MCX, SUM(NCDEX_MARGIN) AS TODAY_NCDEX, "
    "0 AS PREV_MCX, 0 AS PREV_NCDEX FROM SYSADM.CLIENT_SUMM GROUP BY CODE "
    "UNION ALL "
    "SELECT CODE, 0, 0, SUM(MCX_MARGIN), SUM(NCDEX_MARGIN) FROM SYSADM.CLIENT_SUMM_PREV "
    "GROUP BY CODE";

const char* const kAgainstFiles =
    "SELECT CLIENTCD, SUM(DECODE(EXCHANGE, 'MCX', SPAN + MTMVALUE, 0)) AS TODAY_MCX, "
    "SUM(DECODE(EXCHANGE, 'NSE', SPAN + MTMVALUE, 0)) AS TODAY_NCDEX, 0 AS PREV_MCX, "
    "0 AS PREV_NCDEX FROM SYSADM.SYMBOLMARGIN GROUP BY CLIENTCD "
    "UNION ALL "
    "SELECT CLIENTCD, 0, 0, SUM(DECODE(EXCHANGE, 'MCX', MARGIN, 0)), "
    "SUM(DECODE(EXCHANGE, 'NSE', NVL(INITMARGIN, 0) + NVL(MTMVALUE, 0), 0)) "
    "FROM SYSADM.FOMARGIN WHERE WDATE = ? GROUP BY CLIENTCD";

}  // namespace

QList<QStringList> ComparativeMargins(Database& db, bool newReport, const QString& previousDate) {
    QVariantList binds;
    if (!newReport)
        binds << (previousDate.isEmpty() ? QVariant()
                                         : QVariant(isoDateText(ToOraDate(previousDate))));
    const QString sql =
        QString::fromLatin1(kOuter).arg(QLatin1String(newReport ? kSummaries : kAgainstFiles));
    Rows q = db.query(sql, binds);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < 7; ++c) row << CellText(q.value(c));
        rows << row;
    }
    return rows;
}

QString LatestClientMarginDate(Database& db) {
    return DateCellText(db.scalar(QStringLiteral("SELECT MAX(WDATE) FROM SYSADM.FOMARGIN")));
}

}  // namespace tv
