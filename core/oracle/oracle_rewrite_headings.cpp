// The headings of a typed query's columns, as Oracle gives them. An item of a select list with
// no alias is headed by its text as typed, upper-cased and without blanks: "1 + 2" -> 1+2,
// "lower(s) || 'a b'" -> LOWER(S)||'AB'; a column by its name. The later stages rewrite the
// expressions (1 + 2 becomes TV_PLUS(1, 2)), so each such item gets its heading as an alias
// first, while the tree still holds the text typed. A column, a * and a single word keep the
// engine's own heading, which is already Oracle's, except a pseudo-column the translation
// writes otherwise (SYSDATE, ROWNUM, USER): it is headed by its name, and a column typed in
// lower case, which the engine heads as typed in a sub-query (and so in a * over it): it gets
// its name upper-cased as its alias. An alias not quoted, and a WITH query's listed column name,
// is upper-cased, as Oracle reads a name. A BINARY_FLOAT or BINARY_DOUBLE literal (1.5F, 2D) is
// headed as typed (1.5F), then written as the number it is (a BINARY_FLOAT's rounded to a
// float).

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vector>

#include "oracle_expr_rewriter.h"
#include "oracle_rewrites.h"

namespace tv::oracle_sql {

namespace {

// Nodes [from, to) as Oracle heads them, on a stack of its own.
QString headingOf(const QList<Node>& seq, int from, int to) {
    QString out;
    struct Open {
        const QList<Node>* seq;
        int next, end;
        const Node* group;
    };
    std::vector<Open> open{{&seq, from, to, nullptr}};
    while (!open.empty() && translationGoesOn()) {
        Open& o = open.back();
        if (o.next < o.end) {
            const Node& n = (*o.seq)[o.next++];
            // Each token's blanks left out as it is added, not the whole heading's again.
            QString piece = n.token.kind == Token::QuotedId ? n.token.text : n.token.text.toUpper();
            out += piece.remove(' ');
            if (n.group) open.push_back({&n.children, 0, int(n.children.size()), &n});
            continue;
        }
        if (o.group) out += o.group->close.text;
        open.pop_back();
    }
    return out;
}

// A column as written: [schema.][table.]column, or a * of one.
bool isColumn(const QList<Node>& seq, int from, int to) {
    for (int k = from; k < to; ++k) {
        const Node& n = seq[k];
        const bool name = !n.group && (n.token.kind == Token::Word ||
                                       n.token.kind == Token::QuotedId ||
                                       n.token.text == QLatin1String("*"));
        const bool dot = !n.group && n.token.text == QLatin1String(".");
        if ((k - from) % 2 == 0 ? !name : !dot) return false;
    }
    return (to - from) % 2 == 1;
}

// An item with a name of the engine's own forms ([a], `a`), or a text the tokens do not read,
// is left as written.
bool namedAsTheEngineNames(const QList<Node>& seq, int from, int to) {
    for (int k = from; k < to; ++k) {
        const Node& n = seq[k];
        if (!n.group && (n.token.kind == Token::Other || isWord(n, "AS") ||
                         n.token.text == QLatin1String("[") ||
                         n.token.text == QLatin1String("`")))
            return true;
    }
    return false;
}

// Oracle's BINARY_FLOAT or BINARY_DOUBLE literal, a number ending with F or D (the gate's).
bool binaryLiteral(const Token& t) {
    return t.kind == Token::Number && !t.text.isEmpty() &&
           QStringLiteral("FfDd").contains(t.text.back());
}

// Its value as a number literal: a BINARY_DOUBLE's as written, a BINARY_FLOAT's rounded to a
// float, written to the nine digits Oracle shows of one (0.1F is 0.100000001).
QString binaryLiteralValue(const QString& text) {
    const QString digits = text.chopped(1);
    if (text.back().toUpper() == 'D') return digits;
    bool ok = false;  // false past a float's range too: the number stands as written
    const float value = digits.toFloat(&ok);
    return ok ? QString::number(double(value), 'g', 9) : digits;
}

// The queries that stand for a value or a list in an expression (a scalar sub-query, IN, EXISTS,
// ANY, ALL, a function's argument), by the place of their SELECT as typed: no one sees their
// columns' headings, and a heading of each of them, which holds the text of all those nested in
// it, would make the written text grow with the square of their depth. A query in a FROM, a
// WITH's, a compound's branch and the statement keep theirs: a query around them names their
// columns.
QSet<int> queriesForValues(const QList<Node>& tree) {
    static const QSet<QString> valueAfter = {
        "IN",   "EXISTS", "ANY",   "SOME",   "SELECT", "DISTINCT", "UNIQUE", "THEN",
        "ELSE", "WHEN",   "WHERE", "HAVING", "AND",    "OR",       "NOT",    "BETWEEN",
        "LIKE", "CASE",   "ON",    "BY",     "PRIOR",  "RETURN",   "END"};
    QSet<int> out;
    // Each sequence with whether it stands in an expression (a call's arguments, a group in
    // an expression), where a query at its start or after a comma gives a value.
    std::vector<std::pair<const QList<Node>*, bool>> open{{&tree, false}};
    while (!open.empty()) {
        const auto [seq, inExpression] = open.back();
        open.pop_back();
        if (!translationGoesOn(seq->size())) break;
        bool inFrom = false;
        for (int k = 0; k < seq->size(); ++k) {
            const Node& n = (*seq)[k];
            if (!n.group) {
                if (isWord(n, "FROM") || isWord(n, "JOIN"))
                    inFrom = true;
                else if (n.token.kind == Token::Word && isKeyword(n.token.text) && !isWord(n, "AS"))
                    inFrom = false;
                continue;
            }
            const Node* prev = k > 0 ? &(*seq)[k - 1] : nullptr;
            bool value = false;
            if (!prev) {
                value = inExpression;
            } else if (prev->group) {
                value = false;
            } else if (prev->token.kind == Token::Op) {
                value = prev->token.text != QLatin1String("@") &&
                        prev->token.text != QLatin1String(".");
            } else if (prev->token.kind == Token::Comma) {
                value = !inFrom && (inExpression || isWord((*seq)[0], "SELECT"));
            } else if (prev->token.kind == Token::Word) {
                const bool setAll =
                    isWord(*prev, "ALL") && k >= 2 &&
                    ((*seq)[k - 2].group || isWord((*seq)[k - 2], "UNION") ||
                     isWord((*seq)[k - 2], "INTERSECT") || isWord((*seq)[k - 2], "MINUS") ||
                     isWord((*seq)[k - 2], "EXCEPT"));
                // A word that is no keyword before a group: a call, whose arguments are values.
                const bool call = !isKeyword(prev->token.text) && !inFrom;
                value = call || (!setAll && (isWord(*prev, "ALL") ||
                                             valueAfter.contains(prev->token.text.toUpper())));
            }
            const bool query = !n.children.isEmpty() && isWord(n.children[0], "SELECT");
            if (query && value && n.children[0].token.at >= 0) out.insert(n.children[0].token.at);
            open.push_back({&n.children, value && !query});
        }
    }
    return out;
}

}  // namespace

void nameSelectItems(QList<Node>& tree) {
    const QSet<int> forValues = queriesForValues(tree);
    eachSequence(tree, [&forValues](QList<Node>& seq) {
        // A BINARY_FLOAT or BINARY_DOUBLE literal is the number it is, wherever it stands;
        // what heads it is read before (the list's items are found on the text as typed).
        auto binaryLiterals = [&seq] {
            for (Node& n : seq)
                if (!n.group && binaryLiteral(n.token))
                    n.token.text = binaryLiteralValue(n.token.text);
        };
        if (!seq.isEmpty() && seq[0].token.at >= 0 && forValues.contains(seq[0].token.at)) {
            binaryLiterals();
            return true;
        }
        // A WITH query's list of column names, WITH w (a, b) AS (...): each name not quoted
        // upper-cased, as a select list's alias is.
        if (!seq.isEmpty() && isWord(seq[0], "WITH"))
            for (int k = 1; k + 2 < seq.size() && !isWord(seq[k], "SELECT"); ++k) {
                if (!seq[k].group || !isWord(seq[k + 1], "AS") || !seq[k + 2].group) continue;
                for (Node& name : seq[k].children)
                    if (!name.group && name.token.kind == Token::Word)
                        name.token = {Token::QuotedId, '"' + name.token.text.toUpper() + '"',
                                      name.token.space};
            }
        // The headings to add: where each goes, and its name quoted.
        QList<std::pair<int, QString>> headed;
        for (int s = 0; s < seq.size(); ++s) {
            if (!isWord(seq[s], "SELECT")) continue;
            int listStart = s + 1;
            while (listStart < seq.size() &&
                   (isWord(seq[listStart], "DISTINCT") || isWord(seq[listStart], "ALL") ||
                    isWord(seq[listStart], "UNIQUE")))
                ++listStart;
            // NTH_VALUE(...) FROM FIRST|LAST is no FROM clause.
            auto fromClause = [&seq](int k) {
                return isWord(seq[k], "FROM") &&
                       !(k > 0 && seq[k - 1].group && k + 1 < seq.size() &&
                         (isWord(seq[k + 1], "FIRST") || isWord(seq[k + 1], "LAST")));
            };
            int listEnd = listStart;
            while (listEnd < seq.size() && !fromClause(listEnd) &&
                   !isWord(seq[listEnd], "INTO") && !isWord(seq[listEnd], "UNION") &&
                   !isWord(seq[listEnd], "INTERSECT") && !isWord(seq[listEnd], "MINUS") &&
                   !isWord(seq[listEnd], "EXCEPT") && !isWord(seq[listEnd], "ORDER") &&
                   !(!seq[listEnd].group && (seq[listEnd].token.kind == Token::Other ||
                                             seq[listEnd].token.text == QLatin1String(";"))))
                ++listEnd;
            auto items = ExprRewriter::selectItems(seq, listStart, listEnd);
            // INTERVAL '1' DAY ends with its unit, no alias.
            for (auto& item : items) {
                if (item.alias < 0) continue;
                static const QSet<QString> units = {"YEAR", "MONTH",  "DAY",
                                                    "HOUR", "MINUTE", "SECOND"};
                bool interval = false;
                for (int k = item.from; k < item.alias; ++k)
                    interval = interval || isWord(seq[k], "INTERVAL");
                if (interval && units.contains(seq[item.alias].token.text.toUpper()) &&
                    !isWord(seq[item.alias - 1], "AS")) {
                    item.to = item.alias + 1;
                    item.alias = -1;
                }
            }
            // From the last item, so that the places of those before stay true.
            for (auto it = items.crbegin(); it != items.crend(); ++it) {
                if (it->alias >= 0) {
                    // An alias not quoted is a name, upper-cased (one written apart: 0x1F is
                    // no number and its alias, but a number the engine reads).
                    Token& alias = seq[it->alias].token;
                    if (alias.kind == Token::Word &&
                        (!alias.space.isEmpty() || isWord(seq[it->alias - 1], "AS")))
                        alias = {Token::QuotedId, '"' + alias.text.toUpper() + '"', alias.space};
                    continue;
                }
                if (it->to <= it->from) continue;
                // PRIOR x and CONNECT_BY_ROOT x alone are headed by the hierarchy's stage.
                if (it->to - it->from == 2 && (isWord(seq[it->from], "PRIOR") ||
                                               isWord(seq[it->from], "CONNECT_BY_ROOT")))
                    continue;
                static const QSet<QString> pseudoColumns = {
                    "SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP",
                    "ROWNUM",  "USER",         "UID"};
                const Token& single = seq[it->from].token;
                const bool pseudoColumn = it->to - it->from == 1 && !seq[it->from].group &&
                                          single.kind == Token::Word &&
                                          pseudoColumns.contains(single.text.toUpper());
                // A column is headed by its name upper-cased: the engine heads a column of a
                // sub-query in the FROM (and so its *) by the name as typed.
                const Token& named = seq[it->to - 1].token;
                if (!pseudoColumn && isColumn(seq, it->from, it->to) &&
                    named.kind == Token::Word && named.text != named.text.toUpper()) {
                    headed.append({it->to, quotedIdentifier(named.text.toUpper())});
                    continue;
                }
                if (!pseudoColumn && (isColumn(seq, it->from, it->to) ||
                                      namedAsTheEngineNames(seq, it->from, it->to)))
                    continue;
                // A single word keeps its heading; so does a number, unless it has more digits
                // than a double keeps, which the translation writes as its text.
                const bool word =
                    it->to - it->from == 1 && !seq[it->from].group &&
                    single.kind != Token::String &&
                    !(single.kind == Token::Number &&
                      (single.text.count(QRegularExpression(QStringLiteral("[0-9]"))) > 15 ||
                       binaryLiteral(single)));
                if (word && !pseudoColumn) continue;
                headed.append({it->to, quotedIdentifier(headingOf(seq, it->from, it->to))});
            }
            s = listEnd - 1;
        }
        binaryLiterals();  // after the headings, which keep the literal as typed
        // Each AS "heading" after its item, the sequence made once (an insertion for each
        // item would move the rest of the list each time).
        if (headed.isEmpty()) return true;
        std::sort(headed.begin(), headed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<Node> out;
        out.reserve(seq.size() + 2 * headed.size());
        int from = 0;
        for (const auto& [at, name] : headed) {
            out.append(seq.mid(from, at - from));
            out.append(wordNode(QStringLiteral("AS")));
            out.append(Node{Token{Token::QuotedId, name, QStringLiteral(" ")}, false, {}, {}});
            from = at;
        }
        out.append(seq.mid(from));
        seq = std::move(out);
        return true;
    });
}

}  // namespace tv::oracle_sql
