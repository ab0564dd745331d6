#include "client_position_detail.h"

#include <QFile>
#include <QSqlQuery>
#include <stdexcept>

#include "database.h"
#include "oracle_values.h"
#include "owner_only.h"
#include "trade_table_text.h"

namespace tv {

namespace {

// This edition's code for the segment the client summary shows.
const QString kSegment = QStringLiteral("NSE");

// The price row of a contract on one date: futures match whatever option type the row has.
QString priceJoin(const QString& alias) {
    return QStringLiteral(
               "LEFT JOIN SYSADM.CODAILYPRICE %1 ON %1.WDATE = TO_DATE(?,'YYYY-MM-DD') "
               "AND %1.CONTNAME = F.SECURITYNAME AND NVL(%1.STRIKEPRICE,0) = NVL(F.STRIKEPRICE,0) "
               "AND DECODE(SUBSTR(F.INSTRUMENT_TYPE,1,3),'FUT','FX',F.OPTIONTYPE) = "
               "DECODE(SUBSTR(F.INSTRUMENT_TYPE,1,3),'FUT','FX',%1.OPTIONTYPE) "
               "AND %1.EXCHANGE = ? ")
        .arg(alias);
}

QVariant isoOrNull(const QString& ddMmYyyy) {
    const std::optional<QDate> d = parseDdMmYyyy(ddMmYyyy);
    return d ? QVariant(isoDateText(*d)) : QVariant();
}

QString fixed(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

}  // namespace

QList<ClientPosition> ClientPositions(Database& db, const QString& workingDate,
                                      const QString& prevClosDate, const QString& client) {
    const QVariant w = isoOrNull(workingDate);
    if (w.isNull()) throw std::invalid_argument("not a date: " + workingDate.toStdString());
    const QString rate = QStringLiteral("NVL(F1.CLOSPRICE,NVL(F2.CLOSPRICE,0))");
    const QString notOption =
        QStringLiteral("CASE WHEN SUBSTR(F.INSTRUMENT_TYPE,1,3) = 'OPT' THEN 0 ELSE ");
    Rows q = db.query(
        "SELECT F.SYMBOL, F.EXPIRYDATE, F.STRIKEPRICE, NVL(F.OPTIONTYPE,'FX'), "
        "SUM(CASE WHEN F.TRADESTATUS = '13' THEN F.TRN_QTY ELSE 0 END), "
        "SUM(CASE WHEN F.TRN_QTY > 0 THEN F.TRN_QTY ELSE 0 END), "
        "SUM(CASE WHEN F.TRN_QTY < 0 THEN ABS(F.TRN_QTY) ELSE 0 END), "
        "SUM(F.TRN_QTY), SUM(TV_TIMES(F.TRN_QTY,F.TRADEPRICE)), " +
            rate + ", SUM(" + notOption + "TV_TIMES(F.TRN_QTY," + rate + ") END) - SUM(" +
            notOption +
            "TV_TIMES(F.TRN_QTY,F.TRADEPRICE) END) "
            "FROM SYSADM.COTRNMAST F " +
            priceJoin("F1") + priceJoin("F2") +
            "WHERE F.EXPIRYDATE >= TO_DATE(?,'YYYY-MM-DD') "
            "AND F.TRADE_DATE <= TO_DATE(?,'YYYY-MM-DD') AND F.CLIENTCODE = ? "
            "AND F.TRADESTATUS NOT IN ('BF','CF') AND F.EXCHANGE = ? "
            "GROUP BY F.CLIENTCODE, F.SYMBOL, F.EXPIRYDATE, F.STRIKEPRICE, F.OPTIONTYPE, " +
            rate +
            " HAVING SUM(F.TRN_QTY) <> 0 "
            "ORDER BY F.SYMBOL, F.EXPIRYDATE, F.STRIKEPRICE, F.OPTIONTYPE",
        {w, kSegment, isoOrNull(prevClosDate), kSegment, w, w, client, kSegment});
    QList<ClientPosition> rows;
    while (q.next()) {
        ClientPosition p;
        p.symbol = q.value(0).toString();
        p.expiry = DateCellText(q.value(1));
        p.strike = q.value(2);
        p.optionType = q.value(3).toString();
        p.bfQty = q.value(4).toDouble();
        p.buyQty = q.value(5).toDouble();
        p.saleQty = q.value(6).toDouble();
        p.netQty = q.value(7).toDouble();
        p.netValue = q.value(8).toDouble();
        p.closRate = q.value(9).toDouble();
        p.mtm = q.value(10).toDouble();
        rows << p;
    }
    return rows;
}

QString PreviousClosingDate(Database& db) {
    const QVariant v = db.scalar("SELECT MAX(PCLOSDATE) FROM SYSADM.PARAMETER");
    return DateCellText(v);
}

QList<SymbolMarginRow> ClientSymbolMargins(Database& db, const QString& client) {
    Rows q = db.query(
        "SELECT SYMBOL, SPAN, MTMVALUE FROM SYSADM.SYMBOLMARGIN WHERE CLIENTCD = ? "
        "ORDER BY SYMBOL",
        {client});
    QList<SymbolMarginRow> rows;
    while (q.next())
        rows << SymbolMarginRow{q.value(0).toString(), q.value(1), q.value(2),
                                q.value(1).toDouble() + q.value(2).toDouble()};
    return rows;
}

QStringList NetPositionReport(const QString& workingDate, const QString& client,
                              const QList<ClientPosition>& positions, int linesPerPage) {
    const QString heads = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                              .arg("Trade Date", -10)
                              .arg("Code", -10)
                              .arg("Symbol", -12)
                              .arg("Expiry", -10)
                              .arg("Strike", 10)
                              .arg("Type", -4)
                              .arg("Qty", 10)
                              .arg("Clos. Rate", 12)
                              .arg("MTM", 14);
    const QStringList pageHead = {QStringLiteral("Client Net Position"),
                                  QStringLiteral("Client: %1    Date: %2").arg(client, workingDate),
                                  QString(), heads, QString(heads.size(), QLatin1Char('-'))};

    QStringList body;
    double total = 0;
    for (const ClientPosition& p : positions) {
        const QString strike = p.strike.isNull() ? QString() : fixed(p.strike.toDouble(), 2);
        body << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                    .arg(workingDate, -10)
                    .arg(client, -10)
                    .arg(p.symbol, -12)
                    .arg(p.expiry, -10)
                    .arg(strike, 10)
                    .arg(p.optionType, -4)
                    .arg(fixed(p.netQty, 0), 10)
                    .arg(fixed(p.closRate, 4), 12)
                    .arg(fixed(p.mtm, 2), 14);
        total += p.mtm;
    }
    body << QString(heads.size(), QLatin1Char('-'))
         << QStringLiteral("%1 %2").arg("Total MTM", -(heads.size() - 15)).arg(fixed(total, 2), 14);

    // Each page: the heading, as many body lines as fit, blank lines, the page number last.
    const int perPage = std::max(1, linesPerPage - static_cast<int>(pageHead.size()) - 1);
    const int pages = std::max(1, static_cast<int>((body.size() + perPage - 1) / perPage));
    QStringList lines;
    for (int page = 0; page < pages; ++page) {
        QStringList chunk = pageHead + body.mid(page * perPage, perPage);
        while (chunk.size() < linesPerPage - 1) chunk << QString();
        chunk << QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages);
        lines += chunk;
    }
    return lines;
}

void WriteNetPositionReport(const QString& path, const QStringList& lines) {
    // A link standing at the report's name is replaced, never written through.
    ReplacingFile file(path);
    if (!file.open() || !file.write((lines.join('\n') + '\n').toUtf8()) || !file.commit())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

}  // namespace tv
