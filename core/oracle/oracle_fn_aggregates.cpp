// Oracle's aggregates where SQLite's differ: SUM and AVG in decimal, plain and analytic, on a
// connection with decimal arithmetic, and the program's exact SUM and ROUND(SUM(x), n); and AGG(x)
// KEEP (DENSE_RANK FIRST|LAST ORDER BY ...) as the translation writes it, TV_KEEP_MIN, _MAX, _SUM,
// _AVG (in decimal) and _COUNT. Oracle's aggregates that SQLite lacks, plain and analytic, in
// decimal: VARIANCE, VAR_POP, VAR_SAMP, STDDEV, STDDEV_POP, STDDEV_SAMP and MEDIAN; and LISTAGG as
// the translation writes it, TV_LISTAGG(text, separator, k1, 'ASC NULLS LAST', ...).

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_functions.h"

namespace tv::oracle_fn {

namespace {

// --- Exact sums: Oracle's SUM and AVG in decimal, and the program's sums -----------------------
//
// On a connection with decimal arithmetic SUM and AVG (plain and analytic) add as Oracle adds:
// over 100 rows of 0.1 the sum is 10. A value is read as the other decimal functions read it.
// The program's connection sums the same way (registerOracleFunctions): its SUM, and ROUND(SUM(x),
// n) as the translation writes it, TV_ROUND_SUM(x, n, 'SUM(x)'). There a double is read as the
// figure written in it (fromDoubleDigits), so that a figure its column keeps in a double of 16 or
// 17 digits (12345678901234.56) is summed as itself.
//
// The usual figures (whole numbers and doubles of at most 17 digits) are added as one whole
// number at a common scale, without a decimal object per row; a sum past what that holds, or a
// value held as its text, goes on in OraNumber.

// How a double is read: at its 15 significant digits, as the typed queries' decimal functions
// read a number; or as the figure written in it, as the program's sums read its columns.
enum class DoubleReading { FifteenDigits, Written };

class DecimalSum {
  public:
    explicit DecimalSum(DoubleReading reading) : reading_(reading) {}

    // False, with the error given, for a value that is no number.
    bool add(sqlite3_context* ctx, sqlite3_value* v, bool plus, const char* function) {
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL) return true;
        if (type == SQLITE_INTEGER && addScaled(sqlite3_value_int64(v), 0, plus))
            return count(plus);
        std::optional<OraNumber> n;
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (std::isnan(d)) return true;
            tookDouble_ = true;
            std::int64_t mantissa;
            int scale;
            if (decompose(d, mantissa, scale) && addScaled(mantissa, scale, plus))
                return count(plus);
            n = reading_ == DoubleReading::Written ? OraNumber::fromDoubleDigits(d)
                                                   : OraNumber::fromDouble(d);
            if (!n) {
                resultError(ctx,
                            QStringLiteral("%1: numeric overflow").arg(QLatin1String(function)));
                return false;
            }
        } else {
            sqlite3_context* probe = ctx;
            n = decimalArg(probe, v, function);
            if (!n) return type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0;  // '' is NULL
        }
        if (!slow_) slow_ = OraNumber();
        const auto sum = plus ? OraNumber::add(*slow_, *n) : OraNumber::subtract(*slow_, *n);
        if (!sum) {
            resultError(ctx, QStringLiteral("%1: numeric overflow").arg(QLatin1String(function)));
            return false;
        }
        slow_ = *sum;
        return count(plus);
    }
    std::int64_t rows() const { return rows_; }
    // Whether a double was among the values: a figure worked out in binary, whose noise past its
    // digits the exact total cannot take back.
    bool tookDouble() const { return tookDouble_; }
    // The sum without a decimal object, as m * 10^-places at its fewest places; false where it
    // went on in OraNumber, for total() to give.
    bool shortSum(Wide& m, int& places) const {
        if (slow_) return false;
        m = scaled_;
        places = scale_;
        while (places > 0 && m % 10 == 0) m /= 10, --places;
        return true;
    }
    std::optional<OraNumber> total() const {
        OraNumber whole;
        if (scaled_ != 0) {
            const bool negative = scaled_ < 0;
            UWide m = negative ? -static_cast<UWide>(scaled_)
                                           : static_cast<UWide>(scaled_);
            std::string digits;
            while (m) digits.insert(digits.begin(), char('0' + int(m % 10))), m /= 10;
            if (scale_ > 0) digits += "e-" + std::to_string(scale_);
            whole = *OraNumber::parse((negative ? "-" : "") + digits);
        }
        if (!slow_) return whole.roundedToDigits(OraNumber::kDigits);
        return OraNumber::add(whole, *slow_);
    }

  private:
    DoubleReading reading_;
    Wide scaled_ = 0;  // the sum times 10^scale_
    int scale_ = 0;
    std::optional<OraNumber> slow_;
    std::int64_t rows_ = 0;
    bool tookDouble_ = false;

    bool count(bool plus) {
        rows_ += plus ? 1 : -1;
        return true;
    }
    // A double as the decimal it is read as: mantissa * 10^-scale.
    bool decompose(double d, std::int64_t& mantissa, int& scale) const {
        if (!std::isfinite(d)) return false;
        if (d == 0) {
            mantissa = 0, scale = 0;
            return true;
        }
        if (OraNumber::shortDecimal(d, mantissa, scale)) return true;
        char buf[40];
        const auto r = reading_ == DoubleReading::Written
                           ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific)
                           : std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific,
                                           OraNumber::kDoubleDigits - 1);
        const char* p = buf;
        const bool negative = *p == '-';
        if (negative) ++p;
        std::int64_t m = 0;
        int digits = 0;
        for (; p < r.ptr && *p != 'e'; ++p)
            if (*p != '.') m = m * 10 + (*p - '0'), ++digits;
        if (p == r.ptr) return false;
        // The buffer holds no terminating NUL: the exponent is read up to its end only.
        const char* e = p + 1;
        if (e < r.ptr && *e == '+') ++e;  // from_chars takes no plus sign
        int exponent = 0;
        if (std::from_chars(e, r.ptr, exponent).ec != std::errc()) return false;
        scale = digits - 1 - exponent;
        while (m % 10 == 0 && scale > 0) m /= 10, --scale;
        if (scale < 0) {
            if (scale < -18) return false;
            while (scale < 0) {
                if (__builtin_mul_overflow(m, std::int64_t(10), &m)) return false;
                ++scale;
            }
        }
        mantissa = negative ? -m : m;
        return scale <= 36;
    }
    static bool times10(Wide& v, int count) {
        for (; count > 0; --count)
            if (__builtin_mul_overflow(v, Wide(10), &v)) return false;
        return true;
    }
    bool addScaled(std::int64_t mantissa, int scale, bool plus) {
        Wide value = mantissa;
        Wide sum = scaled_;
        int common = scale_;
        if (scale > scale_) {
            if (!times10(sum, scale - scale_)) return false;
            common = scale;
        } else if (!times10(value, scale_ - scale)) {
            return false;
        }
        if (plus ? __builtin_add_overflow(sum, value, &sum)
                 : __builtin_sub_overflow(sum, value, &sum))
            return false;
        // Kept below 10^38, so that a total is never rounded.
        static const Wide limit = [] {
            Wide l = 1;
            for (int k = 0; k < 37; ++k) l *= 10;
            return l;
        }();
        if (sum >= limit || sum <= -limit) return false;
        scaled_ = sum;
        scale_ = common;
        return true;
    }
};

// One sum's state, in SQLite's slot for it. TV_ROUND_SUM keeps its places and the sum as the
// statement writes it from its first row: SQLite gives the final step no arguments.
struct SumState {
    explicit SumState(DoubleReading reading) : sum(reading) {}
    DecimalSum sum;
    bool started = false;
    int places = 0;
    QString written;
};

SumState* sumStateOf(sqlite3_context* ctx, bool create,
                     DoubleReading reading = DoubleReading::FifteenDigits) {
    auto** slot = static_cast<SumState**>(
        sqlite3_aggregate_context(ctx, create ? int(sizeof(SumState*)) : 0));
    if (!slot) {
        if (create) sqlite3_result_error_nomem(ctx);
        return nullptr;
    }
    if (!*slot && create) *slot = new SumState(reading);
    return *slot;
}

void forgetSumState(sqlite3_context* ctx) {
    if (auto** slot = static_cast<SumState**>(sqlite3_aggregate_context(ctx, 0))) {
        delete *slot;
        *slot = nullptr;
    }
}

void decimalSumStep(sqlite3_context* ctx, sqlite3_value** argv, bool plus, const char* function,
                    DoubleReading reading = DoubleReading::FifteenDigits) {
    try {
        if (SumState* s = sumStateOf(ctx, true, reading)) s->sum.add(ctx, argv[0], plus, function);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

}  // namespace

void fnDecimalSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSumStep(ctx, argv, true, "SUM");
}
void fnDecimalSumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSumStep(ctx, argv, false, "SUM");
}
void fnDecimalAvgStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSumStep(ctx, argv, true, "AVG");
}
void fnDecimalAvgInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSumStep(ctx, argv, false, "AVG");
}

namespace {

// The usual total without a decimal object (resultScaled: a whole number of 64 bits, or a double
// of at most 15 significant digits, which is the sum), where it has no more than `places`
// decimals; false, with nothing given, where it is any other, for total() to give.
bool resultShort(sqlite3_context* ctx, const DecimalSum& sum, int places = INT_MAX) {
    Wide m;
    int scale;
    return sum.shortSum(m, scale) && scale <= places && resultScaled(ctx, m, scale);
}

// NULL over no row (or only NULLs), as Oracle's.
void decimalSumValue(sqlite3_context* ctx, bool average) {
    const SumState* s = sumStateOf(ctx, false);
    if (!s || s->sum.rows() == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        if (!average && resultShort(ctx, s->sum)) return;
        auto total = s->sum.total();
        if (total && average)
            total = OraNumber::divide(*total, OraNumber::fromInteger(s->sum.rows()));
        resultDecimal(ctx, total, average ? "AVG" : "SUM");
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

}  // namespace

void fnDecimalSumValue(sqlite3_context* ctx) {
    decimalSumValue(ctx, false);
}
void fnDecimalAvgValue(sqlite3_context* ctx) {
    decimalSumValue(ctx, true);
}
void fnDecimalSumFinal(sqlite3_context* ctx) {
    decimalSumValue(ctx, false);
    forgetSumState(ctx);
}
void fnDecimalAvgFinal(sqlite3_context* ctx) {
    decimalSumValue(ctx, true);
    forgetSumState(ctx);
}

namespace {

QString cannotBeKept(const QString& what, const OraNumber& n) {
    return QStringLiteral("%1 comes to %2").arg(what, QString::fromStdString(n.text())) +
           QLatin1String(kSumNotKept);
}

// The program's SUM: NULL over no value; a whole number of 64 bits or the double that is the sum;
// a sum that neither is, the nearest double where a double was among the values, and refused
// where they were all whole numbers (or number texts), each exact.
void programSumValue(sqlite3_context* ctx) {
    const SumState* s = sumStateOf(ctx, false);
    if (!s || s->sum.rows() == 0) return sqlite3_result_null(ctx);
    if (resultShort(ctx, s->sum)) return;
    const auto total = s->sum.total();
    if (!total) return resultError(ctx, QStringLiteral("SUM: numeric overflow"));
    if (resultKept(ctx, *total)) return;
    if (s->sum.tookDouble()) return sqlite3_result_double(ctx, total->toDouble());
    resultError(ctx, cannotBeKept(QStringLiteral("SUM"), *total));
}

// TV_ROUND_SUM(x, places, 'SUM(x)'): the exact sum rounded to the places as ROUND rounds a
// figure (figureRounded), as a number column keeps it: a whole number of 64 bits or the double
// that is it; refused otherwise, naming the sum as the statement writes it.
void roundedSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    SumState* s = sumStateOf(ctx, true, DoubleReading::Written);
    if (!s) return;
    if (!s->started) {
        const auto places = digitsArg(ctx, argc, argv, "ROUND");
        if (!places) return;
        s->places = *places;
        s->written = argc > 2 ? argText(argv[2]) : QStringLiteral("SUM");
        s->started = true;
    }
    s->sum.add(ctx, argv[0], true, "SUM");
}

void roundedSumFinal(sqlite3_context* ctx) {
    const SumState* s = sumStateOf(ctx, false);
    if (!s || s->sum.rows() == 0) return sqlite3_result_null(ctx);
    // A sum at the places already is its own rounding.
    if (s->places >= 0 && resultShort(ctx, s->sum, s->places)) return;
    const auto total = s->sum.total();
    if (!total) return resultError(ctx, QStringLiteral("SUM: numeric overflow"));
    const OraNumber rounded = total->figureRounded(s->places);
    if (!resultKept(ctx, rounded)) resultError(ctx, cannotBeKept(s->written, rounded));
}

}  // namespace

void fnProgramSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSumStep(ctx, argv, true, "SUM", DoubleReading::Written);
}
void fnProgramSumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalSumStep(ctx, argv, false, "SUM", DoubleReading::Written);
}
void fnProgramSumValue(sqlite3_context* ctx) {
    try {
        programSumValue(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
void fnProgramSumFinal(sqlite3_context* ctx) {
    fnProgramSumValue(ctx);
    forgetSumState(ctx);
}
void fnRoundedSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        roundedSumStep(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
void fnRoundedSumFinal(sqlite3_context* ctx) {
    try {
        roundedSumFinal(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
    forgetSumState(ctx);
}

namespace {

// --- Oracle's KEEP (DENSE_RANK FIRST|LAST ORDER BY ...) ---------------------------------------
//
// TV_KEEP_<AGG>(x, 'FIRST'|'LAST', k1, 'ASC NULLS LAST', k2, ...), as the translation writes
// Oracle's AGG(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY k1, k2 ...): AGG over the rows whose keys
// come first (or last) in the order. Numbers order as numbers (a number held as text by its
// digits), texts by their characters' codes.

// -1, 0 or 1 as a is below, at or beside b; NULLs are not compared here.
int compareKeys(sqlite3_value* a, sqlite3_value* b) {
    const bool an = isNumeric(a), bn = isNumeric(b);
    if (an && bn && sqlite3_value_type(a) == SQLITE_INTEGER &&
        sqlite3_value_type(b) == SQLITE_INTEGER) {
        const auto x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    auto decimal = [](sqlite3_value* v) -> std::optional<OraNumber> {
        if (sqlite3_value_type(v) == SQLITE_INTEGER)
            return OraNumber::fromInteger(sqlite3_value_int64(v));
        if (sqlite3_value_type(v) == SQLITE_FLOAT)
            return OraNumber::fromDouble(sqlite3_value_double(v));
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return OraNumber::parse(std::string_view(p ? p : "", size_t(sqlite3_value_bytes(v))));
    };
    if (an || bn) {
        const auto x = decimal(a), y = decimal(b);
        if (x && y) return OraNumber::compare(*x, *y);
        return an ? -1 : 1;  // a number before a text that is none, as SQLite orders them
    }
    const int la = sqlite3_value_bytes(a), lb = sqlite3_value_bytes(b);
    const int c =
        std::memcmp(sqlite3_value_text(a), sqlite3_value_text(b), size_t(std::min(la, lb)));
    return c != 0 ? (c < 0 ? -1 : 1) : (la < lb ? -1 : la > lb ? 1 : 0);
}

struct KeepState {
    std::vector<sqlite3_value*> keys;  // the keys of the rows kept so far
    sqlite3_value* extreme = nullptr;  // MIN, MAX
    OraNumber sum;                     // SUM, AVG
    qint64 count = 0;                  // the values taken (not NULL)
    bool any = false;                  // a row kept
    ~KeepState() {
        for (sqlite3_value* k : keys) sqlite3_value_free(k);
        sqlite3_value_free(extreme);
    }
};

// The aggregate's state, in SQLite's slot for it; null when there is none.
KeepState** keepSlot(sqlite3_context* ctx, bool make) {
    return static_cast<KeepState**>(
        sqlite3_aggregate_context(ctx, make ? int(sizeof(KeepState*)) : 0));
}

// -1, 0 or 1 as key a comes before, with or after key b in the order `how` ('ASC NULLS
// LAST', 'DESC NULLS FIRST', ...).
int orderedCompare(sqlite3_value* a, sqlite3_value* b, sqlite3_value* how) {
    const QString order = argText(how);
    const bool descending = order.startsWith(QLatin1String("DESC"));
    const bool nullsFirst = order.endsWith(QLatin1String("FIRST"));
    const bool aNull = isNull(a), bNull = isNull(b);
    if (aNull || bNull) return aNull == bNull ? 0 : ((aNull == nullsFirst) ? -1 : 1);
    return descending ? -compareKeys(a, b) : compareKeys(a, b);
}

// Where the row's keys stand against the kept rows' in the order asked: -1 before, 0 among,
// 1 after.
int keepOrder(sqlite3_value** argv, int argc, const std::vector<sqlite3_value*>& kept) {
    for (int k = 2, i = 0; k + 1 < argc; k += 2, ++i)
        if (const int c = orderedCompare(argv[k], kept[size_t(i)], argv[k + 1]); c != 0) return c;
    return 0;
}

void keepStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto kind =
        static_cast<KeepAggregate>(reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx)));
    if (argc < 4 || argc % 2 != 0) {
        resultError(ctx, QStringLiteral("KEEP: an order by key and direction pairs is needed"));
        return;
    }
    KeepState** slot = keepSlot(ctx, true);
    if (!slot) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*slot) *slot = new KeepState;
    KeepState& s = **slot;
    const bool last = argText(argv[1]) == QLatin1String("LAST");
    const int where = !s.any ? -1
                      : last ? -keepOrder(argv, argc, s.keys)
                             : keepOrder(argv, argc, s.keys);
    if (where > 0) return;
    if (where < 0) {  // the row comes first: the rows kept so far go
        for (sqlite3_value* k : s.keys) sqlite3_value_free(k);
        s.keys.clear();
        for (int k = 2; k + 1 < argc; k += 2) s.keys.push_back(sqlite3_value_dup(argv[k]));
        sqlite3_value_free(s.extreme);
        s.extreme = nullptr;
        s.sum = OraNumber();
        s.count = 0;
        s.any = true;
    }
    if (isNull(argv[0])) return;
    switch (kind) {
        case KeepAggregate::Min:
        case KeepAggregate::Max: {
            const int c = s.extreme ? compareKeys(argv[0], s.extreme) : 0;
            if (!s.extreme || (kind == KeepAggregate::Min ? c < 0 : c > 0)) {
                sqlite3_value_free(s.extreme);
                s.extreme = sqlite3_value_dup(argv[0]);
            }
            break;
        }
        case KeepAggregate::Sum:
        case KeepAggregate::Avg: {
            const auto n = decimalArg(ctx, argv[0], "KEEP");
            if (!n) return;
            const auto sum = OraNumber::add(s.sum, *n);
            if (!sum) {
                resultError(ctx, QStringLiteral("KEEP: numeric overflow"));
                return;
            }
            s.sum = *sum;
            break;
        }
        case KeepAggregate::Count:
            break;
    }
    ++s.count;
}

void keepFinal(sqlite3_context* ctx) {
    const auto kind =
        static_cast<KeepAggregate>(reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx)));
    KeepState** slot = keepSlot(ctx, false);
    const std::unique_ptr<KeepState> s(slot ? *slot : nullptr);
    if (slot) *slot = nullptr;
    if (kind == KeepAggregate::Count) {
        sqlite3_result_int64(ctx, s ? s->count : 0);
        return;
    }
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (kind) {
        case KeepAggregate::Min:
        case KeepAggregate::Max:
            sqlite3_result_value(ctx, s->extreme);
            return;
        case KeepAggregate::Sum:
            resultDecimal(ctx, s->sum, "KEEP");
            return;
        case KeepAggregate::Avg:
            resultDecimal(ctx, OraNumber::divide(s->sum, OraNumber::fromInteger(s->count)), "KEEP");
            return;
        case KeepAggregate::Count:
            return;
    }
}

}  // namespace

void keepStepCall(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        keepStep(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void keepFinalCall(sqlite3_context* ctx) {
    try {
        keepFinal(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

namespace {

// --- VARIANCE, STDDEV and their _POP and _SAMP ------------------------------------------------
//
// Over n values x, from their sum S and the sum of their squares Q, each exact: the variance is
// (n*Q - S*S) / (n * (n-1)) (by n*n for _POP), one division rounded to the digits a number
// keeps; the deviation its square root. Oracle's VARIANCE and STDDEV of one value are 0, the
// _SAMP ones NULL; of no value all are NULL.

struct Moments {
    OraNumber sum, squares;
    std::int64_t rows = 0;
};

Moments** momentsSlot(sqlite3_context* ctx, bool make) {
    return static_cast<Moments**>(sqlite3_aggregate_context(ctx, make ? int(sizeof(Moments*)) : 0));
}

const char* statisticName(Statistic s) {
    switch (s) {
        case Statistic::Variance: return "VARIANCE";
        case Statistic::VarPop: return "VAR_POP";
        case Statistic::VarSamp: return "VAR_SAMP";
        case Statistic::Stddev: return "STDDEV";
        case Statistic::StddevPop: return "STDDEV_POP";
        case Statistic::StddevSamp: return "STDDEV_SAMP";
    }
    return "";
}

void momentsStep(sqlite3_context* ctx, sqlite3_value* v, bool plus, Statistic kind) {
    if (isNull(v) || (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0))
        return;
    Moments** slot = momentsSlot(ctx, true);
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new Moments;
    Moments& m = **slot;
    const auto x = decimalArg(ctx, v, statisticName(kind));
    if (!x) return;
    const auto square = OraNumber::multiply(*x, *x);
    const auto sum = square ? (plus ? OraNumber::add(m.sum, *x) : OraNumber::subtract(m.sum, *x))
                            : std::nullopt;
    const auto squares = sum ? (plus ? OraNumber::add(m.squares, *square)
                                     : OraNumber::subtract(m.squares, *square))
                             : std::nullopt;
    if (!squares)
        return resultError(
            ctx, QStringLiteral("%1: numeric overflow").arg(QLatin1String(statisticName(kind))));
    m.sum = *sum;
    m.squares = *squares;
    m.rows += plus ? 1 : -1;
}

void statisticValue(sqlite3_context* ctx, Statistic kind) {
    Moments** slot = momentsSlot(ctx, false);
    const Moments* m = slot ? *slot : nullptr;
    const bool sample = kind == Statistic::VarSamp || kind == Statistic::StddevSamp;
    const bool population = kind == Statistic::VarPop || kind == Statistic::StddevPop;
    if (!m || m->rows == 0 || (sample && m->rows == 1)) return sqlite3_result_null(ctx);
    const char* name = statisticName(kind);
    if (m->rows == 1) return resultDecimal(ctx, OraNumber(), name);
    const OraNumber n = OraNumber::fromInteger(m->rows);
    const auto nq = OraNumber::multiply(n, m->squares);
    const auto ss = OraNumber::multiply(m->sum, m->sum);
    const auto spread = nq && ss ? OraNumber::subtract(*nq, *ss) : std::nullopt;
    const auto by =
        OraNumber::multiply(n, population ? n : OraNumber::fromInteger(m->rows - 1));
    if (!spread || !by) return resultDecimal(ctx, std::nullopt, name);
    // Never below 0, whatever a rounded square left.
    auto variance = spread->negative() ? OraNumber() : OraNumber::divide(*spread, *by);
    if (variance && (kind == Statistic::Stddev || kind == Statistic::StddevPop ||
                     kind == Statistic::StddevSamp))
        variance = variance->sqrt();
    resultDecimal(ctx, variance, name);
}

// --- MEDIAN -----------------------------------------------------------------------------------
//
// The middle value in order, or the mean of the two middle ones; NULLs left out.

struct Values {
    std::vector<OraNumber> values;
    // The median last given, until a value comes or goes: an analytic MEDIAN over a partition
    // is asked once a row.
    std::optional<std::optional<OraNumber>> median;
};

Values** valuesSlot(sqlite3_context* ctx, bool make) {
    return static_cast<Values**>(sqlite3_aggregate_context(ctx, make ? int(sizeof(Values*)) : 0));
}

void medianStep(sqlite3_context* ctx, sqlite3_value* v, bool plus) {
    if (isNull(v) || (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0))
        return;
    Values** slot = valuesSlot(ctx, true);
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new Values;
    const auto x = decimalArg(ctx, v, "MEDIAN");
    if (!x) return;
    auto& values = (*slot)->values;
    (*slot)->median.reset();
    if (plus) {
        values.push_back(*x);
    } else if (const auto at = std::find(values.begin(), values.end(), *x); at != values.end()) {
        values.erase(at);
    }
}

std::optional<OraNumber> medianOf(std::vector<OraNumber> v) {
    const auto less = [](const OraNumber& a, const OraNumber& b) {
        return OraNumber::compare(a, b) < 0;
    };
    const size_t half = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(half), v.end(), less);
    const OraNumber upper = v[half];
    if (v.size() % 2 == 1) return upper;
    const OraNumber lower =
        *std::max_element(v.begin(), v.begin() + std::ptrdiff_t(half), less);
    const auto sum = OraNumber::add(lower, upper);
    return sum ? OraNumber::divide(*sum, OraNumber::fromInteger(2)) : std::nullopt;
}

void medianValue(sqlite3_context* ctx) {
    Values** slot = valuesSlot(ctx, false);
    if (!slot || !*slot || (*slot)->values.empty()) return sqlite3_result_null(ctx);
    Values& s = **slot;
    if (!s.median) s.median = medianOf(s.values);
    resultDecimal(ctx, *s.median, "MEDIAN");
}

// --- LISTAGG ----------------------------------------------------------------------------------
//
// TV_LISTAGG(text, separator, k1, 'ASC NULLS LAST', ...): the texts that are not NULL, in the
// keys' order (rows of equal keys as they came), joined by the separator. A result past 4000
// bytes is Oracle's ORA-01489, raised as soon as the texts pass it, so that memory stays
// bounded.

constexpr qint64 kListaggBytes = 4000;

struct ListEntry {
    QByteArray text;
    std::vector<sqlite3_value*> keys;
};

struct ListState {
    std::deque<ListEntry> entries;
    QByteArray separator;
    qint64 bytes = 0;  // the texts' and the separators between them
    std::vector<sqlite3_value*> order;  // each key's direction, 'ASC NULLS LAST' ...
    ~ListState() {
        for (ListEntry& e : entries)
            for (sqlite3_value* k : e.keys) sqlite3_value_free(k);
        for (sqlite3_value* o : order) sqlite3_value_free(o);
    }
};

ListState** listSlot(sqlite3_context* ctx, bool make) {
    return static_cast<ListState**>(
        sqlite3_aggregate_context(ctx, make ? int(sizeof(ListState*)) : 0));
}

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 2 || argc % 2 != 0)
        return resultError(ctx, QStringLiteral("LISTAGG: an order by key and direction pairs is needed"));
    if (isNull(argv[0]) || sqlite3_value_bytes(argv[0]) == 0) return;
    ListState** slot = listSlot(ctx, true);
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new ListState;
    ListState& s = **slot;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const qint64 size = sqlite3_value_bytes(argv[0]);
    if (s.entries.empty() && !isNull(argv[1]))
        s.separator = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                 sqlite3_value_bytes(argv[1]));
    const qint64 bytes = s.bytes + size + (s.entries.empty() ? 0 : s.separator.size());
    if (bytes > kListaggBytes)
        return resultError(ctx, QStringLiteral("ORA-01489: result of string concatenation is too "
                                               "long (LISTAGG past %1 bytes)")
                                    .arg(kListaggBytes));
    ListEntry e{QByteArray(p, int(size)), {}};
    for (int k = 2; k + 1 < argc; k += 2) e.keys.push_back(sqlite3_value_dup(argv[k]));
    s.entries.push_back(std::move(e));
    s.bytes = bytes;
}

// A row leaves an analytic LISTAGG's window in the order the rows came.
void listaggInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || sqlite3_value_bytes(argv[0]) == 0) return;
    ListState** slot = listSlot(ctx, false);
    if (!slot || !*slot || (*slot)->entries.empty()) return;
    ListState& s = **slot;
    ListEntry& first = s.entries.front();
    s.bytes -= first.text.size() + (s.entries.size() > 1 ? s.separator.size() : 0);
    for (sqlite3_value* k : first.keys) sqlite3_value_free(k);
    s.entries.pop_front();
}

void listaggValue(sqlite3_context* ctx, sqlite3_value** order, int keys) {
    ListState** slot = listSlot(ctx, false);
    if (!slot || !*slot || (*slot)->entries.empty()) return sqlite3_result_null(ctx);
    const ListState& s = **slot;
    std::vector<const ListEntry*> sorted;
    for (const ListEntry& e : s.entries) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [&](const ListEntry* a, const ListEntry* b) {
        for (int i = 0; i < keys; ++i)
            if (const int c = orderedCompare(a->keys[size_t(i)], b->keys[size_t(i)], order[i]);
                c != 0)
                return c < 0;
        return false;
    });
    QByteArray out;
    out.reserve(int(s.bytes));
    for (const ListEntry* e : sorted) {
        if (!out.isEmpty() || e != sorted.front()) out += s.separator;
        out += e->text;
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

template <Statistic S>
void fnMomentsStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        momentsStep(ctx, argv[0], true, S);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
template <Statistic S>
void fnMomentsInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        momentsStep(ctx, argv[0], false, S);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
template <Statistic S>
void fnStatisticValue(sqlite3_context* ctx) {
    try {
        statisticValue(ctx, S);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
template <Statistic S>
void fnStatisticFinal(sqlite3_context* ctx) {
    fnStatisticValue<S>(ctx);
    if (Moments** slot = momentsSlot(ctx, false)) {
        delete *slot;
        *slot = nullptr;
    }
}
template void fnMomentsStep<Statistic::Variance>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsInverse<Statistic::Variance>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsStep<Statistic::VarPop>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsInverse<Statistic::VarPop>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsStep<Statistic::VarSamp>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsInverse<Statistic::VarSamp>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsStep<Statistic::Stddev>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsInverse<Statistic::Stddev>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsStep<Statistic::StddevPop>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsInverse<Statistic::StddevPop>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsStep<Statistic::StddevSamp>(sqlite3_context*, int, sqlite3_value**);
template void fnMomentsInverse<Statistic::StddevSamp>(sqlite3_context*, int, sqlite3_value**);
template void fnStatisticValue<Statistic::Variance>(sqlite3_context*);
template void fnStatisticValue<Statistic::VarPop>(sqlite3_context*);
template void fnStatisticValue<Statistic::VarSamp>(sqlite3_context*);
template void fnStatisticValue<Statistic::Stddev>(sqlite3_context*);
template void fnStatisticValue<Statistic::StddevPop>(sqlite3_context*);
template void fnStatisticValue<Statistic::StddevSamp>(sqlite3_context*);
template void fnStatisticFinal<Statistic::Variance>(sqlite3_context*);
template void fnStatisticFinal<Statistic::VarPop>(sqlite3_context*);
template void fnStatisticFinal<Statistic::VarSamp>(sqlite3_context*);
template void fnStatisticFinal<Statistic::Stddev>(sqlite3_context*);
template void fnStatisticFinal<Statistic::StddevPop>(sqlite3_context*);
template void fnStatisticFinal<Statistic::StddevSamp>(sqlite3_context*);

void fnMedianStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        medianStep(ctx, argv[0], true);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
void fnMedianInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        medianStep(ctx, argv[0], false);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
void fnMedianValue(sqlite3_context* ctx) {
    try {
        medianValue(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
void fnMedianFinal(sqlite3_context* ctx) {
    fnMedianValue(ctx);
    if (Values** slot = valuesSlot(ctx, false)) {
        delete *slot;
        *slot = nullptr;
    }
}

// The order's directions stay with the aggregate: SQLite gives xValue and xFinal no arguments.
void fnListaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        listaggStep(ctx, argc, argv);
        if (ListState** slot = listSlot(ctx, false); slot && *slot) {
            auto& order = (*slot)->order;
            if (order.empty())
                for (int k = 3; k < argc; k += 2) order.push_back(sqlite3_value_dup(argv[k]));
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
void fnListaggInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    listaggInverse(ctx, argc, argv);
}
void fnListaggValue(sqlite3_context* ctx) {
    try {
        ListState** slot = listSlot(ctx, false);
        if (!slot || !*slot) return sqlite3_result_null(ctx);
        auto& order = (*slot)->order;
        listaggValue(ctx, order.data(), int(order.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}
void fnListaggFinal(sqlite3_context* ctx) {
    fnListaggValue(ctx);
    if (ListState** slot = listSlot(ctx, false)) {
        delete *slot;
        *slot = nullptr;
    }
}

}  // namespace tv::oracle_fn
