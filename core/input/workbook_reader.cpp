#include "workbook_reader.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "checked_program.h"
#include "db_helpers.h"
#include "input_file.h"
#include "oracle_values.h"
#include "xls_reply.h"
#include "xml_input.h"

namespace tv {

WorkbookError::WorkbookError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QVariant WorkbookTable::value(int row, int column) const {
    if (row < 0 || row >= rows.size()) return {};
    const QVariantList& cells = rows.at(row);
    if (column < 0 || column >= cells.size()) return {};
    return cells.at(column);
}

QString WorkbookTable::text(int row, int column) const {
    return WorkbookCellText(value(row, column));
}

int WorkbookTable::column(const QString& heading) const {
    for (int i = 0; i < headings.size(); ++i)
        if (headings.at(i).compare(heading, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool IsWorkbookErrorCell(const QVariant& cell) {
    return cell.metaType() == QMetaType::fromType<WorkbookErrorCell>();
}

QString WorkbookCellText(const QVariant& cell) {
    if (cell.isNull()) return {};
    if (IsWorkbookErrorCell(cell)) return cell.value<WorkbookErrorCell>().text;
    switch (cell.typeId()) {
        case QMetaType::Double: {
            const double v = cell.toDouble();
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

// The path once, first, so that a caller that names the file itself can leave it off.
[[noreturn]] void fail(const QString& path, const QString& why) {
    throw WorkbookError(QStringLiteral("%1: %2").arg(path, why));
}

// A worksheet's own limits.
constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

// "64 MB" for whole megabytes, else the bytes.
QString sizeText(qint64 bytes) {
    constexpr qint64 mb = 1024 * 1024;
    return bytes >= mb && bytes % mb == 0 ? QStringLiteral("%1 MB").arg(bytes / mb)
                                          : QStringLiteral("%1 bytes").arg(bytes);
}

// The sheet as stored: the cells that hold a value, by row and column (both from 0), the
// heading row first. Only cells that exist take room, wherever their address points.
struct RawSheet {
    QString name;
    QMap<int, QMap<int, QVariant>> rows;
};

void setCell(RawSheet& sheet, int row, int column, const QVariant& value) {
    if (row < 0 || column < 0 || value.isNull()) return;
    sheet.rows[row][column] = value;
}

QString cellAddress(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// An Excel serial day number as a date (with its time of day when it has one).
QVariant serialToDate(double serial, bool date1904) {
    // Past the last day a workbook can hold (31-12-9999) or before year 1 there is no date: the
    // cell stays the number it holds, which a date's reader refuses by its value (an invalid
    // date would read as an empty cell where the column is read as text). The bound also keeps
    // the conversion to whole days defined.
    if (!(serial > -693594.0 && serial < 2958466.0)) return serial;
    double days = std::floor(serial);
    // A time a fraction of a second short of midnight is still that day's.
    const int seconds =
        std::min(86399, static_cast<int>(std::lround((serial - days) * 86400.0)));
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else
        // Serial 60 is the 29 February 1900 that never was; the days before it count from the
        // last day of 1899.
        base = serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = base.addDays(static_cast<qint64>(days));
    if (seconds == 0) return date;
    return QDateTime(date, QTime(0, 0).addSecs(seconds));
}

// ---- .xlsx ---------------------------------------------------------------------------------

// A part of an .xlsx read as it is unpacked, a piece at a time, so that no part is held whole.
class ZipPart : public QIODevice {
  public:
    explicit ZipPart(zip_file_t* file) : file_(file) { open(QIODevice::ReadOnly); }
    ~ZipPart() override { zip_fclose(file_); }

    bool damaged() const { return damaged_; }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return ended_ && QIODevice::bytesAvailable() == 0; }

  protected:
    qint64 readData(char* data, qint64 size) override {
        if (ended_) return -1;
        if (size == 0) return 0;  // a probe, not the end
        const zip_int64_t n = zip_fread(file_, data, static_cast<zip_uint64_t>(size));
        if (n <= 0) {
            ended_ = true;
            damaged_ = n < 0;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    zip_file_t* file_;
    bool ended_ = false;
    bool damaged_ = false;
};

class ZipArchive {
  public:
    // The archive of the file open as `fd`, the one that was checked: its name is not opened
    // again.
    ZipArchive(const QString& path, int fd, const WorkbookLimits& limits)
        : path_(path), limits_(limits) {
        int error = 0;
        // libzip takes the descriptor it is given for its own.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own >= 0) archive_ = zip_fdopen(own, 0, &error);
        if (!archive_) {
            if (own >= 0) ::close(own);
            fail(path, QStringLiteral("the file is no readable .xlsx workbook"));
        }
    }
    ~ZipArchive() {
        if (archive_) zip_discard(archive_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const QString& path() const { return path_; }
    const WorkbookLimits& limits() const { return limits_; }

    bool has(const QString& name) const {
        return zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // The part, to be read as it is unpacked. It is first unpacked once without keeping it, to
    // refuse it quickly and in little memory when it expands past the limit: the size the archive
    // declares is checked first, then the bytes as they come, since a damaged or made-up archive
    // may declare less than it holds.
    std::unique_ptr<ZipPart> open(const QString& name) const {
        const zip_int64_t found =
            zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (found < 0) fail(path_, QStringLiteral("part %1 is missing").arg(name));
        const auto index = static_cast<zip_uint64_t>(found);
        const auto limit = static_cast<zip_uint64_t>(limits_.partBytes);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive_, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size > limit)
            tooLarge(name);
        {
            ZipPart part(openFile(index, name));
            char sink[65536];
            zip_uint64_t size = 0;
            qint64 n = 0;
            while ((n = part.read(sink, sizeof sink)) > 0)
                if ((size += static_cast<zip_uint64_t>(n)) > limit) tooLarge(name);
            if (part.damaged()) damaged(name);
        }
        return std::make_unique<ZipPart>(openFile(index, name));
    }

    [[noreturn]] void damaged(const QString& name) const {
        fail(path_, QStringLiteral("part %1 is damaged").arg(name));
    }

  private:
    zip_file_t* openFile(zip_uint64_t index, const QString& name) const {
        zip_file_t* file = zip_fopen_index(archive_, index, 0);
        if (!file) fail(path_, QStringLiteral("part %1 cannot be read").arg(name));
        return file;
    }

    [[noreturn]] void tooLarge(const QString& name) const {
        fail(path_, QStringLiteral("part %1 expands to more than %2; such a workbook is not read")
                        .arg(name, sizeText(limits_.partBytes)));
    }

    QString path_;
    WorkbookLimits limits_;
    zip_t* archive_ = nullptr;
};

// The XML reader of one part, reading it as it is unpacked.
class PartXml {
  public:
    PartXml(const ZipArchive& zip, const QString& part)
        : zip_(zip), name_(part), device_(zip.open(part)), xml(device_.get()) {}
    PartXml(const PartXml&) = delete;
    PartXml& operator=(const PartXml&) = delete;

    // After the last token: a part that cannot be unpacked or parsed to its end is damaged.
    void check() const {
        if (device_->damaged()) zip_.damaged(name_);
        if (xml.hasError())
            fail(zip_.path(), QStringLiteral("part %1 is damaged (line %2: %3)")
                                  .arg(name_)
                                  .arg(xml.lineNumber())
                                  .arg(xml.errorString()));
    }

  private:
    const ZipArchive& zip_;
    QString name_;
    std::unique_ptr<ZipPart> device_;

  public:
    // After the device: it reads from it.
    XmlInput xml;
};

QStringView attribute(const QXmlStreamAttributes& attributes, QStringView localName) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == localName) return a.value();
    return {};
}

QString attribute(const QXmlStreamReader& xml, QStringView localName) {
    return attribute(xml.attributes(), localName).toString();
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
    if (target.startsWith('/')) return target.mid(1);
    QString part = QStringLiteral("xl/") + target;
    // "xl/../x" -> "x"
    static const QRegularExpression up(QStringLiteral("[^/]+/\\.\\./"));
    while (part.contains(up)) part.replace(up, QString());
    return part;
}

XlsxBook readXlsxBook(const ZipArchive& zip) {
    XlsxBook book;
    QHash<QString, QString> targets;
    {
        const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
        PartXml reader(zip, part);
        XmlInput& xml = reader.xml;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(attribute(xml, u"Id"), attribute(xml, u"Target"));
        }
        reader.check();
    }
    const QString part = QStringLiteral("xl/workbook.xml");
    PartXml reader(zip, part);
    XmlInput& xml = reader.xml;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QString v = attribute(xml, u"date1904");
            book.date1904 = v == QLatin1String("1") || v.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == QLatin1String("sheet")) {
            const QString target = targets.value(attribute(xml, u"id"));
            if (target.isEmpty()) continue;
            book.sheets.append({attribute(xml, u"name"), resolvePart(target)});
        }
    }
    reader.check();
    return book;
}

// A workbook's text keeps a character XML cannot hold (a control character) as _xHHHH_, and a
// written "_xHHHH_" as _x005F_xHHHH_: read left to right, each escape gives its one character, so
// the cell's text is the one that was typed.
QString decodeEscapedText(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) return text;
    const auto hex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && hex(text[i + 2]) &&
            hex(text[i + 3]) && hex(text[i + 4]) && hex(text[i + 5]) && text[i + 6] == u'_') {
            out += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

QStringList readSharedStrings(const ZipArchive& zip) {
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.has(part)) return strings;
    const WorkbookLimits& limits = zip.limits();
    PartXml reader(zip, part);
    XmlInput& xml = reader.xml;
    QString current;
    qint64 characters = 0;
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
                const QString text = xml.readElementText();
                characters += text.size();
                if (characters > limits.sharedTextCharacters)
                    fail(zip.path(), QStringLiteral("part %1 holds more than %2 characters of "
                                                    "shared text; such a workbook is not read")
                                         .arg(part)
                                         .arg(limits.sharedTextCharacters));
                current += text;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("si")) {
                if (strings.size() >= limits.sharedTexts)
                    fail(zip.path(), QStringLiteral("part %1 holds more than %2 shared texts; "
                                                    "such a workbook is not read")
                                         .arg(part)
                                         .arg(limits.sharedTexts));
                strings.append(decodeEscapedText(current));
                inItem = false;
            } else if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            }
        }
    }
    reader.check();
    return strings;
}

// A number format shows a date when it has day, month, year, hour or second elements outside
// quoted text, escapes and [colour] sections.
bool isDateFormatCode(QString code) {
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
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
           (id >= 50 && id <= 58);
}

// Which cell styles (index into cellXfs) show dates.
QList<bool> readDateStyles(const ZipArchive& zip) {
    QList<bool> dateStyles;
    const QString part = QStringLiteral("xl/styles.xml");
    if (!zip.has(part)) return dateStyles;
    PartXml reader(zip, part);
    XmlInput& xml = reader.xml;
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
    reader.check();
    return dateStyles;
}

// "BC12" -> column 54 (from 0), row 11 (from 0); false when it is no cell reference. A reference
// past the sheet's last column or row gives a position beyond the limits (never an overflow).
bool parseCellRef(QStringView ref, int& row, int& column) {
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        const QChar c = ref.at(i).toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
        col = std::min(col * 26 + (c.unicode() - 'A' + 1), kSheetColumns + 1);
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const qlonglong r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1) return false;
    row = static_cast<int>(std::min<qlonglong>(r, kSheetRows + 1)) - 1;
    column = col - 1;
    return true;
}

// Refuses a cell past the sheet's last row or column; `written` is the address as the file
// gives it.
void checkAddress(const QString& path, const QString& sheet, int row, int column,
                  const QString& written) {
    if (row >= kSheetRows || column >= kSheetColumns)
        fail(path, QStringLiteral("sheet %1 has a cell at %2, beyond the sheet's last cell "
                                  "XFD1048576")
                       .arg(sheet, CutField(written)));
}

// Refuses the cell that makes a sheet's cells more than the limit.
void countCell(qint64& cells, const QString& path, const QString& sheet,
               const WorkbookLimits& limits) {
    if (++cells > limits.cells)
        fail(path, QStringLiteral("sheet %1 holds more than %2 cells; such a sheet is not read")
                       .arg(sheet)
                       .arg(limits.cells));
}

QVariant isoCellDate(const QString& text) {
    const auto dt = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (dt.isValid()) return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : QVariant(text);
}

RawSheet readXlsxSheet(const ZipArchive& zip, const XlsxSheetRef& ref, bool date1904) {
    const QString& path = zip.path();
    const QStringList strings = readSharedStrings(zip);
    const QList<bool> dateStyles = readDateStyles(zip);
    RawSheet sheet;
    sheet.name = ref.name;
    PartXml reader(zip, ref.part);
    XmlInput& xml = reader.xml;
    int row = -1;
    int column = -1;
    qint64 cells = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const qlonglong r = attribute(xml.attributes(), u"r").toLongLong(&ok);
            row = ok && r >= 1 ? static_cast<int>(std::min<qlonglong>(r, kSheetRows + 1)) - 1
                               : row + 1;
            column = -1;
            checkAddress(path, ref.name, row, 0, QStringLiteral("row %1").arg(row + 1));
        } else if (xml.name() == QLatin1String("c")) {
            countCell(cells, path, ref.name, zip.limits());
            // Kept for the cell's whole reading: the views below point into them.
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView written = attribute(attributes, u"r");
            int r = row;
            int c = column + 1;
            parseCellRef(written, r, c);
            if (r != row) row = r;  // a cell outside a <row>, or a stray reference
            column = c;
            checkAddress(path, ref.name, row, column,
                         written.isEmpty() ? cellAddress(row, column) : written.toString());
            const QStringView type = attribute(attributes, u"t");
            const int style = attribute(attributes, u"s").toInt();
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
            if (!hasValue) continue;
            QVariant value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = raw.trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    fail(path, QStringLiteral("cell %1 of sheet %2 names no shared text")
                                   .arg(cellAddress(row, column), ref.name));
                value = strings.at(index);
            } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                value = decodeEscapedText(raw);
            } else if (type == QLatin1String("b")) {
                value = raw.trimmed() == QLatin1String("1");
            } else if (type == QLatin1String("e")) {
                // #N/A, #DIV/0! and the like: a formula that failed, never an empty cell.
                value = QVariant::fromValue(WorkbookErrorCell{raw.trimmed()});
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
    reader.check();
    return sheet;
}

// ---- .xls ----------------------------------------------------------------------------------

// The longest the .xls reader may take: reading the largest sheet an .xls can hold takes a few
// seconds; a reader still busy long after that is caught in a damaged file.
constexpr int kXlsReaderSeconds = 30;

QString& xlsReaderGiven() {
    static QString program;
    return program;
}

// The reader installed with the program: beside it, or where an install puts the programs the
// operator does not start. Never a path fixed at build time, which a program moved elsewhere
// would still run.
QString xlsReaderProgram() {
    if (!xlsReaderGiven().isEmpty()) return xlsReaderGiven();
    if (!QCoreApplication::instance()) return {};
    const QString name = QString::fromLatin1(xls_reply::kProgram);
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const QString& place : {name, QStringLiteral("../libexec/teravolk/") + name,
                                 QStringLiteral("../lib/teravolk/") + name}) {
        const QFileInfo file(QDir::cleanPath(dir.filePath(place)));
        if (file.isFile() && file.isExecutable()) return file.filePath();
    }
    return {};
}

// One run of the .xls reader (see xls_reply.h): its reply is read as it comes, bounded, and
// whatever way the reader ends other than its reply's end makes the workbook damaged.
class XlsFile {
  public:
    // Reads the workbook open as `fd`, the file that was checked: the reader is given it as
    // /proc/self/fd/N (handed down to the reader alone), never its name again. The reader itself
    // is opened and checked as every program the operator's process runs, and that file is run.
    XlsFile(const QString& path, int fd, const WorkbookLimits& limits)
        : path_(path), limits_(limits), deadline_(kXlsReaderSeconds * 1000) {
        process_.setStandardErrorFile(QProcess::nullDevice());
        const QString program = xlsReaderProgram();
        if (program.isEmpty())
            fail(path, QStringLiteral("the .xls reader %1 is not installed beside the program")
                           .arg(QString::fromLatin1(xls_reply::kProgram)));
        QString why;
        reader_ = CheckedProgram::open(program, &why);
        if (!reader_) fail(path, QStringLiteral("the .xls reader cannot be started: %1").arg(why));
        reader_->runIn(process_);
        const auto keepReaderOpen = process_.childProcessModifier();
        process_.setChildProcessModifier([keepReaderOpen, fd] {
            keepReaderOpen();
            ::fcntl(fd, F_SETFD, 0);
        });
        process_.setArguments({QStringLiteral("/proc/self/fd/%1").arg(fd)});
        process_.start();
        if (!process_.waitForStarted(static_cast<int>(deadline_.remainingTime())))
            fail(path, QStringLiteral("the .xls reader %1 cannot be started").arg(program));
    }
    ~XlsFile() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    QStringList sheetNames() {
        QStringList names;
        for (;;) {
            const char tag = takeTag();
            if (tag == xls_reply::kSheetsEnd) return names;
            if (tag != xls_reply::kSheet) damaged();
            names.append(takeText());
        }
    }

    // After sheetNames(): the reader ends without reading a sheet.
    void close() {
        process_.closeWriteChannel();
        finished();
    }

    // After sheetNames(): the sheet at `index`.
    RawSheet read(int index, const QString& name) {
        sheet_ = name;
        RawSheet sheet;
        sheet.name = name;
        process_.write(QByteArray::number(index) + '\n');
        process_.closeWriteChannel();
        qint64 cells = 0;
        for (;;) {
            const char tag = takeTag();
            if (tag == xls_reply::kSheetEnd) break;
            if (tag != xls_reply::kCell) damaged();
            const quint32 row = takeNumber<quint32>();
            const quint16 column = takeNumber<quint16>();
            if (row >= xls_reply::kMaxRows || column >= xls_reply::kMaxColumns) damaged();
            countCell(cells, path_, name, limits_);
            setCell(sheet, static_cast<int>(row), column, takeValue());
        }
        finished();
        return sheet;
    }

  private:
    QVariant takeValue() {
        const char kind = takeByte();
        switch (kind) {
            case xls_reply::kInteger:
                return static_cast<double>(takeNumber<qint32>());
            case xls_reply::kNumber: {
                const quint64 bits = takeNumber<quint64>();
                double value = 0;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            case xls_reply::kText:
                return takeText();
            case xls_reply::kDate:
            case xls_reply::kDateTime:
                return isoCellDate(takeText());
            case xls_reply::kTime: {
                const QString text = takeText();
                const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
                return t.isValid() ? QVariant(t.msecsSinceStartOfDay() / 86400000.0)
                                   : QVariant(text);
            }
            default:
                damaged();
        }
    }

    char takeByte() {
        need(1);
        return reply_.at(at_++);
    }

    // A record's tag; the library's refusal, reported by the reader, ends the reading here.
    char takeTag() {
        const char tag = takeByte();
        if (tag == xls_reply::kFailure) refused();
        return tag;
    }

    template <class T>
    T takeNumber() {
        need(sizeof(T));
        const T value = qFromLittleEndian<T>(reply_.constData() + at_);
        at_ += sizeof(T);
        return value;
    }

    QString takeText() {
        const quint32 size = takeNumber<quint32>();
        need(size);
        const QString text = QString::fromUtf8(reply_.constData() + at_, size);
        at_ += size;
        return text;
    }

    // Waits until `size` more bytes of the reply have come.
    void need(qint64 size) {
        if (size > limits_.partBytes) tooLarge();
        while (reply_.size() - at_ < size) {
            if (at_ > 0) {
                reply_.remove(0, at_);
                at_ = 0;
            }
            if (process_.bytesAvailable() == 0 &&
                !process_.waitForReadyRead(static_cast<int>(deadline_.remainingTime()))) {
                if (process_.state() != QProcess::NotRunning) timedOut();
                // The reader ended before its reply did.
                if (process_.bytesAvailable() == 0) damaged();
            }
            const QByteArray more = process_.readAllStandardOutput();
            received_ += more.size();
            if (received_ > limits_.partBytes) tooLarge();
            reply_.append(more);
        }
    }

    // After the reply's end: the reader must end cleanly, or what it sent is not trusted.
    void finished() {
        process_.closeReadChannel(QProcess::StandardOutput);
        if (!process_.waitForFinished(static_cast<int>(deadline_.remainingTime())) &&
            process_.state() != QProcess::NotRunning)
            timedOut();
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) damaged();
    }

    // The library's own refusal of the file.
    [[noreturn]] void refused() {
        const qint32 error = takeNumber<qint32>();
        const char step = takeByte();
        const quint32 row = takeNumber<quint32>();
        const quint16 column = takeNumber<quint16>();
        QString what;
        switch (step) {
            case xls_reply::kOpening:
                fail(path_,
                     QStringLiteral("the file is no readable .xls workbook (error %1)").arg(error));
            case xls_reply::kSheetCount:
                what = QStringLiteral("its sheets");
                break;
            case xls_reply::kSheetName:
                what = QStringLiteral("a sheet name");
                break;
            case xls_reply::kSheetSelect:
                what = QStringLiteral("sheet %1").arg(sheet_);
                break;
            case xls_reply::kCellValue:
                what = QStringLiteral("cell %1 of sheet %2")
                           .arg(cellAddress(static_cast<int>(std::min(row, xls_reply::kMaxRows)),
                                            std::min<int>(column, xls_reply::kMaxColumns)),
                                sheet_);
                break;
            default:
                damaged();
        }
        fail(path_, QStringLiteral("%1 cannot be read (error %2)").arg(what).arg(error));
    }

    [[noreturn]] void damaged() {
        fail(path_, QStringLiteral("the workbook is damaged and cannot be read"));
    }
    [[noreturn]] void timedOut() {
        fail(path_, QStringLiteral("the workbook is damaged: it was not read in %1 seconds")
                        .arg(kXlsReaderSeconds));
    }
    [[noreturn]] void tooLarge() {
        fail(path_, QStringLiteral("the workbook expands to more than %1; such a workbook is not "
                                   "read")
                        .arg(sizeText(limits_.partBytes)));
    }

    QString path_;
    WorkbookLimits limits_;
    QDeadlineTimer deadline_;
    std::optional<CheckedProgram> reader_;  // before process_: it outlives the run
    QProcess process_;
    QByteArray reply_;
    qint64 at_ = 0;
    qint64 received_ = 0;
    QString sheet_;  // the sheet being read, for messages
};

// ---- both ----------------------------------------------------------------------------------

enum class Format { Xls, Xlsx };

// Opens the workbook (`file`, its name set) and tells its format; the file stays open, and is
// the one read.
Format formatOf(const QString& path, InputFile& file) {
    file.setFileName(path);
    if (!QFileInfo::exists(path)) fail(path, QStringLiteral("the file does not exist"));
    // A directory, FIFO or device is no file either, named for what it is.
    if (const QString problem = OpenInputFile(file); !problem.isEmpty())
        fail(path, IsMissingFileProblem(path)
                       ? QStringLiteral("the file does not exist: it %1").arg(problem)
                       : QStringLiteral("the file %1").arg(problem));
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04")) return Format::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Format::Xls;
    fail(path, QStringLiteral("the file is not an Excel workbook"));
}

int sheetIndex(const QStringList& names, const QString& sheet, const QString& path) {
    if (names.isEmpty()) fail(path, QStringLiteral("the workbook has no sheet"));
    if (sheet.isEmpty()) return 0;
    // A sheet may be named as Jet lists it, with a closing "$".
    QString wanted = sheet;
    if (wanted.endsWith('$')) wanted.chop(1);
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0) return i;
    fail(path, QStringLiteral("there is no sheet named %1").arg(sheet));
}

enum class Kind { Number, Text, Date, Logical };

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

WorkbookTable toTable(const RawSheet& raw, const QString& path, const WorkbookLimits& limits) {
    WorkbookTable table;
    table.sheetName = raw.name;
    // The used range: only cells holding a value count; rows and columns after the last of them
    // are the sheet's formatting, not data.
    const int height = raw.rows.isEmpty() ? 0 : raw.rows.lastKey() + 1;
    int width = 0;
    for (const QMap<int, QVariant>& cells : raw.rows) width = std::max(width, cells.lastKey() + 1);
    if (qint64(height) * width > limits.cells)
        fail(path, QStringLiteral("sheet %1 uses the cells A1:%2, more than %3 cells; such a sheet "
                                  "is not read")
                       .arg(raw.name, cellAddress(height - 1, width - 1))
                       .arg(limits.cells));

    const QMap<int, QVariant> heads = raw.rows.value(0);
    for (int c = 0; c < width; ++c) {
        const QString head = WorkbookCellText(heads.value(c));
        table.headings.append(head.trimmed().isEmpty() ? QStringLiteral("F%1").arg(c + 1) : head);
    }
    for (int r = 1; r < height; ++r) {
        QVariantList cells(width);
        const auto row = raw.rows.constFind(r);
        if (row != raw.rows.cend())
            for (auto cell = row->cbegin(); cell != row->cend(); ++cell) cells[cell.key()] = *cell;
        table.rows.append(cells);
    }
    for (int c = 0; c < width; ++c) {
        QSet<int> kinds;
        for (const QVariantList& row : table.rows)
            if (!row.at(c).isNull() && !IsWorkbookErrorCell(row.at(c)))
                kinds.insert(static_cast<int>(kindOf(row.at(c))));
        if (kinds.size() < 2) continue;
        // An error cell stays one, so that its reader names it as such.
        for (QVariantList& row : table.rows)
            if (!row.at(c).isNull() && !IsWorkbookErrorCell(row.at(c)))
                row[c] = WorkbookCellText(row.at(c));
    }
    return table;
}

}  // namespace

QStringList WorkbookSheetNames(const QString& path, const WorkbookLimits& limits) {
    InputFile opened;
    if (formatOf(path, opened) == Format::Xls) {
        XlsFile file(path, opened.handle(), limits);
        const QStringList names = file.sheetNames();
        file.close();
        return names;
    }
    ZipArchive zip(path, opened.handle(), limits);
    QStringList names;
    for (const XlsxSheetRef& s : readXlsxBook(zip).sheets) names.append(s.name);
    return names;
}

WorkbookTable ReadWorkbookTable(const QString& path, const QString& sheet,
                                const WorkbookLimits& limits) {
    InputFile opened;
    if (formatOf(path, opened) == Format::Xls) {
        XlsFile file(path, opened.handle(), limits);
        const QStringList names = file.sheetNames();
        const int index = sheetIndex(names, sheet, path);
        return toTable(file.read(index, names.at(index)), path, limits);
    }
    ZipArchive zip(path, opened.handle(), limits);
    const XlsxBook book = readXlsxBook(zip);
    QStringList names;
    for (const XlsxSheetRef& s : book.sheets) names.append(s.name);
    const int index = sheetIndex(names, sheet, path);
    return toTable(readXlsxSheet(zip, book.sheets.at(index), book.date1904), path, limits);
}

void SetXlsReaderProgram(const QString& program) {
    xlsReaderGiven() = program;
}

}  // namespace tv
