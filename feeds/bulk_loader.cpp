#include "bulk_loader.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database.h"
#include "db_helpers.h"
#include "feed_context.h"
#include "field_reader.h"
#include "input_file.h"
#include "oracle_values.h"
#include "owner_only.h"
#include "record_layout.h"
#include "text_lines.h"
#include "trusted_folder.h"

namespace tv {

QString ControlFileText(const LoaderJob& job) {
    const ControlFileStyle& s = job.style;
    QStringList lines;
    lines << s.optionsLine.arg(job.rows) << s.loadLine
          << QStringLiteral(" INFILE '") + LoaderQuoted(job.dataFile) + QLatin1Char('\'')
          << s.intoPrefix + job.table + QStringLiteral(" TRUNCATE");
    if (!job.whenLine.isEmpty()) lines << job.whenLine;
    lines << s.fieldsLine << s.nullColsLine;
    for (int i = 0; i < job.fields.size(); ++i) {
        const LoaderField& f = job.fields.at(i);
        QString line = i == 0 ? QStringLiteral(" (") : s.laterFieldIndent;
        line += f.column;
        if (f.trimmed) line += QStringLiteral(" \"trim(:%1)\"").arg(f.column);
        const bool last = i == job.fields.size() - 1;
        if (!last) {
            line += f.blankBeforeComma ? QStringLiteral(" ,") : QStringLiteral(",");
        } else if (!s.closeOnOwnLine) {
            line += QLatin1Char(')');
        }
        lines << line;
    }
    if (s.closeOnOwnLine) lines << QStringLiteral(" )");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString LoaderQuoted(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

namespace {

QString loaderFailure(const LoaderJob& job, const LoaderResult& result) {
    if (!result.error.isEmpty()) return result.error;
    if (result.rejections.isEmpty()) return {};
    // "Record N: Rejected - why": the record number is the line of the data file.
    static const QRegularExpression record(QStringLiteral("^Record (\\d+): Rejected - (.*)$"));
    const auto m = record.match(result.rejections.first());
    const QString first = m.hasMatch() ? QStringLiteral("%1, line %2: %3")
                                             .arg(QDir::toNativeSeparators(job.dataFile),
                                                  m.captured(1), m.captured(2))
                                       : result.rejections.first();
    return QStringLiteral("%1\n%2 of %3 records rejected (see %4)")
        .arg(first)
        .arg(result.rejected)
        .arg(result.read)
        .arg(job.logFile.toLower());
}

}  // namespace

QString LoaderFailureText(const LoaderJob& job, const LoaderResult& result) {
    const QString failure = loaderFailure(job, result);
    if (failure.isEmpty() || result.logError.isEmpty()) return failure;
    return failure + QLatin1Char('\n') + result.logError;
}

QString WorkFile(const QString& workFolder, const QString& name) {
    return QDir(workFolder).filePath(name.toLower());
}

void WriteControlFile(const LoaderJob& job, const QString& workFolder) {
    if (const QString why = MakeCheckedFolder(QStringLiteral("working folder"), workFolder);
        !why.isEmpty())
        throw std::runtime_error(why.toStdString());
    const QString path = WorkFile(workFolder, job.controlFile);
    ReplacingFile f(path, NewFileRights::OwnerOnly);
    // UTF-8, the system's code page: a path in any script names the file it names.
    if (!f.open() || !f.write(ControlFileText(job).toUtf8()) || !f.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()).toStdString());
}

namespace {

constexpr qint64 kListedRejections = 1000;

// ---- The control file -------------------------------------------------------------------------

struct ParseError {
    QString what;
};

struct Token {
    enum Kind { Word, Single, Double, Punct, End } kind;
    QString text;
};

QList<Token> tokenize(const QString& text) {
    QList<Token> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A backslash takes the next character as it stands: an escaped quote or backslash.
            QString value;
            int j = i + 1;
            while (j < n && text.at(j) != c) {
                if (text.at(j) == QLatin1Char('\\') && j + 1 < n) ++j;
                value += text.at(j++);
            }
            if (j >= n) throw ParseError{QStringLiteral("unterminated quoted string")};
            out << Token{c == QLatin1Char('\'') ? Token::Single : Token::Double, value};
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
                   c == QLatin1Char('#') || c == QLatin1Char('.')) {
            int j = i;
            while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_') ||
                             text.at(j) == QLatin1Char('$') || text.at(j) == QLatin1Char('#') ||
                             text.at(j) == QLatin1Char('.')))
                ++j;
            out << Token{Token::Word, text.mid(i, j - i)};
            i = j;
        } else if ((c == QLatin1Char('<') || c == QLatin1Char('!')) && i + 1 < n &&
                   (text.at(i + 1) == QLatin1Char('>') || text.at(i + 1) == QLatin1Char('='))) {
            out << Token{Token::Punct, text.mid(i, 2)};
            i += 2;
        } else {
            out << Token{Token::Punct, QString(c)};
            ++i;
        }
    }
    out << Token{Token::End, {}};
    return out;
}

enum class Trim { None, Both, Left, Right };

struct ControlField {
    QString column;
    Trim trim = Trim::None;
};

struct Condition {
    int start = 0, end = 0;  // 1-based positions; 0 for a field comparison
    QString column;
    bool equal = true;
    QByteArray literal;
};

struct Control {
    int rows = 64;
    QString dataFile;
    QString schema = QStringLiteral("SYSADM");
    QString table;
    bool truncate = false;
    QList<Condition> when;
    char delimiter = ',';
    char enclosure = 0;
    bool trailingNullCols = false;
    QList<ControlField> fields;
};

class ControlParser {
  public:
    explicit ControlParser(const QString& text) : t_(tokenize(text)) {}

    Control parse() {
        Control c;
        if (isWord("OPTIONS")) {
            next();
            expect(QStringLiteral("("));
            while (!isPunct(QStringLiteral(")"))) {
                const QString name = word();
                expect(QStringLiteral("="));
                const QString value = any();
                if (name.compare(QLatin1String("ROWS"), Qt::CaseInsensitive) == 0) {
                    bool ok = false;
                    c.rows = value.toInt(&ok);
                    if (!ok || c.rows < 1) throw ParseError{QStringLiteral("bad ROWS value")};
                }
                if (isPunct(QStringLiteral(","))) next();
            }
            next();
        }
        expectWord("LOAD");
        expectWord("DATA");
        expectWord("INFILE");
        if (peek().kind != Token::Single) throw ParseError{QStringLiteral("INFILE needs a name")};
        c.dataFile = next().text;
        expectWord("INTO");
        expectWord("TABLE");
        const QString table = word();
        const int dot = table.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            c.schema = table.left(dot).toUpper();
            c.table = table.mid(dot + 1).toUpper();
        } else {
            c.table = table.toUpper();
        }
        if (isWord("TRUNCATE") || isWord("REPLACE")) {
            c.truncate = true;
            next();
        } else if (isWord("APPEND") || isWord("INSERT")) {
            next();
        }
        if (isWord("WHEN")) {
            next();
            c.when << condition();
            while (isWord("AND")) {
                next();
                c.when << condition();
            }
        }
        expectWord("FIELDS");
        expectWord("TERMINATED");
        expectWord("BY");
        c.delimiter = singleChar();
        if (isWord("OPTIONALLY")) next();
        if (isWord("ENCLOSED")) {
            next();
            expectWord("BY");
            c.enclosure = singleChar();
        }
        if (isWord("TRAILING")) {
            next();
            expectWord("NULLCOLS");
            c.trailingNullCols = true;
        }
        expect(QStringLiteral("("));
        while (true) {
            ControlField f;
            f.column = word().toUpper();
            if (peek().kind == Token::Double) f.trim = sqlString(next().text, f.column);
            c.fields << f;
            if (isPunct(QStringLiteral(","))) {
                next();
                continue;
            }
            expect(QStringLiteral(")"));
            break;
        }
        return c;
    }

  private:
    const Token& peek() const { return t_.at(pos_); }
    const Token& next() {
        const Token& t = t_.at(pos_);
        if (t.kind != Token::End) ++pos_;
        return t;
    }
    bool isWord(const char* w) const {
        return peek().kind == Token::Word &&
               peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(const QString& p) const { return peek().kind == Token::Punct && peek().text == p; }
    QString word() {
        if (peek().kind != Token::Word)
            throw ParseError{QStringLiteral("a name expected near '%1'").arg(peek().text)};
        return next().text;
    }
    QString any() {
        if (peek().kind == Token::End) throw ParseError{QStringLiteral("unexpected end")};
        return next().text;
    }
    void expectWord(const char* w) {
        if (!isWord(w))
            throw ParseError{
                QStringLiteral("%1 expected near '%2'").arg(QLatin1String(w), peek().text)};
        next();
    }
    void expect(const QString& p) {
        if (!isPunct(p))
            throw ParseError{QStringLiteral("'%1' expected near '%2'").arg(p, peek().text)};
        next();
    }
    char singleChar() {
        if (peek().kind != Token::Single || peek().text.size() != 1)
            throw ParseError{QStringLiteral("a one-character string expected")};
        return next().text.at(0).toLatin1();
    }
    Condition condition() {
        Condition c;
        if (isPunct(QStringLiteral("("))) {
            next();
            c.start = word().toInt();
            expect(QStringLiteral(":"));
            c.end = word().toInt();
            expect(QStringLiteral(")"));
            if (c.start < 1 || c.end < c.start)
                throw ParseError{QStringLiteral("bad positions in the WHEN condition")};
        } else {
            c.column = word().toUpper();
        }
        if (isPunct(QStringLiteral("="))) {
            c.equal = true;
        } else if (isPunct(QStringLiteral("<>")) || isPunct(QStringLiteral("!="))) {
            c.equal = false;
        } else {
            throw ParseError{QStringLiteral("=, <> or != expected in the WHEN condition")};
        }
        next();
        if (peek().kind != Token::Single)
            throw ParseError{QStringLiteral("a quoted text expected in the WHEN condition")};
        c.literal = next().text.toUtf8();
        return c;
    }
    static Trim sqlString(const QString& text, const QString& column) {
        static const struct {
            const char* name;
            Trim trim;
        } kinds[] = {{"trim", Trim::Both}, {"ltrim", Trim::Left}, {"rtrim", Trim::Right}};
        QString s = text;
        s.remove(QLatin1Char(' '));
        for (const auto& k : kinds)
            if (s.compare(QStringLiteral("%1(:%2)").arg(QLatin1String(k.name), column),
                          Qt::CaseInsensitive) == 0)
                return k.trim;
        throw ParseError{QStringLiteral("unsupported SQL string \"%1\" for %2").arg(text, column)};
    }

    QList<Token> t_;
    int pos_ = 0;
};

// ---- Values -----------------------------------------------------------------------------------

enum class Kind { Text, Number, Date, Other };

struct Target {
    QString column;
    Kind kind = Kind::Other;
    int length = 0;     // text: maximum characters, 0 for no limit
    int precision = 0;  // number: 0 for NUMBER without precision
    int scale = 0;
    Trim trim = Trim::None;
    // Text read as a date later (LoaderDateCheck): the mask, and how many characters count.
    QString dateMask;
    std::optional<DateMask> dateReader;  // dateMask, read once for every line
    int dateChars = -1;
    // The job's own reading of the field (LoaderFieldCheck), when it asks for one.
    std::optional<LoaderFieldCheck::Kind> check;
    bool orBlank = true;             // an empty field loads as NULL
    int wholeDigits = kWholeDigits;  // a whole number's digits at most
};

// One field of a record as read: bytes of the line or of the unquoting buffer.
struct FieldValue {
    const char* p = nullptr;
    int len = 0;
    bool present = false;
};

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A record reaches the loader as UTF-8 (a Windows-1252 file's records turned into it).
QString utf8(const char* p, int len) {
    return FromUtf8AsWritten(p, len);
}

// The characters of UTF-8 bytes: every byte but a sequence's later ones.
int utf8Characters(const char* p, int len) {
    int n = 0;
    for (int k = 0; k < len; ++k)
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) ++n;
    return n;
}

// The reason a field is rejected, as the core's reader gives it: the column and the field's text.
QString refusedColumn(const QString& column, const QString& text, const QString& why) {
    return QStringLiteral("column %1: %2").arg(column, RefusedFieldText(text, why));
}

// How many fields a record must hold (LoaderJob::leastFields, mostFields), or the layout that
// reads it (LoaderJob::layout).
struct RecordShape {
    int least = 0;
    int most = -1;
    const RecordLayout* layout = nullptr;
};

class RecordLoader {
  public:
    RecordLoader(Database& database, sqlite3* db, const Control& control, QList<Target> targets,
                 RecordShape shape = {})
        : database_(database), db_(db), c_(control), targets_(std::move(targets)), shape_(shape) {
        values_.resize(targets_.size());
        unquoted_.resize(targets_.size());
        utf8_.resize(targets_.size());
        QStringList cols, marks;
        for (const Target& t : targets_) {
            cols << QLatin1Char('"') + t.column + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1.\"%2\" (%3) VALUES (%4)")
                .arg(c_.schema, c_.table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                .toUtf8();
        sqlText_ = QString::fromUtf8(sql);
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt_, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), sqlText_);
    }
    ~RecordLoader() { sqlite3_finalize(stmt_); }
    RecordLoader(const RecordLoader&) = delete;
    RecordLoader& operator=(const RecordLoader&) = delete;

    enum class Outcome { Loaded, Rejected, Discarded };

    // Loads one record (the line without its line end). On a rejection `why` says why.
    Outcome load(const char* line, int len, QString& why) {
        if (!split(line, len, why)) return Outcome::Rejected;
        if (!whenHolds(line, len)) return Outcome::Discarded;
        bool anyValue = false;
        for (int i = 0; i < targets_.size(); ++i) {
            applyTrim(values_[i], targets_.at(i).trim);
            if (values_[i].len > 0) anyValue = true;
        }
        if (!anyValue) return Outcome::Discarded;
        if (shape_.layout) {
            if (!readByLayout(why)) return Outcome::Rejected;
        } else if (fields_ < shape_.least || (shape_.most >= 0 && fields_ > shape_.most)) {
            const QString expected =
                shape_.most == shape_.least ? QString::number(shape_.least)
                : shape_.most < 0           ? QStringLiteral("at least %1").arg(shape_.least)
                                  : QStringLiteral("%1 to %2").arg(shape_.least).arg(shape_.most);
            why = QStringLiteral("the record has %1 fields, where %2 are expected")
                      .arg(fields_)
                      .arg(expected);
            return Outcome::Rejected;
        }
        sqlite3_reset(stmt_);
        for (int i = 0; i < targets_.size(); ++i)
            if (!bind(i, why)) return Outcome::Rejected;
        const int rc = sqlite3_step(stmt_);
        const int primary = rc & 0xff;
        // Only what the record holds rejects it (a key given twice, a value the table or a
        // function of the statement refuses); a lock, a full disk, an I/O error or an interrupt
        // is the load's, and stops it.
        const bool recordsFault = primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH ||
                                  primary == SQLITE_TOOBIG || primary == SQLITE_RANGE ||
                                  primary == SQLITE_ERROR;
        if (rc != SQLITE_DONE && !recordsFault) {
            // Not the record's fault: the load stops, and the record is not counted as rejected.
            const DbError error =
                database_.failure(rc, QString::fromUtf8(sqlite3_errmsg(db_)), sqlText_);
            sqlite3_reset(stmt_);
            throw error;
        }
        if (rc != SQLITE_DONE) {
            why = QStringLiteral("Error on table %1.%2: %3")
                      .arg(c_.schema, c_.table, QString::fromUtf8(sqlite3_errmsg(db_)));
            sqlite3_reset(stmt_);
            return Outcome::Rejected;
        }
        return Outcome::Loaded;
    }

  private:
    bool split(const char* line, int len, QString& why) {
        for (FieldValue& v : values_) v = FieldValue{};
        int pos = 0;
        int field = 0;
        const int count = static_cast<int>(targets_.size());
        bool more = false;  // a delimiter follows the last field read
        while (field < count) {
            while (pos < len && isBlank(line[pos])) ++pos;
            FieldValue& v = values_[field];
            v.present = true;
            if (c_.enclosure && pos < len && line[pos] == c_.enclosure) {
                ++pos;
                std::string& buf = unquoted_[field];
                buf.clear();
                bool closed = false;
                while (pos < len) {
                    if (line[pos] == c_.enclosure) {
                        if (pos + 1 < len && line[pos + 1] == c_.enclosure) {
                            buf.push_back(c_.enclosure);
                            pos += 2;
                            continue;
                        }
                        closed = true;
                        ++pos;
                        break;
                    }
                    buf.push_back(line[pos++]);
                }
                if (!closed) {
                    why = QStringLiteral("no closing quote for column %1")
                              .arg(targets_.at(field).column);
                    return false;
                }
                while (pos < len && isBlank(line[pos])) ++pos;
                if (pos < len && line[pos] != c_.delimiter) {
                    why = QStringLiteral("text after the closing quote of column %1")
                              .arg(targets_.at(field).column);
                    return false;
                }
                v.p = buf.data();
                v.len = static_cast<int>(buf.size());
            } else {
                const int start = pos;
                while (pos < len && line[pos] != c_.delimiter) ++pos;
                v.p = line + start;
                v.len = pos - start;
            }
            ++field;
            if (pos >= len) break;
            ++pos;  // the delimiter
            more = true;
            if (pos >= len && field < count) {
                // A delimiter ends the line: one more, empty field.
                values_[field].present = true;
                ++field;
                more = false;
                break;
            }
            more = field == count;
        }
        fields_ = field;
        rest_ = nullptr;
        restLen_ = 0;
        // The fields beyond the list are counted only where the job limits their number.
        if (more && (shape_.most >= 0 || shape_.layout)) {
            rest_ = line + pos;
            restLen_ = len - pos;
            fields_ += fieldsIn(rest_, restLen_);
        }
        if (field < count && !c_.trailingNullCols) {
            why = QStringLiteral("column %1 not found before the end of the record")
                      .arg(targets_.at(field).column);
            return false;
        }
        return true;
    }

    // The fields of the rest of a record: one more than its delimiters outside enclosures.
    int fieldsIn(const char* p, int len) const {
        int n = 1;
        bool enclosed = false;
        for (int k = 0; k < len; ++k) {
            if (c_.enclosure && p[k] == c_.enclosure)
                enclosed = !enclosed;
            else if (!enclosed && p[k] == c_.delimiter)
                ++n;
        }
        return n;
    }

    // The fields of the rest of a record as texts, without their enclosures.
    QStringList restFields() const {
        QStringList out;
        std::string field;
        bool enclosed = false;
        for (int k = 0; k < restLen_; ++k) {
            const char ch = rest_[k];
            if (c_.enclosure && ch == c_.enclosure) {
                enclosed = !enclosed;
            } else if (!enclosed && ch == c_.delimiter) {
                out << utf8(field.data(), static_cast<int>(field.size()));
                field.clear();
            } else {
                field.push_back(ch);
            }
        }
        out << utf8(field.data(), static_cast<int>(field.size()));
        return out;
    }

    // A declared field as the layout read it, in the form its staging column takes: a text
    // trimmed, a number's digits (the shortest that read back as the value), a date under the
    // field's first mask with its time after it. A blank is empty, which loads as NULL. The copy
    // from the staging table then compares and stores what the layout read, never the file's
    // text.
    static QString stagedText(const Record& record, const LayoutField& f) {
        const QVariant& v = record.value(f.name);
        if (v.isNull()) return {};
        switch (f.kind) {
            case LayoutKind::Number:
            case LayoutKind::Whole:
                if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
                return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            case LayoutKind::Date: {
                QString text = formatDateMask(v.toDate().startOfDay(), f.masks.value(0));
                if (f.withTime && !record.time(f.name).isEmpty())
                    text += QLatin1Char(' ') + record.time(f.name);
                return text;
            }
            case LayoutKind::Key:
            case LayoutKind::OneOf:
            case LayoutKind::Text:
                break;
        }
        return v.toString();
    }

    // The record read by the job's layout: refused with the field and the reason, or taken with
    // every declared field as the layout reads it (stagedText), which is how it is stored.
    bool readByLayout(QString& why) {
        const RecordLayout& layout = *shape_.layout;
        const int split = std::min(fields_, static_cast<int>(targets_.size()));
        QStringList cells;
        cells.reserve(fields_);
        for (int i = 0; i < split; ++i) cells << utf8(values_[i].p, values_[i].len);
        if (fields_ > split) cells << restFields();
        try {
            // The file and line are the rejection's own ("Record N: Rejected - ...").
            const Record record(layout, FieldLine(QString(), 0, cells));
            for (const LayoutField& f : layout.fields()) {
                const int i = f.position;
                if (i >= targets_.size()) continue;
                const QByteArray read = stagedText(record, f).toUtf8();
                unquoted_[i].assign(read.constData(), read.size());
                values_[i] = FieldValue{unquoted_[i].data(), static_cast<int>(read.size()), true};
            }
        } catch (const FieldError& e) {
            why = e.message();
            // The message of a reading without a file or line begins with its separator.
            while (why.startsWith(QLatin1Char(',')) || why.startsWith(QLatin1Char(':')) ||
                   why.startsWith(QLatin1Char(' ')))
                why.remove(0, 1);
            return false;
        }
        return true;
    }

    bool whenHolds(const char* line, int len) const {
        for (const Condition& cond : c_.when) {
            QByteArray actual;
            if (cond.start > 0) {
                if (cond.start <= len)
                    actual =
                        QByteArray(line + cond.start - 1, std::min(cond.end, len) - cond.start + 1);
            } else {
                for (int i = 0; i < targets_.size(); ++i)
                    if (targets_.at(i).column == cond.column)
                        actual = QByteArray(values_[i].p, values_[i].len);
            }
            if ((actual == cond.literal) != cond.equal) return false;
        }
        return true;
    }

    static void applyTrim(FieldValue& v, Trim trim) {
        if (trim == Trim::Both || trim == Trim::Left)
            while (v.len > 0 && *v.p == ' ') ++v.p, --v.len;
        if (trim == Trim::Both || trim == Trim::Right)
            while (v.len > 0 && v.p[v.len - 1] == ' ') --v.len;
    }

    bool bind(int i, QString& why) {
        const Target& t = targets_.at(i);
        const FieldValue& v = values_[i];
        const int col = i + 1;
        if (v.len == 0) return bindEmpty(t, col, why);
        switch (t.kind) {
            case Kind::Text:
                if (t.length > 0 && utf8Characters(v.p, v.len) > t.length) {
                    why = QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                              .arg(t.column)
                              .arg(utf8Characters(v.p, v.len))
                              .arg(t.length);
                    return false;
                }
                if (t.check == LoaderFieldCheck::Kind::Key) {
                    const QString text = utf8(v.p, v.len);
                    const FieldReading<QString> key = ReadKeyText(text);
                    if (key.blank) return bindEmpty(t, col, why);
                    if (!key) {
                        why = refusedColumn(t.column, text, key.why);
                        return false;
                    }
                }
                if (!t.dateMask.isEmpty()) {
                    const QString text = utf8(v.p, v.len);
                    // Read as every other path reads a file's date.
                    const FieldReading<QDate> d = ReadDateText(
                        t.dateChars < 0 ? text : LeadingPart(text, t.dateChars), *t.dateReader);
                    if (!d) {
                        why = QStringLiteral("not a date %1 for column %2: %3")
                                  .arg(t.dateMask, t.column, QuotedField(text));
                        return false;
                    }
                }
                bindText(i, v);
                return true;
            case Kind::Number:
                return bindNumber(t, col, utf8(v.p, v.len), why);
            case Kind::Date: {
                static const DateMask kLoaderDate(QStringLiteral("DD-MON-YYYY"));
                const FieldReading<QDate> d = ReadDateText(utf8(v.p, v.len), kLoaderDate);
                if (!d) {
                    why = QStringLiteral("not a date DD-MON-YYYY for column %1: %2")
                              .arg(t.column, QuotedField(utf8(v.p, v.len)));
                    return false;
                }
                const QByteArray iso = isoDateText(*d.value).toUtf8();
                utf8_[i].assign(iso.constData(), iso.size());
                sqlite3_bind_text(stmt_, col, utf8_[i].data(), static_cast<int>(utf8_[i].size()),
                                  SQLITE_STATIC);
                return true;
            }
            case Kind::Other:
                bindText(i, v);
                return true;
        }
        return true;
    }

    // An empty field: NULL, unless the job asks for the field.
    bool bindEmpty(const Target& t, int col, QString& why) {
        if (!t.orBlank) {
            why = refusedColumn(t.column, QString(), QStringLiteral("is empty"));
            return false;
        }
        sqlite3_bind_null(stmt_, col);
        return true;
    }

    // A number through the core's reader: a whole number exactly (order numbers pass what a
    // double holds), any other rounded to the column's scale and within its precision.
    bool bindNumber(const Target& t, int col, const QString& text, QString& why) {
        const FieldReading<qint64> whole = ReadWholeText(text, t.wholeDigits);
        if (whole) {
            sqlite3_bind_int64(stmt_, col, *whole.value);
            return true;
        }
        if (whole.blank) return bindEmpty(t, col, why);
        if (t.check == LoaderFieldCheck::Kind::Whole) {
            why = refusedColumn(t.column, text, whole.why);
            return false;
        }
        const FieldReading<double> n = ReadNumberText(text, t.precision, t.scale);
        if (!n) {
            why = (n.why.startsWith(QLatin1String("is larger than"))
                       ? QStringLiteral("value larger than the precision of column %1: %2")
                       : QStringLiteral("invalid number for column %1: %2"))
                      .arg(t.column, QuotedField(text));
            return false;
        }
        if (t.precision > 0 && t.scale == 0)
            sqlite3_bind_int64(stmt_, col, static_cast<qint64>(*n.value));
        else
            sqlite3_bind_double(stmt_, col, *n.value);
        return true;
    }

    void bindText(int i, const FieldValue& v) {
        sqlite3_bind_text(stmt_, i + 1, v.p, v.len, SQLITE_STATIC);
    }

    Database& database_;
    sqlite3* db_;
    const Control& c_;
    QList<Target> targets_;
    QString sqlText_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<FieldValue> values_;
    std::vector<std::string> unquoted_;
    std::vector<std::string> utf8_;
    RecordShape shape_;
    int fields_ = 0;  // the fields of the record last split
    // The record's text past the fields of the list, where they are counted.
    const char* rest_ = nullptr;
    int restLen_ = 0;
};

Kind kindOf(const QString& baseType) {
    const QString t = baseType.toUpper();
    if (t == QLatin1String("VARCHAR2") || t == QLatin1String("VARCHAR") ||
        t == QLatin1String("CHAR") || t == QLatin1String("NVARCHAR2") ||
        t == QLatin1String("NCHAR"))
        return Kind::Text;
    if (t == QLatin1String("NUMBER") || t == QLatin1String("INTEGER") ||
        t == QLatin1String("NUMERIC") || t == QLatin1String("FLOAT"))
        return Kind::Number;
    if (t == QLatin1String("DATE")) return Kind::Date;
    return Kind::Other;
}

// The commits of a load: each batch is a savepoint, which is a transaction of its own and nests
// inside a caller's. The three statements are prepared once for the whole load.
class BatchCommits {
  public:
    BatchCommits(Database& database, sqlite3* db) : database_(database), db_(db) {
        prepare("SAVEPOINT tv_loader_batch", &begin_);
        prepare("RELEASE tv_loader_batch", &release_);
        prepare("ROLLBACK TO tv_loader_batch", &rollback_);
    }
    ~BatchCommits() {
        if (open_) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
            sqlite3_step(release_);
            sqlite3_reset(release_);
        }
        sqlite3_finalize(begin_);
        sqlite3_finalize(release_);
        sqlite3_finalize(rollback_);
    }
    BatchCommits(const BatchCommits&) = delete;
    BatchCommits& operator=(const BatchCommits&) = delete;

    bool open() const { return open_; }
    void begin() {
        run(begin_);
        open_ = true;
    }
    void commit() {
        run(release_);
        open_ = false;
    }

  private:
    void prepare(const char* sql, sqlite3_stmt** stmt) {
        if (sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromLatin1(sql));
    }
    void run(sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw database_.failure(rc, QString::fromUtf8(sqlite3_errmsg(db_)),
                                    QString::fromUtf8(sqlite3_sql(stmt)));
    }

    Database& database_;
    sqlite3* db_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* release_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    bool open_ = false;
};

sqlite3* rawHandle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    sqlite3* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!raw) throw DbError(QStringLiteral("The database driver gives no SQLite handle."));
    return raw;
}

QString summaryText(const Control& c, const LoaderResult& r) {
    QString s;
    QTextStream out(&s);
    out << "\nTable " << c.schema << '.' << c.table << ":\n"
        << "  " << r.loaded << " Rows successfully loaded.\n"
        << "  " << r.rejected << " Rows not loaded due to data errors.\n"
        << "  " << r.discarded
        << " Rows not loaded because all WHEN clauses were failed or all fields were null.\n\n"
        << "Total logical records read:      " << r.read << '\n'
        << "Total logical records rejected:  " << r.rejected << '\n'
        << "Total logical records discarded: " << r.discarded << '\n';
    return s;
}

void load(Database& db, const Control& c, const LoaderJob& job, const QString& controlPath,
          LoaderResult& r, QString& log, const std::function<void()>& betweenBatches) {
    const QList<LoaderDateCheck>& dateChecks = job.dateChecks;
    const QList<ColumnInfo> columns = db.columns(c.schema, c.table);
    if (columns.isEmpty())
        throw ParseError{QStringLiteral("table %1.%2 does not exist").arg(c.schema, c.table)};
    QList<Target> targets;
    for (const ControlField& f : c.fields) {
        const ColumnInfo* info = nullptr;
        for (const ColumnInfo& ci : columns)
            if (ci.name.compare(f.column, Qt::CaseInsensitive) == 0) info = &ci;
        if (!info)
            throw ParseError{QStringLiteral("column %1 not found in table %2.%3")
                                 .arg(f.column, c.schema, c.table)};
        Target t;
        t.column = info->name;
        t.kind = kindOf(info->baseType);
        t.length = info->length;
        t.precision = info->precision;
        t.scale = info->scale;
        t.trim = f.trim;
        for (const LoaderDateCheck& d : dateChecks)
            if (t.kind == Kind::Text && d.column.compare(t.column, Qt::CaseInsensitive) == 0) {
                t.dateMask = d.mask;
                t.dateReader.emplace(d.mask);
                t.dateChars = d.chars;
            }
        t.wholeDigits = t.precision > 0 ? std::max(t.precision - t.scale, 0) : kWholeDigits;
        for (const LoaderFieldCheck& k : job.fieldChecks) {
            if (k.column.compare(t.column, Qt::CaseInsensitive) != 0) continue;
            t.check = k.kind;
            t.orBlank = k.orBlank;
            if (k.kind == LoaderFieldCheck::Kind::Whole && k.precision > 0)
                t.wholeDigits = std::min(t.wholeDigits, k.precision);
            if (k.kind == LoaderFieldCheck::Kind::Number && t.precision == 0) {
                t.precision = k.precision;
                t.scale = k.scale;
            }
        }
        targets << t;
    }
    // A field the layout reads as a number of a column it goes on to is staged as that column
    // keeps it too: rounded to the fewer places, within the fewer digits before the point, so
    // that the copy from the staging table stores what the database would.
    if (job.layout)
        for (const LayoutField& f : job.layout->fields()) {
            if (f.kind != LayoutKind::Number || f.precision == 0 || f.position >= targets.size())
                continue;
            Target& t = targets[f.position];
            if (t.kind != Kind::Number) continue;
            const int scale = t.precision == 0 ? f.scale : std::min(t.scale, f.scale);
            const int before = t.precision == 0
                                   ? f.precision - f.scale
                                   : std::min(t.precision - t.scale, f.precision - f.scale);
            t.precision = before + scale;
            t.scale = scale;
            t.wholeDigits = std::min(t.wholeDigits, std::max(before, 0));
        }
    InputFile own(c.dataFile);
    InputFile* data = job.data;
    if (!data) {
        if (const QString problem = OpenInputFile(own); !problem.isEmpty())
            throw ParseError{
                QStringLiteral("unable to open data file %1: it %2").arg(c.dataFile, problem)};
        data = &own;
    } else if (!data->seek(0)) {
        throw ParseError{QStringLiteral("unable to read data file %1: %2")
                             .arg(c.dataFile, data->errorString())};
    }

    QTextStream(&log) << "Control File:  " << controlPath << "\nData File:     " << c.dataFile
                      << "\nTable " << c.schema << '.' << c.table << ", "
                      << (c.truncate ? "TRUNCATE" : "APPEND") << ", " << c.rows
                      << " rows per commit\n\n";

    // Row by row (the connection never clears a table in one step): the caller's yield answers
    // from inside the delete of a full staging table, and an exit ends it with the rows kept.
    if (c.truncate)
        db.runAnswering(
            [&] { db.exec(QStringLiteral("DELETE FROM %1.\"%2\"").arg(c.schema, c.table)); },
            betweenBatches);

    sqlite3* raw = rawHandle(db);
    RecordLoader loader(db, raw, c, targets,
                        RecordShape{job.leastFields, job.mostFields, job.layout});
    BatchCommits batch(db, raw);
    int inBatch = 0;
    qint64 lineNo = 0;
    QString why;
    // The file's text as its encoding gives it, each record handed on as UTF-8.
    TextDecoding decoding;
    std::string transcoded;
    auto handleLine = [&](const char* p, qint64 len) {
        ++lineNo;
        ++r.read;
        if (!batch.open()) batch.begin();
        // A record longer than any the loader takes is refused whole, not read.
        RecordLoader::Outcome outcome = RecordLoader::Outcome::Rejected;
        if (len > kMaxTextLineChars) {
            why = QStringLiteral("the record is longer than %1 characters").arg(kMaxTextLineChars);
        } else {
            // Past the record's byte-order marks, if any.
            const char* text = p;
            qsizetype size = len;
            switch (decoding.classify(text, size, lineNo)) {
                case TextDecoding::Line::Refused:
                    why = decoding.why();
                    break;
                case TextDecoding::Line::Windows1252:
                    Windows1252ToUtf8(text, size, transcoded);
                    outcome =
                        loader.load(transcoded.data(), static_cast<int>(transcoded.size()), why);
                    break;
                default:
                    outcome = loader.load(text, static_cast<int>(size), why);
            }
        }
        switch (outcome) {
            case RecordLoader::Outcome::Loaded:
                ++r.loaded;
                break;
            case RecordLoader::Outcome::Rejected: {
                // A file of garbage must not fill the memory: the first rejections are listed,
                // all are counted.
                if (++r.rejected <= kListedRejections) {
                    const QString line =
                        QStringLiteral("Record %1: Rejected - %2").arg(lineNo).arg(why);
                    r.rejections << line;
                    log += line + QLatin1Char('\n');
                } else if (r.rejected == kListedRejections + 1) {
                    log += QStringLiteral("Further rejected records are counted, not listed.\n");
                }
                break;
            }
            case RecordLoader::Outcome::Discarded:
                ++r.discarded;
                break;
        }
        if (++inBatch >= c.rows) {
            batch.commit();
            inBatch = 0;
            if (betweenBatches) betweenBatches();
        }
    };
    // The file is read a block at a time, to the size it had when it was opened, each record
    // taken where it stands in its block; a record that runs over a block's end is gathered, no
    // further than the longest the loader takes (a longer one is only counted to its end). A
    // record is a line, as the importers read their files' first lines: it ends at CR LF, LF or a
    // CR alone.
    constexpr qint64 kBlockBytes = 1 << 20;
    const qint64 size = data->size();
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    QByteArray gathered;         // the start of a record the last block left open
    qint64 gatheredLength = -1;  // its length so far; -1 when no record is open
    bool afterCr = false;        // the last block ended at a CR: an LF first in this one is its end
    const auto gather = [&](const char* p, qint64 len) {
        if (gatheredLength < 0) gatheredLength = 0;
        gatheredLength += len;
        if (gatheredLength <= kMaxTextLineChars)
            gathered.append(p, len);
        else
            gathered.clear();
    };
    const auto endGathered = [&] {
        handleLine(gathered.constData(), gatheredLength);
        gathered.clear();
        gatheredLength = -1;
    };
    for (qint64 done = 0; done < size;) {
        const qint64 n = data->read(block.data(), std::min(kBlockBytes, size - done));
        if (n < 0)
            throw ParseError{QStringLiteral("unable to read data file %1: %2")
                                 .arg(c.dataFile, data->errorString())};
        if (n == 0) break;
        qint64 start = 0;
        if (done == 0 && StartsWithUtf8Bom(block.constData(), n)) {
            start = kUtf8BomSize;
            decoding.utf8Marked();
        }
        done += n;
        if (afterCr && start < n && block.at(start) == '\n') ++start;
        afterCr = false;
        LineEnds ends(block.constData(), n);
        while (start < n) {
            const qint64 end = ends.find(start);
            if (end == n) {
                gather(block.constData() + start, n - start);
                break;
            }
            if (gatheredLength >= 0) {
                gather(block.constData() + start, end - start);
                endGathered();
            } else {
                handleLine(block.constData() + start, end - start);
            }
            afterCr = block.at(end) == '\r' && end + 1 == n;
            start = ends.past(end);
        }
    }
    if (gatheredLength >= 0) endGathered();
    if (batch.open()) batch.commit();
}

}  // namespace

LoaderResult RunLoader(Database& db, const LoaderJob& job, const QString& workFolder,
                       const std::function<void()>& betweenBatches) {
    LoaderResult r;
    const QString controlPath = WorkFile(workFolder, job.controlFile);
    const QString logPath = WorkFile(workFolder, job.logFile);
    // An old summary must never be read as this run's.
    QFile::remove(logPath);
    QString log;
    bool stopped = false;
    try {
        QFile cf(controlPath);
        if (!cf.open(QIODevice::ReadOnly))
            throw ParseError{QStringLiteral("unable to open control file %1").arg(controlPath)};
        const Control control = ControlParser(QString::fromUtf8(cf.readAll())).parse();
        cf.close();
        load(db, control, job, controlPath, r, log, betweenBatches);
        log += summaryText(control, r);
        r.success = r.rejected == 0;
    } catch (const ParseError& e) {
        r.error = e.what;
    } catch (const DbError& e) {
        r.error = e.message();
    } catch (const WorkStopped&) {
        r.error = QStringLiteral("the program is ending");
        stopped = true;
    }
    if (!r.error.isEmpty()) {
        r.success = false;
        log += QStringLiteral("Load abandoned: %1\n").arg(r.error);
    }
    // The counts are in the result as well: a log that cannot be written does not fail the load,
    // but is said, since the operator would look for it.
    ReplacingFile lf(logPath, NewFileRights::OwnerOnly);
    if (!lf.open() || !lf.write(log.toUtf8()) || !lf.commit())
        r.logError =
            QStringLiteral("The loader's log %1 could not be written in the folder %2: %3")
                .arg(QFileInfo(logPath).fileName(),
                     QDir::toNativeSeparators(QFileInfo(logPath).absolutePath()), lf.errorString());
    QFile::remove(controlPath);
    if (stopped) throw WorkStopped{};
    return r;
}

}  // namespace tv
