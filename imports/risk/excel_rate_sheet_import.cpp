#include "excel_rate_sheet_import.h"

#include <QDateTime>
#include <optional>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"
#include "record_layout.h"
#include "schema_columns.h"
#include "workbook_reader.h"

namespace tv {

namespace {

constexpr int kTypeColumn = 0;
const QString kContractPrefix = QStringLiteral("FUTCOM");

// The rate sheet, a row a contract: its type ("F" rows are read), symbol, expiry and, in the
// tenth column, the price (an empty cell is no price). The columns between are not read.
const RecordLayout& sheetLayout() {
    static const RecordLayout layout = [] {
        const QString prices = QStringLiteral("CODAILYPRICE");
        // The symbol is stored inside the contract name, between "FUTCOM" and the expiry's nine
        // characters: it takes what CONTNAME leaves them.
        const int symbolWidth =
            DeclaredColumn(prices, QStringLiteral("CONTNAME")).length - kContractPrefix.size() - 9;
        return RecordLayout::WithTail(QStringLiteral("excelimport"), QChar(),
                                      {KeyField(1, "symbol", symbolWidth),
                                       Into(DateField(2, "expiry",
                                                      {"DD-MON-YYYY", "DD-MM-YYYY", "DD/MM/YYYY",
                                                       "YYYY-MM-DD", "DDMONYYYY", "DD MON YYYY"}),
                                            {prices, "EXPIRYDATE"}),
                                       NumberField(9, "price", {prices, "CLOSPRICE"},
                                                   LayoutSign::NotNegative, LayoutBlank::Null)});
    }();
    return layout;
}

// What decides whether a row is read, read first by itself: its type, and the price a day's
// update passes a row over without. A row of another type is not read further.
const RecordLayout& typeLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("excelimport"), QChar(), {TextField(kTypeColumn, "type")});
    return layout;
}

const RecordLayout& priceLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("excelimport"), QChar(), {sheetLayout().field("price")});
    return layout;
}

struct SheetPrice {
    QString contract;
    QDate expiry;
    QVariant price;  // null for an empty cell
};

SheetPrice readRow(const WorkbookTable& sheet, int row, const QString& path) {
    const Record r = ReadRecord(sheetLayout(), path, row + 2, sheet.rows.at(row));
    SheetPrice p;
    p.price = r.value("price");
    p.expiry = r.date("expiry");
    p.contract = (kContractPrefix + r.text("symbol") +
                  formatDateMask(QDateTime(p.expiry, QTime(0, 0)), QStringLiteral("DDMONYYYY")))
                     .toUpper();
    // Upper case may write a letter as two ("ß" as "SS").
    const int width =
        DeclaredColumn(QStringLiteral("CODAILYPRICE"), QStringLiteral("CONTNAME")).length;
    if (CharacterCount(p.contract) > width)
        r.refuse(QStringLiteral("symbol"),
                 QStringLiteral("makes the contract name longer than the %1 characters of CONTNAME")
                     .arg(width));
    return p;
}

}  // namespace

const RecordLayout& ExcelRateSheetLayout() {
    return sheetLayout();
}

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
        try {
            const QVariantList& cells = sheet.rows.at(row);
            if (ReadRecord(typeLayout(), path, row + 2, cells).text("type") != QLatin1String("F"))
                continue;
            // Updating a day's prices passes over rows without one.
            if (update && ReadRecord(priceLayout(), path, row + 2, cells).isBlank("price"))
                continue;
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
