#include "excel_rate_sheet_import.h"

#include <QDateTime>
#include <optional>

#include "database.h"
#include "db_helpers.h"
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

[[noreturn]] void refuse(const QString& path, int row, const QString& why) {
    // Row numbers as the sheet shows them: the headings are row 1.
    throw TradeFileError(QStringLiteral("%1, row %2: %3; no price of the sheet was imported.")
                             .arg(path)
                             .arg(row + 2)
                             .arg(why));
}

std::optional<QDate> cellDate(const QVariant& cell) {
    // A date cell beyond the calendar holds no date.
    auto valid = [](const QDate& d) {
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    };
    if (cell.typeId() == QMetaType::QDate) return valid(cell.toDate());
    if (cell.typeId() == QMetaType::QDateTime) return valid(cell.toDateTime().date());
    if (cell.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = cell.toString().trimmed();
    for (const char* mask :
         {"DD-MON-YYYY", "DD-MM-YYYY", "DD/MM/YYYY", "YYYY-MM-DD", "DDMONYYYY", "DD MON YYYY"}) {
        if (const auto d = parseDateMask(text, QLatin1String(mask))) return d->date();
    }
    return std::nullopt;
}

SheetPrice readRow(const WorkbookTable& sheet, int row, const QString& path) {
    SheetPrice p;
    const QVariant priceCell = sheet.value(row, kPriceColumn);
    if (!priceCell.isNull()) {
        if (priceCell.typeId() == QMetaType::Double) {
            p.price = priceCell.toDouble();
        } else if (priceCell.typeId() == QMetaType::QString) {
            const QString text = priceCell.toString();
            if (!text.trimmed().isEmpty()) {
                const auto v = parseNumber(text);
                if (!v)
                    refuse(path, row,
                           QStringLiteral("the price \"%1\" is not a number").arg(CutField(text)));
                p.price = *v;
            }
        } else {
            refuse(path, row,
                   QStringLiteral("the price \"%1\" is not a number")
                       .arg(CutField(WorkbookCellText(priceCell))));
        }
    }
    p.hasPrice = !priceCell.isNull();
    const QVariant expiryCell = sheet.value(row, kExpiryColumn);
    const auto expiry = cellDate(expiryCell);
    if (!expiry)
        refuse(path, row,
               QStringLiteral("the expiry \"%1\" is not a date")
                   .arg(CutField(WorkbookCellText(expiryCell))));
    p.expiry = *expiry;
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
        prices.append(readRow(sheet, row, path));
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
