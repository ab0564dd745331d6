#pragma once

// The statement as the dialect's stages share it: its tokens, the tree of its parenthesized
// groups and the helpers that walk and build that tree, the tables it names, and the work of one
// translation. A statement is translated in time linear in its length (a chain of operators is
// built once, not again for each operand) and on a stack of its own, never deep on the
// machine's. It may nest kTranslationNestingLimit levels deep (parentheses, sub-queries,
// function arguments and CASE expressions inside one another count alike); a deeper one is
// refused with an error that says so.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "oracle_dialect.h"

namespace tv {

struct TranslationCheck::Standing {
    QString sql;
    int (*check)(void*);
    void* arg;
    bool asking = false;  // inside check(): what it lets run is not this translation
};

}  // namespace tv

namespace tv::oracle_sql {

const QRegularExpression::PatternOption CI = QRegularExpression::CaseInsensitiveOption;

// --- the work of one translation ---------------------------------------------------------------

extern const QString kTranslationStopped;

QString nestingRefused();

// The work of one translation, counted in characters, tokens and nodes looked at: every
// kCheckEvery of them the check standing for its text is asked.
class TranslationWork {
  public:
    explicit TranslationWork(const QString& sql);
    bool stopped() const { return stopped_; }
    // False once the check has said to stop.
    bool add(qint64 units = 1) {
        if (stopped_) return false;
        done_ += units;
        if (done_ < nextCheck_ || !standing_) return true;
        nextCheck_ = done_ + kCheckEvery;
        standing_->asking = true;
        struct Asking {
            bool& asking;
            ~Asking() { asking = false; }
        } asking{standing_->asking};
        stopped_ = standing_->check(standing_->arg) != 0;
        return !stopped_;
    }

    // While one stands, the stages count their work against `work` (translationGoesOn).
    class Counting {
      public:
        explicit Counting(TranslationWork& work);
        ~Counting();
        Counting(const Counting&) = delete;
        Counting& operator=(const Counting&) = delete;

      private:
        TranslationWork* outer_;
    };

  private:
    static constexpr qint64 kCheckEvery = 1024;
    TranslationCheck::Standing* standing_ = nullptr;
    qint64 done_ = 0;
    qint64 nextCheck_ = kCheckEvery;
    bool stopped_ = false;
};

// Counts `units` of work against the translation under way on this thread (none: nothing is
// counted); false once it is to stop, and then the stage ends where it is.
bool translationGoesOn(qint64 units = 1);

// --- tokens and the tree of groups --------------------------------------------------------------

struct Token {
    enum Kind { Word, Number, String, QuotedId, Bind, Op, Open, Close, Comma, Other };
    Kind kind = Other;
    QString text;
    QString space;  // the whitespace before the token, kept so unchanged text stays as written
    // Where the token stands in the statement as typed, [at, end); -1 for one a stage wrote.
    // What the operator is shown of an expression is read from there (typedText).
    int at = -1, end = -1;
};

std::optional<QList<Token>> tokenize(const QString& sql, QString& error, TranslationWork& work);

struct Node {
    Token token;  // for a group: the opening parenthesis
    bool group = false;
    QList<Node> children;  // a group's content
    Token close;           // a group's closing parenthesis (empty text when missing)
};

// The tokens as a tree of parenthesized groups; a group not closed ends with the statement, and a
// closing parenthesis without an opening one is a token of its own. Built with a stack of its
// own, so that a statement nested past the limit is refused without going deep on the machine's.
std::optional<QList<Node>> buildTree(const QList<Token>& tokens, QString& error,
                                     TranslationWork& work);

// The text of nodes [from, to) of `seq`, each group's content trimmed inside its parentheses.
QString nodesText(const QList<Node>& seq, int from, int to);

// The text the operator typed for nodes [from, to) of a sequence: `sql`, the statement as typed,
// from the first of their tokens that has a place in it to the end of the last; empty when none
// has (all written by a stage).
QString typedText(const QString& sql, const Node* nodes, int from, int to);

inline bool isWord(const Node& n, const char* word) {
    return !n.group && n.token.kind == Token::Word &&
           n.token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

inline bool isComma(const Node& n) {
    return !n.group && n.token.kind == Token::Comma;
}

// How tightly an operator of arithmetic or concatenation binds: + - || 1, * / 2; 0 for any
// other node (a comparison, a keyword, a comma).
inline int operatorRank(const Node& n) {
    if (n.group || n.token.kind != Token::Op) return 0;
    const QString& t = n.token.text;
    if (t == QLatin1String("+") || t == QLatin1String("-") || t == QLatin1String("||")) return 1;
    if (t == QLatin1String("*") || t == QLatin1String("/")) return 2;
    return 0;
}

// Calls `visit` on every sequence of the tree (the statement, each group's content), a sequence
// before the groups it holds, from a stack of its own; a false answer ends the walk, and so does
// the translation's stop (each sequence counts as its nodes' work).
template <typename Visit>
void eachSequence(QList<Node>& tree, Visit visit) {
    std::vector<QList<Node>*> open{&tree};
    while (!open.empty()) {
        QList<Node>* seq = open.back();
        open.pop_back();
        if (!translationGoesOn(seq->size() + 1) || !visit(*seq)) return;
        for (Node& n : *seq)
            if (n.group) open.push_back(&n.children);
    }
}

inline Node wordNode(const QString& text, const QString& space = QStringLiteral(" ")) {
    return Node{Token{Token::Word, text, space}, false, {}, {}};
}

inline Node stringNode(const QString& text) {
    return Node{Token{Token::String, '\'' + text + '\'', QStringLiteral(" ")}, false, {}, {}};
}

inline Node commaNode() {
    return Node{Token{Token::Comma, QStringLiteral(","), {}}, false, {}, {}};
}

inline Node numberNode(const QString& text, const QString& space = QStringLiteral(" ")) {
    return Node{Token{Token::Number, text, space}, false, {}, {}};
}

// A quoted literal's text, its quotes doubled inside read as one.
QString unquoted(const Token& t);

// `name` as a quoted identifier: "name", each double quote in it doubled.
inline QString quotedIdentifier(QString name) {
    return '"' + name.replace('"', QLatin1String("\"\"")) + '"';
}

// Words that are clauses, operators or punctuation of SQL: never an operand.
bool isKeyword(const QString& word);

// The tables a statement names (after FROM, JOIN, UPDATE, INTO and in FROM lists), with their
// aliases, so a column operand can be typed from the catalogue.
struct TableRef {
    QString table;
    QString alias;
};

// Every group's, from a stack of its own (the order of the tables does not matter).
void collectTables(const QList<Node>& tree, QList<TableRef>& out);
// Those a sequence names itself, not those of the groups it holds.
void collectOwnTables(const QList<Node>& seq, QList<TableRef>& out);

}  // namespace tv::oracle_sql
