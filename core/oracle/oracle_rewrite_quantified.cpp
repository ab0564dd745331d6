// Oracle's quantified comparisons, x op ANY|SOME|ALL (list or sub-query), op one of
// = <> != < <= > >=, as the comparisons the engine takes, keeping Oracle's three values:
//   = ANY (...)          -> x IN (...)
//   <> ALL (...)         -> x NOT IN (...)
//   op ANY (a, b)        -> (x op a OR x op b)
//   op ALL (a, b)        -> (x op a AND x op b)
//   op ANY (sub-query)   -> true where a row compares true, else unknown where x or a row is
//                           NULL, else false (so false over no rows): TV_ANY over the rows'
//                           comparisons, x and the sub-query each written once
//   op ALL (sub-query)   -> false where a row compares false, else unknown where x or a row is
//                           NULL, else true (so true over no rows): TV_ALL
// The sub-query's one column is named TV_ANY_V so that the comparison can reach it whatever the
// sub-query calls it. Where x holds a group function (in a HAVING), x stays outside the
// sub-query: it is compared with the rows' least or greatest value, their counts deciding the
// unknown and the empty cases alike (TV_QUANTIFIED over TV_EXTREMES). A sub-query selecting *
// beside another operator than = or <> is refused by name.

#include <QSet>
#include <algorithm>

#include "oracle_rewrites.h"

namespace tv::oracle_sql {

namespace {

const QString kValue = QStringLiteral("TV_ANY_V");

bool isComparison(const Node& n) {
    static const QSet<QString> ops = {"=", "<>", "!=", "<", "<=", ">", ">="};
    return !n.group && n.token.kind == Token::Op && ops.contains(n.token.text);
}

Node opNode(const QString& op) {
    return Node{Token{Token::Op, op, QStringLiteral(" ")}, false, {}, {}};
}

Node groupNode(QList<Node> children) {
    return Node{Token{Token::Open, QStringLiteral("("), QStringLiteral(" ")}, true,
                std::move(children), Token{Token::Close, QStringLiteral(")"), {}}};
}

// The first node of the operand that ends before `end`: back over operands and the operators
// that bind closer than a comparison, to a comparison, a comma, a keyword or the start (a CASE
// ... END whole).
int operandStart(const QList<Node>& seq, int end) {
    int k = end;
    while (k > 0) {
        const Node& n = seq[k - 1];
        if (n.group) {
            --k;
            continue;
        }
        if (n.token.kind == Token::Comma || isComparison(n)) break;
        if (isWord(n, "END")) {
            int depth = 0, j = k - 1;
            for (; j >= 0; --j) {
                if (isWord(seq[j], "END")) ++depth;
                if (isWord(seq[j], "CASE") && --depth == 0) break;
            }
            if (j < 0) break;
            k = j;
            continue;
        }
        if (n.token.kind == Token::Word && isKeyword(n.token.text)) break;
        if (n.token.kind == Token::Other) break;
        --k;
    }
    return k;
}

bool isQuery(const Node& group) {
    const QList<Node>& c = group.children;
    if (c.isEmpty()) return false;
    if (c.first().group) return isQuery(c.first());
    return isWord(c.first(), "SELECT") || isWord(c.first(), "WITH");
}

// The query's first SELECT among `seq`'s nodes (through a WITH's queries and parentheses): its
// sequence and the node's index.
std::pair<QList<Node>*, int> firstSelect(QList<Node>& seq) {
    if (!seq.isEmpty() && seq.first().group) return firstSelect(seq.first().children);
    for (int i = 0; i < seq.size(); ++i)
        if (isWord(seq[i], "SELECT")) return {&seq, i};
    return {nullptr, -1};
}

// Names the one column of the sub-query's first select list TV_ANY_V; false when it selects *
// or more than one column.
bool nameTheValue(QList<Node>& query) {
    auto [seq, select] = firstSelect(query);
    if (!seq) return false;
    int from = select + 1;
    while (from < seq->size() && (isWord((*seq)[from], "DISTINCT") || isWord((*seq)[from], "ALL") ||
                                  isWord((*seq)[from], "UNIQUE")))
        ++from;
    int to = from;
    while (to < seq->size() && !isWord((*seq)[to], "FROM")) {
        if (isComma((*seq)[to])) return false;
        ++to;
    }
    if (to == from) return false;
    const Node& last = (*seq)[to - 1];
    if (!last.group && last.token.text == QLatin1String("*")) return false;
    const bool named = !last.group && to - from >= 2 &&
                       (last.token.kind == Token::QuotedId ||
                        (last.token.kind == Token::Word && !isKeyword(last.token.text)));
    bool alias = false;
    if (named) {
        const Node& before = (*seq)[to - 2];
        alias = before.group || isWord(before, "AS") ||
                (before.token.kind != Token::Op && before.token.kind != Token::Other);
        if (!before.group && before.token.text == QLatin1String(".")) alias = false;
    }
    if (alias) {
        (*seq)[to - 1].token.text = kValue;
        (*seq)[to - 1].token.kind = Token::Word;
    } else {
        seq->insert(to, wordNode(kValue));
        seq->insert(to, wordNode(QStringLiteral("AS")));
    }
    return true;
}

QList<Node> withSpace(QList<Node> nodes) {
    if (!nodes.isEmpty() && nodes.first().token.space.isEmpty())
        nodes.first().token.space = QStringLiteral(" ");
    return nodes;
}

// TV_ANY_Q.TV_ANY_V: the value of the row a comparison reads.
QList<Node> rowValue(const QString& space = QStringLiteral(" ")) {
    return {wordNode(QStringLiteral("TV_ANY_Q"), space),
            Node{Token{Token::Op, QStringLiteral("."), {}}, false, {}, {}}, wordNode(kValue, {})};
}

// (SELECT function(args) FROM (rows) TV_ANY_Q): a group function over the rows.
Node overRows(const QString& function, const QList<Node>& args, const QList<Node>& rows) {
    return groupNode({wordNode(QStringLiteral("SELECT"), {}), wordNode(function), groupNode(args),
                      wordNode(QStringLiteral("FROM")), groupNode(rows),
                      wordNode(QStringLiteral("TV_ANY_Q"))});
}

bool holdsAggregate(const QList<Node>& nodes) {
    static const QSet<QString> aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV",
                                             "VARIANCE", "MEDIAN"};
    for (int k = 0; k < nodes.size(); ++k) {
        if (nodes[k].group) {
            if (holdsAggregate(nodes[k].children)) return true;
            continue;
        }
        if (k + 1 < nodes.size() && nodes[k + 1].group && nodes[k].token.kind == Token::Word &&
            aggregates.contains(nodes[k].token.text.toUpper()) &&
            !(k + 2 < nodes.size() && isWord(nodes[k + 2], "OVER")))
            return true;
    }
    return false;
}

// `left op ANY|ALL (query)` where `left` holds a group function (a HAVING's), which the engine
// cannot take inside the sub-query: TV_QUANTIFIED(left, 'op', 'ALL'|'ANY', (SELECT
// TV_EXTREMES(TV_ANY_Q.TV_ANY_V) FROM (query) TV_ANY_Q)), decided by the rows' count, their
// count of values and their least and greatest value, with the same three values as row by
// row; left and the query each written once.
QList<Node> overExtremes(const QList<Node>& left, const QString& op, bool all, const Node& right) {
    const Node rows = overRows(QStringLiteral("TV_EXTREMES"), rowValue({}), right.children);
    QList<Node> args = withSpace(left);
    args << commaNode() << stringNode(op) << commaNode()
         << stringNode(all ? QStringLiteral("ALL") : QStringLiteral("ANY")) << commaNode() << rows;
    return {wordNode(QStringLiteral("TV_QUANTIFIED")), groupNode(args)};
}

// The comparison `left op ANY|ALL (right)` as the engine takes it; empty with `error` set when
// it cannot be.
QList<Node> quantified(const QList<Node>& left, QString op, bool all, Node right,
                       QString& error) {
    if (op == QLatin1String("!=")) op = QStringLiteral("<>");
    const bool query = isQuery(right);
    if ((!all && op == QLatin1String("=")) || (all && op == QLatin1String("<>"))) {
        QList<Node> out = withSpace(left);
        if (all) out << wordNode(QStringLiteral("NOT"));
        out << wordNode(QStringLiteral("IN")) << right;
        return out;
    }
    if (!query) {
        // x beside each value; an x of more than a name or a literal is read once, as the
        // value of a row of its own that each comparison names (one that holds a group
        // function stays where it is: a sub-query cannot take it).
        const bool once = (left.size() > 3 || std::any_of(left.begin(), left.end(),
                                                          [](const Node& n) { return n.group; })) &&
                          !holdsAggregate(left);
        const QList<Node> x = once ? rowValue() : left;
        QList<Node> terms;
        int start = 0;
        const QList<Node>& items = right.children;
        for (int k = 0; k <= items.size(); ++k) {
            if (k < items.size() && !isComma(items[k])) continue;
            if (k == start) {
                error = QStringLiteral("%1 %2 has an empty value in its list")
                            .arg(op, all ? QStringLiteral("ALL") : QStringLiteral("ANY"));
                return {};
            }
            if (!terms.isEmpty()) terms << wordNode(all ? QStringLiteral("AND") : QStringLiteral("OR"));
            terms << withSpace(x) << opNode(op) << withSpace(items.mid(start, k - start));
            start = k + 1;
        }
        if (!once) return {groupNode(terms)};
        // (SELECT TV_ALL(x op a AND x op b) FROM (SELECT left AS TV_ANY_V) TV_ANY_Q): a group
        // function over the one row, so that the value is taken as it stands.
        QList<Node> row{wordNode(QStringLiteral("SELECT"), {})};
        row << withSpace(left) << wordNode(QStringLiteral("AS")) << wordNode(kValue);
        return {overRows(all ? QStringLiteral("TV_ALL") : QStringLiteral("TV_ANY"), terms, row)};
    }
    if (!nameTheValue(right.children)) {
        error = QStringLiteral(
                    "The comparison %1 %2 over a sub-query of * or of more than one column is "
                    "not taken here.")
                    .arg(op, all ? QStringLiteral("ALL") : QStringLiteral("ANY"));
        return {};
    }
    if (holdsAggregate(left)) return overExtremes(left, op, all, right);
    // (SELECT TV_ALL(left op TV_ANY_Q.TV_ANY_V) FROM (query) TV_ANY_Q): each written once.
    QList<Node> compared = withSpace(left);
    compared << opNode(op) << rowValue();
    return {overRows(all ? QStringLiteral("TV_ALL") : QStringLiteral("TV_ANY"), compared,
                     right.children)};
}

}  // namespace

void rewriteQuantified(QList<Node>& tree, QString& error) {
    eachSequence(tree, [&](QList<Node>& seq) {
        for (int i = 1; i + 1 < seq.size(); ++i) {
            const bool any = isWord(seq[i], "ANY") || isWord(seq[i], "SOME");
            if (!(any || isWord(seq[i], "ALL")) || !seq[i + 1].group || !isComparison(seq[i - 1]))
                continue;
            const int start = operandStart(seq, i - 1);
            if (start == i - 1) {
                error = QStringLiteral("%1 %2 has no value before it")
                            .arg(seq[i - 1].token.text, seq[i].token.text.toUpper());
                return false;
            }
            const QString space = seq[start].token.space;
            QList<Node> out = quantified(seq.mid(start, i - 1 - start), seq[i - 1].token.text,
                                         !any, seq[i + 1], error);
            if (!error.isEmpty()) return false;
            out.first().token.space = space;
            seq.remove(start, i + 2 - start);
            for (int k = 0; k < out.size(); ++k) seq.insert(start + k, out[k]);
            i = start + int(out.size()) - 1;
        }
        return true;
    });
}

}  // namespace tv::oracle_sql
