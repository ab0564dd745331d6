#include "excel_rate_sheet_import.h"

#include <QDateTime>
#include <optional>

#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "oracle_values.h"
#include "workbook_reader.h"

namespace tv {

namespace {

constexpr int kTypeColumn = 0;
constexpr int kSymbolColumn = 1;
constexpr int kExpiryColumn = 2;
constexpr int kPriceColumn = 9;

struct SheetPrice {
    QString contract;
    QDate expiry;
    QVariant price;  // null for an empty cell
    bool hasPrice = false;
};

// CLOSPRICE is NUMBER(18,4).
constexpr int kPricePrecision = 18;
constexpr int kPriceScale = 4;

// An expiry: a date cell within the calendar, or a text under one of the sheet's date forms.
QDate expiryOf(const FieldLine& cells, const QVariant& cell) {
    static const QList<DateMask> masks = [] {
        QList<DateMask> out;
        for (const char* mask :
             {"DD-MON-YYYY", "DD-MM-YYYY", "DD/MM/YYYY", "YYYY-MM-DD", "DDMONYYYY", "DD MON YYYY"})
            out.append(DateMask(QLatin1String(mask)));
        return out;
    }();
    const QString name = QStringLiteral("expiry");
    if (cell.typeId() == QMetaType::QString) {
        FieldReading<QDate> r;
        for (const DateMask& mask : masks) {
            r = ReadDateText(cell.toString(), mask);
            if (r || r.blank) break;
        }
        if (r) return *r.value;
        cells.refuseField(kExpiryColumn, name, r.blank ? QStringLiteral("is empty") : r.why);
    }
    return cells.date(kExpiryColumn, name, masks.first());
}

SheetPrice readRow(const WorkbookTable& sheet, int row, const QString& path) {
    const FieldLine cells(path, row + 2, sheet.rows.at(row));
    const QString priceName = QStringLiteral("price");
    SheetPrice p;
    if (const auto price =
            kPriceColumn < cells.size()
                ? cells.numberOrBlank(kPriceColumn, priceName, kPricePrecision, kPriceScale)
                : std::nullopt)
        p.price = *price;
    p.hasPrice = !p.price.isNull();
    cells.key(kSymbolColumn, QStringLiteral("symbol"));
    p.expiry = expiryOf(cells, sheet.value(row, kExpiryColumn));
    p.contract = (QStringLiteral("FUTCOM") + sheet.text(row, kSymbolColumn) +
                  formatDateMask(QDateTime(p.expiry, QTime(0, 0)), QStringLiteral("DDMONYYYY")))
                     .toUpper();
    return p;
}

}  // namespace

int excelimport(Database& db, const QString& priceDate, const QString& path,
                const QString& exchange, OnlineImportState& state) {
    const auto date = parseDdMmYyyy(priceDate.trimmed());
    if (!date)
        throw TradeFileError(
            QStringLiteral("Price date \"%1\" is not a date (dd-mm-yyyy).").arg(priceDate));
    const WorkbookTable sheet = ReadWorkbookTable(path);
    state.importedCount = 0;

    const bool update =
        db.hasRow(QStringLiteral("select wdate from sysadm.codailyprice where wdate=? and "
                                 "exchange=?"),
                  {*date, exchange});
    QList<SheetPrice> prices;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        if (sheet.text(row, kTypeColumn) != QLatin1String("F")) continue;
        // Updating a day's prices passes over rows without one.
        if (update && sheet.text(row, kPriceColumn).trimmed().isEmpty()) continue;
        try {
            prices.append(readRow(sheet, row, path));
        } catch (const FieldError& e) {
            throw TradeFileError(e.message() +
                                 QStringLiteral("; no price of the sheet was imported."));
        }
    }

    Transaction transaction(db);
    int written = 0;
    for (const SheetPrice& p : prices) {
        const bool exists =
            update && db.hasRow(QStringLiteral("select 1 from sysadm.codailyprice where wdate=? "
                                               "and contname=? and exchange=?"),
                                {*date, p.contract, exchange});
        if (exists) {
            written += db.exec(
                QStringLiteral("update sysadm.codailyprice set optiontype='FF',expirydate=?,"
                               "closprice=?,strikeprice=0 where exchange=? and contname=? and "
                               "wdate=?"),
                {p.expiry, p.price, exchange, p.contract, *date});
        } else {
            written +=
                db.exec(QStringLiteral("insert into sysadm.codailyprice(wdate,contname,closprice,"
                                       "expirydate,optiontype,exchange,strikeprice) "
                                       "values(?,?,?,?,'FF',?,0)"),
                        {*date, p.contract, p.price, p.expiry, exchange});
        }
    }
    transaction.commit();
    return written;
}

}  // namespace tv
