// How Oracle's functions read their arguments and give their results (oracle_fn_args.h), and
// the connection's long-call check that long work inside one call asks.

#include "oracle_fn_args.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <variant>

#include "interaction.h"
#include "oracle_functions.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

QString valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return numberText(sqlite3_value_double(v));
        case SQLITE_NULL:
            return {};
        default:
            return argText(v);
    }
}

void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) {  // Oracle: an empty text is NULL
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

void resultError(sqlite3_context* ctx, const QString& message) {
    // SQLite hands the message on as a C string: a NUL quoted from a value would end it. A
    // message longer than a value may be (the query builder bounds them) SQLite drops whole,
    // leaving a refusal without words: one quoting a long value is cut.
    constexpr qsizetype kLongest = 2000;
    const QByteArray utf8 =
        VisibleText(message.size() <= kLongest ? message
                                               : message.left(kLongest) + QStringLiteral("..."))
            .toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

namespace {
thread_local ConversionTrap* standingTrap = nullptr;
}  // namespace

ConversionTrap::ConversionTrap() : outer_(standingTrap) {
    standingTrap = this;
}

ConversionTrap::~ConversionTrap() {
    standingTrap = outer_;
}

void resultConversionError(sqlite3_context* ctx, const QString& message) {
    if (standingTrap) {
        standingTrap->failed_ = true;
        return;
    }
    resultError(ctx, message);
}

bool anyNull(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return true;
        }
    return false;
}

// --- numeric arguments ------------------------------------------------------------------------
//
// Every numeric argument of every function is read here, once: a number as it stands, a text
// that is a number as that number. Then a count, position, length or scale is bounded, never
// converted beyond its type: a value past any text or precision (1e19, Inf) stands at the bound.

std::optional<double> numberArg(sqlite3_context* ctx, sqlite3_value* v, const char* function) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return std::nullopt;
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (std::isnan(d)) {
                sqlite3_result_null(ctx);
                return std::nullopt;
            }
            return d;
        }
        default:
            break;
    }
    const QString text = argText(v);
    if (text.isEmpty()) {  // Oracle's empty text is NULL
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    if (auto n = parseNumber(text)) return *n;
    resultError(ctx, QStringLiteral("%1: invalid number: '%2'").arg(QLatin1String(function), text));
    return std::nullopt;
}

std::optional<int> digitsArg(sqlite3_context* ctx, int argc, sqlite3_value** argv,
                             const char* function) {
    if (argc < 2) return 0;
    const auto d = numberArg(ctx, argv[1], function);
    if (!d) return std::nullopt;
    return static_cast<int>(boundedInteger(*d, -kScaleBound, kScaleBound));
}

qint64 utf8Size(QStringView s) {
    qint64 n = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        n += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;  // a pair: 4
    }
    return n;
}

bool tooBig(sqlite3_context* ctx, qint64 bytes) {
    if (bytes <= sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        return false;
    sqlite3_result_error_toobig(ctx);
    return true;
}

namespace {

struct LongCallCheck {
    int (*check)(void*) = nullptr;
    void* arg = nullptr;
};
std::mutex longCallMutex;
QHash<sqlite3*, LongCallCheck> longCallChecks;

}  // namespace

bool CallWork::askCheck() {
    askedNs_ = steadyNs();
    LongCallCheck c;
    {
        const std::lock_guard lock(longCallMutex);
        c = longCallChecks.value(sqlite3_context_db_handle(ctx_));
    }
    // Asked outside the lock: the check may let other work run meanwhile.
    if (!c.check || c.check(c.arg) == 0) return true;
    sqlite3_result_error_code(ctx_, SQLITE_INTERRUPT);
    ended_ = true;
    return false;
}

std::optional<QDateTime> dateArg(sqlite3_value* v) {
    const QString text = argText(v);
    if (auto dt = parseIsoDateTime(text)) return dt;
    if (const auto ts = parseOracleTimestamp(text)) return QDateTime(ts->date, ts->time);
    return std::nullopt;
}

std::optional<Instant> instantArg(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
    const QString text = argText(v);
    auto nanosOf = [](const QDate& d, const QTime& t, int nanos) {
        return (DayToSecond(d.toJulianDay()) * 86400 + t.msecsSinceStartOfDay() / 1000) *
                   kNanosPerSecond +
               nanos;
    };
    if (const auto dt = parseIsoDateTime(text))
        return Instant{nanosOf(dt->date(), dt->time(), 0), 0};
    if (const auto ts = parseOracleTimestamp(text))
        return Instant{nanosOf(ts->date, ts->time, ts->nanos), ts->digits};
    return std::nullopt;
}

void resultInstant(sqlite3_context* ctx, DayToSecond nanos, int digits) {
    // Rounded to the digits kept (a DATE to the second), halves away from zero.
    DayToSecond unit = 1;
    for (int k = std::clamp(digits, 0, 9); k < 9; ++k) unit *= 10;
    DayToSecond rest = nanos % unit;
    if (rest < 0) rest += unit;
    nanos -= rest;
    if (rest * 2 >= unit) nanos += unit;
    DayToSecond seconds = nanos / kNanosPerSecond;
    if (nanos % kNanosPerSecond < 0) --seconds;
    const int fraction = int(nanos - seconds * kNanosPerSecond);
    DayToSecond day = seconds / 86400;
    if (seconds % 86400 < 0) --day;
    const QDate date =
        day > -1000000000 && day < 1000000000 ? QDate::fromJulianDay(qint64(day)) : QDate();
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        resultError(ctx, QStringLiteral("a date out of range"));
        return;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(seconds - day * 86400) * 1000);
    resultText(ctx, digits > 0 ? oracleTimestampText(date, time, fraction, digits)
                               : isoDateTimeText(date, time));
}

// A date argument as Oracle converts one: the stored form, or a text in the default format
// DD-MON-YYYY; nullopt with the result given (NULL, or an error naming the function).
std::optional<DateTimeParts> dateValue(sqlite3_context* ctx, sqlite3_value* v,
                                       const char* function) {
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    const QString text = isNumeric(v) ? valueText(v) : argText(v);
    auto dt = isNumeric(v) ? std::nullopt : dateArg(v);
    if (!dt && !isNumeric(v)) dt = parseDateMask(text.trimmed(), QStringLiteral("DD-MON-YYYY"));
    if (!dt) {
        resultConversionError(
            ctx, QStringLiteral("%1: not a date: '%2'").arg(QLatin1String(function), text));
        return std::nullopt;
    }
    return DateTimeParts{dt->date(), dt->time()};
}

void resultDateTime(sqlite3_context* ctx, const DateTimeParts& v) {
    if (!v.date.isValid() || v.date.year() < 1 || v.date.year() > 9999) {
        resultError(ctx, QStringLiteral("a date out of range"));
        return;
    }
    resultText(ctx, isoDateTimeText(v.date, v.time));
}

// --- Oracle's NUMBER: decimal arithmetic -----------------------------------------------------
//
// For the statements translated with decimal arithmetic (registerDecimalFunctions). A value is
// read as a decimal: a whole number as it stands, a double at its 15 significant digits (the
// decimal it was written as), a text that is a number digit for digit. A result goes back as a
// 64-bit whole number when it is one, as a double when it has at most 15 significant digits
// (which the double reads back as written), and otherwise as its text, every digit kept.

std::optional<OraNumber> decimalArg(sqlite3_context* ctx, sqlite3_value* v, const char* function) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return std::nullopt;
        case SQLITE_INTEGER:
            return OraNumber::fromInteger(sqlite3_value_int64(v));
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (std::isnan(d)) {
                sqlite3_result_null(ctx);
                return std::nullopt;
            }
            if (auto n = OraNumber::fromDouble(d)) return n;
            resultError(ctx, QStringLiteral("%1: numeric overflow").arg(QLatin1String(function)));
            return std::nullopt;
        }
        default:
            break;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const std::string_view text(p ? p : "", size_t(sqlite3_value_bytes(v)));
    if (text.empty()) {  // Oracle's empty text is NULL
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    if (auto n = OraNumber::parse(text)) return n;
    resultConversionError(ctx, QStringLiteral("ORA-01722: invalid number: '%2' (%1)")
                                   .arg(QLatin1String(function), argText(v)));
    return std::nullopt;
}

bool decimalArgs(sqlite3_context* ctx, sqlite3_value** argv, const char* function, OraNumber& a,
                 OraNumber& b) {
    auto first = decimalArg(ctx, argv[0], function);
    if (!first) return false;
    auto second = decimalArg(ctx, argv[1], function);
    if (!second) return false;
    a = std::move(*first);
    b = std::move(*second);
    return true;
}

void resultDecimal(sqlite3_context* ctx, const std::optional<OraNumber>& n, const char* function) {
    if (!n) {
        resultError(ctx, QStringLiteral("%1: numeric overflow").arg(QLatin1String(function)));
        return;
    }
    if (n->isInteger())
        if (const auto whole = n->toInt64()) {
            sqlite3_result_int64(ctx, *whole);
            return;
        }
    if (n->precision() <= OraNumber::kDoubleDigits) {
        sqlite3_result_double(ctx, n->toDouble());
        return;
    }
    const std::string text = n->text();
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

bool resultKept(sqlite3_context* ctx, const OraNumber& n) {
    const auto kept = n.keptExactly();
    if (!kept) return false;
    if (const auto* whole = std::get_if<std::int64_t>(&*kept))
        sqlite3_result_int64(ctx, *whole);
    else
        sqlite3_result_double(ctx, std::get<double>(*kept));
    return true;
}

bool resultScaled(sqlite3_context* ctx, Wide m, int places) {
    while (places > 0 && m % 10 == 0) m /= 10, --places;
    if (places == 0) {
        if (m < INT64_MIN || m > INT64_MAX) return false;
        sqlite3_result_int64(ctx, std::int64_t(m));
        return true;
    }
    static constexpr double kPowers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (m <= -1000000000000000 || m >= 1000000000000000 || places > 22) return false;
    sqlite3_result_double(ctx, double(std::int64_t(m)) / kPowers[places]);
    return true;
}

}  // namespace tv::oracle_fn

namespace tv {

void setLongCallCheck(sqlite3* db, int (*check)(void*), void* arg) {
    const std::lock_guard lock(oracle_fn::longCallMutex);
    if (check)
        oracle_fn::longCallChecks.insert(db, {check, arg});
    else
        oracle_fn::longCallChecks.remove(db);
}

}  // namespace tv
