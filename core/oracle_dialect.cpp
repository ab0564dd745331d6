/*
 * Translates Oracle SQL into SQLite statements and gives a SQLite connection Oracle functions and
 * dictionary views. translateOracle cuts the input into quoted and unquoted runs and rewrites only
 * the unquoted code: sequence calls, SYSDATE, MINUS, ROWNUM < 1 and database links. It then tests
 * the rejoined text against a chain of statement patterns; the first match decides which
 * statements go into the Translation. Package DDL becomes rows in SYSADM's package table, and the
 * generated TV_REQUIRE and TV_NEXTVAL calls only work after registerOracleFunctions has run on the
 * connection. dictionaryViewStatements builds temporary views over schemas named SYSTEM and
 * SYSADM.
 */
#include "oracle_dialect.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <cmath>

#include "oracle_values.h"

namespace tv {

namespace {

// --- statement text -------------------------------------------------------------------------

struct Segment {
    QString text;
    bool literal;  // a quoted string or a quoted identifier: never rewritten
};

// Walks the text once, switching between code and quoted runs; a doubled quote inside a quote is
// an escape and stays in the literal. For example, `a='it''s' x` gives code "a=", literal
// "'it''s'" and code " x". An unclosed quote stops j at sql.size(), and mid clamps the length, so
// the literal takes the rest of the text.
QList<Segment> splitLiterals(const QString& sql) {
    QList<Segment> out;
    QString code;
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            if (!code.isEmpty()) out.append({code, false}), code.clear();
            int j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    // The same quote twice in a row stays inside the literal and does not end it.
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // The segment keeps both quote characters, so joining the segments again gives back
            // the exact input.
            out.append({sql.mid(i, j - i + 1), true});
            i = j + 1;
        } else {
            code += c;
            ++i;
        }
    }
    if (!code.isEmpty()) out.append({code, false});
    return out;
}

// Concatenates the segments in order, so splitLiterals followed by joinSegments is lossless when
// nothing was rewritten.
QString joinSegments(const QList<Segment>& segs) {
    QString s;
    for (const auto& seg : segs) s += seg.text;
    return s;
}

// Splits on commas that are not inside parentheses or quotes.
QStringList splitTopLevel(const QString& text) {
    // A doubled quote inside a string turns the quote state off and back on again, so it still
    // ends in the right state. For example, "A NUMBER(10,2), B DATE" gives "A NUMBER(10,2)" and "B
    // DATE".
    QStringList parts;
    int depth = 0;
    QString cur;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Only a blank last part is dropped; an empty part between two commas is still kept as "".
    if (!cur.trimmed().isEmpty()) parts << cur.trimmed();
    return parts;
}

const QRegularExpression::PatternOption CI = QRegularExpression::CaseInsensitiveOption;

// Works on one unquoted segment only. Each database link name found is added to links in upper
// case, once only, across all segments of the statement.
QString rewriteCode(QString code, QStringList& links) {
    // Any owner prefix is dropped and only the sequence name is captured, so
    // `SYSADM.ORDER_SEQ.nextval` becomes `TV_NEXTVAL('ORDER_SEQ')`.
    static const QRegularExpression nextval(
        QStringLiteral(R"(\b(?:[A-Za-z][\w$#]*\.)?([A-Za-z][\w$#]*)\.NEXTVAL\b)"), CI);
    static const QRegularExpression sysdate(QStringLiteral(R"(\bSYSDATE\b)"), CI);
    static const QRegularExpression minus(QStringLiteral(R"(\bMINUS\b)"), CI);
    // This pattern has no case-insensitive flag, and its character classes do not need one. It
    // captures the object name and the link, and drops any owner.
    static const QRegularExpression link(
        QStringLiteral(R"(\b(?:[A-Za-z][\w$#]*\.)?([A-Za-z][\w$#]*)@([A-Za-z][\w$#]*))"));

    QString out;
    qsizetype last = 0;
    // Copies the text between matches and puts the TV_NEXTVAL call in place of each match.
    for (auto it = nextval.globalMatch(code); it.hasNext();) {
        auto m = it.next();
        out += code.mid(last, m.capturedStart() - last);
        out += QStringLiteral("TV_NEXTVAL('") + m.captured(1).toUpper() + QStringLiteral("')");
        last = m.capturedEnd();
    }
    out += code.mid(last);
    code = out;

    // SYSDATE becomes SQLite's current local date-time text.
    code.replace(sysdate, QStringLiteral("datetime('now','localtime')"));
    code.replace(minus, QStringLiteral("EXCEPT"));
    // ROWNUM < 1 can never be true, so it becomes a constant 0; other ROWNUM conditions are left
    // as written.
    static const QRegularExpression noRow(QStringLiteral(R"(\bROWNUM\s*<\s*1\b)"), CI);
    code.replace(noRow, QStringLiteral("0"));

    out.clear();
    last = 0;
    // `sysadm.emp@remote` becomes `REMOTE.emp`: the link name, in upper case, takes the place of
    // the schema.
    for (auto it = link.globalMatch(code); it.hasNext();) {
        auto m = it.next();
        out += code.mid(last, m.capturedStart() - last);
        const QString linkName = m.captured(2).toUpper();
        if (!links.contains(linkName)) links << linkName;
        out += linkName + '.' + m.captured(1);
        last = m.capturedEnd();
    }
    out += code.mid(last);
    return out;
}

}  // namespace

namespace {

// Doubles each single quote and wraps the text, so O'BRIEN becomes 'O''BRIEN'.
QString sqlLiteral(const QString& text) {
    QString s = text;
    s.replace('\'', QStringLiteral("''"));
    return '\'' + s + '\'';
}

// "SYSADM.RMSPKG" -> {"SYSADM", "RMSPKG"}; an unqualified name belongs to SYSTEM.
std::pair<QString, QString> ownerAndName(const QString& qualified) {
    // Only the first dot splits the name, so "A.B.C" gives owner A and name "B.C".
    const int dot = qualified.indexOf('.');
    if (dot < 0) return {QStringLiteral("SYSTEM"), qualified.toUpper()};
    return {qualified.left(dot).toUpper(), qualified.mid(dot + 1).toUpper()};
}

}  // namespace

// The checks run in a fixed order and the first match returns. Any statement that matches no
// pattern is passed through after the text rewrites and with its trailing semicolons removed.
Translation translateOracle(const QString& sqlIn, const Catalogue& catalogue) {
    Translation t;
    // Only code segments are rewritten, so string contents and quoted identifiers reach SQLite
    // unchanged.
    QList<Segment> segs = splitLiterals(sqlIn);
    for (auto& seg : segs)
        if (!seg.literal) seg.text = rewriteCode(seg.text, t.links);
    // Trailing semicolons are removed so the `\s*$` anchors in the later patterns can match.
    QString sql = joinSegments(segs).trimmed();
    while (sql.endsWith(';')) sql.chop(1);

    static const QRegularExpression package(
        QStringLiteral(
            R"(^CREATE\s+(OR\s+REPLACE\s+)?PACKAGE\s+(BODY\s+)?([\w$#]+(?:\.[\w$#]+)?)\b)"),
        CI);
    static const QRegularExpression dropPackage(
        QStringLiteral(R"(^DROP\s+PACKAGE\s+(BODY\s+)?([\w$#]+(?:\.[\w$#]+)?)\s*$)"), CI);
    // Matches the untouched input, so the stored SOURCE is the package text exactly as written.
    // The package is kept as a row and is never executed.
    if (auto m = package.match(sqlIn.trimmed()); m.hasMatch()) {
        const auto [owner, name] = ownerAndName(m.captured(3));
        const QString type =
            m.captured(2).isEmpty() ? QStringLiteral("PACKAGE") : QStringLiteral("PACKAGE BODY");
        const QString key = QStringLiteral("OWNER = %1 AND OBJECT_NAME = %2 AND OBJECT_TYPE = %3")
                                .arg(sqlLiteral(owner), sqlLiteral(name), sqlLiteral(type));
        // With OR REPLACE, the row with the same owner, name and type is deleted first, and then
        // the insert follows.
        if (!m.captured(1).isEmpty())
            t.statements << QStringLiteral("DELETE FROM SYSADM.%1 WHERE ")
                                    .arg(QLatin1String(kPackageTable)) +
                                key;
        // A body needs a declaration row. TV_REQUIRE fails this statement with the message when
        // the count is zero.
        if (type == QLatin1String("PACKAGE BODY"))
            t.statements << QStringLiteral(
                                "SELECT TV_REQUIRE(COUNT(*), %1) FROM SYSADM.%2 WHERE OWNER = %3 "
                                "AND OBJECT_NAME = %4 AND OBJECT_TYPE = 'PACKAGE'")
                                .arg(sqlLiteral(
                                         QStringLiteral("the package %1.%2 has no declaration")
                                             .arg(owner, name)),
                                     QLatin1String(kPackageTable), sqlLiteral(owner),
                                     sqlLiteral(name));
        t.statements << QStringLiteral(
                            "INSERT INTO SYSADM.%1 (OWNER, OBJECT_NAME, OBJECT_TYPE, SOURCE) "
                            "VALUES (%2, %3, %4, %5)")
                            .arg(QLatin1String(kPackageTable), sqlLiteral(owner), sqlLiteral(name),
                                 sqlLiteral(type), sqlLiteral(sqlIn.trimmed()));
        return t;
    }
    // First fails if no row with that owner and name exists. Without BODY it deletes both the
    // declaration and the body; with BODY it deletes only the body row.
    if (auto m = dropPackage.match(sql); m.hasMatch()) {
        const auto [owner, name] = ownerAndName(m.captured(2));
        const QString where = QStringLiteral("OWNER = %1 AND OBJECT_NAME = %2")
                                  .arg(sqlLiteral(owner), sqlLiteral(name));
        t.statements << QStringLiteral("SELECT TV_REQUIRE(COUNT(*), %1) FROM SYSADM.%2 WHERE %3")
                            .arg(
                                sqlLiteral(
                                    QStringLiteral("object %1.%2 does not exist").arg(owner, name)),
                                QLatin1String(kPackageTable), where);
        t.statements << QStringLiteral("DELETE FROM SYSADM.%1 WHERE %2%3")
                            .arg(QLatin1String(kPackageTable), where,
                                 m.captured(1).isEmpty()
                                     ? QString()
                                     : QStringLiteral(" AND OBJECT_TYPE = 'PACKAGE BODY'"));
        return t;
    }

    static const QRegularExpression truncate(QStringLiteral(R"(^TRUNCATE\s+TABLE\s+(\S+)\s*$)"),
                                             CI);
    // DotMatchesEverything lets the column list run over several lines.
    static const QRegularExpression alter(
        QStringLiteral(R"(^ALTER\s+TABLE\s+(\S+)\s+(MODIFY|ADD|DROP\s+CONSTRAINT)\b\s*(.*)$)"),
        CI | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createIndex(
        QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+(?:([\w$#]+)\.)?([\w$#]+)\s+ON\s+)"
                       R"((?:([\w$#]+)\.)?([\w$#]+)\s*(\(.*)$)"),
        CI | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createUnqualified(
        QStringLiteral(R"(^CREATE\s+(TABLE|VIEW)\s+([A-Za-z][\w$#]*)(\s*\(|\s+AS\b))"), CI);
    static const QRegularExpression createAsSelect(
        QStringLiteral(R"(^CREATE\s+TABLE\s+([\w$#]+(?:\.[\w$#]+)?)\s+AS\s+SELECT\s+\*\s+FROM\s+)"
                       R"(([\w$#]+(?:\.[\w$#]+)?)(\s+WHERE\s+.*)?$)"),
        CI | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression dropTable(
        QStringLiteral(R"(^(DROP\s+TABLE\s+\S+)\s+(PURGE|CASCADE\s+CONSTRAINTS)\s*$)"), CI);

    if (auto m = truncate.match(sql); m.hasMatch()) {
        t.statements << QStringLiteral("DELETE FROM ") + m.captured(1);
        return t;
    }
    if (auto m = alter.match(sql); m.hasMatch()) {
        const QString verb = m.captured(2).toUpper();
        QString rest = m.captured(3).trimmed();
        // Removes one outer pair of parentheses, so "(A NUMBER, B DATE)" becomes "A NUMBER, B
        // DATE".
        if (rest.startsWith('(') && rest.endsWith(')')) rest = rest.mid(1, rest.size() - 2);
        // Builds a query such as `SELECT A, B FROM T WHERE 0`. It returns no rows but fails if the
        // table or any named column is missing.
        if (verb == QLatin1String("MODIFY")) {
            // The declared types stay; the table and the columns must exist, as Oracle
            // requires.
            QStringList columns;
            // Keeps only the first word of each definition, which is the column name.
            for (const QString& def : splitTopLevel(rest))
                columns << def.section(QRegularExpression(QStringLiteral(R"(\s+)")), 0, 0,
                                       QString::SectionSkipEmpty);
            t.statements << QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM ") + m.captured(1) +
                                QStringLiteral(" WHERE 0");
            return t;
        }
        // Both DROP CONSTRAINT and ADD CONSTRAINT give an empty statement list.
        if (verb != QLatin1String("ADD")) return t;  // DROP CONSTRAINT: none are kept
        if (rest.startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive)) return t;
        // Emits one ADD COLUMN statement per definition, because SQLite's ALTER TABLE adds one
        // column at a time.
        for (const QString& column : splitTopLevel(rest))
            t.statements << QStringLiteral("ALTER TABLE ") + m.captured(1) +
                                QStringLiteral(" ADD COLUMN ") + column;
        return t;
    }
    // The schema goes on the index name and the table stays unqualified. The schema comes from the
    // index qualifier, then the table qualifier, then the catalogue, then SYSTEM. For example,
    // `CREATE INDEX IX ON SYSADM.EMP (ID)` becomes `CREATE INDEX SYSADM.IX ON EMP (ID)`.
    if (auto m = createIndex.match(sql); m.hasMatch()) {
        const QString table = m.captured(5);
        QString schema = m.captured(2);
        if (schema.isEmpty()) schema = m.captured(4);
        if (schema.isEmpty()) schema = catalogue.schemaOf(table);
        if (schema.isEmpty()) schema = QStringLiteral("SYSTEM");
        // captured(1) already includes the whitespace after UNIQUE, so no separator is added
        // before "INDEX".
        t.statements << QStringLiteral("CREATE ") + m.captured(1) + QStringLiteral("INDEX ") +
                            schema + '.' + m.captured(3) + QStringLiteral(" ON ") + table + ' ' +
                            m.captured(6);
        return t;
    }
    // Only applies when the catalogue knows the source's columns. It creates the target with those
    // column definitions and then copies the rows, keeping any WHERE clause. If no columns are
    // known, the statement falls through to the patterns below.
    if (auto m = createAsSelect.match(sql); m.hasMatch()) {
        const QString columns = catalogue.columnDefinitions(m.captured(2));
        if (!columns.isEmpty()) {
            QString target = m.captured(1);
            if (!target.contains('.')) target.prepend(QStringLiteral("SYSTEM."));
            t.statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(target, columns);
            t.statements << QStringLiteral("INSERT INTO %1 SELECT * FROM %2%3")
                                .arg(target, m.captured(2), m.captured(3));
            return t;
        }
    }
    // The name must be followed by "(" or AS, so a qualified name never matches. `CREATE TABLE T
    // (A INT)` becomes `CREATE TABLE SYSTEM.T (A INT)`.
    if (auto m = createUnqualified.match(sql); m.hasMatch()) {
        sql.insert(m.capturedStart(2), QStringLiteral("SYSTEM."));
        t.statements << sql;
        return t;
    }
    // Keeps only `DROP TABLE name` and drops the PURGE or CASCADE CONSTRAINTS suffix.
    if (auto m = dropTable.match(sql); m.hasMatch()) {
        t.statements << m.captured(1);
        return t;
    }
    t.statements << sql;
    return t;
}

// --- functions --------------------------------------------------------------------------------

namespace {

// The text is fetched before the byte count, so the count measures the UTF-8 form just produced.
// SQL NULL gives a null QString.
QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when this function
// returns.
void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) {  // Oracle: an empty text is NULL
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// A finite whole value below 9e15 in magnitude is returned as an integer, which stays within a
// double's exact integer range. So 3.0 comes back as 3, while 2.5 and 1e16 stay doubles.
void resultNumber(sqlite3_context* ctx, double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

void resultError(sqlite3_context* ctx, const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

void copyValue(sqlite3_context* ctx, sqlite3_value* v) {
    sqlite3_result_value(ctx, v);
}

// Returns the second argument only when the first is NULL. The chosen value keeps its own storage
// type.
void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    copyValue(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

// NULL matches only NULL. Two numbers compare as doubles, and two texts compare exactly and
// case-sensitively.
bool decodeEquals(sqlite3_value* a, sqlite3_value* b) {
    if (isNull(a) || isNull(b)) return isNull(a) && isNull(b);
    if (isNumeric(a) && isNumeric(b)) return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (isNumeric(a) != isNumeric(b)) {
        // Oracle converts the other side to a number; a text that is none matches nothing.
        const auto na =
            isNumeric(a) ? std::optional<double>(sqlite3_value_double(a)) : parseNumber(argText(a));
        const auto nb =
            isNumeric(b) ? std::optional<double>(sqlite3_value_double(b)) : parseNumber(argText(b));
        return na && nb && *na == *nb;
    }
    return argText(a) == argText(b);
}

// Arguments after the first come in search/result pairs, and an odd one left over is the default.
// With 6 arguments, positions 1 and 3 are tested and argv[5] is the default. With 5 arguments, the
// loop ends at i == argc and the result is NULL.
void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        resultError(ctx, QStringLiteral("DECODE needs at least three arguments"));
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) {
            copyValue(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        copyValue(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

std::optional<QDateTime> dateArg(sqlite3_value* v) {
    return parseIsoDateTime(argText(v));
}

// NULL input gives NULL. A parsed date is returned as ISO date-time text, and text that does not
// fit the mask raises an error naming the mask.
void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = argText(argv[0]);
    // Without a mask Oracle reads its default date format, DD-MON-YYYY here.
    const QString mask = argc > 1 ? argText(argv[1]) : QStringLiteral("DD-MON-YYYY");
    auto dt = parseDateMask(text, mask);
    if (!dt) {
        resultError(ctx,
                    QStringLiteral("not a valid date for the format %1: '%2'").arg(mask, text));
        return;
    }
    resultText(ctx, isoDateTimeText(*dt));
}

// A number is always returned through numberText, and any mask is ignored. Text with a mask must
// read as an ISO date or as a number, otherwise it is an error. Text without a mask is shown as
// DD-MON-YYYY if it is a date, or returned as it is otherwise.
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        resultText(ctx, numberText(sqlite3_value_double(argv[0])));
        return;
    }
    const QString text = argText(argv[0]);
    if (argc > 1) {
        if (auto dt = dateArg(argv[0])) {
            resultText(ctx, formatDateMask(*dt, argText(argv[1])));
            return;
        }
        if (auto n = parseNumber(text)) {
            resultText(ctx, numberText(*n));
            return;
        }
        resultError(ctx, QStringLiteral("TO_CHAR: not a date or number: '%1'").arg(text));
        return;
    }
    if (auto dt = dateArg(argv[0])) {
        resultText(ctx, formatDateMask(*dt, QStringLiteral("DD-MON-YYYY")));
        return;
    }
    resultText(ctx, text);
}

// Numbers pass through unchanged. Text must parse as a number, and the result goes through
// resultNumber, so a whole value comes back as an integer.
void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        copyValue(ctx, argv[0]);
        return;
    }
    const QString text = argText(argv[0]);
    auto n = parseNumber(text);
    if (!n) {
        resultError(ctx, QStringLiteral("invalid number: '%1'").arg(text));
        return;
    }
    resultNumber(ctx, *n);
}

// A missing or NULL second argument means 0 digits.
int digitsArg(int argc, sqlite3_value** argv) {
    return argc > 1 && !isNull(argv[1]) ? sqlite3_value_int(argv[1]) : 0;
}

// Unlike TRUNC, a NULL digit count here gives NULL. Text that is not a date falls through to
// sqlite3_value_double's own conversion of the text.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0])) {
        if (auto dt = dateArg(argv[0])) {  // ROUND(date): the nearest midnight
            QDateTime r(dt->date(), QTime(0, 0));
            // Times from 12:00 onward round to the next midnight; 11:59 rounds down to the same
            // day.
            if (dt->time() >= QTime(12, 0)) r = r.addDays(1);
            resultText(ctx, isoDateTimeText(r));
            return;
        }
    }
    resultNumber(ctx, OraRound(sqlite3_value_double(argv[0]), digitsArg(argc, argv)));
}

// Date text keeps only its date part, as ISO date text. Other text must parse as a number.
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0])) {
        if (auto dt = dateArg(argv[0])) {
            resultText(ctx, isoDateText(dt->date()));
            return;
        }
        auto n = parseNumber(argText(argv[0]));
        if (!n) {
            resultError(ctx, QStringLiteral("invalid number: '%1'").arg(argText(argv[0])));
            return;
        }
        resultNumber(ctx, OraFix(*n, digitsArg(argc, argv)));
        return;
    }
    resultNumber(ctx, OraFix(sqlite3_value_double(argv[0]), digitsArg(argc, argv)));
}

// A number is turned into text first. A width of zero or less, or an empty fill, gives NULL. Text
// longer than width keeps its leftmost characters for both LPAD and RPAD.
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text =
        isNumeric(argv[0]) ? numberText(sqlite3_value_double(argv[0])) : argText(argv[0]);
    const int width = sqlite3_value_int(argv[1]);
    const QString fill = argc > 2 ? argText(argv[2]) : QStringLiteral(" ");
    if (width <= 0 || fill.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (text.size() >= width) {
        resultText(ctx, text.left(width));
        return;
    }
    QString padding;
    while (padding.size() < width - text.size()) padding += fill;
    padding.truncate(width - text.size());
    resultText(ctx, left ? padding + text : text + padding);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

// Increments and reads the sequence in one UPDATE ... RETURNING, so each call returns the value
// after the increment. The name is upper-cased to match the rewritten TV_NEXTVAL('NAME') calls.
void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString name = argText(argv[0]).toUpper();
    const QByteArray sql = QStringLiteral(
                               "UPDATE SYSADM.%1 SET LASTVAL = LASTVAL + INCREMENT_BY "
                               "WHERE NAME = ?1 RETURNING LASTVAL")
                               .arg(QLatin1String(kSequenceTable))
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    const QByteArray nameUtf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, nameUtf8.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
        // Runs the statement to completion before finalizing it.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        sqlite3_result_int64(ctx, v);
        return;
    }
    // SQLITE_DONE with no row means no sequence has that name; any other code reports SQLite's own
    // error.
    const QString err = rc == SQLITE_DONE ? QStringLiteral("sequence does not exist: ") + name
                                          : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    resultError(ctx, err);
}

// Fails with the second argument as the message when the first is NULL or zero, as in the COUNT(*)
// checks that translateOracle generates. Otherwise it returns 1.
void fnRequire(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || sqlite3_value_double(argv[0]) == 0.0) {
        resultError(ctx, argText(argv[1]));
        return;
    }
    sqlite3_result_int(ctx, 1);
}

}  // namespace

// Registers each name once for each argument count, and -1 lets DECODE take any number of
// arguments. TV_NEXTVAL changes data on every call, so it is not marked deterministic.
void registerOracleFunctions(sqlite3* db) {
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    const Fn fns[] = {
        {"NVL", 2, fnNvl, true},
        {"DECODE", -1, fnDecode, true},
        {"TO_DATE", 1, fnToDate, false},
        {"TO_DATE", 2, fnToDate, false},
        {"TO_CHAR", 1, fnToChar, true},
        {"TO_CHAR", 2, fnToChar, true},
        {"TO_NUMBER", 1, fnToNumber, true},
        {"ROUND", 1, fnRound, true},
        {"ROUND", 2, fnRound, true},
        {"TRUNC", 1, fnTrunc, true},
        {"TRUNC", 2, fnTrunc, true},
        {"LPAD", 2, fnLpad, true},
        {"LPAD", 3, fnLpad, true},
        {"RPAD", 2, fnRpad, true},
        {"RPAD", 3, fnRpad, true},
        {"TV_NEXTVAL", 1, fnNextval, false},
        {"TV_REQUIRE", 2, fnRequire, false},
    };
    for (const Fn& f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                   nullptr);
    }
}

// Each view unions the same query over the SYSTEM and SYSADM schemas, filling the {S} placeholder
// with each schema name in turn. The views are TEMP, so they belong to this connection only.
QStringList dictionaryViewStatements() {
    // Internal tables (TV_...) and SQLite's own stay out of the dictionary.
    const QString hidden = QStringLiteral("m.name NOT LIKE 'sqlite%' AND m.name NOT IN ('%1','%2')")
                               .arg(QLatin1String(kSequenceTable), QLatin1String(kPackageTable));
    // extraWhere is appended as it is after the hidden filter, so it must begin with its own "
    // AND".
    auto perSchema = [&](const QString& select, const QString& extraWhere = {}) {
        QStringList parts;
        for (const char* schema : {"SYSTEM", "SYSADM"}) {
            QString s = select;
            s.replace(QStringLiteral("{S}"), QLatin1String(schema));
            parts << s + QStringLiteral(" AND ") + hidden + extraWhere;
        }
        return parts.join(QStringLiteral(" UNION ALL "));
    };
    QStringList out;
    out << QStringLiteral("CREATE TEMP VIEW DBA_TABLES AS ") +
               perSchema(QStringLiteral("SELECT '{S}' AS OWNER, UPPER(m.name) AS TABLE_NAME "
                                        "FROM {S}.sqlite_master m WHERE m.type = 'table'"));
    // DATA_TYPE drops any size in parentheses, so "VARCHAR2(30)" gives VARCHAR2. COLUMN_ID counts
    // from 1, and NULLABLE is 'N' only for NOT NULL columns.
    out << QStringLiteral("CREATE TEMP VIEW DBA_TAB_COLUMNS AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS OWNER, UPPER(m.name) AS TABLE_NAME, UPPER(p.name) AS "
                   "COLUMN_NAME, UPPER(CASE WHEN instr(p.type, '(') > 0 THEN "
                   "trim(substr(p.type, 1, instr(p.type, '(') - 1)) ELSE p.type END) AS "
                   "DATA_TYPE, p.cid + 1 AS COLUMN_ID, p.dflt_value AS DATA_DEFAULT, "
                   "CASE p.\"notnull\" WHEN 1 THEN 'N' ELSE 'Y' END AS NULLABLE "
                   "FROM {S}.sqlite_master m, pragma_table_info(m.name, '{S}') p "
                   "WHERE m.type = 'table'"));
    out << QStringLiteral("CREATE TEMP VIEW DBA_INDEXES AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS OWNER, UPPER(m.name) AS INDEX_NAME, '{S}' AS TABLE_OWNER, "
                   "UPPER(m.tbl_name) AS TABLE_NAME FROM {S}.sqlite_master m "
                   "WHERE m.type = 'index'"));
    out << QStringLiteral("CREATE TEMP VIEW DBA_IND_COLUMNS AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS INDEX_OWNER, UPPER(m.name) AS INDEX_NAME, '{S}' AS "
                   "TABLE_OWNER, UPPER(m.tbl_name) AS TABLE_NAME, UPPER(p.name) AS COLUMN_NAME, "
                   "p.seqno + 1 AS COLUMN_POSITION "
                   "FROM {S}.sqlite_master m, pragma_index_info(m.name, '{S}') p "
                   "WHERE m.type = 'index'"));
    // Package rows keep their stored owner, while every sequence is listed as owned by SYSADM.
    out << QStringLiteral("CREATE TEMP VIEW DBA_OBJECTS AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS OWNER, UPPER(m.name) AS OBJECT_NAME, UPPER(m.type) AS "
                   "OBJECT_TYPE FROM {S}.sqlite_master m WHERE m.type IN ('table', 'index', "
                   "'view')")) +
               QStringLiteral(
                   " UNION ALL SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM SYSADM.%1 "
                   "UNION ALL SELECT 'SYSADM', NAME, 'SEQUENCE' FROM SYSADM.%2")
                   .arg(QLatin1String(kPackageTable), QLatin1String(kSequenceTable));
    // Always empty: WHERE 0 keeps the columns but returns no rows.
    out << QStringLiteral(
        "CREATE TEMP VIEW DBA_CONSTRAINTS AS SELECT NULL AS OWNER, NULL AS TABLE_NAME, "
        "NULL AS CONSTRAINT_NAME, NULL AS CONSTRAINT_TYPE WHERE 0");
    return out;
}

}  // namespace tv
