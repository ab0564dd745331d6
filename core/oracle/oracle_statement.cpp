// A statement's text as the dialect's stages read it: its tokens (comments dropped, the
// whitespace before each kept so that unchanged text stays as written), the tree of its
// parenthesized groups, the tables it names, and the work of one translation, which asks the
// check standing for its text now and then (TranslationCheck).

#include "oracle_statement.h"

#include <QSet>
#include <algorithm>

#include "oracle_dialect.h"

namespace tv::oracle_sql {

namespace {

// The checks standing on this thread, innermost last.
thread_local std::vector<TranslationCheck::Standing*> standingChecks;
// The work the stages count against (TranslationWork::Counting).
thread_local TranslationWork* countedWork = nullptr;

// Oracle's q-quoted text at `i` (q'[...]', Q'{...}', q'!...!'): its length, 0 when none stands
// there, -1 with `error` set when it is not closed. The brackets [ { < ( close with their pair,
// any other character with itself; inside, a quote is a quote.
int qQuoted(const QString& sql, int i, QString& error) {
    const int n = sql.size();
    if ((sql[i] != 'q' && sql[i] != 'Q') || i + 2 >= n || sql[i + 1] != '\'') return 0;
    if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == '_' || sql[i - 1] == '$' ||
                  sql[i - 1] == '#'))
        return 0;
    const QChar open = sql[i + 2];
    if (open.isSpace()) return 0;
    static const QString opens = QStringLiteral("[{<("), closes = QStringLiteral("]}>)");
    const int pair = opens.indexOf(open);
    const QChar close = pair >= 0 ? closes[pair] : open;
    for (int j = i + 3; j + 1 < n; ++j)
        if (sql[j] == close && sql[j + 1] == '\'') return j + 2 - i;
    error = QStringLiteral("a quoted text q'%1...%2' is not closed").arg(open, close);
    return -1;
}

}  // namespace

const QString kTranslationStopped =
    QStringLiteral("the translation of the statement was stopped");

QString nestingRefused() {
    return QStringLiteral(
               "the statement is nested more than %1 levels deep (parentheses, sub-queries, "
               "function arguments or CASE expressions inside one another) and cannot be "
               "translated")
        .arg(kTranslationNestingLimit);
}

TranslationWork::TranslationWork(const QString& sql) {
    for (auto it = standingChecks.rbegin(); it != standingChecks.rend(); ++it)
        if (!(*it)->asking && (*it)->sql == sql) {
            standing_ = *it;
            break;
        }
}

TranslationWork::Counting::Counting(TranslationWork& work) : outer_(countedWork) {
    countedWork = &work;
}

TranslationWork::Counting::~Counting() {
    countedWork = outer_;
}

bool translationGoesOn(qint64 units) {
    return !countedWork || countedWork->add(units);
}

std::optional<QList<Token>> tokenize(const QString& sql, QString& error, TranslationWork& work) {
    QList<Token> out;
    QString space;
    const int n = sql.size();
    int i = 0;
    auto push = [&](Token::Kind kind, int from, int to) {
        out.append({kind, sql.mid(from, to - from), space, from, to});
        space.clear();
    };
    while (i < n) {
        if (!work.add()) {
            error = kTranslationStopped;
            return std::nullopt;
        }
        const QChar c = sql[i];
        if (c.isSpace()) {
            space += c;
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            space += ' ';
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                error = QStringLiteral("a comment is not closed");
                return std::nullopt;
            }
            i = end + 2;
            space += ' ';
        } else if (const int len = qQuoted(sql, i, error); len != 0) {
            if (len < 0) return std::nullopt;
            // A q-quoted text as the ordinary literal it is, its quotes doubled.
            const QString text = sql.mid(i + 3, len - 5);
            out.append({Token::String,
                        '\'' + QString(text).replace('\'', QLatin1String("''")) + '\'', space, i,
                        i + len});
            space.clear();
            i += len;
        } else if (c == '\'' || c == '"') {
            int j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    error = QStringLiteral("a quoted text is not closed");
                    return std::nullopt;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            push(c == '\'' ? Token::String : Token::QuotedId, i, j + 1);
            i = j + 1;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == '.')) ++j;
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && sql[k].isDigit()) {
                    j = k;
                    while (j < n && sql[j].isDigit()) ++j;
                }
            }
            push(Token::Number, i, j);
            i = j;
        } else if (c.isLetter() || c == '_') {
            int j = i + 1;
            while (j < n &&
                   (sql[j].isLetterOrNumber() || sql[j] == '_' || sql[j] == '$' || sql[j] == '#'))
                ++j;
            push(Token::Word, i, j);
            i = j;
        } else if (c == '?' || (c == ':' && i + 1 < n && (sql[i + 1].isLetter()))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
            push(Token::Bind, i, j);
            i = j;
        } else if (c == '(') {
            push(Token::Open, i, i + 1), ++i;
        } else if (c == ')') {
            push(Token::Close, i, i + 1), ++i;
        } else if (c == ',') {
            push(Token::Comma, i, i + 1), ++i;
        } else {
            static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
            int len = 1;
            for (const char* op : twoChar)
                if (QStringView(sql).mid(i, 2) == QLatin1String(op)) len = 2;
            push(Token::Op, i, i + len);
            i += len;
        }
    }
    if (!space.isEmpty()) out.append({Token::Other, QString(), space});
    return out;
}

// The tokens as a tree of parenthesized groups; a group not closed ends with the statement, and a
// closing parenthesis without an opening one is a token of its own. Built with a stack of its
// own, so that a statement nested past the limit is refused without going deep on the machine's.
std::optional<QList<Node>> buildTree(const QList<Token>& tokens, QString& error,
                                     TranslationWork& work) {
    struct Open {
        Token token;
        QList<Node> seq;
        int cases = 0;  // the CASE expressions open in its content
    };
    QList<Node> top;
    int topCases = 0;
    std::vector<Open> open;  // the groups open, innermost last
    // Parentheses and CASE expressions open around the token being read: a CASE nests as a
    // group does, and a text nested past the limit is refused here, as it is read.
    int depth = 0;
    auto current = [&]() -> QList<Node>& { return open.empty() ? top : open.back().seq; };
    auto cases = [&]() -> int& { return open.empty() ? topCases : open.back().cases; };
    auto close = [&](const Token& token) {
        Open g = std::move(open.back());
        open.pop_back();
        depth -= 1 + g.cases;
        current().append(Node{g.token, true, std::move(g.seq), token});
    };
    auto word = [](const Token& t, const char* w) {
        return t.kind == Token::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    for (const Token& t : tokens) {
        if (!work.add()) {
            error = kTranslationStopped;
            return std::nullopt;
        }
        const bool opens = t.kind == Token::Open || word(t, "CASE");
        if (opens && depth >= kTranslationNestingLimit) {
            error = nestingRefused();
            return std::nullopt;
        }
        if (t.kind == Token::Open) {
            ++depth;
            open.push_back({t, {}});
        } else if (t.kind == Token::Close && !open.empty()) {
            close(t);
        } else {
            if (opens) {
                ++depth;
                ++cases();
            } else if (word(t, "END") && cases() > 0) {
                --depth;
                --cases();
            }
            current().append(Node{t, false, {}, {}});
        }
    }
    while (!open.empty()) close(Token{});
    return top;
}

QString nodesText(const QList<Node>& seq, int from, int to) {
    // Each group's content trimmed, inside its parentheses; the groups on a stack of its own.
    struct Open {
        const QList<Node>* seq;
        int next, end;
        const Node* group;  // whose content this is; null for the nodes asked for
        QString out;
    };
    std::vector<Open> open;
    open.push_back({&seq, std::max(0, from), std::min<int>(to, seq.size()), nullptr, {}});
    for (;;) {
        Open& o = open.back();
        if (o.next < o.end) {
            const Node& n = (*o.seq)[o.next++];
            o.out += n.token.space + n.token.text;
            if (n.group) open.push_back({&n.children, 0, int(n.children.size()), &n, {}});
            continue;
        }
        const QString text = o.out.trimmed();
        const Node* group = o.group;
        open.pop_back();
        if (!group) return text;
        open.back().out += text + group->close.space + group->close.text;
    }
}

QString typedText(const QString& sql, const Node* nodes, int from, int to) {
    // The first placed token from one end, depth first, on a stack of its own: a group's
    // parenthesis before its content on the way in, after it on the way out.
    auto placed = [&](bool fromLeft) -> const Token* {
        struct Open {
            const Node* nodes;
            int next, end;
        };
        std::vector<Open> open{{nodes, from, to}};
        std::vector<const Node*> groups{nullptr};
        while (!open.empty()) {
            Open& o = open.back();
            if (o.next >= o.end) {
                const Node* g = groups.back();
                open.pop_back();
                groups.pop_back();
                if (g && !fromLeft && g->token.at >= 0) return &g->token;
                continue;
            }
            const Node& n = o.nodes[fromLeft ? o.next++ : --o.end];
            if (!n.group) {
                if (n.token.at >= 0) return &n.token;
                continue;
            }
            const Token& edge = fromLeft ? n.token : n.close;
            if (edge.at >= 0) return &edge;
            open.push_back({n.children.constData(), 0, int(n.children.size())});
            groups.push_back(&n);
        }
        return nullptr;
    };
    const Token* first = placed(true);
    const Token* last = placed(false);
    if (!first || !last || last->end <= first->at) return {};
    return sql.mid(first->at, last->end - first->at).trimmed();
}

QString unquoted(const Token& t) {
    return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

// Words that are clauses, operators or punctuation of SQL: never an operand.
bool isKeyword(const QString& word) {
    static const QSet<QString> words = {
        "SELECT",      "FROM",     "WHERE",      "AND",        "OR",        "NOT",      "IN",
        "IS",          "LIKE",     "GLOB",       "BETWEEN",    "AS",        "ON",       "JOIN",
        "LEFT",        "RIGHT",    "INNER",      "OUTER",      "CROSS",     "NATURAL",  "USING",
        "GROUP",       "BY",       "ORDER",      "HAVING",     "UNION",     "ALL",      "EXCEPT",
        "INTERSECT",   "MINUS",    "SET",        "VALUES",     "INTO",      "INSERT",   "UPDATE",
        "DELETE",      "WHEN",     "THEN",       "ELSE",       "END",       "DISTINCT", "ASC",
        "DESC",        "EXISTS",   "CREATE",     "TABLE",      "VIEW",      "INDEX",    "DROP",
        "ALTER",       "ADD",      "MODIFY",     "COLUMN",     "PRIMARY",   "KEY",      "UNIQUE",
        "CHECK",       "DEFAULT",  "CONSTRAINT", "REFERENCES", "FOREIGN",   "LIMIT",    "OFFSET",
        "ESCAPE",      "COLLATE",  "PRAGMA",     "WITH",       "RETURNING", "PRIOR",    "CONNECT",
        "START",       "ANY",      "SOME",       "NULLS",      "FIRST",     "LAST",     "OVER",
        "PARTITION",   "FOR",      "OF",         "IF",         "TRUNCATE",  "PURGE",    "CASCADE",
        "CONSTRAINTS", "REPLACE_", "RENAME",     "TO"};
    return words.contains(word.toUpper());
}

namespace {

void collectTablesIn(const QList<Node>& seq, QList<TableRef>& out,
                     std::vector<const QList<Node>*>& groups) {
    bool inFrom = false, expect = false;
    static const QSet<QString> ends = {"WHERE",  "GROUP",  "ORDER",     "HAVING", "SET",   "UNION",
                                       "EXCEPT", "MINUS",  "INTERSECT", "ON",     "USING", "LIMIT",
                                       "VALUES", "SELECT", "CONNECT",   "START"};
    for (int i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        if (n.group) {
            groups.push_back(&n.children);
            expect = false;
            continue;
        }
        const QString u = n.token.text.toUpper();
        if (n.token.kind == Token::Comma) {
            expect = inFrom;
            continue;
        }
        if (n.token.kind != Token::Word) {
            expect = false;
            continue;
        }
        if (u == QLatin1String("FROM") || u == QLatin1String("JOIN") ||
            u == QLatin1String("UPDATE") || u == QLatin1String("INTO")) {
            inFrom = u == QLatin1String("FROM") || u == QLatin1String("JOIN");
            expect = true;
            continue;
        }
        if (ends.contains(u)) {
            inFrom = expect = false;
            continue;
        }
        if (!expect || isKeyword(u)) continue;
        expect = false;
        TableRef ref{u, {}};
        if (i + 2 < seq.size() && !seq[i + 1].group &&
            seq[i + 1].token.text == QLatin1String(".") && !seq[i + 2].group &&
            seq[i + 2].token.kind == Token::Word) {
            ref.table = u + '.' + seq[i + 2].token.text.toUpper();
            i += 2;
        }
        if (i + 2 < seq.size() && !seq[i + 1].group && seq[i + 1].token.kind == Token::Op &&
            seq[i + 1].token.text == QLatin1String("@") && !seq[i + 2].group &&
            seq[i + 2].token.kind == Token::Word) {
            // A linked table, which the link's schema holds (a far schema before it is not
            // read, as the statement's text drops it).
            ref.table = seq[i + 2].token.text.toUpper() + '.' + ref.table.section('.', -1);
            i += 2;
        }
        int a = i + 1;
        if (a < seq.size() && !seq[a].group && seq[a].token.text.toUpper() == QLatin1String("AS"))
            ++a;
        if (a < seq.size() && !seq[a].group && seq[a].token.kind == Token::Word &&
            !isKeyword(seq[a].token.text)) {
            ref.alias = seq[a].token.text.toUpper();
            i = a;
        }
        out.append(ref);
    }
}

}  // namespace

// Every group's, from a stack of its own (the order of the tables does not matter).
void collectTables(const QList<Node>& tree, QList<TableRef>& out) {
    std::vector<const QList<Node>*> groups{&tree};
    while (!groups.empty()) {
        const QList<Node>* seq = groups.back();
        groups.pop_back();
        collectTablesIn(*seq, out, groups);
    }
}

void collectOwnTables(const QList<Node>& seq, QList<TableRef>& out) {
    std::vector<const QList<Node>*> groups;
    collectTablesIn(seq, out, groups);
}

}  // namespace tv::oracle_sql

namespace tv {

TranslationCheck::TranslationCheck(const QString& sql, int (*check)(void*), void* arg)
    : standing_(std::make_unique<Standing>(Standing{sql, check, arg})) {
    oracle_sql::standingChecks.push_back(standing_.get());
}

TranslationCheck::~TranslationCheck() {
    std::erase(oracle_sql::standingChecks, standing_.get());
}

}  // namespace tv
