// Oracle's operators, rewritten as their chains are read, left to right (a chain of operators
// is written once, not again for each operand):
//   a / b                                -> TV_DIV(a, b): the exact quotient
//   a + b, a - b                         -> kept when both are known numbers; otherwise
//                                           TV_PLUS/TV_MINUS, which decide by the values (date
//                                           arithmetic). A form known to be meaningless (the sum
//                                           of two dates, a date in a product or quotient)
//                                           refuses the statement with an error naming it
//   a || b || c                          -> TV_CONCAT(a, b, c); a date in the default format
//   ''                                   -> NULL (Oracle's empty text)
//   d + or - an interval of years and months (TV_MONTHS(n), oracle_rewrite_datetime.cpp)
//                                        -> TV_ADD_INTERVAL(d, n or -n); anywhere else refused
//   a TIMESTAMP - a DATE or a TIMESTAMP (either way round)
//                                        -> TV_MINUS(TV_TIMESTAMP(a, 9), b): an INTERVAL DAY TO
//                                           SECOND whatever digits of a second the two hold
//   an INTERVAL DAY TO SECOND (TV_DSINTERVAL, or a TIMESTAMP's difference) +, -, * or /
//                                        -> TV_PLUS, TV_MINUS, TV_TIMES, TV_DIV, typed an
//                                           interval (a date +/- one a date, a TIMESTAMP's
//                                           kept as one)
// and in a typed query + - * / -> TV_PLUS, TV_MINUS, TV_TIMES, TV_DIV (a chain of
// kChainFoldedFrom or more of them one TV_CHAIN, which the engine reads at any length), a sign
// before a worked-out operand -> TV_MINUS(0, x), a number literal of more than 15 significant
// digits -> its text (one past what a number keeps, or past Oracle's range, refuses the statement);
// NVL(number, text) reads the text as a number; MIN and MAX of a worked-out number go by
// TV_ORDER_KEY; a sub-query where one value is taken fails on a second row (ORA-01427: TV_ONE_ROW
// over its rows, none asked of a group function's one row), under a ROWNUM bound of its own too
// (elsewhere it gives the first, as SQLite's); a CASE whose results are a number and a text is
// Oracle's ORA-00932. So that the engine's parser, whose stack is small, reads deep nesting: no
// parentheses around one call or one operand where a value is taken, a || (b || c) one
// TV_CONCAT, a CASE whose one result is a conditional of its own written with that one last
// (WHEN (c) IS NOT TRUE THEN other ELSE nested), a CASE whose ELSE is one CASE joined to it
// (joinedElse), NVL and COALESCE nested in one another one COALESCE, and signs before
// parentheses that hold only signs and an operand counted with its own. (The two joins read
// again the text of the one they join: work that grows with the text times its depth, a few
// million characters for the longest text a typed query may have.) The pseudo-column
// CURRENT_DATE ->
// SYSDATE, SYSTIMESTAMP and CURRENT_TIMESTAMP -> the clock's TIMESTAMP, USER and UID -> TV_USER(),
// TV_UID() (setOracleUser). Each expression written otherwise is remembered with the nodes it
// came from, so that a refusal quotes the operator's text for it (inTypedWords).

#include <algorithm>

#include <QSet>
#include <algorithm>

#include "oracle_expr_rewriter.h"
#include "oracle_number.h"

namespace tv::oracle_sql {

int ExprRewriter::precedence(const Node& node) {
    if (node.group || node.token.kind != Token::Op) return 0;
    const QString& op = node.token.text;
    if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("||"))
        return 1;
    if (op == QLatin1String("*") || op == QLatin1String("/") || op == QLatin1String("%"))
        return 2;
    return 0;
}

void ExprRewriter::refuse(const QString& what, const QString& l, const Expr& r, const QString& op) {
    if (error.isEmpty())
        error = QStringLiteral("Oracle date arithmetic that has no meaning here (%1): %2 %3 %4")
                    .arg(what, l.trimmed(), op, r.body.trimmed());
}

// Operators of precedence `prec` (1: + - ||, 2: * / %) between expressions of the next
// precedence, left to right.
std::optional<Expr> ExprRewriter::parseChain(Nodes seq, int& i, int prec) {
    const int start = i;
    auto first = prec == 1 ? parseChain(seq, i, 2) : parseOperand(seq, i);
    if (!first) return std::nullopt;
    if (prec == 2) noteWritten(seq, start, i, first->body);
    Chain chain;
    chain.text = first->body;
    chain.first = first->body.trimmed();
    chain.foldable = decimal;
    chain.value = std::move(*first);
    while (i < seq.size() && error.isEmpty() && precedence(seq[i]) == prec && ticked()) {
        int j = i + 1;
        auto right = prec == 1 ? parseChain(seq, j, 2) : parseOperand(seq, j);
        if (!right) break;  // not an operator here (a trailing '*' and the like)
        if (prec == 2) noteWritten(seq, i + 1, j, right->body);
        const Token& op = seq[i].token;
        i = j;
        combine(chain, op, *right);
    }
    const bool joined = chain.joined;
    Expr out = chain.finish();
    if (joined) noteWritten(seq, start, i, out.body);
    return out;
}

void ExprRewriter::noteWritten(Nodes seq, int from, int to, const QString& body) {
    // Only what a message may quote: a typed query's, once it is written as the dialect's own
    // calls. A bare word or number stands as typed, or for more than one text (the months of
    // INTERVAL '1' MONTH are 1), and is left as it is.
    if (!decimal || !typedSql || to <= from || !body.contains('(')) return;
    if (to - from == 1 && !seq[from].group && seq[from].token.text == body.trimmed()) return;
    writtenFrom_.push_back({body.trimmed(), seq.data(), from, to});
}

QString ExprRewriter::typedNodes(const QList<Node>& seq, int from, int to) const {
    const QString typed =
        typedSql ? typedText(*typedSql, seq.constData(), from, to) : QString();
    return typed.isEmpty() ? nodesText(seq, from, to) : typed;
}

QString ExprRewriter::inTypedWords(QString message) const {
    if (message.isEmpty() || !typedSql) return message;
    // The longest first, so that an expression is given whole before the parts inside it.
    std::vector<const WrittenFrom*> quoted;
    for (const WrittenFrom& w : writtenFrom_)
        if (!w.body.isEmpty() && message.contains(w.body)) quoted.push_back(&w);
    std::stable_sort(quoted.begin(), quoted.end(), [](const WrittenFrom* a, const WrittenFrom* b) {
        return a->body.size() > b->body.size();
    });
    // In one pass, so that no text given as typed is read again, and only where the text
    // stands whole (a 1 is not the 1 of 10).
    auto nameChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; };
    QString out;
    for (qsizetype i = 0; i < message.size();) {
        const WrittenFrom* found = nullptr;
        for (const WrittenFrom* w : quoted) {
            const qsizetype end = i + w->body.size();
            if (QStringView(message).mid(i).startsWith(w->body) &&
                !(i > 0 && nameChar(message[i - 1]) && nameChar(w->body.front())) &&
                !(end < message.size() && nameChar(message[end]) && nameChar(w->body.back()))) {
                found = w;
                break;
            }
        }
        const QString typed =
            found ? typedText(*typedSql, found->nodes, found->from, found->to) : QString();
        if (typed.isEmpty()) {
            out += message[i++];
            continue;
        }
        out += typed;
        i += found->body.size();
    }
    return out;
}

void ExprRewriter::combine(Chain& l, const Token& opToken, Expr r) {
    const QString op = opToken.text;
    if (op == QLatin1String("||") || op == QLatin1String("+") || op == QLatin1String("-")) {
        l.value.type = typed(l.value);
        r.type = typed(r);
    }
    const Type lt = l.value.type;
    if (l.value.months || r.months) {
        addMonths(l, opToken, r);
        return;
    }
    l.value.name.clear();
    l.value.body.clear();
    l.joined = true;
    const QString rb = r.body.trimmed();
    auto wrap = [&](const QString& function) {
        l.closeConcat();
        l.opens << function + '(';
        l.text += QStringLiteral(", ") + rb + ')';
        l.steps.append({op[0], rb});
        l.pureConcat = false;
    };
    auto append = [&] {
        l.closeConcat();
        l.text += opToken.space + op + r.lead + r.body;
        l.foldable = false;
        l.appended = true;
        l.pureConcat = false;
    };
    if (op == QLatin1String("||")) {
        l.foldable = false;
        if (!l.concatOpen) {
            const bool first = l.pureConcat && l.opens.isEmpty();
            if (first && !l.value.concatOperands.isEmpty()) {
                // (a || b) || c: the concatenation in parentheses goes on.
                l.text = l.value.concatOperands.first();
                l.concatArgs = l.value.concatOperands.mid(1);
            } else if (lt == Type::Date) {
                // A date joins the text in the default date format, as Oracle writes it.
                l.opens << QStringLiteral("TO_CHAR(");
                l.text += ')';
            }
            l.concatFirst = l.opens.isEmpty() ? l.text : QStringLiteral("TO_CHAR(") + l.text;
            l.pureConcat = first;
            l.opens << QStringLiteral("TV_CONCAT(");
            l.concatOpen = true;
        }
        l.value.concatOperands.clear();
        // a || (b || c) is a || b || c.
        if (!r.concatOperands.isEmpty())
            l.concatArgs << r.concatOperands;
        else
            l.concatArgs << (r.type == Type::Date ? QStringLiteral("TO_CHAR(") + rb + ')' : rb);
        l.value.type = Type::Text;
        return;
    }
    const bool interval = lt == Type::Interval || r.type == Type::Interval;
    const bool stamp = l.value.timestamp || r.timestamp;
    // The digits of a second of the TIMESTAMP a datetime's arithmetic keeps.
    const int digits = l.value.timestamp ? l.value.stampDigits : r.stampDigits;
    l.value.timestamp = false;
    if (interval && op != QLatin1String("%")) {
        // An INTERVAL DAY TO SECOND: +/- another or a date, times or divided by a number;
        // TV_PLUS, TV_MINUS, TV_TIMES and TV_DIV decide by the values (ORA-30081 for others).
        if (op == QLatin1String("*"))
            wrap(QStringLiteral("TV_TIMES"));
        else if (op == QLatin1String("/"))
            wrap(QStringLiteral("TV_DIV"));
        else
            wrap(op == QLatin1String("+") ? QStringLiteral("TV_PLUS") : QStringLiteral("TV_MINUS"));
        const bool dated = lt == Type::Date || r.type == Type::Date;
        const bool both = lt == Type::Interval && r.type == Type::Interval;
        const bool scaled = op == QLatin1String("*") || op == QLatin1String("/");
        if (dated)
            l.value.type = Type::Date;
        else if (scaled ? !both && (numeric(lt) || numeric(r.type)) : both)
            l.value.type = Type::Interval;
        else
            l.value.type = Type::Unknown;
        l.value.timestamp = dated && stamp;
        l.value.stampDigits = digits;
        return;
    }
    if (op == QLatin1String("*") || op == QLatin1String("/") || op == QLatin1String("%")) {
        if (lt == Type::Date || r.type == Type::Date) {
            refuse(QStringLiteral("a date in a product or a quotient"), l.body(), r, op);
            return;
        }
        l.value.type = Type::Number;
        if (op == QLatin1String("/"))
            wrap(QStringLiteral("TV_DIV"));
        else if (op == QLatin1String("*") && decimal)
            wrap(QStringLiteral("TV_TIMES"));
        else
            append();
        return;
    }
    // + and -
    if (numeric(lt) && numeric(r.type) && !decimal) {
        l.value.type = Type::Number;
        append();
        return;
    }
    const bool plus = op == QLatin1String("+");
    if (plus && lt == Type::Date && r.type == Type::Date) {
        refuse(QStringLiteral("the sum of two dates"), l.body(), r, op);
        return;
    }
    if (!plus && numeric(lt) && r.type == Type::Date) {
        refuse(QStringLiteral("a date subtracted from a number"), l.body(), r, op);
        return;
    }
    if (!plus && stamp && lt == Type::Date && r.type == Type::Date) {
        // A TIMESTAMP's difference is an interval whatever digits of a second the two hold
        // (a TIMESTAMP(0) holds none): the first as one of nine digits.
        l.closeConcat();
        l.opens << QStringLiteral("TV_MINUS(TV_TIMESTAMP(");
        l.text += QStringLiteral(", 9), ") + rb + ')';
        l.foldable = false;
        l.value.type = Type::Interval;
        return;
    }
    wrap(plus ? QStringLiteral("TV_PLUS") : QStringLiteral("TV_MINUS"));
    if (numeric(lt) && numeric(r.type))
        l.value.type = Type::Number;
    else if (lt == Type::Date && r.type == Type::Date)
        l.value.type = Type::Number;  // DATE - DATE: the days between
    else if ((lt == Type::Date && numeric(r.type)) ||
             (plus && numeric(lt) && r.type == Type::Date))
        l.value.type = Type::Date;
    else if (plus && (lt == Type::Date || r.type == Type::Date))
        l.value.type = Type::Date;
    else
        l.value.type = Type::Unknown;
}

// A date plus or minus an interval of years and months: TV_ADD_INTERVAL(date, months), a
// date of the same day and time that many months on (Oracle's ORA-01839 where that day does
// not exist). An interval anywhere else is not taken.
void ExprRewriter::addMonths(Chain& l, const Token& opToken, const Expr& r) {
    const QString op = opToken.text;
    l.foldable = false;
    if (l.value.months || !(op == QLatin1String("+") || op == QLatin1String("-"))) {
        if (error.isEmpty())
            error = QStringLiteral(
                        "an interval of years and months is taken here only added to "
                        "or subtracted from a date: %1 %2 %3")
                        .arg(l.body().trimmed(), op, r.body.trimmed());
        return;
    }
    l.value.name.clear();
    l.value.body.clear();
    l.joined = true;
    l.closeConcat();
    l.pureConcat = false;
    l.opens << QStringLiteral("TV_ADD_INTERVAL(");
    l.text += QStringLiteral(", ") + (op == QLatin1String("-") ? QStringLiteral("-") : QString()) +
              r.body.trimmed() + ')';
    l.value.type = Type::Date;
}

// ", b, c, ...)": the operands of a TV_CONCAT after its first and its closing parenthesis. The
// engine takes at most 127 arguments a call, so a longer chain (|| joins left to right, and
// TV_CONCAT(a, TV_CONCAT(b, c)) is a || b || c) has its operands gathered in calls of
// kConcatArguments, those again until they fit one: nested as deep as the logarithm of its length.
QString ExprRewriter::Chain::concatTail() const {
    constexpr int kConcatArguments = 100;
    QStringList args = concatArgs;
    while (args.size() >= kConcatArguments) {
        QStringList gathered;
        for (int k = 0; k < args.size(); k += kConcatArguments) {
            const QStringList part = args.mid(k, kConcatArguments);
            gathered << (part.size() == 1 ? part.first()
                                          : QStringLiteral("TV_CONCAT(") +
                                                part.join(QStringLiteral(", ")) + ')');
        }
        args = gathered;
    }
    return QStringLiteral(", ") + args.join(QStringLiteral(", ")) + ')';
}

// TV_CHAIN(first, TV_STEPS(op, x, ...), ...): at most 63 steps a TV_STEPS and 126 of them a
// TV_CHAIN (the engine's most arguments, 127), a longer chain going on from the first's result.
QString ExprRewriter::Chain::folded() const {
    constexpr int kStepsPerCall = 63, kCallsPerChain = 126;
    QString out = first;
    for (int from = 0; from < steps.size();) {
        QStringList gathered;
        for (int calls = 0; calls < kCallsPerChain && from < steps.size(); ++calls) {
            QStringList items;
            for (int k = from; k < steps.size() && k < from + kStepsPerCall; ++k)
                items << QStringLiteral("'%1', %2").arg(steps[k].first, steps[k].second);
            from = std::min<int>(int(steps.size()), from + kStepsPerCall);
            gathered << QStringLiteral("TV_STEPS(") + items.join(QStringLiteral(", ")) + ')';
        }
        out = QStringLiteral("TV_CHAIN(") + out + QStringLiteral(", ") +
              gathered.join(QStringLiteral(", ")) + ')';
    }
    return out;
}

std::optional<Expr> ExprRewriter::parseOperand(Nodes seq, int& i) {
    if (i >= seq.size()) return std::nullopt;
    const Node& node = seq[i];
    Expr e;
    e.lead = node.token.space;
    if (node.group) {
        const Emitted inner = takeEmitted(node);
        e.body = node.token.text + inner.text + node.close.space + node.close.text;
        if (inner.items.size() > 1 && inner.types.size() == inner.items.size())
            rowValues_.insert(&node, inner);
        const bool query = !node.children.isEmpty() &&
                           (isWord(node.children[0], "SELECT") || isWord(node.children[0], "WITH"));
        // Oracle's error for a second row, where SQLite would take the first: the rows
        // gathered by TV_ONE_ROW, the query written once.
        const bool oneValue = scalarPlace_ && query && !oneRow(node.children);
        if (hoisting_ && query && inner.lowest >= inner.scopeAt &&
            (scalarPlace_ || tablePlace_ || rowsPlace_))
            e.body = hoisted(inner, oneValue);
        else if (oneValue)
            e.body = QStringLiteral(
                         "(WITH TV_ROWS(TV_V) AS (%1) SELECT TV_ONE_ROW(TV_V) FROM "
                         "TV_ROWS)")
                         .arg(inner.text);
        // Parentheses around one call, where a value is taken, nest it a level deeper for the
        // engine's parser and tell it nothing: the call stands without them.
        if (decimal && scalarPlace_ && inner.call) {
            e.body = inner.text.trimmed();
            e.call = true;
            e.concatOperands = inner.concatOperands;
        } else if (decimal && scalarPlace_ && !query && node.children.size() == 1 &&
                   inner.items.size() == 1) {
            // So are parentheses around one operand (a literal, a column, a group written
            // without its own): ((((1)))) is 1, however deep.
            e.body = inner.text.trimmed();
        }
        // Without its parentheses, what stands in the group's place keeps apart from the words
        // around it (THEN(a + b), FROM(query)x).
        if (!e.body.startsWith('(')) {
            if (e.lead.isEmpty()) e.lead = QStringLiteral(" ");
            if (!e.body.endsWith(')')) e.body += ' ';
        }
        if (inner.types.size() == 1) e.type = inner.types[0];
        // A TIMESTAMP that the group gives (a sub-query's column, an expression in parentheses).
        if (inner.stamps.size() == 1 && inner.stamps[0]) {
            e.timestamp = true;
            if (inner.columns.size() == 1 && inner.columns[0].stamp >= 0)
                e.stampDigits = inner.columns[0].stamp;
        }
        // A CHAR that the group gives (a sub-query's column, a literal in parentheses) stays one.
        if (inner.chars.size() == 1 && inner.chars[0] != 0) {
            e.fixedChar = true;
            e.charWidth = std::max(inner.chars[0], 0);
        }
        e.computed = true;
        ++i;
        return e;
    }
    const Token& t = node.token;
    switch (t.kind) {
        case Token::Op: {
            // Signs before an operand, as many as there are, read in one pass.
            auto isSign = [](const Node& n) {
                return !n.group && n.token.kind == Token::Op &&
                       (n.token.text == QLatin1String("-") ||
                        n.token.text == QLatin1String("+"));
            };
            if (!isSign(node)) return std::nullopt;
            int j = i;
            while (j < seq.size() && isSign(seq[j])) ++j;
            const int signs = j;
            if (decimal && j < seq.size()) {
                // Parentheses that hold signs and one operand only (a literal or a column):
                // their signs count with these, -(-(-(x))) being -x, however deep (the engine's
                // parser would nest a call for each).
                int minus = 0;
                for (int k = i; k < signs; ++k) minus += seq[k].token.text == QLatin1String("-");
                Nodes operand = seq.mid(j, 1);
                bool peeled = false;
                while (operand[0].group) {
                    const QList<Node>& in = operand[0].children;
                    int k = 0;
                    while (k < in.size() && isSign(in[k])) ++k;
                    if (k + 1 != in.size()) break;
                    for (int m = 0; m < k; ++m) minus += in[m].token.text == QLatin1String("-");
                    operand = Nodes(in).mid(k, 1);
                    peeled = true;
                }
                // A group inside was written already, with its own: it stands as it is.
                if (peeled && !operand[0].group) {
                    int o = 0;
                    auto inner = parseOperand(operand, o);
                    if (!inner) return std::nullopt;
                    e.type = numeric(inner->type) ? Type::Number : Type::Unknown;
                    e.computed = true;
                    i = j + 1;
                    const QString x = inner->body.trimmed();
                    if (minus % 2 == 0)
                        e.body = inner->type == Type::Number
                                     ? x
                                     : QStringLiteral("TV_MINUS(0, TV_MINUS(0, %1))").arg(x);
                    else if (inner->numberText)
                        e.body = negatedNumberText(x);
                    else
                        e.body = QStringLiteral("TV_MINUS(0, ") + x + ')';
                    e.numberText = inner->numberText && !e.body.startsWith(QLatin1String("TV_"));
                    e.call = e.body.startsWith(QLatin1String("TV_MINUS("));
                    return e;
                }
            }
            auto inner = parseOperand(seq, j);
            if (!inner) return std::nullopt;
            const bool plainNumber =
                inner->type == Type::Number && !inner->computed && inner->name.isEmpty();
            if (decimal && !plainNumber) {
                // A sign of SQLite's own would read a number held as text as a double.
                int minus = 0;
                for (int k = i; k < signs; ++k) minus += seq[k].token.text == QLatin1String("-");
                e.type = numeric(inner->type) ? Type::Number : Type::Unknown;
                e.computed = true;
                i = j;
                if (minus % 2 == 0) {
                    e.body = inner->body;
                    e.numberText = inner->numberText;
                } else if (inner->numberText) {
                    e.body = negatedNumberText(inner->body);
                    e.numberText = true;
                } else {
                    e.body = QStringLiteral("TV_MINUS(0, ") + inner->body.trimmed() + ')';
                }
                return e;
            }
            for (int k = i; k < signs; ++k) {
                const bool last = k + 1 == signs;
                QString lead = last ? inner->lead : seq[k + 1].token.space;
                const QString& next = last ? inner->body : seq[k + 1].token.text;
                if (lead.isEmpty() && next.startsWith('-')) lead = QStringLiteral(" ");
                e.body += seq[k].token.text + lead;
            }
            e.body += inner->body;
            e.type = numeric(inner->type) ? Type::Number : Type::Unknown;
            i = j;
            return e;
        }
        case Token::Number:
            e.body = t.text;
            e.type = Type::Number;
            if (decimal) decimalLiteral(e);
            ++i;
            return e;
        case Token::String:
            ++i;
            if (t.text == QLatin1String("''")) {  // Oracle: the empty text is NULL
                e.body = QStringLiteral("NULL");
                e.type = Type::Null;
            } else {
                e.body = t.text;
                e.type = Type::Text;
                e.textLiteral = true;
            }
            return e;
        case Token::Bind:
            e.body = t.text;
            ++i;
            return e;
        case Token::Word:
        case Token::QuotedId:
            break;
        default:
            return std::nullopt;
    }
    const QString upper = t.text.toUpper();
    if (t.kind == Token::Word) {
        if (upper == QLatin1String("CASE")) return parseCase(seq, i);
        if (isKeyword(upper)) return std::nullopt;
        if (i + 1 < seq.size() && seq[i + 1].group) {  // a function call
            const Node& args = seq[i + 1];
            const Emitted inner = takeEmitted(args);
            e.body = t.text + args.token.space + args.token.text + inner.text +
                     args.close.space + args.close.text;
            e.type = functionType(upper, inner.types);
            e.computed = true;
            // (TV_DEFAULT_TO_TIMESTAMP: TO_TIMESTAMP with DEFAULT ... ON CONVERSION ERROR.)
            const QString converted = withoutConversionDefault(upper);
            e.timestamp = converted == QLatin1String("TV_TIMESTAMP") ||
                          converted == QLatin1String("TO_TIMESTAMP");
            e.call = true;
            bool digits = false;
            if (upper == QLatin1String("TV_TIMESTAMP") && inner.items.size() == 2)
                e.stampDigits = std::clamp(inner.items[1].toInt(&digits), 0, 9);
            if (!digits) e.stampDigits = 9;
            i += 2;
            // CAST(x AS CHAR(n)): a CHAR value.
            e.fixedChar = upper == QLatin1String("TV_CAST_TEXT") && inner.items.size() == 3 &&
                          inner.items[2] == QLatin1String("1");
            if (e.fixedChar) e.charWidth = inner.items[1].toInt();
            // A CHAR(n) column as this layer reads it (a view's query as the engine keeps it).
            if (upper == QLatin1String("TV_PAD") && inner.items.size() == 2) {
                e.type = Type::Text;
                e.fixedChar = true;
                e.charWidth = inner.items[1].toInt();
            }
            // A call of its argument's type gives a CHAR as one (UPPER(c) = 'AB' blank-padded);
            // MIN, MAX and the window functions that return a row's value give a TIMESTAMP as one.
            static const QSet<QString> ofTheArgument = {"MIN", "MAX",         "LAG",
                                                        "LEAD", "FIRST_VALUE", "LAST_VALUE"};
            if (decimal && !inner.chars.isEmpty() && inner.chars[0] != 0 &&
                keepsArgumentType(upper)) {
                e.type = Type::Text;
                e.fixedChar = true;
                e.charWidth = std::max(inner.chars[0], 0);
            }
            // NVL and COALESCE give any of theirs, a TIMESTAMP among them compared as one.
            static const QSet<QString> ofAnArgument = {"NVL", "COALESCE"};
            if (decimal && e.type == Type::Date &&
                ((ofTheArgument.contains(upper) && inner.stamps.value(0)) ||
                 (ofAnArgument.contains(upper) && inner.stamps.contains(true))))
                e.timestamp = true;
            if (upper == QLatin1String("TV_MONTHS")) {
                e.body = inner.text;
                e.months = true;
                return e;
            }
            if (decimal) checkNumberArguments(upper, inner, e);
            if (decimal) coerceCall(upper, inner, e);
            QStringList arguments = inner.items;
            if (decimal && upper == QLatin1String("NVL") && inner.types.size() == 2 &&
                inner.items.size() == 2 && inner.types[0] == Type::Number &&
                inner.types[1] == Type::Text) {
                // Oracle reads the second as the first's type: NVL(n, 'x') is no number.
                arguments[1] = QStringLiteral("TO_NUMBER(%1)").arg(inner.items[1]);
                e.body = t.text + QStringLiteral("(%1, %2)").arg(arguments[0], arguments[1]);
            }
            if (decimal && (upper == QLatin1String("NVL") || upper == QLatin1String("COALESCE")))
                joinCoalesced(e, arguments);
            // A number past a double's digits is held as its text, and so is an interval: MIN
            // and MAX take it by its key.
            // A worked-out number of a sub-query in the FROM, named in the call.
            const Listed* derived =
                inner.items.size() == 1 ? derivedColumn({inner.items[0].toUpper()}) : nullptr;
            const bool derivedNumber = derived && derived->number;
            const bool byKey = decimal && inner.types.size() == 1 &&
                               (upper == QLatin1String("MIN") || upper == QLatin1String("MAX")) &&
                               inner.items.size() == 1 &&
                               ((inner.types[0] == Type::Number && computedText(inner.items[0])) ||
                                derivedNumber || inner.types[0] == Type::Interval);
            if (byKey)
                e.body = t.text + QStringLiteral("(TV_ORDER_KEY(%1))").arg(inner.items[0]);
            // A window function's OVER clause belongs to its operand: an operator after it
            // applies to the whole call.
            if (i + 1 < seq.size() && !seq[i].group && seq[i].token.kind == Token::Word &&
                seq[i].token.text.toUpper() == QLatin1String("OVER")) {
                const Node& over = seq[i];
                const Node& window = seq[i + 1];
                e.call = false;
                if (window.group) {
                    const Emitted clause = takeEmitted(window);
                    e.body += over.token.space + over.token.text + window.token.space +
                              window.token.text + clause.text + window.close.space +
                              window.close.text;
                    i += 2;
                } else if (window.token.kind == Token::Word && !isKeyword(window.token.text)) {
                    e.body += over.token.space + over.token.text + window.token.space +
                              window.token.text;
                    i += 2;
                }
            }
            if (byKey) e.body = QStringLiteral("TV_ORDER_VALUE(") + e.body + ')';
            return e;
        }
        if (upper == QLatin1String("NULL")) {
            e.body = t.text;
            e.type = Type::Null;
            ++i;
            return e;
        }
        if (upper == QLatin1String("SYSDATE") || upper == QLatin1String("CURRENT_DATE"))
            e.type = Type::Date;
        // The session's pseudo-columns of a typed query (never a qualifier): the date and time
        // as SYSDATE gives them, a TIMESTAMP's held as its literal is; the operator logged in.
        const bool qualifier = i + 1 < seq.size() && !seq[i + 1].group &&
                               seq[i + 1].token.text == QLatin1String(".");
        // The clock to the microsecond, a TIMESTAMP as TIMESTAMP literals are held.
        static const QString kTimestampNow = QStringLiteral(
            "TV_TIMESTAMP(strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), 6)");
        static const QHash<QString, std::pair<QString, Type>> pseudoColumns = {
            {"CURRENT_DATE", {"SYSDATE", Type::Date}},
            {"SYSTIMESTAMP", {kTimestampNow, Type::Date}},
            {"CURRENT_TIMESTAMP", {kTimestampNow, Type::Date}},
            {"USER", {"TV_USER()", Type::Text}},
            {"UID", {"TV_UID()", Type::Number}},
        };
        if (const auto it = pseudoColumns.constFind(upper);
            decimal && !qualifier && it != pseudoColumns.constEnd()) {
            e.body = it->first;
            e.type = it->second;
            e.timestamp = it->first == kTimestampNow;
            e.stampDigits = 6;
            ++i;
            return e;
        }
    }
    // A name, qualified or not: table.column, schema.table.column, alias.*. A CASE is the
    // start of an expression, never part of a name.
    e.body = t.text;
    if (t.kind == Token::Word && e.type == Type::Unknown) e.name << upper;
    ++i;
    while (i + 1 < seq.size() && !seq[i].group && seq[i].token.kind == Token::Op &&
           seq[i].token.text == QLatin1String(".") && seq[i + 1].token.space.isEmpty() &&
           !seq[i + 1].group && !isWord(seq[i + 1], "CASE") &&
           (seq[i + 1].token.kind == Token::Word || seq[i + 1].token.kind == Token::QuotedId ||
            seq[i + 1].token.text == QLatin1String("*"))) {
        e.body += seq[i].token.space + QLatin1Char('.') + seq[i + 1].token.text;
        e.type = Type::Unknown;
        if (!e.name.isEmpty()) e.name << seq[i + 1].token.text.toUpper();
        i += 2;
    }
    if (tablePlace_) readTableInstants(e, seq, i);
    if (!tablePlace_) nameWithoutSchema(e);
    if (namingColumns_ && !namesOnly_.contains(seq.data())) noteReference(e.name);
    // A worked-out number of a sub-query in the FROM may hold more digits than a double.
    if (decimal && !e.name.isEmpty()) {
        const Listed* derived = derivedOf(e);
        if (derived && derived->number && typed(e) == Type::Number) e.computed = true;
    }
    if (!e.name.isEmpty()) {
        readPadded(e, seq);
        readInstant(e, seq);
    }
    return e;
}

// A conditional as the translation writes it: CASE ... END.
bool ExprRewriter::conditionalText(const QString& written) {
    return written.startsWith(QLatin1String("CASE "), Qt::CaseInsensitive) &&
           written.endsWith(QLatin1String("END"), Qt::CaseInsensitive);
}

// A query that gives one row whatever its tables hold: a group function's without GROUP BY (a
// HAVING may leave it none), one query and not a compound (after its WITH's queries, if any).
bool ExprRewriter::oneRow(const QList<Node>& query) {
    // After a WITH's queries, the query it makes.
    int select = 0;
    while (select < query.size() && !isWord(query[select], "SELECT")) ++select;
    int listEnd = select + 1;
    while (listEnd < query.size() && !isWord(query[listEnd], "FROM")) ++listEnd;
    for (int k = listEnd; k < query.size(); ++k)
        if (isWord(query[k], "GROUP") || isWord(query[k], "UNION") ||
            isWord(query[k], "INTERSECT") || isWord(query[k], "MINUS") ||
            isWord(query[k], "EXCEPT"))
            return false;
    return select < query.size() && hasAggregate(query, select + 1, listEnd);
}

// A number literal under decimal arithmetic: one of at most 15 significant digits, or a
// whole number of 64 bits, stands as written (a double reads it back as written); a longer
// one is written as its text, which the decimal functions read digit for digit. One past
// the digits a number keeps or past the range refuses the statement, naming it.
void ExprRewriter::decimalLiteral(Expr& e) {
    const QString written = e.body;
    const auto n = OraNumber::parse(written.toStdString());
    if (!n) {
        if (error.isEmpty())
            error = QStringLiteral("the number %1 is past the range of Oracle's numbers")
                        .arg(written);
        return;
    }
    if (n->precision() > n->digitsKept()) {
        if (error.isEmpty())
            error = QStringLiteral("the number %1 has more than %2 significant digits, more "
                                   "than a number keeps")
                        .arg(written)
                        .arg(n->digitsKept());
        return;
    }
    if (n->precision() <= OraNumber::kDoubleDigits) return;
    if (const auto whole = n->isInteger() ? n->toInt64() : std::nullopt) {
        // Its digits, which SQLite reads as a whole number (83459606306884442e2 it reads
        // as a double).
        e.body = QString::number(*whole);
        return;
    }
    e.body = QStringLiteral("'%1'").arg(QString::fromStdString(n->text()));
    e.numberText = e.computed = true;
}

// An item's text is worked out (a call or an operator's result, or a number held as its
// text) rather than a column or a short literal.
bool ExprRewriter::computedText(const QString& item) {
    return item.contains('(') || item.startsWith('\'');
}

QString ExprRewriter::negatedNumberText(const QString& quoted) {
    const QString text = quoted.mid(1, quoted.size() - 2);
    return QStringLiteral("'%1'").arg(text.startsWith('-') ? text.mid(1) : '-' + text);
}

namespace {

// The most arguments a COALESCE is written with (the engine takes 127).
constexpr int kCoalescedArguments = 100;

// When `text` is one call of NVL or COALESCE and nothing else: its arguments as written, and
// how many they are.
std::optional<std::pair<QString, int>> coalescedArguments(QStringView text) {
    qsizetype open = -1;
    for (const QLatin1String name : {QLatin1String("NVL"), QLatin1String("COALESCE")})
        if (text.startsWith(name, Qt::CaseInsensitive)) open = name.size();
    if (open < 0) return std::nullopt;
    while (open < text.size() && text[open].isSpace()) ++open;
    if (open >= text.size() || text[open] != '(') return std::nullopt;
    int depth = 0, commas = 0;
    QChar quote;
    for (qsizetype k = open; k < text.size(); ++k) {
        const QChar c = text[k];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();  // a doubled quote closes and opens again
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                if (k + 1 != text.size()) return std::nullopt;
                return std::pair(text.mid(open + 1, k - open - 1).toString(), commas + 1);
            }
        } else if (c == ',' && depth == 1) {
            ++commas;
        }
    }
    return std::nullopt;
}

// The words of `text` outside quotes and parentheses, each as [start, end): a walk over the
// text's own level.
template <class Each>
void eachOuterWord(QStringView text, Each each) {
    int depth = 0;
    QChar quote;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; };
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (wordChar(c)) {
            qsizetype end = k;
            while (end < text.size() && wordChar(text[end])) ++end;
            if (depth == 0 && !each(k, end)) return;
            k = end - 1;
        }
    }
}

}  // namespace

// A CASE written whole whose ELSE is one searched CASE of its own and nothing else: its WHENs and
// ELSE joined to the CASE around it (CASE WHEN a THEN x ELSE CASE WHEN b THEN y END END is CASE
// WHEN a THEN x WHEN b THEN y END), so that the engine's parser, whose stack is small, reads
// CASEs as deep as Oracle nests them. Any other text as it stands.
QString ExprRewriter::joinedElse(const QString& written) {
    const QStringView text(written);
    auto is = [&](qsizetype from, qsizetype to, QLatin1String word) {
        return text.mid(from, to - from).compare(word, Qt::CaseInsensitive) == 0;
    };
    // This CASE's last ELSE, where its nesting is one; its own END, which must end the text.
    // Where a searched CASE's first WHEN stands in `t`: right after its CASE.
    auto whenAfterCase = [](QStringView t) {
        qsizetype k = 4;
        while (k < t.size() && t[k].isSpace()) ++k;
        return k;
    };
    int depth = 0, words = 0;
    bool searchedAround = false;
    qsizetype elseAt = -1, elseEnd = -1, endAt = -1;
    eachOuterWord(text, [&](qsizetype from, qsizetype to) {
        // A simple CASE compares its operand with its WHENs: no searched WHEN joins it.
        if (++words == 2)
            searchedAround = is(from, to, QLatin1String("WHEN")) && from == whenAfterCase(text);
        if (is(from, to, QLatin1String("CASE"))) {
            ++depth;
        } else if (is(from, to, QLatin1String("END"))) {
            if (--depth == 0) endAt = from;
        } else if (depth == 1 && is(from, to, QLatin1String("ELSE"))) {
            elseAt = from;
            elseEnd = to;
        }
        return endAt < 0;
    });
    if (!searchedAround || elseAt < 0 || endAt < 0 || !text.mid(endAt + 3).trimmed().isEmpty())
        return written;
    const QStringView result = text.mid(elseEnd, endAt - elseEnd).trimmed();
    // The result is one CASE, its own END last: searched (CASE WHEN ...), or simple with one
    // WHEN (CASE x WHEN v THEN r [ELSE d] END, which is CASE WHEN x = v THEN r [ELSE d] END:
    // the engine compares a simple CASE's operand so).
    words = 0;
    depth = 0;
    bool searched = false;
    qsizetype resultEnd = -1, when = -1, then = -1;
    int whens = 0;
    eachOuterWord(result, [&](qsizetype from, qsizetype to) {
        const QStringView w = result.mid(from, to - from);
        if (words++ == 0 && w.compare(QLatin1String("CASE"), Qt::CaseInsensitive) != 0) return false;
        if (words == 2)
            searched = w.compare(QLatin1String("WHEN"), Qt::CaseInsensitive) == 0 &&
                       from == whenAfterCase(result);
        if (w.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0) ++depth;
        if (depth == 1 && w.compare(QLatin1String("WHEN"), Qt::CaseInsensitive) == 0) {
            ++whens;
            when = from;
        }
        if (depth == 1 && then < 0 && w.compare(QLatin1String("THEN"), Qt::CaseInsensitive) == 0)
            then = from;
        if (w.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0 && --depth == 0) {
            resultEnd = to;
            return false;
        }
        return true;
    });
    if (resultEnd != result.size()) return written;
    QString joined;
    if (searched) {
        joined = result.mid(4, result.size() - 7).trimmed().toString();
    } else if (whens == 1 && then > when) {
        const QStringView operand = result.mid(4, when - 4).trimmed();
        const QStringView value = result.mid(when + 4, then - when - 4).trimmed();
        joined = QStringLiteral("WHEN (%1) = (%2) ").arg(operand, value) +
                 result.mid(then, result.size() - 3 - then).trimmed().toString();
    } else {
        return written;
    }
    return text.left(elseAt).toString() + joined + ' ' + text.mid(endAt).toString();
}

// NVL and COALESCE nested in one another's arguments are one COALESCE of all their arguments in
// order, the first not NULL (each converted already as its own call converts it), so that the
// engine's parser, whose stack is small, reads them however deep Oracle nests them; as many as
// one call takes, the rest left nested.
void ExprRewriter::joinCoalesced(Expr& e, const QStringList& own) {
    if (own.size() < 2) return;
    QStringList joined;
    bool any = false;
    int count = int(own.size());
    for (const QString& a : own) {
        const auto nested = coalescedArguments(a);
        if (nested && count - 1 + nested->second <= kCoalescedArguments) {
            joined << nested->first.trimmed();
            count += nested->second - 1;
            any = true;
        } else {
            joined << a;
        }
    }
    if (any) e.body = QStringLiteral("COALESCE(") + joined.join(QStringLiteral(", ")) + ')';
}

// A CASE with an END is one expression, its body written already.
std::optional<Expr> ExprRewriter::parseCase(Nodes seq, int& i) {
    const Node* end = caseEnds_.value(&seq[i]);
    if (!end) return std::nullopt;
    Expr e;
    e.lead = seq[i].token.space;
    const Emitted body = takeEmitted(seq[i]);
    e.body = seq[i].token.text + body.text + end->token.space + end->token.text;
    e.computed = true;
    checkSimpleCase(seq.mid(i + 1, int(end - &seq[i]) - 1), e.body);
    // Its type is its first result's; a result of another kind is Oracle's error.
    for (const Type t : body.results) {
        if (t == Type::Unknown || t == Type::Null) continue;
        if (e.type == Type::Unknown) {
            e.type = t;
        } else if (decimal && e.type != t && error.isEmpty() &&
                   (t == Type::Number || t == Type::Text)) {
            auto name = [](Type k) {
                return k == Type::Number ? QStringLiteral("NUMBER")
                       : k == Type::Date ? QStringLiteral("DATE")
                                         : QStringLiteral("CHAR");
            };
            error = QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2: %3")
                        .arg(name(e.type), name(t), e.body.trimmed());
        }
    }
    if (decimal) {
        const QString swapped = lastNested(body);
        if (!swapped.isEmpty())
            e.body = seq[i].token.text + ' ' + swapped + end->token.space + end->token.text;
        e.body = joinedElse(e.body);
    }
    i += int(end - &seq[i]) + 1;
    return e;
}

// CASE WHEN c THEN r [ELSE d] END whose result r is a conditional of its own (and d none) as
// WHEN (c) IS NOT TRUE THEN d ELSE r (without CASE and END), and CASE x WHEN v THEN r [ELSE d]
// END with c the comparison x = v: the same value, only the branch
// returned evaluated, the nested conditional last, where the engine's parser takes one nested
// deepest. Empty for any other body.
QString ExprRewriter::lastNested(const Emitted& body) {
    const auto& w = body.caseWords;
    if (w.size() < 2 || w.size() > 3 || w[0].first != 'W' || w[1].first != 'T' ||
        (w.size() == 3 && w[2].first != 'E'))
        return {};
    const QString& text = body.text;
    const int thenEnd = w.size() == 3 ? w[2].second : int(text.size());
    QString condition = text.mid(w[0].second + 4, w[1].second - w[0].second - 4).trimmed();
    // A simple CASE of one WHEN compares its operand with it, as the engine does: x = v.
    const QString operand = text.left(w[0].second).trimmed();
    if (!operand.isEmpty()) condition = QStringLiteral("(%1) = (%2)").arg(operand, condition);
    const QString result = text.mid(w[1].second + 4, thenEnd - w[1].second - 4).trimmed();
    const QString otherwise =
        w.size() == 3 ? text.mid(w[2].second + 4).trimmed() : QStringLiteral("NULL");
    if (!conditionalText(result) || conditionalText(otherwise)) return {};
    return QStringLiteral("WHEN (%1) IS NOT TRUE THEN %2 ELSE %3")
        .arg(condition, otherwise, result);
}

}  // namespace tv::oracle_sql
