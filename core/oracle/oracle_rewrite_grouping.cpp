// Oracle's grouping forms that the engine lacks, written as forms it has (a typed query's):
//   GROUP BY [e, ...] ROLLUP (a, b) | CUBE (a, b) | GROUPING SETS ((a, b), a, ()) [, ...]
//       -> each grouping set a group of its own: the rows are taken once per set (a source
//          TV_GS numbers the sets), grouped by TV_GS and by each expression that its set holds
//          (CASE WHEN TV_GS IN (sets holding it) THEN e END, NULL in the others); the select
//          list, HAVING and ORDER BY read the expressions so, and GROUPING(e) and
//          GROUPING_ID(e, ...) are constants of each set. Composite columns (a, b) and
//          ROLLUP or CUBE inside GROUPING SETS are taken; several such items multiply.
//   AGG(... AGG(x) ...) over a GROUP BY, an aggregate of the groups' aggregates
//       -> SELECT AGG(... TV_AGGn ...) FROM (SELECT AGG(x) AS TV_AGGn ... GROUP BY ...)
//   LISTAGG(x [, sep] [ON OVERFLOW ERROR]) [WITHIN GROUP (ORDER BY k [ASC|DESC] [NULLS ...])]
//       -> TV_LISTAGG(x || '', sep, k, 'ASC NULLS LAST', ...), plain and analytic
//   RATIO_TO_REPORT(x) OVER (w) -> ((x) / SUM(x) OVER (w)), in decimal
//   CUME_DIST() OVER ([PARTITION BY p] ORDER BY o)
//       -> (COUNT(*) OVER ([PARTITION BY p] ORDER BY o) / COUNT(*) OVER ([PARTITION BY p]))
//   PERCENT_RANK() OVER ([PARTITION BY p] ORDER BY o)
//       -> ((RANK() OVER (...) - 1) / GREATEST(COUNT(*) OVER ([PARTITION BY p]) - 1, 1)),
//       in decimal as the division is
//   AGG(... ROWNUM ...) over one table -> the table read through a sub-query that numbers its
//       rows as the WHERE lets them pass: FROM (SELECT t.*, ROWNUM AS TV_ROWNUM FROM t WHERE ...)
// A form of these that is not taken (LISTAGG's ON OVERFLOW TRUNCATE or DISTINCT, an aggregate
// beside nested ones, more than kMostGroupingSets sets) refuses the statement, naming it;
// aggregates nested without GROUP BY (ORA-00978) or three deep (ORA-00935) are Oracle's errors.

#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

#include "oracle_rewrites.h"

namespace tv::oracle_sql {

namespace {

constexpr int kMostGroupingSets = 256;

const QSet<QString>& aggregates() {
    static const QSet<QString> names = {"COUNT",      "SUM",         "AVG",     "MIN",
                                        "MAX",        "STDDEV",      "VARIANCE", "STDDEV_POP",
                                        "STDDEV_SAMP", "VAR_POP",    "VAR_SAMP", "MEDIAN",
                                        "LISTAGG",    "TV_LISTAGG"};
    return names;
}

Node groupNode(const QList<Node>& children, const QString& space = QStringLiteral(" ")) {
    return Node{Token{Token::Open, QStringLiteral("("), space}, true, children,
                Token{Token::Close, QStringLiteral(")"), {}}};
}

// Nodes copied to stand after a word: the first keeps a blank before it.
QList<Node> spaced(QList<Node> nodes) {
    if (!nodes.isEmpty() && nodes[0].token.space.isEmpty())
        nodes[0].token.space = QStringLiteral(" ");
    return nodes;
}

Node star() {
    return Node{Token{Token::Op, QStringLiteral("*"), QStringLiteral(" ")}, false, {}, {}};
}

Node opNode(const QString& text) {
    return Node{Token{Token::Op, text, QStringLiteral(" ")}, false, {}, {}};
}

// Nodes [from, to) as compared: upper-cased, without blanks.
QString keyOf(const QList<Node>& seq, int from, int to) {
    QString s = nodesText(seq, from, to).toUpper();
    s.remove(' ');
    return s;
}

bool hasComma(const Node& group) {
    for (const Node& c : group.children)
        if (isComma(c)) return true;
    return false;
}

bool isSubquery(const Node& group) {
    for (const Node& c : group.children)
        if (isWord(c, "SELECT")) return true;
    return false;
}

// An aggregate call at k (not an analytic one, not MIN or MAX of several values).
bool aggregateAt(const QList<Node>& seq, int k) {
    return k + 1 < seq.size() && !seq[k].group && seq[k].token.kind == Token::Word &&
           seq[k + 1].group && aggregates().contains(seq[k].token.text.toUpper()) &&
           !(k + 2 < seq.size() && isWord(seq[k + 2], "OVER")) &&
           !(hasComma(seq[k + 1]) && (isWord(seq[k], "MIN") || isWord(seq[k], "MAX")));
}

// The comma-separated parts of nodes [from, to), as [first, past) ranges.
QList<std::pair<int, int>> parts(const QList<Node>& seq, int from, int to) {
    QList<std::pair<int, int>> out;
    for (int k = from, start = from; k <= to; ++k) {
        if (k < to && !isComma(seq[k])) continue;
        out.append({start, k});
        start = k + 1;
    }
    return out;
}

// A query's clauses at the top of its sequence: where each starts (-1 when absent).
struct Clauses {
    int select = -1, listStart = -1, from = -1, where = -1, groupBy = -1, having = -1,
        orderBy = -1, end = -1;
};

// The query (or compound branch) whose SELECT is at `select`.
Clauses clausesOf(const QList<Node>& seq, int select) {
    Clauses c;
    if (select >= seq.size() || !isWord(seq[select], "SELECT")) return c;
    c.select = select;
    c.listStart = select + 1;
    while (c.listStart < seq.size() &&
           (isWord(seq[c.listStart], "DISTINCT") || isWord(seq[c.listStart], "UNIQUE") ||
            isWord(seq[c.listStart], "ALL")))
        ++c.listStart;
    c.end = int(seq.size());
    for (int k = c.listStart; k < seq.size(); ++k) {
        const Node& n = seq[k];
        if (isWord(n, "UNION") || isWord(n, "INTERSECT") || isWord(n, "EXCEPT") ||
            isWord(n, "MINUS") || (!n.group && (n.token.kind == Token::Other ||
                                                n.token.text == QLatin1String(";")))) {
            c.end = k;
            break;
        }
        if (isWord(n, "FROM") && c.from < 0) c.from = k;
        if (isWord(n, "WHERE") && c.where < 0) c.where = k;
        if (isWord(n, "HAVING") && c.having < 0) c.having = k;
        if (k + 1 < seq.size() && isWord(n, "GROUP") && isWord(seq[k + 1], "BY") && c.groupBy < 0)
            c.groupBy = k;
        if (k + 1 < seq.size() && isWord(n, "ORDER") && isWord(seq[k + 1], "BY") && c.orderBy < 0)
            c.orderBy = k;
    }
    return c;
}

// The first clause after `at` of those found, or the query's end.
int clauseEnd(const Clauses& c, int at) {
    int end = c.end;
    for (int k : {c.from, c.where, c.groupBy, c.having, c.orderBy})
        if (k > at && k < end) end = k;
    return end;
}

// --- LISTAGG and RATIO_TO_REPORT ----------------------------------------------------------------

void rewriteListagg(QList<Node>& seq, int k, QString& error) {
    Node& args = seq[k + 1];
    if (!args.children.isEmpty() && isWord(args.children[0], "DISTINCT")) {
        error = QStringLiteral("LISTAGG (DISTINCT ...) is not taken here");
        return;
    }
    // ON OVERFLOW ERROR is Oracle's default; TRUNCATE is not taken.
    int overflow = -1;
    for (int j = 0; j + 1 < args.children.size(); ++j)
        if (isWord(args.children[j], "ON") && isWord(args.children[j + 1], "OVERFLOW")) {
            overflow = j;
            break;
        }
    if (overflow >= 0) {
        if (!(overflow + 2 < args.children.size() && isWord(args.children[overflow + 2], "ERROR"))) {
            error = QStringLiteral("LISTAGG ... ON OVERFLOW TRUNCATE is not taken here");
            return;
        }
        args.children.remove(overflow, args.children.size() - overflow);
    }
    const auto argParts = parts(args.children, 0, int(args.children.size()));
    if (argParts.size() > 2 || argParts[0].first == argParts[0].second) return;  // the engine's
    QList<Node> call;
    call << groupNode(args.children.mid(argParts[0].first,
                                        argParts[0].second - argParts[0].first),
                      {})
         << opNode(QStringLiteral("||")) << stringNode(QString()) << commaNode();
    if (argParts.size() == 2)
        call << spaced(args.children.mid(argParts[1].first, argParts[1].second - argParts[1].first));
    else
        call << wordNode(QStringLiteral("NULL"));
    int remove = 2;
    if (k + 3 < seq.size() && isWord(seq[k + 2], "WITHIN") && isWord(seq[k + 3], "GROUP") &&
        k + 4 < seq.size() && seq[k + 4].group) {
        const QList<Node>& order = seq[k + 4].children;
        if (order.size() < 2 || !isWord(order[0], "ORDER") || !isWord(order[1], "BY")) {
            error = QStringLiteral("LISTAGG ... WITHIN GROUP without ORDER BY is not understood");
            return;
        }
        for (const auto& [from, to] : parts(order, 2, int(order.size()))) {
            int end = to;
            QString nulls;
            if (end - from >= 3 && isWord(order[end - 2], "NULLS")) {
                nulls = order[end - 1].token.text.toUpper();
                end -= 2;
            }
            bool descending = false;
            if (end - from >= 2 && (isWord(order[end - 1], "DESC") || isWord(order[end - 1], "ASC"))) {
                descending = isWord(order[end - 1], "DESC");
                --end;
            }
            if (nulls.isEmpty()) nulls = descending ? QStringLiteral("FIRST") : QStringLiteral("LAST");
            call << commaNode() << spaced(order.mid(from, end - from)) << commaNode()
                 << stringNode((descending ? QStringLiteral("DESC NULLS ") : QStringLiteral("ASC NULLS ")) + nulls);
        }
        remove = 5;
    }
    Node name = wordNode(QStringLiteral("TV_LISTAGG"), seq[k].token.space);
    Node callNode = groupNode(call, {});
    seq.remove(k, remove);
    seq.insert(k, callNode);
    seq.insert(k, name);
}

void rewriteRatioToReport(QList<Node>& seq, int k) {
    if (!(k + 3 < seq.size() && seq[k + 1].group && isWord(seq[k + 2], "OVER") &&
          seq[k + 3].group))
        return;
    const Node x = groupNode(seq[k + 1].children, {});
    QList<Node> ratio;
    ratio << x << opNode(QStringLiteral("/")) << wordNode(QStringLiteral("SUM")) << x
          << wordNode(QStringLiteral("OVER")) << seq[k + 3];
    const Node replaced = groupNode(ratio, seq[k].token.space);
    seq.remove(k, 4);
    seq.insert(k, replaced);
}

// CUME_DIST() OVER (w) and PERCENT_RANK() OVER (w), Oracle's quotients, as decimal quotients of
// the rows counted (the engine's own are doubles): the rows up to the current one and its peers,
// and the rank less one, over the rows of the partition (less one, and never below one: a
// partition of one row ranks 0).
void rewriteDistribution(QList<Node>& seq, int k) {
    if (!(k + 3 < seq.size() && seq[k + 1].group && seq[k + 1].children.isEmpty() &&
          isWord(seq[k + 2], "OVER") && seq[k + 3].group))
        return;
    const Node& window = seq[k + 3];
    QList<Node> partition;
    for (const Node& n : window.children) {
        if (isWord(n, "ORDER")) break;
        partition << n;
    }
    Node all = star();
    all.token.space.clear();
    auto count = [&all](const Node& over) {
        return QList<Node>{wordNode(QStringLiteral("COUNT")), groupNode({all}, {}),
                           wordNode(QStringLiteral("OVER")), over};
    };
    const QList<Node> rows = count(groupNode(partition));
    QList<Node> quotient;
    if (isWord(seq[k], "CUME_DIST")) {
        quotient << count(window) << opNode(QStringLiteral("/")) << rows;
    } else {
        QList<Node> rank{wordNode(QStringLiteral("RANK"), {}), groupNode({}, {}),
                         wordNode(QStringLiteral("OVER")),     window,
                         opNode(QStringLiteral("-")),          numberNode(QStringLiteral("1"))};
        QList<Node> others = rows;
        others.first().token.space.clear();
        others << opNode(QStringLiteral("-")) << numberNode(QStringLiteral("1")) << commaNode()
               << numberNode(QStringLiteral("1"));
        quotient << groupNode(rank) << opNode(QStringLiteral("/"))
                 << wordNode(QStringLiteral("GREATEST")) << groupNode(others, {});
    }
    quotient.first().token.space.clear();
    const Node replaced = groupNode(quotient, seq[k].token.space);
    seq.remove(k, 4);
    seq.insert(k, replaced);
}

// --- nested aggregates --------------------------------------------------------------------------

// Replaces, in `seq` (not in its sub-queries), each aggregate inside an aggregate by a column
// TV_AGGn of the inner query, whose items gather in `inner`; false, with the error set, where
// the list holds what the groups' aggregates cannot give.
void innerAggregates(QList<Node>& seq, QList<QList<Node>>& inner, QStringList& keys, bool nested) {
    for (int k = 0; k < seq.size(); ++k) {
        Node& n = seq[k];
        if (nested && aggregateAt(seq, k)) {
            const QList<Node> call{n, seq[k + 1]};
            const QString key = keyOf(call, 0, 2);
            int at = int(keys.indexOf(key));
            if (at < 0) {
                at = int(keys.size());
                keys << key;
                inner << call;
            }
            seq[k] = wordNode(QStringLiteral("TV_AGG%1").arg(at + 1), n.token.space);
            seq.remove(k + 1);
            continue;
        }
        if (!n.group || isSubquery(n)) continue;
        innerAggregates(n.children, inner, keys, nested || (k > 0 && aggregateAt(seq, k - 1)));
    }
}

bool nestsAggregates(const QList<Node>& seq, bool inAggregate) {
    for (int k = 0; k < seq.size(); ++k) {
        if (inAggregate && aggregateAt(seq, k)) return true;
        const Node& n = seq[k];
        if (n.group && !isSubquery(n) &&
            nestsAggregates(n.children, inAggregate || (k > 0 && aggregateAt(seq, k - 1))))
            return true;
    }
    return false;
}

// Whether an item of a select list names a column outside its aggregates (its alias aside).
bool columnOutsideAggregates(const QList<Node>& seq) {
    static const QSet<QString> notColumns = {"NULL", "SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE",
                                             "CURRENT_TIMESTAMP", "TRUE", "FALSE", "CASE"};
    for (int k = 0; k < seq.size(); ++k) {
        const Node& n = seq[k];
        if (aggregateAt(seq, k)) {
            ++k;
            continue;
        }
        if (n.group) {
            if (!isSubquery(n) && columnOutsideAggregates(n.children)) return true;
            continue;
        }
        if (n.token.kind != Token::Word || isKeyword(n.token.text) ||
            notColumns.contains(n.token.text.toUpper()))
            continue;
        const bool call = k + 1 < seq.size() && seq[k + 1].group;
        const bool alias = k > 0 && (isWord(seq[k - 1], "AS") || (k + 1 == seq.size() &&
                                                                  !seq[k - 1].group &&
                                                                  seq[k - 1].token.kind !=
                                                                      Token::Op));
        if (!call && !alias) return true;
    }
    return false;
}

// How deep aggregates nest in `seq`, its sub-queries aside: 1 in SUM(x), 2 in MAX(SUM(x)).
int aggregateDepth(const QList<Node>& seq) {
    int deepest = 0;
    for (int k = 0; k < seq.size(); ++k)
        if (seq[k].group && !isSubquery(seq[k]))
            deepest = std::max(deepest, aggregateDepth(seq[k].children) +
                                            (k > 0 && aggregateAt(seq, k - 1) ? 1 : 0));
    return deepest;
}

void rewriteNestedAggregates(QList<Node>& seq, QString& error) {
    // An aggregate of the groups' aggregates is as deep as Oracle nests them.
    if (!seq.isEmpty() && isWord(seq[0], "SELECT") && aggregateDepth(seq) > 2) {
        error = QStringLiteral("ORA-00935: group function is nested too deeply");
        return;
    }
    const Clauses c = clausesOf(seq, 0);
    if (c.select < 0 || c.from < 0 || c.end != seq.size()) return;
    const int listEnd = c.from;
    bool nested = false;
    for (int k = c.listStart; k < listEnd && !nested; ++k)
        nested = seq[k].group && !isSubquery(seq[k]) && k > 0 && aggregateAt(seq, k - 1) &&
                 nestsAggregates(seq[k].children, true);
    if (!nested) return;
    if (c.groupBy < 0) {
        error = QStringLiteral("ORA-00978: nested group function without GROUP BY");
        return;
    }
    // The outer list: every item's aggregates must nest others, and no column stands outside
    // them: the groups are one row.
    QList<Node> list = seq.mid(c.listStart, listEnd - c.listStart);
    for (const auto& [from, to] : parts(list, 0, int(list.size()))) {
        const QList<Node> item = list.mid(from, to - from);
        for (int k = 0; k < item.size(); ++k)
            if (aggregateAt(item, k) && !nestsAggregates(item[k + 1].children, true)) {
                error = QStringLiteral(
                            "an aggregate beside nested aggregates (%1) is not taken here")
                            .arg(nodesText(item, k, k + 2));
                return;
            }
        if (columnOutsideAggregates(item)) {
            error = QStringLiteral("ORA-00937: not a single-group group function: %1")
                        .arg(nodesText(item, 0, int(item.size())));
            return;
        }
    }
    QList<QList<Node>> inner;
    QStringList keys;
    innerAggregates(list, inner, keys, false);
    QList<Node> innerQuery{wordNode(QStringLiteral("SELECT"), {})};
    for (int i = 0; i < inner.size(); ++i) {
        if (i > 0) innerQuery << commaNode();
        innerQuery << spaced(inner[i]) << wordNode(QStringLiteral("AS"))
                   << wordNode(QStringLiteral("TV_AGG%1").arg(i + 1));
    }
    const int innerEnd = c.orderBy >= 0 ? c.orderBy : c.end;
    innerQuery << seq.mid(c.from, innerEnd - c.from);
    QList<Node> out = seq.mid(0, c.listStart);
    out << spaced(list) << wordNode(QStringLiteral("FROM")) << groupNode(innerQuery);
    if (c.orderBy >= 0) {
        QList<Node> order = seq.mid(c.orderBy, c.end - c.orderBy);
        QList<QList<Node>> more;
        QStringList moreKeys = keys;
        innerAggregates(order, more, moreKeys, false);
        if (!more.isEmpty()) {
            error = QStringLiteral("ORDER BY a nested aggregate the select list lacks is not "
                                   "taken here");
            return;
        }
        out << order;
    }
    seq = out;
}

// --- ROWNUM inside an aggregate ------------------------------------------------------------------

bool rownumIn(const QList<Node>& seq) {
    for (const Node& n : seq)
        if (isWord(n, "ROWNUM") || (n.group && !isSubquery(n) && rownumIn(n.children)))
            return true;
    return false;
}

void renameRownum(QList<Node>& seq) {
    for (Node& n : seq) {
        if (isWord(n, "ROWNUM")) n.token.text = QStringLiteral("TV_ROWNUM");
        if (n.group && !isSubquery(n)) renameRownum(n.children);
    }
}

// MAX(ROWNUM) and the like: the rows are numbered as the WHERE lets them pass, before any
// grouping, so the query reads its one table through a sub-query that numbers them:
// FROM t a WHERE ... -> FROM (SELECT a.*, ROWNUM AS TV_ROWNUM FROM t a WHERE ...) a.
void rewriteRownumInAggregates(QList<Node>& seq, QString& error) {
    const Clauses c = clausesOf(seq, 0);
    if (c.select < 0 || c.from < 0 || c.end != seq.size()) return;
    bool found = false;
    for (int k = c.listStart; k < c.end && !found; ++k)
        found = aggregateAt(seq, k) && rownumIn(seq[k + 1].children);
    if (!found) return;
    const int sourceEnd = clauseEnd(c, c.where >= 0 ? c.where : c.from);
    // One table, [schema.]name [[AS] alias].
    int k = c.from + 1;
    QString alias;
    while (k < c.end && !seq[k].group && (seq[k].token.kind == Token::Word ||
                                         seq[k].token.text == QLatin1String(".")) &&
           !isKeyword(seq[k].token.text)) {
        if (seq[k].token.kind == Token::Word) alias = seq[k].token.text;
        ++k;
    }
    if (k < c.end && isWord(seq[k], "AS")) ++k;
    if (k < c.end && !seq[k].group && seq[k].token.kind == Token::Word &&
        !isKeyword(seq[k].token.text))
        alias = seq[k++].token.text;
    if (alias.isEmpty() || (k != sourceEnd && k != c.where)) {
        error = QStringLiteral("ROWNUM inside an aggregate over other than one table is not "
                               "taken here");
        return;
    }
    // ROWNUM stands for the sub-query's column everywhere outside it.
    QList<Node> inner{wordNode(QStringLiteral("SELECT"), {}), wordNode(alias),
                      Node{Token{Token::Op, QStringLiteral("."), {}}, false, {}, {}},
                      Node{Token{Token::Op, QStringLiteral("*"), {}}, false, {}, {}},
                      commaNode(), wordNode(QStringLiteral("ROWNUM")),
                      wordNode(QStringLiteral("AS")), wordNode(QStringLiteral("TV_ROWNUM"))};
    inner << seq.mid(c.from, sourceEnd - c.from);
    QList<Node> outer = seq.mid(0, c.from);
    QList<Node> rest = seq.mid(sourceEnd);
    renameRownum(outer);
    renameRownum(rest);
    outer << wordNode(QStringLiteral("FROM")) << groupNode(inner) << wordNode(alias) << rest;
    seq = outer;
}

// --- ROLLUP, CUBE and GROUPING SETS -------------------------------------------------------------

// A grouping set: which of the grouped expressions it holds.
using GroupingSet = std::vector<bool>;

struct Grouping {
    QList<QList<Node>> expressions;  // each grouped expression's nodes
    QStringList keys;
    QList<GroupingSet> sets;
    QString error;

    int indexOf(const QList<Node>& seq, int from, int to) {
        // An expression in parentheses is the expression.
        if (to - from == 1 && seq[from].group && !hasComma(seq[from]) &&
            !isSubquery(seq[from]) && !seq[from].children.isEmpty())
            return indexOf(seq[from].children, 0, int(seq[from].children.size()));
        const QString key = keyOf(seq, from, to);
        int at = int(keys.indexOf(key));
        if (at < 0) {
            at = int(keys.size());
            keys << key;
            expressions << seq.mid(from, to - from);
        }
        return at;
    }
    // The members of a (composite) column: (a, b) is a and b; () none.
    QList<int> members(const QList<Node>& seq, int from, int to) {
        QList<int> out;
        if (to - from == 1 && seq[from].group && !isSubquery(seq[from]) &&
            (hasComma(seq[from]) || seq[from].children.isEmpty())) {
            const QList<Node>& inner = seq[from].children;
            if (inner.isEmpty()) return out;
            for (const auto& [f, t] : parts(inner, 0, int(inner.size())))
                out << indexOf(inner, f, t);
            return out;
        }
        out << indexOf(seq, from, to);
        return out;
    }
    // The sets of one item of GROUP BY, as lists of members.
    QList<QList<int>> setsOf(const QList<Node>& seq, int from, int to) {
        QList<QList<int>> out;
        if (to - from == 2 && (isWord(seq[from], "ROLLUP") || isWord(seq[from], "CUBE")) &&
            seq[from + 1].group) {
            const QList<Node>& inner = seq[from + 1].children;
            QList<QList<int>> columns;
            for (const auto& [f, t] : parts(inner, 0, int(inner.size())))
                columns << members(inner, f, t);
            if (isWord(seq[from], "ROLLUP")) {
                for (int n = int(columns.size()); n >= 0; --n) {
                    QList<int> set;
                    for (int i = 0; i < n; ++i) set << columns[i];
                    out << set;
                }
            } else {
                if (columns.size() > 12) {
                    error = QStringLiteral("a CUBE of more than 12 columns is not taken here");
                    return out;
                }
                const int all = 1 << columns.size();
                for (int mask = all - 1; mask >= 0; --mask) {
                    QList<int> set;
                    for (int i = 0; i < columns.size(); ++i)
                        if (mask & (1 << (int(columns.size()) - 1 - i))) set << columns[i];
                    out << set;
                }
            }
            return out;
        }
        if (to - from == 3 && isWord(seq[from], "GROUPING") && isWord(seq[from + 1], "SETS") &&
            seq[from + 2].group) {
            const QList<Node>& inner = seq[from + 2].children;
            for (const auto& [f, t] : parts(inner, 0, int(inner.size()))) {
                if (t - f == 2 && (isWord(inner[f], "ROLLUP") || isWord(inner[f], "CUBE")))
                    out << setsOf(inner, f, t);
                else
                    out << members(inner, f, t);
            }
            return out;
        }
        out << members(seq, from, to);
        return out;
    }
};

// Whether GROUP BY's nodes [from, to) hold ROLLUP, CUBE or GROUPING SETS at their top.
bool groupsBySets(const QList<Node>& seq, int from, int to) {
    for (const auto& [f, t] : parts(seq, from, to))
        if (t - f >= 2 && (isWord(seq[f], "ROLLUP") || isWord(seq[f], "CUBE") ||
                           (isWord(seq[f], "GROUPING") && isWord(seq[f + 1], "SETS"))))
            return true;
    return false;
}

// Whether nodes [from, to) call GROUPING or GROUPING_ID outside sub-queries: a plain GROUP BY
// is one grouping set.
bool callsGrouping(const QList<Node>& seq, int from, int to) {
    for (int k = from; k < to; ++k) {
        if ((isWord(seq[k], "GROUPING") || isWord(seq[k], "GROUPING_ID")) && k + 1 < to &&
            seq[k + 1].group)
            return true;
        if (seq[k].group && !isSubquery(seq[k]) &&
            callsGrouping(seq[k].children, 0, int(seq[k].children.size())))
            return true;
    }
    return false;
}

QList<Node> numbersIn(const QList<int>& numbers) {
    QList<Node> list;
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0) list << commaNode();
        list << numberNode(QString::number(numbers[i]), i > 0 ? QStringLiteral(" ") : QString());
    }
    return list;
}

// (CASE WHEN TV_GS IN (sets) THEN nodes END), or (CASE WHEN ... THEN 1 ELSE 0 END)
Node caseOfSets(const QList<int>& sets, const QList<Node>& then, const QString& space,
                const QList<Node>& otherwise = {}) {
    QList<Node> c{wordNode(QStringLiteral("CASE"), {}), wordNode(QStringLiteral("WHEN")),
                  wordNode(QStringLiteral("TV_GS")), wordNode(QStringLiteral("IN")),
                  groupNode(numbersIn(sets)), wordNode(QStringLiteral("THEN"))};
    c << spaced(then);
    if (!otherwise.isEmpty()) c << wordNode(QStringLiteral("ELSE")) << otherwise;
    c << wordNode(QStringLiteral("END"));
    return groupNode(c, space);
}

struct SetsRewrite {
    Grouping& g;
    QList<QList<int>> holding;  // by expression: the sets that hold it
    QList<int> loosest;         // by expression: its loosest operator (3: none)
    QString error;
    // The one set every row stands in (-1: the set of each row is its TV_GS): an expression
    // it lacks is NULL, and GROUPING a number.
    int fixed = -1;

    // Each grouped expression outside aggregates and sub-queries read as its set has it;
    // GROUPING and GROUPING_ID as constants of the set.
    void rewrite(QList<Node>& seq, int from, int& to) {
        QStringList nodeKeys;
        for (int k = from; k < to; ++k) nodeKeys << keyOf(seq, k, k + 1);
        for (int k = from; k < to && error.isEmpty(); ++k) {
            const Node& n = seq[k];
            if (!n.group && n.token.kind == Token::Word && k + 1 < to && seq[k + 1].group &&
                (isWord(n, "GROUPING") || isWord(n, "GROUPING_ID"))) {
                replaceGrouping(seq, k, to, nodeKeys, from);
                continue;
            }
            if (aggregateAt(seq, k)) {
                ++k;
                continue;
            }
            const int match = matchAt(seq, nodeKeys, from, to, k);
            if (match >= 0) {
                const int size = int(g.expressions[match].size());
                const bool held = fixed >= 0 ? bool(g.sets[fixed][size_t(match)])
                                             : holding[match].size() == g.sets.size();
                if (held) {
                    k += size - 1;
                    continue;
                }
                const Node replaced =
                    fixed >= 0
                        ? groupNode({wordNode(QStringLiteral("NULL"), {})}, seq[k].token.space)
                        : caseOfSets(holding[match], seq.mid(k, size), seq[k].token.space);
                seq.remove(k, size);
                seq.insert(k, replaced);
                nodeKeys.remove(k - from, size);
                nodeKeys.insert(k - from, QString());
                to -= size - 1;
                continue;
            }
            if (n.group && !isSubquery(n)) {
                int end = int(seq[k].children.size());
                rewrite(seq[k].children, 0, end);
            }
        }
    }

    int matchAt(const QList<Node>& seq, const QStringList& nodeKeys, int from, int to, int k) {
        for (int e = 0; e < g.expressions.size(); ++e) {
            const QList<Node>& expr = g.expressions[e];
            const int size = int(expr.size());
            if (k + size > to) continue;
            bool same = true;
            for (int j = 0; same && j < size; ++j)
                same = nodeKeys[k - from + j] == keyOf(expr, j, j + 1);
            const int before = k > from ? operatorRank(seq[k - 1]) : 0;
            const int after = k + size < to ? operatorRank(seq[k + size]) : 0;
            if (same && before < loosest[e] && after <= loosest[e] &&
                !(k + size < to && seq[k + size].group && !seq[k + size - 1].group))
                return e;
        }
        return -1;
    }

    void replaceGrouping(QList<Node>& seq, int k, int& to, QStringList& nodeKeys, int from) {
        const QList<Node>& args = seq[k + 1].children;
        QList<int> which;
        for (const auto& [f, t] : parts(args, 0, int(args.size()))) {
            const QString key =
                t - f == 1 && args[f].group && !hasComma(args[f])
                    ? keyOf(args[f].children, 0, int(args[f].children.size()))
                    : keyOf(args, f, t);
            const int at = int(g.keys.indexOf(key));
            if (at < 0) {
                error = QStringLiteral("ORA-00979: not a GROUP BY expression: %1")
                            .arg(nodesText(seq, k, k + 2));
                return;
            }
            which << at;
        }
        if (isWord(seq[k], "GROUPING") && which.size() != 1) {
            error = QStringLiteral("GROUPING takes one expression");
            return;
        }
        // Each set's value: a bit per argument, the first the highest, set where the set
        // lacks the expression.
        auto bitsOf = [&](int s) {
            qint64 bits = 0;
            for (int w : which) bits = bits * 2 + (g.sets[s][size_t(w)] ? 0 : 1);
            return QString::number(bits);
        };
        QList<Node> c{wordNode(QStringLiteral("CASE"), {}), wordNode(QStringLiteral("TV_GS"))};
        for (int s = 0; s < g.sets.size(); ++s)
            c << wordNode(QStringLiteral("WHEN")) << numberNode(QString::number(s))
              << wordNode(QStringLiteral("THEN")) << numberNode(bitsOf(s));
        c << wordNode(QStringLiteral("END"));
        const Node replaced = fixed >= 0 ? numberNode(bitsOf(fixed), seq[k].token.space)
                                         : groupNode(c, seq[k].token.space);
        seq.remove(k, 2);
        seq.insert(k, replaced);
        nodeKeys.remove(k - from, 2);
        nodeKeys.insert(k - from, QString());
        --to;
    }
};

bool callsAggregate(const QList<Node>& seq) {
    for (int k = 0; k < seq.size(); ++k)
        if (aggregateAt(seq, k) ||
            (seq[k].group && !isSubquery(seq[k]) && callsAggregate(seq[k].children)))
            return true;
    return false;
}

// The row of the grand-total set `set` (one that holds no expression) over no rows, which
// Oracle gives and the engine's GROUP BY does not: the query at `c` without its GROUP BY and
// ORDER BY, each grouped expression NULL and GROUPING a number, standing only when no row was
// grouped. Nullopt where the query names a column outside its groups, which its own check
// refuses.
std::optional<QList<Node>> grandTotalOverNoRows(const QList<Node>& seq, const Clauses& c,
                                                const SetsRewrite& r, int set) {
    QList<Node> query = seq.mid(c.select, (c.orderBy >= 0 ? c.orderBy : c.end) - c.select);
    const Clauses q = clausesOf(query, 0);
    SetsRewrite fixed{r.g, r.holding, r.loosest, {}, set};
    QList<Node> having;
    if (q.having >= 0) {
        int to = clauseEnd(q, q.having);
        fixed.rewrite(query, q.having + 1, to);
        having = query.mid(q.having + 1, to - q.having - 1);
        if (columnOutsideAggregates(having)) return std::nullopt;
    }
    QList<Node> out = query.mid(0, q.having >= 0 ? std::min(q.groupBy, q.having) : q.groupBy);
    int listEnd = q.from;
    fixed.rewrite(out, q.listStart, listEnd);
    if (!fixed.error.isEmpty()) return std::nullopt;
    for (const auto& [from, to] : parts(out, q.listStart, listEnd))
        if (columnOutsideAggregates(out.mid(from, to - from))) return std::nullopt;
    const QList<Node> countNone{wordNode(QStringLiteral("COUNT")), groupNode({star()}, {}),
                                opNode(QStringLiteral("=")), numberNode(QStringLiteral("0"))};
    if (callsAggregate(out.mid(q.listStart, listEnd - q.listStart))) {
        out << wordNode(QStringLiteral("HAVING")) << countNone;
        if (!having.isEmpty()) out << wordNode(QStringLiteral("AND")) << groupNode(having);
        return out;
    }
    // A select list of no aggregate: one row where the sources give none.
    if (callsAggregate(having)) return std::nullopt;
    QList<Node> sources = out.mid(listEnd);
    sources.prepend(numberNode(QStringLiteral("1")));
    sources.prepend(wordNode(QStringLiteral("SELECT"), {}));
    out = out.mid(0, listEnd);
    out << wordNode(QStringLiteral("FROM")) << wordNode(QStringLiteral("DUAL"))
        << wordNode(QStringLiteral("WHERE")) << wordNode(QStringLiteral("NOT"))
        << wordNode(QStringLiteral("EXISTS")) << groupNode(sources);
    if (!having.isEmpty()) out << wordNode(QStringLiteral("AND")) << groupNode(having);
    return out;
}

void rewriteGroupingSets(QList<Node>& seq, int select, QString& error) {
    const Clauses c = clausesOf(seq, select);
    if (c.select < 0 || c.groupBy < 0 || c.from < 0) return;
    const int groupStart = c.groupBy + 2, groupEnd = clauseEnd(c, c.groupBy);
    if (!groupsBySets(seq, groupStart, groupEnd) && !callsGrouping(seq, c.listStart, c.end))
        return;
    Grouping g;
    QList<QList<int>> product{{}};
    for (const auto& [f, t] : parts(seq, groupStart, groupEnd)) {
        const QList<QList<int>> sets = g.setsOf(seq, f, t);
        if (!g.error.isEmpty()) {
            error = g.error;
            return;
        }
        QList<QList<int>> next;
        for (const QList<int>& left : product)
            for (const QList<int>& right : sets) {
                next << left + right;
                if (next.size() > kMostGroupingSets) {
                    error = QStringLiteral("a GROUP BY of more than %1 grouping sets is not "
                                           "taken here")
                                .arg(kMostGroupingSets);
                    return;
                }
            }
        product = next;
    }
    for (const QList<int>& members : product) {
        GroupingSet set(size_t(g.expressions.size()), false);
        for (int m : members) set[size_t(m)] = true;
        g.sets << set;
    }
    SetsRewrite r{g, {}, {}, {}};
    for (int e = 0; e < g.expressions.size(); ++e) {
        QList<int> holding;
        for (int s = 0; s < g.sets.size(); ++s)
            if (g.sets[s][size_t(e)]) holding << s;
        r.holding << holding;
        int loosest = 3;
        for (const Node& n : g.expressions[e])
            if (const int rank = operatorRank(n); rank > 0) loosest = std::min(loosest, rank);
        r.loosest << loosest;
    }
    QList<QList<Node>> grandTotals;
    for (int s = 0; s < g.sets.size(); ++s)
        if (std::find(g.sets[s].begin(), g.sets[s].end(), true) == g.sets[s].end())
            if (const auto total = grandTotalOverNoRows(seq, c, r, s)) grandTotals << *total;
    const int sizeBefore = int(seq.size());
    // From the end of the query to its start, so that the places before stay true.
    if (c.orderBy >= 0) {
        int to = clauseEnd(c, c.orderBy);
        r.rewrite(seq, c.orderBy + 2, to);
    }
    if (c.having >= 0) {
        int to = clauseEnd(c, c.having);
        r.rewrite(seq, c.having + 1, to);
    }
    // GROUP BY TV_GS, then each expression as its sets have it.
    QList<Node> groupBy{wordNode(QStringLiteral("TV_GS"))};
    for (int e = 0; e < g.expressions.size(); ++e) {
        groupBy << commaNode();
        if (r.holding[e].size() == g.sets.size())
            groupBy << spaced(g.expressions[e]);
        else
            groupBy << caseOfSets(r.holding[e], g.expressions[e], QStringLiteral(" "));
    }
    seq.remove(groupStart, groupEnd - groupStart);
    for (int k = int(groupBy.size()) - 1; k >= 0; --k) seq.insert(groupStart, groupBy[k]);
    // The sets, numbered, as a source of the query.
    QList<Node> numbered;
    for (int s = 0; s < g.sets.size(); ++s) {
        if (s > 0) numbered << wordNode(QStringLiteral("UNION")) << wordNode(QStringLiteral("ALL"));
        numbered << wordNode(QStringLiteral("SELECT"), s == 0 ? QString() : QStringLiteral(" "))
                 << numberNode(QString::number(s)) << wordNode(QStringLiteral("AS"))
                 << wordNode(QStringLiteral("TV_GS"));
    }
    const int sourcesEnd = c.where >= 0 ? c.where : c.groupBy;
    seq.insert(sourcesEnd, wordNode(QStringLiteral("TV_GSETS")));
    seq.insert(sourcesEnd, groupNode(numbered));
    seq.insert(sourcesEnd, wordNode(QStringLiteral("JOIN")));
    seq.insert(sourcesEnd, wordNode(QStringLiteral("CROSS")));
    // The select list: an item that changes keeps its heading.
    const QList<std::pair<int, int>> items = parts(seq, c.listStart, c.from);
    for (auto it = items.crbegin(); it != items.crend() && r.error.isEmpty(); ++it) {
        auto [from, to] = *it;
        const QString before = nodesText(seq, from, to);
        const bool column = to - from == 1 && !seq[from].group &&
                            (seq[from].token.kind == Token::Word ||
                             seq[from].token.kind == Token::QuotedId);
        const bool qualified = to - from == 3 && !seq[to - 1].group &&
                               seq[to - 2].token.text == QLatin1String(".");
        const Token name = seq[to - 1].token;
        int end = to;
        r.rewrite(seq, from, end);
        if ((column || qualified) && nodesText(seq, from, end) != before) {
            seq.insert(end, Node{Token{Token::QuotedId,
                                       name.kind == Token::QuotedId ? name.text
                                                                    : '"' + name.text.toUpper() + '"',
                                       QStringLiteral(" ")},
                                 false, {}, {}});
            seq.insert(end, wordNode(QStringLiteral("AS")));
        }
    }
    if (!r.error.isEmpty()) error = r.error;
    if (grandTotals.isEmpty() || !error.isEmpty()) return;
    // The grouped rows, then the grand totals' (only where no row was grouped). An ordered
    // query keeps its order (and row limit) inside; in a compound the rows stand as one branch,
    // and the compound's ORDER BY after them stays the compound's.
    int end = c.end + int(seq.size()) - sizeBefore;
    bool compound = false;
    for (int k = 0; k < seq.size(); ++k)
        compound = compound || ((k < c.select || k >= end) &&
                                (isWord(seq[k], "UNION") || isWord(seq[k], "INTERSECT") ||
                                 isWord(seq[k], "EXCEPT") || isWord(seq[k], "MINUS")));
    bool ordered = c.orderBy >= 0;
    if (compound && ordered) {
        for (int k = c.select; k + 1 < end; ++k)
            if (isWord(seq[k], "ORDER") && isWord(seq[k + 1], "BY")) {
                end = k;
                break;
            }
        ordered = false;
    }
    const QList<Node> grouped = seq.mid(c.select, end - c.select);
    QList<Node> made;
    if (ordered)
        made << wordNode(QStringLiteral("SELECT"), grouped.first().token.space) << star()
             << wordNode(QStringLiteral("FROM")) << groupNode(grouped);
    else
        made << grouped;
    for (const QList<Node>& total : grandTotals)
        made << wordNode(QStringLiteral("UNION")) << wordNode(QStringLiteral("ALL"))
             << spaced(total);
    if (compound)
        made = {wordNode(QStringLiteral("SELECT"), grouped.first().token.space), star(),
                wordNode(QStringLiteral("FROM")), groupNode(made)};
    seq.remove(c.select, end - c.select);
    for (int k = int(made.size()) - 1; k >= 0; --k) seq.insert(c.select, made[k]);
}

}  // namespace

void rewriteGrouping(QList<Node>& tree, QString& error) {
    eachSequence(tree, [&](QList<Node>& seq) {
        for (int k = 0; k + 1 < seq.size() && error.isEmpty(); ++k) {
            if (!seq[k + 1].group) continue;
            if (isWord(seq[k], "LISTAGG"))
                rewriteListagg(seq, k, error);
            else if (isWord(seq[k], "RATIO_TO_REPORT"))
                rewriteRatioToReport(seq, k);
            else if (isWord(seq[k], "CUME_DIST") || isWord(seq[k], "PERCENT_RANK"))
                rewriteDistribution(seq, k);
        }
        if (error.isEmpty()) rewriteRownumInAggregates(seq, error);
        if (error.isEmpty()) rewriteNestedAggregates(seq, error);
        // Each query and branch of a compound, from the last, so that the places stay true.
        for (int k = int(seq.size()) - 1; k >= 0 && error.isEmpty(); --k)
            if (isWord(seq[k], "SELECT")) rewriteGroupingSets(seq, k, error);
        return error.isEmpty();
    });
}

}  // namespace tv::oracle_sql
