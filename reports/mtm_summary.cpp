#include "mtm_summary.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "open_positions.h"
#include "oracle_values.h"
#include "record_layout.h"
#include "workbook_reader.h"

namespace tv {

namespace {

constexpr int kNameColumn = 1;
constexpr int kPriceColumn = 11;

struct PriceRow {
    QString name;
    double price;
    QString expiry;  // stored form
};

[[noreturn]] void badRow(const QString& path, int sheetRow, const QString& why) {
    throw std::runtime_error(
        QStringLiteral("%1, row %2: %3").arg(path).arg(sheetRow).arg(why).toStdString());
}

}  // namespace

QList<MtmSummaryRow> MtmSummary(Database& db, const QDate& day) {
    const QString d = isoDateText(day);
    Rows q = db.query(
        "SELECT T.CLIENTCODE, SUM(TV_TIMES(T.TRN_QTY,NVL(F.CLOSPRICE,0))) - "
        "SUM(TV_TIMES(T.TRN_QTY,T.TRADEPRICE)), "
        "NVL(P.CREDIT,0) - NVL(P.DEBIT,0) "
        "FROM SYSADM.FOTRNMAST T "
        "LEFT JOIN SYSADM.FODAILYPRICE F ON F.CONTNAME = T.SECURITYNAME "
        "AND F.WDATE = TO_DATE(?,'YYYY-MM-DD') "
        "LEFT JOIN SYSADM.PARTYTRN P ON P.WDATE = T.TRADE_DATE AND P.PARTY_CD = T.CLIENTCODE "
        "WHERE T.TRADE_DATE = TO_DATE(?,'YYYY-MM-DD') AND " +
            HouseCodeExcluded() +
            " GROUP BY T.CLIENTCODE, NVL(P.CREDIT,0) - NVL(P.DEBIT,0) "
            "ORDER BY T.CLIENTCODE IS NULL, T.CLIENTCODE",
        {d, d});
    QList<MtmSummaryRow> rows;
    while (q.next())
        rows << MtmSummaryRow{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()};
    return rows;
}

MtmBandColor MtmBand(double mtm, double balance) {
    // The figures are decimal: a loss of exactly 80% or 60% must meet its edge although the
    // binary products differ in the last digits, so the edges take a relative tolerance.
    const double loss = std::fabs(mtm);
    const auto atLeast = [](double x, double y) {
        return x >= y - 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    };
    const auto atMost = [&](double x, double y) { return atLeast(y, x); };
    MtmBandColor band = kMtmTeal;
    if (mtm < 0 && atLeast(loss, 0.8 * balance)) band = kMtmDarkOrange;
    if (mtm < 0 && atLeast(loss, 0.6 * balance) && atMost(loss, 0.8 * balance)) band = kMtmBlue;
    if (mtm < 0 && atMost(loss, 0.6 * balance)) band = kMtmTeal;
    if (mtm >= 0) band = kMtmTeal;
    return band;
}

int ImportClosingPrices(Database& db, const QString& closDate, const QString& path,
                        const std::function<void(int)>& progress) {
    const std::optional<QDate> day = parseDdMmYyyy(closDate);
    if (!day) throw std::invalid_argument("not a date: " + closDate.toStdString());
    const WorkbookTable table = ReadWorkbookTable(path);
    const ColumnLimits limits(db, QStringLiteral("SYSADM"), QStringLiteral("FODAILYPRICE"));
    QList<PriceRow> prices;
    for (int r = 0; r < table.rowCount(); ++r) {
        const int sheetRow = r + 2;  // the heads are row 1
        const QVariantList& cells = table.rows.at(r);
        // Only futures are read; a name cell that holds an error may be one, so it is refused.
        if (!IsWorkbookErrorCell(cells.value(kNameColumn))) {
            QString shown = table.text(r, kNameColumn);
            shown.remove(QLatin1Char(' '));
            if (!shown.startsWith(QLatin1String("FUT"))) continue;
        }
        const Record row = ReadRecord(MtmPriceBookLayout(), path, sheetRow, cells);
        QString name = row.text("contract name");
        name.remove(QLatin1Char(' '));
        const double price = row.number("closing price");
        static const DateMask expiryMask(QStringLiteral("DDMONYYYY"));
        const FieldReading<QDate> expiry = ReadDateText(name.right(9), expiryMask);
        if (!expiry)
            badRow(path, sheetRow,
                   "no expiry date at the end of the contract name " + QuotedField(name));
        // The price as its column keeps it (the MTM is worked out from the stored figure); a name
        // or price the column cannot keep is refused with its row.
        QVariantList kept;
        try {
            kept = limits.fit({QStringLiteral("CONTNAME"), QStringLiteral("CLOSPRICE")},
                              {name, price});
        } catch (const DbError& e) {
            badRow(path, sheetRow, e.message());
        }
        prices << PriceRow{name, kept[1].toDouble(), isoDateText(*expiry.value)};
    }
    // A header-only workbook or another sheet would empty the table and value every position
    // at 0: the prices stay until a workbook brings some.
    if (prices.isEmpty())
        throw std::runtime_error(
            QStringLiteral("%1: the sheet %2 holds no futures (no name in its second column begins "
                           "with FUT); the closing prices were kept.")
                .arg(path, table.sheetName)
                .toStdString());

    Transaction t(db);
    db.exec("DELETE FROM SYSADM.FODAILYPRICE");
    int count = 0;
    for (const PriceRow& p : prices) {
        db.exec(
            "INSERT INTO SYSADM.FODAILYPRICE (WDATE, CONTNAME, CLOSPRICE, EXPIRYDATE, OPTIONTYPE, "
            "STRIKEPRICE) VALUES (TO_DATE(?,'YYYY-MM-DD'), ?, ?, TO_DATE(?,'YYYY-MM-DD'), 'FX', 0)",
            {isoDateText(*day), p.name, p.price, p.expiry});
        ++count;
        if (progress) progress(count);
    }
    t.commit();
    return count;
}

const RecordLayout& MtmPriceBookLayout() {
    // The contract name in the second column and its price in the twelfth; the other columns are
    // not read. An empty price cell is a price of 0. The name is stored without its blanks, so
    // the width of CONTNAME is the stored name's, checked once they are taken out.
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("ImportClosingPrices"), QChar(),
        {KeyField(kNameColumn, "contract name"),
         NumberField(kPriceColumn, "closing price", {QStringLiteral("FODAILYPRICE"), "CLOSPRICE"},
                     LayoutSign::Any, LayoutBlank::Zero)});
    return layout;
}

}  // namespace tv
