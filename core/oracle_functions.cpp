#include "oracle_functions.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "interaction.h"
#include "oracle_dialect.h"
#include "oracle_values.h"

// Oracle's single-row functions, registered on every connection (registerOracleFunctions).

namespace tv {


namespace {

QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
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
    // SQLite hands the message on as a C string: a NUL quoted from a value would end it.
    const QByteArray utf8 = VisibleText(message).toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

void copyValue(sqlite3_context* ctx, sqlite3_value* v) {
    sqlite3_result_value(ctx, v);
}

// The bytes `s` takes in UTF-8.
qint64 utf8Size(QStringView s) {
    qint64 n = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        n += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;  // a pair: 4
    }
    return n;
}

// True, with SQLite's "string or blob too big" as the result, when a result of `bytes` would
// pass the connection's length limit. Asked before the result is built, so that a call such as
// LPAD(x, 999999999) takes no memory for it.
bool tooBig(sqlite3_context* ctx, qint64 bytes) {
    if (bytes <= sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        return false;
    sqlite3_result_error_toobig(ctx);
    return true;
}

struct LongCallCheck {
    int (*check)(void*) = nullptr;
    void* arg = nullptr;
};
std::mutex longCallMutex;
QHash<sqlite3*, LongCallCheck> longCallChecks;

// The work of one call, counted in characters handled: every kCheckEvery of them the
// connection's long-call check is asked; when it answers non-zero the call ends with
// SQLITE_INTERRUPT.
class CallWork {
  public:
    explicit CallWork(sqlite3_context* ctx) : ctx_(ctx) {}
    // False once the check has ended the call (its result is then set).
    bool add(qint64 units) {
        if (ended_) return false;
        done_ += units;
        if (done_ < nextCheck_) return true;
        nextCheck_ = done_ + kCheckEvery;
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
    bool ended() const { return ended_; }

  private:
    static constexpr qint64 kCheckEvery = 1 << 16;
    sqlite3_context* ctx_;
    qint64 done_ = 0;
    qint64 nextCheck_ = kCheckEvery;
    bool ended_ = false;
};

// Calls `found` with each position where `needle` stands in `hay`, left to right (it returns
// false to end the search); after a match the search goes on inside it when `overlapping`, else
// after it. Knuth-Morris-Pratt, in time linear in both lengths, so that no pair of texts makes
// one call run long. False when the call's check ended it.
template <class Char, class Found>
bool findEach(const Char* hay, qsizetype n, const Char* needle, qsizetype m, bool overlapping,
              CallWork& work, Found found) {
    if (m == 0 || m > n) return true;
    std::vector<qsizetype> border(m, 0);  // the longest proper border of needle[0..i]
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
        if (needle[i] == needle[k]) ++k;
        border[i] = k;
    }
    constexpr qsizetype kStride = 4096;
    for (qsizetype i = 0, k = 0; i < n; ++i) {
        if (i % kStride == kStride - 1 && !work.add(kStride)) return false;
        while (k > 0 && hay[i] != needle[k]) k = border[k - 1];
        if (hay[i] == needle[k]) ++k;
        if (k == m) {
            if (!found(i - m + 1)) return true;
            k = overlapping ? border[m - 1] : 0;
        }
    }
    return true;
}

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    copyValue(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

bool decodeEquals(sqlite3_value* a, sqlite3_value* b) {
    if (isNull(a) || isNull(b)) return isNull(a) && isNull(b);
    if (isNumeric(a) && isNumeric(b)) return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (isNumeric(a) != isNumeric(b)) {
        // Oracle converts the other side to a number; a text that is none matches nothing.
        const auto na =
            isNumeric(a) ? std::optional<double>(sqlite3_value_double(a)) : parseNumber(argText(a));
        const auto nb =
            isNumeric(b) ? std::optional<double>(sqlite3_value_double(b)) : parseNumber(argText(b));
        return na && nb && *na == *nb;
    }
    return argText(a) == argText(b);
}

void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        resultError(ctx, QStringLiteral("DECODE needs at least three arguments"));
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) {
            copyValue(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        copyValue(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

std::optional<QDateTime> dateArg(sqlite3_value* v) {
    return parseIsoDateTime(argText(v));
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Without a mask Oracle reads its default date format, DD-MON-YYYY here.
    static const DateMask kDefault(QStringLiteral("DD-MON-YYYY"));
    // A mask is read once per statement while it stays the same argument.
    const DateMask* mask = argc > 1 ? static_cast<const DateMask*>(sqlite3_get_auxdata(ctx, 1))
                                    : &kDefault;
    std::unique_ptr<DateMask> fresh;
    if (!mask) {
        fresh = std::make_unique<DateMask>(argText(argv[1]));
        mask = fresh.get();
    }
    const QString text = argText(argv[0]);
    const auto dt = mask->parseParts(text);
    if (!dt) {
        resultError(ctx, QStringLiteral("not a valid date for the format %1: '%2'")
                             .arg(argc > 1 ? argText(argv[1]) : QStringLiteral("DD-MON-YYYY"),
                                  text));
    } else {
        resultText(ctx, isoDateTimeText(dt->date, dt->time));
    }
    // Last: SQLite may drop the mask at once.
    if (fresh)
        sqlite3_set_auxdata(ctx, 1, fresh.release(),
                            [](void* p) { delete static_cast<DateMask*>(p); });
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        resultText(ctx, numberText(sqlite3_value_double(argv[0])));
        return;
    }
    const QString text = argText(argv[0]);
    if (argc > 1) {
        if (auto dt = dateArg(argv[0])) {
            resultText(ctx, formatDateMask(*dt, argText(argv[1])));
            return;
        }
        if (auto n = parseNumber(text)) {
            resultText(ctx, numberText(*n));
            return;
        }
        resultError(ctx, QStringLiteral("TO_CHAR: not a date or number: '%1'").arg(text));
        return;
    }
    if (auto dt = dateArg(argv[0])) {
        resultText(ctx, formatDateMask(*dt, QStringLiteral("DD-MON-YYYY")));
        return;
    }
    resultText(ctx, text);
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        copyValue(ctx, argv[0]);
        return;
    }
    const QString text = argText(argv[0]);
    auto n = parseNumber(text);
    if (!n) {
        resultError(ctx, QStringLiteral("invalid number: '%1'").arg(text));
        return;
    }
    resultNumber(ctx, *n);
}

int digitsArg(int argc, sqlite3_value** argv) {
    return argc > 1 && !isNull(argv[1]) ? sqlite3_value_int(argv[1]) : 0;
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0])) {
        if (auto dt = dateArg(argv[0])) {  // ROUND(date): the nearest midnight
            QDateTime r(dt->date(), QTime(0, 0));
            if (dt->time() >= QTime(12, 0)) r = r.addDays(1);
            resultText(ctx, isoDateTimeText(r));
            return;
        }
    }
    const int digits = digitsArg(argc, argv);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && digits >= 0 &&
        std::llabs(sqlite3_value_int64(argv[0])) < 1000000000000000LL) {
        copyValue(ctx, argv[0]);  // a whole number is its own rounding
        return;
    }
    resultNumber(ctx, OraRound(sqlite3_value_double(argv[0]), digits));
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0])) {
        if (auto dt = dateArg(argv[0])) {
            resultText(ctx, isoDateText(dt->date()));
            return;
        }
        auto n = parseNumber(argText(argv[0]));
        if (!n) {
            resultError(ctx, QStringLiteral("invalid number: '%1'").arg(argText(argv[0])));
            return;
        }
        resultNumber(ctx, OraFix(*n, digitsArg(argc, argv)));
        return;
    }
    resultNumber(ctx, OraFix(sqlite3_value_double(argv[0]), digitsArg(argc, argv)));
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text =
        isNumeric(argv[0]) ? numberText(sqlite3_value_double(argv[0])) : argText(argv[0]);
    const qint64 width = sqlite3_value_int64(argv[1]);
    const QString fill = argc > 2 ? argText(argv[2]) : QStringLiteral(" ");
    if (width <= 0 || fill.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (text.size() >= width) {
        resultText(ctx, text.left(width));
        return;
    }
    // A character takes a byte at least, so a width past the limit is refused before the sum
    // of the pieces is worked out.
    const qint64 padding = width - text.size();
    const qint64 whole = padding / fill.size(), rest = padding % fill.size();
    if (tooBig(ctx, width) || tooBig(ctx, utf8Size(text) + whole * utf8Size(fill) +
                                              utf8Size(QStringView(fill).left(rest))))
        return;
    // Grown as it is built, not reserved: a call the check ends early has taken little.
    QString out;
    if (!left) out += text;
    CallWork work(ctx);
    for (qint64 i = 0; i < whole; ++i) {
        out += fill;
        if (!work.add(fill.size())) return;
    }
    out += QStringView(fill).left(rest);
    if (left) out += text;
    resultText(ctx, out);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString name = argText(argv[0]).toUpper();
    const QByteArray sql = QStringLiteral(
                               "UPDATE SYSADM.%1 SET LASTVAL = LASTVAL + INCREMENT_BY "
                               "WHERE NAME = ?1 RETURNING LASTVAL")
                               .arg(QLatin1String(kSequenceTable))
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    const QByteArray nameUtf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, nameUtf8.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        sqlite3_result_int64(ctx, v);
        return;
    }
    const QString err = rc == SQLITE_DONE ? QStringLiteral("sequence does not exist: ") + name
                                          : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    resultError(ctx, err);
}

void fnRequire(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || sqlite3_value_double(argv[0]) == 0.0) {
        resultError(ctx, argText(argv[1]));
        return;
    }
    sqlite3_result_int(ctx, 1);
}

// --- arithmetic, concatenation and text as Oracle's ------------------------------------------

// An operand of + and - as Oracle sees it: a number, or a date (stored ISO text).
struct Operand {
    enum Kind { Null, Integer, Real, Date } kind = Null;
    sqlite3_int64 integer = 0;
    double real = 0;
    qint64 seconds = 0;  // a date: seconds since the start of the Julian day count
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
    if (auto dt = parseIsoDateTime(text)) {
        o.kind = Operand::Date;
        o.seconds =
            dt->date().toJulianDay() * kDaySeconds + dt->time().msecsSinceStartOfDay() / 1000;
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

// A number of days as whole seconds: a date keeps seconds, as Oracle's does.
qint64 daySeconds(const Operand& o) {
    return std::llround(realOf(o) * kDaySeconds);
}

void arithmetic(sqlite3_context* ctx, sqlite3_value** argv, bool plus) {
    Operand a, b;
    if (!operands(ctx, argv, a, b)) return;
    const bool aDate = a.kind == Operand::Date, bDate = b.kind == Operand::Date;
    if (aDate && bDate) {
        if (plus) {
            resultError(ctx, QStringLiteral("a date cannot be added to a date"));
            return;
        }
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

// A text read as a date where Oracle would convert it: the default format DD-MON-YYYY, or the
// stored form.
void fnAsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString text = argText(argv[0]);
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    auto dt = parseIsoDateTime(text);
    if (!dt) dt = parseDateMask(text.trimmed(), QStringLiteral("DD-MON-YYYY"));
    if (!dt) {
        resultError(ctx,
                    QStringLiteral("not a valid date for the format DD-MON-YYYY: '%1'").arg(text));
        return;
    }
    resultText(ctx, isoDateTimeText(*dt));
}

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

// A value as Oracle writes it in text: numbers without a trailing ".0", 0.5 as ".5".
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

// The bytes of a text value when every one is ASCII, so that a character is a byte; null for
// any other value. The text functions below work on such bytes directly.
const char* asciiText(sqlite3_value* v, int& size) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return nullptr;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    size = sqlite3_value_bytes(v);
    if (!p) return nullptr;
    for (int i = 0; i < size; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return nullptr;
    return p;
}

void resultBytes(sqlite3_context* ctx, const char* p, qsizetype size) {
    if (size <= 0)  // Oracle: an empty text is NULL
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, p, static_cast<int>(size), SQLITE_TRANSIENT);
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // UTF-8 texts join byte by byte; numbers are written as Oracle writes them. The length is
    // summed first, so that a result past the limit takes no memory.
    qint64 size = 0;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            size += sqlite3_value_bytes(argv[i]);
        else if (type != SQLITE_NULL)
            size += valueText(argv[i]).size();  // digits, sign and point: a byte each
    }
    if (tooBig(ctx, size)) return;
    QByteArray s;
    s.reserve(size);
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
            case SQLITE_NULL:
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
                if (p) s.append(p, sqlite3_value_bytes(argv[i]));
                break;
            }
            default:
                s += valueText(argv[i]).toUtf8();
        }
    }
    resultBytes(ctx, s.constData(), s.size());  // NULL when every operand was NULL or empty
}

// True (with a NULL result) when an argument is NULL.
bool anyNull(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return true;
        }
    return false;
}

// The text functions give NULL where the result is empty, as Oracle's do.
void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        return;
    }
    int size = 0;
    if (asciiText(argv[0], size)) {
        if (size == 0)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int(ctx, size);
        return;
    }
    const QString s = valueText(argv[0]);
    if (s.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, s.toUcs4().size());
}

// ASCII letters change case byte by byte; other texts through Unicode's rules.
bool asciiCase(sqlite3_context* ctx, sqlite3_value* v, bool upper) {
    int size = 0;
    const char* p = asciiText(v, size);
    if (!p) return false;
    QByteArray out(p, size);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    resultBytes(ctx, out.constData(), out.size());
    return true;
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (!asciiCase(ctx, argv[0], true)) resultText(ctx, valueText(argv[0]).toUpper());
}
void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (!asciiCase(ctx, argv[0], false)) resultText(ctx, valueText(argv[0]).toLower());
}

void trimText(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left, bool right) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    int size = 0, setSize = 1;
    const char* bytes = asciiText(argv[0], size);
    const char* setBytes = argc > 1 ? asciiText(argv[1], setSize) : " ";
    if (bytes && setBytes) {
        auto inSet = [&](char c) { return std::memchr(setBytes, c, setSize) != nullptr; };
        int from = 0, to = size;
        if (left)
            while (from < to && inSet(bytes[from])) ++from;
        if (right)
            while (to > from && inSet(bytes[to - 1])) --to;
        resultBytes(ctx, bytes + from, to - from);
        return;
    }
    const QString s = valueText(argv[0]);
    const QString set = argc > 1 ? valueText(argv[1]) : QStringLiteral(" ");
    // Each character is sought in the set: a long set makes every step long.
    CallWork work(ctx);
    auto inSet = [&](QChar c) { return work.add(set.size()) && set.contains(c); };
    qsizetype from = 0, to = s.size();
    if (left)
        while (from < to && inSet(s[from])) ++from;
    if (right)
        while (to > from && inSet(s[to - 1])) --to;
    if (work.ended()) return;
    resultText(ctx, s.mid(from, to - from));
}
void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimText(ctx, argc, argv, true, true);
}
void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimText(ctx, argc, argv, true, false);
}
void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimText(ctx, argc, argv, false, true);
}

// Oracle's SUBSTR: position 0 is 1, a negative position counts from the end, a length below 1
// gives NULL.
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(ctx, argc, argv)) return;
    int bytes = 0;
    const char* ascii = asciiText(argv[0], bytes);
    QList<uint> s;
    if (!ascii) s = valueText(argv[0]).toUcs4();
    const qint64 size = ascii ? bytes : s.size();
    qint64 pos = static_cast<qint64>(sqlite3_value_double(argv[1]));
    if (pos == 0) pos = 1;
    if (pos < 0) pos = size + pos + 1;
    if (pos < 1 || pos > size) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 len = size - pos + 1;
    if (argc > 2) {
        const double want = sqlite3_value_double(argv[2]);
        if (want < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        len = std::min<qint64>(len, static_cast<qint64>(want));
    }
    if (ascii) {
        resultBytes(ctx, ascii + pos - 1, len);
        return;
    }
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(s.constData()) + pos - 1,
                                      static_cast<qsizetype>(len)));
}

// Oracle's REPLACE: a NULL or missing replacement removes the searched text; a NULL searched
// text leaves the text as it is.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = valueText(argv[0]);
    const QString from = valueText(argv[1]);
    if (from.isEmpty()) {
        resultText(ctx, s);
        return;
    }
    const QString to = argc > 2 ? valueText(argv[2]) : QString();
    // The matches first, then the result's length: a result past the limit is never built.
    CallWork work(ctx);
    QList<qsizetype> at;
    if (!findEach(s.constData(), s.size(), from.constData(), from.size(), false, work,
                  [&](qsizetype p) {
                      at << p;
                      return true;
                  }))
        return;
    if (tooBig(ctx, utf8Size(s) + at.size() * (utf8Size(to) - utf8Size(from)))) return;
    QString out;
    out.reserve(s.size() + at.size() * (to.size() - from.size()));
    qsizetype done = 0;
    for (const qsizetype p : at) {
        out += QStringView(s).mid(done, p - done);
        out += to;
        done = p + from.size();
    }
    out += QStringView(s).mid(done);
    resultText(ctx, out);
}

// Oracle's INSTR: the position of the n-th occurrence from a start position; a negative start
// searches backwards from that many characters before the end. 0 when not found. Occurrences
// may overlap.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(ctx, argc, argv)) return;
    const QString s = valueText(argv[0]);
    const QString sub = valueText(argv[1]);
    const qint64 start = argc > 2 ? static_cast<qint64>(sqlite3_value_double(argv[2])) : 1;
    const qint64 nth = argc > 3 ? static_cast<qint64>(sqlite3_value_double(argv[3])) : 1;
    if (nth < 1) {
        resultError(ctx,
                    QStringLiteral("INSTR: the occurrence must be 1 or more, not %1").arg(nth));
        return;
    }
    if (s.isEmpty() || sub.isEmpty()) {  // Oracle: empty text is NULL
        sqlite3_result_null(ctx);
        return;
    }
    if (start == 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Positions in characters (code points), as Oracle counts them.
    QList<uint> hay = s.toUcs4(), needle = sub.toUcs4();
    const qint64 n = hay.size(), m = needle.size();
    // Backwards: the same search over both texts reversed, from the match that would end at
    // the start position.
    const bool backwards = start < 0;
    if (backwards) {
        std::reverse(hay.begin(), hay.end());
        std::reverse(needle.begin(), needle.end());
    }
    const qint64 from = backwards ? std::max<qint64>(0, -start - 1 - (m - 1)) : start - 1;
    if (from >= n) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    CallWork work(ctx);
    qint64 found = 0, position = 0;
    if (!findEach(hay.constData() + from, n - from, needle.constData(), m, true, work,
                  [&](qsizetype p) {
                      if (++found < nth) return true;
                      const qint64 at = from + p;  // where the match starts in `hay`
                      position = backwards ? n - at - m + 1 : at + 1;
                      return false;
                  }))
        return;
    sqlite3_result_int64(ctx, position);
}

struct OracleFunction {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const OracleFunction kOracleFunctions[] = {
    {"NVL", 2, fnNvl, true},
    {"DECODE", -1, fnDecode, true},
    // The same text and mask give the same date within a statement, so a TO_DATE of
    // constants is worked out once, not on every row.
    {"TO_DATE", 1, fnToDate, true},
    {"TO_DATE", 2, fnToDate, true},
    {"TO_CHAR", 1, fnToChar, true},
    {"TO_CHAR", 2, fnToChar, true},
    {"TO_NUMBER", 1, fnToNumber, true},
    {"ROUND", 1, fnRound, true},
    {"ROUND", 2, fnRound, true},
    {"TRUNC", 1, fnTrunc, true},
    {"TRUNC", 2, fnTrunc, true},
    {"LPAD", 2, fnLpad, true},
    {"LPAD", 3, fnLpad, true},
    {"RPAD", 2, fnRpad, true},
    {"RPAD", 3, fnRpad, true},
    {"TV_NEXTVAL", 1, fnNextval, false},
    {"TV_REQUIRE", 2, fnRequire, false},
    {"TV_PLUS", 2, fnPlus, true},
    {"TV_AS_DATE", 1, fnAsDate, true},
    {"TV_MINUS", 2, fnMinus, true},
    {"TV_DIV", 2, fnDiv, true},
    {"TV_CONCAT", -1, fnConcat, true},
    // SQLite's own of the same name and arity, replaced by Oracle's.
    {"LENGTH", 1, fnLength, true},
    {"UPPER", 1, fnUpper, true},
    {"LOWER", 1, fnLower, true},
    {"TRIM", 1, fnTrim, true},
    {"TRIM", 2, fnTrim, true},
    {"LTRIM", 1, fnLtrim, true},
    {"LTRIM", 2, fnLtrim, true},
    {"RTRIM", 1, fnRtrim, true},
    {"RTRIM", 2, fnRtrim, true},
    {"SUBSTR", 2, fnSubstr, true},
    {"SUBSTR", 3, fnSubstr, true},
    {"REPLACE", 2, fnReplace, true},
    {"REPLACE", 3, fnReplace, true},
    {"INSTR", 2, fnInstr, true},
    {"INSTR", 3, fnInstr, true},
    {"INSTR", 4, fnInstr, true},
};

// Every function runs through here: no exception may pass through SQLite's own frames. Memory
// running out is SQLite's out-of-memory error; anything else fails the call with its text.
void callOracleFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        static_cast<const OracleFunction*>(sqlite3_user_data(ctx))->fn(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

void registerOracleFunctions(sqlite3* db) {
    for (const OracleFunction& f : kOracleFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, const_cast<OracleFunction*>(&f),
                                   callOracleFunction, nullptr, nullptr, nullptr);
    }
}

QStringList oracleFunctionNames() {
    QStringList names;
    for (const OracleFunction& f : kOracleFunctions)
        if (!names.contains(QLatin1String(f.name))) names << QLatin1String(f.name);
    return names;
}

void setLongCallCheck(sqlite3* db, int (*check)(void*), void* arg) {
    const std::lock_guard lock(longCallMutex);
    if (check)
        longCallChecks.insert(db, {check, arg});
    else
        longCallChecks.remove(db);
}

}  // namespace tv
