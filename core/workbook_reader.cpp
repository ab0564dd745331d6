/*
 * Reads one sheet of an .xls or .xlsx workbook into a WorkbookTable. formatOf picks the reader
 * from the file's first bytes. .xls goes through freexl in XlsFile; .xlsx goes through libzip and
 * XML parsing of the relationships, workbook, shared-strings, styles and sheet parts. Both readers
 * fill a sparse RawSheet, and toTable turns it into headings from the first row plus dense data
 * rows, making mixed-kind columns text. Every error is thrown as a WorkbookError through fail,
 * naming the file.
 */
#include "workbook_reader.h"

#include <freexl.h>
#include <zip.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>

#include "db_helpers.h"
#include "oracle_values.h"
#include "xml_input.h"

namespace tv {

WorkbookError::WorkbookError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QVariant WorkbookTable::value(int row, int column) const {
    // Positions outside the table give a null QVariant, never an error.
    if (row < 0 || row >= rows.size()) return {};
    const QVariantList& cells = rows.at(row);
    if (column < 0 || column >= cells.size()) return {};
    return cells.at(column);
}

QString WorkbookTable::text(int row, int column) const {
    return WorkbookCellText(value(row, column));
}

int WorkbookTable::column(const QString& heading) const {
    // The first heading equal to heading ignoring case wins; -1 when none matches.
    for (int i = 0; i < headings.size(); ++i)
        if (headings.at(i).compare(heading, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString WorkbookCellText(const QVariant& cell) {
    // A null cell gives an empty string.
    if (cell.isNull()) return {};
    switch (cell.typeId()) {
        case QMetaType::Double: {
            const double v = cell.toDouble();
            // Whole values below 1e15 print without decimals, so 42.0 becomes "42". The bound
            // keeps the qint64 cast exact. Others print with 15 significant digits, so 0.1 gives
            // "0.1".
            if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
                return QString::number(static_cast<qint64>(v));
            return QString::number(v, 'g', 15);
        }
        case QMetaType::QDate:
            return formatDateMask(QDateTime(cell.toDate(), QTime(0, 0)),
                                  QStringLiteral("DD-MON-YYYY"));
        case QMetaType::QDateTime:
            return formatDateMask(cell.toDateTime(), QStringLiteral("DD-MON-YYYY HH24:MI:SS"));
        case QMetaType::Bool:
            return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        default:
            return cell.toString();
    }
}

namespace {

[[noreturn]] void fail(const QString& path, const QString& why) {
    // Every message takes the form "Workbook <path>: <why>".
    throw WorkbookError(QStringLiteral("Workbook %1: %2").arg(path, why));
}

// A worksheet's own limits, and the most cells the table of a sheet may hold: a sheet whose used
// range (from A1 to its last row and column holding a value) is larger is refused, as no
// exchange or terminal sheet comes near it.
constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;
// The cell budget compares height × width of the used range: 1000 rows by 5001 columns is
// 5,001,000 and is refused.
constexpr qint64 kMaxTableCells = 5'000'000;

// The sheet as stored: the cells that hold a value, by row and column (both from 0), the
// heading row first. Only cells that exist take room, wherever their address points.
struct RawSheet {
    QString name;
    QMap<int, QMap<int, QVariant>> rows;
};

void setCell(RawSheet& sheet, int row, int column, const QVariant& value) {
    // Only valued cells are stored, so every inner row map holds at least one cell, which
    // toTable's lastKey() relies on. A later value at the same address overwrites the earlier one.
    if (row < 0 || column < 0 || value.isNull()) return;
    sheet.rows[row][column] = value;
}

QString cellAddress(int row, int column) {
    QString letters;
    // Bijective base 26: column 0 gives "A", 25 gives "Z", and 26 runs c=27 to 'A', then c=1 to
    // 'A', giving "AA". Row 0, column 0 is "A1".
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// An Excel serial day number as a date (with its time of day when it has one).
QVariant serialToDate(double serial, bool date1904) {
    double days = std::floor(serial);
    // The fraction of a day is rounded to whole seconds. A fraction that rounds to a full day
    // (86400) moves to the next day at second 0.
    int seconds = static_cast<int>(std::lround((serial - days) * 86400.0));
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else
        // Serial 60 is the 29 February 1900 that never was; the days before it count from the
        // last day of 1899.
        base = serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = base.addDays(static_cast<qint64>(days));
    // A whole-day serial gives a QDate, and one with a time gives a QDateTime.
    if (seconds == 0) return date;
    return QDateTime(date, QTime(0, 0).addSecs(seconds));
}

// ---- .xlsx ---------------------------------------------------------------------------------

class ZipArchive {
  public:
    explicit ZipArchive(const QString& path) : path_(path) {
        int error = 0;
        // The archive is opened read-only, and a failure throws, so archive_ is non-null in every
        // constructed object. zip_discard closes it without writing.
        archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!archive_) fail(path, QStringLiteral("the file is no readable .xlsx workbook"));
    }
    ~ZipArchive() {
        if (archive_) zip_discard(archive_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& name) const {
        // Part names are looked up ignoring case.
        return zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    QByteArray read(const QString& name) const {
        const zip_int64_t index =
            zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0) fail(path_, QStringLiteral("part %1 is missing").arg(name));
        zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
        if (!file) fail(path_, QStringLiteral("part %1 cannot be read").arg(name));
        QByteArray data;
        char buffer[65536];
        zip_int64_t n = 0;
        // The part is read whole in 64 KiB chunks. A negative n after the loop is a read error; it
        // is raised after the file is closed.
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(n));
        zip_fclose(file);
        if (n < 0) fail(path_, QStringLiteral("part %1 is damaged").arg(name));
        return data;
    }

  private:
    QString path_;
    zip_t* archive_ = nullptr;
};

QString attribute(const QXmlStreamReader& xml, QStringView localName) {
    // Matches the attribute's local name whatever its namespace prefix, so "id" also finds r:id. A
    // missing attribute gives an empty string.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName) return a.value().toString();
    return {};
}

void checkXml(const XmlInput& xml, const QString& path, const QString& part) {
    // Called after a parse loop, because a reader that hits an error reaches atEnd and the loop
    // stops early.
    if (xml.hasError())
        fail(path, QStringLiteral("part %1 is damaged (line %2: %3)")
                       .arg(part)
                       .arg(xml.lineNumber())
                       .arg(xml.errorString()));
}

struct XlsxSheetRef {
    QString name;
    QString part;
};

struct XlsxBook {
    QList<XlsxSheetRef> sheets;
    bool date1904 = false;
};

QString resolvePart(const QString& target) {
    // A leading "/" makes the target relative to the archive root. Otherwise the target is
    // relative to "xl/", so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    if (target.startsWith('/')) return target.mid(1);
    QString part = QStringLiteral("xl/") + target;
    // "xl/../x" -> "x"
    static const QRegularExpression up(QStringLiteral("[^/]+/\\.\\./"));
    while (part.contains(up)) part.replace(up, QString());
    return part;
}

XlsxBook readXlsxBook(const ZipArchive& zip, const QString& path) {
    XlsxBook book;
    // Relationship Id to Target, used to find each sheet's part.
    QHash<QString, QString> targets;
    {
        const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
        XmlInput xml(zip.read(part));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(attribute(xml, u"Id"), attribute(xml, u"Target"));
        }
        checkXml(xml, path, part);
    }
    const QString part = QStringLiteral("xl/workbook.xml");
    XmlInput xml(zip.read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QString v = attribute(xml, u"date1904");
            book.date1904 = v == QLatin1String("1") || v.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == QLatin1String("sheet")) {
            // A sheet whose relationship is unknown is skipped. The listed order is the workbook's
            // sheet order, which sheetIndex numbers.
            const QString target = targets.value(attribute(xml, u"id"));
            if (target.isEmpty()) continue;
            book.sheets.append({attribute(xml, u"name"), resolvePart(target)});
        }
    }
    checkXml(xml, path, part);
    return book;
}

// Each <si> is appended in document order, so list positions match the indexes that "s" cells
// store. The t texts of an item's runs are concatenated. The part is optional: without it the list
// is empty and any "s" cell fails.
QStringList readSharedStrings(const ZipArchive& zip, const QString& path) {
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.has(part)) return strings;
    XmlInput xml(zip.read(part));
    QString current;
    bool inItem = false;
    int phonetic = 0;  // inside <rPh>: reading aids, not the cell's text
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && inItem && phonetic == 0) {
                current += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("si")) {
                strings.append(current);
                inItem = false;
            } else if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            }
        }
    }
    checkXml(xml, path, part);
    return strings;
}

// A number format shows a date when it has day, month, year, hour or second elements outside
// quoted text, escapes and [colour] sections.
bool isDateFormatCode(QString code) {
    // Removes "..." literals, backslash escapes, _x padding and *x fills, so "0.00\"m\"" counts as
    // no date while "dd/mm/yyyy" does. "General" holds none of the letters.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*."));
    static const QRegularExpression bracket(QStringLiteral("\\[[^\\]]*\\]"));
    code.remove(quoted);
    code.remove(bracket);
    for (const QChar c : code) {
        const QChar l = c.toLower();
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
    }
    return false;
}

bool isBuiltInDateFormat(int id) {
    // Built-in format ids treated as dates; a custom numFmt with the same id overrides this in
    // readDateStyles.
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
           (id >= 50 && id <= 58);
}

// Which cell styles (index into cellXfs) show dates.
QList<bool> readDateStyles(const ZipArchive& zip, const QString& path) {
    // Entry i is true when the i-th xf inside cellXfs shows a date. Without styles.xml the list is
    // empty and no number is read as a date.
    QList<bool> dateStyles;
    const QString part = QStringLiteral("xl/styles.xml");
    if (!zip.has(part)) return dateStyles;
    XmlInput xml(zip.read(part));
    QHash<int, bool> customIsDate;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                customIsDate.insert(attribute(xml, u"numFmtId").toInt(),
                                    isDateFormatCode(attribute(xml, u"formatCode")));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attribute(xml, u"numFmtId").toInt();
                dateStyles.append(customIsDate.contains(id) ? customIsDate.value(id)
                                                            : isBuiltInDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(xml, path, part);
    return dateStyles;
}

// "BC12" -> column 54 (from 0), row 11 (from 0); false when it is no cell reference. A reference
// past the sheet's last column or row gives a position beyond the limits (never an overflow).
bool parseCellRef(const QString& ref, int& row, int& column) {
    int i = 0;
    int col = 0;
    // The column is capped at kSheetColumns + 1 while letters accumulate, so long letter runs
    // cannot overflow.
    while (i < ref.size() && ref.at(i).isLetter()) {
        const QChar c = ref.at(i).toUpper();
        // Letters outside A to Z, such as accented ones, make the reference invalid.
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
        col = std::min(col * 26 + (c.unicode() - 'A' + 1), kSheetColumns + 1);
        ++i;
    }
    // No letters ("12") or no digits ("B") is no reference, and digits followed by more text
    // ("A1B") fail toLongLong. row and column are left untouched on failure.
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const qlonglong r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1) return false;
    // A row past the limit becomes kSheetRows, which checkAddress refuses.
    row = static_cast<int>(std::min<qlonglong>(r, kSheetRows + 1)) - 1;
    column = col - 1;
    return true;
}

// Refuses a cell past the sheet's last row or column; `written` is the address as the file
// gives it.
void checkAddress(const QString& path, const QString& sheet, int row, int column,
                  const QString& written) {
    // written gives the refusal message the address exactly as the file wrote it.
    if (row >= kSheetRows || column >= kSheetColumns)
        fail(path, QStringLiteral("sheet %1 has a cell at %2, beyond the sheet's last cell "
                                  "XFD1048576")
                       .arg(sheet, CutField(written)));
}

QVariant isoCellDate(const QString& text) {
    // A date-time of 19 characters at midnight becomes a QDate. Otherwise a 10-character date is
    // tried, and text that is neither stays text.
    const auto dt = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (dt.isValid()) return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : QVariant(text);
}

RawSheet readXlsxSheet(const ZipArchive& zip, const QString& path, const XlsxSheetRef& ref,
                       bool date1904) {
    // Shared strings and date styles are read again for each sheet read.
    const QStringList strings = readSharedStrings(zip, path);
    const QList<bool> dateStyles = readDateStyles(zip, path);
    RawSheet sheet;
    sheet.name = ref.name;
    XmlInput xml(zip.read(ref.part));
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const qlonglong r = attribute(xml, u"r").toLongLong(&ok);
            // A missing or invalid r means the row after the previous one. row starts at -1, so
            // the first such row is 0.
            row = ok && r >= 1 ? static_cast<int>(std::min<qlonglong>(r, kSheetRows + 1)) - 1
                               : row + 1;
            column = -1;
            // Checking column 0 refuses a row beyond the last row before any of its cells are
            // read.
            checkAddress(path, ref.name, row, 0, QStringLiteral("row %1").arg(row + 1));
        } else if (xml.name() == QLatin1String("c")) {
            int r = row;
            // Defaults are the current row and the next column; parseCellRef keeps them when the
            // cell has no valid reference.
            int c = column + 1;
            parseCellRef(attribute(xml, u"r"), r, c);
            if (r != row) row = r;  // a cell outside a <row>, or a stray reference
            column = c;
            const QString written = attribute(xml, u"r");
            checkAddress(path, ref.name, row, column,
                         written.isEmpty() ? cellAddress(row, column) : written);
            const QString type = attribute(xml, u"t");
            // A cell without s gets style 0 through toInt.
            const int style = attribute(xml, u"s").toInt();
            QString raw;
            bool hasValue = false;
            // The cell's children: <v>, <f>, <is><t>..</t></is>.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    raw = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    QString text;
                    while (xml.readNextStartElement()) {
                        if (xml.name() == QLatin1String("t")) {
                            text += xml.readElementText();
                        } else if (xml.name() == QLatin1String("r")) {
                            while (xml.readNextStartElement()) {
                                if (xml.name() == QLatin1String("t"))
                                    text += xml.readElementText();
                                else
                                    xml.skipCurrentElement();
                            }
                        } else {
                            xml.skipCurrentElement();
                        }
                    }
                    raw = text;
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            // A cell with neither <v> nor <is> is skipped, but column has already advanced, so the
            // next unaddressed cell still lands one column further.
            if (!hasValue) continue;
            QVariant value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = raw.trimmed().toInt(&ok);
                // An index outside the shared strings fails the whole read.
                if (!ok || index < 0 || index >= strings.size())
                    fail(path, QStringLiteral("cell %1 of sheet %2 names no shared text")
                                   .arg(CutField(attribute(xml, u"r")), ref.name));
                value = strings.at(index);
            } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                value = raw;
            } else if (type == QLatin1String("b")) {
                value = raw.trimmed() == QLatin1String("1");
            } else if (type == QLatin1String("e")) {
                value = QVariant();  // #N/A, #DIV/0! and the like read as empty
            } else if (type == QLatin1String("d")) {
                value = isoCellDate(raw.trimmed());
            } else {
                bool ok = false;
                const double v = raw.trimmed().toDouble(&ok);
                if (!ok) {
                    value = raw;
                } else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style)) {
                    value = serialToDate(v, date1904);
                } else {
                    value = v;
                }
            }
            setCell(sheet, row, column, value);
        }
    }
    checkXml(xml, path, ref.part);
    return sheet;
}

// ---- .xls ----------------------------------------------------------------------------------

class XlsFile {
  public:
    explicit XlsFile(const QString& path) : path_(path) {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (rc != FREEXL_OK) {
            // The handle is cleared before throwing, so nothing uses a handle from a failed open.
            handle_ = nullptr;
            fail(path, QStringLiteral("the file is no readable .xls workbook (error %1)").arg(rc));
        }
    }
    ~XlsFile() {
        if (handle_) freexl_close(handle_);
    }
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    QStringList sheetNames() const {
        unsigned int count = 0;
        // Sheet names are fetched by index 0..count-1; a null name becomes an empty string.
        check(freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count), "its sheets");
        QStringList names;
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            check(freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name),
                  "a sheet name");
            names.append(QString::fromUtf8(name ? name : ""));
        }
        return names;
    }

    RawSheet read(int index, const QString& name) const {
        RawSheet sheet;
        sheet.name = name;
        // The sheet must be selected before its dimensions and cells are asked for.
        check(freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)),
              "sheet " + name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        check(freexl_worksheet_dimensions(handle_, &rows, &columns), "sheet " + name);
        // Walks every cell inside the reported dimensions and stores only those that give a value.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                check(freexl_get_cell_value(handle_, r, c, &cell),
                      QStringLiteral("a cell of sheet %1").arg(name));
                QVariant value;
                switch (cell.type) {
                    case FREEXL_CELL_INT:
                        // Integers become doubles, so kindOf sees them as numbers like other
                        // numeric cells.
                        value = static_cast<double>(cell.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        value = cell.value.double_value;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        value = QString::fromUtf8(cell.value.text_value);
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                        value = isoCellDate(QString::fromUtf8(cell.value.text_value));
                        break;
                    case FREEXL_CELL_TIME: {
                        const QTime t =
                            QTime::fromString(QString::fromUtf8(cell.value.text_value), "HH:mm:ss");
                        // A time becomes a fraction of a day: "12:00:00" gives 43200000 / 86400000
                        // = 0.5. Text that does not parse as a time is kept as text.
                        value = t.isValid() ? QVariant(t.msecsSinceStartOfDay() / 86400000.0)
                                            : QVariant(QString::fromUtf8(cell.value.text_value));
                        break;
                    }
                    default:
                        // Other cell types give no value and are not stored.
                        break;
                }
                if (!value.isNull()) setCell(sheet, static_cast<int>(r), c, value);
            }
        }
        return sheet;
    }

  private:
    void check(int rc, const QString& what) const {
        // Turns any non-OK freexl code into a fail that names what was being read and the code.
        if (rc != FREEXL_OK)
            fail(path_, QStringLiteral("%1 cannot be read (error %2)").arg(what).arg(rc));
    }

    QString path_;
    const void* handle_ = nullptr;
};

// ---- both ----------------------------------------------------------------------------------

enum class Format { Xls, Xlsx };

Format formatOf(const QString& path) {
    QFile file(path);
    // The path must name an existing regular file, or the read fails before opening.
    if (!QFileInfo(path).isFile()) fail(path, QStringLiteral("the file does not exist"));
    if (!file.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("the file cannot be opened"));
    const QByteArray head = file.read(8);
    // Only the first eight bytes decide: a ZIP local-header start means .xlsx, the exact
    // eight-byte .xls signature means .xls, and anything else fails.
    if (head.startsWith("PK\x03\x04")) return Format::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Format::Xls;
    fail(path, QStringLiteral("the file is not an Excel workbook"));
}

int sheetIndex(const QStringList& names, const QString& sheet, const QString& path) {
    if (names.isEmpty()) fail(path, QStringLiteral("the workbook has no sheet"));
    // An empty sheet name picks the first sheet.
    if (sheet.isEmpty()) return 0;
    // A sheet may be named as Jet lists it, with a closing "$".
    QString wanted = sheet;
    if (wanted.endsWith('$')) wanted.chop(1);
    // "Data$" and "data" both match a sheet named "Data"; the error quotes the name as given.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0) return i;
    fail(path, QStringLiteral("there is no sheet named %1").arg(sheet));
}

enum class Kind { Number, Text, Date, Logical };

// Strings and any other type count as text.
Kind kindOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
            return Kind::Number;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return Kind::Date;
        case QMetaType::Bool:
            return Kind::Logical;
        default:
            return Kind::Text;
    }
}

WorkbookTable toTable(const RawSheet& raw, const QString& path) {
    WorkbookTable table;
    table.sheetName = raw.name;
    // The used range: only cells holding a value count; rows and columns after the last of them
    // are the sheet's formatting, not data.
    const int height = raw.rows.isEmpty() ? 0 : raw.rows.lastKey() + 1;
    int width = 0;
    for (const QMap<int, QVariant>& cells : raw.rows) width = std::max(width, cells.lastKey() + 1);
    // The product is taken in qint64, because the sheet limits multiplied can exceed int.
    if (qint64(height) * width > kMaxTableCells)
        fail(path, QStringLiteral("sheet %1 uses the cells A1:%2, more than %3 cells; such a sheet "
                                  "is not read")
                       .arg(raw.name, cellAddress(height - 1, width - 1))
                       .arg(kMaxTableCells));

    // Stored row 0 gives the headings; a blank one is named by its 1-based column, so a blank
    // third heading becomes "F3".
    const QMap<int, QVariant> heads = raw.rows.value(0);
    for (int c = 0; c < width; ++c) {
        const QString head = WorkbookCellText(heads.value(c));
        table.headings.append(head.trimmed().isEmpty() ? QStringLiteral("F%1").arg(c + 1) : head);
    }
    // Data rows shift up by one: table row 0 is sheet row 1. Rows without stored cells become
    // all-null rows of the full width.
    for (int r = 1; r < height; ++r) {
        QVariantList cells(width);
        const auto row = raw.rows.constFind(r);
        if (row != raw.rows.cend())
            for (auto cell = row->cbegin(); cell != row->cend(); ++cell) cells[cell.key()] = *cell;
        table.rows.append(cells);
    }
    // A column whose non-null cells hold two or more kinds is made all text. For example, 42.0 and
    // "abc" become "42" and "abc", while nulls stay null.
    for (int c = 0; c < width; ++c) {
        QSet<int> kinds;
        for (const QVariantList& row : table.rows)
            if (!row.at(c).isNull()) kinds.insert(static_cast<int>(kindOf(row.at(c))));
        if (kinds.size() < 2) continue;
        for (QVariantList& row : table.rows)
            if (!row.at(c).isNull()) row[c] = WorkbookCellText(row.at(c));
    }
    return table;
}

}  // namespace

QStringList WorkbookSheetNames(const QString& path) {
    // Lists the sheet names in workbook order for either format.
    if (formatOf(path) == Format::Xls) return XlsFile(path).sheetNames();
    ZipArchive zip(path);
    QStringList names;
    for (const XlsxSheetRef& s : readXlsxBook(zip, path).sheets) names.append(s.name);
    return names;
}

WorkbookTable ReadWorkbookTable(const QString& path, const QString& sheet) {
    // The sheet is chosen with sheetIndex against the names in workbook order, then read with the
    // reader of its format.
    if (formatOf(path) == Format::Xls) {
        XlsFile file(path);
        const QStringList names = file.sheetNames();
        const int index = sheetIndex(names, sheet, path);
        return toTable(file.read(index, names.at(index)), path);
    }
    ZipArchive zip(path);
    const XlsxBook book = readXlsxBook(zip, path);
    QStringList names;
    for (const XlsxSheetRef& s : book.sheets) names.append(s.name);
    const int index = sheetIndex(names, sheet, path);
    return toTable(readXlsxSheet(zip, path, book.sheets.at(index), book.date1904), path);
}

}  // namespace tv
