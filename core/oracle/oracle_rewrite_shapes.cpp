// Shapes of Oracle's grammar the engine reads otherwise, as forms it reads:
//   (query) UNION query, query MINUS (query) ...   a parenthesised branch of a compound
//                                                -> SELECT * FROM (query): the engine takes no
//                                                   parentheses around a branch
//   ((query))                                    -> (query)
//   q1 UNION ALL q2 ... UNION ALL q600           -> SELECT * FROM (q1 ... q256) UNION ALL
//                                                   q257 ...: a compound of more parts than
//                                                   the engine reads in one (500), its first
//                                                   parts gathered, as often as needed (set
//                                                   operators read left to right, so the
//                                                   gathered parts are worked first as before)
//   GROUP BY ()                                  -> GROUP BY GROUPING SETS (()): the grand total
//   c1 AND c2 AND ... / c1 OR c2 OR ...          a long flat chain of conditions, gathered in
//                                                   parenthesised runs of kConditionRun, so the
//                                                   engine's tree of it grows with the
//                                                   logarithm of its length, not the length
//                                                   (the engine refuses an expression deeper
//                                                   than a thousand levels)

#include <QSet>
#include <algorithm>

#include "oracle_rewrites.h"

namespace tv::oracle_sql {

namespace {

bool isSetOperator(const Node& n) {
    return isWord(n, "UNION") || isWord(n, "INTERSECT") || isWord(n, "MINUS") ||
           isWord(n, "EXCEPT");
}

// A group that holds a query: (SELECT ...), (WITH ...), or ((query) UNION ...).
bool holdsQuery(const Node& n) {
    const Node* at = &n;
    while (at->group && !at->children.isEmpty()) {
        const Node& first = at->children.first();
        if (isWord(first, "SELECT") || isWord(first, "WITH")) return true;
        at = &first;
    }
    return false;
}

Node groupOf(QList<Node> children, const QString& space) {
    Node g;
    g.group = true;
    g.token = Token{Token::Open, QStringLiteral("("), space};
    g.close = Token{Token::Close, QStringLiteral(")"), {}};
    if (!children.isEmpty()) children.first().token.space.clear();
    g.children = std::move(children);
    return g;
}

// The most conditions of a chain written one after another; a longer run is gathered.
constexpr int kConditionRun = 32;

// Words that end a run of conditions: clauses, and the parts of a CASE (whose body is no
// group, so a run stops at each of its words and goes on after).
bool endsConditions(const Node& n) {
    if (n.group) return false;
    if (n.token.kind == Token::Comma || n.token.kind == Token::Other ||
        n.token.text == QLatin1String(";"))
        return true;
    static const QSet<QString> words = {
        "SELECT", "FROM",   "WHERE",  "GROUP", "HAVING", "ORDER",     "UNION",   "INTERSECT",
        "MINUS",  "EXCEPT", "ON",     "JOIN",  "USING",  "START",     "CONNECT", "WITH",
        "CASE",   "WHEN",   "THEN",   "ELSE",  "END",    "SET",       "VALUES",  "RETURNING",
        "FETCH",  "OFFSET", "LIMIT",  "INTO",  "AS",     "PARTITION", "ROWS",    "RANGE",
        "OVER",   "KEEP",   "WINDOW", "MODEL", "PIVOT",  "UNPIVOT"};
    return n.token.kind == Token::Word && words.contains(n.token.text.toUpper());
}

// The nodes of `run` split at `op` (AND or OR), each part with the operator before it kept as
// the part's first node (the first part has none); an AND of a BETWEEN is no separator.
QList<QList<Node>> splitAt(const QList<Node>& run, const char* op) {
    QList<QList<Node>> parts{{}};
    bool between = false;
    for (const Node& n : run) {
        if (isWord(n, "BETWEEN")) between = true;
        if (isWord(n, op)) {
            if (between && isWord(n, "AND")) {
                between = false;
            } else {
                parts.append(QList<Node>());
            }
        }
        parts.last().append(n);
    }
    return parts;
}

// The parts after the first and before the last gathered in groups of kConditionRun, again
// until no more than that many stand between them: the first and the last part may be pieces of
// a condition cut by a CASE, so they stay where they are. `parts` after the first begin with
// their operator.
QList<Node> gathered(QList<QList<Node>> parts) {
    while (parts.size() - 2 > kConditionRun) {
        QList<QList<Node>> next{parts.first()};
        for (int k = 1; k < parts.size() - 1; k += kConditionRun) {
            const int end = std::min<int>(k + kConditionRun, int(parts.size()) - 1);
            // The run's first operator stays outside its group.
            QList<Node> inner = parts[k].mid(1);
            for (int j = k + 1; j < end; ++j) inner += parts[j];
            const QString space = inner.isEmpty() ? QStringLiteral(" ") : inner.first().token.space;
            next.append(QList<Node>{parts[k].first(), groupOf(inner, space)});
        }
        next.append(parts.last());
        parts = next;
    }
    QList<Node> out;
    for (const auto& part : parts) out += part;
    return out;
}

// A run of conditions with no word of `endsConditions` in it: its ANDs within each OR's part,
// then its ORs.
QList<Node> gatheredRun(const QList<Node>& run) {
    QList<QList<Node>> ors = splitAt(run, "OR");
    for (auto& part : ors) {
        if (part.size() < 2 * kConditionRun) continue;
        // The OR before the part stays outside what its ANDs are gathered into.
        const bool led = isWord(part.first(), "OR");
        QList<Node> body = led ? part.mid(1) : part;
        const auto ands = splitAt(body, "AND");
        if (ands.size() - 2 <= kConditionRun) continue;
        body = gathered(ands);
        part = led ? QList<Node>{part.first()} + body : body;
    }
    if (ors.size() - 2 <= kConditionRun) {
        QList<Node> out;
        for (const auto& part : ors) out += part;
        return out;
    }
    return gathered(ors);
}

}  // namespace

// The most parts of a compound written as one; the engine reads at most 500.
constexpr int kCompoundParts = 256;

// A compound of more than kCompoundParts parts: its first kCompoundParts gathered into a query in
// the FROM of a first part of their own, until the parts left are few enough. A WITH's queries
// stay at the head, named for every part.
void gatherCompoundParts(QList<Node>& seq) {
    int first = 0;
    if (!seq.isEmpty() && isWord(seq[0], "WITH"))
        while (first < seq.size() && !isWord(seq[first], "SELECT") &&
               !(seq[first].group && holdsQuery(seq[first]) && first > 0 &&
                 !isWord(seq[first - 1], "AS")))
            ++first;
    for (;;) {
        QList<int> operators;
        for (int k = first; k < seq.size(); ++k)
            if (isSetOperator(seq[k])) operators << k;
        if (operators.size() < kCompoundParts) return;
        const int end = operators[kCompoundParts - 1];
        const QString space = seq[first].token.space;
        Node gathered = groupOf(seq.mid(first, end - first), QStringLiteral(" "));
        seq.remove(first, end - first);
        seq.insert(first, std::move(gathered));
        seq.insert(first, wordNode(QStringLiteral("FROM")));
        seq.insert(first,
                   Node{Token{Token::Op, QStringLiteral("*"), QStringLiteral(" ")}, false, {}, {}});
        seq.insert(first, wordNode(QStringLiteral("SELECT"), space));
    }
}

void rewriteCompoundBranches(QList<Node>& tree) {
    eachSequence(tree, [](QList<Node>& seq) {
        gatherCompoundParts(seq);
        // ((query)) is (query): the engine takes a sub-query in parentheses of its own only
        // where a table may stand.
        for (Node& n : seq)
            while (n.group && n.children.size() == 1 && n.children.first().group &&
                   holdsQuery(n.children.first())) {
                QList<Node> inner = n.children.first().children;
                n.children = std::move(inner);
            }
        for (int k = 0; k < seq.size(); ++k) {
            if (!seq[k].group || !holdsQuery(seq[k])) continue;
            int before = k - 1;
            if (before >= 0 && (isWord(seq[before], "ALL") || isWord(seq[before], "DISTINCT")))
                --before;
            const bool after = before >= 0 && isSetOperator(seq[before]);
            const bool leads = (k == 0 || after) && k + 1 < seq.size() && isSetOperator(seq[k + 1]);
            if (!after && !leads) continue;
            const QString space = seq[k].token.space;
            seq[k].token.space = QStringLiteral(" ");
            seq.insert(k, wordNode(QStringLiteral("FROM")));
            seq.insert(
                k, Node{Token{Token::Op, QStringLiteral("*"), QStringLiteral(" ")}, false, {}, {}});
            seq.insert(k, wordNode(QStringLiteral("SELECT"), space));
            k += 3;
        }
        return true;
    });
}

void rewriteGrandTotal(QList<Node>& tree) {
    eachSequence(tree, [](QList<Node>& seq) {
        for (int k = 0; k + 1 < seq.size(); ++k) {
            if (!isWord(seq[k], "GROUP") || !isWord(seq[k + 1], "BY")) continue;
            static const QSet<QString> after = {"HAVING", "ORDER",  "UNION", "INTERSECT",
                                                "MINUS",  "EXCEPT", "FETCH", "OFFSET",
                                                "LIMIT",  "WINDOW", "MODEL"};
            int end = k + 2;
            while (end < seq.size() &&
                   !(!seq[end].group && (seq[end].token.kind == Token::Other ||
                                         seq[end].token.text == QLatin1String(";") ||
                                         (seq[end].token.kind == Token::Word &&
                                          after.contains(seq[end].token.text.toUpper())))))
                ++end;
            // Each item that is () alone.
            for (int j = k + 2; j < end; ++j) {
                const Node& n = seq[j];
                if (!n.group || !n.children.isEmpty() || !(j == k + 2 || isComma(seq[j - 1])) ||
                    !(j + 1 == end || isComma(seq[j + 1])))
                    continue;
                const QString space = n.token.space;
                Node empty = n;
                seq[j] = groupOf({empty}, QStringLiteral(" "));
                seq.insert(j, wordNode(QStringLiteral("SETS")));
                seq.insert(j, wordNode(QStringLiteral("GROUPING"), space));
                j += 2;
                end += 2;
            }
        }
        return true;
    });
}

void groupLongConditions(QList<Node>& tree) {
    eachSequence(tree, [](QList<Node>& seq) {
        // Only a sequence long enough to hold a run worth gathering is looked at, and made
        // again only where one holds more ANDs or ORs than a run is written with.
        if (seq.size() < 4 * kConditionRun) return true;
        int joints = 0, most = 0;
        for (const Node& n : seq) {
            if (!translationGoesOn()) return false;
            if (endsConditions(n))
                joints = 0;
            else if (isWord(n, "AND") || isWord(n, "OR"))
                most = std::max(most, ++joints);
        }
        if (most <= kConditionRun) return true;
        QList<Node> out;
        QList<Node> run;
        auto flush = [&] {
            out += run.size() >= 4 * kConditionRun ? gatheredRun(run) : run;
            run.clear();
        };
        for (const Node& n : seq) {
            if (!translationGoesOn()) return false;
            if (endsConditions(n)) {
                flush();
                out.append(n);
            } else {
                run.append(n);
            }
        }
        flush();
        seq = out;
        return true;
    });
}

}  // namespace tv::oracle_sql
