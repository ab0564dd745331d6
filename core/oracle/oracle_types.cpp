// The type of an expression, as a compiler's type checker gives it: number, text or date (or
// unknown), from its literal, its function, or what the FROM of its query gives the column: a
// table's declaration, or the select list of a query there (a sub-query, a WITH's query, a
// stored view's query, each branch of a set operation), looked for in the query's own FROM and
// then in those of the queries around it (a column is typed only when every source of one FROM
// that has it agrees; one no FROM names is typed by the tables of the whole statement). A date is
// known from its function (TO_DATE, SYSDATE, TRUNC/ROUND/MAX/MIN/NVL of a date) or from a column
// declared DATE in a table the statement names (after FROM, JOIN, UPDATE, INTO), alias or not;
// the catalogue is read once per statement text (and again after DDL). A column of a query in a
// FROM (a sub-query, a WITH's query, a set operation) has the type its select list gave it, a
// CHAR's length included (and a TIMESTAMP's digits of a second), as has the value of a scalar
// or IN sub-query. A linked table's columns are typed where its file declares them DATE or
// TIMESTAMP (the catalogue gives no other). A column whose type is not known here (a linked
// table's other columns, one named in two tables with different types) is a date for + and - by
// its value only, and is joined or compared as it is stored.
// In a typed query a table's DATE column is read as Oracle holds a DATE (TV_DATE_VALUE: its
// stored form, whatever text its writer left), and a TIMESTAMP(n) column as a TIMESTAMP of n
// digits, so that one instant is one value in every comparison, group, DISTINCT, set operation,
// ORDER BY, MIN and MAX; a TIMESTAMP beside a DATE is compared as the instant each is
// (TV_DATE_KEY), and a set operation's column where they meet is a TIMESTAMP in every branch.
// Where a query reads a table's columns without naming them (a *, a NATURAL join, USING), the
// table is read through a query of its own that reads its DATE and TIMESTAMP columns so
// (readTableInstants).
// The conversions Oracle makes where an operator meets two types:
//   a date compared with a text          -> the text read as a date (TV_AS_DATE: the default
//   (=, <, BETWEEN, IN), LIKE on a date     format DD-MON-YYYY, or the stored form); LIKE
//                                           reads the date as TO_CHAR writes it
//   UPDATE ... SET c = <date>            -> a text column c receives TO_CHAR(<date>), the date
//                                           in the default format; a date column the date
// and, in a typed query: a number compared (=, <, BETWEEN, IN) with a text reads the text as a
// number (TO_NUMBER: 'abc' is an invalid number); LIKE reads a number as TO_CHAR writes it; a
// comparison (= <> != < > <= >=) of numbers where one side is worked out (an operator's result,
// a call, a CASE, a group, a long literal) -> TV_CMP(a, b) op 0, and a BETWEEN of such numbers
// (and an interval's comparison and BETWEEN) -> TV_BETWEEN(x, low, high); two CHAR values (a
// text literal is one, and so is a CHAR column, or a sub-query's CHAR) compare blank-padded
// (RTRIM of each; an IN query's values through a WITH of their own); a text compared with a
// date is read with years 1 to 9999. A CASE's WHEN value compares as SQLite does.

#include <QSet>
#include <algorithm>

#include "oracle_expr_rewriter.h"

namespace tv::oracle_sql {

Type functionType(const QString& name, const QList<Type>& args) {
    static const QSet<QString> dates = {"TO_DATE", "ADD_MONTHS", "LAST_DAY",  "NEXT_DAY",
                                        "DATE",    "DATETIME",   "TV_AS_DATE"};
    static const QSet<QString> numbers = {
        "TO_NUMBER",   "LENGTH",      "INSTR",         "COUNT",      "SUM",       "AVG",
        "ABS",         "MOD",         "SIGN",          "CEIL",       "FLOOR",     "POWER",
        "SQRT",        "TOTAL",       "TV_DIV",        "TV_NEXTVAL", "JULIANDAY", "MONTHS_BETWEEN",
        "EXP",         "LN",          "LOG",           "ASCII",      "REMAINDER", "TV_TIMES",
        "ROW_NUMBER",  "RANK",        "DENSE_RANK",    "NTILE",      "CUME_DIST", "PERCENT_RANK",
        "TV_KEEP_SUM", "TV_KEEP_AVG", "TV_KEEP_COUNT", "TV_EXTRACT", "TV_CAST_NUMBER",
        "REGEXP_INSTR", "REGEXP_COUNT"};
    static const QSet<QString> texts = {
        "TO_CHAR", "SUBSTR",  "UPPER",        "LOWER",         "TRIM",           "LTRIM",
        "RTRIM",   "REPLACE", "LPAD",         "RPAD",          "TV_CONCAT",      "CHR",
        "INITCAP", "TV_TRIM", "TV_CAST_TEXT", "REGEXP_SUBSTR", "REGEXP_REPLACE", "TV_PATH_PART"};
    static const QSet<QString> likeFirst = {
        "TRUNC", "ROUND", "MAX",         "MIN",        "GREATEST",    "LEAST",
        "LAG",   "LEAD",  "FIRST_VALUE", "LAST_VALUE", "TV_KEEP_MIN", "TV_KEEP_MAX"};
    static const QSet<QString> firstKnown = {"NVL", "COALESCE", "IFNULL"};
    // A conversion with DEFAULT ... ON CONVERSION ERROR gives the conversion's type.
    const QString u = withoutConversionDefault(name).toUpper();
    // Oracle's aggregates that the engine lacks (oracle_fn_aggregates.cpp).
    static const QSet<QString> statistics = {"MEDIAN", "VARIANCE",   "VAR_POP",    "VAR_SAMP",
                                             "STDDEV", "STDDEV_POP", "STDDEV_SAMP"};
    if (statistics.contains(u)) return Type::Number;
    // Oracle's trigonometric functions, in decimal (oracle_fn_numbers.cpp).
    static const QSet<QString> angles = {"SIN",  "COS",   "TAN",  "ASIN", "ACOS",
                                         "ATAN", "ATAN2", "SINH", "COSH", "TANH"};
    if (angles.contains(u)) return Type::Number;
    // Oracle's analytic forms as the translation writes them (oracle_rewrite_windows.cpp).
    static const QSet<QString> distinct = {"TV_COUNT_DISTINCT", "TV_SUM_DISTINCT",
                                           "TV_AVG_DISTINCT"};
    if (distinct.contains(u)) return Type::Number;
    if (u == QLatin1String("NTH_VALUE") && !args.isEmpty()) return args[0];
    if (u == QLatin1String("TV_LISTAGG")) return Type::Text;
    if (u == QLatin1String("TV_TIMESTAMP") || u == QLatin1String("TO_TIMESTAMP")) return Type::Date;
    if (u == QLatin1String("TV_DSINTERVAL")) return Type::Interval;
    if (dates.contains(u)) return Type::Date;
    if (numbers.contains(u) || u == QLatin1String("TV_UNITS")) return Type::Number;
    if (texts.contains(u)) return Type::Text;
    // An interval's extremes, and the value of another row, are intervals.
    static const QSet<QString> rowValues = {"MAX",  "MIN",         "LAG",
                                            "LEAD", "FIRST_VALUE", "LAST_VALUE"};
    if (rowValues.contains(u) && !args.isEmpty() && args[0] == Type::Interval)
        return Type::Interval;
    if (likeFirst.contains(u) && !args.isEmpty())
        return args[0] == Type::Date || args[0] == Type::Number ? args[0] : Type::Unknown;
    if (firstKnown.contains(u))
        for (Type t : args)
            if (t != Type::Null) return t;
    if (u == QLatin1String("NVL2") && args.size() == 3)
        return args[1] != Type::Null ? args[1] : args[2];
    return Type::Unknown;
}

bool keepsArgumentType(const QString& name) {
    static const QSet<QString> names = {"UPPER",      "LOWER",     "INITCAP",     "MIN",
                                        "MAX",        "LAG",       "LEAD",        "FIRST_VALUE",
                                        "LAST_VALUE", "NTH_VALUE", "TV_KEEP_MIN", "TV_KEEP_MAX"};
    return names.contains(name.toUpper());
}

Type declaredType(const QString& declared) {
    const QString t = declared.section('(', 0, 0).trimmed().toUpper();
    if (t == QLatin1String("DATE") || t.startsWith(QLatin1String("TIMESTAMP"))) return Type::Date;
    static const QSet<QString> numbers = {"NUMBER", "INTEGER", "INT",     "FLOAT",    "REAL",
                                          "DOUBLE", "DECIMAL", "NUMERIC", "SMALLINT", "BIGINT"};
    if (numbers.contains(t)) return Type::Number;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t == QLatin1String("TEXT"))
        return Type::Text;
    return Type::Unknown;
}

int declaredStampDigits(const QString& declared) {
    if (!declared.section('(', 0, 0).trimmed().toUpper().startsWith(QLatin1String("TIMESTAMP")))
        return -1;
    bool ok = false;
    const int n = declared.section('(', 1).section(')', 0, 0).trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 9 ? n : 6;
}

namespace {

// The length a column declared CHAR(n) (or NCHAR(n); CHAR is CHAR(1)) holds; 0 for any other.
int declaredChars(const QString& declared) {
    const QString type = declared.section('(', 0, 0).trimmed().toUpper();
    if (type != QLatin1String("CHAR") && type != QLatin1String("NCHAR") &&
        type != QLatin1String("CHARACTER"))
        return 0;
    // CHAR(5), CHAR(5 CHAR), CHAR(5 BYTE): the first number.
    bool ok = false;
    const int n =
        declared.section('(', 1).section(')', 0, 0).trimmed().section(' ', 0, 0).toInt(&ok);
    return ok && n > 0 ? n : 1;
}

}  // namespace

QStringList ExprRewriter::listedDeclarations() const {
    QStringList out;
    for (const Listed& c : listed_) {
        if (c.star) return {};
        const Type t = c.number ? Type::Number : c.type;
        out << (t == Type::Number                 ? QStringLiteral("NUMBER")
                : t == Type::Date && c.stamp >= 0 ? QStringLiteral("TIMESTAMP(%1)").arg(c.stamp)
                : t == Type::Date                 ? QStringLiteral("DATE")
                : t == Type::Text && c.chars > 0  ? QStringLiteral("CHAR(%1)").arg(c.chars)
                : t == Type::Text && c.chars == 0 ? QStringLiteral("VARCHAR2")
                                                  : QString());
    }
    return out;
}

// A text literal as blank-padded comparison sees it: its trailing blanks go (one stays of a
// text of blanks only).
QString ExprRewriter::unpadded(const QString& quoted) {
    QString inner = quoted.mid(1, quoted.size() - 2);
    while (inner.size() > 1 && inner.endsWith(' ')) inner.chop(1);
    return '\'' + inner + '\'';
}

// One side of a blank-padded comparison: a literal without its trailing blanks, a CHAR
// column's value without those it holds (Oracle pads it to its width; a value may come
// padded or not).
QString ExprRewriter::withoutPadding(const QString& body, const Expr& e) {
    return e.textLiteral ? unpadded(body.trimmed())
                         : QStringLiteral("RTRIM(") + body.trimmed() + ')';
}

// A CHAR value of a typed query: a column declared CHAR (or NCHAR) in every table the statement
// names that has it, a value worked out as one (CAST AS CHAR), or one that a sub-query, an
// inline view, a WITH's query or a set operation gives as CHAR.
bool ExprRewriter::padded(const Expr& e) {
    return (decimal && e.fixedChar) || charLength(e) != 0 ||
           (decimal && !e.textLiteral && charsOf(e) != 0);
}

// The length of a typed query's CHAR value: n of a CHAR(n), a text literal's own (a literal is
// CHAR), -1 for a CHAR of a length not known here, 0 for any other value.
int ExprRewriter::charsOf(const Expr& e) {
    if (!decimal) return 0;
    if (e.textLiteral) {
        const QString body = e.body.trimmed();
        return body.size() > 1 && body.startsWith('\'') && body.endsWith('\'')
                   ? int(body.mid(1, body.size() - 2).replace(QLatin1String("''"), "'").size())
                   : -1;
    }
    if (e.fixedChar) return e.charWidth > 0 ? e.charWidth : -1;
    if (const int n = charLength(e)) return n;
    const Listed* c = derivedOf(e);
    return c ? c->chars : 0;
}

// The column of a query in a FROM that a column operand names, where no table of the statement
// declares it.
const ExprRewriter::Listed* ExprRewriter::derivedOf(const Expr& e) {
    if (e.name.isEmpty() || e.computed || e.type != Type::Unknown) return nullptr;
    // (A query's column that no FROM gives by name is no query's: resolveColumn looked.)
    if (const auto r = resolveColumn(e.name)) return r->derived;
    return nullptr;
}

// What a column operand names: looked for in the FROM of the query it stands in, then in the
// FROM of each query around it, so that a query's column takes the type of the expression that
// makes it whatever the tables of other queries call their columns. Nullopt where no FROM gives
// it by name (a column a * brings, a table the catalogue does not know).
std::optional<ExprRewriter::Resolved> ExprRewriter::resolveColumn(const QStringList& name) {
    if (name.isEmpty()) return std::nullopt;
    const QString& column = name.last();
    const QString qualifier = name.size() > 1 ? name[name.size() - 2] : QString();
    const QString key = qualifier + '.' + column;
    std::optional<Resolved> found;
    std::vector<Scope*> passed;
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s) {
        if (s->tables.isEmpty() && s->byAlias.isEmpty() && s->byColumn.isEmpty()) continue;
        if (const auto out = s->outward.constFind(key); out != s->outward.constEnd()) {
            found = *out;
            break;
        }
        passed.push_back(&*s);
        auto cached = s->resolved.constFind(key);
        if (cached == s->resolved.constEnd())
            cached = s->resolved.insert(key, resolveIn(*s, qualifier, column));
        if (*cached) {
            found = *cached;
            break;
        }
    }
    for (Scope* s : passed) s->outward.insert(key, found);
    return found;
}

// `column` in one FROM: the tables that have it and the queries that give it agree on its type
// (a column of tables that disagree is typed as stored), and a CHAR's length (-1 where CHARs of
// different lengths meet).
std::optional<ExprRewriter::Resolved> ExprRewriter::resolveIn(Scope& scope,
                                                              const QString& qualifier,
                                                              const QString& column) {
    Resolved r;
    int found = 0;
    bool allChar = true;
    auto add = [&](Type t, int chars, int stamp) {
        if (found++ == 0) {
            r.type = t;
            r.chars = chars;
            r.stamp = stamp;
            return;
        }
        // A DATE beside a TIMESTAMP is neither; TIMESTAMPs keep the most digits of either.
        if (r.type != t || (r.stamp < 0) != (stamp < 0)) r.type = Type::Unknown;
        r.stamp = std::max(r.stamp, stamp);
        if (r.chars != chars) r.chars = r.chars != 0 && chars != 0 ? -1 : 0;
    };
    for (const TableRef& ref : scope.tables) {
        if (!qualifier.isEmpty() && qualifier != ref.alias && qualifier != ref.table &&
            qualifier != ref.table.section('.', -1))
            continue;
        const QString declared = columnsOfTable(ref.table).value(column);
        if (declared.isEmpty()) continue;
        const int chars = declaredChars(declared);
        allChar = allChar && chars != 0;
        add(declaredType(declared), chars, declaredStampDigits(declared));
    }
    if (!allChar) r.chars = 0;
    const int ofTables = found;
    const Listed* derived = nullptr;
    if (qualifier.isEmpty()) {
        if (const auto c = scope.byColumn.constFind(column); c != scope.byColumn.constEnd())
            derived = &*c;
    } else if (const auto v = scope.byAlias.constFind(qualifier); v != scope.byAlias.constEnd()) {
        for (const Listed& c : *v)
            if (c.name == column) derived = &c;
    }
    if (derived) {
        const Type t = derived->number ? Type::Number : derived->type;
        if (ofTables == 0) {
            r = {t, 0, derived, derived->stamp};
            ++found;
        } else {
            // A table's column and a query's of one name: Oracle's ambiguity; typed only where
            // they agree, and read as stored.
            add(t, 0, derived->stamp);
            r.chars = 0;
        }
    }
    if (found == 0) return std::nullopt;
    return r;
}

// The length of a typed query's column declared CHAR(n) (or NCHAR(n); CHAR is CHAR(1)) in every
// table the statement names that has it: 0 when it is not one, -1 when the tables declare
// different lengths.
int ExprRewriter::charLength(const Expr& e) {
    if (!decimal || e.name.isEmpty() || e.computed || e.type != Type::Unknown) return 0;
    if (const auto r = resolveColumn(e.name)) return r->derived ? 0 : r->chars;
    const QString column = e.name.last();
    const QString qualifier = e.name.size() > 1 ? e.name[e.name.size() - 2] : QString();
    const QString key = qualifier + '.' + column;
    if (const auto it = paddedBy_.constFind(key); it != paddedBy_.constEnd()) return *it;
    int length = 0;
    bool padded = true;
    for (const TableRef& ref : tables) {
        if (!qualifier.isEmpty() && qualifier != ref.alias && qualifier != ref.table &&
            qualifier != ref.table.section('.', -1))
            continue;
        const QString declared = columnsOfTable(ref.table).value(column);
        if (declared.isEmpty()) continue;
        const QString type = declared.section('(', 0, 0).trimmed().toUpper();
        padded = padded && (type == QLatin1String("CHAR") || type == QLatin1String("NCHAR") ||
                            type == QLatin1String("CHARACTER"));
        // CHAR(5), CHAR(5 CHAR), CHAR(5 BYTE): the first number.
        bool ok = false;
        const int n =
            declared.section('(', 1).section(')', 0, 0).trimmed().section(' ', 0, 0).toInt(&ok);
        const int declaredLength = ok && n > 0 ? n : 1;
        length = length == 0 || length == declaredLength ? declaredLength : -1;
    }
    if (!padded) length = 0;
    paddedBy_.insert(key, length);
    return length;
}

// A CHAR(n) column where a value is read: its text padded with blanks to n, as Oracle holds it
// (the table keeps what was inserted), so that LENGTH, ||, RPAD, LIKE, GROUP BY and a VARCHAR2
// beside it see every blank. Not in a list of names (USING (c)).
void ExprRewriter::readPadded(Expr& e, Nodes seq) {
    if (!decimal || namesOnly_.contains(seq.data()) || e.name.last() == QLatin1String("*")) return;
    const int length = charLength(e);
    if (length <= 0) return;
    readAs(e, QStringLiteral("TV_PAD(%1, %2)").arg(e.body, QString::number(length)));
    e.fixedChar = true;
    e.charWidth = length;
}

// A DATE or a TIMESTAMP column where a value is read in a typed query: as Oracle holds it, a
// DATE in its stored form whatever text its writer left (TV_DATE_VALUE), a TIMESTAMP(n) to its n
// digits of a second, so that one instant is one value wherever it is compared, grouped,
// de-duplicated or ordered, and a TIMESTAMP's difference is an interval by its value too. A
// query's column is read as its query gave it. Not in a list of names (USING (c)).
void ExprRewriter::readInstant(Expr& e, Nodes seq) {
    if (!decimal || namesOnly_.contains(seq.data()) || e.name.last() == QLatin1String("*")) return;
    const Resolved c = columnRead(e);
    if (c.type != Type::Date) return;
    if (c.stamp >= 0) {
        e.timestamp = true;
        e.stampDigits = c.stamp;
    }
    if (c.derived) return;
    readAs(e, c.stamp >= 0 ? QStringLiteral("TV_TIMESTAMP(%1, %2)").arg(e.body).arg(c.stamp)
                           : QStringLiteral("TV_DATE_VALUE(%1)").arg(e.body));
}

// A table of a typed query's FROM whose columns its query reads without naming them (a * of the
// select list, a NATURAL join, USING) and which declares a DATE or a TIMESTAMP column: read
// through a query of its own that gives each such column as readInstant reads one named, so that
// the * shows, de-duplicates and carries outward one instant as one value, and the join compares
// instants. `i` stands after the table's name (and after its link, which the query takes).
void ExprRewriter::readTableInstants(Expr& e, Nodes seq, int& i) {
    if (!decimal || !catalogue || !catalogue->columnNames || e.name.isEmpty() ||
        e.name.size() > 2 || e.name.last() == QLatin1String("*"))
        return;
    QString table = e.name.join('.');
    QString written = e.body;
    int next = i;
    if (next + 1 < seq.size() && !seq[next].group && seq[next].token.kind == Token::Op &&
        seq[next].token.text == QLatin1String("@") && !seq[next + 1].group &&
        seq[next + 1].token.kind == Token::Word) {
        table = seq[next + 1].token.text.toUpper() + '.' + e.name.last();
        written += seq[next].token.space + seq[next].token.text + seq[next + 1].token.space +
                   seq[next + 1].token.text;
        next += 2;
    } else if (e.name.size() == 1 && withQueries_.contains(e.name[0])) {
        return;
    }
    if (!readsUnnamedColumns(seq) || !declaresInstants(table)) return;
    const auto& declared = columnsOfTable(table);
    QStringList list;
    for (const QString& name : catalogue->columnNames(table)) {
        const QString type = declared.value(name.toUpper());
        const QString quoted = quotedIdentifier(name);
        if (declaredType(type) != Type::Date) {
            list << quoted;
            continue;
        }
        // Headed as Oracle names the column, as a named one is (readAs).
        const QString heading = quotedIdentifier(name.toUpper());
        const int stamp = declaredStampDigits(type);
        list << (stamp >= 0 ? QStringLiteral("TV_TIMESTAMP(%1, %2) AS %3").arg(quoted).arg(stamp)
                            : QStringLiteral("TV_DATE_VALUE(%1) AS %2").arg(quoted))
                    .arg(heading);
    }
    if (list.isEmpty()) return;
    e.body = QStringLiteral("(SELECT %1 FROM %2)").arg(list.join(QStringLiteral(", ")), written);
    // Known by its name where no alias follows.
    const bool aliased =
        next < seq.size() && !seq[next].group &&
        (isWord(seq[next], "AS") || seq[next].token.kind == Token::QuotedId ||
         (seq[next].token.kind == Token::Word && !isKeyword(seq[next].token.text)));
    if (!aliased) e.body += ' ' + seq[i - 1].token.text;
    i = next;
}

bool ExprRewriter::declaresInstants(const QString& table) {
    const auto& declared = columnsOfTable(table);
    return std::any_of(declared.cbegin(), declared.cend(),
                       [](const QString& t) { return declaredType(t) == Type::Date; });
}

// schema.table.column (or .*) of a table that its FROM reads through its instants: the engine
// knows that query by the table's name alone.
void ExprRewriter::nameWithoutSchema(Expr& e) {
    if (!decimal || e.name.size() != 3) return;
    const QString table = e.name[0] + '.' + e.name[1];
    for (auto s = scopes_.crbegin(); s != scopes_.crend(); ++s) {
        if (!s->readAsInstants.contains(table)) continue;
        e.body = e.body.section('.', 1).trimmed();
        e.name.removeFirst();
        return;
    }
}

// Whether `seq` reads the columns of its FROM's tables without naming them: a * or a q.* of its
// select list, a NATURAL join, a join's USING. Read once per sequence.
bool ExprRewriter::readsUnnamedColumns(Nodes seq) {
    if (const auto it = unnamedReads_.constFind(seq.data()); it != unnamedReads_.constEnd())
        return *it;
    bool reads = false;
    for (int k = 0; k < seq.size() && !reads; ++k) {
        const Node& n = seq[k];
        if (n.group) continue;
        if (isWord(n, "NATURAL") || isWord(n, "USING")) reads = true;
        if (n.token.text != QLatin1String("*") || k == 0 || seq[k - 1].group) continue;
        const Token& before = seq[k - 1].token;
        reads = before.text == QLatin1String(".") || before.kind == Token::Comma ||
                isWord(seq[k - 1], "SELECT") || isWord(seq[k - 1], "DISTINCT") ||
                isWord(seq[k - 1], "UNIQUE") || isWord(seq[k - 1], "ALL");
    }
    unnamedReads_.insert(seq.data(), reads);
    return reads;
}

// A column read through the layer's own call: headed by its name as Oracle reads it
// (upper-cased unless quoted), which a select list keeps (keepHeader).
void ExprRewriter::readAs(Expr& e, const QString& body) {
    e.header = e.body.section('.', -1).trimmed();
    if (!e.header.startsWith('"')) e.header = e.header.toUpper();
    e.body = body;
}

// A select list's item rewritten into the layer's own call keeps the header it has as written
// (and the name a query around it reads): TV_PAD(c, n) AS "c", CASE ... END AS "DECODE(...)".
void ExprRewriter::keepHeader(Expr& e) {
    if (e.header.isEmpty()) return;
    const bool quoted = e.header.size() > 1 && e.header.startsWith('"') && e.header.endsWith('"');
    QString name = quoted ? e.header.mid(1, e.header.size() - 2) : e.header;
    if (!quoted) name.replace('"', QLatin1String("\"\""));
    e.body += QStringLiteral(" AS \"") + name + '"';
}

// A DATE or a TIMESTAMP (a text read as a date) as the instant it is, whatever digits of a
// second each holds: the form in which a DATE and a TIMESTAMP compare.
QString ExprRewriter::instantKey(const QString& body, Type type) {
    const QString value = body.trimmed();
    return QStringLiteral("TV_DATE_KEY(") +
           (type == Type::Text ? QStringLiteral("TV_AS_DATE(") + value + ')' : value) + ')';
}

// One bound of a BETWEEN, converted as a comparison with its left operand converts it; after
// the upper bound, under decimal arithmetic where an operand is worked out, the whole is
// TV_BETWEEN(L, lo, hi), which compares as TV_CMP does, L written once.
void ExprRewriter::emitBound(QString& out, Between& b, Expr& e) {
    const Type t = typed(e);
    if (!checkComparable(b.left, t, out.mid(b.leftStart) + e.lead + e.body)) return;
    if (b.padded && e.textLiteral) {
        e.body = unpadded(e.body.trimmed());
        if (b.stage == 1) {
            out.insert(b.leftEnd, ')');
            out.insert(b.leftStart, QStringLiteral("RTRIM("));
            b.leftEnd += 7;
        }
    } else if (decimal && b.left == Type::Number && t == Type::Text) {
        e.body = QStringLiteral("TO_NUMBER(") + e.body.trimmed() + ')';
        e.computed = true;
    } else if (b.left == Type::Date && t == Type::Text) {
        e.body = QStringLiteral("TV_AS_DATE(") + e.body.trimmed() + ')';
    } else if (decimal && b.left == Type::Text && t == Type::Number) {
        out.insert(b.leftEnd, ')');
        out.insert(b.leftStart, QStringLiteral("TO_NUMBER("));
        b.leftEnd += 11;
        b.left = Type::Number;
        b.computed = true;
    }
    b.computed = b.computed || e.computed;
    if (b.stage == 1) {
        out += apart(out, e.lead) + e.body;
        b.lower = e.body.trimmed();
        b.lowerEnd = int(out.size());
        b.lowerStart = b.lowerEnd - int(e.body.size());
        b.lowerType = b.left == Type::Date && t == Type::Text ? Type::Date : t;
        b.stamped = b.stamped || e.timestamp;
        b.stage = 2;
        return;
    }
    if ((b.stamped || e.timestamp) && b.left != Type::Number && b.left != Type::Interval &&
        t != Type::Number && b.lowerType != Type::Number) {
        // A TIMESTAMP beside a DATE: each of the three as the instant it is (a bound that is a
        // text is read as a date already where the operand is one).
        e.body = instantKey(e.body, b.left == Type::Date ? Type::Date : t);
        const QString lower = out.mid(b.lowerStart, b.lowerEnd - b.lowerStart);
        out.replace(b.lowerStart, lower.size(), instantKey(lower, b.lowerType));
        const QString left = out.mid(b.leftStart, b.leftEnd - b.leftStart);
        out.replace(b.leftStart, left.size(), instantKey(left, b.left));
        out += apart(out, e.lead) + e.body;
        b = {};
        return;
    }
    if ((decimal && b.computed && b.left != Type::Text && b.left != Type::Date &&
         (b.left == Type::Number || t == Type::Number)) ||
        (decimal && b.left == Type::Interval)) {
        const QString left = out.mid(b.leftStart, b.leftEnd - b.leftStart);
        out.truncate(b.leftStart);
        out += QStringLiteral("%1TV_BETWEEN(%2, %3, %4)")
                   .arg(b.negated ? QStringLiteral("NOT ") : QString(), left, b.lower,
                        e.body.trimmed());
    } else {
        out += apart(out, e.lead) + e.body;
    }
    b = {};
}

// `left IN (list)`: a text in the list beside a number is read as a number (and a text
// operand beside numbers), a text beside a date as a date. False when nothing is converted:
// the list is written as it stands.
bool ExprRewriter::emitInList(QString& out, Pending& left, const Node& in, const Node& list) {
    if (const auto row = rowValues_.constFind(left.node); left.node && row != rowValues_.constEnd())
        return emitRowIn(out, left, *row, in, list);
    const auto found = emitted_.constFind(&list);
    if (found == emitted_.constEnd()) return false;
    if (!list.children.isEmpty() &&
        (isWord(list.children[0], "SELECT") || isWord(list.children[0], "WITH"))) {
        // A CHAR beside a query's CHAR column: compared blank-padded, each of the query's
        // values without its trailing blanks; a DATE beside a query's TIMESTAMP (or the
        // other way round): each as the instant it is.
        const Type lt = left.type == Type::Unknown ? typed(left.expr) : left.type;
        const bool padIn =
            found->chars.size() == 1 && found->chars[0] != 0 && charsOf(left.expr) != 0;
        const bool stamped = found->types.size() == 1 && found->stamps.size() == 1 &&
                             (left.expr.timestamp || found->stamps[0]) &&
                             (lt == Type::Date || lt == Type::Text) &&
                             found->types[0] == Type::Date;
        if (!padIn && !stamped) return false;
        const Emitted inner = takeEmitted(list);
        const QString l = out.mid(left.bodyStart, left.end - left.bodyStart);
        out.replace(left.bodyStart, left.end - left.bodyStart,
                    padIn ? withoutPadding(l, left.expr) : instantKey(l, lt));
        out += in.token.space + in.token.text + list.token.space + list.token.text +
               QStringLiteral("WITH TV_IN(TV_V) AS (%1) SELECT %2 FROM TV_IN")
                   .arg(inner.text, padIn ? QStringLiteral("RTRIM(TV_V)")
                                          : instantKey(QStringLiteral("TV_V"), Type::Date)) +
               list.close.text;
        return true;
    }
    const QList<Type>& types = found->types;
    const Type lt = left.type == Type::Unknown ? typed(left.expr) : left.type;
    const bool toNumber =
        decimal && (lt == Type::Number || (lt == Type::Text && types.contains(Type::Number)));
    const bool toDate = lt == Type::Date;
    // A CHAR column among text literals: compared blank-padded.
    bool padIn = padded(left.expr) && !found->items.isEmpty();
    for (const QString& item : found->items)
        padIn = padIn && item.size() > 1 && item.startsWith('\'') && item.endsWith('\'');
    // A TIMESTAMP beside a DATE: each compared as the instant it is.
    bool stamped = left.expr.timestamp || found->stamps.contains(true);
    stamped = stamped && lt != Type::Number && lt != Type::Interval && !toNumber &&
              !types.contains(Type::Number) && !types.contains(Type::Interval);
    if (!(toNumber && types.contains(Type::Text)) && !(toDate && types.contains(Type::Text)) &&
        !(toNumber && lt == Type::Text) && !padIn && !stamped)
        return false;
    const Emitted inner = takeEmitted(list);
    if (inner.items.size() != inner.types.size()) return false;
    QStringList parts;
    for (int k = 0; k < inner.items.size(); ++k)
        parts << (stamped ? instantKey(inner.items[k], inner.types[k])
                  : padIn ? unpadded(inner.items[k])
                  : inner.types[k] == Type::Text ? (toNumber ? QStringLiteral("TO_NUMBER(")
                                                             : QStringLiteral("TV_AS_DATE(")) +
                                                       inner.items[k] + ')'
                                                 : inner.items[k]);
    if (stamped) {
        const QString l = out.mid(left.bodyStart, left.end - left.bodyStart);
        out.replace(left.bodyStart, l.size(), instantKey(l, lt));
    }
    if (padIn) {
        out.insert(left.end, ')');
        out.insert(left.bodyStart, QStringLiteral("RTRIM("));
    }
    if (toNumber && lt == Type::Text) {
        out.insert(left.end, ')');
        out.insert(left.bodyStart, QStringLiteral("TO_NUMBER("));
    }
    out += in.token.space + in.token.text + list.token.space + list.token.text +
           parts.join(QStringLiteral(", ")) + list.close.text;
    return true;
}

// `(a, b) IN (query)` and `(a, b) IN ((x, y), ...)`: each pair compared as = compares it (CHAR
// values blank-padded, a text beside a number read as a number, beside a date as a date, a
// TIMESTAMP beside a DATE as an instant), a position converted alike for every row; a query's
// values through a WITH of their own. False when nothing is converted.
bool ExprRewriter::emitRowIn(QString& out, Pending& left, const Emitted& row, const Node& in,
                             const Node& list) {
    const auto found = emitted_.constFind(&list);
    const int n = int(row.items.size());
    if (found == emitted_.constEnd() || row.types.size() != n || row.chars.size() != n ||
        row.stamps.size() != n)
        return false;
    auto literal = [](const QString& item) {
        return item.size() > 1 && item.startsWith('\'') && item.endsWith('\'');
    };
    struct Value {
        QString item;
        Type type = Type::Unknown;
        int chars = 0;
        bool stamp = false;
    };
    const bool query = !list.children.isEmpty() &&
                       (isWord(list.children[0], "SELECT") || isWord(list.children[0], "WITH"));
    QList<QList<Value>> rows;
    if (query) {
        if (found->types.size() != n || found->chars.size() != n || found->stamps.size() != n)
            return false;
        QList<Value> columns;
        for (int k = 0; k < n; ++k)
            columns.append({QStringLiteral("TV_V%1").arg(k + 1), found->types[k], found->chars[k],
                            found->stamps[k]});
        rows.append(columns);
    } else {
        for (const Node& c : list.children) {
            if (isComma(c)) continue;
            const auto r = rowValues_.constFind(&c);
            if (!c.group || r == rowValues_.constEnd() || r->items.size() != n ||
                r->chars.size() != n || r->stamps.size() != n)
                return false;
            QList<Value> values;
            for (int k = 0; k < n; ++k)
                values.append({r->items[k], r->types[k], r->chars[k], r->stamps[k]});
            rows.append(values);
        }
        if (rows.isEmpty()) return false;
    }
    QStringList lefts;
    QList<QStringList> rights(rows.size());
    bool changed = false;
    for (int k = 0; k < n; ++k) {
        const Type lt = row.types[k];
        bool pad = row.chars[k] != 0, stamp = row.stamps[k], numbers = false, texts = false;
        for (const QList<Value>& r : rows) {
            pad = pad && r[k].chars != 0;
            stamp = stamp || r[k].stamp;
            numbers = numbers || r[k].type == Type::Number || r[k].type == Type::Interval;
            texts = texts || r[k].type == Type::Text;
        }
        stamp = stamp && !numbers && lt != Type::Number && lt != Type::Interval;
        const bool leftNumber = decimal && lt == Type::Text && numbers;
        const bool leftDate = lt == Type::Text && !pad && !stamp && !numbers;
        QString l = row.items[k];
        if (pad)
            l = literal(l) ? unpadded(l) : QStringLiteral("RTRIM(") + l + ')';
        else if (stamp)
            l = instantKey(l, lt);
        else if (leftNumber)
            l = QStringLiteral("TO_NUMBER(") + l + ')';
        lefts << l;
        changed = changed || l != row.items[k];
        for (int r = 0; r < rows.size(); ++r) {
            const Value& v = rows[r][k];
            QString item = v.item;
            if (pad)
                item = literal(item) ? unpadded(item) : QStringLiteral("RTRIM(") + item + ')';
            else if (stamp)
                item = instantKey(item, lt == Type::Date ? v.type : Type::Date);
            else if (v.type == Type::Text && decimal && (lt == Type::Number || leftNumber))
                item = QStringLiteral("TO_NUMBER(") + item + ')';
            else if (v.type == Type::Text && lt == Type::Date)
                item = QStringLiteral("TV_AS_DATE(") + item + ')';
            else if (v.type == Type::Date && leftDate)
                lefts[k] = QStringLiteral("TV_AS_DATE(") + row.items[k] + ')';
            rights[r] << item;
            changed = changed || item != v.item || lefts[k] != row.items[k];
        }
    }
    if (!changed) return false;
    const Emitted inner = takeEmitted(list);
    out.replace(left.bodyStart, left.end - left.bodyStart,
                '(' + lefts.join(QStringLiteral(", ")) + ')');
    QString values;
    if (query) {
        QStringList names;
        for (int k = 0; k < n; ++k) names << QStringLiteral("TV_V%1").arg(k + 1);
        values = QStringLiteral("WITH TV_IN(%1) AS (%2) SELECT %3 FROM TV_IN")
                     .arg(names.join(QStringLiteral(", ")), inner.text,
                          rights[0].join(QStringLiteral(", ")));
    } else {
        QStringList tuples;
        for (const QStringList& r : rights) tuples << '(' + r.join(QStringLiteral(", ")) + ')';
        values = tuples.join(QStringLiteral(", "));
    }
    out += in.token.space + in.token.text + list.token.space + list.token.text + values +
           list.close.text;
    return true;
}

// Under decimal arithmetic, a comparison of numbers where one side is worked out: compared
// by TV_CMP, which reads a number held as text (past a double's digits) as the number.
bool ExprRewriter::decimalComparison(const Expr& l, Type lt, const Expr& r, Type rt) const {
    auto other = [](Type t) { return t == Type::Text || t == Type::Date; };
    return decimal && (l.computed || r.computed) && !other(lt) && !other(rt) &&
           (lt == Type::Number || rt == Type::Number);
}

const QHash<QString, QString>& ExprRewriter::columnsOfTable(const QString& table) {
    auto it = columnsOf.find(table);
    if (it == columnsOf.end())
        it = columnsOf.insert(table, catalogue && catalogue->columnTypes
                                         ? catalogue->columnTypes(table)
                                         : QHash<QString, QString>());
    return it.value();
}

// The type of a column operand from the tables the statement names: known only when every
// table that has such a column agrees. Worked out once per qualifier, so that a statement
// of many tables and many columns takes time linear in their numbers.
Type ExprRewriter::typed(const Expr& e) {
    if (e.name.isEmpty() || e.type != Type::Unknown) return e.type;
    return columnRead(e).type;
}

// What a column operand reads: its type and a TIMESTAMP's digits, from the FROM that gives it,
// else from the tables the statement names, else from the column of a query in a FROM (typed
// as its select list gave it); with that query's column where one gives it.
ExprRewriter::Resolved ExprRewriter::columnRead(const Expr& e) {
    if (const auto r = resolveColumn(e.name)) return *r;
    // No FROM around gives it by name: typed by the statement's tables that have it.
    return declaredColumn(e);
}

ExprRewriter::Resolved ExprRewriter::declaredColumn(const Expr& e) {
    const QString column = e.name.last();
    const QString qualifier = e.name.size() > 1 ? e.name[e.name.size() - 2] : QString();
    auto it = typesBy_.find(qualifier);
    if (it == typesBy_.end()) it = typesBy_.insert(qualifier, columnTypesFor(qualifier));
    return it.value().value(column);
}

QHash<QString, ExprRewriter::Resolved> ExprRewriter::columnTypesFor(const QString& qualifier) {
    if (!tablesNamed_) {
        tablesNamed_.emplace();
        for (int k = 0; k < tables.size(); ++k) {
            const TableRef& ref = tables[k];
            QSet<QString> names = {ref.table, ref.table.section('.', -1)};
            if (!ref.alias.isEmpty()) names.insert(ref.alias);
            for (const QString& name : names) (*tablesNamed_)[name].append(k);
        }
    }
    QList<int> refs;
    if (qualifier.isEmpty())
        for (int k = 0; k < tables.size(); ++k) refs.append(k);
    else
        refs = tablesNamed_->value(qualifier);
    QHash<QString, Resolved> out;
    QSet<QString> seen;
    for (const int k : refs) {
        const QString& table = tables[k].table;
        if (seen.contains(table) || !ticked()) continue;
        seen.insert(table);
        const auto& cols = columnsOfTable(table);
        for (auto c = cols.constBegin(); c != cols.constEnd(); ++c) {
            const Resolved declared{declaredType(c.value()), 0, nullptr,
                                    declaredStampDigits(c.value())};
            auto o = out.find(c.key());
            if (o == out.end())
                out.insert(c.key(), declared);
            else if (o->type != declared.type || (o->stamp < 0) != (declared.stamp < 0))
                *o = {};  // tables that disagree
            else
                o->stamp = std::max(o->stamp, declared.stamp);
        }
    }
    return out;
}

}  // namespace tv::oracle_sql
