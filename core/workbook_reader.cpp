#include "workbook_reader.h"

#include <freexl.h>
#include <zip.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace tv {

namespace {

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw std::runtime_error(QStringLiteral("%1: %2").arg(path, why).toStdString());
}

QString numberCell(double value) {
    return QString::number(value, 'g', 15);
}

// Rows as read: trailing empty cells and trailing empty rows are left off.
void tidy(QList<QStringList>& rows) {
    for (QStringList& row : rows)
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
}

WorkbookSheet split(QString name, QList<QStringList> rows) {
    tidy(rows);
    WorkbookSheet sheet;
    sheet.name = std::move(name);
    if (!rows.isEmpty()) sheet.titles = rows.takeFirst();
    sheet.rows = std::move(rows);
    return sheet;
}

// ---- .xlsx: a zip of XML parts ----

class ZipArchive {
  public:
    explicit ZipArchive(const QString& path) : path_(path) {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!zip_) fail(path, QStringLiteral("not a workbook that can be read"));
    }
    ~ZipArchive() {
        if (zip_) zip_discard(zip_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& name) const {
        return zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    QByteArray read(const QString& name) const {
        const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0) fail(path_, QStringLiteral("the workbook has no part %1").arg(name));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
            fail(path_, QStringLiteral("the part %1 cannot be read").arg(name));
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
        if (!file) fail(path_, QStringLiteral("the part %1 cannot be read").arg(name));
        QByteArray data;
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(n));
        if (n < 0) fail(path_, QStringLiteral("the part %1 cannot be read").arg(name));
        return data;
    }

  private:
    QString path_;
    zip_t* zip_ = nullptr;
};

// The text of an element and everything inside it, phonetic runs left out.
QString elementText(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("rPh")) phonetic = depth;
        } else if (xml.isEndElement()) {
            if (phonetic == depth) phonetic = 0;
            --depth;
        } else if (xml.isCharacters() && phonetic == 0) {
            text += xml.text();
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray& data) {
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) strings << elementText(xml);
    }
    return strings;
}

bool isBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A number format shows a date or time when it has date or time parts outside quoted text,
// escapes and bracketed sections (colours, conditions).
bool isDateFormatCode(const QString& code) {
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == QLatin1Char('"')) quoted = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            ++bracket;
        else if (c == QLatin1Char(']'))
            bracket = std::max(0, bracket - 1);
        else if (bracket == 0 && QStringLiteral("dmyhsDMYHS").contains(c))
            return true;
    }
    return false;
}

// For each cell style (the s attribute of a cell), whether it shows a date.
QList<bool> dateStyles(const QByteArray& data) {
    QHash<int, bool> customDate;
    QList<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                customDate.insert(
                    attrs.value(QLatin1String("numFmtId")).toInt(),
                    isDateFormatCode(attrs.value(QLatin1String("formatCode")).toString()));
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attrs.value(QLatin1String("numFmtId")).toInt();
                styles << (customDate.contains(id) ? customDate.value(id)
                                                   : isBuiltInDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

QString serialDateText(double serial, bool base1904) {
    const QDateTime base(base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0));
    const qint64 seconds = std::llround(serial * 86400.0);
    const QDateTime value = base.addSecs(seconds);
    if (value.time() == QTime(0, 0)) return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "BC12" -> column 55 (from 0), or -1.
int columnOfReference(QStringView ref) {
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        if (c.isLetter()) {
            column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
            ++letters;
        } else {
            break;
        }
    }
    return letters ? column - 1 : -1;
}

// The first sheet's part, through the workbook's relationships.
QString firstSheetPart(const ZipArchive& zip, const QString& path, QString& sheetName,
                       bool& base1904) {
    QString relationId;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString v = xml.attributes().value(QLatin1String("date1904")).toString();
                base1904 = v == QLatin1String("1") ||
                           v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (xml.name() == QLatin1String("sheet") && relationId.isEmpty()) {
                sheetName = xml.attributes().value(QLatin1String("name")).toString();
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id")) relationId = a.value().toString();
            }
        }
    }
    if (relationId.isEmpty()) fail(path, QStringLiteral("the workbook has no sheet"));
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
            xml.attributes().value(QLatin1String("Id")) == relationId) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    fail(path, QStringLiteral("the workbook's first sheet cannot be found"));
}

WorkbookSheet readXlsx(const QString& path) {
    ZipArchive zip(path);
    QString sheetName;
    bool base1904 = false;
    const QString part = firstSheetPart(zip, path, sheetName, base1904);
    const QStringList strings =
        zip.has(QStringLiteral("xl/sharedStrings.xml"))
            ? sharedStrings(zip.read(QStringLiteral("xl/sharedStrings.xml")))
            : QStringList();
    const QList<bool> dates = zip.has(QStringLiteral("xl/styles.xml"))
                                  ? dateStyles(zip.read(QStringLiteral("xl/styles.xml")))
                                  : QList<bool>();

    QList<QStringList> rows;
    QXmlStreamReader xml(zip.read(part));
    int rowIndex = -1;
    int columnIndex = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            columnIndex = -1;
            while (rows.size() <= rowIndex) rows.append(QStringList());
        } else if (xml.name() == QLatin1String("c") && rowIndex >= 0) {
            const auto attrs = xml.attributes();
            const int c = columnOfReference(attrs.value(QLatin1String("r")));
            columnIndex = c >= 0 ? c : columnIndex + 1;
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString value, inlineText;
            bool hasInline = false;
            // The cell's value and inline text.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                    inlineText = elementText(xml);
                    hasInline = true;
                }
            }
            QString text;
            if (type == QLatin1String("s")) {
                text = strings.value(value.toInt());
            } else if (type == QLatin1String("inlineStr")) {
                text = hasInline ? inlineText : value;
            } else if (type == QLatin1String("str") || type == QLatin1String("d")) {
                text = value;
            } else if (type == QLatin1String("b")) {
                text = value.isEmpty()               ? QString()
                       : value == QLatin1String("0") ? QStringLiteral("FALSE")
                                                     : QStringLiteral("TRUE");
            } else if (type == QLatin1String("e")) {
                text.clear();
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                text = !ok                  ? value
                       : dates.value(style) ? serialDateText(number, base1904)
                                            : numberCell(number);
            }
            QStringList& row = rows[rowIndex];
            while (row.size() <= columnIndex) row.append(QString());
            row[columnIndex] = text;
        }
    }
    if (xml.hasError())
        fail(path, QStringLiteral("the sheet cannot be read (%1)").arg(xml.errorString()));
    return split(sheetName, std::move(rows));
}

// ---- .xls: through freexl ----

WorkbookSheet readXls(const QString& path) {
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        fail(path, QStringLiteral("not a workbook that can be read"));
    }
    std::unique_ptr<const void, int (*)(const void*)> closer(handle, &freexl_close);
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        fail(path, QStringLiteral("the workbook has no sheet"));
    const char* name = nullptr;
    QString sheetName;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        sheetName = QString::fromUtf8(name);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        fail(path, QStringLiteral("the sheet cannot be read"));

    QList<QStringList> rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            QString text;
            if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
                switch (cell.type) {
                    case FREEXL_CELL_INT:
                        text = QString::number(cell.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = numberCell(cell.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        text = QString::fromUtf8(cell.value.text_value);
                        break;
                    default:
                        break;
                }
            }
            row << text;
        }
        rows << row;
    }
    return split(sheetName, std::move(rows));
}

}  // namespace

WorkbookSheet ReadWorkbookFirstSheet(const QString& path) {
    if (!QFileInfo(path).isFile()) fail(path, QStringLiteral("the file does not exist"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("the file cannot be read"));
    // The format by its first bytes: a zip for .xlsx, a compound document for .xls.
    const QByteArray magic = file.read(4);
    file.close();
    if (magic.startsWith("PK")) return readXlsx(path);
    if (magic == QByteArray::fromHex("D0CF11E0")) return readXls(path);
    fail(path, QStringLiteral("not a workbook (.xls or .xlsx)"));
}

QList<QStringList> ReadFirstSheet(const QString& path) {
    return ReadWorkbookFirstSheet(path).rows;
}

}  // namespace tv
