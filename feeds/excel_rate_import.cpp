#include "excel_rate_import.h"

#include <QDateTime>
#include <stdexcept>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"
#include "session.h"
#include "workbook_reader.h"

namespace tv {

namespace {

constexpr int kSymbolColumn = 0;
constexpr int kExpiryColumn = 1;
constexpr int kStrikeColumn = 2;
constexpr int kOptionTypeColumn = 3;
constexpr int kPriceColumn = 8;

// The widths of CODAILYPRICE's text columns, which the database would enforce.
constexpr int kContractWidth = 50;
constexpr int kOptionTypeWidth = 10;
constexpr int kPriceScale = 4;

struct SheetRow {
    int sheetRow = 0;  // as the sheet shows it: the headings are row 1
    QString contract;  // upper case
    double strike = 0;
    QString optionType;
    QVariant expiryCell;
    QString priceText;  // the cell as text; empty for an empty cell
    QVariant priceCell;
};

[[noreturn]] void refuse(const QString& file, int sheetRow, const QString& why) {
    throw std::runtime_error(QStringLiteral("%1, row %2: %3; no price of the sheet was imported.")
                                 .arg(file)
                                 .arg(sheetRow)
                                 .arg(why)
                                 .toStdString());
}

// A cell's number as the sheet's own reading gives it: a number cell as it is, a text by the
// number it begins with, 0 otherwise.
// A number too large for any double is refused naming `what`.
double cellNumber(const QVariant& cell, const char* what) {
    if (cell.typeId() == QMetaType::Double) return cell.toDouble();
    try {
        return LeadingNumber(WorkbookCellText(cell));
    } catch (const std::range_error&) {
        throw std::range_error(QStringLiteral("the %1 %2 is too large for a number")
                                   .arg(QLatin1String(what), QuotedField(WorkbookCellText(cell)))
                                   .toStdString());
    }
}

// True when the cell begins with a number at all (blanks passed over): "83.25", "-.5", "7 abc".
bool holdsNumber(const QVariant& cell) {
    if (cell.isNull()) return false;
    if (cell.typeId() == QMetaType::Double) return true;
    QString t = WorkbookCellText(cell);
    t.remove(QLatin1Char(' '));
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    if (i < t.size() && t[i] == QLatin1Char('.')) ++i;
    return i < t.size() && t[i].isDigit();
}

// A date cell's date; invalid for any other cell, and for a serial beyond the calendar.
QDate cellDate(const QVariant& cell) {
    if (cell.typeId() == QMetaType::QDate) return cell.toDate();
    if (cell.typeId() == QMetaType::QDateTime) return cell.toDateTime().date();
    return {};
}

QString expiryText(const QVariant& cell) {
    const QDate d = cellDate(cell);
    if (d.isValid()) return formatDateMask(QDateTime(d, QTime(0, 0)), QStringLiteral("DDMONYYYY"));
    return WorkbookCellText(cell);
}

SheetRow readRow(const WorkbookTable& sheet, int row, const QString& exchange) {
    SheetRow r;
    r.sheetRow = row + 2;
    const QString symbol = sheet.text(row, kSymbolColumn);
    r.strike = cellNumber(sheet.value(row, kStrikeColumn), "strike price");
    r.contract = (MarketWatchInstrument(symbol, r.strike, exchange) + symbol.trimmed() +
                  expiryText(sheet.value(row, kExpiryColumn)))
                     .toUpper();
    r.optionType = r.strike == 0 ? QStringLiteral("FX") : sheet.text(row, kOptionTypeColumn);
    r.expiryCell = sheet.value(row, kExpiryColumn);
    r.priceCell = sheet.value(row, kPriceColumn);
    r.priceText = sheet.text(row, kPriceColumn);
    return r;
}

// The expiry a new row stores: a date cell as it is, a text read as the database's default date
// form DD-MON-YYYY (separators optional, so "26DEC2026" reads); empty text is no date.
QVariant expiryValue(const SheetRow& r, const QString& file) {
    const QVariant& cell = r.expiryCell;
    if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime) {
        const QDate d = cellDate(cell);
        if (!d.isValid())
            refuse(file, r.sheetRow, QStringLiteral("the expiry date cell holds no date"));
        return d;
    }
    const QString text = WorkbookCellText(cell).trimmed();
    if (text.isEmpty()) return QVariant();
    const auto d = parseDateMask(text, QStringLiteral("DD-MON-YYYY"));
    if (!d)
        refuse(file, r.sheetRow,
               QStringLiteral("the expiry \"%1\" is not a date").arg(CutField(text)));
    return d->date();
}

// The price a new row stores: the cell must read wholly as a number.
double insertPrice(const SheetRow& r, const QString& file) {
    if (r.priceCell.typeId() == QMetaType::Double)
        return OraRound(r.priceCell.toDouble(), kPriceScale);
    const auto v = parseNumber(r.priceText);
    if (!v)
        refuse(file, r.sheetRow,
               QStringLiteral("the last traded price \"%1\" is not a number")
                   .arg(CutField(r.priceText)));
    return OraRound(*v, kPriceScale);
}

void checkWidths(const SheetRow& r, const QString& file) {
    if (r.contract.size() > kContractWidth)
        refuse(file, r.sheetRow,
               QStringLiteral("the contract name \"%1\" is longer than %2 characters")
                   .arg(CutField(r.contract))
                   .arg(kContractWidth));
    if (r.optionType.size() > kOptionTypeWidth)
        refuse(file, r.sheetRow,
               QStringLiteral("the option type \"%1\" is longer than %2 characters")
                   .arg(CutField(r.optionType))
                   .arg(kOptionTypeWidth));
}

void insertRow(Database& db, const ColumnLimits& limits, const QDate& date, const QString& exchange,
               const SheetRow& r, const QString& file) {
    checkWidths(r, file);
    const double price = insertPrice(r, file);
    const QVariant expiry = expiryValue(r, file);
    const QVariantList values{date, r.contract, price, expiry, r.optionType, exchange, r.strike};
    limits.fit(
        {"WDATE", "CONTNAME", "CLOSPRICE", "EXPIRYDATE", "OPTIONTYPE", "EXCHANGE", "STRIKEPRICE"},
        values);
    db.exec(QStringLiteral("INSERT INTO SYSADM.codailyprice(WDATE,CONTNAME,CLOSPRICE,EXPIRYDATE,"
                           "OPTIONTYPE,EXCHANGE,strikeprice) VALUES(?,?,?,?,?,?,?)"),
            values);
}

const QString kKey =
    QStringLiteral(" wdate=? and contname=? and exchange=? AND STRIKEPRICE=? AND OPTIONTYPE=?");

}  // namespace

QString MarketWatchInstrument(const QString& symbol, double strike, const QString& exchange) {
    if (strike != 0) return QStringLiteral("OPTCUR");
    const QString currency = symbol.mid(3, 6);
    if (currency == QLatin1String("INR") || currency == QLatin1String("USD") ||
        currency == QLatin1String("JPY"))
        return QStringLiteral("FUTCUR");
    if (exchange == QLatin1String("NSE")) return QStringLiteral("FUTIRC");
    if (exchange == QLatin1String("BSE")) return QStringLiteral("FUTIRD");
    return QStringLiteral("FUTIRF");
}

void RateImport_NOW(const FeedContext& fc, const QString& ClosDate, const QString& FileName,
                    const QString& EXCHANGE, const RateImportScreen& screen) {
    Database& db = fc.db;
    const QDate date = ToOraDate(ClosDate);
    const WorkbookTable sheet = ReadWorkbookTable(FileName);
    if (sheet.columnCount() <= kPriceColumn)
        throw std::runtime_error(
            QStringLiteral("%1: the sheet \"%2\" has %3 columns; the market-watch sheet needs the "
                           "last traded price in column 9.")
                .arg(FileName, sheet.sheetName)
                .arg(sheet.columnCount())
                .toStdString());

    const bool firstLoad = !db.hasRow(
        QStringLiteral("select wdate from sysadm.codailyprice where wdate=?  and exchange=?"),
        {date, EXCHANGE});
    {
        Transaction tx(db);
        const ColumnLimits limits(db, QStringLiteral("SYSADM"), QStringLiteral("CODAILYPRICE"));
        for (int row = 0; row < sheet.rowCount(); ++row) {
            // A figure beyond what a number or its column keeps is refused with its row, never
            // stored as 0 or cut.
            try {
                const SheetRow r = readRow(sheet, row, EXCHANGE);
                // No price in the sheet: what is stored stays, nothing new is written.
                if (!holdsNumber(r.priceCell)) continue;
                const QVariantList key{date, r.contract, EXCHANGE, r.strike, r.optionType};
                if (!firstLoad &&
                    db.hasRow(QStringLiteral("select * from sysadm.codailyprice where") + kKey,
                              key)) {
                    const double price =
                        OraRound(cellNumber(r.priceCell, "last traded price"), kPriceScale);
                    limits.fit({QStringLiteral("CLOSPRICE")}, {price});
                    db.exec(
                        QStringLiteral("update sysadm.codailyprice set closprice=? WHERE") + kKey,
                        QVariantList{price} + key);
                } else {
                    insertRow(db, limits, date, EXCHANGE, r, FileName);
                }
            } catch (const std::range_error& e) {
                refuse(FileName, row + 2, QString::fromStdString(e.what()));
            } catch (const DbError& e) {
                refuse(FileName, row + 2, e.message());
            }
        }
        tx.commit();
    }

    if (screen.setClientCode) screen.setClientCode(QString());
    if (screen.setMarginStatus) screen.setMarginStatus(QStringLiteral("Idle"));
}

}  // namespace tv
