// Oracle's calls written with keywords inside their parentheses:
//   TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> TV_TRIM(s, c, 'side'): c must be one character
//                                               (a blank when left out)
//   ROUND(SUM(x) [, n]), in the program's      -> TV_ROUND_SUM(x, n, 'SUM(x)'): the exact sum at n
//   statements                                    places as a number column keeps it, or refused
//                                                 naming the sum (oracle_functions.h)
//   CAST(x AS type [DEFAULT d ON CONVERSION ERROR] [, mask [, nls]]), in a typed query
//                                            -> TV_CAST_NUMBER(x, precision, scale) to a number
//                                               type (a negative scale rounds to tens, hundreds),
//                                               TV_CAST_TEXT(x, length, padded) to a text type,
//                                               TV_AS_DATE(x) to DATE, TV_TIMESTAMP(x, n) to
//                                               TIMESTAMP; x under a mask read by TO_NUMBER,
//                                               TO_DATE or TO_TIMESTAMP; a precision or scale
//                                               out of Oracle's range is ORA-01727, -01728 or
//                                               -01724
//   TO_NUMBER|TO_DATE|TO_TIMESTAMP(x DEFAULT d ON CONVERSION ERROR [, mask [, nls]]), in a typed
//   query                                    -> TV_DEFAULT_TO_NUMBER(x [, mask [, nls]], d): d
//                                               converted where x does not convert
// (EXTRACT(f FROM d) is oracle_rewrite_datetime.cpp's.)

#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

#include "oracle_rewrites.h"

namespace tv::oracle_sql {

// Oracle's TRIM([LEADING | TRAILING | BOTH] [c] FROM s) -> TV_TRIM(s, c, 'side') (c a blank
// when left out), in every group of the statement, from a stack of its own.
void rewriteTrimFrom(QList<Node>& tree, QString& error) {
    struct Open {
        QList<Node>* seq;
        int next;
    };
    std::vector<Open> open{{&tree, 0}};
    while (!open.empty() && error.isEmpty()) {
        QList<Node>& seq = *open.back().seq;
        const int i = open.back().next++;
        if (i >= seq.size()) {
            open.pop_back();
            continue;
        }
        if (seq[i].group) open.push_back({&seq[i].children, 0});
        if (!isWord(seq[i], "TRIM") || i + 1 >= seq.size() || !seq[i + 1].group) continue;
        const QList<Node>& args = seq[i + 1].children;
        int from = -1;
        for (int k = 0; k < args.size() && from < 0; ++k)
            if (isWord(args[k], "FROM")) from = k;
        if (from < 0) continue;
        int c = 0;
        QString side = QStringLiteral("BOTH");
        if (from > 0 && (isWord(args[0], "LEADING") || isWord(args[0], "TRAILING") ||
                         isWord(args[0], "BOTH"))) {
            side = args[0].token.text.toUpper();
            c = 1;
        }
        if (from + 1 >= args.size()) {
            error = QStringLiteral("TRIM without the text to trim: %1")
                        .arg(nodesText(seq, i, i + 2));
            return;
        }
        QList<Node> out = args.mid(from + 1);
        out.append(commaNode());
        if (c < from)
            out.append(args.mid(c, from - c));
        else
            out.append(stringNode(QStringLiteral(" ")));
        out.append(commaNode());
        out.append(stringNode(side));
        seq[i + 1].children = std::move(out);
        seq[i].token.text = QStringLiteral("TV_TRIM");
    }
}

// ROUND(SUM(x)) and ROUND(SUM(x), n), n a whole number written in the statement, as
// TV_ROUND_SUM(x, n, 'SUM(x)'), in every group: a money sum worked exactly and rounded once, so
// that no binary sum of 64-bit integers overflows and no double in between loses a digit the
// column keeps. SUM(DISTINCT x), an analytic SUM and a sum inside arithmetic stay as written.
void rewriteRoundedSums(QList<Node>& tree) {
    eachSequence(tree, [](QList<Node>& seq) {
        for (int i = 0; i + 1 < seq.size(); ++i) {
            if (!isWord(seq[i], "ROUND") || !seq[i + 1].group) continue;
            const QList<Node>& args = seq[i + 1].children;
            if (args.size() < 2 || !isWord(args[0], "SUM") || !args[1].group ||
                args[1].children.isEmpty() || isWord(args[1].children[0], "DISTINCT"))
                continue;
            QString places = QStringLiteral("0");
            if (args.size() > 2) {
                const bool minus =
                    args.size() == 5 && !args[3].group && args[3].token.text == QLatin1String("-");
                const Node& n = args.back();
                if (!isComma(args[2]) || (args.size() != 4 && !minus) || n.group ||
                    n.token.kind != Token::Number)
                    continue;
                places = (minus ? QStringLiteral("-") : QString()) + n.token.text;
            }
            const QString written = nodesText(args, 0, 2);
            QList<Node> out = args[1].children;
            out << commaNode() << numberNode(places) << commaNode()
                << stringNode(QString(written).replace(QLatin1Char('\''), QStringLiteral("''")));
            seq[i].token.text = QStringLiteral("TV_ROUND_SUM");
            seq[i + 1].children = std::move(out);
        }
        return true;
    });
}

namespace {

// Oracle's DEFAULT d ON CONVERSION ERROR at nodes [at, ..) of a call's arguments: d's nodes, and
// `end` set past ERROR; nullopt where the clause does not stand there, and an error where d is
// no literal (Oracle takes a literal or a bound value, and a typed query binds none).
std::optional<QList<Node>> conversionDefault(const QList<Node>& args, int at, int& end,
                                             QString& error) {
    if (at >= args.size() || !isWord(args[at], "DEFAULT")) return std::nullopt;
    int on = at + 1;
    while (on < args.size() && !isComma(args[on]) && !isWord(args[on], "ON")) ++on;
    if (!(on + 2 < args.size() && isWord(args[on + 1], "CONVERSION") &&
          isWord(args[on + 2], "ERROR")))
        return std::nullopt;
    const QList<Node> value = args.mid(at + 1, on - at - 1);
    const bool sign =
        value.size() == 2 && !value[0].group && value[0].token.kind == Token::Op &&
        (value[0].token.text == QLatin1String("-") || value[0].token.text == QLatin1String("+"));
    const Node* literal = value.size() == 1 ? &value[0] : sign ? &value[1] : nullptr;
    const bool taken =
        literal && !literal->group &&
        (literal->token.kind == Token::Number ||
         (!sign && (literal->token.kind == Token::String || isWord(*literal, "NULL"))));
    if (!taken) {
        error = QStringLiteral("ORA-43907: This argument must be a literal or bind variable: %1")
                    .arg(nodesText(value, 0, int(value.size())));
        return std::nullopt;
    }
    end = on + 3;
    return value;
}

// The function that converts with a default: TV_DEFAULT_TO_NUMBER for TO_NUMBER.
QString withDefault(const QString& function) {
    return QLatin1String(kConversionDefaultPrefix) + function;
}

// A call of `function` on `args`, with `defaultValue` after them where there is one.
QList<Node> call(const QString& function, QList<Node> args, const QList<Node>& defaultValue) {
    if (!defaultValue.isEmpty()) args << commaNode() << defaultValue;
    return {wordNode(function), Node{Token{Token::Open, QStringLiteral("("), {}}, true, args,
                                     Token{Token::Close, QStringLiteral(")"), {}}}};
}

// Oracle's error for a number type's precision or scale out of its range, as written
// (NUMBER(p, s), FLOAT(p)); empty where they are in range.
QString numberSizesRefused(const QString& type, const QStringList& sizes) {
    auto outside = [&](int k, int least, int most) {
        bool ok = false;
        const int v = sizes.value(k).toInt(&ok);
        return k < sizes.size() && (!ok || v < least || v > most);
    };
    if (type == QLatin1String("FLOAT"))
        return outside(0, 1, 126)
                   ? QStringLiteral("ORA-01724: floating point precision is out of range (1 to 126)")
                   : QString();
    static const QSet<QString> sized = {"NUMBER", "NUMERIC", "DECIMAL", "DEC"};
    if (!sized.contains(type)) return {};
    if (outside(0, 1, 38))
        return QStringLiteral("ORA-01727: numeric precision specifier is out of range (1 to 38)");
    if (outside(1, -84, 127))
        return QStringLiteral("ORA-01728: numeric scale specifier is out of range (-84 to 127)");
    return {};
}

// CAST(x AS type [DEFAULT d ON CONVERSION ERROR] [, mask [, nls]]) as the conversions write it;
// false where CAST stays the engine's (a type the translation leaves to it).
bool rewriteOneCast(QList<Node>& seq, int i, QString& error) {
    QList<Node>& args = seq[i + 1].children;
    int as = -1;
    for (int k = 0; k < args.size() && !isComma(args[k]); ++k)
        if (isWord(args[k], "AS")) as = k;
    if (as < 1 || as + 1 >= args.size() || args[as + 1].group) return false;
    const QString type = args[as + 1].token.text.toUpper();
    int at = as + 2;
    if (type == QLatin1String("DOUBLE") && at < args.size() && isWord(args[at], "PRECISION")) ++at;
    QStringList sizes;
    if (at < args.size() && args[at].group) {
        // A scale may be negative: NUMBER(6,-2) keeps hundreds.
        QString sign;
        for (const Node& n : args[at].children) {
            if (!n.group && n.token.kind == Token::Number) sizes << sign + n.token.text;
            sign = !n.group && n.token.text == QLatin1String("-") ? QStringLiteral("-") : QString();
        }
        ++at;
    }
    int end = at;
    const QList<Node> defaultValue =
        conversionDefault(args, at, end, error).value_or(QList<Node>());
    if (!error.isEmpty()) return false;
    // The mask and NLS parameters after a comma, as TO_NUMBER, TO_DATE and TO_TIMESTAMP take them.
    QList<Node> mask;
    if (end < args.size() && isComma(args[end])) mask = args.mid(end);
    static const QSet<QString> numbers = {"NUMBER",  "NUMERIC", "DECIMAL", "DEC",
                                          "INTEGER", "INT",     "SMALLINT"};
    // Oracle's binary numbers, held here as its NUMBER, of any precision.
    static const QSet<QString> binaryNumbers = {"FLOAT", "REAL", "DOUBLE", "BINARY_FLOAT",
                                                "BINARY_DOUBLE"};
    static const QSet<QString> texts = {"VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2"};
    const QList<Node> x = args.mid(0, as);
    // x read under its mask where one is given: the conversion named, with the default.
    auto read = [&](const char* function) {
        return mask.isEmpty() ? x
                              : call(defaultValue.isEmpty() ? QLatin1String(function)
                                                            : withDefault(QLatin1String(function)),
                                     x + mask, defaultValue);
    };
    // The default goes with the mask's reading, or else with the cast itself.
    const QList<Node> castDefault = mask.isEmpty() ? defaultValue : QList<Node>();
    QList<Node> out;
    QString function;
    if (numbers.contains(type) || binaryNumbers.contains(type)) {
        const bool whole = type.startsWith(QLatin1String("INT")) || type == "SMALLINT";
        const bool binary = binaryNumbers.contains(type);
        error = numberSizesRefused(type, sizes);
        if (!error.isEmpty()) return false;
        function = QStringLiteral("TV_CAST_NUMBER");
        out << read("TO_NUMBER") << commaNode()
            << numberNode(whole    ? QStringLiteral("38")
                          : binary ? QStringLiteral("0")
                                   : sizes.value(0, "0"))
            << commaNode()
            << wordNode(whole                          ? QStringLiteral("0")
                        : !binary && sizes.size() > 1  ? sizes[1]
                        : !binary && sizes.size() == 1 ? QStringLiteral("0")
                                                       : QStringLiteral("NULL"));
    } else if (texts.contains(type)) {
        // Oracle converts to a text without an error to take a default for.
        if (!defaultValue.isEmpty()) {
            error = QStringLiteral(
                        "ORA-43928: Conversion error handling is not allowed here: "
                        "CAST to %1")
                        .arg(type);
            return false;
        }
        if (!mask.isEmpty()) {
            error = QStringLiteral("CAST to %1 with a format is not taken here.").arg(type);
            return false;
        }
        function = QStringLiteral("TV_CAST_TEXT");
        const bool padded = type == QLatin1String("CHAR") || type == QLatin1String("NCHAR");
        out << x << commaNode() << numberNode(sizes.value(0, padded ? "1" : "0")) << commaNode()
            << numberNode(padded ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (type == QLatin1String("DATE")) {
        if (!mask.isEmpty()) {
            seq.remove(i, 2);
            const QList<Node> date = read("TO_DATE");
            for (int k = int(date.size()) - 1; k >= 0; --k) seq.insert(i, date[k]);
            return true;
        }
        function = QStringLiteral("TV_AS_DATE");
        out << x;
    } else if (type == QLatin1String("TIMESTAMP")) {
        // TO_TIMESTAMP takes no NLS parameters here: a second comma is theirs.
        if (std::count_if(mask.cbegin(), mask.cend(), isComma) > 1) {
            error = QStringLiteral("CAST to TIMESTAMP with NLS parameters is not taken here.");
            return false;
        }
        // Six digits of a second unless written.
        function = QStringLiteral("TV_TIMESTAMP");
        out << read("TO_TIMESTAMP") << commaNode()
            << numberNode(sizes.value(0, QStringLiteral("6")));
    } else {
        if (!defaultValue.isEmpty() || !mask.isEmpty())
            error = QStringLiteral("CAST to %1 with %2 is not taken here.")
                        .arg(type, defaultValue.isEmpty()
                                       ? QStringLiteral("a format")
                                       : QStringLiteral("DEFAULT ... ON CONVERSION ERROR"));
        return false;
    }
    if (!castDefault.isEmpty()) out << commaNode() << castDefault;
    args = std::move(out);
    seq[i].token.text = castDefault.isEmpty() ? function : withDefault(function);
    return true;
}

}  // namespace

// Oracle's conversions written with keywords inside their parentheses, for a typed query. Each
// sequence's calls, from a stack of its own:
// - CAST(x AS type): to a number type TV_CAST_NUMBER(x, precision, scale), which rounds to the
//   scale and checks the precision (a binary number, FLOAT or BINARY_DOUBLE, as a NUMBER of any
//   precision); to a text type TV_CAST_TEXT(x, length, padded), which writes a number as Oracle
//   does and pads a CHAR; to DATE TV_AS_DATE(x), to TIMESTAMP[(n)] TV_TIMESTAMP(x, n or 6). With
//   a mask (CAST(x AS DATE, 'DD/MM/YYYY')) x is read by TO_NUMBER, TO_DATE or TO_TIMESTAMP under
//   it. Other types stay SQLite's CAST.
// - DEFAULT d ON CONVERSION ERROR after TO_NUMBER's, TO_DATE's or TO_TIMESTAMP's first argument,
//   or after CAST's type: the conversion with TV_DEFAULT_ before its name and d after its
//   arguments (oracle_functions.h), d a literal (ORA-43907 for any other). A CAST to a text
//   takes none (ORA-43928); Oracle's other conversions that take one are not taken here, and in
//   any other call the clause is Oracle's syntax error.
void rewriteConversions(QList<Node>& tree, QString& error) {
    static const QSet<QString> untaken = {"TO_BINARY_DOUBLE", "TO_BINARY_FLOAT", "TO_DSINTERVAL",
                                          "TO_YMINTERVAL", "TO_TIMESTAMP_TZ"};
    eachSequence(tree, [&](QList<Node>& seq) {
        for (int i = 0; i + 1 < seq.size() && error.isEmpty(); ++i) {
            if (seq[i].group || seq[i].token.kind != Token::Word || !seq[i + 1].group) continue;
            const QString name = seq[i].token.text.toUpper();
            if (name == QLatin1String("CAST")) {
                rewriteOneCast(seq, i, error);
                continue;
            }
            QList<Node>& args = seq[i + 1].children;
            int dflt = 0;
            while (dflt < args.size() && !isComma(args[dflt]) && !isWord(args[dflt], "DEFAULT"))
                ++dflt;
            int end = dflt;
            const auto value = conversionDefault(args, dflt, end, error);
            if (!value) continue;
            if (name == QLatin1String("TO_NUMBER") || name == QLatin1String("TO_DATE") ||
                name == QLatin1String("TO_TIMESTAMP")) {
                const QList<Node> x = args.mid(0, dflt);
                const QList<Node> rest = args.mid(end);
                args = x + rest;
                args << commaNode() << *value;
                seq[i].token.text = withDefault(name);
            } else if (untaken.contains(name)) {
                error = QStringLiteral("Oracle's function %1 is not taken here.").arg(name);
            } else {
                error = QStringLiteral("ORA-00907: missing right parenthesis: %1")
                            .arg(nodesText(args, dflt, end));
            }
        }
        return error.isEmpty();
    });
}

}  // namespace tv::oracle_sql
