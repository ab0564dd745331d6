#pragma once

// The types the dialect gives expressions (oracle_types.cpp).

#include <QList>
#include <QString>
#include <QStringList>

namespace tv::oracle_sql {

// Interval: an INTERVAL DAY TO SECOND (a TIMESTAMP is a Date, Expr::timestamp).
enum class Type { Unknown, Number, Date, Text, Null, Interval };

struct Expr {
    QString lead;  // whitespace before it
    QString body;
    Type type = Type::Unknown;
    QStringList name;  // a column operand: [qualifier,] column, upper-cased
    // Worked out rather than read (a call, an operator's result, a number written as text):
    // under decimal arithmetic it may hold more digits than a double.
    bool computed = false;
    bool numberText = false;  // a number literal written as its text (decimal arithmetic)
    bool textLiteral = false;
    // An interval of years and months (TV_MONTHS(n)), its body the months: + and - add them
    // to a date by the calendar.
    bool months = false;
    // A TIMESTAMP (its text holds a fraction of a second): compared with a date as the instant
    // it is (TV_DATE_KEY).
    bool timestamp = false;
    int stampDigits = 9;  // a TIMESTAMP's digits of a second (its precision), where known
    // A CHAR value (a CHAR(n) column read padded to n, a CAST AS CHAR): compared blank-padded
    // with another CHAR or a text literal.
    bool fixedChar = false;
    int charWidth = 0;  // a CHAR value's n, where known
    // Where the body was rewritten into the layer's own form (TV_PAD, DECODE's CASE): the name the
    // engine would have given it as written, for a select list's column header.
    QString header;
    // The body is one call (a function's, or an operator's as the translation writes it): it
    // needs no parentheses around it.
    bool call = false;
    // A concatenation written as one TV_CONCAT, its operands: one in parentheses beside a ||
    // joins the concatenation around it rather than nest in it.
    QStringList concatOperands;
};

// The type of a call's result, from its name and its arguments' types.
Type functionType(const QString& name, const QList<Type>& args);
// Whether a call's result is of its first argument's type, a CHAR(n) one a CHAR(n) too: UPPER,
// LOWER and INITCAP, and the functions that give a row's value (MIN, MAX, LAG, FIRST_VALUE...).
// Oracle's other text functions give a VARCHAR2 (RPAD, TRIM, REPLACE, NVL, DECODE...).
bool keepsArgumentType(const QString& name);

inline bool numeric(Type t) {
    return t == Type::Number || t == Type::Null;
}

// The type of a column declared so ("DATE", "NUMBER(12,2)", "VARCHAR2(10)").
Type declaredType(const QString& declared);
// The digits of a second of a column declared TIMESTAMP[(n)] (6 where n is not given); -1 for
// a column declared otherwise.
int declaredStampDigits(const QString& declared);

}  // namespace tv::oracle_sql
