// Oracle's conversions where a function's arguments meet, for the typed queries. The
// translation writes DECODE and NVL2 as the engine's CASE, so that only the search reached and
// the result returned are evaluated (oracle_coerce.cpp); these give each value its type there:
// The value comes first in each, where the engine's parser takes a value nested deepest.
//   TV_DECODE_KEY(value, 'c' [, first search]) is a value as DECODE compares it, the kind `c`
//     the first search's (N number, T text, D date, ? as the first search's value is stored,
//     or without it as the value's own is):
//     a number in its one form, anything else its text, and NULL and the empty text a key of
//     their own that only they give, since DECODE matches NULL with NULL
//   TV_DECODE_RESULT(value, 'r') is DECODE's result returned as the first result's kind `r`
//     (Z a first result that is NULL: text)
//   TV_NVL2_RESULT(value, 'r') is NVL2's result returned as expr2's kind `r`
//   TV_PAD(text, n) is a CHAR(n) column's value, padded with blanks to n
//   TV_NULLIF(a, b, 'P') is NULLIF(a, b) of two CHAR values, compared blank-padded (their
//     trailing blanks left out); TV_NULLIF(a, key, 'I') of a DATE or TIMESTAMP a and the key
//     TV_DATE_KEY gives the other, compared as instants: a read once, NULL where they are equal
// A text that is no number where a number is wanted is Oracle's ORA-01722, named by the
// function typed.

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"

namespace tv::oracle_fn {

namespace {

// The kind `kind` of a translation's first argument ('N', 'T', '?'...), read without a copy.
char kindArg(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p && *p ? char(*p) : '?';
}

// The kind a value of unknown type compares as: a number stored as one, anything else as text.
char storedKind(sqlite3_value* v) {
    return isNumeric(v) ? 'N' : 'T';
}

// The value returned, as the kind `kind`.
void resultAs(sqlite3_context* ctx, sqlite3_value* v, char kind, const char* function) {
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (kind == 'N' && !isNumeric(v)) {
        if (const auto n = decimalArg(ctx, v, function)) resultDecimal(ctx, n, function);
        return;
    }
    if ((kind == 'T' || kind == 'Z') && isNumeric(v)) {
        resultText(ctx, valueText(v));
        return;
    }
    copyValue(ctx, v);
}

}  // namespace

void fnDecodeKey(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0)) {
        sqlite3_result_zeroblob(ctx, 0);  // no number or text equals it
        return;
    }
    char kind = kindArg(argv[1]);
    if (kind == '?') kind = argc < 3 ? storedKind(v) : isNull(argv[2]) ? 'T' : storedKind(argv[2]);
    if (kind == 'N') {
        if (type == SQLITE_INTEGER) return copyValue(ctx, v);
        if (const auto n = decimalArg(ctx, v, "DECODE")) resultDecimal(ctx, n, "DECODE");
        return;
    }
    if (type == SQLITE_TEXT) return copyValue(ctx, v);
    resultText(ctx, valueText(v));
}

void fnDecodeResult(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultAs(ctx, argv[0], kindArg(argv[1]), "DECODE");
}

void fnNvl2Result(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultAs(ctx, argv[0], kindArg(argv[1]), "NVL2");
}

// TV_PAD(text, n): a CHAR(n) column's value as Oracle holds it, its text padded with blanks to
// n characters (the table keeps it as it was inserted).
void fnCharPadded(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = valueText(argv[0]);
    const int length = sqlite3_value_int(argv[1]);
    if (text.size() >= length) return copyValue(ctx, argv[0]);
    resultText(ctx, text.leftJustified(length, ' '));
}

void fnNullif(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return copyValue(ctx, argv[0]);
    const QString a = valueText(argv[0]), b = valueText(argv[1]);
    bool equal = false;
    if (kindArg(argv[2]) == 'P') {
        auto unpadded = [](const QString& text) {
            qsizetype end = text.size();
            while (end > 0 && text[end - 1] == ' ') --end;
            return QStringView(text).left(end);
        };
        equal = unpadded(a) == unpadded(b);
    } else {
        equal = instantKeyText(a).value_or(a) == b;
    }
    if (equal)
        sqlite3_result_null(ctx);
    else
        copyValue(ctx, argv[0]);
}

}  // namespace tv::oracle_fn
