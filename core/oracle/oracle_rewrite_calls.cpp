// Oracle's calls written with keywords inside their parentheses:
//   TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> TV_TRIM(s, c, 'side'): c must be one character
//                                               (a blank when left out)
//   ROUND(SUM(x) [, n]), in the program's      -> TV_ROUND_SUM(x, n, 'SUM(x)'): the exact sum at n
//   statements                                    places as a number column keeps it, or refused
//                                                 naming the sum (oracle_functions.h)
//   CAST(x AS type), in a typed query          -> TV_CAST_NUMBER(x, precision, scale) to a number
//                                               type (a negative scale rounds to tens, hundreds),
//                                               TV_CAST_TEXT(x, length, padded) to a text type,
//                                               TV_AS_DATE(x) to DATE or TIMESTAMP
// (EXTRACT(f FROM d) is oracle_rewrite_datetime.cpp's.)

#include <QSet>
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
        out.append(Node{Token{Token::Comma, QStringLiteral(","), {}}, false, {}, {}});
        if (c < from)
            out.append(args.mid(c, from - c));
        else
            out.append(Node{Token{Token::String, QStringLiteral("' '"), QStringLiteral(" ")},
                            false, {}, {}});
        out.append(Node{Token{Token::Comma, QStringLiteral(","), {}}, false, {}, {}});
        out.append(Node{Token{Token::String, '\'' + side + '\'', QStringLiteral(" ")}, false, {},
                        {}});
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

// Oracle's CAST(x AS type), for a typed query: to a number type TV_CAST_NUMBER(x, precision,
// scale), which rounds to the scale and checks the precision; to a text type TV_CAST_TEXT(x,
// length, padded), which writes a number as Oracle does and pads a CHAR; to DATE or TIMESTAMP
// TV_AS_DATE(x), to TIMESTAMP[(n)] TV_TIMESTAMP(x, n or 6). Other types stay SQLite's CAST. In
// every group, from a stack of its own.
void rewriteCast(QList<Node>& tree) {
    auto token = [](Token::Kind kind, const QString& text) {
        return Node{Token{kind, text, QStringLiteral(" ")}, false, {}, {}};
    };
    eachSequence(tree, [&token](QList<Node>& seq) {
        for (int i = 0; i + 1 < seq.size(); ++i) {
            if (!isWord(seq[i], "CAST") || !seq[i + 1].group) continue;
            QList<Node>& args = seq[i + 1].children;
            int as = -1;
            for (int k = 0; k < args.size(); ++k)
                if (isWord(args[k], "AS")) as = k;
            if (as < 1 || as + 1 >= args.size() || args[as + 1].group) continue;
            const QString type = args[as + 1].token.text.toUpper();
            QStringList sizes;
            if (as + 2 < args.size() && args[as + 2].group) {
                // A scale may be negative: NUMBER(6,-2) keeps hundreds.
                QString sign;
                for (const Node& n : args[as + 2].children) {
                    if (!n.group && n.token.kind == Token::Number) sizes << sign + n.token.text;
                    sign = !n.group && n.token.text == QLatin1String("-") ? QStringLiteral("-")
                                                                          : QString();
                }
            }
            static const QSet<QString> numbers = {"NUMBER",  "NUMERIC", "DECIMAL", "DEC",
                                                  "INTEGER", "INT",     "SMALLINT"};
            static const QSet<QString> texts = {"VARCHAR2", "VARCHAR", "CHAR", "NCHAR",
                                                "NVARCHAR2"};
            QList<Node> out = args.mid(0, as);
            QString function;
            if (numbers.contains(type)) {
                const bool whole = type.startsWith(QLatin1String("INT")) || type == "SMALLINT";
                function = QStringLiteral("TV_CAST_NUMBER");
                out << token(Token::Comma, QStringLiteral(","))
                    << token(Token::Number, whole ? QStringLiteral("38") : sizes.value(0, "0"))
                    << token(Token::Comma, QStringLiteral(","))
                    << token(Token::Word, whole               ? QStringLiteral("0")
                                          : sizes.size() > 1  ? sizes[1]
                                          : sizes.size() == 1 ? QStringLiteral("0")
                                                              : QStringLiteral("NULL"));
            } else if (texts.contains(type)) {
                function = QStringLiteral("TV_CAST_TEXT");
                const bool padded = type == QLatin1String("CHAR") || type == QLatin1String("NCHAR");
                out << token(Token::Comma, QStringLiteral(","))
                    << token(Token::Number, sizes.value(0, padded ? "1" : "0"))
                    << token(Token::Comma, QStringLiteral(","))
                    << token(Token::Number, padded ? QStringLiteral("1") : QStringLiteral("0"));
            } else if (type == QLatin1String("DATE")) {
                function = QStringLiteral("TV_AS_DATE");
            } else if (type == QLatin1String("TIMESTAMP")) {
                // Six digits of a second unless written.
                function = QStringLiteral("TV_TIMESTAMP");
                out << token(Token::Comma, QStringLiteral(","))
                    << token(Token::Number, sizes.value(0, QStringLiteral("6")));
            } else {
                continue;
            }
            args = std::move(out);
            seq[i].token.text = function;
        }
        return true;
    });
}

}  // namespace tv::oracle_sql
