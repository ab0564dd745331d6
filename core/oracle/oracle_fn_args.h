#pragma once

// How Oracle's functions read their arguments and give their results, shared by every family of
// them (oracle_fn_*.cpp). Every numeric argument is read here, once and the same way (a text
// must be a number; NaN is NULL), and a position, length, count or scale is bounded, never
// converted past its type. A date argument is the stored form, or a text in the default format
// DD-MON-YYYY. Under decimal arithmetic a number is read as a decimal (oracle_number.h). A text
// result that would pass the connection's length limit is refused before memory is taken for
// it, and long work inside one call asks the connection's long-call check (setLongCallCheck).

#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <chrono>
#include <cmath>
#include <optional>

#include "oracle_number.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

inline QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

inline bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

inline bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A value as Oracle writes it in text: numbers without a trailing ".0", 0.5 as ".5".
QString valueText(sqlite3_value* v);

// Oracle: an empty text is NULL.
void resultText(sqlite3_context* ctx, const QString& s);
void resultNumber(sqlite3_context* ctx, double v);
void resultError(sqlite3_context* ctx, const QString& message);

// A value that does not convert (a text that is no number, or no date under its format):
// Oracle's error, or, while a ConversionTrap stands, no result and the trap told, so that a
// call with DEFAULT ... ON CONVERSION ERROR converts its default instead.
void resultConversionError(sqlite3_context* ctx, const QString& message);

// Catches the conversion errors of the calls made while it stands on the thread.
class ConversionTrap {
  public:
    ConversionTrap();
    ~ConversionTrap();
    ConversionTrap(const ConversionTrap&) = delete;
    ConversionTrap& operator=(const ConversionTrap&) = delete;
    bool failed() const { return failed_; }

  private:
    friend void resultConversionError(sqlite3_context*, const QString&);
    ConversionTrap* outer_;
    bool failed_ = false;
};

inline void copyValue(sqlite3_context* ctx, sqlite3_value* v) {
    sqlite3_result_value(ctx, v);
}

// True (with a NULL result) when an argument is NULL.
bool anyNull(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// --- numeric arguments ------------------------------------------------------------------------

// The argument as a number; nullopt with the result given: NULL for a NULL argument or an empty
// text (SQLite keeps no NaN: it is NULL), an error naming the function for a text that is no
// number.
std::optional<double> numberArg(sqlite3_context* ctx, sqlite3_value* v, const char* function);

// Beyond any position or length a text may have (SQLite's length limit is below 2^31).
constexpr qint64 kTextBound = qint64(1) << 40;
// Beyond any scale a double has digits for (the smallest is near 1e-324, the largest 1e308).
constexpr qint64 kScaleBound = 400;

// `v` truncated toward zero, as Oracle reads an integer argument, and held within [lo, hi].
inline qint64 boundedInteger(double v, qint64 lo, qint64 hi) {
    const double t = std::trunc(v);
    if (!(t > static_cast<double>(lo))) return lo;  // NaN too
    if (!(t < static_cast<double>(hi))) return hi;
    return static_cast<qint64>(t);
}

// The decimal places of ROUND and TRUNC of a number, bounded; nullopt with the result given.
std::optional<int> digitsArg(sqlite3_context* ctx, int argc, sqlite3_value** argv,
                             const char* function);

// --- text results -----------------------------------------------------------------------------

// The bytes `s` takes in UTF-8.
qint64 utf8Size(QStringView s);

// True, with SQLite's "string or blob too big" as the result, when a result of `bytes` would
// pass the connection's length limit. Asked before the result is built, so that a call such as
// LPAD(x, 999999999) takes no memory for it.
bool tooBig(sqlite3_context* ctx, qint64 bytes);

// The work of one call, counted in characters handled: every kCheckEvery of them the
// connection's long-call check is asked; when it answers non-zero the call ends with
// SQLITE_INTERRUPT.
class CallWork {
  public:
    explicit CallWork(sqlite3_context* ctx) : ctx_(ctx), askedNs_(steadyNs()) {}
    // False once the check has ended the call (its result is then set).
    bool add(qint64 units) {
        if (ended_) return false;
        done_ += units;
        if (done_ < nextCheck_) return true;
        nextCheck_ = done_ + kCheckEvery;
        return askCheck();
    }
    // After a piece of work whose cost is not known in units (a call of a matcher, bounded but
    // not counted): the check is asked every kPollEvery pieces, and once kPollNs have passed
    // since it was last asked (or since the call began), so that a few long pieces are seen too.
    bool poll() {
        if (ended_) return false;
        if (++polls_ % kPollEvery != 0 && steadyNs() - askedNs_ < kPollNs) return true;
        return askCheck();
    }
    bool ended() const { return ended_; }

  private:
    bool askCheck();
    static qint64 steadyNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static constexpr qint64 kCheckEvery = 1 << 16;
    static constexpr qint64 kPollEvery = 16;
    static constexpr qint64 kPollNs = 10'000'000;
    sqlite3_context* ctx_;
    qint64 done_ = 0;
    qint64 polls_ = 0;
    qint64 nextCheck_ = kCheckEvery;
    qint64 askedNs_;
    bool ended_ = false;
};

// --- date arguments ---------------------------------------------------------------------------

// A value in the stored form of a date, or a TIMESTAMP (its fraction of a second left out);
// nullopt for any other.
std::optional<QDateTime> dateArg(sqlite3_value* v);

// A DATE or a TIMESTAMP as one count: nanoseconds from the start of the Julian day count, and
// the TIMESTAMP's digits of a second (0 for a DATE).
constexpr qint64 kNanosPerSecond = 1000000000;
struct Instant {
    DayToSecond nanos = 0;
    int digits = 0;
};
// Nullopt for a value that is neither.
std::optional<Instant> instantArg(sqlite3_value* v);
// The DATE (digits 0: to the nearest second) or the TIMESTAMP of `digits` at `nanos`; an error
// past the years a date may have.
void resultInstant(sqlite3_context* ctx, DayToSecond nanos, int digits);

// A date and its time of day, worked on apart: no time zone moves them.
struct DateTimeParts {
    QDate date;
    QTime time;
};

// A date argument as Oracle converts one: the stored form, or a text in the default format
// DD-MON-YYYY; nullopt with the result given (NULL, or an error naming the function).
std::optional<DateTimeParts> dateValue(sqlite3_context* ctx, sqlite3_value* v,
                                       const char* function);

// A date in its stored form; an error past the years a date may have.
void resultDateTime(sqlite3_context* ctx, const DateTimeParts& v);

// --- Oracle's NUMBER: decimal arguments and results -------------------------------------------

std::optional<OraNumber> decimalArg(sqlite3_context* ctx, sqlite3_value* v, const char* function);

// Both arguments as decimals; false with the result given.
bool decimalArgs(sqlite3_context* ctx, sqlite3_value** argv, const char* function, OraNumber& a,
                 OraNumber& b);

// A 64-bit whole number, a double of at most 15 significant digits, or else its text with every
// digit; nullopt is the function's numeric overflow.
void resultDecimal(sqlite3_context* ctx, const std::optional<OraNumber>& n, const char* function);

// `n` as a number column keeps it exactly (OraNumber::keptExactly); false, with no result
// given, where it keeps none.
bool resultKept(sqlite3_context* ctx, const OraNumber& n);

// Wide enough for two short operands' product.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// m * 10^-places as resultDecimal gives it, where that is a whole number of 64 bits or a
// number of at most 15 significant digits (whose double is m / 10^places, both exact); false,
// with nothing given, for any other.
bool resultScaled(sqlite3_context* ctx, Wide m, int places);

}  // namespace tv::oracle_fn
