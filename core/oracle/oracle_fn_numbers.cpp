// Oracle's numeric functions. On doubles (the program's own statements): CEIL, FLOOR, MOD (the
// sign of the dividend; MOD(m, 0) is m), POWER, SQRT, EXP, LN, LOG(base, n) (an argument out of
// range is an error, as is a result too large), TRUNC(number[,digits]) and
// ROUND(number[,digits]) with decimal halves away from zero and negative digits (worked on the
// number's 15 significant digits, no text); ROUND and TRUNC of a date go to
// oracle_fn_dates.cpp. In decimal (registerDecimalFunctions): FLOOR, CEIL, ABS, SIGN, MOD,
// REMAINDER(m, n) (m - n * N, N the integer nearest m / n, the even one at a half; n = 0 is an
// error), POWER, SQRT, EXP, LN, LOG, SIN, COS, TAN, ASIN, ACOS, ATAN, ATAN2, SINH, COSH and TANH
// to the digits a number keeps (in place of the engine's own, on doubles), ROUND and TRUNC; and
// TV_ORDER_KEY / TV_ORDER_VALUE, by which a number past a double's digits, and an interval, is
// ordered.

#include <optional>
#include <string>
#include <string_view>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

namespace {

// --- Oracle's numeric functions ---------------------------------------------------------------
// On the values as doubles; an argument out of the function's range is an error, as Oracle's,
// and so is a result too large for a number.

void resultMath(sqlite3_context* ctx, const char* function, double r) {
    if (!std::isfinite(r)) {
        resultError(ctx, QStringLiteral("%1: numeric overflow").arg(QLatin1String(function)));
        return;
    }
    resultNumber(ctx, r == 0.0 ? 0.0 : r);
}

void outOfRange(sqlite3_context* ctx, const char* function, double v) {
    resultError(ctx, QStringLiteral("%1: argument '%2' is out of range")
                         .arg(QLatin1String(function), numberText(v)));
}

}  // namespace

void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = numberArg(ctx, argv[0], "CEIL")) resultMath(ctx, "CEIL", std::ceil(*v));
}
void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = numberArg(ctx, argv[0], "FLOOR")) resultMath(ctx, "FLOOR", std::floor(*v));
}

// MOD: the remainder with the sign of the dividend; a divisor of 0 gives the dividend.
void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 m = sqlite3_value_int64(argv[0]), n = sqlite3_value_int64(argv[1]);
        sqlite3_result_int64(ctx, n == 0 ? m : n == -1 ? 0 : m % n);
        return;
    }
    const auto m = numberArg(ctx, argv[0], "MOD");
    if (!m) return;
    const auto n = numberArg(ctx, argv[1], "MOD");
    if (!n) return;
    resultMath(ctx, "MOD", *n == 0 ? *m : std::fmod(*m, *n));
}

void fnPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto m = numberArg(ctx, argv[0], "POWER");
    if (!m) return;
    const auto n = numberArg(ctx, argv[1], "POWER");
    if (!n) return;
    if (*m < 0 && *n != std::trunc(*n)) return outOfRange(ctx, "POWER", *n);
    if (*m == 0 && *n < 0) return outOfRange(ctx, "POWER", *n);
    resultMath(ctx, "POWER", std::pow(*m, *n));
}

void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto v = numberArg(ctx, argv[0], "SQRT");
    if (!v) return;
    if (*v < 0) return outOfRange(ctx, "SQRT", *v);
    resultMath(ctx, "SQRT", std::sqrt(*v));
}

void fnExp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = numberArg(ctx, argv[0], "EXP")) resultMath(ctx, "EXP", std::exp(*v));
}

void fnLn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto v = numberArg(ctx, argv[0], "LN");
    if (!v) return;
    if (!(*v > 0)) return outOfRange(ctx, "LN", *v);
    resultMath(ctx, "LN", std::log(*v));
}

// LOG(base, n).
void fnLog(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto base = numberArg(ctx, argv[0], "LOG");
    if (!base) return;
    const auto n = numberArg(ctx, argv[1], "LOG");
    if (!n) return;
    if (!(*base > 0) || *base == 1) return outOfRange(ctx, "LOG", *base);
    if (!(*n > 0)) return outOfRange(ctx, "LOG", *n);
    const double r = *base == 10 ? std::log10(*n)
                     : *base == 2 ? std::log2(*n)
                                  : std::log(*n) / std::log(*base);
    resultMath(ctx, "LOG", r);
}

// Oracle's LOG takes a base; SQLite's of one argument (base 10) is not Oracle's.
void fnLogOne(sqlite3_context* ctx, int, sqlite3_value**) {
    resultError(ctx, QStringLiteral("LOG takes a base and a number"));
}

namespace {

// A whole number is its own ROUND and TRUNC at places of 0 or more, and is cut to tens or
// hundreds in whole numbers: no double in between takes its digits past the 15th
// (1234567890123456). False for any other value, which the caller cuts.
bool resultWholeCut(sqlite3_context* ctx, sqlite3_value* v, int digits, bool round) {
    if (sqlite3_value_type(v) != SQLITE_INTEGER) return false;
    if (digits >= 0) {
        copyValue(ctx, v);
        return true;
    }
    const OraNumber n = OraNumber::fromInteger(sqlite3_value_int64(v));
    const auto whole = (round ? n.rounded(digits) : n.truncated(digits)).toInt64();
    if (!whole) return false;
    sqlite3_result_int64(ctx, *whole);
    return true;
}

}  // namespace

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0]))
        if (auto dt = dateArg(argv[0])) return cutDateCall(ctx, argc, argv, {dt->date(), dt->time()}, true);
    const auto value = numberArg(ctx, argv[0], "ROUND");
    if (!value) return;
    const auto digits = digitsArg(ctx, argc, argv, "ROUND");
    if (!digits) return;
    if (resultWholeCut(ctx, argv[0], *digits, true)) return;
    resultNumber(ctx, OraRound(*value, *digits));
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0]))
        if (auto dt = dateArg(argv[0]))
            return cutDateCall(ctx, argc, argv, {dt->date(), dt->time()}, false);
    const auto value = numberArg(ctx, argv[0], "TRUNC");
    if (!value) return;
    const auto digits = digitsArg(ctx, argc, argv, "TRUNC");
    if (!digits) return;
    if (resultWholeCut(ctx, argv[0], *digits, false)) return;
    resultNumber(ctx, OraFix(*value, *digits));
}

void fnDecimalFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = decimalArg(ctx, argv[0], "FLOOR")) resultDecimal(ctx, v->floor(), "FLOOR");
}
void fnDecimalCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = decimalArg(ctx, argv[0], "CEIL")) resultDecimal(ctx, v->ceil(), "CEIL");
}
void fnDecimalAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = decimalArg(ctx, argv[0], "ABS"))
        resultDecimal(ctx, v->negative() ? -*v : *v, "ABS");
}
void fnDecimalSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = decimalArg(ctx, argv[0], "SIGN"))
        sqlite3_result_int(ctx, v->isZero() ? 0 : v->negative() ? -1 : 1);
}

void fnDecimalMod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
        return fnMod(ctx, argc, argv);
    OraNumber a, b;
    if (!decimalArgs(ctx, argv, "MOD", a, b)) return;
    resultDecimal(ctx, OraNumber::mod(a, b), "MOD");
}

// REMAINDER(m, n): m - n * N, N the integer nearest m / n (the even one at a half); a divisor
// of 0 is an error, as Oracle's on NUMBER.
void fnRemainder(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraNumber a, b;
    if (!decimalArgs(ctx, argv, "REMAINDER", a, b)) return;
    if (b.isZero()) {
        resultError(ctx, QStringLiteral("REMAINDER: divisor is equal to zero"));
        return;
    }
    resultDecimal(ctx, OraNumber::remainder(a, b), "REMAINDER");
}

namespace {

// POWER, SQRT, EXP, LN and LOG in decimal, to the digits a number keeps; an argument outside
// the function's domain is an error, as Oracle's.
void decimalOutOfRange(sqlite3_context* ctx, const char* function, const OraNumber& v) {
    resultError(ctx, QStringLiteral("%1: argument '%2' is out of range")
                         .arg(QLatin1String(function), QString::fromStdString(v.text())));
}

}  // namespace

void fnDecimalPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraNumber m, n;
    if (!decimalArgs(ctx, argv, "POWER", m, n)) return;
    if ((m.negative() && !n.isInteger()) || (m.isZero() && n.negative()))
        return decimalOutOfRange(ctx, "POWER", n);
    resultDecimal(ctx, OraNumber::power(m, n), "POWER");
}

void fnDecimalSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto v = decimalArg(ctx, argv[0], "SQRT");
    if (!v) return;
    if (v->negative()) return decimalOutOfRange(ctx, "SQRT", *v);
    resultDecimal(ctx, v->sqrt(), "SQRT");
}

void fnDecimalExp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto v = decimalArg(ctx, argv[0], "EXP")) resultDecimal(ctx, v->exp(), "EXP");
}

void fnDecimalLn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto v = decimalArg(ctx, argv[0], "LN");
    if (!v) return;
    if (v->negative() || v->isZero()) return decimalOutOfRange(ctx, "LN", *v);
    resultDecimal(ctx, v->ln(), "LN");
}

// LOG(base, n).
void fnDecimalLog(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraNumber base, n;
    if (!decimalArgs(ctx, argv, "LOG", base, n)) return;
    if (base.negative() || base.isZero() || base == OraNumber::fromInteger(1))
        return decimalOutOfRange(ctx, "LOG", base);
    if (n.negative() || n.isZero()) return decimalOutOfRange(ctx, "LOG", n);
    resultDecimal(ctx, OraNumber::log(base, n), "LOG");
}

void decimalTrig(sqlite3_context* ctx, sqlite3_value** argv, OraNumber::Trig f) {
    // In the order of OraNumber::Trig.
    static const char* const names[] = {"SIN",  "COS",  "TAN",  "ASIN", "ACOS",
                                        "ATAN", "SINH", "COSH", "TANH"};
    const char* function = names[int(f)];
    const auto v = decimalArg(ctx, argv[0], function);
    if (!v) return;
    const bool inverse = f == OraNumber::Trig::Asin || f == OraNumber::Trig::Acos;
    const bool angle =
        f == OraNumber::Trig::Sin || f == OraNumber::Trig::Cos || f == OraNumber::Trig::Tan;
    if ((inverse && OraNumber::compare(v->negative() ? -*v : *v, OraNumber::fromInteger(1)) > 0) ||
        (angle && v->magnitude() >= OraNumber::kLargestAngle))
        return decimalOutOfRange(ctx, function, *v);
    resultDecimal(ctx, OraNumber::trig(f, *v), function);
}

// ATAN2(y, x).
void fnDecimalAtan2(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraNumber y, x;
    if (!decimalArgs(ctx, argv, "ATAN2", y, x)) return;
    resultDecimal(ctx, OraNumber::atan2(y, x), "ATAN2");
}

namespace {

// ROUND and TRUNC of a number in decimal; of a date as registerOracleFunctions's.
void decimalCut(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    const char* name = round ? "ROUND" : "TRUNC";
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && dateArg(argv[0]))
        return round ? fnRound(ctx, argc, argv) : fnTrunc(ctx, argc, argv);
    const auto value = decimalArg(ctx, argv[0], name);
    if (!value) return;
    const auto digits = digitsArg(ctx, argc, argv, name);
    if (!digits) return;
    resultDecimal(ctx, round ? value->rounded(*digits) : value->truncated(*digits), name);
}

}  // namespace

void fnDecimalRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    decimalCut(ctx, argc, argv, true);
}
void fnDecimalTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    decimalCut(ctx, argc, argv, false);
}

namespace {

// An interval's key: "I", then "0" below zero or "1" from it, then its nanoseconds in 24 digits
// (their nines' complement below zero), so that the keys sort as the durations do.
constexpr int kIntervalKeyDigits = 24;

std::string intervalKey(DayToSecond nanos) {
    const bool negative = nanos < 0;
    DayToSecond magnitude = negative ? -nanos : nanos;
    std::string digits(kIntervalKeyDigits, '0');
    for (int k = kIntervalKeyDigits - 1; k >= 0 && magnitude > 0; --k, magnitude /= 10)
        digits[size_t(k)] = char('0' + int(magnitude % 10));
    if (negative)
        for (char& d : digits) d = char('9' - (d - '0'));
    return std::string("I") + (negative ? '0' : '1') + digits;
}

std::optional<DayToSecond> intervalOfKey(std::string_view key) {
    if (key.size() != 2 + kIntervalKeyDigits || key[0] != 'I' || (key[1] != '0' && key[1] != '1'))
        return std::nullopt;
    const bool negative = key[1] == '0';
    DayToSecond nanos = 0;
    for (const char c : key.substr(2)) {
        if (c < '0' || c > '9') return std::nullopt;
        nanos = nanos * 10 + (negative ? '9' - c : c - '0');
    }
    return negative ? -nanos : nanos;
}

}  // namespace

// TV_ORDER_KEY(n): a text whose order is the numbers' order, whatever their digits (a number
// past a double's digits is held as its text, which SQLite would sort after every number), or
// the intervals' order as durations (an interval is held as its text, "+01 ..." beside
// "-00 ..."); TV_ORDER_VALUE(key) the number or the interval again, for MIN and MAX.
void fnOrderKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        if (const auto interval = parseDayToSecond(argText(argv[0]))) {
            const std::string key = intervalKey(*interval);
            sqlite3_result_text(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
            return;
        }
    const auto n = decimalArg(ctx, argv[0], "ORDER BY");
    if (!n) return;
    const std::string key = n->sortKey();
    sqlite3_result_text(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}
void fnOrderValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return copyValue(ctx, argv[0]);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view key(p ? p : "", size_t(sqlite3_value_bytes(argv[0])));
    if (const auto interval = intervalOfKey(key))
        return resultText(ctx, dayToSecondText(*interval));
    const auto n = OraNumber::fromSortKey(key);
    if (!n) return copyValue(ctx, argv[0]);
    resultDecimal(ctx, n, "MAX");
}

}  // namespace tv::oracle_fn
