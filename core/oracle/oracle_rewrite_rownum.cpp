// Oracle's ROWNUM, the number of a row as the query finds it, before any grouping or ordering:
//   WHERE/AND ROWNUM op n (or n op ROWNUM), op one of < <= = > >= <> != -> the rows that such a
//       condition lets pass, as Oracle's numbering does (a row that fails is not numbered, so
//       "ROWNUM > 1" lets none pass and "ROWNUM <= 3" the first three): LIMIT at the end of a
//       query that does nothing with its rows after the WHERE; otherwise (grouping, ordering,
//       DISTINCT, an aggregate, an analytic function) the limit is taken first, in a sub-query
//       over the query's one table: SELECT list FROM (SELECT * FROM t WHERE ... LIMIT n) t ...
//   ROWNUM in the select list or the ORDER BY -> ROW_NUMBER() OVER (), the rows numbered as they
//       come, before the ORDER BY.
// In a compound query each branch numbers its own rows. ROWNUM beside OR, against other than a
// number, in a grouped query's select list, outside a SELECT or in any other place refuses the
// statement with an error naming ROWNUM.

#include <QSet>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "oracle_rewrites.h"

namespace tv::oracle_sql {

namespace {

// How many first rows pass "ROWNUM op value": nullopt for every row.
std::optional<qint64> rownumRows(const QString& op, double value) {
    const bool whole = value == std::floor(value);
    if (op == QLatin1String("<")) return std::max<qint64>(0, qint64(std::ceil(value)) - 1);
    if (op == QLatin1String("<=")) return std::max<qint64>(0, qint64(std::floor(value)));
    if (op == QLatin1String("=")) return value == 1 ? 1 : 0;
    if (op == QLatin1String(">")) return value < 1 ? std::nullopt : std::optional<qint64>(0);
    if (op == QLatin1String(">=")) return value <= 1 ? std::nullopt : std::optional<qint64>(0);
    // <> and !=: the rows before the one numbered `value`; then every later row is that one.
    if (!whole || value < 1) return std::nullopt;
    return qint64(value) - 1;
}

QString flipped(const QString& op) {
    if (op == QLatin1String("<")) return QStringLiteral(">");
    if (op == QLatin1String(">")) return QStringLiteral("<");
    if (op == QLatin1String("<=")) return QStringLiteral(">=");
    if (op == QLatin1String(">=")) return QStringLiteral("<=");
    return op;
}

void rewriteRownumIn(QList<Node>& seq, QString& error);

// A compound query: each branch that names ROWNUM numbers its own rows, as a query of its own
// read by the compound (SELECT * FROM (branch)); the compound's ORDER BY stays the compound's.
// False when `seq` is no compound.
bool rewriteBranches(QList<Node>& seq, int select, QString& error) {
    auto compoundAt = [&](int k) {
        return isWord(seq[k], "UNION") || isWord(seq[k], "EXCEPT") ||
               isWord(seq[k], "INTERSECT") || isWord(seq[k], "MINUS");
    };
    QList<std::pair<int, int>> branches;  // [first, past)
    int start = select;
    for (int k = select; k < seq.size(); ++k) {
        if (!compoundAt(k)) continue;
        branches.append({start, k});
        start = k + 1;
        if (start < seq.size() && (isWord(seq[start], "ALL") || isWord(seq[start], "DISTINCT")))
            ++start;
    }
    if (branches.isEmpty()) return false;
    int end = int(seq.size());
    for (int k = start; k + 1 < seq.size(); ++k)
        if (isWord(seq[k], "ORDER") && isWord(seq[k + 1], "BY")) end = k;
    while (end > start && !seq[end - 1].group &&
           (seq[end - 1].token.kind == Token::Other || seq[end - 1].token.text == QLatin1String(";")))
        --end;
    branches.append({start, end});
    for (auto it = branches.crbegin(); it != branches.crend() && error.isEmpty(); ++it) {
        const auto [first, past] = *it;
        bool named = false;
        for (int k = first; k < past; ++k) named = named || isWord(seq[k], "ROWNUM");
        if (!named) continue;
        QList<Node> branch = seq.mid(first, past - first);
        const QString space = branch.first().token.space;
        branch.first().token.space.clear();
        rewriteRownumIn(branch, error);
        QList<Node> read{wordNode(QStringLiteral("SELECT"), space),
                         Node{Token{Token::Op, QStringLiteral("*"), QStringLiteral(" ")}, false,
                              {}, {}},
                         wordNode(QStringLiteral("FROM")),
                         Node{Token{Token::Open, QStringLiteral("("), QStringLiteral(" ")}, true,
                              std::move(branch), Token{Token::Close, QStringLiteral(")"), {}}}};
        seq.remove(first, past - first);
        for (int k = 0; k < read.size(); ++k) seq.insert(first + k, read[k]);
    }
    return true;
}

void rewriteRownumIn(QList<Node>& seq, QString& error) {
    QList<int> at;
    for (int i = 0; i < seq.size(); ++i)
        if (isWord(seq[i], "ROWNUM")) at << i;
    if (at.isEmpty()) return;
    auto refuse = [&](int i, const QString& why) {
        error = QStringLiteral("ROWNUM %1 cannot be translated: %2")
                    .arg(why, nodesText(seq, i - 1, i + 4));
    };
    auto wordAt = [&](const char* word, int from, int to = -1) {
        for (int k = from; k < (to < 0 ? seq.size() : to); ++k)
            if (isWord(seq[k], word)) return k;
        return -1;
    };
    const int select = wordAt("SELECT", 0);
    if (select < 0 || isWord(seq.first(), "UPDATE") || isWord(seq.first(), "DELETE"))
        return refuse(at.first(), QStringLiteral("outside a SELECT"));
    if (rewriteBranches(seq, select, error)) return;
    const int from = wordAt("FROM", select);
    const int where = wordAt("WHERE", select);
    int end = seq.size();
    while (
        end > 0 && !seq[end - 1].group &&
        (seq[end - 1].token.kind == Token::Other || seq[end - 1].token.text == QLatin1String(";")))
        --end;
    int whereEnd = end;
    static const char* const afterWhere[] = {"GROUP", "ORDER",   "HAVING",
                                             "LIMIT", "CONNECT", "START"};
    for (const char* word : afterWhere) {
        const int k = wordAt(word, std::max(where, select));
        if (k >= 0 && (where < 0 || k > where)) whereEnd = std::min(whereEnd, k);
    }
    const int groupBy = wordAt("GROUP", select, end);
    const int having = wordAt("HAVING", select, end);

    // The conditions on ROWNUM in the WHERE, and the rows they let pass.
    std::optional<qint64> rows;
    bool limited = false;
    QList<std::pair<int, int>> conditions;  // [first, past) of each, with its AND
    for (const int i : at) {
        if (where < 0 || i < where || i >= whereEnd) continue;
        if (wordAt("OR", where, whereEnd) >= 0) return refuse(i, QStringLiteral("beside OR"));
        static const QSet<QString> ops = {"<", "<=", "=", ">", ">=", "<>", "!="};
        auto isOp = [&](int k) {
            return k >= 0 && k < seq.size() && !seq[k].group && seq[k].token.kind == Token::Op &&
                   ops.contains(seq[k].token.text);
        };
        auto isNumber = [&](int k) {
            return k >= 0 && k < seq.size() && !seq[k].group && seq[k].token.kind == Token::Number;
        };
        auto joins = [&](int k) {  // the node before a condition: WHERE or AND
            return k >= where && (k == where || isWord(seq[k], "AND"));
        };
        int first = -1, past = -1;
        QString op;
        double value = 0;
        if (isOp(i + 1) && isNumber(i + 2) && joins(i - 1)) {
            first = i, past = i + 3, op = seq[i + 1].token.text;
            value = seq[i + 2].token.text.toDouble();
        } else if (isOp(i - 1) && isNumber(i - 2) && joins(i - 3)) {
            first = i - 2, past = i + 1, op = flipped(seq[i - 1].token.text);
            value = seq[i - 2].token.text.toDouble();
        } else {
            return refuse(i,
                          QStringLiteral("other than in a condition \"ROWNUM < n\" (or <=, =, >, "
                                         ">=, <>) joined by AND"));
        }
        if (past < whereEnd && !isWord(seq[past], "AND"))
            return refuse(i, QStringLiteral("joined by other than AND"));
        if (const auto passing = rownumRows(op, value)) {
            rows = limited ? std::min(*rows, *passing) : *passing;
            limited = true;
        }
        conditions.append({first, past});
    }
    // ROWNUM elsewhere numbers the rows as they come.
    QList<int> numbered;
    for (const int i : at) {
        if (where >= 0 && i >= where && i < whereEnd) continue;
        const int orderBy = wordAt("ORDER", select, end);
        const bool listed = i > select && (from < 0 || i < from);
        if (!listed && !(orderBy >= 0 && i > orderBy))
            return refuse(i, QStringLiteral("in a FROM, GROUP BY or HAVING"));
        numbered << i;
    }
    static const QSet<QString> aggregates = {"COUNT",        "SUM",         "AVG",
                                             "MIN",          "MAX",         "TOTAL",
                                             "GROUP_CONCAT", "TV_KEEP_MIN", "TV_KEEP_MAX",
                                             "TV_KEEP_SUM",  "TV_KEEP_AVG", "TV_KEEP_COUNT"};
    bool aggregate = false, windowed = false;
    for (int k = select; k < end; ++k) {
        if (k + 1 < seq.size() && !seq[k].group && seq[k].token.kind == Token::Word &&
            seq[k + 1].group && aggregates.contains(seq[k].token.text.toUpper()))
            aggregate = true;
        windowed = windowed || isWord(seq[k], "OVER");
    }
    if (!numbered.isEmpty() && (aggregate || groupBy >= 0))
        return refuse(numbered.first(), QStringLiteral("in the select list of a grouped query"));
    const bool worksOnRows = aggregate || windowed || groupBy >= 0 || having >= 0 ||
                             wordAt("ORDER", select, end) >= 0 ||
                             wordAt("LIMIT", select, end) >= 0 ||
                             (select + 1 < seq.size() && isWord(seq[select + 1], "DISTINCT"));

    // The rewriting, from the end of the query to its start, so that the places stay true.
    auto words = [](std::initializer_list<Node> nodes) { return QList<Node>(nodes); };
    auto rowNumber = [&](const QString& space) {
        QList<Node> out = words({wordNode(QStringLiteral("ROW_NUMBER"), space)});
        out.append(Node{Token{Token::Open, QStringLiteral("("), {}},
                        true,
                        {},
                        Token{Token::Close, QStringLiteral(")"), {}}});
        out.append(wordNode(QStringLiteral("OVER")));
        out.append(Node{Token{Token::Open, QStringLiteral("("), QStringLiteral(" ")},
                        true,
                        {},
                        Token{Token::Close, QStringLiteral(")"), {}}});
        return out;
    };
    // No row passes: the conditions are false (a CREATE TABLE ... AS SELECT ... WHERE ROWNUM < 1
    // makes an empty copy).
    const bool none = limited && *rows == 0 && !worksOnRows;
    if (limited && !none) {
        // The conditions go, each with its AND (or the WHERE with the last one).
        for (auto it = conditions.crbegin(); it != conditions.crend(); ++it) {
            auto [first, past] = *it;
            if (isWord(seq[first - 1], "AND"))
                --first;
            else if (past < whereEnd && isWord(seq[past], "AND"))
                ++past;
            else
                --first;  // the WHERE
            seq.remove(first, past - first);
            const int gone = past - first;
            end -= gone, whereEnd -= gone;
            for (int& n : numbered)
                if (n > first) n -= gone;
        }
    } else {
        for (auto it = conditions.crbegin(); it != conditions.crend(); ++it) {
            // Every row passes, or none: the condition is true or false.
            const auto [first, past] = *it;
            seq[first] = numberNode(none ? QStringLiteral("0") : QStringLiteral("1"),
                                    seq[first].token.space);
            seq.remove(first + 1, past - first - 1);
            const int gone = past - first - 1;
            end -= gone, whereEnd -= gone;
            for (int& n : numbered)
                if (n > first) n -= gone;
        }
    }
    for (auto it = numbered.crbegin(); it != numbered.crend(); ++it) {
        const QList<Node> call = rowNumber(seq[*it].token.space);
        seq.remove(*it);
        for (int k = int(call.size()) - 1; k >= 0; --k) seq.insert(*it, call[k]);
        end += int(call.size()) - 1;
        if (*it < whereEnd) whereEnd += int(call.size()) - 1;
    }
    if (!limited || none) return;
    const QString count = QString::number(*rows);
    if (!worksOnRows) {
        // OFFSET here too: a query around this one with an ORDER BY of its own would otherwise
        // take this one in, its limit after that ORDER BY (the rows of a FROM's ordered query
        // are numbered in its order).
        seq.insert(end, numberNode(QStringLiteral("0")));
        seq.insert(end, wordNode(QStringLiteral("OFFSET")));
        seq.insert(end, numberNode(count));
        seq.insert(end, wordNode(QStringLiteral("LIMIT")));
        return;
    }
    // The limit first, in a sub-query over the one table: FROM t [a] [WHERE ...] up to the
    // grouping or ordering.
    const int fromAt = wordAt("FROM", select);
    const int tableAt = fromAt + 1;
    if (fromAt < 0 || tableAt >= whereEnd)
        return refuse(at.first(), QStringLiteral("with grouping or ordering, without a table"));
    int k = tableAt;
    QString alias;
    if (seq[k].group) {
        ++k;
    } else {
        if (seq[k].token.kind != Token::Word)
            return refuse(at.first(), QStringLiteral("over this FROM"));
        alias = seq[k].token.text;
        ++k;
        while (k + 1 < whereEnd && !seq[k].group && seq[k].token.text == QLatin1String(".") &&
               !seq[k + 1].group && seq[k + 1].token.kind == Token::Word) {
            alias = seq[k + 1].token.text;
            k += 2;
        }
    }
    if (k < whereEnd && isWord(seq[k], "AS")) ++k;
    if (k < whereEnd && !seq[k].group && seq[k].token.kind == Token::Word &&
        !isWord(seq[k], "WHERE")) {
        alias = seq[k].token.text;
        ++k;
    }
    if (k < whereEnd && !isWord(seq[k], "WHERE"))
        return refuse(at.first(),
                      QStringLiteral("with grouping or ordering over more than one table"));
    QList<Node> inner =
        words({wordNode(QStringLiteral("SELECT"), {}),
               Node{Token{Token::Op, QStringLiteral("*"), QStringLiteral(" ")}, false, {}, {}},
               wordNode(QStringLiteral("FROM"))});
    inner.append(seq.mid(tableAt, whereEnd - tableAt));
    // OFFSET keeps SQLite from flattening the sub-query into the outer one, which would take
    // the limit after the outer ORDER BY.
    inner.append(wordNode(QStringLiteral("LIMIT")));
    inner.append(numberNode(count));
    inner.append(wordNode(QStringLiteral("OFFSET")));
    inner.append(numberNode(QStringLiteral("0")));
    Node sub{Token{Token::Open, QStringLiteral("("), QStringLiteral(" ")}, true, std::move(inner),
             Token{Token::Close, QStringLiteral(")"), {}}};
    seq.remove(tableAt, whereEnd - tableAt);
    int put = tableAt;
    seq.insert(put++, sub);
    if (!alias.isEmpty()) seq.insert(put, wordNode(alias));
}

}  // namespace

// Every query of the statement, its sub-queries before it, from a stack of its own.
void rewriteRownum(QList<Node>& tree, QString& error) {
    struct Open {
        QList<Node>* seq;
        int next;
    };
    std::vector<Open> open{{&tree, 0}};
    while (!open.empty()) {
        QList<Node>& seq = *open.back().seq;
        const int i = open.back().next++;
        if (i < seq.size()) {
            if (seq[i].group) open.push_back({&seq[i].children, 0});
            continue;
        }
        open.pop_back();
        if (error.isEmpty()) rewriteRownumIn(seq, error);
    }
}

}  // namespace tv::oracle_sql
