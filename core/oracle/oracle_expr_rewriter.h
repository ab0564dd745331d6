#pragma once

// The expression rewriter: it writes a statement's token tree out again as SQLite's text, giving
// every expression a type and every operator, comparison and clause Oracle's rule for those
// types, and it runs Oracle's checks of a typed query first. One class, its parts by stage:
//   oracle_expressions.cpp  the statement written out, sequence by sequence
//   oracle_types.cpp        the type of a column operand, the conversions at comparisons
//   oracle_operators.cpp    operands and the chains of operators between them
//   oracle_checks.cpp       GROUP BY, invalid identifiers, compound branches
//   oracle_coerce.cpp       the conversions where a call's arguments or a CASE's values meet
//   oracle_rewrite_windows.cpp  a RANGE frame's offsets over a date key

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <climits>
#include <optional>
#include <vector>

#include "oracle_dialect.h"
#include "oracle_statement.h"
#include "oracle_types.h"

namespace tv::oracle_sql {

// A run of sibling nodes, read in place: a CASE's body is a part of its sequence, not a copy.
class Nodes {
  public:
    Nodes(const QList<Node>& list) : data_(list.constData()), size_(int(list.size())) {}
    int size() const { return size_; }
    const Node& operator[](int i) const { return data_[i]; }
    Nodes mid(int from, int count) const { return Nodes(data_ + from, count); }
    const Node* data() const { return data_; }

  private:
    Nodes(const Node* data, int size) : data_(data), size_(size) {}
    const Node* data_;
    int size_;
};

class ExprRewriter {
  public:
    QString error;
    QList<TableRef> tables;
    const Catalogue* catalogue = nullptr;
    TranslationWork* work = nullptr;
    bool decimal = false;  // Arithmetic::Decimal
    // The statement as the operator typed it: what a message quotes of an expression is read
    // from there, never from the text written for the engine.
    const QString* typedSql = nullptr;

    // The statement as text, every expression rewritten; empty, with `error` set, when it is
    // refused.
    QString emitStatement(const QList<Node>& tree);
    // Oracle's checks of every query of the statement (a typed query's only).
    void checkQueries(const QList<Node>& tree);

    // The items of a select list in nodes [from, to): each item's nodes without its alias, and
    // the alias's node (-1 for none).
    struct SelectItem {
        int from, to, alias;
    };
    static QList<SelectItem> selectItems(const QList<Node>& seq, int from, int to);

    // The column types of the query emitStatement wrote last, in their order, as a table
    // would declare them (CHAR(3), VARCHAR2, NUMBER, DATE; "" where not known); empty where a *
    // stands among them, whose columns are not counted here.
    QStringList listedDeclarations() const;

    // `message` with each expression it quotes as written for the engine (TV_TIMES(A, B),
    // DATE('2024-01-01')) given as the operator typed it (A * B, DATE '2024-01-01').
    QString inTypedWords(QString message) const;

  private:
    // An item of a query's select list: the name it gives its column (its alias, or the
    // column it is), its text, and whether it is a worked-out number, which may hold more
    // digits than a double and so is ordered by its key.
    struct Listed {
        QString name;
        QString text;
        bool number = false;
        bool star = false;  // * or t.*: the columns of a table, however many
        Type type = Type::Unknown;
        int chars = 0;   // a CHAR column's length (charsOf)
        int stamp = -1;  // a TIMESTAMP's digits of a second; -1 for any other value
    };
    // A select list's item that is one expression: where it stands in the text written (its
    // heading after it), and a TIMESTAMP's digits of a second (-1 for any other value).
    struct ListedAt {
        int start = -1, end = -1;
        int stamp = -1;
    };
    // A sequence nested in the statement, written: its text, the types of its items and the
    // first error met in it, which becomes the statement's where the sequence stands.
    struct Emitted {
        QString text;
        QList<Type> types;
        QString error;
        QStringList items;    // each comma-separated item's text
        QList<Type> results;  // a CASE body's: the types of its THEN and ELSE results
        QList<Listed> columns;  // a query's select list (a compound's named by its first)
        QList<Listed> starred;  // the columns its * takes from the queries of its FROM
        QList<int> chars;       // each item's CHAR length (charsOf), as `types`
        QList<bool> stamps;     // whether each item is a TIMESTAMP, as `types`
        // The sequence is one call and nothing else (Expr::call), and its concatenation's
        // operands (Expr::concatOperands).
        bool call = false;
        QStringList concatOperands;
        // A CASE body's WHEN, THEN and ELSE, each by its first letter and its place in `text`.
        QList<std::pair<QChar, int>> caseWords;
        // The scope the sequence was written in, and the least scope a name in it names
        // (lowestRef_): less than its own, the sequence is correlated.
        int scopeAt = 0;
        int lowest = INT_MAX;
    };
    // By the group, or by the CASE whose body it is; taken when used.
    QHash<const Node*, Emitted> emitted_;
    // Each CASE's END (null when it has none), and each END's CASE.
    QHash<const Node*, const Node*> caseEnds_;
    QHash<const Node*, const Node*> caseStarts_;
    // Where each CASE's body begins (the node after CASE).
    QSet<const Node*> caseBodies_;
    bool stopped_ = false;
    // Whether a sub-query about to be read stands where one value is taken (not after FROM, IN,
    // EXISTS, a set operator...): there two rows are Oracle's error.
    bool scalarPlace_ = false;
    // Whether it stands as a table of a FROM (after FROM, JOIN or a FROM's comma), or as the
    // rows of IN or EXISTS.
    bool tablePlace_ = false;
    bool rowsPlace_ = false;
    // Whether a name about to be read is a column (not a FROM's table or alias, nor a WITH's
    // name).
    bool namingColumns_ = false;
    // A typed query's sub-queries that name nothing of the queries around them, written once
    // each as a WITH query at the statement's head (so that the text the engine reads nests no
    // deeper for them), in order, each with its name and its text: "TV_Q1 AS (...)".
    bool hoisting_ = false;
    QString hoistedPrefix_;
    QStringList hoisted_;
    // The WITH queries of the statement's own WITH, which a query at its head may name; the
    // scope of the query whose WITH holds each of the others.
    QSet<QString> headWith_;
    QHash<QString, int> withScope_;
    // The least scope a name written in the sequence being written names (its own or one
    // nested in it): a sub-query whose names all stand in its own FROMs or deeper is
    // uncorrelated. -1 for a name not known to stand anywhere.
    int lowestRef_ = INT_MAX;
    // The sequence last written is one call (Emitted::call), and its concatenation's operands.
    bool singleCall_ = false;
    QStringList singleConcat_;
    // The names a select list gives, while an ORDER BY term (which may name them) is read.
    const QList<Listed>* orderNames_ = nullptr;
    QHash<QString, QHash<QString, QString>> columnsOf;  // table -> column -> declared type
    // The tables a qualifier may name (by alias, name or qualified name), as indexes into
    // `tables`; made on the first column typed.
    std::optional<QHash<QString, QList<int>>> tablesNamed_;
    // The select list of the query last written.
    QList<Listed> listed_;
    // The columns the last query's * took from the queries of its FROM, by name.
    QList<Listed> starred_;
    // Whether a sequence reads columns of its FROM's tables without naming them (a * of its
    // select list, a NATURAL join, USING), by the sequence.
    QHash<const Node*, bool> unnamedReads_;
    // A [qualifier.]column's CHAR length (charLength).
    QHash<QString, int> paddedBy_;
    // What a column operand names, found in the FROM of its own query or of one around it:
    // its type, its CHAR length as a table declares it (charLength), and the query's column
    // where a query in a FROM gives it.
    struct Resolved {
        Type type = Type::Unknown;
        int chars = 0;
        const Listed* derived = nullptr;
        int stamp = -1;  // a TIMESTAMP's digits of a second (Listed::stamp)
    };
    // Column -> what the tables of the statement declare it, by qualifier ("" for a column
    // without one).
    QHash<QString, QHash<QString, Resolved>> typesBy_;
    // The columns that the queries in a FROM (a sub-query, a WITH's query) give the query
    // around them, by the alias they are known by and by name, and the tables that FROM names
    // itself; one scope per sequence being written, innermost last, so that a correlated name
    // finds an outer query's.
    struct Scope {
        QHash<QString, QList<Listed>> byAlias;
        QHash<QString, Listed> byColumn;
        QList<TableRef> tables;
        // [qualifier.]column -> what it names here, nullopt where this FROM has no such column.
        QHash<QString, std::optional<Resolved>> resolved;
        // [qualifier.]column -> what it names from this FROM outward, so that a name is looked
        // for once through the queries around, not again from each query nested in them.
        QHash<QString, std::optional<Resolved>> outward;
        // [qualifier.]column -> the scope it stands in from this FROM outward (referredScope).
        QHash<QString, int> referred;
        // The least scope whose WITH holds a query this FROM names, where the statement's
        // head does not hold it.
        int withRef = INT_MAX;
        // The tables this FROM names with their schema that a query of their own reads
        // (readTableInstants), by schema.table.
        QSet<QString> readAsInstants;
    };
    std::vector<Scope> scopes_;
    // The WITH query whose own sequence is being written (emitApart), else empty.
    QString writingWith_;
    // The statement's WITH queries written so far, their columns.
    QHash<QString, QList<Listed>> withQueries_;
    // The groups of several values read as operands (a row value, each row of an IN list),
    // what they hold: IN compares them pair by pair.
    QHash<const Node*, Emitted> rowValues_;
    // The contents of groups that hold column names, not values (USING (a, b)).
    QSet<const Node*> namesOnly_;
    // The contents of analytic functions' windows (OVER (...)).
    QSet<const Node*> windows_;

    // The last expression and the comparison after it, for Oracle's comparison of a date
    // with a text: the text is read as a date.
    struct Pending {
        bool open = false;
        int bodyStart = 0, end = 0;
        Type type = Type::Unknown;
        bool comparison = false;
        Expr expr;
        bool assignment = false;  // the column an UPDATE's SET gives a value
        bool negated = false;     // NOT before BETWEEN, IN or LIKE
        const Node* node = nullptr;  // the one node it was written from, where it is one
    };
    // A BETWEEN under way: its left operand and its bounds, by the stage reached (1: the
    // lower bound is next, 2: AND, 3: the upper bound).
    struct Between {
        int stage = 0;
        int leftStart = 0, leftEnd = 0;
        Type left = Type::Unknown;
        bool computed = false, negated = false;
        QString lower;
        bool padded = false;  // a CHAR column, compared blank-padded with text literals
        // A TIMESTAMP among the operand and the bound so far; where the lower bound stands.
        bool stamped = false;
        int lowerStart = 0, lowerEnd = 0;
        Type lowerType = Type::Unknown;
    };

    // --- oracle_checks.cpp's own
    // A grouped expression: its nodes' keys, and the loosest operator between them (3: none).
    struct Grouped {
        QStringList keys;
        int loosest = 3;
    };
    // Sub-queries in a FROM are followed this many levels down for their columns.
    static constexpr int kColumnDepth = 8;
    // The names the select lists of the statement give their columns.
    QSet<QString> listedNames_;
    // The queries a WITH names, their columns by name (nullopt where they are not known).
    QHash<QString, std::optional<QSet<QString>>> withColumns_;

    // --- oracle_operators.cpp's own
    // An expression so far in a chain of operators, left to right. Its text is what opens
    // before `text` (innermost first), then `text`: an operand wraps it by adding an opening
    // and appending its own part, so the whole chain is written once, not once per operand.
    struct Chain {
        Expr value;  // lead, type and, until an operator joins it, the first operand whole
        QStringList opens;
        QString text;
        bool concatOpen = false;  // a TV_CONCAT whose closing parenthesis is still to come
        // That TV_CONCAT's operands after its first (which `text` holds): written when it
        // closes, those past what one call takes gathered in calls of their own.
        QStringList concatArgs;
        bool joined = false;
        // The first operand and each operator (+ - * /) with its right operand, while every
        // one is a call of TV_PLUS, TV_MINUS, TV_TIMES or TV_DIV in decimal: a long chain of
        // them is written as one TV_CHAIN (oracle_fn_chain.cpp), not one nested call each.
        QString first;
        QList<std::pair<QChar, QString>> steps;
        bool foldable = true;
        // An operator written in the engine's own form (a + b in binary arithmetic): the chain
        // is then no one call.
        bool appended = false;
        // Only || so far, and the first operand as the TV_CONCAT takes it.
        bool pureConcat = true;
        QString concatFirst;

        void closeConcat() {
            if (concatOpen) text += concatTail();
            concatOpen = false;
            concatArgs.clear();
        }
        QString concatTail() const;
        QString folded() const;
        QString body() const {
            QString out;
            for (auto it = opens.crbegin(); it != opens.crend(); ++it) out += *it;
            out += text;
            if (concatOpen) out += concatTail();
            return out;
        }
        Expr finish() {
            if (!joined) return std::move(value);
            Expr e;
            e.lead = value.lead;
            e.type = value.type;
            e.timestamp = value.timestamp;
            e.stampDigits = value.stampDigits;
            e.body = foldable && steps.size() >= kChainFoldedFrom ? folded() : body();
            e.computed = true;
            e.call = !appended;
            if (pureConcat && concatOpen) e.concatOperands = QStringList{concatFirst} + concatArgs;
            return e;
        }
    };

    // The operators in a chain from which it is written as one TV_CHAIN.
    static constexpr int kChainFoldedFrom = 16;

    // The expressions written so far whose text differs from the operator's: each as written
    // and the nodes it was written from, for inTypedWords.
    struct WrittenFrom {
        QString body;
        const Node* nodes;
        int from, to;
    };
    std::vector<WrittenFrom> writtenFrom_;
    void noteWritten(Nodes seq, int from, int to, const QString& body);
    // Nodes [from, to) as the operator typed them (as the tree holds them where no place is
    // known).
    QString typedNodes(const QList<Node>& seq, int from, int to) const;

    // --- oracle_expressions.cpp ---------------------------------------------------------------
    static QString nameOf(const Token& t);
    // A query of the FROM, by the index of its group or the WITH query it names, and its alias.
    struct Source {
        int at;
        QString withName;
        QString alias;
    };
    QList<Source> fromSources(Nodes seq) const;
    Scope scopeOf(const QList<Node>& seq);
    const Listed* derivedColumn(const QStringList& name) const;
    int referredScope(const QStringList& name);
    void noteReference(const QStringList& name);
    QString hoisted(const Emitted& inner, bool oneRow);
    QString withHoisted(QString statement) const;
    std::optional<Resolved> resolveColumn(const QStringList& name);
    std::optional<Resolved> resolveIn(Scope& scope, const QString& qualifier,
                                      const QString& column);
    Emitted emitApart(Nodes seq);
    void emitCaseBodies(const QList<Node>& seq);
    Emitted takeEmitted(const Node& node);
    void pairCases(const QList<Node>& seq);
    QString emitSequence(Nodes seq, QList<Type>* types = nullptr, QStringList* items = nullptr,
                         QList<Type>* results = nullptr, QList<int>* chars = nullptr,
                         QList<bool>* stamps = nullptr,
                         QList<std::pair<QChar, int>>* caseWords = nullptr);
    template <typename Term>
    void orderCompoundByValue(QString& out, int orderAt, const QList<Term>& terms,
                              const QList<Listed>& listed,
                              const QList<QList<Type>>& branches) const;
    template <typename Term>
    QList<int> stampedColumns(QString& out, const QList<QList<Type>>& branches,
                              const QList<QList<ListedAt>>& selected, int& orderAt,
                              QList<Term>& terms);
    static void setOperationColumns(const QList<QList<Type>>& branches,
                                    const QList<QList<int>>& branchChars, QList<Type>& types,
                                    QList<int>& chars);
    static const QSet<QString>& notScalarAfter();
    bool ticked();
    static QString apart(const QString& out, const QString& lead);
    QString emitNode(const Node& node);

    // --- oracle_types.cpp ---------------------------------------------------------------------
    static QString unpadded(const QString& quoted);
    static QString withoutPadding(const QString& body, const Expr& e);
    static QString instantKey(const QString& body, Type type);
    bool padded(const Expr& e);
    int charsOf(const Expr& e);
    const Listed* derivedOf(const Expr& e);
    int charLength(const Expr& e);
    void readPadded(Expr& e, Nodes seq);
    void readInstant(Expr& e, Nodes seq);
    void readTableInstants(Expr& e, Nodes seq, int& i);
    bool readsUnnamedColumns(Nodes seq);
    bool declaresInstants(const QString& table);
    void nameWithoutSchema(Expr& e);
    void checkJoinedInstants(const QList<Node>& seq, const QList<QHash<QString, int>>& sources);
    static void readAs(Expr& e, const QString& body);
    Resolved columnRead(const Expr& e);
    void keepHeader(Expr& e);
    void emitBound(QString& out, Between& b, Expr& e);
    bool emitInList(QString& out, Pending& left, const Node& in, const Node& list);
    bool emitRowIn(QString& out, Pending& left, const Emitted& row, const Node& in,
                   const Node& list);
    bool decimalComparison(const Expr& l, Type lt, const Expr& r, Type rt) const;
    const QHash<QString, QString>& columnsOfTable(const QString& table);
    Type typed(const Expr& e);
    Resolved declaredColumn(const Expr& e);
    QHash<QString, Resolved> columnTypesFor(const QString& qualifier);

    // --- oracle_operators.cpp -----------------------------------------------------------------
    static int precedence(const Node& node);
    void refuse(const QString& what, const QString& l, const Expr& r, const QString& op);
    std::optional<Expr> parseExpression(Nodes seq, int& i) { return parseChain(seq, i, 1); }
    std::optional<Expr> parseChain(Nodes seq, int& i, int prec);
    void combine(Chain& l, const Token& opToken, Expr r);
    void addMonths(Chain& l, const Token& opToken, const Expr& r);
    std::optional<Expr> parseOperand(Nodes seq, int& i);
    void decimalLiteral(Expr& e);
    static bool computedText(const QString& item);
    static QString negatedNumberText(const QString& quoted);
    std::optional<Expr> parseCase(Nodes seq, int& i);
    static QString lastNested(const Emitted& body);
    static bool conditionalText(const QString& written);
    static bool oneRow(const QList<Node>& query);

    // --- oracle_coerce.cpp ---------------------------------------------------------------------
    void inconsistent(Type expected, Type got, const QString& written);
    bool checkComparable(Type left, Type right, const QString& written);
    void checkOneFamily(const QList<Type>& types, const QString& written);
    void coerceCall(const QString& upper, const Emitted& inner, Expr& e);
    void nullifCompared(const Emitted& inner, Expr& e);
    void checkNumberArguments(const QString& upper, const Emitted& inner, const Expr& e);
    // `arguments`: the call's, as written.
    static void joinCoalesced(Expr& e, const QStringList& arguments);
    static QString joinedElse(const QString& written);
    Type writtenType(Nodes seg);
    void checkSimpleCase(Nodes body, const QString& written);

    // --- oracle_rewrite_windows.cpp -------------------------------------------------------------
    bool emitDateRange(Nodes seq, int& i, QString& out, int keyStart, int keyEnd);

    // --- oracle_checks.cpp --------------------------------------------------------------------
    void checkBranches(const QList<QList<Type>>& branches);
    static Grouped groupedExpression(const QList<Node>& seq, int from, int to);
    static QList<Grouped> groupedExpressions(const QList<Node>& seq, int from, int to);
    static QString ungroupedColumn(const QList<Node>& seq, int from, int to,
                                   const QList<Grouped>& grouped, const QSet<QString>& names);
    static QList<std::pair<int, int>> orderByTerms(const QList<Node>& seq, int from, int to);
    void checkBranchesAfter(const QList<Node>& seq, int at);
    void checkUsingQualifiers(const QList<Node>& seq, int fromAt, int fromEnd, int branchEnd);
    static bool isSubquery(const Node& group);
    static bool severalArguments(const Node& call);
    static bool aggregateCall(const QString& upperName, const Node& args);
    static bool hasAggregate(const QList<Node>& seq, int from, int to);
    std::optional<QSet<QString>> sourceColumns(const QList<Node>& seq, int from, int to,
                                               int depth);
    std::optional<QSet<QString>> queryColumns(const QList<Node>& seq, int depth,
                                              bool aliasesOnly = false);
    void checkNames(const QList<Node>& seq, int end, int fromAt, int fromEnd,
                    const QSet<int>& aliasAt, const QSet<QString>& known);
    void checkWith(const QList<Node>& seq);
    void checkQuery(const QList<Node>& seq);
};

}  // namespace tv::oracle_sql
