#include "daily_margin_import.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

#include "database.h"
#include "margin_file_support.h"
#include "workbook_reader.h"

namespace tv {

namespace {

struct FieldColumn {
    int field;  // from 1
    const char* column;
};

// The NCDEX layouts; field 1 is not read, and the cash margins stand in fields 11 and 12 in both.
const std::vector<FieldColumn> kPreExpiryLayout = {
    {2, "INSTRUMENT_TYPE"}, {3, "SYMBOL"},      {4, "EXPIRYDATE"},   {5, "INITMARGIN"},
    {6, "EXPMARGIN"},       {7, "PREEXP"},      {8, "TOTMARGIN"},    {9, "ADDMARGL"},
    {10, "ADDMARGS"},       {11, "CASHMGNLNG"}, {12, "CASHMGNSHORT"}};
const std::vector<FieldColumn> kPlainLayout = {
    {2, "INSTRUMENT_TYPE"}, {3, "SYMBOL"},       {4, "EXPIRYDATE"}, {5, "INITMARGIN"},
    {6, "EXPMARGIN"},       {7, "TOTMARGIN"},    {8, "ADDMARGL"},   {9, "ADDMARGS"},
    {11, "CASHMGNLNG"},     {12, "CASHMGNSHORT"}};
constexpr int kNcdexFields = 12;
// The sheet's columns read, from 1.
constexpr int kMcxColumns = 13;

// Expiry texts of the NCDEX file, as the database took a date text without a mask. ISO text
// comes last: its mask would read "05-02-10" as 10 February 2005.
const QStringList kNcdexDateMasks = {QStringLiteral("DD-MON-RR"), QStringLiteral("DD-MM-RR"),
                                     QStringLiteral("YYYY-MM-DD")};
// Month/day/year cells of the MCX sheet; a date cell comes as ISO text, or as DD-MON-YYYY in a
// column that mixes dates with text.
const QStringList kMcxDateMasks = {QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY-MM-DD"),
                                   QStringLiteral("YYYY-MM-DD HH24:MI:SS"),
                                   QStringLiteral("DD-MON-YYYY")};

ColumnInfo columnOf(const QMap<QString, ColumnInfo>& columns, const QString& name) {
    const auto it = columns.find(name);
    if (it == columns.end())
        throw DbError(QStringLiteral("SYSADM.DLYMGN has no column %1").arg(name));
    return *it;
}

}  // namespace

std::optional<QDate> NcdexMarginFileDate(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QString digits = name.mid(7, 8);
    if (digits.size() != 8) return std::nullopt;
    for (const QChar c : digits)
        if (!c.isDigit()) return std::nullopt;
    const QDate date(digits.mid(4, 4).toInt(), digits.mid(2, 2).toInt(), digits.mid(0, 2).toInt());
    if (!date.isValid() || date.year() < kFirstDateYear || date.year() > kLastDateYear)
        return std::nullopt;
    return date;
}

void DeleteDailyMargin(Database& db) {
    db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.DLYMGN"));
}

int ImportNcdexDailyMargin(Database& db, const QString& path, bool preExpiry,
                           const RowProgress& progress) {
    const QStringList lines = ReadTextFileLines(path);
    if (lines.isEmpty()) throw ImportFileError(path, 0, QStringLiteral("the file is empty"));

    const QMap<QString, ColumnInfo> columns = TableColumns(db, QStringLiteral("DLYMGN"));
    const std::vector<FieldColumn>& layout = preExpiry ? kPreExpiryLayout : kPlainLayout;
    QStringList names = {QStringLiteral("MDATE")};
    for (const FieldColumn& f : layout) names << QLatin1String(f.column);
    const QString insert =
        QStringLiteral("INSERT INTO SYSADM.DLYMGN(%1) VALUES(%2)")
            .arg(names.join(','), QStringList(names.size(), QStringLiteral("?")).join(','));
    // An empty line ends the file: one before any record leaves nothing to replace the rows with.
    if (lines.size() == 1)
        throw ImportFileError(path, 0, QStringLiteral("the file holds its header line alone"));
    if (lines[1].isEmpty())
        throw ImportFileError(path, 2,
                              QStringLiteral("the line is empty: the file ends before its first "
                                             "record"));
    const std::optional<QDate> fileDate = NcdexMarginFileDate(path);

    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM SYSADM.DLYMGN WHERE EXCHANGE='NCDEX' "));
    int count = 0;
    for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        AtLine(path, i + 1, [&] {
            if (!fileDate)
                throw std::invalid_argument(
                    "characters 8 to 15 of the file name are not a date (ddmmyyyy)");
            const FieldLine line(path, i + 1, lines[i].split(QLatin1Char(',')));
            line.requireFields(kNcdexFields);
            RefuseNumbersPast(line, kNcdexFields);
            QVariantList values = {isoDateText(*fileDate)};
            for (const FieldColumn& f : layout) {
                // The symbol is what the row is found by.
                if (qstrcmp(f.column, "SYMBOL") == 0)
                    line.key(f.field - 1, QLatin1String(f.column));
                values << ColumnValue(line, f.field - 1, columnOf(columns, QLatin1String(f.column)),
                                      kNcdexDateMasks);
            }
            db.exec(insert, values);
        });
        ++count;
        if (progress) progress(count);
    }
    CopyExposurePercentages(db);
    transaction.commit();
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
    const QMap<QString, ColumnInfo> columns = TableColumns(db, QStringLiteral("DLYMGN"));

    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM SYSADM.DLYMGN WHERE EXCHANGE='MCX' "));
    int count = 0;
    for (int r = 0; r < rows.size(); ++r) {
        // Row 1 of the sheet holds the titles. A row ends at its last cell that holds
        // something: the cells after it are empty.
        AtLine(
            path, r + 2,
            [&] {
                QVariantList cells = rows.at(r);
                while (cells.size() < kMcxColumns) cells.append(QVariant());
                const FieldLine line(path, r + 2, cells, QStringLiteral("row"));
                auto cell = [&](int column, const char* name, const QStringList& masks = {}) {
                    return ColumnValue(line, column - 1, columnOf(columns, QLatin1String(name)),
                                       masks);
                };
                // The margin date and the symbol are what the row is found by: never stored empty.
                const QVariant mdate = cell(2, "MDATE", kMcxDateMasks);
                if (mdate.isNull())
                    line.refuseField(1, QStringLiteral("MDATE"), QStringLiteral("is empty"));
                line.key(3, QStringLiteral("SYMBOL"));
                db.exec(QStringLiteral(
                            "INSERT INTO SYSADM.DLYMGN(MDATE,INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,"
                            "INITMARGIN,EXPMARGIN,PREEXP,TOTMARGIN,ADDMARGL,ADDMARGS,CASHMGNLNG,"
                            "CASHMGNSHORT,EXCHANGE,DLYMARGIN,TENMGN) "
                            "VALUES(?,'FUTCOM',?,?,?,0,0,?,?,?,?,?,'MCX',?,?)"),
                        {mdate, cell(4, "SYMBOL"), cell(5, "EXPIRYDATE", kMcxDateMasks),
                         cell(6, "INITMARGIN"), cell(8, "TOTMARGIN"), cell(9, "ADDMARGL"),
                         cell(10, "ADDMARGS"), cell(11, "CASHMGNLNG"), cell(12, "CASHMGNSHORT"),
                         cell(13, "DLYMARGIN"), cell(7, "TENMGN")});
            },
            QStringLiteral("row"));
        ++count;
        if (progress) progress(count);
    }
    transaction.commit();
    return count;
}

void CopyExposurePercentages(Database& db) {
    struct Pair {
        QVariant symbol;
        QVariant percentage;
        bool fromMcx;
    };
    std::vector<Pair> pairs;
    {
        // Within a symbol the MCX pairs come first, so that the exchange's own figure is the
        // one read last.
        QSqlQuery q = db.query(QStringLiteral(
            " SELECT DISTINCT SYMBOL,EXPMARGIN,CASE WHEN EXCHANGE='MCX' THEN 1 ELSE 0 END "
            "FROM SYSADM.DLYMGN "
            " WHERE MDATE=(SELECT MAX(MDATE) FROM SYSADM.DLYMGN) ORDER BY SYMBOL, 3 DESC, 2 "));
        while (q.next()) pairs.push_back({q.value(0), q.value(1), q.value(2).toInt() == 1});
    }
    const ColumnInfo percentColumn =
        TableColumns(db, QStringLiteral("COMTMPER")).value(QStringLiteral("MTMVALPER"));
    for (const Pair& p : pairs) {
        // Without a symbol there is no instrument to set, and without a percentage nothing to
        // set it to.
        if (p.symbol.isNull() || p.percentage.isNull()) continue;
        const QVariant percentage = ColumnNumber(percentColumn, p.percentage.toDouble());
        db.exec(QStringLiteral(" INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER) SELECT ?,? "
                               "FROM DUAL "
                               " WHERE NOT EXISTS(SELECT INSTRUMENT FROM SYSADM.COMTMPER WHERE "
                               "INSTRUMENT=?)"),
                {p.symbol, percentage, p.symbol});
        const bool mcxZero = p.fromMcx && p.percentage.toDouble() == 0;
        db.exec(QStringLiteral("UPDATE SYSADM.COMTMPER SET MTMVALPER=? WHERE INSTRUMENT=?") +
                    (mcxZero ? QStringLiteral(" AND NVL(MTMVALPER,0)=0") : QString()),
                {percentage, p.symbol});
    }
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
