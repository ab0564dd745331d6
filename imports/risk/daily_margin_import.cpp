#include "daily_margin_import.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

#include "database.h"
#include "import_text_file.h"
#include "margin_file_support.h"
#include "record_layout.h"
#include "schema_columns.h"
#include "workbook_reader.h"

namespace tv {

namespace {

const QString kMargins = QStringLiteral("DLYMGN");

// Expiry texts of the NCDEX file, as the database took a date text without a mask. ISO text
// comes last: its mask would read "05-02-10" as 10 February 2005.
const QStringList kNcdexDateMasks = {QStringLiteral("FMDD-MON-RR"), QStringLiteral("FMDD-MM-RR"),
                                     QStringLiteral("YYYY-MM-DD")};
// Month/day/year cells of the MCX sheet; a date cell comes as ISO text, or as DD-MON-YYYY in a
// column that mixes dates with text.
const QStringList kMcxDateMasks = {QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY-MM-DD"),
                                   QStringLiteral("YYYY-MM-DD HH24:MI:SS"),
                                   QStringLiteral("DD-MON-YYYY"), QStringLiteral("DD-MON-YY")};

// The NCDEX layouts: field 1 is not read, nor field 10 without the pre-expiry margin, nor any
// after the twelfth; the cash margins stand in fields 11 and 12 in both. An empty field leaves
// its column NULL; the symbol is what the row is found by.
QList<LayoutField> ncdexFields(bool preExpiry) {
    const auto margin = [](int position, const char* column) {
        return NumberField(position, QLatin1String(column), {kMargins, column}, LayoutSign::Any,
                           LayoutBlank::Null);
    };
    // The exposure margin goes on to the instrument's percentage (COMTMPER's MTMVALPER): it takes
    // the digits before the point that both columns hold.
    const LayoutField exposure = GoesOnTo(margin(5, "EXPMARGIN"), {"COMTMPER", "MTMVALPER"});
    QList<LayoutField> fields = {
        TextField(1, QStringLiteral("INSTRUMENT_TYPE"), {kMargins, "INSTRUMENT_TYPE"},
                  LayoutBlank::Null),
        KeyField(2, QStringLiteral("SYMBOL"), {kMargins, "SYMBOL"}),
        Into(DateField(3, QStringLiteral("EXPIRYDATE"), kNcdexDateMasks, LayoutBlank::Null),
             {kMargins, "EXPIRYDATE"}),
        margin(4, "INITMARGIN"),
        exposure,
        margin(10, "CASHMGNLNG"),
        margin(11, "CASHMGNSHORT")};
    if (preExpiry)
        fields << margin(6, "PREEXP") << margin(7, "TOTMARGIN") << margin(8, "ADDMARGL")
               << margin(9, "ADDMARGS");
    else
        fields << margin(6, "TOTMARGIN") << margin(7, "ADDMARGL") << margin(8, "ADDMARGS");
    return fields;
}

}  // namespace

const RecordLayout& NcdexMarginLayout(bool preExpiry) {
    static const RecordLayout pre = RecordLayout::WithTail(
        QStringLiteral("NCDEX daily margin (pre-expiry)"), QLatin1Char(','), ncdexFields(true));
    static const RecordLayout plain = RecordLayout::WithTail(QStringLiteral("NCDEX daily margin"),
                                                             QLatin1Char(','), ncdexFields(false));
    // The plain layout still reaches field 12: a line holds twelve fields in both.
    return preExpiry ? pre : plain;
}

const RecordLayout& McxMarginSheetLayout() {
    // Columns 1 and 3 are not read, nor any after the thirteenth. A row ends at its last cell
    // that holds something, so the figures after the symbol may be left off; an empty figure
    // is NULL. The margin date and the symbol are what the row is found by.
    const auto margin = [](int position, const char* column) {
        return Optional(NumberField(position, QLatin1String(column), {kMargins, column},
                                    LayoutSign::Any, LayoutBlank::Null));
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("MCX daily margin workbook"), QChar(),
        {Into(DateField(1, QStringLiteral("MDATE"), kMcxDateMasks), {kMargins, "MDATE"}),
         KeyField(3, QStringLiteral("SYMBOL"), {kMargins, "SYMBOL"}),
         Optional(Into(DateField(4, QStringLiteral("EXPIRYDATE"), kMcxDateMasks, LayoutBlank::Null),
                       {kMargins, "EXPIRYDATE"})),
         margin(5, "INITMARGIN"), margin(6, "TENMGN"), margin(7, "TOTMARGIN"),
         margin(8, "ADDMARGL"), margin(9, "ADDMARGS"), margin(10, "CASHMGNLNG"),
         margin(11, "CASHMGNSHORT"), margin(12, "DLYMARGIN")});
    return layout;
}

namespace {

QVariant dateValue(const Record& r, const QString& name) {
    const std::optional<QDate> d = r.dateOrBlank(name);
    return d ? QVariant(isoDateText(*d)) : QVariant();
}

// What the empty line that ends an NCDEX file (line `emptyAt`) leaves unread, for the success
// message: the lines after it are read on to the end and counted; nothing when none holds
// anything.
QString unreadAfter(const QString& path, ImportTextFile& lines, int emptyAt) {
    int unread = 0;
    while (lines.next())
        if (!lines.line().trimmed().isEmpty()) ++unread;
    if (unread == 0) return {};
    return QStringLiteral(
               "%1 line %2 is empty and ends the file: the %3 line%4 after it %5 not "
               "read")
        .arg(path)
        .arg(emptyAt)
        .arg(unread)
        .arg(unread == 1 ? QString() : QStringLiteral("s"),
             unread == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

}  // namespace

std::optional<QDate> NcdexMarginFileDate(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QString digits = name.mid(7, 8);
    if (digits.size() != 8) return std::nullopt;
    for (const QChar c : digits)
        if (!c.isDigit()) return std::nullopt;
    // Read as a field's date is: a day the calendar holds, within the years the system keeps.
    return ReadDateText(digits, DateMask(QStringLiteral("DDMMYYYY"))).value;
}

void DeleteDailyMargin(Database& db) {
    db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.DLYMGN"));
}

int ImportNcdexDailyMargin(Database& db, const QString& path, bool preExpiry,
                           const RowProgress& progress, QString* notRead) {
    ImportTextFile lines(path);
    if (!lines.next()) throw ImportFileError(path, 0, QStringLiteral("the file is empty"));

    const RecordLayout& layout = NcdexMarginLayout(preExpiry);
    QStringList names = {QStringLiteral("MDATE")};
    for (const LayoutField& f : layout.fields()) names << f.name;
    const QString insert =
        QStringLiteral("INSERT INTO SYSADM.DLYMGN(%1) VALUES(%2)")
            .arg(names.join(','), QStringList(names.size(), QStringLiteral("?")).join(','));
    // An empty line ends the file: one before any record leaves nothing to replace the rows with.
    if (!lines.next())
        throw ImportFileError(path, 0, QStringLiteral("the file holds its header line alone"));
    if (lines.line().isEmpty())
        throw ImportFileError(path, 2,
                              QStringLiteral("the line is empty: the file ends before its first "
                                             "record"));
    const std::optional<QDate> fileDate = NcdexMarginFileDate(path);

    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM SYSADM.DLYMGN WHERE EXCHANGE='NCDEX' "));
    int count = 0;
    bool more = true;
    for (; more && !lines.line().isEmpty(); more = lines.next()) {
        const int at = lines.lineNumber();
        AtLine(path, at, [&] {
            if (!fileDate)
                throw std::invalid_argument(
                    "characters 8 to 15 of the file name are not a date (ddmmyyyy)");
            const Record line = ReadRecord(layout, path, at, lines.line());
            QVariantList values = {isoDateText(*fileDate)};
            for (const LayoutField& f : layout.fields())
                values << (f.kind == LayoutKind::Date ? dateValue(line, f.name)
                                                      : line.value(f.name));
            db.exec(insert, values);
        });
        ++count;
        if (progress) progress(count);
    }
    // A line after the empty one that cannot be read fails the import, as any line does.
    const QString unread = more ? unreadAfter(path, lines, lines.lineNumber()) : QString();
    CopyExposurePercentages(db);
    transaction.commit();
    if (notRead) *notRead = unread;
    return count;
}

int ImportMcxDailyMargin(Database& db, const QString& path, const SheetReader& readSheet,
                         const RowProgress& progress) {
    QList<QVariantList> rows;
    try {
        rows = readSheet(path);
    } catch (const ImportError&) {
        throw;
    } catch (const std::exception& e) {
        // The reader's own message may already name the file.
        const QString text = FailureText(e);
        const QString named = path + QStringLiteral(": ");
        throw ImportFileError(path, 0, text.startsWith(named) ? text.mid(named.size()) : text);
    }
    if (std::none_of(rows.cbegin(), rows.cend(), [](const QVariantList& cells) {
            return std::any_of(cells.cbegin(), cells.cend(), [](const QVariant& c) {
                return !WorkbookCellText(c).trimmed().isEmpty();
            });
        }))
        throw ImportFileError(path, 0,
                              QStringLiteral("the sheet holds its title row alone, no contract"));

    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM SYSADM.DLYMGN WHERE EXCHANGE='MCX' "));
    int count = 0;
    for (int r = 0; r < rows.size(); ++r) {
        // Row 1 of the sheet holds the titles.
        AtLine(
            path, r + 2,
            [&] {
                const Record row = ReadRecord(McxMarginSheetLayout(), path, r + 2, rows.at(r));
                const auto v = [&row](const char* name) { return row.value(QLatin1String(name)); };
                db.exec(QStringLiteral(
                            "INSERT INTO SYSADM.DLYMGN(MDATE,INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,"
                            "INITMARGIN,EXPMARGIN,PREEXP,TOTMARGIN,ADDMARGL,ADDMARGS,CASHMGNLNG,"
                            "CASHMGNSHORT,EXCHANGE,DLYMARGIN,TENMGN) "
                            "VALUES(?,'FUTCOM',?,?,?,0,0,?,?,?,?,?,'MCX',?,?)"),
                        {dateValue(row, QStringLiteral("MDATE")), v("SYMBOL"),
                         dateValue(row, QStringLiteral("EXPIRYDATE")), v("INITMARGIN"),
                         v("TOTMARGIN"), v("ADDMARGL"), v("ADDMARGS"), v("CASHMGNLNG"),
                         v("CASHMGNSHORT"), v("DLYMARGIN"), v("TENMGN")});
            },
            QStringLiteral("row"));
        ++count;
        if (progress) progress(count);
    }
    transaction.commit();
    return count;
}

namespace {

// What the pairs of one symbol leave in its COMTMPER rows. Each pair, in the order below, adds a
// row with its percentage when the symbol has none, then sets the percentage of every row of the
// symbol; an MCX 0 sets only rows without one (NULL or 0) and so only turns NULL into 0. Once
// composed: the last pair that is no MCX 0 gives every row its percentage; without one, a NULL
// becomes 0, and a new row holds 0.
struct SymbolPercentages {
    QByteArray symbol;
    std::optional<QVariant> full;  // the percentage of the last pair that is no MCX 0
    bool any = false;

    // The percentage a row holding `was` keeps; nothing when it stays as it is.
    std::optional<QVariant> forRow(const std::optional<double>& was) const {
        if (full) return full;
        if (!was) return QVariant(0.0);
        return std::nullopt;
    }
};

}  // namespace

void CopyExposurePercentages(Database& db) {
    const ColumnInfo percentColumn =
        TableColumns(db, QStringLiteral("COMTMPER")).value(QStringLiteral("MTMVALPER"));
    // Within a symbol the MCX pairs come first, so that the exchange's own figure is the one read
    // last. The pairs and the rows are read in the order of their symbols and met as two sorted
    // lists, so that each row is found without a search of the table; both sorts are made
    // before the first write.
    RowCursor pairs(
        db, QStringLiteral(" SELECT DISTINCT SYMBOL,EXPMARGIN,CASE WHEN EXCHANGE='MCX' THEN 1 ELSE "
                           "0 END FROM SYSADM.DLYMGN "
                           " WHERE MDATE=(SELECT MAX(MDATE) FROM SYSADM.DLYMGN) "
                           " AND SYMBOL IS NOT NULL ORDER BY SYMBOL, 3 DESC, 2 "));
    RowCursor rows(db, QStringLiteral("SELECT ROWID, INSTRUMENT, MTMVALPER FROM SYSADM.COMTMPER "
                                      "WHERE INSTRUMENT IS NOT NULL ORDER BY INSTRUMENT, ROWID"));
    bool morePairs = pairs.next();
    bool moreRows = rows.next();
    const auto apply = [&](const SymbolPercentages& s) {
        // Without a percentage there is nothing to set the symbol's rows to.
        if (!s.any) return;
        while (moreRows && rows.text(1) < QByteArrayView(s.symbol)) moreRows = rows.next();
        bool found = false;
        for (; moreRows && rows.text(1) == QByteArrayView(s.symbol); moreRows = rows.next()) {
            found = true;
            const std::optional<double> was = rows.isNull(2) || rows.number(2) == 0
                                                  ? std::nullopt
                                                  : std::optional<double>(rows.number(2));
            if (const std::optional<QVariant> now = s.forRow(was))
                db.exec(QStringLiteral("UPDATE SYSADM.COMTMPER SET MTMVALPER=? WHERE ROWID=?"),
                        {*now, qint64(rows.number(0))});
        }
        if (!found)
            db.exec(QStringLiteral("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER) VALUES(?,?)"),
                    {QString::fromUtf8(s.symbol), s.full.value_or(QVariant(0.0))});
    };
    SymbolPercentages symbol;
    for (; morePairs; morePairs = pairs.next()) {
        if (pairs.text(0) != QByteArrayView(symbol.symbol)) {
            apply(symbol);
            symbol = {pairs.text(0).toByteArray(), std::nullopt, false};
        }
        if (pairs.isNull(1)) continue;
        const double percentage = pairs.number(1);
        const QVariant kept = ColumnNumber(percentColumn, percentage);
        symbol.any = true;
        if (!(pairs.number(2) == 1 && percentage == 0)) symbol.full = kept;
    }
    apply(symbol);
}

QList<QVariantList> ReadFirstSheet(const QString& path) {
    QList<QVariantList> rows = ReadWorkbookTable(path).rows;
    for (QVariantList& cells : rows)
        while (!cells.isEmpty() && WorkbookCellText(cells.last()).isEmpty() &&
               cells.last().typeId() != QMetaType::QDate &&
               cells.last().typeId() != QMetaType::QDateTime)
            cells.removeLast();
    return rows;
}

}  // namespace tv
