// A typed query read by Oracle's grammar before any stage rewrites it: what the engine would
// take but Oracle does not is refused here with Oracle's error, so that a habit from another
// database never gets an answer. The words Oracle knows: its functions (oracle_builtin_names.cpp),
// its type names in CAST, its operators and clauses, its reserved words. Refused, as Oracle
// refuses them:
//   a character Oracle does not read outside a literal (` [ ] { } % & | ! ^ ~ ...),
//   the engine's parameters ? and @x, a name starting with _ (_ROWID_)          ORA-00911
//   Oracle's parameters :x and :1, which a typed query binds nothing to         ORA-01008
//   a quoted name holding a double quote; an empty one               ORA-03001; ORA-01741
//   == << >>, IN (), a reserved word where an expression is wanted,
//   a condition, an ORDER BY or a select list's item with nothing in it, or a
//   condition ending with an operator or PRIOR that has no operand after it     ORA-00936
//   IS followed by anything but [NOT] NULL (or NAN, INFINITE, ...)              ORA-00908
//   EXISTS without a parenthesis after it                                       ORA-00906
//   a condition with no relational operator (WHERE ID, CASE WHEN 1 THEN),
//   a word in a condition where an operator is wanted (GLOB, NOTNULL, ...)     ORA-00920
//   such a word after a whole condition or a clause (LIMIT 3, LIMIT -1,
//   COLLATE NOCASE, NOT INDEXED, INDEXED BY), ON or USING after a CROSS or
//   NATURAL JOIN                                                                ORA-00933
//   the engine's blob literal X'41' (a name, then a text): as its place says   ORA-00923 ...
//   a call of a name that is none of Oracle's functions                        ORA-00904
//   an aggregate of one argument given several (MAX(a, b))                      ORA-00909
//   CAST to a name that is none of the types CAST takes                         ORA-00902
//   [INNER|LEFT|RIGHT|FULL] JOIN without ON or USING                            ORA-00905
//   ORDER BY in a sub-query that stands for a value or a list (IN, = (...))     ORA-00907
//   a reserved word as a select list's alias (ROWS, LEVEL), a condition as a
//   select list's item (SELECT A >= B, SELECT A IN (1, 2))                     ORA-00923
//   a list of more than 1000 values after IN                                    ORA-01795
// Oracle's LATERAL, CROSS APPLY and OUTER APPLY (a query in the FROM that names the tables
// before it) are refused by name: the engine has no such query. A number followed at once by a
// name is a number and an alias (0x10 is 0 headed X10): the two are written apart, but for F or
// D, which make Oracle's BINARY_FLOAT or BINARY_DOUBLE literal (1.5F); Oracle's ^= is written
// as the engine's !=. The program's own statements never pass here.

#include <QHash>
#include <QSet>
#include <algorithm>
#include <tuple>
#include <vector>

#include "oracle_builtin_names.h"
#include "oracle_expr_rewriter.h"
#include "oracle_rewrites.h"

namespace tv::oracle_sql {

namespace {

// Oracle's reserved words: never a name, an alias or a function.
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = {
        "ACCESS",    "ADD",     "ALL",        "ALTER",      "AND",        "ANY",       "AS",
        "ASC",       "AUDIT",   "BETWEEN",    "BY",         "CHAR",       "CHECK",     "CLUSTER",
        "COLUMN",    "COMMENT", "COMPRESS",   "CONNECT",    "CREATE",     "CURRENT",   "DATE",
        "DECIMAL",   "DEFAULT", "DELETE",     "DESC",       "DISTINCT",   "DROP",      "ELSE",
        "EXCLUSIVE", "EXISTS",  "FILE",       "FLOAT",      "FOR",        "FROM",      "GRANT",
        "GROUP",     "HAVING",  "IDENTIFIED", "IMMEDIATE",  "IN",         "INCREMENT", "INDEX",
        "INITIAL",   "INSERT",  "INTEGER",    "INTERSECT",  "INTO",       "IS",        "LEVEL",
        "LIKE",      "LOCK",    "LONG",       "MAXEXTENTS", "MINUS",      "MLSLABEL",  "MODE",
        "MODIFY",    "NOAUDIT", "NOCOMPRESS", "NOT",        "NOWAIT",     "NULL",      "NUMBER",
        "OF",        "OFFLINE", "ON",         "ONLINE",     "OPTION",     "OR",        "ORDER",
        "PCTFREE",   "PRIOR",   "PUBLIC",     "RAW",        "RENAME",     "RESOURCE",  "REVOKE",
        "ROW",       "ROWID",   "ROWNUM",     "ROWS",       "SELECT",     "SESSION",   "SET",
        "SHARE",     "SIZE",    "SMALLINT",   "START",      "SUCCESSFUL", "SYNONYM",   "SYSDATE",
        "TABLE",     "THEN",    "TO",         "TRIGGER",    "UID",        "UNION",     "UNIQUE",
        "UPDATE",    "USER",    "VALIDATE",   "VALUES",     "VARCHAR",    "VARCHAR2",  "VIEW",
        "WHENEVER",  "WHERE",   "WITH"};
    return words;
}

// Words a parenthesis follows that are no calls: clauses, operators and Oracle's forms.
const QSet<QString>& notCalls() {
    static const QSet<QString> words = [] {
        const QStringList list =
            QStringLiteral(
                "ROLLUP CUBE SETS OVER KEEP GROUP VALUES IN EXISTS ANY SOME ALL TABLE PIVOT "
                "UNPIVOT PRIOR NOT AND OR THEN ELSE WHEN SELECT WHERE AS ON USING BY DISTINCT "
                "UNIQUE LATERAL ONLY SAMPLE SEED FROM HAVING UNION MINUS INTERSECT EXCEPT CASE "
                "END RETURN WITHIN FOR LIKE BETWEEN IS OF DAY MONTH YEAR HOUR MINUTE SECOND TO "
                "CONNECT START NOCYCLE PARTITION ORDER INTO SET MEASURES DIMENSION MODEL RULES "
                "ESCAPE NULLS FIRST LAST ASC DESC JOIN OUTER INNER LEFT RIGHT FULL CROSS NATURAL "
                "APPLY MEMBER SUBMULTISET WITH DEFINE PATTERN MATCH_RECOGNIZE AFTER SKIP PAST "
                "BREADTH DEPTH SEARCH CYCLE INCLUDE EXCLUDE NULL CONNECT_BY_ROOT WINDOW ROWS "
                "RANGE GROUPS FETCH OFFSET ROW")
                .split(' ', Qt::SkipEmptyParts);
        return QSet<QString>(list.begin(), list.end());
    }();
    return words;
}

// The type names CAST takes (the first word of each).
const QSet<QString>& castTypes() {
    static const QSet<QString> types = {
        "NUMBER",   "NUMERIC", "DECIMAL", "DEC",          "INTEGER",       "INT",  "SMALLINT",
        "FLOAT",    "REAL",    "DOUBLE",  "BINARY_FLOAT", "BINARY_DOUBLE", "CHAR", "CHARACTER",
        "VARCHAR2", "VARCHAR", "NCHAR",   "NVARCHAR2",    "NATIONAL",      "DATE", "TIMESTAMP",
        "INTERVAL", "RAW",     "ROWID",   "UROWID",       "CLOB",          "NCLOB"};
    return types;
}

// Aggregates of one argument (DISTINCT or ALL before it).
const QSet<QString>& oneArgumentAggregates() {
    static const QSet<QString> names = {"AVG",      "COUNT",   "MAX",        "MIN",
                                        "SUM",      "STDDEV",  "STDDEV_POP", "STDDEV_SAMP",
                                        "VARIANCE", "VAR_POP", "VAR_SAMP",   "MEDIAN"};
    return names;
}

// The engine's operator words Oracle has none of.
const QSet<QString>& engineOperatorWords() {
    static const QSet<QString> words = {"GLOB", "REGEXP", "MATCH", "NOTNULL", "ISNULL", "COLLATE"};
    return words;
}

// Clauses that end a condition.
const QSet<QString>& conditionEnds() {
    static const QSet<QString> words = {"GROUP", "ORDER",   "HAVING",  "UNION", "INTERSECT",
                                        "MINUS", "EXCEPT",  "CONNECT", "START", "WINDOW",
                                        "FETCH", "OFFSET",  "FOR",     "LIMIT", "THEN",
                                        "JOIN",  "LEFT",    "RIGHT",   "INNER", "FULL",
                                        "CROSS", "NATURAL", "WHERE",   "MODEL", "RETURNING"};
    return words;
}

bool isOp(const Node& n, const char* op) {
    return !n.group && n.token.kind == Token::Op && n.token.text == QLatin1String(op);
}

bool isQuery(const Node& group) {
    return group.group && !group.children.isEmpty() &&
           (isWord(group.children[0], "SELECT") || isWord(group.children[0], "WITH"));
}

// The most values a list may give (IN (1, 2, ...)).
constexpr int kListBound = 1000;

bool isRelationalOp(const Node& n) {
    if (n.group || n.token.kind != Token::Op) return false;
    static const QSet<QString> ops = {"=", "<", ">", "<=", ">=", "<>", "!=", "=="};
    return ops.contains(n.token.text);
}

// Where a group stands in the sequence around it.
enum class Place {
    Statement,  // the statement itself, or a query in a FROM, a WITH, a compound
    Value,      // where a value or a list is taken (IN, a comparison, a select list)
    Arguments,  // a call's arguments
    Other,
};

class Gate {
  public:
    Gate(const QString& sql, QString& error) : sql_(sql), error_(error) {}

    void run(QList<Node>& tree) {
        struct Open {
            QList<Node>* seq;
            Place place;
            QString call;  // the function whose arguments these are
        };
        std::vector<Open> open{{&tree, Place::Statement, {}}};
        while (!open.empty() && error_.isEmpty() && translationGoesOn()) {
            Open o = open.back();
            open.pop_back();
            QList<Node>& seq = *o.seq;
            spaceNumbers(seq);
            caseEnds_.remove(&seq);  // read before, from around it: ^= may have become one node
            sequence(seq, o.place, o.call);
            if (!error_.isEmpty()) return;
            bool inFrom = false;
            int fromAt = -1;
            for (int k = 0; k < seq.size(); ++k)
                if (isWord(seq[k], "FROM")) {
                    fromAt = k;
                    break;
                }
            for (int k = 0; k < seq.size(); ++k) {
                Node& n = seq[k];
                if (!n.group) {
                    trackFrom(n, inFrom);
                    continue;
                }
                const Node* prev = k > 0 ? &seq[k - 1] : nullptr;
                Place place = Place::Other;
                QString call;
                if (prev && !prev->group && prev->token.kind == Token::Word &&
                    !notCalls().contains(prev->token.text.toUpper()) &&
                    !reservedWords().contains(prev->token.text.toUpper())) {
                    place = Place::Arguments;
                    call = prev->token.text.toUpper();
                } else if (isQuery(n)) {
                    place = valuePlace(seq, k, fromAt, inFrom, o.place) ? Place::Value
                                                                        : Place::Statement;
                    if (place == Place::Value) orderInValue(n);
                } else if (o.place == Place::Arguments) {
                    place = Place::Arguments;
                }
                if (!error_.isEmpty()) return;
                open.push_back({&n.children, place, call});
            }
        }
    }

  private:
    const QString& sql_;
    QString& error_;
    Place place_ = Place::Statement;  // the sequence being read's
    // Each sequence's CASE ... END pairs: by a CASE's place, its END's (-1: none), found in one
    // pass, so that a CASE nested in another is passed over, not read again for each around it.
    QHash<const QList<Node>*, QList<int>> caseEnds_;

    // The END of the CASE at node k of `seq`; -1 when it has none.
    int caseEnd(const QList<Node>& seq, int k) {
        auto it = caseEnds_.find(&seq);
        if (it == caseEnds_.end()) {
            QList<int> ends(seq.size(), -1);
            std::vector<int> open;
            for (int j = 0; j < seq.size(); ++j) {
                if (isWord(seq[j], "CASE")) {
                    open.push_back(j);
                } else if (isWord(seq[j], "END") && !open.empty()) {
                    ends[open.back()] = j;
                    open.pop_back();
                }
            }
            it = caseEnds_.insert(&seq, ends);
        }
        return k < it->size() ? (*it)[k] : -1;
    }

    void refuse(const QString& message, const QList<Node>& seq, int from, int to) {
        if (!error_.isEmpty()) return;
        const QString typed = typedText(sql_, seq.constData(), from, to);
        error_ = typed.isEmpty() ? message : message + QStringLiteral(": ") + typed;
    }

    static void trackFrom(const Node& n, bool& inFrom) {
        if (n.token.kind != Token::Word) return;
        const QString u = n.token.text.toUpper();
        if (u == QLatin1String("FROM") || u == QLatin1String("JOIN"))
            inFrom = true;
        else if (u == QLatin1String("ON") || u == QLatin1String("WHERE") ||
                 u == QLatin1String("GROUP") || u == QLatin1String("HAVING") ||
                 u == QLatin1String("ORDER") || u == QLatin1String("CONNECT") ||
                 u == QLatin1String("START") || u == QLatin1String("UNION") ||
                 u == QLatin1String("INTERSECT") || u == QLatin1String("MINUS") ||
                 u == QLatin1String("EXCEPT") || u == QLatin1String("SELECT"))
            inFrom = false;
    }

    // Whether the query in group k stands where a value or a list of values is taken.
    static bool valuePlace(const QList<Node>& seq, int k, int fromAt, bool inFrom, Place outer) {
        if (k == 0) return outer == Place::Arguments || outer == Place::Value;
        const Node& prev = seq[k - 1];
        if (prev.group) return false;
        if (prev.token.kind == Token::Op) return prev.token.text != QLatin1String("@");
        if (prev.token.kind == Token::Comma)
            return !inFrom && (fromAt < 0 || k < fromAt) && !isWord(seq[0], "WITH")
                       ? isWord(seq[0], "SELECT") || outer == Place::Arguments ||
                             outer == Place::Value
                       : false;
        if (prev.token.kind != Token::Word) return false;
        const QString u = prev.token.text.toUpper();
        if (u == QLatin1String("ALL") && k >= 2 &&
            (isWord(seq[k - 2], "UNION") || isWord(seq[k - 2], "INTERSECT") ||
             isWord(seq[k - 2], "MINUS") || isWord(seq[k - 2], "EXCEPT")))
            return false;
        static const QSet<QString> value = {"IN",       "EXISTS",  "ANY",  "SOME", "ALL",
                                            "SELECT",   "THEN",    "ELSE", "WHEN", "WHERE",
                                            "HAVING",   "AND",     "OR",   "NOT",  "CASE",
                                            "DISTINCT", "BETWEEN", "LIKE", "PRIOR"};
        return value.contains(u);
    }

    // ORDER BY in a query that gives a value or a list: Oracle ends the sub-query before it,
    // unless a row limit follows it.
    void orderInValue(const Node& group) {
        const QList<Node>& q = group.children;
        int order = -1;
        for (int k = 0; k + 1 < q.size(); ++k)
            if (isWord(q[k], "ORDER") && isWord(q[k + 1], "BY")) order = k;
        if (order < 0) return;
        for (int k = order; k < q.size(); ++k)
            if (isWord(q[k], "FETCH") || isWord(q[k], "OFFSET")) return;
        refuse(QStringLiteral("ORA-00907: missing right parenthesis"), q, order, order + 2);
    }

    // A number followed at once by a name: the name is an alias, written apart from it. An
    // alias the engine would read as its operator or clause (QTY GLOB, QTY LIMIT) is written
    // quoted. And Oracle's ^= is the engine's !=.
    static void spaceNumbers(QList<Node>& seq) {
        for (int k = 1; k < seq.size(); ++k) {
            const Node& n = seq[k];
            // The engine's words for its clauses LIMIT and INDEXED BY are free names to Oracle.
            const bool engineWord = engineOperatorWords().contains(n.token.text.toUpper()) ||
                                    isWord(n, "LIMIT") || isWord(n, "INDEXED");
            if (n.group || n.token.kind != Token::Word || !engineWord || isWord(n, "COLLATE") ||
                !afterOperand(seq, k))
                continue;
            const bool last =
                k + 1 >= seq.size() || isComma(seq[k + 1]) || isWord(seq[k + 1], "FROM");
            if (last && conditionStart(seq, k) < 0 && selectListAt(seq, k)) {
                seq[k].token.kind = Token::QuotedId;
                seq[k].token.text = '"' + n.token.text.toUpper() + '"';
            }
        }
        for (int k = 0; k + 1 < seq.size(); ++k)
            if (isOp(seq[k], "^") && isOp(seq[k + 1], "=") && seq[k + 1].token.space.isEmpty()) {
                seq[k].token.text = QStringLiteral("!=");
                seq[k].token.end = seq[k + 1].token.end;
                seq.removeAt(k + 1);
            }
        for (int k = 1; k < seq.size(); ++k) {
            if (seq[k].group || seq[k - 1].group || seq[k - 1].token.kind != Token::Number ||
                !(seq[k].token.kind == Token::Word || seq[k].token.kind == Token::QuotedId) ||
                !seq[k].token.space.isEmpty())
                continue;
            if (isWord(seq[k], "F") || isWord(seq[k], "D")) {
                // Oracle's BINARY_FLOAT and BINARY_DOUBLE literals (1.5F, 2D): one number,
                // headed as typed (oracle_rewrite_headings.cpp writes its value).
                seq[k - 1].token.text += seq[k].token.text;
                seq[k - 1].token.end = seq[k].token.end;
                seq.removeAt(k--);
                continue;
            }
            seq[k].token.space = QStringLiteral(" ");
        }
    }

    void sequence(const QList<Node>& seq, Place place, const QString& call) {
        place_ = place;
        // Each reading of the sequence counts as the translation's work, so that a long one is
        // stopped between readings.
        auto goesOn = [&] { return error_.isEmpty() && translationGoesOn(seq.size()); };
        if (goesOn()) characters(seq);
        if (goesOn()) words(seq);
        if (goesOn()) calls(seq);
        if (goesOn() && call == QLatin1String("CAST")) castType(seq);
        if (goesOn()) joins(seq);
        if (goesOn()) conditions(seq);
        if (goesOn()) aliases(seq);
    }

    void characters(const QList<Node>& seq) {
        static const QSet<QString> invalid = {"`", "[", "]", "{", "}",  "%",
                                              "&", "|", "!", "$", "\\", "#"};
        for (int k = 0; k < seq.size() && error_.isEmpty(); ++k) {
            const Node& n = seq[k];
            if (n.group) continue;
            const QString& t = n.token.text;
            if (n.token.kind == Token::Bind ||
                (n.token.kind == Token::Op && t == QLatin1String(":")))
                bind(seq, k);
            else if (n.token.kind == Token::Word && t.startsWith('_'))
                // A name starts with a letter: the engine's _ROWID_ is no name of Oracle's.
                refuse(QStringLiteral("ORA-00911: invalid character"), seq, k, k + 1);
            else if (n.token.kind == Token::QuotedId)
                quotedName(seq, k);
            if (n.token.kind != Token::Op) continue;
            if (invalid.contains(t))
                refuse(QStringLiteral("ORA-00911: invalid character"), seq, k, k + 1);
            else if (t == QLatin1String("==") || t == QLatin1String("<<") ||
                     t == QLatin1String(">>"))
                refuse(QStringLiteral("ORA-00936: missing expression"), seq, k, k + 1);
            else if (t == QLatin1String("~") || t == QLatin1String("^"))
                refuse(QStringLiteral("ORA-00911: invalid character"), seq, k, k + 1);
            else if (t == QLatin1String("@") &&
                     !(k > 0 && !seq[k - 1].group &&
                       (seq[k - 1].token.kind == Token::QuotedId ||
                        (seq[k - 1].token.kind == Token::Word &&
                         !isKeyword(seq[k - 1].token.text) &&
                         !reservedWords().contains(seq[k - 1].token.text.toUpper())))))
                // A link stands after a table's name; alone, @x is the engine's parameter.
                refuse(QStringLiteral("ORA-00911: invalid character"), seq, k, k + 1);
        }
    }

    // A parameter: the engine's ?, ?1 are no characters of Oracle's; Oracle's :name and :1 want
    // a value bound, and a typed query binds none.
    void bind(const QList<Node>& seq, int k) {
        const QString& t = seq[k].token.text;
        if (t.startsWith('?'))
            refuse(QStringLiteral("ORA-00911: invalid character"), seq, k, k + 1);
        else if (t.size() > 1 ||
                 (k + 1 < seq.size() && !seq[k + 1].group && seq[k + 1].token.space.isEmpty() &&
                  (seq[k + 1].token.kind == Token::Number || seq[k + 1].token.kind == Token::Word)))
            refuse(QStringLiteral("ORA-01008: not all variables bound"), seq, k,
                   t.size() > 1 ? k + 1 : k + 2);
        else
            refuse(QStringLiteral("ORA-00911: invalid character"), seq, k, k + 1);
    }

    // A quoted name holds no double quote (the engine reads "" inside as one) and is not empty.
    void quotedName(const QList<Node>& seq, int k) {
        const QString& t = seq[k].token.text;
        if (t.size() <= 2)
            refuse(QStringLiteral("ORA-01741: illegal zero-length identifier"), seq, k, k + 1);
        else if (t.mid(1, t.size() - 2).contains('"'))
            refuse(QStringLiteral("ORA-03001: unimplemented feature"), seq, k, k + 1);
    }

    // IS, IN (), LIMIT and the engine's operator words.
    void words(const QList<Node>& seq) {
        static const QSet<QString> afterIs = {"NULL", "NAN",  "INFINITE", "EMPTY",   "A",
                                              "OF",   "JSON", "PRESENT",  "DANGLING"};
        for (int k = 0; k < seq.size() && error_.isEmpty(); ++k) {
            const Node& n = seq[k];
            if (n.group || n.token.kind != Token::Word) continue;
            const QString u = n.token.text.toUpper();
            if (u == QLatin1String("IS")) {
                int at = k + 1;
                if (at < seq.size() && isWord(seq[at], "NOT")) ++at;
                if (at >= seq.size() || seq[at].group || seq[at].token.kind != Token::Word ||
                    !afterIs.contains(seq[at].token.text.toUpper()))
                    refuse(QStringLiteral("ORA-00908: missing NULL keyword"), seq, k,
                           std::min<int>(at + 1, seq.size()));
            } else if (u == QLatin1String("IN") && k + 1 < seq.size() && seq[k + 1].group &&
                       seq[k + 1].children.isEmpty()) {
                refuse(QStringLiteral("ORA-00936: missing expression"), seq, k, k + 2);
            } else if (u == QLatin1String("IN") && k + 1 < seq.size() && seq[k + 1].group &&
                       !isQuery(seq[k + 1]) && listLength(seq[k + 1].children) > kListBound) {
                refuse(QStringLiteral("ORA-01795: maximum number of expressions in a list is %1")
                           .arg(kListBound),
                       seq, k, k + 1);
            } else if (u == QLatin1String("LIMIT") && afterOperand(seq, k) && k + 1 < seq.size() &&
                       startsOperand(seq[k + 1])) {
                // (LIMIT may be a name; followed by a value it is the engine's clause.)
                const bool sign = seq[k + 1].token.kind == Token::Op && k + 2 < seq.size();
                refuse(QStringLiteral("ORA-00933: SQL command not properly ended"), seq, k,
                       sign ? k + 3 : k + 2);
            } else if (u == QLatin1String("INDEXED") &&
                       ((k > 0 && isWord(seq[k - 1], "NOT")) ||
                        (k + 1 < seq.size() && isWord(seq[k + 1], "BY")))) {
                // The engine's NOT INDEXED and INDEXED BY after a table.
                const bool by = !(k > 0 && isWord(seq[k - 1], "NOT"));
                refuse(QStringLiteral("ORA-00933: SQL command not properly ended"), seq,
                       by ? k : k - 1, by ? std::min<int>(k + 3, seq.size()) : k + 1);
            } else if (u == QLatin1String("BY") && k > 0 &&
                       (isWord(seq[k - 1], "ORDER") || isWord(seq[k - 1], "SIBLINGS") ||
                        isWord(seq[k - 1], "PARTITION")) &&
                       (k + 1 >= seq.size() || isComma(seq[k + 1]) ||
                        seq[k + 1].token.kind == Token::Other ||
                        (!seq[k + 1].group && seq[k + 1].token.kind == Token::Word &&
                         conditionEnds().contains(seq[k + 1].token.text.toUpper())))) {
                refuse(QStringLiteral("ORA-00936: missing expression"), seq, k - 1, k + 1);
            } else if (u == QLatin1String("EXISTS") && !(k + 1 < seq.size() && seq[k + 1].group)) {
                refuse(QStringLiteral("ORA-00906: missing left parenthesis"), seq, k,
                       std::min<int>(k + 2, seq.size()));
            } else if (engineOperatorWords().contains(u) && afterOperand(seq, k)) {
                const bool last =
                    k + 1 >= seq.size() || isComma(seq[k + 1]) || isWord(seq[k + 1], "FROM");
                if (last && u != QLatin1String("COLLATE") && conditionStart(seq, k) < 0 &&
                    selectListAt(seq, k))
                    continue;  // an alias
                misplaced(seq, k, k + 1);
            } else if (u == QLatin1String("X") && k + 1 < seq.size() && !seq[k + 1].group &&
                       seq[k + 1].token.kind == Token::String && seq[k + 1].token.space.isEmpty()) {
                // The engine's blob literal X'..': to Oracle a name, then a text.
                misplaced(seq, k + 1, k + 2, k);
            }
        }
    }

    // Nodes [from, to) where Oracle wants no more of the expression before them: in a condition
    // before its operator, an operator; after a whole condition or a clause, the statement's
    // end; in a select list, FROM. Named from `shown` (from by default).
    void misplaced(const QList<Node>& seq, int from, int to, int shown = -1) {
        if (shown < 0) shown = from;
        int c = conditionStart(seq, from);
        // Parentheses that are neither a query nor a call's arguments, with no clause before
        // the word: a condition's (or an expression's) inside.
        if (c == -2) c = place_ == Place::Other ? 0 : -1;
        if (c >= 0 && !relationalIn(seq, c, from))
            refuse(QStringLiteral("ORA-00920: invalid relational operator"), seq, shown, to);
        else if (c < 0 && selectListAt(seq, from))
            refuse(QStringLiteral("ORA-00923: FROM keyword not found where expected"), seq, shown,
                   to);
        else
            refuse(QStringLiteral("ORA-00933: SQL command not properly ended"), seq, shown, to);
    }

    // Whether node k follows an operand, where a name would be an alias and an operator word
    // an operator; elsewhere a word is a name.
    static bool afterOperand(const QList<Node>& seq, int k) {
        if (k == 0) return false;
        const Node& p = seq[k - 1];
        if (p.group) return true;
        if (p.token.kind == Token::Number || p.token.kind == Token::String ||
            p.token.kind == Token::QuotedId || p.token.kind == Token::Bind)
            return true;
        return p.token.kind == Token::Word && !isKeyword(p.token.text) &&
               !reservedWords().contains(p.token.text.toUpper());
    }

    // Whether a node can start an operand: a value, a name, a sign.
    static bool startsOperand(const Node& n) {
        if (n.group) return true;
        switch (n.token.kind) {
            case Token::Number:
            case Token::String:
            case Token::QuotedId:
            case Token::Bind:
                return true;
            case Token::Op:
                return n.token.text == QLatin1String("-") || n.token.text == QLatin1String("+");
            case Token::Word:
                return !isKeyword(n.token.text) &&
                       !reservedWords().contains(n.token.text.toUpper());
            default:
                return false;
        }
    }

    // The start of the condition term that holds node k (after WHERE, HAVING, ON, WHEN, AND,
    // OR, NOT); -1 when k stands in no condition, -2 when nothing before it in its sequence
    // tells.
    static int conditionStart(const QList<Node>& seq, int k) {
        static const QSet<QString> starts = {"WHERE", "HAVING", "ON",   "WHEN", "AND",
                                             "OR",    "NOT",    "WITH", "BY"};
        for (int j = k - 1; j >= 0; --j) {
            const Node& n = seq[j];
            if (n.group || n.token.kind != Token::Word) continue;
            const QString u = n.token.text.toUpper();
            if (u == QLatin1String("BY") && !(j > 0 && (isWord(seq[j - 1], "CONNECT")))) return -1;
            if (u == QLatin1String("WITH") && !(j > 0 && isWord(seq[j - 1], "START"))) return -1;
            if (u == QLatin1String("ON")) {
                bool joined = false;
                for (int i = 0; i < j && !joined; ++i) joined = isWord(seq[i], "JOIN");
                if (!joined) return -1;
            }
            if (starts.contains(u)) return j + 1;
            if (u == QLatin1String("SELECT") || u == QLatin1String("FROM") ||
                u == QLatin1String("THEN") || u == QLatin1String("ELSE"))
                return -1;
        }
        return -2;  // the sequence's start
    }

    static bool selectListAt(const QList<Node>& seq, int k) {
        for (int j = k - 1; j >= 0; --j) {
            if (isWord(seq[j], "SELECT")) return true;
            if (!seq[j].group && seq[j].token.kind == Token::Word &&
                (isWord(seq[j], "FROM") || isWord(seq[j], "WHERE") || isWord(seq[j], "BY")))
                return false;
        }
        return false;
    }

    // Whether nodes [from, to) hold a relational operator outside any CASE ... END.
    bool relationalIn(const QList<Node>& seq, int from, int to) {
        static const QSet<QString> words = {
            "LIKE",        "LIKEC", "LIKE2",       "LIKE4",     "IN",
            "BETWEEN",     "IS",    "EXISTS",      "MEMBER",    "SUBMULTISET",
            "REGEXP_LIKE", "LNNVL", "JSON_EXISTS", "XMLEXISTS", "JSON_TEXTCONTAINS"};
        for (int k = from; k < to; ++k) {
            const Node& n = seq[k];
            if (n.group) continue;
            if (isWord(n, "CASE")) {
                const int end = caseEnd(seq, k);
                if (end < 0) return false;
                k = end;
            } else if (isRelationalOp(n) ||
                       (n.token.kind == Token::Word && words.contains(n.token.text.toUpper()))) {
                return true;
            }
        }
        return false;
    }

    // The first relational operator of nodes [from, to) that stands after an operand, outside
    // any CASE ... END and parentheses (=, <, LIKE, IN, BETWEEN, IS, ...); -1 for none.
    int conditionOperator(const QList<Node>& seq, int from, int to) {
        static const QSet<QString> words = {"LIKE", "LIKEC",  "LIKE2",  "LIKE4",      "IN",
                                            "BETWEEN", "IS", "MEMBER", "SUBMULTISET"};
        for (int k = from; k < to; ++k) {
            const Node& n = seq[k];
            if (n.group) continue;
            if (isWord(n, "CASE")) {
                const int end = caseEnd(seq, k);
                if (end < 0) return -1;
                k = end;
            } else if (isRelationalOp(n) ||
                       (n.token.kind == Token::Word && words.contains(n.token.text.toUpper()) &&
                        (afterOperand(seq, k) ||
                         (k > from && isWord(seq[k - 1], "NOT") && afterOperand(seq, k - 1))))) {
                // NOT IN, NOT LIKE, NOT BETWEEN: named from the NOT.
                return k > from && isWord(seq[k - 1], "NOT") ? k - 1 : k;
            }
        }
        return -1;
    }

    // The values of a list in parentheses: its commas outside any inner group, and one.
    static int listLength(const QList<Node>& items) {
        return int(std::count_if(items.cbegin(), items.cend(), isComma)) + 1;
    }

    // Calls: of a name none of Oracle's functions; of an aggregate of one argument with more.
    void calls(const QList<Node>& seq) {
        bool inFrom = false, selected = false;
        for (int k = 0; k + 1 < seq.size() && error_.isEmpty(); ++k) {
            const Node& n = seq[k];
            if (n.group) continue;
            trackFrom(n, inFrom);
            if (isWord(n, "SELECT")) selected = true;
            if (n.token.kind != Token::Word || !seq[k + 1].group) continue;
            const QString u = n.token.text.toUpper();
            if (notCalls().contains(u)) continue;
            const QList<Node>& args = seq[k + 1].children;
            if (args.size() == 1 && isOp(args[0], "+")) continue;  // an outer join's column
            if (k > 0 && !seq[k - 1].group && seq[k - 1].token.text == QLatin1String("."))
                continue;                                       // a package's or a schema's
            if (!selected && isWord(seq[0], "WITH")) continue;  // WITH q (a, b) AS (...)
            if (inFrom) continue;  // a table or a table function: the catalogue's to tell
            if (k > 0 && isWord(seq[k - 1], "AS")) continue;  // a type: CAST's, below
            if (!isOracleBuiltinFunction(u) && afterOperand(seq, k)) {
                misplaced(seq, k, k + 1);  // where Oracle reads an alias
                return;
            }
            if (!isOracleBuiltinFunction(u)) {
                error_ = QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(u);
                return;
            }
            if (oneArgumentAggregates().contains(u) &&
                ExprRewriter::selectItems(seq[k + 1].children, 0, int(seq[k + 1].children.size()))
                        .size() > 1)
                refuse(QStringLiteral("ORA-00909: invalid number of arguments"), seq, k, k + 2);
        }
    }

    void castType(const QList<Node>& args) {
        int as = -1;
        for (int k = 0; k < args.size(); ++k)
            if (isWord(args[k], "AS")) as = k;
        if (as < 0 || as + 1 >= args.size()) return;
        const Node& type = args[as + 1];
        if (type.group || !(type.token.kind == Token::Word || type.token.kind == Token::QuotedId) ||
            !castTypes().contains(type.token.text.toUpper()))
            refuse(QStringLiteral("ORA-00902: invalid datatype"), args, as + 1, as + 2);
    }

    // Each JOIN but a CROSS or NATURAL one has its ON or USING after the table it joins, and
    // those two have none. A query in the FROM that names the tables before it (LATERAL, CROSS
    // APPLY, OUTER APPLY) is Oracle's, but the engine has no such query: refused by name.
    void joins(const QList<Node>& seq) {
        for (int k = 0; k < seq.size() && error_.isEmpty(); ++k) {
            if (isWord(seq[k], "APPLY") && k > 0 &&
                (isWord(seq[k - 1], "CROSS") || isWord(seq[k - 1], "OUTER"))) {
                untaken(seq[k - 1].token.text.toUpper() + QStringLiteral(" APPLY"));
                return;
            }
            if (isWord(seq[k], "LATERAL") && k + 1 < seq.size() && seq[k + 1].group) {
                untaken(QStringLiteral("LATERAL"));
                return;
            }
            if (!isWord(seq[k], "JOIN")) continue;
            int b = k - 1;
            while (b >= 0 &&
                   (isWord(seq[b], "LEFT") || isWord(seq[b], "RIGHT") || isWord(seq[b], "FULL") ||
                    isWord(seq[b], "OUTER") || isWord(seq[b], "INNER")))
                --b;
            const bool conditioned =
                !(b >= 0 && (isWord(seq[b], "CROSS") || isWord(seq[b], "NATURAL")));
            int at = k + 1;
            if (at < seq.size() && isWord(seq[at], "LATERAL")) ++at;
            if (at < seq.size() && seq[at].group) {
                ++at;
            } else if (at < seq.size()) {
                ++at;
                while (at + 1 < seq.size() && !seq[at].group &&
                       (seq[at].token.text == QLatin1String(".") ||
                        seq[at].token.text == QLatin1String("@")))
                    at += 2;
            }
            if (at < seq.size() && isWord(seq[at], "AS")) ++at;
            if (at < seq.size() && !seq[at].group &&
                (seq[at].token.kind == Token::QuotedId ||
                 (seq[at].token.kind == Token::Word && !isKeyword(seq[at].token.text))))
                ++at;
            const bool condition =
                at < seq.size() && (isWord(seq[at], "ON") || isWord(seq[at], "USING"));
            if (!conditioned) {
                if (condition)
                    refuse(QStringLiteral("ORA-00933: SQL command not properly ended"), seq, at,
                           at + 1);
                continue;
            }
            if (condition || (at < seq.size() && isWord(seq[at], "PARTITION"))) continue;
            refuse(QStringLiteral("ORA-00905: missing keyword"), seq, k,
                   std::min<int>(at, seq.size()));
        }
    }

    void untaken(const QString& form) {
        if (error_.isEmpty()) error_ = QStringLiteral("Oracle's %1 is not taken here.").arg(form);
    }

    // Each condition (after WHERE, HAVING, ON, START WITH, CONNECT BY, a searched CASE's WHEN)
    // compares: a term of AND and OR without a relational operator is Oracle's error.
    void conditions(const QList<Node>& seq) {
        bool joined = false;  // ON is a join's only after JOIN (not ON OVERFLOW, ON ERROR)
        for (int k = 0; k < seq.size() && error_.isEmpty(); ++k) {
            const Node& n = seq[k];
            if (n.group || n.token.kind != Token::Word) continue;
            int from = -1;
            if (isWord(n, "JOIN")) joined = true;
            if (isWord(n, "WHERE") || isWord(n, "HAVING") || (isWord(n, "ON") && joined))
                from = k + 1;
            else if (isWord(n, "WITH") && k > 0 && isWord(seq[k - 1], "START"))
                from = k + 1;
            else if (isWord(n, "BY") && k > 0 && isWord(seq[k - 1], "CONNECT"))
                from = k + 1 < seq.size() && isWord(seq[k + 1], "NOCYCLE") ? k + 2 : k + 1;
            else if (isWord(n, "CASE") && k + 1 < seq.size() && isWord(seq[k + 1], "WHEN"))
                searchedCase(seq, k);
            if (from < 0) continue;
            int to = from;
            while (to < seq.size()) {
                const Node& t = seq[to];
                if (isWord(t, "CASE")) {
                    const int end = caseEnd(seq, to);
                    to = end < 0 ? int(seq.size()) : end + 1;
                    continue;
                }
                if (!t.group && (isComma(t) || (t.token.kind == Token::Word &&
                                                conditionEnds().contains(t.token.text.toUpper()))))
                    break;
                ++to;
            }
            condition(seq, from, to);
        }
    }

    // CASE WHEN c THEN ... [WHEN c THEN ...]: each c, nested CASEs passed over.
    void searchedCase(const QList<Node>& seq, int at) {
        int when = -1;
        for (int k = at + 1; k < seq.size() && error_.isEmpty(); ++k) {
            if (isWord(seq[k], "CASE")) {
                // Read where it stands, as a CASE of its own.
                const int end = caseEnd(seq, k);
                if (end < 0) return;
                k = end;
                continue;
            }
            if (isWord(seq[k], "END")) return;
            if (isWord(seq[k], "WHEN")) when = k + 1;
            if (isWord(seq[k], "THEN") && when >= 0) {
                condition(seq, when, k);
                when = -1;
            }
        }
    }

    // The terms of AND and OR in nodes [from, to) (a BETWEEN's AND is its own); a term in
    // parentheses is read as a condition of its own, on a stack of its own.
    void condition(const QList<Node>& seq, int from, int to) {
        std::vector<std::tuple<const QList<Node>*, int, int>> open{{&seq, from, to}};
        while (!open.empty() && error_.isEmpty()) {
            const auto [list, b, e] = open.back();
            open.pop_back();
            int start = b;
            bool between = false;
            for (int k = b; k <= e && error_.isEmpty(); ++k) {
                if (k < e) {
                    const Node& n = (*list)[k];
                    if (isWord(n, "CASE")) {
                        const int end = caseEnd(*list, k);
                        k = end < 0 || end >= e ? e - 1 : end;
                        continue;
                    }
                    if (isWord(n, "BETWEEN")) between = true;
                    const bool joint = isWord(n, "OR") || (isWord(n, "AND") && !between);
                    if (isWord(n, "AND") && between) between = false;
                    if (!joint) continue;
                }
                int from = start;
                start = k + 1;
                while (from < k && isWord((*list)[from], "NOT")) ++from;
                if (from >= k || endsWithoutOperand(*list, from, k)) {
                    // Nothing to compare (named by the word before it), or an operator with
                    // nothing after it.
                    refuse(QStringLiteral("ORA-00936: missing expression"), *list,
                           from >= k ? std::max(from - 1, 0) : from, k);
                    continue;
                }
                const Node& first = (*list)[from];
                if (k - from == 1 && first.group && !isQuery(first)) {
                    open.push_back({&first.children, 0, int(first.children.size())});
                    continue;
                }
                term(*list, from, k);
            }
        }
    }

    // Whether nodes [from, to) end with an operator or PRIOR that wants an operand after it.
    static bool endsWithoutOperand(const QList<Node>& seq, int from, int to) {
        if (to <= from) return false;
        const Node& last = seq[to - 1];
        if (last.group) return false;
        if (last.token.kind == Token::Op) return last.token.text != QLatin1String(";");
        return isWord(last, "PRIOR") || isWord(last, "NOT");
    }

    void term(const QList<Node>& seq, int from, int to) {
        if (relationalIn(seq, from, to)) return;
        for (int k = from; k < to; ++k)
            if (!seq[k].group && seq[k].token.kind == Token::Word &&
                engineOperatorWords().contains(seq[k].token.text.toUpper()))
                return;  // refused by name where it stands
        refuse(QStringLiteral("ORA-00920: invalid relational operator"), seq, from, to);
    }

    // A reserved word is no alias: Oracle looks for FROM there.
    void aliases(const QList<Node>& seq) {
        if (seq.isEmpty() || !isWord(seq[0], "SELECT")) return;
        int listStart = 1;
        while (listStart < seq.size() &&
               (isWord(seq[listStart], "DISTINCT") || isWord(seq[listStart], "ALL") ||
                isWord(seq[listStart], "UNIQUE")))
            ++listStart;
        int listEnd = listStart;
        while (listEnd < seq.size() && !isWord(seq[listEnd], "FROM")) ++listEnd;
        for (const auto& item : ExprRewriter::selectItems(seq, listStart, listEnd)) {
            if (item.from >= item.to) {  // named by what follows: a comma, FROM
                const int at = std::min<int>(item.to, seq.size() - 1);
                refuse(QStringLiteral("ORA-00936: missing expression"), seq, at, at + 1);
                return;
            }
            // A condition is no value: Oracle reads its operator where FROM should stand.
            if (const int op = conditionOperator(seq, item.from, item.to); op >= 0) {
                refuse(QStringLiteral("ORA-00923: FROM keyword not found where expected"), seq,
                       op, op + 1);
                return;
            }
            if (item.alias < 0) continue;
            const Token& t = seq[item.alias].token;
            if (t.kind == Token::Word && reservedWords().contains(t.text.toUpper())) {
                refuse(QStringLiteral("ORA-00923: FROM keyword not found where expected"), seq,
                       item.alias, item.alias + 1);
                return;
            }
        }
    }
};

}  // namespace

void gateOracleLanguage(QList<Node>& tree, const QString& sql, QString& error) {
    // Only a query is the operator's: what else reaches a typed connection is the program's.
    int first = 0;
    const QList<Node>* seq = &tree;
    while (first < seq->size() && (*seq)[first].group && !(*seq)[first].children.isEmpty())
        seq = &(*seq)[first].children;
    if (seq->isEmpty() || !(isWord((*seq)[0], "SELECT") || isWord((*seq)[0], "WITH"))) return;
    Gate(sql, error).run(tree);
}

}  // namespace tv::oracle_sql
