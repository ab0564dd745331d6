// Oracle's checks of a typed query, which SQLite would answer where Oracle raises an error: a
// select list with a column outside its aggregates that GROUP BY does not name (ORA-00979,
// ORA-00937 without GROUP BY), a select list's alias in WHERE or GROUP BY, a quoted name that
// names none of the columns the query may name, the engine's OID, and a compound's ORDER BY
// naming other than its first query's columns (ORA-00904), a compound whose branches put two of
// number, text and date in one column (ORA-01790), an analytic call under GROUP BY whose
// arguments or window name a column not grouped (ORA-00979), a qualified column of a USING or
// NATURAL join (ORA-25154, ORA-25155), and an inline view's two columns of one name named by the
// query around it (ORA-00918). A compound's columns are named by its first query; a later one's
// aliases name nothing. The columns of a sub-query in the FROM or of a query a WITH names are
// read from its select list, a view's from the catalogue; a table none of these gives leaves
// the check out. "x" is an identifier, never a text.

#include <QSet>
#include <algorithm>
#include <tuple>
#include <vector>

#include "oracle_expr_rewriter.h"

namespace tv::oracle_sql {

// The branches of a compound query must agree on each column's type.
void ExprRewriter::checkBranches(const QList<QList<Type>>& branches) {
    if (!decimal || branches.size() < 2) return;
    for (int b = 1; b < branches.size(); ++b)
        for (int k = 0; k < branches[0].size() && k < branches[b].size(); ++k) {
            const Type x = branches[0][k], y = branches[b][k];
            // Number, text and date are three families: no set operation mixes two.
            auto family = [](Type t) {
                return t == Type::Number || t == Type::Text || t == Type::Date;
            };
            const bool clash = family(x) && family(y) && x != y;
            if (clash && error.isEmpty())
                error = QStringLiteral(
                            "ORA-01790: expression must have same datatype as corresponding "
                            "expression (column %1 of the compound query)")
                            .arg(k + 1);
        }
}

// Oracle's checks of a query's select list, on every query of the statement: a column
// outside the aggregates that GROUP BY does not name (ORA-00979), or beside an aggregate
// without GROUP BY (ORA-00937); a select list's alias used in WHERE or GROUP BY (ORA-00904).
void ExprRewriter::checkQueries(const QList<Node>& tree) {
    if (!decimal) return;
    // The names every select list of the statement gives its items: a sub-query may name
    // its outer query's sources' columns.
    for (std::vector<const QList<Node>*> open{&tree}; !open.empty();) {
        const QList<Node>* seq = open.back();
        open.pop_back();
        if (!translationGoesOn(seq->size())) return;
        for (const Node& n : *seq)
            if (n.group) open.push_back(&n.children);
        if (const auto names = queryColumns(*seq, kColumnDepth, true))
            listedNames_.unite(*names);
    }
    std::vector<const QList<Node>*> seqs{&tree};
    while (!seqs.empty() && error.isEmpty()) {
        const QList<Node>* seq = seqs.back();
        seqs.pop_back();
        if (!translationGoesOn(seq->size())) return;
        for (const Node& n : *seq)
            if (n.group) seqs.push_back(&n.children);
        checkQuery(*seq);
    }
}

namespace {

// Oracle's aggregates, and the translation's own that stand for them.
const QSet<QString>& aggregateNames() {
    static const QSet<QString> names = {
        "COUNT",       "SUM",         "AVG",          "MIN",           "MAX",        "STDDEV",
        "VARIANCE",    "STDDEV_POP",  "STDDEV_SAMP",  "VAR_POP",       "VAR_SAMP",   "MEDIAN",
        "LISTAGG",     "TV_LISTAGG",  "GROUP_CONCAT", "TOTAL",         "STRING_AGG", "TV_KEEP_MIN",
        "TV_KEEP_MAX", "TV_KEEP_SUM", "TV_KEEP_AVG",  "TV_KEEP_COUNT", "TV_ONE_ROW", "TV_ALL",
        "TV_ANY",      "TV_EXTREMES"};
    return names;
}

// A node as the checks compare it: a word upper-cased, a quoted name as its name, anything
// else as written; a group its content's, token by token. On a stack of its own.
QString keyOf(const Node& node) {
    QString out;
    std::vector<std::pair<const Node*, int>> open{{&node, -1}};
    while (!open.empty()) {
        auto& [n, next] = open.back();
        if (next < 0) {
            next = 0;
            if (!out.isEmpty()) out += ' ';
            if (!n->group)
                out += n->token.kind == Token::Word ? n->token.text.toUpper()
                       : n->token.kind == Token::QuotedId
                           ? n->token.text.mid(1, n->token.text.size() - 2)
                           : n->token.text;
            else
                out += '(';
            if (!n->group) open.pop_back();
            continue;
        }
        if (next < n->children.size()) {
            const Node* child = &n->children[next++];
            open.push_back({child, -1});
            continue;
        }
        out += QStringLiteral(" )");
        open.pop_back();
    }
    return out;
}

}  // namespace

// A grouped expression as its nodes' keys; one in parentheses as its content.
ExprRewriter::Grouped ExprRewriter::groupedExpression(const QList<Node>& seq, int from, int to) {
    if (to - from == 1 && seq[from].group && !isSubquery(seq[from]) &&
        !severalArguments(seq[from]) && !seq[from].children.isEmpty())
        return groupedExpression(seq[from].children, 0, int(seq[from].children.size()));
    Grouped g;
    for (int k = from; k < to; ++k) {
        g.keys << keyOf(seq[k]);
        if (const int rank = operatorRank(seq[k]); rank > 0) g.loosest = std::min(g.loosest, rank);
    }
    return g;
}

// The expressions of GROUP BY's nodes [from, to); those of ROLLUP, CUBE and GROUPING SETS each
// on its own.
QList<ExprRewriter::Grouped> ExprRewriter::groupedExpressions(const QList<Node>& seq, int from,
                                                              int to) {
    QList<Grouped> out;
    std::vector<std::tuple<const QList<Node>*, int, int>> open;
    if (from >= 0) open.push_back({&seq, from, to});
    while (!open.empty()) {
        const auto [list, b, e] = open.back();
        open.pop_back();
        for (int k = b, start = b; k <= e; ++k) {
            if (k < e && !isComma((*list)[k])) continue;
            int at = start;
            if (at < k && (isWord((*list)[at], "ROLLUP") || isWord((*list)[at], "CUBE")))
                ++at;
            else if (at + 1 < k && isWord((*list)[at], "GROUPING") &&
                     isWord((*list)[at + 1], "SETS"))
                at += 2;
            if (at > start && at + 1 == k && (*list)[at].group) {
                open.push_back({&(*list)[at].children, 0, int((*list)[at].children.size())});
            } else if (start < k && k - start == 1 && (*list)[start].group &&
                       severalArguments((*list)[start])) {
                // (a, b): a composite column
                open.push_back(
                    {&(*list)[start].children, 0, int((*list)[start].children.size())});
            } else if (start < k) {
                out << groupedExpression(*list, start, k);
            }
            start = k + 1;
        }
    }
    return out;
}

// The first column that nodes [from, to) name outside the grouped expressions, the aggregates
// and the sub-queries, qualified as written; "" when there is none. A grouped expression stands
// where its nodes do, and binds no looser than the operators around it: GROUP BY A + B covers
// A + B - C's first two operands, not C - A + B's. A select list's name in `names` is covered.
// An analytic function's arguments and window stand on the groups as the select list does.
QString ExprRewriter::ungroupedColumn(const QList<Node>& seq, int from, int to,
                                      const QList<Grouped>& grouped, const QSet<QString>& names) {
    static const QSet<QString> notColumns = {
        "SYSDATE", "SYSTIMESTAMP", "ROWNUM", "NULL", "CURRENT_DATE", "CURRENT_TIMESTAMP",
        "LOCALTIMESTAMP", "LEVEL", "TRUE", "FALSE", "CASE", "USER", "UID",
        // a window's frame
        "ROWS", "RANGE", "UNBOUNDED", "PRECEDING", "FOLLOWING", "CURRENT", "ROW"};
    QSet<QString> groupedNames;
    for (const Grouped& g : grouped) groupedNames.insert(g.keys.join(QString()));
    auto isGroupedColumn = [&](const QString& c) {
        if (names.contains(c) || groupedNames.contains(c) ||
            groupedNames.contains(c.section('.', -1)))
            return true;
        for (const QString& g : groupedNames)
            if (g.section('.', -1) == c) return true;
        return false;
    };
    std::vector<std::tuple<const QList<Node>*, int, int>> open{{&seq, from, to}};
    QString found;
    while (!open.empty()) {
        const auto [list, b, e] = open.back();
        open.pop_back();
        QStringList keys;
        for (int k = b; k < e; ++k) keys << keyOf((*list)[k]);
        for (int k = b; k < e;) {
            const Node& n = (*list)[k];
            if (isWord(n, "OVER")) return {};
            int matched = 0;
            for (const Grouped& g : grouped) {
                const int size = int(g.keys.size());
                if (size == 0 || k + size > e) continue;
                bool same = true;
                for (int j = 0; same && j < size; ++j) same = keys[k - b + j] == g.keys[j];
                const int before = k > b ? operatorRank((*list)[k - 1]) : 0;
                const int after = k + size < e ? operatorRank((*list)[k + size]) : 0;
                if (same && before < g.loosest && after <= g.loosest) {
                    matched = size;
                    break;
                }
            }
            if (matched) {
                k += matched;
                continue;
            }
            if (n.group) {
                if (!isSubquery(n)) open.push_back({&n.children, 0, int(n.children.size())});
                ++k;
                continue;
            }
            if (n.token.kind != Token::Word || isKeyword(n.token.text)) {
                ++k;
                continue;
            }
            const QString u = n.token.text.toUpper();
            if (k + 2 < e && (*list)[k + 1].group && isWord((*list)[k + 2], "OVER")) {
                // An analytic call works on the groups: its arguments and its window name
                // grouped expressions or aggregates only.
                open.push_back({&(*list)[k + 1].children, 0, int((*list)[k + 1].children.size())});
                k += 3;
                if (k < e && (*list)[k].group)
                    open.push_back({&(*list)[k].children, 0, int((*list)[k].children.size())}), ++k;
                continue;
            }
            if (k + 1 < e && (*list)[k + 1].group) {  // a call
                k += aggregateCall(u, (*list)[k + 1]) ? 2 : 1;
                continue;
            }
            if (notColumns.contains(u) || (k > b && isWord((*list)[k - 1], "AS"))) {
                ++k;
                continue;
            }
            QString name = u;
            while (k + 2 < e && !(*list)[k + 1].group &&
                   (*list)[k + 1].token.text == QLatin1String(".") && !(*list)[k + 2].group)
                name += '.' + keys[k + 2 - b], k += 2;
            ++k;
            if (found.isEmpty() && !isGroupedColumn(name)) found = name;
        }
    }
    return found;
}

// The terms of an ORDER BY in nodes [from, to), each without ASC, DESC and NULLS FIRST/LAST.
QList<std::pair<int, int>> ExprRewriter::orderByTerms(const QList<Node>& seq, int from, int to) {
    QList<std::pair<int, int>> terms;
    for (int k = from, start = from; k <= to; ++k) {
        if (k < to && !isComma(seq[k])) continue;
        int end = k;
        while (end > start && (isWord(seq[end - 1], "ASC") || isWord(seq[end - 1], "DESC") ||
                               isWord(seq[end - 1], "NULLS") || isWord(seq[end - 1], "FIRST") ||
                               isWord(seq[end - 1], "LAST")))
            --end;
        // A position names a column of the select list.
        if (end > start && !(end - start == 1 && seq[start].token.kind == Token::Number))
            terms.append({start, end});
        start = k + 1;
    }
    return terms;
}

// The branches of a compound after its first, from `at` (the first set operator), each checked
// as a query; the compound's ORDER BY stays out of its last branch.
void ExprRewriter::checkBranchesAfter(const QList<Node>& seq, int at) {
    while (at < seq.size() && error.isEmpty()) {
        int start = at + 1;
        while (start < seq.size() && (isWord(seq[start], "ALL") || isWord(seq[start], "DISTINCT")))
            ++start;
        int end = start;
        while (end < seq.size() && !isWord(seq[end], "UNION") && !isWord(seq[end], "INTERSECT") &&
               !isWord(seq[end], "EXCEPT") && !isWord(seq[end], "MINUS") &&
               !(end + 1 < seq.size() && isWord(seq[end], "ORDER") && isWord(seq[end + 1], "BY")))
            ++end;
        if (start < seq.size() && isWord(seq[start], "SELECT"))
            checkQuery(seq.mid(start, end - start));
        if (end < seq.size() && isWord(seq[end], "ORDER")) break;
        at = end;
    }
}

// A column a join's USING names, or one a NATURAL join compares, is the join's, no table's:
// qualified, it is Oracle's ORA-25154 or ORA-25155. A NATURAL join's columns are those its two
// sides share, where the catalogue or their select lists tell them.
void ExprRewriter::checkUsingQualifiers(const QList<Node>& seq, int fromAt, int fromEnd,
                                        int branchEnd) {
    QSet<QString> using_, natural;
    auto tableEnd = [&](int k) {  // the end of the table that starts at k
        while (k < fromEnd && !isComma(seq[k]) && !isWord(seq[k], "JOIN") &&
               !isWord(seq[k], "NATURAL") && !isWord(seq[k], "ON") && !isWord(seq[k], "USING") &&
               !isWord(seq[k], "LEFT") && !isWord(seq[k], "RIGHT") && !isWord(seq[k], "FULL") &&
               !isWord(seq[k], "INNER") && !isWord(seq[k], "CROSS"))
            ++k;
        return k;
    };
    int leftStart = fromAt + 1;  // the joins before a NATURAL one are its left side
    for (int k = std::max(fromAt, 0); k < fromEnd; ++k) {
        if (isComma(seq[k])) leftStart = k + 1;
        if (k + 1 < fromEnd && isWord(seq[k], "USING") && seq[k + 1].group)
            for (const Node& c : seq[k + 1].children)
                if (!c.group && (c.token.kind == Token::Word || c.token.kind == Token::QuotedId))
                    using_.insert(nameOf(c.token));
        if (!isWord(seq[k], "NATURAL")) continue;
        int join = k + 1;
        while (join < fromEnd && !isWord(seq[join], "JOIN")) ++join;
        if (join >= fromEnd) continue;
        const auto left = sourceColumns(seq, leftStart, k, 0);
        const auto right = sourceColumns(seq, join + 1, tableEnd(join + 1), 0);
        if (left && right) natural.unite(QSet<QString>(*left).intersect(*right));
    }
    if (using_.isEmpty() && natural.isEmpty()) return;
    std::vector<std::tuple<const QList<Node>*, int, int>> open{{&seq, 0, branchEnd}};
    while (!open.empty() && error.isEmpty()) {
        const auto [list, b, e] = open.back();
        open.pop_back();
        for (int k = b; k < e; ++k) {
            const Node& n = (*list)[k];
            if (n.group) {
                if (!isSubquery(n)) open.push_back({&n.children, 0, int(n.children.size())});
                continue;
            }
            if (!(k + 2 < e && !(*list)[k + 1].group &&
                  (*list)[k + 1].token.text == QLatin1String(".") && !(*list)[k + 2].group &&
                  (n.token.kind == Token::Word || n.token.kind == Token::QuotedId)))
                continue;
            const QString column = nameOf((*list)[k + 2].token);
            if (using_.contains(column))
                error = QStringLiteral(
                            "ORA-25154: column part of USING clause cannot have qualifier: %1")
                            .arg(nodesText(*list, k, k + 3));
            else if (natural.contains(column))
                error = QStringLiteral(
                            "ORA-25155: column used in NATURAL join cannot have qualifier: %1")
                            .arg(nodesText(*list, k, k + 3));
            if (!error.isEmpty()) return;
        }
    }
}

// A group that holds a query (WITH ... SELECT, SELECT ...).
bool ExprRewriter::isSubquery(const Node& group) {
    for (const Node& c : group.children)
        if (isWord(c, "SELECT")) return true;
    return false;
}

bool ExprRewriter::severalArguments(const Node& call) {
    for (const Node& c : call.children)
        if (!c.group && c.token.kind == Token::Comma) return true;
    return false;
}

// A call of an aggregate; MIN and MAX of two or more arguments are scalar functions.
bool ExprRewriter::aggregateCall(const QString& upperName, const Node& args) {
    return aggregateNames().contains(upperName) &&
           !((upperName == QLatin1String("MIN") || upperName == QLatin1String("MAX")) &&
             severalArguments(args));
}

bool ExprRewriter::hasAggregate(const QList<Node>& seq, int from, int to) {
    for (int k = from; k < to; ++k) {
        const Node& n = seq[k];
        if (!n.group && n.token.kind == Token::Word && k + 1 < to && seq[k + 1].group &&
            aggregateCall(n.token.text.toUpper(), seq[k + 1]) &&
            !(k + 2 < to && isWord(seq[k + 2], "OVER")))
            return true;
        if (n.group && !isSubquery(n) && hasAggregate(n.children, 0, int(n.children.size())))
            return true;
    }
    return false;
}

QList<ExprRewriter::SelectItem> ExprRewriter::selectItems(const QList<Node>& seq, int from,
                                                          int to) {
    QList<SelectItem> items;
    for (int k = from, start = from; k <= to; ++k) {
        if (k < to && (seq[k].group || seq[k].token.kind != Token::Comma)) continue;
        int end = k, alias = -1;
        if (end - start >= 2) {
            const Node& last = seq[end - 1];
            const Node& before = seq[end - 2];
            // FIRST, LAST, KEY and NULLS are words of clauses here, but no reserved words of
            // Oracle's: after an operand they are its alias.
            static const QSet<QString> unreserved = {"FIRST", "LAST", "KEY", "NULLS"};
            const bool name =
                !last.group &&
                (last.token.kind == Token::Word || last.token.kind == Token::QuotedId) &&
                (!isKeyword(last.token.text) ||
                 unreserved.contains(last.token.text.toUpper()));
            // CONNECT_BY_ROOT x and PRIOR x: x is the operand, no alias.
            const bool unary = isWord(before, "CONNECT_BY_ROOT") || isWord(before, "PRIOR");
            const bool afterOperand = before.group ||
                                      (before.token.kind == Token::Word && !unary) ||
                                      before.token.kind == Token::Number ||
                                      before.token.kind == Token::String ||
                                      before.token.kind == Token::QuotedId;
            if (name && afterOperand) {
                alias = end - 1;
                --end;
                if (end - start >= 2 && isWord(seq[end - 1], "AS")) --end;
            }
        }
        items.append({start, end, alias});
        start = k + 1;
    }
    return items;
}

// The columns of the sources in nodes [from, to) of a FROM, by name: a table's or view's
// from the catalogue, a sub-query's from its select list; nullopt where one is not known
// (a table the catalogue lacks, a linked table, a table function).
std::optional<QSet<QString>> ExprRewriter::sourceColumns(const QList<Node>& seq, int from, int to,
                                                         int depth) {
    QSet<QString> out;
    bool expect = true;
    for (int k = from; k < to; ++k) {
        const Node& n = seq[k];
        if (!n.group && (n.token.kind == Token::Comma || isWord(n, "JOIN"))) {
            expect = true;
            continue;
        }
        if (!expect) continue;
        expect = false;
        if (n.group) {
            if (!isSubquery(n) || depth >= kColumnDepth) return std::nullopt;
            const auto columns = queryColumns(n.children, depth + 1);
            if (!columns) return std::nullopt;
            out.unite(*columns);
            continue;
        }
        if (n.token.kind != Token::Word || isKeyword(n.token.text)) return std::nullopt;
        QString table = n.token.text.toUpper();
        if (k + 2 < to && !seq[k + 1].group && seq[k + 1].token.text == QLatin1String(".") &&
            !seq[k + 2].group)
            table += '.' + seq[k += 2].token.text.toUpper();
        if ((k + 1 < to && (seq[k + 1].group || seq[k + 1].token.text == QLatin1String("@"))))
            return std::nullopt;
        if (const auto named = withColumns_.constFind(table); named != withColumns_.constEnd()) {
            if (!*named) return std::nullopt;
            out.unite(**named);
            continue;
        }
        const auto& columns = columnsOfTable(table);
        if (columns.isEmpty()) return std::nullopt;
        for (auto it = columns.keyBegin(); it != columns.keyEnd(); ++it) out.insert(*it);
    }
    return out;
}

// The names of a query's columns: each item's alias, or the column it is; a * the
// columns of its sources. Only the aliases, when asked.
std::optional<QSet<QString>> ExprRewriter::queryColumns(const QList<Node>& seq, int depth,
                                                        bool aliasesOnly) {
    if (seq.isEmpty() || !isWord(seq[0], "SELECT")) return std::nullopt;
    int listStart = 1;
    while (listStart < seq.size() &&
           (isWord(seq[listStart], "DISTINCT") || isWord(seq[listStart], "ALL") ||
            isWord(seq[listStart], "UNIQUE")))
        ++listStart;
    static const QSet<QString> clauses = {"WHERE", "GROUP",   "HAVING",    "ORDER",
                                          "UNION", "EXCEPT",  "INTERSECT", "MINUS",
                                          "LIMIT", "CONNECT", "START"};
    int from = listStart;
    while (from < seq.size() && !isWord(seq[from], "FROM")) ++from;
    int end = from + 1;
    while (end < seq.size() && !(!seq[end].group && seq[end].token.kind == Token::Word &&
                                 clauses.contains(seq[end].token.text.toUpper())))
        ++end;
    QSet<QString> out;
    for (const SelectItem& item : selectItems(seq, listStart, from)) {
        const Node& last = seq[item.to - 1];
        if (item.alias >= 0) {
            out.insert(nameOf(seq[item.alias].token));
        } else if (aliasesOnly) {
            continue;
        } else if (!last.group && last.token.text == QLatin1String("*")) {
            if (from >= seq.size()) return std::nullopt;
            const auto all = sourceColumns(seq, from + 1, end, depth);
            if (!all) return std::nullopt;
            out.unite(*all);
        } else if (!last.group &&
                   (last.token.kind == Token::Word || last.token.kind == Token::QuotedId)) {
            out.insert(nameOf(last.token));
        }
    }
    return out;
}

// A quoted name is an identifier, as Oracle reads it: one that names no column the query
// may name is Oracle's invalid identifier, never a text. So is the engine's own name of a row's
// number, OID, which is no name of Oracle's (Oracle has ROWID; _ROWID_ is no name at all, the
// gate's): unless a source has such a column, only the ORDER BY may name it, as an alias of the
// select list. The query's nodes up to `end` (a compound's first branch) are read; its sources'
// nodes [fromAt, fromEnd) and the select list's aliases are passed over; groups that are no
// sub-queries (a call's arguments) are looked into. `known`: the sources' columns.
void ExprRewriter::checkNames(const QList<Node>& seq, int end, int fromAt, int fromEnd,
                              const QSet<int>& aliasAt, const QSet<QString>& known) {
    const QSet<QString> named = known + listedNames_;
    int orderBy = end;
    for (int k = std::max(fromEnd, 0); k + 1 < end && orderBy == end; ++k)
        if (isWord(seq[k], "ORDER") && isWord(seq[k + 1], "BY")) orderBy = k;
    QSet<QString> aliases;
    for (int at : aliasAt) aliases.insert(nameOf(seq[at].token));
    std::vector<std::pair<const QList<Node>*, bool>> open{{&seq, true}};
    while (!open.empty() && error.isEmpty()) {
        const auto [list, top] = open.back();
        open.pop_back();
        for (int k = 0; k < (top ? end : list->size()); ++k) {
            if (top && fromAt >= 0 && k > fromAt && k < fromEnd) continue;
            const Node& n = (*list)[k];
            if (n.group) {
                if (!isSubquery(n)) open.push_back({&n.children, false});
                continue;
            }
            const bool quoted = n.token.kind == Token::QuotedId;
            if (!(quoted || isWord(n, "OID")) || (top && aliasAt.contains(k))) continue;
            if (k > 0 && isWord((*list)[k - 1], "AS")) continue;
            if (k + 1 < list->size() &&
                ((*list)[k + 1].group || (*list)[k + 1].token.text == QLatin1String(".")))
                continue;  // a call, a table's name or alias
            const QString name = nameOf(n.token);
            const bool ordering = top && k > orderBy;
            if (quoted ? !named.contains(name)
                       : !known.contains(name) && !(ordering && aliases.contains(name)))
                error = QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name);
        }
    }
}

// WITH n [(c, ...)] AS (query), ... query: the names kept for the sources of the queries,
// the query after them checked as any other.
void ExprRewriter::checkWith(const QList<Node>& seq) {
    int k = 1;
    while (k < seq.size() && !isWord(seq[k], "SELECT")) {
        if (isWord(seq[k], "RECURSIVE") || isComma(seq[k])) {
            ++k;
            continue;
        }
        if (seq[k].group || seq[k].token.kind != Token::Word) return;
        const QString name = seq[k].token.text.toUpper();
        std::optional<QSet<QString>> columns;
        int at = k + 1;
        if (at < seq.size() && seq[at].group) {  // the columns named
            columns.emplace();
            for (const Node& c : seq[at].children)
                if (!c.group && (c.token.kind == Token::Word || c.token.kind == Token::QuotedId))
                    columns->insert(nameOf(c.token));
            ++at;
        }
        if (at + 1 >= seq.size() || !isWord(seq[at], "AS") || !seq[at + 1].group) return;
        if (!columns) columns = queryColumns(seq[at + 1].children, 0);
        withColumns_.insert(name, columns);
        k = at + 2;
    }
    if (k < seq.size()) checkQuery(seq.mid(k));
}

namespace {

// A query of the FROM whose select list names two columns alike, then named by the query
// around it (by that name, or by a * that takes them all): Oracle's ORA-00918. The names of an
// inline view's columns: each item's alias, or the column it is, or its text.
QString ambiguousViewColumn(const QList<Node>& seq, int listStart, int listEnd, int fromAt,
                            int fromEnd, int branchEnd) {
    if (fromAt < 0) return {};
    for (int k = fromAt + 1; k < fromEnd; ++k) {
        const Node& view = seq[k];
        if (!view.group || view.children.isEmpty() || !isWord(view.children[0], "SELECT"))
            continue;
        const QList<Node>& q = view.children;
        int start = 1;
        while (start < q.size() && (isWord(q[start], "DISTINCT") || isWord(q[start], "ALL") ||
                                    isWord(q[start], "UNIQUE")))
            ++start;
        int end = start;
        while (end < q.size() && !isWord(q[end], "FROM")) ++end;
        QSet<QString> names, twice;
        bool star = false;
        for (const auto& item : ExprRewriter::selectItems(q, start, end)) {
            const Node& last = q[item.to - 1];
            QString name;
            if (item.alias >= 0) {
                const Token& t = q[item.alias].token;
                name = t.kind == Token::QuotedId ? t.text.mid(1, t.text.size() - 2)
                                                 : t.text.toUpper();
            } else if (!last.group && last.token.text == QLatin1String("*")) {
                star = true;
            } else if (!last.group && last.token.kind == Token::Word &&
                       (item.to - item.from == 1 ||
                        q[item.to - 2].token.text == QLatin1String("."))) {
                name = last.token.text.toUpper();
            } else if (!last.group && last.token.kind == Token::QuotedId) {
                name = last.token.text.mid(1, last.token.text.size() - 2);
            } else {
                for (int j = item.from; j < item.to; ++j) name += keyOf(q[j]);
                name.remove(' ');
            }
            if (!name.isEmpty() && names.contains(name)) twice.insert(name);
            names.insert(name);
        }
        if (star || twice.isEmpty()) continue;
        QString alias;
        int a = k + 1;
        if (a < fromEnd && isWord(seq[a], "AS")) ++a;
        if (a < fromEnd && !seq[a].group && seq[a].token.kind == Token::Word &&
            !isKeyword(seq[a].token.text))
            alias = seq[a].token.text.toUpper();
        // The query around it: its select list's * (or the view's alias.*), and its names.
        for (const auto& item : ExprRewriter::selectItems(seq, listStart, listEnd)) {
            const Node& last = seq[item.to - 1];
            if (last.group || last.token.text != QLatin1String("*")) continue;
            if (item.to - item.from == 1) return QStringLiteral("*");
            if (item.to - item.from == 3 && seq[item.from].token.text.toUpper() == alias)
                return alias + QStringLiteral(".*");
        }
        std::vector<std::tuple<const QList<Node>*, int, int>> open{{&seq, 0, branchEnd}};
        while (!open.empty()) {
            const auto [list, b, e] = open.back();
            open.pop_back();
            for (int j = b; j < e; ++j) {
                if (list == &seq && j > fromAt && j < fromEnd) continue;
                const Node& n = (*list)[j];
                if (n.group) {
                    bool query = false;
                    for (const Node& c : n.children) query = query || isWord(c, "SELECT");
                    if (!query) open.push_back({&n.children, 0, int(n.children.size())});
                    continue;
                }
                if (n.token.kind != Token::Word && n.token.kind != Token::QuotedId) continue;
                if (j + 1 < e && (*list)[j + 1].group) continue;  // a call
                if (j + 1 < e && (*list)[j + 1].token.text == QLatin1String(".")) continue;
                const bool qualified = j > 0 && (*list)[j - 1].token.text == QLatin1String(".");
                if (qualified && !(j > 1 && (*list)[j - 2].token.text.toUpper() == alias))
                    continue;
                if (!qualified && j > 0 && isWord((*list)[j - 1], "AS")) continue;
                const QString name = n.token.kind == Token::QuotedId
                                         ? n.token.text.mid(1, n.token.text.size() - 2)
                                         : n.token.text.toUpper();
                if (twice.contains(name)) return n.token.text;
            }
        }
    }
    return {};
}

}  // namespace

void ExprRewriter::checkQuery(const QList<Node>& seq) {
    if (decimal && !seq.isEmpty() && isWord(seq[0], "WITH")) return checkWith(seq);
    if (!decimal || seq.isEmpty() || !isWord(seq[0], "SELECT")) return;
    static const QSet<QString> clauses = {"FROM",  "WHERE",  "GROUP",     "HAVING", "ORDER",
                                          "UNION", "EXCEPT", "INTERSECT", "MINUS",  "LIMIT"};
    auto clauseAt = [&](int from) {
        for (int k = from; k < seq.size(); ++k)
            if (!seq[k].group && seq[k].token.kind == Token::Word &&
                clauses.contains(seq[k].token.text.toUpper()))
                return k;
        return int(seq.size());
    };
    int listStart = 1;
    while (listStart < seq.size() &&
           (isWord(seq[listStart], "DISTINCT") || isWord(seq[listStart], "ALL") ||
            isWord(seq[listStart], "UNIQUE")))
        ++listStart;
    const int listEnd = clauseAt(listStart);
    // The select list's items, each without its alias.
    const QList<SelectItem> items = selectItems(seq, listStart, listEnd);
    QStringList aliases;
    QSet<int> aliasAt;
    for (const SelectItem& item : items)
        if (item.alias >= 0) {
            aliases << seq[item.alias].token.text.toUpper().remove('"');
            aliasAt.insert(item.alias);
        }
    const int fromAt = clauseAt(listEnd) < seq.size() && isWord(seq[clauseAt(listEnd)], "FROM")
                           ? clauseAt(listEnd)
                           : -1;
    const int fromEnd = fromAt < 0 ? listEnd : clauseAt(fromAt + 1);
    // The columns the query may name: its sources', the statement's tables' (a sub-query
    // may name its outer query's), and after WHERE its select list's names. Unknown where
    // a source's are.
    std::optional<QSet<QString>> known =
        fromAt < 0 ? QSet<QString>() : sourceColumns(seq, fromAt + 1, fromEnd, 0);
    // A compound's later branches are queries of their own, whose aliases name nothing (the
    // first branch names the columns); its ORDER BY orders the compound.
    int branchEnd = int(seq.size());
    for (int k = listEnd; k < seq.size(); ++k)
        if (isWord(seq[k], "UNION") || isWord(seq[k], "INTERSECT") || isWord(seq[k], "EXCEPT") ||
            isWord(seq[k], "MINUS")) {
            branchEnd = k;
            break;
        }
    if (known) {
        const auto all = columnTypesFor(QString());
        for (auto it = all.keyBegin(); it != all.keyEnd(); ++it) known->insert(*it);
        checkNames(seq, branchEnd, fromAt, fromEnd, aliasAt, *known);
        if (!error.isEmpty()) return;
    }
    checkBranchesAfter(seq, branchEnd);
    if (!error.isEmpty()) return;
    int groupBy = -1, groupEnd = -1, having = -1;
    for (int k = listEnd; k + 1 < branchEnd; ++k)
        if (isWord(seq[k], "GROUP") && isWord(seq[k + 1], "BY")) {
            groupBy = k + 2;
            groupEnd = clauseAt(groupBy);
            break;
        }
    for (int k = listEnd; k < branchEnd; ++k)
        if (isWord(seq[k], "HAVING")) {
            having = k + 1;
            break;
        }
    const bool distinct = listStart > 1 && (isWord(seq[1], "DISTINCT") || isWord(seq[1], "UNIQUE"));
    QList<std::pair<int, int>> orderTerms;
    if (branchEnd == seq.size())
        for (int k = listEnd; k + 1 < seq.size(); ++k)
            if (isWord(seq[k], "ORDER") && isWord(seq[k + 1], "BY")) {
                orderTerms = orderByTerms(seq, k + 2, clauseAt(k + 2));
                break;
            }
    QSet<QString> aliasNames;
    for (const SelectItem& item : items)
        if (item.alias >= 0) aliasNames.insert(nameOf(seq[item.alias].token));
    checkUsingQualifiers(seq, fromAt, fromEnd, branchEnd);
    if (!error.isEmpty()) return;
    if (const QString named =
            ambiguousViewColumn(seq, listStart, listEnd, fromAt, fromEnd, branchEnd);
        !named.isEmpty()) {
        error = QStringLiteral("ORA-00918: column ambiguously defined: ") + named;
        return;
    }
    // A compound's ORDER BY names the first branch's columns (or their positions) only.
    if (branchEnd < seq.size())
        for (int k = branchEnd; k + 1 < seq.size(); ++k) {
            if (!isWord(seq[k], "ORDER") || !isWord(seq[k + 1], "BY")) continue;
            const auto columns = queryColumns(seq, 0);
            for (const auto& [from, to] : orderByTerms(seq, k + 2, clauseAt(k + 2))) {
                const Token& t = seq[from].token;
                if (!columns || to - from != 1 || seq[from].group ||
                    !(t.kind == Token::Word || t.kind == Token::QuotedId) ||
                    columns->contains(nameOf(t)))
                    continue;
                error = QStringLiteral("ORA-00904: \"%1\": invalid identifier (a compound "
                                       "query's ORDER BY names its first query's columns)")
                            .arg(nameOf(t));
                return;
            }
            break;
        }
    // An alias of the select list is no column in GROUP BY or WHERE.
    auto aliasAsColumn = [&](int from, int to, const char* clause) {
        if (aliases.isEmpty() || !known) return false;
        for (int k = from; k < to; ++k) {
            const Node& n = seq[k];
            if (n.group || n.token.kind != Token::Word || (k + 1 < to && seq[k + 1].group))
                continue;
            if (k > 0 && seq[k - 1].token.text == QLatin1String(".")) continue;
            if (k + 1 < to && seq[k + 1].token.text == QLatin1String(".")) continue;
            const QString u = n.token.text.toUpper();
            if (aliases.contains(u) && !known->contains(u) && error.isEmpty()) {
                error = QStringLiteral(
                            "ORA-00904: \"%1\": invalid identifier (a select list's "
                            "alias is not known in %2)")
                            .arg(u, QLatin1String(clause));
                return true;
            }
        }
        return false;
    };
    // GROUP BY with nothing after it.
    if (groupBy >= 0) {
        bool empty = true;
        for (int k = groupBy; k < groupEnd && empty; ++k)
            empty = !seq[k].group && (seq[k].token.kind == Token::Other ||
                                      seq[k].token.text == QLatin1String(";"));
        if (empty) {
            error = QStringLiteral("ORA-00936: missing expression (after GROUP BY)");
            return;
        }
    }
    if (groupBy >= 0 && aliasAsColumn(groupBy, groupEnd, "GROUP BY")) return;
    if (having >= 0 && aliasAsColumn(having, clauseAt(having), "HAVING")) return;
    if (groupBy >= 0 || hasAggregate(seq, listStart, listEnd)) {
        const QList<Grouped> grouped = groupedExpressions(seq, groupBy, groupEnd);
        auto refuse = [&](const char* code, int from, int to) {
            if (error.isEmpty())
                error = QLatin1String(code) + typedNodes(seq, from, to);
        };
        const char* ungrouped = groupBy >= 0 ? "ORA-00979: not a GROUP BY expression: "
                                             : "ORA-00937: not a single-group group function: ";
        for (const SelectItem& item : items)
            if (!ungroupedColumn(seq, item.from, item.to, grouped, {}).isEmpty())
                return refuse(ungrouped, item.from, item.to);
        // HAVING and ORDER BY stand on the groups as the select list does; ORDER BY may also
        // name the select list's columns.
        if (having >= 0)
            if (const QString c = ungroupedColumn(seq, having, clauseAt(having), grouped, {});
                !c.isEmpty()) {
                // A name no source of the query has is no column at all.
                const QString column = c.section('.', -1);
                if (known && !column.contains('"') && !known->contains(column)) {
                    error = QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(column);
                    return;
                }
                return refuse(ungrouped, having, clauseAt(having));
            }
        QList<Grouped> listed = grouped;
        for (const SelectItem& item : items) listed << groupedExpression(seq, item.from, item.to);
        for (const auto& [from, to] : orderTerms)
            if (!ungroupedColumn(seq, from, to, listed, aliasNames).isEmpty())
                return refuse(ungrouped, from, to);
    } else if (distinct && !orderTerms.isEmpty()) {
        // SELECT DISTINCT's rows are its select list's values: ORDER BY orders by them.
        QList<Grouped> listed;
        bool star = false;
        for (const SelectItem& item : items) {
            listed << groupedExpression(seq, item.from, item.to);
            star = star ||
                   (!seq[item.to - 1].group && seq[item.to - 1].token.text == QLatin1String("*"));
        }
        // A column's name is among those a * selects.
        auto oneColumn = [&](int from, int to) {
            if ((to - from) % 2 == 0) return false;
            for (int k = from; k < to; ++k) {
                const bool name = !seq[k].group && (seq[k].token.kind == Token::Word ||
                                                    seq[k].token.kind == Token::QuotedId);
                const bool dot = !seq[k].group && seq[k].token.text == QLatin1String(".");
                if ((k - from) % 2 == 0 ? !name : !dot) return false;
            }
            return true;
        };
        for (const auto& [from, to] : orderTerms)
            if (!(star && oneColumn(from, to)) &&
                !ungroupedColumn(seq, from, to, listed, aliasNames).isEmpty()) {
                if (error.isEmpty())
                    error = QStringLiteral("ORA-01791: not a SELECTed expression: ") +
                            typedNodes(seq, from, to);
                return;
            }
    }
    const int where = clauseAt(listEnd) < seq.size() && isWord(seq[clauseAt(listEnd)], "FROM")
                          ? clauseAt(clauseAt(listEnd) + 1)
                          : -1;
    if (where < 0 || where >= seq.size() || !isWord(seq[where], "WHERE")) return;
    aliasAsColumn(where + 1, clauseAt(where + 1), "WHERE");
}

}  // namespace tv::oracle_sql
