#include "span_per_lot.h"

#include <QSqlQuery>
#include <array>
#include <cmath>

#include "database.h"
#include "oracle_values.h"
#include "stored_values.h"

namespace tv {

namespace {

constexpr int kExpiries = 11;
constexpr int kScenarios = 16;

// A figure as the database's decimal arithmetic gives it: 15 significant digits, so that
// 1000 x 850.5 x 0.001 is 850.5 and not 850.5000000000001.
double decimal(double value) {
    return QString::number(value, 'g', 15).toDouble();
}

QString shown(double value) {
    return FigureText(decimal(value));
}

QString scenarioSums() {
    QStringList sums;
    for (int i = 1; i <= kScenarios; ++i)
        sums << QStringLiteral(
                    "SUM(TV_TIMES(TV_TIMES(C.LOTSIZE, R.PARA%1), "
                    "DECODE(SUBSTR(C.INSTRUMENT, 1, 3), 'JPY', 0.00001, 0.001)))")
                    .arg(i, 2, 10, QLatin1Char('0'));
    return sums.join(QStringLiteral(", "));
}

}  // namespace

double RoundHalfEven(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    // nearbyint rounds a half to the even integer in the default rounding mode.
    return decimal(std::nearbyint(decimal(decimal(value) * scale)) / scale);
}

QStringList PerLotExpiries(Database& db) {
    Rows q =
        db.query(QStringLiteral("SELECT DISTINCT EXPDATE FROM SYSTEM.CUREPCAT$_PARAM_FILE "
                                "WHERE EXPDATE IS NOT NULL ORDER BY EXPDATE"));
    QStringList out;
    while (q.next() && out.size() < kExpiries) {
        const auto date = parseIsoDateTime(q.value(0).toString());
        out << (date ? formatDateMask(*date, QStringLiteral("DD-Mon-YYYY"))
                     : q.value(0).toString());
    }
    return out;
}

bool PerLotLotSizeMissing(Database& db) {
    return db.hasRow(QStringLiteral("SELECT * FROM SYSADM.COMTMPER WHERE LOTSIZE IS NULL"));
}

PerLotReport PerLotMargins(Database& db, const QString& exchange, const QString& expiry) {
    // The expiry is picked as "dd-Mmm-yyyy"; text that is no date finds no row.
    QVariant expiryDate = expiry;
    if (const auto d = parseDateMask(expiry, QStringLiteral("DD-MON-YYYY")))
        expiryDate = isoDateText(d->date());
    Rows q = db.query(
        QStringLiteral(
            "SELECT C.INSTRUMENT, C.LOTSIZE, R1.PRICE, C.MTMVALPER, %1 "
            "FROM SYSADM.COMTMPER C, SYSTEM.CUREPCAT$_PARAM_FILE R, "
            "SYSTEM.CUREPCAT$_PARAM_FILE R1 "
            "WHERE NVL(C.TYPE, 'FUTCUR') = 'FUTCUR' "
            "AND R.SYMBOL = C.INSTRUMENT AND R.INDEXTYPE = 'FUT' AND R.INSTRUMENT_TYPE IS NULL "
            "AND R.EXCHANGE = ? AND R.EXPDATE = ? "
            "AND R1.SYMBOL = C.INSTRUMENT AND R1.EXCHANGE = ? AND R1.INDEXTYPE = 'OPT' "
            "AND R1.EXPDATE IS NULL AND R1.PRICE IS NOT NULL AND R1.PRICE <> 0 "
            "GROUP BY C.INSTRUMENT, C.LOTSIZE, R1.PRICE, C.MTMVALPER ORDER BY C.INSTRUMENT")
            .arg(scenarioSums()),
        {exchange, expiryDate, exchange});

    PerLotReport report;
    while (q.next()) {
        const QString symbol = q.value(0).toString();
        QStringList row{symbol};
        auto stop = [&](const QString& error) {
            report.rows << row;
            report.error = error;
            return report;
        };
        const double lotSize = q.value(1).toDouble();
        const double price = q.value(2).toDouble();
        row << shown(lotSize) << shown(price);

        if (q.value(4).isNull())
            return stop(QStringLiteral("Invalid use of Null: the first risk-array value of %1 "
                                       "is empty.")
                            .arg(symbol));
        double span = decimal(q.value(4).toDouble());
        for (int i = 5; i < 4 + kScenarios; ++i)
            if (!q.value(i).isNull()) span = std::max(span, decimal(q.value(i).toDouble()));
        row << shown(span);

        std::optional<double> spanPct;
        if (lotSize != 0 && price != 0)
            spanPct = RoundHalfEven(span / decimal(lotSize * price) * 100, 2);
        row << (spanPct ? shown(*spanPct) : QString());

        if (q.value(3).isNull())
            return stop(QStringLiteral("Invalid use of Null: the exposure percentage of %1 is "
                                       "empty.")
                            .arg(symbol));
        const double mtmValPer = q.value(3).toDouble();
        const double jpyMult = symbol.startsWith(QLatin1String("JPY")) ? 0.01 : 1;
        // In the order of the formula, the division by 100 last.
        const double expo = RoundHalfEven(
            decimal(decimal(decimal(mtmValPer * price) * lotSize) * jpyMult) / 100, 2);
        row << shown(expo) << shown(mtmValPer);
        // A line without a span percentage has no total percentage either.
        row << (spanPct ? shown(*spanPct + mtmValPer) : QString());
        const double total = decimal(span + expo);
        row << shown(total);
        if (lotSize == 0) return stop(QStringLiteral("Division by zero"));
        row << shown(total / lotSize);
        report.rows << row;
    }
    return report;
}

}  // namespace tv
