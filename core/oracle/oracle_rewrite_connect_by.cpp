// Oracle's hierarchical query on the engine's recursive WITH:
//   SELECT list FROM t [a] [WHERE w] [START WITH s] CONNECT BY [NOCYCLE] c
//       [ORDER SIBLINGS BY o | GROUP BY ... | ORDER BY ...]
// ->
//   WITH RECURSIVE
//     TV_CB_SRC AS (the rows of t, each numbered in the siblings' order o, or as stored),
//     TV_CB_TREE AS (the roots (rows where s holds; every row without START WITH)
//                    UNION ALL each row joined to its parent where c holds, PRIOR x the
//                    parent's x; ORDER BY the level descending, then the siblings' number),
//     TV_CB_ROWS AS (the tree's rows numbered as they came)
//   SELECT list FROM (t's columns of every row of the tree, with its LEVEL and number) a
//   [WHERE w] ORDER BY the number
// The engine takes the deepest row waiting first, and of its children the first in the
// siblings' order, so the rows come as Oracle gives them: depth first, each row before its
// children, siblings in their order. Nothing that orders a row grows with its depth, so a row
// generator (CONNECT BY LEVEL <= n) goes as deep as the query's time allows. LEVEL,
// SYS_CONNECT_BY_PATH(x, sep), CONNECT_BY_ROOT x, CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE are
// columns of the tree, and any expression of them and of PRIOR x may be selected. A row whose
// PRIOR values are those of one of its ancestors closes a loop: ORA-01436, or under NOCYCLE the
// row is left out. The WHERE filters the rows after the tree is built, as Oracle's does; an
// ORDER BY of the query orders them instead of the tree. A hierarchy over more than one table,
// a sub-query or a compound is refused by name. A path's value holding its separator is
// Oracle's ORA-30004 (TV_PATH_PART), and a path outside the select list and the ORDER BY
// ORA-30002.

#include <QSet>

#include "oracle_rewrites.h"

namespace tv::oracle_sql {

namespace {

bool isDot(const Node& n) {
    return !n.group && n.token.kind == Token::Op && n.token.text == QLatin1String(".");
}

// The columns of a table as declared, in their order.
QStringList declaredColumns(const Catalogue& catalogue, const QString& table) {
    if (!catalogue.columnDefinitions) return {};
    const QString defs = catalogue.columnDefinitions(table);
    QStringList out;
    int depth = 0, start = 0;
    for (int i = 0; i <= defs.size(); ++i) {
        if (i < defs.size()) {
            if (defs[i] == '(') ++depth;
            if (defs[i] == ')') --depth;
            if (defs[i] != ',' || depth > 0) continue;
        }
        const QString name = defs.mid(start, i - start).trimmed().section(' ', 0, 0);
        if (!name.isEmpty()) out << name;
        start = i + 1;
    }
    return out;
}

// The end of the operand that starts at `k`: [qualifier.]name, name(arguments) or a group.
int operandEnd(const QList<Node>& seq, int k) {
    if (k >= seq.size()) return k;
    if (seq[k].group) return k + 1;
    if (seq[k].token.kind != Token::Word && seq[k].token.kind != Token::QuotedId) return k + 1;
    int e = k + 1;
    while (e + 1 < seq.size() && isDot(seq[e]) && !seq[e + 1].group) e += 2;
    if (e < seq.size() && seq[e].group) ++e;
    return e;
}

struct Hierarchy {
    QStringList priors;     // the operands of PRIOR, each the row's own value
    QStringList paths;      // SYS_CONNECT_BY_PATH: "expr" at a root, "sep"
    QStringList pathSeps;
    QStringList pathSteps;  // "expr" at a row below its parent
    QStringList roots;      // CONNECT_BY_ROOT operands
    QStringList ups;        // PRIOR operands outside the CONNECT BY: the parent's values
    bool leaf = false, cycle = false;
    QString error;
};

QString textOf(const QList<Node>& nodes) {
    return nodesText(nodes, 0, int(nodes.size()));
}

// `nodes` with LEVEL, in every group but a sub-query, written `level`.
QList<Node> withLevel(QList<Node> nodes, const QString& level) {
    for (int k = 0; k < nodes.size(); ++k) {
        Node& n = nodes[k];
        if (n.group) {
            if (n.children.isEmpty() || !isWord(n.children.first(), "SELECT"))
                n.children = withLevel(n.children, level);
        } else if (isWord(n, "LEVEL") && !(k > 0 && isDot(nodes[k - 1])) &&
                   !(k + 1 < nodes.size() && nodes[k + 1].group)) {
            n = wordNode(level, n.token.space);
        }
    }
    return nodes;
}

// The place of `text` in `list`, added when it is not there yet: one column of the tree for
// each operand however often it is named (CONNECT_BY_ROOT x in the select list and the GROUP BY
// is one value).
int placeOf(QStringList& list, const QString& text) {
    const qsizetype at = list.indexOf(text);
    if (at >= 0) return int(at) + 1;
    list << text;
    return int(list.size());
}

// The pseudo-columns and PRIOR of `nodes`, in every group but a sub-query, as the tree's
// columns. `level` stands for LEVEL; `prior` tells the CONNECT BY, where PRIOR x is the
// parent's x beside the child's columns, from elsewhere, where it is a column of the tree.
void replacePseudo(QList<Node>& nodes, Hierarchy& h, const QString& level, bool prior) {
    for (int k = 0; k < nodes.size() && h.error.isEmpty(); ++k) {
        Node& n = nodes[k];
        if (n.group) {
            if (!n.children.isEmpty() && isWord(n.children.first(), "SELECT")) continue;
            replacePseudo(n.children, h, level, prior);
            continue;
        }
        if (n.token.kind != Token::Word || (k > 0 && isDot(nodes[k - 1]))) continue;
        const QString space = n.token.space;
        auto put = [&](int past, const QString& text) {
            nodes.remove(k + 1, past - k - 1);
            nodes[k] = wordNode(text, space);
        };
        if (isWord(n, "LEVEL") && !(k + 1 < nodes.size() && nodes[k + 1].group)) {
            put(k + 1, level);
        } else if (isWord(n, "PRIOR")) {
            const int e = operandEnd(nodes, k + 1);
            if (e == k + 1) {
                h.error = QStringLiteral("PRIOR without an operand is not taken here.");
                return;
            }
            if (prior) {
                h.priors << nodesText(nodes, k + 1, e);
                put(e, QStringLiteral("TV_CB_P.TV_CB_K%1").arg(h.priors.size()));
            } else {
                // The parent's value, a column of the tree (NULL for a root).
                const int at = placeOf(h.ups, nodesText(nodes, k + 1, e));
                put(e, QStringLiteral("TV_CB_UP%1").arg(at));
            }
        } else if (isWord(n, "CONNECT_BY_ROOT")) {
            const int e = operandEnd(nodes, k + 1);
            const int at = placeOf(h.roots, nodesText(nodes, k + 1, e));
            put(e, QStringLiteral("TV_CB_ROOT%1").arg(at));
        } else if (isWord(n, "SYS_CONNECT_BY_PATH") && k + 1 < nodes.size() &&
                   nodes[k + 1].group) {
            const QList<Node>& args = nodes[k + 1].children;
            int comma = -1;
            for (int j = 0; j < args.size(); ++j)
                if (isComma(args[j])) comma = comma < 0 ? j : -2;
            if (comma < 0) {
                h.error = QStringLiteral("SYS_CONNECT_BY_PATH takes two arguments.");
                return;
            }
            // LEVEL in the path's operand is the row's: 1 at a root, one past its parent's
            // below.
            const QList<Node> operand = args.mid(0, comma);
            const QString atRoot = textOf(withLevel(operand, QStringLiteral("1")));
            const QString sep = nodesText(args, comma + 1, int(args.size()));
            int at = 0;
            for (int j = 0; j < h.paths.size() && !at; ++j)
                if (h.paths[j] == atRoot && h.pathSeps[j] == sep) at = j + 1;
            if (!at) {
                h.paths << atRoot;
                h.pathSeps << sep;
                h.pathSteps << textOf(
                    withLevel(operand, QStringLiteral("(TV_CB_P.TV_CB_LEVEL + 1)")));
                at = int(h.paths.size());
            }
            put(k + 2, QStringLiteral("TV_CB_PATH%1").arg(at));
        } else if (isWord(n, "CONNECT_BY_ISLEAF")) {
            h.leaf = true;
            put(k + 1, QStringLiteral("TV_CB_ISLEAF"));
        } else if (isWord(n, "CONNECT_BY_ISCYCLE")) {
            h.cycle = true;
            put(k + 1, QStringLiteral("TV_CB_ISCYCLE"));
        }
    }
}

// Whether `nodes` call SYS_CONNECT_BY_PATH outside a sub-query.
bool callsPath(const QList<Node>& nodes) {
    for (int k = 0; k < nodes.size(); ++k) {
        const Node& n = nodes[k];
        if (n.group && !(!n.children.isEmpty() && isWord(n.children.first(), "SELECT")) &&
            callsPath(n.children))
            return true;
        if (isWord(n, "SYS_CONNECT_BY_PATH") && k + 1 < nodes.size() && nodes[k + 1].group)
            return true;
    }
    return false;
}

bool isAggregateCall(const QList<Node>& seq, int k) {
    static const QSet<QString> aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV",
                                             "VARIANCE", "MEDIAN", "LISTAGG", "GROUP_CONCAT"};
    return k + 1 < seq.size() && !seq[k].group && seq[k].token.kind == Token::Word &&
           seq[k + 1].group && aggregates.contains(seq[k].token.text.toUpper()) &&
           !(k + 2 < seq.size() && isWord(seq[k + 2], "OVER"));
}

void rewriteHierarchy(QList<Node>& seq, const Catalogue& catalogue, QString& error) {
    int connect = -1;
    for (int k = 0; k + 1 < seq.size(); ++k)
        if (isWord(seq[k], "CONNECT") && isWord(seq[k + 1], "BY")) connect = k;
    if (connect < 0) return;
    auto refuse = [&](const QString& what) {
        error = QStringLiteral("A hierarchical query (CONNECT BY) %1 is not taken here.").arg(what);
    };
    if (!isWord(seq.first(), "SELECT")) return refuse(QStringLiteral("but a plain SELECT"));
    auto wordAt = [&](const char* word, int from) {
        for (int k = from; k < seq.size(); ++k)
            if (isWord(seq[k], word)) return k;
        return -1;
    };
    for (const char* compound : {"UNION", "INTERSECT", "MINUS", "EXCEPT"})
        if (wordAt(compound, 0) >= 0)
            return refuse(QStringLiteral("in a compound (%1)").arg(QLatin1String(compound)));
    int end = int(seq.size());
    while (end > 0 && !seq[end - 1].group &&
           (seq[end - 1].token.kind == Token::Other || seq[end - 1].token.text == QLatin1String(";")))
        --end;
    // The clauses: [from, fromEnd) the FROM's table, then WHERE, START WITH, CONNECT BY and
    // what follows them (GROUP BY, HAVING, ORDER [SIBLINGS] BY).
    const int from = wordAt("FROM", 0);
    if (from < 0) return refuse(QStringLiteral("without a FROM"));
    int start = -1;
    for (int k = from; k + 1 < end; ++k)
        if (isWord(seq[k], "START") && isWord(seq[k + 1], "WITH")) start = k;
    const int where = wordAt("WHERE", from) >= 0 && wordAt("WHERE", from) < connect &&
                              (start < 0 || wordAt("WHERE", from) < start)
                          ? wordAt("WHERE", from)
                          : -1;
    const int hierarchy = start >= 0 ? std::min(start, connect) : connect;
    const int fromEnd = where >= 0 ? where : hierarchy;
    int rest = end;  // GROUP BY, HAVING or ORDER BY after the hierarchical clauses
    for (int k = std::max(start, connect); k < end; ++k)
        if (isWord(seq[k], "GROUP") || isWord(seq[k], "HAVING") || isWord(seq[k], "ORDER") ||
            isWord(seq[k], "FETCH") || isWord(seq[k], "OFFSET") || isWord(seq[k], "LIMIT")) {
            rest = k;
            break;
        }
    auto clauseEnd = [&](int k) {
        int e = rest;
        if (start > k) e = std::min(e, start);
        if (connect > k) e = std::min(e, connect);
        return e;
    };
    // The one table and the name its columns take.
    int i = from + 1;
    if (i >= fromEnd || seq[i].group || seq[i].token.kind != Token::Word)
        return refuse(QStringLiteral("over other than one table"));
    QString table = seq[i].token.text.toUpper(), alias = table;
    ++i;
    if (i + 1 < fromEnd && isDot(seq[i]) && !seq[i + 1].group) {
        alias = seq[i + 1].token.text.toUpper();
        table += '.' + alias;
        i += 2;
    }
    if (i < fromEnd && isWord(seq[i], "AS")) ++i;
    if (i < fromEnd && !seq[i].group && seq[i].token.kind == Token::Word)
        alias = seq[i++].token.text.toUpper();
    if (i != fromEnd) return refuse(QStringLiteral("over other than one table"));
    const QString tableText = nodesText(seq, from + 1, from + 2 + (table.contains('.') ? 2 : 0));

    Hierarchy h;
    int c0 = connect + 2;
    const bool nocycle = c0 < end && isWord(seq[c0], "NOCYCLE");
    if (nocycle) ++c0;
    QList<Node> connectBy = seq.mid(c0, clauseEnd(connect) - c0);
    // The path stands in the select list and the ORDER BY only.
    int order = rest;
    while (order < end && !isWord(seq[order], "ORDER")) ++order;
    if (callsPath(seq.mid(from, hierarchy - from)) || callsPath(connectBy) ||
        (start >= 0 && callsPath(seq.mid(start, clauseEnd(start) - start))) ||
        callsPath(seq.mid(rest, order - rest))) {
        error = QStringLiteral("ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here");
        return;
    }
    replacePseudo(connectBy, h, QStringLiteral("(TV_CB_P.TV_CB_LEVEL + 1)"), true);
    QList<Node> startWith;
    if (start >= 0) {
        startWith = seq.mid(start + 2, clauseEnd(start) - start - 2);
        replacePseudo(startWith, h, QStringLiteral("1"), false);
    }
    // The siblings' order.
    QString siblings;
    QList<Node> tail = seq.mid(rest, end - rest);
    for (int k = 0; k + 2 < tail.size(); ++k)
        if (isWord(tail[k], "ORDER") && isWord(tail[k + 1], "SIBLINGS") && isWord(tail[k + 2], "BY")) {
            int e = k + 3;
            while (e < tail.size() && !isWord(tail[e], "FETCH") && !isWord(tail[e], "OFFSET") &&
                   !isWord(tail[e], "LIMIT"))
                ++e;
            siblings = nodesText(tail, k + 3, e);
            tail = tail.mid(0, k) + tail.mid(e);
            break;
        }
    QList<Node> list = seq.mid(1, from - 1);
    QList<Node> filter;
    if (where >= 0) filter = seq.mid(where + 1, hierarchy - where - 1);

    const QString levelColumn = QStringLiteral("TV_CB_LEVEL");
    if (!h.ups.isEmpty()) {
        error = QStringLiteral("PRIOR in the START WITH is not taken here.");
        return;
    }
    // A select item that is a pseudo-column alone keeps its name as its column's header.
    for (int k = 0, first = 0; k <= list.size(); ++k) {
        if (k < list.size() && !isComma(list[k])) continue;
        int a0 = first;
        while (a0 < k && (isWord(list[a0], "DISTINCT") || isWord(list[a0], "UNIQUE") ||
                          isWord(list[a0], "ALL")))
            ++a0;
        first = k + 1;
        if (a0 >= k || list[a0].group) continue;
        const bool single = k - a0 == 1 && (isWord(list[a0], "LEVEL") ||
                                            isWord(list[a0], "CONNECT_BY_ISLEAF") ||
                                            isWord(list[a0], "CONNECT_BY_ISCYCLE"));
        const bool call = (k - a0 == 2 && isWord(list[a0], "SYS_CONNECT_BY_PATH") &&
                           list[a0 + 1].group) ||
                          ((isWord(list[a0], "CONNECT_BY_ROOT") || isWord(list[a0], "PRIOR")) &&
                           operandEnd(list, a0 + 1) == k);
        if (!single && !call) continue;
        const QString typed = single ? list[a0].token.text.toUpper() : nodesText(list, a0, k);
        list.insert(k, wordNode(quotedIdentifier(typed)));
        list.insert(k, wordNode(QStringLiteral("AS")));
        k += 2;
        first = k + 1;
    }
    replacePseudo(list, h, levelColumn, false);
    replacePseudo(filter, h, levelColumn, false);
    replacePseudo(tail, h, levelColumn, false);
    if (!h.error.isEmpty()) {
        error = h.error;
        return;
    }

    // The tree.
    const QString a = alias;
    QString key;  // the row's PRIOR values, as text that compares equal where they are equal
    for (int k = 0; k < h.priors.size(); ++k)
        key += (k ? QStringLiteral(" || ',' || ") : QString()) +
               QStringLiteral("HEX(QUOTE(%1))").arg(h.priors[k]);
    QStringList anchor{QStringLiteral("%1.ROWID AS TV_CB_RID").arg(a),
                       // Read from the source, so that the level is no number worked out
                       // (ordered by its key) where the tree's ORDER BY reads it.
                       QStringLiteral("TV_CB_S.TV_CB_LEVEL AS TV_CB_LEVEL"),
                       QStringLiteral("TV_CB_S.TV_CB_ORD AS TV_CB_ORD"),
                       key.isEmpty() ? QStringLiteral("'/' AS TV_CB_KEYS")
                                     : QStringLiteral("'/' || %1 || '/' AS TV_CB_KEYS").arg(key),
                       QStringLiteral("0 AS TV_CB_CYCLE")};
    QStringList step{QStringLiteral("%1.ROWID").arg(a),
                     QStringLiteral("TV_CB_P.TV_CB_LEVEL + 1"),
                     QStringLiteral("TV_CB_S.TV_CB_ORD"),
                     key.isEmpty() ? QStringLiteral("'/'")
                                   : QStringLiteral("TV_CB_P.TV_CB_KEYS || %1 || '/'").arg(key),
                     key.isEmpty() ? QStringLiteral("0")
                                   : QStringLiteral("CASE WHEN INSTR(TV_CB_P.TV_CB_KEYS, '/' || "
                                                    "%1 || '/') > 0 THEN 1 ELSE 0 END")
                                         .arg(key)};
    QStringList outer{QStringLiteral("TV_CB_H.TV_CB_LEVEL"), QStringLiteral("TV_CB_H.TV_CB_SEQ")};
    for (int k = 0; k < h.priors.size(); ++k) {
        anchor << QStringLiteral("%1 AS TV_CB_K%2").arg(h.priors[k]).arg(k + 1);
        step << h.priors[k];
    }
    for (int k = 0; k < h.paths.size(); ++k) {
        // Each row's part checked for the separator as Oracle writes it (ORA-30004).
        anchor << QStringLiteral("TV_PATH_PART(%1 || %2, %1) AS TV_CB_PATH%3")
                      .arg(h.pathSeps[k], h.paths[k])
                      .arg(k + 1);
        step << QStringLiteral("TV_CB_P.TV_CB_PATH%1 || TV_PATH_PART(%2 || %3, %2)")
                    .arg(k + 1)
                    .arg(h.pathSeps[k], h.pathSteps[k]);
        outer << QStringLiteral("TV_CB_H.TV_CB_PATH%1").arg(k + 1);
    }
    for (int k = 0; k < h.ups.size(); ++k) {
        anchor << QStringLiteral("%1 AS TV_CB_V%2, NULL AS TV_CB_UP%2").arg(h.ups[k]).arg(k + 1);
        step << h.ups[k] << QStringLiteral("TV_CB_P.TV_CB_V%1").arg(k + 1);
        outer << QStringLiteral("TV_CB_H.TV_CB_UP%1").arg(k + 1);
    }
    for (int k = 0; k < h.roots.size(); ++k) {
        anchor << QStringLiteral("%1 AS TV_CB_ROOT%2").arg(h.roots[k]).arg(k + 1);
        step << QStringLiteral("TV_CB_P.TV_CB_ROOT%1").arg(k + 1);
        outer << QStringLiteral("TV_CB_H.TV_CB_ROOT%1").arg(k + 1);
    }
    // In the tree's order a row's children follow it, each before its own: a row has a child
    // when the next row of the tree (a loop's rows left out) is one level deeper, and a child
    // that closes a loop when one stands one level deeper before the next row no deeper than
    // the row itself.
    if (h.leaf)
        outer << QStringLiteral(
            "CASE WHEN LEAD(TV_CB_H.TV_CB_LEVEL) OVER (ORDER BY TV_CB_H.TV_CB_SEQ) = "
            "TV_CB_H.TV_CB_LEVEL + 1 THEN 0 ELSE 1 END AS TV_CB_ISLEAF");
    if (h.cycle)
        outer << QStringLiteral(
            "CASE WHEN EXISTS (SELECT 1 FROM TV_CB_ROWS TV_CB_C WHERE TV_CB_C.TV_CB_CYCLE = 1 "
            "AND TV_CB_C.TV_CB_LEVEL = TV_CB_H.TV_CB_LEVEL + 1 AND TV_CB_C.TV_CB_SEQ > "
            "TV_CB_H.TV_CB_SEQ AND NOT EXISTS (SELECT 1 FROM TV_CB_ROWS TV_CB_B WHERE "
            "TV_CB_B.TV_CB_SEQ > TV_CB_H.TV_CB_SEQ AND TV_CB_B.TV_CB_SEQ < TV_CB_C.TV_CB_SEQ AND "
            "TV_CB_B.TV_CB_LEVEL <= TV_CB_H.TV_CB_LEVEL)) THEN 1 ELSE 0 END AS TV_CB_ISCYCLE");
    const QStringList columns = declaredColumns(catalogue, table);
    QStringList own;
    for (const QString& c : columns) own << a + '.' + c;
    if (own.isEmpty()) own << a + QStringLiteral(".*");

    // A * of the select list is the table's columns, not the tree's: one that starts an item,
    // alone or after its table's name (a * between operands is a product).
    for (int k = 0; k < list.size(); ++k) {
        const bool star = !list[k].group && list[k].token.text == QLatin1String("*");
        if (!star) continue;
        auto startsItem = [&](int at) {
            return at == 0 || isComma(list[at - 1]) || isWord(list[at - 1], "DISTINCT") ||
                   isWord(list[at - 1], "UNIQUE") || isWord(list[at - 1], "ALL");
        };
        const bool qualified =
            k >= 2 && isDot(list[k - 1]) && !list[k - 2].group && startsItem(k - 2);
        if (!qualified && !startsItem(k)) continue;
        if (columns.isEmpty()) return refuse(QStringLiteral("selecting * of a table not known"));
        const int first = qualified ? k - 2 : k;
        const QString space = list[first].token.space;
        list.remove(first, k - first + 1);
        list.insert(first, wordNode(own.join(QStringLiteral(", ")), space));
        k = first;
    }
    bool grouped = false;
    for (int k = 0; k < list.size(); ++k)
        grouped = grouped || isAggregateCall(list, k) || isWord(list[k], "DISTINCT");
    for (int k = 0; k < tail.size(); ++k) grouped = grouped || isWord(tail[k], "GROUP");
    bool ordered = false;
    for (int k = 0; k < tail.size(); ++k) ordered = ordered || isWord(tail[k], "ORDER");

    QString sql = QStringLiteral(
                      "WITH RECURSIVE TV_CB_SRC AS (SELECT %1.ROWID AS TV_CB_RID, ROW_NUMBER() "
                      "OVER (%2) AS TV_CB_ORD, 1 AS TV_CB_LEVEL FROM %3 %1), TV_CB_TREE AS "
                      "(SELECT %4 FROM %3 %1 JOIN TV_CB_SRC TV_CB_S ON TV_CB_S.TV_CB_RID = "
                      "%1.ROWID%5 UNION ALL "
                      "SELECT %6 FROM TV_CB_TREE TV_CB_P JOIN %3 %1 ON (%7) JOIN TV_CB_SRC "
                      "TV_CB_S ON TV_CB_S.TV_CB_RID = %1.ROWID WHERE TV_CB_P.TV_CB_CYCLE = 0 "
                      "ORDER BY 2 DESC, 3), TV_CB_ROWS AS (SELECT TV_CB_TREE.*, ROW_NUMBER() "
                      "OVER () AS TV_CB_SEQ FROM TV_CB_TREE) ")
                      .arg(a, siblings.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + siblings,
                           tableText, anchor.join(QStringLiteral(", ")),
                           startWith.isEmpty() ? QString()
                                               : QStringLiteral(" WHERE ") + textOf(startWith),
                           step.join(QStringLiteral(", ")), textOf(connectBy));
    sql += QStringLiteral("SELECT %1 FROM (SELECT %2, %3 FROM TV_CB_ROWS TV_CB_H JOIN %4 %5 ON "
                          "%5.ROWID = TV_CB_H.TV_CB_RID WHERE %6 ORDER BY TV_CB_H.TV_CB_SEQ) %5")
               .arg(textOf(list), own.join(QStringLiteral(", ")), outer.join(QStringLiteral(", ")),
                    tableText, a,
                    nocycle ? QStringLiteral("TV_CB_H.TV_CB_CYCLE = 0")
                            : QStringLiteral("TV_REQUIRE(TV_CB_H.TV_CB_CYCLE = 0, "
                                             "'ORA-01436: CONNECT BY loop in user data')"));
    if (!filter.isEmpty()) sql += QStringLiteral(" WHERE ") + textOf(filter);
    // The path orders the rows unless the query orders or groups them, before any row limit.
    int limits = int(tail.size());
    for (int k = 0; k < tail.size(); ++k)
        if (isWord(tail[k], "FETCH") || isWord(tail[k], "OFFSET") || isWord(tail[k], "LIMIT")) {
            limits = k;
            break;
        }
    if (limits > 0) sql += ' ' + nodesText(tail, 0, limits);
    if (!ordered && !grouped) sql += QStringLiteral(" ORDER BY TV_CB_SEQ");
    if (limits < tail.size()) sql += ' ' + nodesText(tail, limits, int(tail.size()));

    QString unused;
    TranslationWork work(sql);
    const auto tokens = tokenize(sql, unused, work);
    const auto tree = tokens ? buildTree(*tokens, unused, work) : std::nullopt;
    if (!tree) {
        error = unused;
        return;
    }
    QList<Node> made = *tree;
    if (!made.isEmpty()) made.first().token.space = seq.first().token.space;
    seq = made + seq.mid(end);
}

}  // namespace

void rewriteConnectBy(QList<Node>& tree, const Catalogue& catalogue, QString& error) {
    eachSequence(tree, [&](QList<Node>& seq) {
        rewriteHierarchy(seq, catalogue, error);
        return error.isEmpty();
    });
}

}  // namespace tv::oracle_sql
