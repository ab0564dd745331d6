// Oracle's conversions where values of several types meet in one expression, for the typed
// queries, as a compiler's type checker applies them (oracle_types.cpp holds those of the
// comparisons). DECODE and NVL2 are written as the engine's CASE, so that, as in Oracle, only
// the searches up to the one that matches and the result returned are evaluated (a guard such
// as DECODE(B, 0, NULL, A / B) divides only where B is not 0); the conversions wrap each branch:
//   DECODE(expr, search, result, ..., default)
//       -> CASE TV_DECODE_KEY(expr, 'c') WHEN TV_DECODE_KEY(search, 'c')
//          THEN TV_DECODE_RESULT(result, 'r') ... ELSE TV_DECODE_RESULT(default, 'r') END
//          (one search whose result is a conditional: CASE WHEN key <> key THEN default ELSE
//          result END, the nested one last):
//       every search and expr compared as the first search's type, the result returned as the
//       first result's (a text where the first result is NULL); a date beside a text is read
//       as a date, or written in the default format, where the translation knows it; a date
//       beside a number is ORA-00932 (oracle_fn_coerce.cpp does the rest, on the values)
//   NVL2(expr1, expr2, expr3)
//       -> CASE WHEN (expr1) IS NULL THEN TV_NVL2_RESULT(expr3, 'r')
//          ELSE TV_NVL2_RESULT(expr2, 'r') END: the result as expr2's type
//   COALESCE, NULLIF, a simple CASE's operand and its WHEN values -> one type family, or
//       ORA-00932 naming the type expected and the one met (the engine's COALESCE and CASE
//       evaluate only what they return already)
//   GREATEST(n, x, ...), LEAST of a number -> TV_ORDER_VALUE(GREATEST(TV_ORDER_KEY(n), ...)):
//       every argument read as a number and compared as one, whatever its digits
//   a date compared with a number (= < > BETWEEN...) -> ORA-00932
//   a date summed or averaged (SUM, AVG, VARIANCE, STDDEV...), an interval given where a
//       number is wanted (ROUND, TRUNC, ABS, MOD..., VARIANCE, STDDEV)   -> ORA-00932

#include <QSet>

#include <algorithm>

#include "oracle_expr_rewriter.h"

namespace tv::oracle_sql {

namespace {

QString oracleTypeName(Type t) {
    return t == Type::Number     ? QStringLiteral("NUMBER")
           : t == Type::Date     ? QStringLiteral("DATE")
           : t == Type::Interval ? QStringLiteral("INTERVAL DAY TO SECOND")
                                 : QStringLiteral("CHAR");
}

bool known(Type t) {
    return t == Type::Number || t == Type::Text || t == Type::Date;
}

char kindOf(Type t) {
    return t == Type::Number ? 'N' : t == Type::Text ? 'T' : t == Type::Date ? 'D' : '?';
}

// The longest first search of an unknown type that DECODE's rewrite writes again beside each
// value it compares.
constexpr qsizetype kCopiedSearchLength = 512;

// One number literal as the translation writes it (1, 2.5, .5, 1e3), which the engine holds
// as a number.
bool numberLiteral(const QString& item) {
    if (item.isEmpty() || !(item[0].isDigit() || item[0] == '.')) return false;
    bool ok = false;
    item.toDouble(&ok);
    return ok;
}

// One text literal ('a', 'it''s'), nothing after its closing quote.
bool textLiteral(const QString& item) {
    if (item.size() < 2 || !item.startsWith('\'') || !item.endsWith('\'')) return false;
    for (int k = 1; k < item.size() - 1; ++k)
        if (item[k] == '\'' && item[++k] != '\'') return false;
    return true;
}

}  // namespace

void ExprRewriter::inconsistent(Type expected, Type got, const QString& written) {
    if (error.isEmpty())
        error = QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2: %3")
                    .arg(oracleTypeName(expected), oracleTypeName(got), written.trimmed());
}

bool ExprRewriter::checkComparable(Type left, Type right, const QString& written) {
    if (!decimal) return true;
    if ((left == Type::Date && right == Type::Number) ||
        (left == Type::Number && right == Type::Date)) {
        inconsistent(left, right, written);
        return false;
    }
    // An interval compares with an interval only.
    const bool leftInterval = left == Type::Interval, rightInterval = right == Type::Interval;
    if (leftInterval != rightInterval && known(leftInterval ? right : left)) {
        inconsistent(left, right, written);
        return false;
    }
    return true;
}

// Types that must be of one family (COALESCE's, NULLIF's): the first known decides.
void ExprRewriter::checkOneFamily(const QList<Type>& types, const QString& written) {
    Type first = Type::Unknown;
    for (const Type t : types) {
        if (!known(t)) continue;
        if (first == Type::Unknown)
            first = t;
        else if (t != first)
            return inconsistent(first, t, written);
    }
}

// A call whose arguments Oracle converts to one another's types: DECODE, NVL2, COALESCE,
// NULLIF, GREATEST and LEAST of a typed query. `e` is the call as written; its body and type
// are set.
void ExprRewriter::coerceCall(const QString& upper, const Emitted& inner, Expr& e) {
    if (inner.items.size() != inner.types.size()) return;
    const QStringList& items = inner.items;
    const QList<Type>& types = inner.types;
    // NVL converts its second argument to the first's type: a date never meets a number.
    if (upper == QLatin1String("NVL") && types.size() == 2) {
        const Type a = types[0], b = types[1];
        if ((a == Type::Date && b == Type::Number) || (a == Type::Number && b == Type::Date))
            inconsistent(a, b, e.body);
        return;
    }
    if (upper == QLatin1String("COALESCE") || upper == QLatin1String("NULLIF")) {
        checkOneFamily(types, e.body);
        if (upper == QLatin1String("NULLIF")) nullifCompared(inner, e);
        return;
    }
    const bool stamped = inner.stamps.size() == items.size() && inner.stamps.contains(true);
    if ((upper == QLatin1String("GREATEST") || upper == QLatin1String("LEAST")) && stamped &&
        types.value(0) == Type::Date && !types.contains(Type::Number)) {
        // A DATE beside a TIMESTAMP: each taken as the first argument's type, as Oracle takes
        // them, so that they compare as the instants they are (a TIMESTAMP to nine digits of a
        // second, a DATE in its stored form) and the result is of that type.
        QStringList args;
        for (int k = 0; k < items.size(); ++k)
            args << (inner.stamps[0] == inner.stamps[k] || types[k] == Type::Null ? items[k]
                     : inner.stamps[0] ? QStringLiteral("TV_TIMESTAMP(%1, 9)").arg(items[k])
                                       : QStringLiteral("TV_AS_DATE(%1)").arg(items[k]));
        e.header = e.body.trimmed();
        e.body = upper + '(' + args.join(QStringLiteral(", ")) + ')';
        e.timestamp = inner.stamps[0];
        return;
    }
    if ((upper == QLatin1String("GREATEST") || upper == QLatin1String("LEAST")) &&
        types.value(0) == Type::Number && items.size() > 1) {
        // Numbers, the others read as numbers, compared by their keys whatever their digits (one
        // past a double's is held as its text): the one chosen given back with every digit.
        QStringList keys;
        for (const QString& item : items) keys << QStringLiteral("TV_ORDER_KEY(") + item + ')';
        e.header = e.body.trimmed();
        e.body = QStringLiteral("TV_ORDER_VALUE(") + upper + '(' + keys.join(QStringLiteral(", ")) +
                 QStringLiteral("))");
        return;
    }
    // An argument converted to the type `to` where the translation knows it must be: a text
    // read as a date, a date written as a text; a date beside a number is Oracle's error.
    auto converted = [&](int k, Type to) -> QString {
        const Type t = types[k];
        if (to == Type::Date && t == Type::Text)
            return QStringLiteral("TV_AS_DATE(") + items[k] + ')';
        if (to == Type::Text && t == Type::Date) return QStringLiteral("TO_CHAR(") + items[k] + ')';
        if ((to == Type::Date && t == Type::Number) || (to == Type::Number && t == Type::Date))
            inconsistent(to, t, e.body);
        return items[k];
    };
    // A result returned as the kind `kind`; a literal of that kind, NULL, a conditional of
    // that type (its own results converted already; the engine's parser takes few levels of
    // calls around CASEs), and a kind that converts nothing are returned as they stand.
    auto returned = [&](const QString& function, QChar kind, int k, Type to) -> QString {
        const QString item = converted(k, to);
        const bool asItStands = item.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ||
                                !(kind == 'N' || kind == 'T' || kind == 'Z') ||
                                (types[k] == to && conditionalText(item)) ||
                                (kind == 'N' && numberLiteral(item)) ||
                                (kind != 'N' && textLiteral(item));
        if (asItStands) return item;
        return function + '(' + item + QStringLiteral(", '") + kind + QStringLiteral("')");
    };
    if (upper == QLatin1String("DECODE") && items.size() >= 3) {
        const Type compare = types[1];
        Type result = types[2];
        // A CHAR expr meets text literals blank-padded.
        auto literal = [](const QString& item) {
            return item.size() > 1 && item.startsWith('\'') && item.endsWith('\'');
        };
        bool padded = items[0].startsWith(QLatin1String("TV_PAD("));
        for (int k = 1; k + 1 < items.size(); k += 2) padded = padded && literal(items[k]);
        // The kind the searches compare as; unknown, the first search's value decides, written
        // again beside each value. A first search too long to copy so (a DECODE of its own
        // inside it would be copied again at each level) leaves each value its stored kind.
        const QString key = compare == Type::Null
                                ? QStringLiteral("'T'")
                                : QStringLiteral("'") + kindOf(compare) + QStringLiteral("'");
        const bool byFirstSearch =
            compare != Type::Null && !known(compare) && items[1].size() <= kCopiedSearchLength;
        // A DATE beside a TIMESTAMP, as the operand or a search: each compared as the instant
        // it is.
        bool instants = false;
        for (int k = 0; k + 1 < items.size() && k < inner.stamps.size(); k += k == 0 ? 1 : 2)
            instants = instants || inner.stamps[k];
        instants = instants && compare == Type::Date;
        auto searched = [&](int k) {
            const QString value = converted(k, compare);
            return instants ? instantKey(value, Type::Date) : value;
        };
        const QString firstSearch = byFirstSearch ? QStringLiteral(", ") + items[1] : QString();
        auto keyed = [&](const QString& value) {
            return QStringLiteral("TV_DECODE_KEY(") + value + QStringLiteral(", ") + key +
                   firstSearch + ')';
        };
        const QChar kind = result == Type::Null ? QChar('Z') : QChar(kindOf(result));
        if (result == Type::Null) result = Type::Text;
        const QString decodeResult = QStringLiteral("TV_DECODE_RESULT");
        const QString operand =
            keyed(padded ? QStringLiteral("RTRIM(") + items[0] + ')' : searched(0));
        e.header = e.body.trimmed();
        e.type = known(result) ? result : Type::Unknown;
        if (items.size() <= 4) {
            // One search whose result is a conditional of its own: the result goes last (ELSE),
            // where the engine's parser takes one nested deepest. Keys are never NULL.
            const QString found = returned(decodeResult, kind, 2, result);
            const QString otherwise = items.size() == 4 ? returned(decodeResult, kind, 3, result)
                                                        : QStringLiteral("NULL");
            if (conditionalText(found) && !conditionalText(otherwise)) {
                e.body = joinedElse(QStringLiteral("CASE WHEN %1 <> %2 THEN %3 ELSE %4 END")
                                        .arg(operand,
                                             keyed(padded ? unpadded(items[1]) : searched(1)),
                                             otherwise, found));
                return;
            }
        }
        QString body = QStringLiteral("CASE ") + operand;
        int k = 1;
        for (; k + 1 < items.size(); k += 2)
            body += QStringLiteral(" WHEN ") +
                    keyed(padded ? unpadded(items[k]) : searched(k)) +
                    QStringLiteral(" THEN ") + returned(decodeResult, kind, k + 1, result);
        if (k < items.size())
            body += QStringLiteral(" ELSE ") + returned(decodeResult, kind, k, result);
        e.body = body + QStringLiteral(" END");
        return;
    }
    if (upper == QLatin1String("NVL2") && items.size() == 3) {
        const Type result = types[1] == Type::Null ? types[2] : types[1];
        const QChar kind = kindOf(result);
        const QString nvl2Result = QStringLiteral("TV_NVL2_RESULT");
        e.header = e.body.trimmed();
        // A conditional needs no parentheses before IS NULL (each would nest one level more).
        const QString tested =
            conditionalText(items[0]) ? items[0] : QStringLiteral("(") + items[0] + ')';
        e.body = QStringLiteral("CASE WHEN ") + tested + QStringLiteral(" IS NULL THEN ") +
                 returned(nvl2Result, kind, 2, result) + QStringLiteral(" ELSE ") +
                 returned(nvl2Result, kind, 1, result) + QStringLiteral(" END");
        e.type = known(result) ? result : Type::Unknown;
    }
}

// NULLIF(a, b) compares as a = b does: two CHAR values (a CHAR column, a text literal) blank-
// padded, so NULLIF(c, 'AB') of a CHAR(4) 'AB  ' is NULL. The result is a, a CHAR still.
void ExprRewriter::nullifCompared(const Emitted& inner, Expr& e) {
    if (inner.items.size() == 2 && inner.stamps.size() == 2 && inner.types.size() == 2 &&
        (inner.stamps[0] || inner.stamps[1]) &&
        (inner.types[0] == Type::Date || inner.types[1] == Type::Date)) {
        // A DATE beside a TIMESTAMP: equal where they are one instant (a first argument that
        // is a text read as a date is read twice).
        e.header = e.body.trimmed();
        e.body = inner.types[0] == Type::Date
                     ? QStringLiteral("TV_NULLIF(%1, %2, 'I')")
                           .arg(inner.items[0], instantKey(inner.items[1], inner.types[1]))
                     : QStringLiteral("(CASE WHEN %1 = %2 THEN NULL ELSE %3 END)")
                           .arg(instantKey(inner.items[0], inner.types[0]),
                                instantKey(inner.items[1], inner.types[1]), inner.items[0]);
        e.type = inner.types[0];
        e.timestamp = inner.stamps[0];
        return;
    }
    if (inner.items.size() != 2 || inner.chars.size() != 2 || inner.chars[0] == 0 ||
        inner.chars[1] == 0)
        return;
    e.header = e.body.trimmed();
    e.body = QStringLiteral("TV_NULLIF(%1, %2, 'P')").arg(inner.items[0], inner.items[1]);
    e.type = Type::Text;
    e.fixedChar = true;
    e.charWidth = std::max(inner.chars[0], 0);
}

// A function that works on numbers only, given a date or an interval: Oracle's ORA-00932, where
// SQLite would read the value's text as a number (ROUND and TRUNC take a date as one). Oracle's
// SUM and AVG of intervals are not taken here. So is a CAST of a date or an interval to a number
// (TV_CAST_NUMBER), which converts no such value.
void ExprRewriter::checkNumberArguments(const QString& upper, const Emitted& inner, const Expr& e) {
    if (withoutConversionDefault(upper) == QLatin1String("TV_CAST_NUMBER")) {
        const Type t = inner.types.value(0);
        if (t == Type::Date || t == Type::Interval)
            inconsistent(Type::Number, t, inner.items.value(0));
        return;
    }
    static const QSet<QString> aggregates = {
        "SUM",    "AVG",        "VARIANCE",    "VAR_POP",         "VAR_SAMP",
        "STDDEV", "STDDEV_POP", "STDDEV_SAMP", "TV_SUM_DISTINCT", "TV_AVG_DISTINCT"};
    static const QSet<QString> numbers = {"ROUND", "TRUNC", "ABS",      "CEIL", "FLOOR",
                                          "MOD",   "POWER", "SQRT",     "EXP",  "LN",
                                          "LOG",   "SIGN",  "REMAINDER"};
    if (numbers.contains(upper)) {
        for (const Type t : inner.types)
            if (t == Type::Interval) return inconsistent(Type::Number, t, e.body);
        return;
    }
    if (inner.types.size() != 1 || !aggregates.contains(upper)) return;
    const Type t = inner.types[0];
    // DISTINCT in an analytic aggregate, as typed.
    const bool distinct = upper.endsWith(QLatin1String("_DISTINCT"));
    const QString written = distinct ? upper.mid(3, upper.size() - 12) +
                                           QStringLiteral("(DISTINCT ") + inner.text.trimmed() + ')'
                                     : e.body.trimmed();
    const bool sum = upper.contains(QLatin1String("SUM")) || upper.contains(QLatin1String("AVG"));
    if (t == Type::Interval && sum && error.isEmpty())
        error =
            QStringLiteral("A sum or an average of intervals is not taken here: %1").arg(written);
    else if (t == Type::Date || t == Type::Interval)
        inconsistent(Type::Number, t, written);
}

// The type of a few nodes as written, where they are one literal, column or call (the
// operand and WHEN values of a simple CASE); Unknown for anything longer.
Type ExprRewriter::writtenType(Nodes seg) {
    auto word = [&](int k) { return !seg[k].group && seg[k].token.kind == Token::Word; };
    if (seg.size() == 1 && !seg[0].group) {
        const Token& t = seg[0].token;
        if (t.kind == Token::Number) return Type::Number;
        if (t.kind == Token::String) return t.text == QLatin1String("''") ? Type::Null : Type::Text;
        if (t.kind != Token::Word) return Type::Unknown;
        const QString upper = t.text.toUpper();
        if (upper == QLatin1String("NULL")) return Type::Null;
        if (upper == QLatin1String("SYSDATE")) return Type::Date;
        if (isKeyword(upper)) return Type::Unknown;
        Expr column;
        column.name << upper;
        return typed(column);
    }
    if (seg.size() == 2 && word(0) && seg[1].group) return functionType(seg[0].token.text, {});
    if (seg.size() == 2 && !seg[0].group && seg[0].token.kind == Token::Op &&
        (seg[0].token.text == QLatin1String("-") || seg[0].token.text == QLatin1String("+")) &&
        !seg[1].group && seg[1].token.kind == Token::Number)
        return Type::Number;
    if (seg.size() == 3 && word(0) && !seg[1].group && seg[1].token.text == QLatin1String(".") &&
        word(2)) {
        Expr column;
        column.name << seg[0].token.text.toUpper() << seg[2].token.text.toUpper();
        return typed(column);
    }
    return Type::Unknown;
}

// A simple CASE (CASE operand WHEN value THEN ...): its operand and every WHEN value of one
// type family. `body` is what stands between CASE and END.
void ExprRewriter::checkSimpleCase(Nodes body, const QString& written) {
    if (!decimal || body.size() == 0 || isWord(body[0], "WHEN")) return;
    QList<Type> operands;
    int from = 0;
    bool inWhen = true;  // the operand, then each WHEN value
    for (int k = 0; k < body.size(); ++k) {
        const Node& n = body[k];
        if (isWord(n, "CASE")) {
            // A CASE inside: its WHEN and THEN are its own.
            if (const Node* end = caseEnds_.value(&n)) k += int(end - &n);
            continue;
        }
        const bool when = isWord(n, "WHEN"), then = isWord(n, "THEN"), other = isWord(n, "ELSE");
        if (!(when || then || other)) continue;
        if (inWhen && k > from) operands << writtenType(body.mid(from, k - from));
        inWhen = when;
        from = k + 1;
    }
    checkOneFamily(operands, written);
}

}  // namespace tv::oracle_sql
