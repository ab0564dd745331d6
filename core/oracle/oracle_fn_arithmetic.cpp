// Oracle's operators as the translation writes them. TV_PLUS and TV_MINUS decide by the values:
// a date (stored text) +/- a number of days (fractions are times of day, kept to the second) is a
// date; date - date is the days between, as a number; date + date and number - date are errors.
// A TIMESTAMP (its text holds a fraction of a second) minus a TIMESTAMP or a DATE, or a DATE
// minus a TIMESTAMP, is an INTERVAL DAY TO SECOND (its text "+01 01:30:00.000000"); a DATE or a
// TIMESTAMP +/- an interval is one of its own kind, interval +/- interval an interval, and an
// interval times or divided by a number an interval (TV_TIMES, TV_DIV); an interval beside a
// number in + or - is Oracle's ORA-30081.
// TV_DIV is the exact quotient (7/2 is 3.5, an exact integer quotient stays an integer); a
// divisor of zero is an error, as in Oracle. Under decimal arithmetic TV_PLUS, TV_MINUS,
// TV_TIMES and TV_DIV work in decimal, and TV_CMP(a, b) compares two numbers as decimals (two
// intervals as intervals); the usual operands (at most 15 significant digits) are worked
// without a decimal object.

#include <QDateTime>
#include <QStringList>
#include <cmath>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

namespace {

// An operand of + and - as Oracle sees it: a number, or a date (stored ISO text).
struct Operand {
    enum Kind { Null, Integer, Real, Date, Interval } kind = Null;
    sqlite3_int64 integer = 0;
    double real = 0;
    qint64 seconds = 0;  // a date: seconds since the start of the Julian day count
    Instant instant;     // a date or a TIMESTAMP, to the nanosecond
    DayToSecond interval = 0;
};

constexpr qint64 kDaySeconds = 86400;

std::optional<Operand> operandOf(sqlite3_context* ctx, sqlite3_value* v) {
    Operand o;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return o;
        case SQLITE_INTEGER:
            o.kind = Operand::Integer;
            o.integer = sqlite3_value_int64(v);
            return o;
        case SQLITE_FLOAT:
            o.kind = Operand::Real;
            o.real = sqlite3_value_double(v);
            return o;
        default:
            break;
    }
    const QString text = argText(v);
    if (text.isEmpty()) return o;
    if (const auto at = instantArg(v)) {
        o.kind = Operand::Date;
        o.instant = *at;
        // A TIMESTAMP counts as the DATE of its second beside a number of days.
        DayToSecond seconds = at->nanos / kNanosPerSecond;
        if (at->nanos % kNanosPerSecond < 0) --seconds;
        o.seconds = qint64(seconds);
        return o;
    }
    if (const auto interval = parseDayToSecond(text)) {
        o.kind = Operand::Interval;
        o.interval = *interval;
        return o;
    }
    if (auto n = parseNumber(text)) {
        o.kind = Operand::Real;
        o.real = *n;
        return o;
    }
    resultError(ctx, QStringLiteral("invalid number: '%1'").arg(text));
    return std::nullopt;
}

double realOf(const Operand& o) {
    return o.kind == Operand::Integer ? static_cast<double>(o.integer) : o.real;
}

void resultDate(sqlite3_context* ctx, qint64 seconds) {
    const qint64 day =
        seconds >= 0 ? seconds / kDaySeconds : -((-seconds + kDaySeconds - 1) / kDaySeconds);
    const QDate date = QDate::fromJulianDay(day);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        resultError(ctx, QStringLiteral("a date out of range"));
        return;
    }
    const QTime time =
        QTime::fromMSecsSinceStartOfDay(static_cast<int>((seconds - day * kDaySeconds) * 1000));
    resultText(ctx, isoDateTimeText(QDateTime(date, time)));
}

// Both operands of an arithmetic function; false when the result is already given (NULL for a
// NULL operand, or an error).
bool operands(sqlite3_context* ctx, sqlite3_value** argv, Operand& a, Operand& b) {
    const auto first = operandOf(ctx, argv[0]);
    if (!first) return false;
    const auto second = operandOf(ctx, argv[1]);
    if (!second) return false;
    if (first->kind == Operand::Null || second->kind == Operand::Null) {
        sqlite3_result_null(ctx);
        return false;
    }
    a = *first;
    b = *second;
    return true;
}

// A number of days as whole seconds: a date keeps seconds, as Oracle's does. Held within
// twice the years a date may have, so that the sum stays a date's error, never an overflow.
qint64 daySeconds(const Operand& o) {
    constexpr double kBound = 2.0 * 10000 * 366 * kDaySeconds;
    const double secs = realOf(o) * kDaySeconds;
    if (!(secs > -kBound)) return static_cast<qint64>(-kBound);
    if (!(secs < kBound)) return static_cast<qint64>(kBound);
    return std::llround(secs);
}

// `decimal`: the difference of two dates is the exact quotient of their seconds by a day's
// (16 hours are .6666666666666666666666666666666666666667 days, not a double's 15 digits).
void arithmetic(sqlite3_context* ctx, sqlite3_value** argv, bool plus, bool decimal = false) {
    Operand a, b;
    if (!operands(ctx, argv, a, b)) return;
    const bool aDate = a.kind == Operand::Date, bDate = b.kind == Operand::Date;
    const bool aInterval = a.kind == Operand::Interval, bInterval = b.kind == Operand::Interval;
    if (aInterval || bInterval) {
        if (aInterval && bInterval) {
            resultText(ctx,
                       dayToSecondText(plus ? a.interval + b.interval : a.interval - b.interval));
        } else if (aDate || (bDate && plus)) {
            const Instant& at = aDate ? a.instant : b.instant;
            const DayToSecond by = aDate ? b.interval : a.interval;
            resultInstant(ctx, plus ? at.nanos + by : at.nanos - by, at.digits);
        } else {
            resultError(
                ctx, QStringLiteral("ORA-30081: invalid data type for datetime/interval "
                                    "arithmetic: %1 %2 %3")
                         .arg(valueText(argv[0]), plus ? QStringLiteral("+") : QStringLiteral("-"),
                              valueText(argv[1])));
        }
        return;
    }
    if (aDate && bDate) {
        if (plus) {
            resultError(ctx, QStringLiteral("a date cannot be added to a date"));
            return;
        }
        if (a.instant.digits > 0 || b.instant.digits > 0) {
            // A TIMESTAMP's difference is an INTERVAL DAY TO SECOND, to the nanosecond.
            resultText(ctx, dayToSecondText(a.instant.nanos - b.instant.nanos));
            return;
        }
        if (decimal)
            resultDecimal(ctx,
                          OraNumber::divide(OraNumber::fromInteger(a.seconds - b.seconds),
                                            OraNumber::fromInteger(kDaySeconds)),
                          "-");
        else
            resultNumber(ctx, static_cast<double>(a.seconds - b.seconds) / kDaySeconds);
        return;
    }
    if (aDate) {
        resultDate(ctx, a.seconds + (plus ? daySeconds(b) : -daySeconds(b)));
        return;
    }
    if (bDate) {
        if (!plus) {
            resultError(ctx, QStringLiteral("a date cannot be subtracted from a number"));
            return;
        }
        resultDate(ctx, b.seconds + daySeconds(a));
        return;
    }
    if (a.kind == Operand::Integer && b.kind == Operand::Integer) {
        sqlite3_int64 r;
        const bool overflow = plus ? __builtin_add_overflow(a.integer, b.integer, &r)
                                   : __builtin_sub_overflow(a.integer, b.integer, &r);
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    sqlite3_result_double(ctx, plus ? realOf(a) + realOf(b) : realOf(a) - realOf(b));
}

}  // namespace

void fnPlus(sqlite3_context* ctx, int, sqlite3_value** argv) {
    arithmetic(ctx, argv, true);
}
void fnMinus(sqlite3_context* ctx, int, sqlite3_value** argv) {
    arithmetic(ctx, argv, false);
}

void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Operand a, b;
    if (!operands(ctx, argv, a, b)) return;
    if (a.kind == Operand::Date || b.kind == Operand::Date) {
        resultError(ctx, QStringLiteral("a date cannot be divided"));
        return;
    }
    if (realOf(b) == 0.0) {
        resultError(ctx, QStringLiteral("divisor is equal to zero"));
        return;
    }
    if (a.kind == Operand::Integer && b.kind == Operand::Integer && b.integer != -1 &&
        a.integer % b.integer == 0) {
        sqlite3_result_int64(ctx, a.integer / b.integer);
        return;
    }
    sqlite3_result_double(ctx, realOf(a) / realOf(b));
}

namespace {

// The usual operands, done without a decimal object: a number of at most 15 significant digits
// as mantissa * 10^-places, a whole number below 10^15 or a double's short decimal (which is
// the decimal decimalArg reads it as); false for any other.
bool shortOperand(sqlite3_value* v, std::int64_t& mantissa, int& places) {
    constexpr std::int64_t kShort = 1000000000000000;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            mantissa = sqlite3_value_int64(v);
            places = 0;
            return mantissa > -kShort && mantissa < kShort;
        case SQLITE_FLOAT:
            return OraNumber::shortDecimal(sqlite3_value_double(v), mantissa, places);
        default:
            return false;
    }
}

// Two short operands at their common places: a = x * 10^-places, b = y * 10^-places.
bool shortOperands(sqlite3_value** argv, Wide& x, Wide& y, int& places) {
    std::int64_t ma, mb;
    int pa, pb;
    if (!shortOperand(argv[0], ma, pa) || !shortOperand(argv[1], mb, pb)) return false;
    places = std::max(pa, pb);
    x = ma, y = mb;
    for (int k = pa; k < places; ++k) x *= 10;
    for (int k = pb; k < places; ++k) y *= 10;
    return true;
}

// True when an operand is a date (stored text) or an interval, which + and - work on as such.
bool anyDate(sqlite3_value** argv, int argc) {
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_TEXT &&
            (dateArg(argv[k]) || parseDayToSecond(argText(argv[k]))))
            return true;
    return false;
}

// An interval times or divided by a number, its result given; false, with nothing given, when
// neither operand is an interval. Beside anything but a number (or as the divisor) it is
// Oracle's ORA-30081.
bool scaledInterval(sqlite3_context* ctx, sqlite3_value** argv, bool divide) {
    const auto first = sqlite3_value_type(argv[0]) == SQLITE_TEXT
                           ? parseDayToSecond(argText(argv[0]))
                           : std::nullopt;
    const auto second = sqlite3_value_type(argv[1]) == SQLITE_TEXT
                            ? parseDayToSecond(argText(argv[1]))
                            : std::nullopt;
    if (!first && !second) return false;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return true;
    }
    sqlite3_value* factor = first ? argv[1] : argv[0];
    if ((first && second) || (divide && !first) || !isNumeric(factor)) {
        resultError(ctx,
                    QStringLiteral("ORA-30081: invalid data type for datetime/interval "
                                   "arithmetic: %1 %2 %3")
                        .arg(valueText(argv[0]), divide ? QStringLiteral("/") : QStringLiteral("*"),
                             valueText(argv[1])));
        return true;
    }
    const long double n = sqlite3_value_double(factor);
    if (divide && n == 0) {
        resultError(ctx, QStringLiteral("divisor is equal to zero"));
        return true;
    }
    const long double nanos = static_cast<long double>(first.value_or(second.value_or(0)));
    const long double scaled = divide ? nanos / n : nanos * n;
    // Past 999999999 days no interval remains.
    if (!(std::fabs(scaled) < 8.64e22L)) {
        resultError(ctx, QStringLiteral("ORA-01873: the leading precision of the interval is "
                                        "too small"));
        return true;
    }
    const long double seconds = std::truncl(scaled / kNanosPerSecond);
    resultText(ctx, dayToSecondText(DayToSecond(static_cast<qint64>(seconds)) * kNanosPerSecond +
                                    std::llroundl(scaled - seconds * kNanosPerSecond)));
    return true;
}

void decimalSum(sqlite3_context* ctx, sqlite3_value** argv, bool plus) {
    if (anyDate(argv, 2)) return arithmetic(ctx, argv, plus, true);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        sqlite3_int64 r;
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        if (!(plus ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r))) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    Wide x, y;
    int places;
    if (shortOperands(argv, x, y, places) && resultScaled(ctx, plus ? x + y : x - y, places)) return;
    const char* name = plus ? "+" : "-";
    OraNumber a, b;
    if (!decimalArgs(ctx, argv, name, a, b)) return;
    resultDecimal(ctx, plus ? OraNumber::add(a, b) : OraNumber::subtract(a, b), name);
}

}  // namespace

void fnDecimalPlus(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSum(ctx, argv, true);
}
void fnDecimalMinus(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSum(ctx, argv, false);
}

// Two whole numbers whose product 64 bits hold: the product given; false for any others.
bool wholeProduct(sqlite3_context* ctx, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER ||
        sqlite3_value_type(argv[1]) != SQLITE_INTEGER)
        return false;
    sqlite3_int64 r;
    if (__builtin_mul_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r))
        return false;
    sqlite3_result_int64(ctx, r);
    return true;
}

namespace {

// a * b in decimal: an interval scaled, the usual operands without a decimal object, else the
// exact product of the two as decimals. On the connection with decimal arithmetic a double is
// read at its 15 digits and the product given with every digit; on the program's, a double is
// the figure written in it (as the program's sums read it) and the product is given as a number
// column keeps a figure, else as its nearest double: no binary noise is made, and none a factor
// holds is taken back.
void decimalProduct(sqlite3_context* ctx, sqlite3_value** argv, bool program) {
    if (scaledInterval(ctx, argv, false)) return;
    if (anyDate(argv, 2)) {
        resultError(ctx, QStringLiteral("a date cannot be multiplied"));
        return;
    }
    if (wholeProduct(ctx, argv)) return;
    std::int64_t ma, mb;
    int pa, pb;
    if (shortOperand(argv[0], ma, pa) && shortOperand(argv[1], mb, pb) &&
        resultScaled(ctx, Wide(ma) * mb, pa + pb))
        return;
    OraNumber a, b;
    if (!program) {
        if (!decimalArgs(ctx, argv, "*", a, b)) return;
        return resultDecimal(ctx, OraNumber::multiply(a, b), "*");
    }
    for (int k = 0; k < 2; ++k) {
        std::optional<OraNumber> n;
        if (sqlite3_value_type(argv[k]) == SQLITE_FLOAT &&
            std::isfinite(sqlite3_value_double(argv[k])))
            n = OraNumber::fromDoubleDigits(sqlite3_value_double(argv[k]));
        else
            n = decimalArg(ctx, argv[k], "*");
        if (!n) return;
        (k == 0 ? a : b) = std::move(*n);
    }
    const std::optional<OraNumber> product = OraNumber::multiply(a, b);
    if (!product) return resultError(ctx, QStringLiteral("*: numeric overflow"));
    if (!resultKept(ctx, *product)) sqlite3_result_double(ctx, product->toDouble());
}

}  // namespace

void fnDecimalTimes(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalProduct(ctx, argv, false);
}

void fnProgramTimes(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalProduct(ctx, argv, true);
}

// TV_UNITS(lots, lot, words...): the units of a quantity in lots, worked exactly and kept as a
// number column keeps a figure: a whole number of 64 bits, or a double that is the product
// itself. Any other product is refused, naming what the words say joined by blanks (a trade, a
// position; put together only then), never stored as the nearest double. NULL where either
// factor is.
void fnUnits(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 2) {
        resultError(ctx, QStringLiteral("TV_UNITS takes the lots and the lot"));
        return;
    }
    if (wholeProduct(ctx, argv)) return;
    OraNumber a, b;
    if (!decimalArgs(ctx, argv, "TV_UNITS", a, b)) return;
    // Lots and a lot of 19 digits each make no more digits than a number keeps: the product is
    // exact.
    const std::optional<OraNumber> product = OraNumber::multiply(a, b);
    if (product && resultKept(ctx, *product)) return;
    QStringList words;
    for (int i = 2; i < argc; ++i)
        if (!isNull(argv[i])) words << valueText(argv[i]);
    resultError(
        ctx, QStringLiteral("%1: %2 lots at a lot of %3 make %4 units, more than a number "
                            "keeps exactly")
                 .arg(words.join(QLatin1Char(' ')), valueText(argv[0]), valueText(argv[1]),
                      product ? QString::fromStdString(product->text()) : QStringLiteral("more")));
}

// The quotient to the digits a number keeps: 1/3 is .3333333333333333333333333333333333333333.
void fnDecimalDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (scaledInterval(ctx, argv, true)) return;
    if (anyDate(argv, 2)) {
        resultError(ctx, QStringLiteral("a date cannot be divided"));
        return;
    }
    OraNumber a, b;
    if (!decimalArgs(ctx, argv, "/", a, b)) return;
    if (b.isZero()) {
        resultError(ctx, QStringLiteral("divisor is equal to zero"));
        return;
    }
    resultDecimal(ctx, OraNumber::divide(a, b), "/");
}

// -1, 0 or 1 as a is below, at or above b, numbers as decimals (two intervals as intervals);
// two texts that are no numbers compare as texts, a number and such a text is Oracle's invalid
// number. Nullopt for a NULL (`failed` unset) or an error, which is the call's result then.
std::optional<int> decimalCompare(sqlite3_context* ctx, sqlite3_value* x, sqlite3_value* y,
                                  bool& failed) {
    failed = false;
    if (isNull(x) || isNull(y)) return std::nullopt;
    const int ta = sqlite3_value_type(x), tb = sqlite3_value_type(y);
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(x), b = sqlite3_value_int64(y);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    sqlite3_value* argv[] = {x, y};
    Wide wx, wy;
    int places;
    if (shortOperands(argv, wx, wy, places)) return wx < wy ? -1 : wx > wy ? 1 : 0;
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        const QString a = argText(x), b = argText(y);
        const auto ia = parseDayToSecond(a), ib = parseDayToSecond(b);
        if (ia && ib) return *ia < *ib ? -1 : *ia > *ib ? 1 : 0;
        const auto na = OraNumber::parse(a.toStdString()), nb = OraNumber::parse(b.toStdString());
        if (!na || !nb) {
            const int c = a.compare(b);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
    }
    OraNumber a, b;
    if (!decimalArgs(ctx, argv, "a comparison", a, b)) {
        failed = true;
        return std::nullopt;
    }
    return OraNumber::compare(a, b);
}

// TV_CMP(a, b): -1, 0 or 1 as a is below, at or above b (decimalCompare).
void fnDecimalCompare(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool failed = false;
    if (const auto c = decimalCompare(ctx, argv[0], argv[1], failed))
        sqlite3_result_int(ctx, *c);
    else if (!failed)
        sqlite3_result_null(ctx);
}

// TV_BETWEEN(x, low, high): x BETWEEN low AND high, compared as TV_CMP compares, with x read
// once: 1, 0, or NULL where a comparison is unknown and none is false; the high bound is not
// compared where the low one is false already, as AND would not.
void fnDecimalBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool failed = false;
    const auto low = decimalCompare(ctx, argv[0], argv[1], failed);
    if (failed) return;
    if (low && *low < 0) return sqlite3_result_int(ctx, 0);
    const auto high = decimalCompare(ctx, argv[0], argv[2], failed);
    if (failed) return;
    if (high && *high > 0) return sqlite3_result_int(ctx, 0);
    if (!low || !high) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, 1);
}

}  // namespace tv::oracle_fn
