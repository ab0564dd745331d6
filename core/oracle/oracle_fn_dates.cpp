// Oracle's date functions.
// TO_DATE(text[,mask[,nls]]) returns stored date text and reads the text as Oracle does by
// default (any punctuation or none between the elements, a month's name where MM stands, no
// leading zeros: '2027/02/24', '20270127', '2027-MAR-29', '2027-4-5' under 'YYYY-MM-DD'; a text
// that ends before the mask's time of day is at midnight; the mask is read once per statement,
// today's date only where the mask leaves the year or month out; on a connection with decimal
// arithmetic, the typed queries', years 1 to 9999 and the digits written under YYYY).
// Date masks: YYYY, RRRR, YY, RR, MONTH, MON, MM, DD, DDD, J, DAY, DY, D, HH24, HH12, HH, MI,
// SS, SSSSS, Y,YYY, YYY, Y, AM/PM, A.M./P.M., "text", FM (no padding of names, no leading
// zeros), FX (TO_DATE reads the text exactly as the mask writes it); TO_CHAR also WW, IW, W, Q,
// YEAR, CC, IYYY (IYY, IY, I) and a number element's suffixes TH, SP, SPTH/THSP (English, in
// the element's case). Oracle's other elements (SYYYY, RM, AD, FF, ...) are refused with an
// error naming them, and TO_DATE refuses those it only writes by name. The masks themselves
// are read and written by oracle_values.h.
// TV_AS_DATE(text) reads a text compared with a date: the default format DD-MON-YYYY, or the
// stored form.
// TRUNC(date[,format]) and ROUND(date[,format]) by Oracle's formats: CC/SCC, YEAR/YYYY/YY/...,
// IYYY/IY/I (TRUNC only), Q, MONTH/MON/MM/RM, WW, IW, W, DDD/DD/J, DAY/DY/D (the week starts on
// Sunday), HH/HH12/HH24, MI. ADD_MONTHS (a month's last day stays the last day; the time is
// kept), LAST_DAY, MONTHS_BETWEEN (whole for the same day of the month or two months' last days,
// else in months of 31 days; in decimal, to the digits a number keeps), NEXT_DAY (English day
// names, full or their first three letters), TV_EXTRACT(date, field) for EXTRACT(field FROM
// date).

#include <QDateTime>
#include <cstring>
#include <memory>

#include "db_helpers.h"
#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

// The elements of a date format model that are not translated (none is read as a literal):
// the first one's name, or the first letter that begins no element; empty when all are. When
// `reading` (TO_DATE), also the first element that Oracle only writes (WW, IW, Q and the
// suffixes TH and SP), with `writeOnly` set.
QString untranslatedDateElement(const QString& mask, bool reading, bool* writeOnly, bool fraction) {
    static const QStringList translated = {
        "FM", "FX", "YYYY", "RRRR", "YY",    "RR",   "MONTH", "MON",   "MM", "DDD",
        "DD", "DY", "DAY",  "D",    "J",     "HH24", "HH12",  "HH",    "MI", "SS",
        "AM", "PM", "A.M.", "P.M.", "Y,YYY", "YYY",  "Y",     "SSSSS", "X"};
    static const QStringList written = {"WW", "IW",   "Q",  "TH",   "SP",  "SPTH", "THSP",
                                        "W",  "YEAR", "CC", "IYYY", "IYY", "IY",   "I"};
    static const QStringList others = {"SYYYY", "SYEAR", "SCC",  "FF",  "RM",  "AD",
                                       "BC",    "A.D.",  "B.C.", "TZH", "TZM", "TZR",
                                       "TZD",   "E",     "EE",   "DL",  "DS",  "TS"};
    if (writeOnly) *writeOnly = false;
    const QString m = mask.toUpper();
    for (qsizetype i = 0; i < m.size();) {
        if (m[i] == '"') {
            const qsizetype end = m.indexOf('"', i + 1);
            i = end < 0 ? m.size() : end + 1;
            continue;
        }
        if (!m[i].isLetter()) {
            ++i;
            continue;
        }
        // The longest element standing here, of any list.
        QString best;
        const QStringList* from = nullptr;
        for (const QStringList* list : {&translated, &written, &others})
            for (const QString& e : *list)
                if (e.size() > best.size() && QStringView(m).mid(i).startsWith(e)) {
                    best = e;
                    from = list;
                }
        if (best.isEmpty()) return QString(m[i]);
        if (best == QLatin1String("FF") && fraction) {
            // FF1 to FF9 name their digits.
            i += 2;
            if (i < m.size() && m[i] >= '1' && m[i] <= '9') ++i;
            continue;
        }
        if (from == &others) return best;
        if (from == &written && reading) {
            if (writeOnly) *writeOnly = true;
            return best;
        }
        i += best.size();
    }
    return {};
}

QString noFractionInDate(const char* function, const QString& mask) {
    return QStringLiteral(
               "ORA-01821: date format not recognized: %1 of a DATE, which has no "
               "fraction of a second (FF): '%2'")
        .arg(QLatin1String(function), CutField(mask));
}

namespace {

void toDate(sqlite3_context* ctx, int argc, sqlite3_value** argv, DateReading reading) {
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
        const QString maskText = argText(argv[1]);
        bool writeOnly = false;
        const QString unknown = untranslatedDateElement(maskText, true, &writeOnly);
        if (unknown == QLatin1String("FF")) {
            resultError(ctx, noFractionInDate("TO_DATE", maskText));
            return;
        }
        if (!unknown.isEmpty()) {
            resultError(ctx, (writeOnly ? QStringLiteral("TO_DATE: the date format element %1 "
                                                         "only writes a date, it reads none: "
                                                         "'%2'")
                                        : QStringLiteral("TO_DATE: the date format element %1 "
                                                         "is not translated: '%2'"))
                                 .arg(unknown, CutField(maskText)));
            return;
        }
        fresh = std::make_unique<DateMask>(maskText);
        mask = fresh.get();
    }
    const QString text = argText(argv[0]);
    QString why;
    const auto dt = mask->parseParts(text, true, reading, &why);
    if (!dt) {
        const QString format = argc > 1 ? argText(argv[1]) : QStringLiteral("DD-MON-YYYY");
        resultConversionError(ctx, why.isEmpty()
                                       ? QStringLiteral("not a valid date for the format %1: '%2'")
                                             .arg(CutField(format), CutField(text))
                                       : QStringLiteral("%1: '%2' under the format %3")
                                             .arg(why, CutField(text), CutField(format)));
    } else {
        resultText(ctx, isoDateTimeText(dt->date, dt->time));
    }
    // Last: SQLite may drop the mask at once.
    if (fresh)
        sqlite3_set_auxdata(ctx, 1, fresh.release(),
                            [](void* p) { delete static_cast<DateMask*>(p); });
}

}  // namespace

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    toDate(ctx, argc, argv, DateReading::System);
}

// The typed queries' TO_DATE reads years as Oracle does (oracle_values.h).
void fnToDateOracle(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    toDate(ctx, argc, argv, DateReading::Oracle);
}

namespace {

// A text read as a date where Oracle would convert it: the default format DD-MON-YYYY, or the
// stored form. The typed queries read the years as Oracle does (1 to 9999, the digits written).
void asDate(sqlite3_context* ctx, sqlite3_value** argv, DateReading reading) {
    const QString text = argText(argv[0]);
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const auto stored = parseIsoDateTime(text)) {
        resultText(ctx, isoDateTimeText(*stored));
        return;
    }
    if (const auto stamp = parseOracleTimestamp(text)) {
        // A TIMESTAMP as a DATE: its fraction of a second goes.
        resultText(ctx, isoDateTimeText(stamp->date, stamp->time));
        return;
    }
    static const DateMask defaultFormat(QStringLiteral("DD-MON-YYYY"));
    const auto dt = defaultFormat.parseParts(text.trimmed(), true, reading);
    if (!dt) {
        resultConversionError(
            ctx, QStringLiteral("not a valid date for the format DD-MON-YYYY: '%1'").arg(text));
        return;
    }
    resultText(ctx, isoDateTimeText(dt->date, dt->time));
}

}  // namespace

void fnAsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    asDate(ctx, argv, DateReading::System);
}
void fnAsDateOracle(sqlite3_context* ctx, int, sqlite3_value** argv) {
    asDate(ctx, argv, DateReading::Oracle);
}

namespace {

// Oracle's ROUND and TRUNC of a date by a format: the units of its reference's table (the week
// starts on Sunday, as in the territory AMERICA). Unknown or untranslated formats set `error`.
std::optional<DateTimeParts> cutDate(const DateTimeParts& v, const QString& format, bool round,
                                     QString& error) {
    const QString f = format.trimmed().toUpper();
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (f == QLatin1String(n)) return true;
        return false;
    };
    const QDate d = v.date;
    const QTime t = v.time;
    auto day = [](const QDate& x) { return DateTimeParts{x, QTime(0, 0)}; };
    if (is({"CC", "SCC"})) {
        int first = (d.year() - 1) / 100 * 100 + 1;
        if (round && (d.year() - 1) % 100 >= 50) first += 100;
        return day(QDate(first, 1, 1));
    }
    if (is({"SYYYY", "YYYY", "YEAR", "SYEAR", "YYY", "YY", "Y"}))
        return day(QDate(d.year() + (round && d.month() >= 7 ? 1 : 0), 1, 1));
    if (is({"IYYY", "IYY", "IY", "I"}) && !round) {
        int isoYear = 0;
        d.weekNumber(&isoYear);
        const QDate jan4(isoYear, 1, 4);
        return day(jan4.addDays(1 - jan4.dayOfWeek()));
    }
    if (f == QLatin1String("Q")) {
        const int first = (d.month() - 1) / 3 * 3 + 1;
        QDate start(d.year(), first, 1);
        const int into = d.month() - first;
        if (round && (into == 2 || (into == 1 && d.day() >= 16))) start = start.addMonths(3);
        return day(start);
    }
    if (is({"MONTH", "MON", "MM", "RM"})) {
        QDate start(d.year(), d.month(), 1);
        if (round && d.day() >= 16) start = start.addMonths(1);
        return day(start);
    }
    if (is({"WW", "IW", "W", "DAY", "DY", "D"})) {
        // Rounded: the start of the week half a week later.
        const QDate x = round ? d.addDays(t >= QTime(12, 0) ? 4 : 3) : d;
        int back = 0;
        if (f == QLatin1String("WW"))
            back = (x.dayOfYear() - 1) % 7;
        else if (f == QLatin1String("IW"))
            back = x.dayOfWeek() - 1;
        else if (f == QLatin1String("W"))
            back = (x.day() - 1) % 7;
        else
            back = x.dayOfWeek() % 7;  // Sunday
        QDate start = x.addDays(-back);
        // A week of the year or month starts again on its first day.
        if (f == QLatin1String("WW") && start.year() != x.year()) start = QDate(x.year(), 1, 1);
        return day(start);
    }
    if (is({"DDD", "DD", "J"})) return day(round && t >= QTime(12, 0) ? d.addDays(1) : d);
    if (is({"HH", "HH12", "HH24"}) || f == QLatin1String("MI")) {
        const bool hour = f != QLatin1String("MI");
        const int unit = hour ? 3600 : 60;
        qint64 secs = t.msecsSinceStartOfDay() / 1000;
        const qint64 rest = secs % unit;
        secs -= rest;
        if (round && rest * 2 >= unit) secs += unit;
        if (secs >= 86400) return day(d.addDays(1));
        return DateTimeParts{d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(secs * 1000))};
    }
    error = QStringLiteral("the date format '%1' is not translated").arg(format);
    return std::nullopt;
}

}  // namespace

// ROUND or TRUNC of a date: by its format, midnight without one.
void cutDateCall(sqlite3_context* ctx, int argc, sqlite3_value** argv, const DateTimeParts& v,
                 bool round) {
    const char* function = round ? "ROUND" : "TRUNC";
    if (argc > 1 && isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString error;
    const auto r = cutDate(v, argc > 1 ? valueText(argv[1]) : QStringLiteral("DD"), round, error);
    if (!r) {
        resultError(ctx, QStringLiteral("%1: %2").arg(QLatin1String(function), error));
        return;
    }
    resultDateTime(ctx, *r);
}

namespace {

// The first day of the month `n` months after a date's; nullopt, with the error given, past
// the years a date may have.
std::optional<QDate> firstOfMonthOn(sqlite3_context* ctx, const QDate& date, double n) {
    // Past 12 * 10000 months no date remains; the bound keeps the sum an integer.
    const qint64 months =
        qint64(date.year()) * 12 + date.month() - 1 + boundedInteger(n, -240000, 240000);
    const qint64 year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    if (year < 1 || year > 9999) {
        resultError(ctx, QStringLiteral("a date out of range"));
        return std::nullopt;
    }
    return QDate(int(year), int(months - year * 12) + 1, 1);
}

}  // namespace

// ADD_MONTHS: the same day of the month n months on, or the month's last day where the date is
// a month's last day or the day is past the end of the new month; the time is kept.
void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto v = dateValue(ctx, argv[0], "ADD_MONTHS");
    if (!v) return;
    const auto n = numberArg(ctx, argv[1], "ADD_MONTHS");
    if (!n) return;
    const auto first = firstOfMonthOn(ctx, v->date, *n);
    if (!first) return;
    const bool lastDay = v->date.day() == v->date.daysInMonth();
    const int day = lastDay ? first->daysInMonth() : std::min(v->date.day(), first->daysInMonth());
    resultDateTime(ctx, {QDate(first->year(), first->month(), day), v->time});
}

// TV_ADD_INTERVAL(date, months), a date plus an interval of years and months: the same day of
// the month and time, that many months on; a day the month has not is Oracle's ORA-01839 (no
// last-day rule, unlike ADD_MONTHS). A number in place of the date is Oracle's ORA-30081.
void fnAddInterval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        resultError(ctx, QStringLiteral("ORA-30081: invalid data type for datetime/interval "
                                        "arithmetic: %1 plus an interval of months")
                             .arg(valueText(argv[0])));
        return;
    }
    const auto v = dateValue(ctx, argv[0], "INTERVAL");
    if (!v) return;
    const auto first = firstOfMonthOn(ctx, v->date, sqlite3_value_double(argv[1]));
    if (!first) return;
    const QDate date(first->year(), first->month(), v->date.day());
    if (!date.isValid()) {
        resultError(ctx, QStringLiteral("ORA-01839: date not valid for month specified: %1 "
                                        "has no day %2")
                             .arg(first->toString(QStringLiteral("yyyy-MM")))
                             .arg(v->date.day()));
        return;
    }
    resultDateTime(ctx, {date, v->time});
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto v = dateValue(ctx, argv[0], "LAST_DAY");
    if (!v) return;
    resultDateTime(ctx, {QDate(v->date.year(), v->date.month(), v->date.daysInMonth()), v->time});
}

// TV_EXTRACT(date, field), as the translation writes EXTRACT(field FROM date): the year, month,
// day, hour, minute or second as a number.
void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString field = argText(argv[1]);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString text = argText(argv[0]);
        const auto interval = parseDayToSecond(text);
        const auto stamp = interval ? std::nullopt : parseOracleTimestamp(text);
        if (interval) {
            // An interval's fields carry its sign; its seconds their fraction.
            const bool negative = *interval < 0;
            const DayToSecond nanos = negative ? -*interval : *interval;
            const DayToSecond seconds = nanos / kNanosPerSecond;
            qint64 value = -1;
            if (field == QLatin1String("DAY")) value = qint64(seconds / 86400);
            if (field == QLatin1String("HOUR")) value = qint64(seconds % 86400 / 3600);
            if (field == QLatin1String("MINUTE")) value = qint64(seconds % 3600 / 60);
            if (field == QLatin1String("SECOND")) {
                const auto n = OraNumber::parse(
                    QStringLiteral("%1%2.%3")
                        .arg(negative ? QStringLiteral("-") : QString())
                        .arg(qint64(seconds % 60))
                        .arg(qint64(nanos % kNanosPerSecond), 9, 10, QLatin1Char('0'))
                        .toStdString());
                resultDecimal(ctx, n, "EXTRACT");
                return;
            }
            if (value < 0) {
                resultError(ctx, QStringLiteral("ORA-30076: invalid extract field for extract "
                                                "source: %1 of an INTERVAL DAY TO SECOND")
                                     .arg(field));
                return;
            }
            sqlite3_result_int64(ctx, negative ? -value : value);
            return;
        }
        if (stamp && field == QLatin1String("SECOND")) {
            const auto n = OraNumber::parse(QStringLiteral("%1.%2")
                                                .arg(stamp->time.second())
                                                .arg(stamp->nanos, 9, 10, QLatin1Char('0'))
                                                .toStdString());
            resultDecimal(ctx, n, "EXTRACT");
            return;
        }
    }
    const auto v = dateValue(ctx, argv[0], "EXTRACT");
    if (!v) return;
    const int value = field == QLatin1String("YEAR")     ? v->date.year()
                      : field == QLatin1String("MONTH")  ? v->date.month()
                      : field == QLatin1String("DAY")    ? v->date.day()
                      : field == QLatin1String("HOUR")   ? v->time.hour()
                      : field == QLatin1String("MINUTE") ? v->time.minute()
                      : field == QLatin1String("SECOND") ? v->time.second()
                                                         : -1;
    if (value < 0) {
        resultError(ctx, QStringLiteral("EXTRACT: no field %1 is taken").arg(field));
        return;
    }
    sqlite3_result_int(ctx, value);
}

// TO_TIMESTAMP(text[, mask]): a TIMESTAMP of nine digits of a second. Without a mask the text
// is read in its stored form, or in the default format DD-MON-YYYY HH.MI.SSXFF AM; under a
// mask FF reads the fraction (FF1 to FF9 at most that many digits).
void fnToTimestamp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = argText(argv[0]);
    if (argc == 1) {
        if (const auto stamp = parseOracleTimestamp(text.trimmed())) {
            resultText(ctx, oracleTimestampText(stamp->date, stamp->time, stamp->nanos, 9));
            return;
        }
        if (const auto stored = parseIsoDateTime(text)) {
            resultText(ctx, oracleTimestampText(stored->date(), stored->time(), 0, 9));
            return;
        }
    }
    const QString maskText =
        argc > 1 ? argText(argv[1]) : QStringLiteral("DD-MON-YYYY HH.MI.SSXFF AM");
    bool writeOnly = false;
    const QString unknown = untranslatedDateElement(maskText, true, &writeOnly, true);
    if (!unknown.isEmpty()) {
        resultError(ctx, (writeOnly ? QStringLiteral("TO_TIMESTAMP: the date format element %1 "
                                                     "only writes a date, it reads none: '%2'")
                                    : QStringLiteral("TO_TIMESTAMP: the date format element %1 "
                                                     "is not translated: '%2'"))
                             .arg(unknown, CutField(maskText)));
        return;
    }
    QString why;
    const auto dt = DateMask(maskText).parseParts(text, true, DateReading::Oracle, &why);
    if (!dt) {
        resultConversionError(ctx, why.isEmpty()
                                       ? QStringLiteral("TO_TIMESTAMP: not a valid timestamp for "
                                                        "the format %1: '%2'")
                                             .arg(CutField(maskText), CutField(text))
                                       : QStringLiteral("%1: '%2' under the format %3")
                                             .arg(why, CutField(text), CutField(maskText)));
        return;
    }
    resultText(ctx, oracleTimestampText(dt->date, dt->time, dt->nanos, 9));
}

// TV_TIMESTAMP(value, digits): a DATE, a TIMESTAMP or a text of either (its fraction of any
// digits, as a clock gives it) as a TIMESTAMP of `digits` (0 to 9), its fraction rounded to
// them. TIMESTAMP literals, CAST AS TIMESTAMP, and a clock's time as a TIMESTAMP are written by
// it.
void fnTimestamp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int digits = int(boundedInteger(sqlite3_value_double(argv[1]), 0, 9));
    if (const auto at = instantArg(argv[0])) {
        resultInstant(ctx, at->nanos, digits);
        return;
    }
    const auto v = dateValue(ctx, argv[0], "TIMESTAMP");
    if (!v) return;
    resultInstant(
        ctx,
        (DayToSecond(v->date.toJulianDay()) * 86400 + v->time.msecsSinceStartOfDay() / 1000) *
            kNanosPerSecond,
        digits);
}

// TV_DSINTERVAL(text): an INTERVAL DAY TO SECOND literal as the translation writes it, the text
// the interval's.
void fnDayToSecond(sqlite3_context* ctx, int, sqlite3_value** argv) {
    copyValue(ctx, argv[0]);
}

// TV_DATE_KEY(value): a DATE or a TIMESTAMP as a text that compares as the instant does: the
// stored form of a date, with a fraction of a second only where it is not zero. Any other value
// as it is.
std::optional<QString> instantKeyText(const QString& text) {
    if (const auto stamp = parseOracleTimestamp(text)) {
        if (stamp->nanos == 0) return isoDateTimeText(stamp->date, stamp->time);
        QString key = oracleTimestampText(stamp->date, stamp->time, stamp->nanos, 9);
        while (key.endsWith('0')) key.chop(1);
        return key;
    }
    if (const auto stored = parseIsoDateTime(text)) return isoDateTimeText(*stored);
    return std::nullopt;
}

void fnDateKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        if (const auto key = instantKeyText(argText(argv[0]))) return resultText(ctx, *key);
    copyValue(ctx, argv[0]);
}

namespace {

// "yyyy-mm-dd" of a real day at p.
bool storedDay(const char* p) {
    auto digits = [p](int from, int to) {
        int n = 0;
        for (int k = from; k < to; ++k) {
            if (p[k] < '0' || p[k] > '9') return -1;
            n = n * 10 + (p[k] - '0');
        }
        return n;
    };
    if (p[4] != '-' || p[7] != '-') return false;
    const int y = digits(0, 4), m = digits(5, 7), d = digits(8, 10);
    return y > 0 && m > 0 && d > 0 && QDate::isValid(y, m, d);
}

}  // namespace

// TV_DATE_VALUE(value): a DATE column's value as Oracle holds a DATE, whatever text its writer
// left there: the stored form (the day, its time where that is not midnight), a fraction of a
// second left out, so that one instant is one value wherever it is compared, grouped or
// ordered. Any other value as it is.
void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int n = sqlite3_value_bytes(argv[0]);
        // The stored form itself, as nearly every value is, read without a conversion.
        if (n == 10 && storedDay(p)) return copyValue(ctx, argv[0]);
        if (n == 19 && storedDay(p) && std::memcmp(p + 10, " 00:00:00", 9) == 0) {
            sqlite3_result_text(ctx, p, 10, SQLITE_TRANSIENT);
            return;
        }
        const QString text = argText(argv[0]);
        if (const auto stored = parseIsoDateTime(text)) {
            resultText(ctx, isoDateTimeText(*stored));
            return;
        }
        if (const auto stamp = parseOracleTimestamp(text.trimmed())) {
            resultText(ctx, isoDateTimeText(stamp->date, stamp->time));
            return;
        }
    }
    copyValue(ctx, argv[0]);
}

namespace {

// MONTHS_BETWEEN(a, b): the whole months from b's month to a's, and the rest in milliseconds,
// which counts in months of 31 days: none when the days of the month are the same or both are
// the months' last. Nullopt with the result given.
struct MonthsApart {
    qint64 months = 0;
    qint64 restMillis = 0;
};
constexpr qint64 kMonthMillis = 31 * qint64(86400000);

std::optional<MonthsApart> monthsApart(sqlite3_context* ctx, sqlite3_value** argv) {
    const auto a = dateValue(ctx, argv[0], "MONTHS_BETWEEN");
    if (!a) return std::nullopt;
    const auto b = dateValue(ctx, argv[1], "MONTHS_BETWEEN");
    if (!b) return std::nullopt;
    MonthsApart apart;
    apart.months =
        (a->date.year() - b->date.year()) * qint64(12) + (a->date.month() - b->date.month());
    const bool bothLast = a->date.day() == a->date.daysInMonth() &&
                          b->date.day() == b->date.daysInMonth();
    if (a->date.day() != b->date.day() && !bothLast)
        apart.restMillis = (a->date.day() - b->date.day()) * qint64(86400000) +
                           (a->time.msecsSinceStartOfDay() - b->time.msecsSinceStartOfDay());
    return apart;
}

}  // namespace

// MONTHS_BETWEEN: whole when the days of the month are the same or both are the months' last;
// otherwise the days and the times count in months of 31 days.
void fnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto apart = monthsApart(ctx, argv);
    if (!apart) return;
    resultNumber(ctx, double(apart->months) + double(apart->restMillis) / double(kMonthMillis));
}

// MONTHS_BETWEEN in decimal: the months and their fraction as one quotient, to the digits a
// number keeps (one day is .0322580645161290322580645161290322580645).
void fnDecimalMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto apart = monthsApart(ctx, argv);
    if (!apart) return;
    resultDecimal(
        ctx,
        OraNumber::divide(OraNumber::fromInteger(apart->months * kMonthMillis + apart->restMillis),
                          OraNumber::fromInteger(kMonthMillis)),
        "MONTHS_BETWEEN");
}

// NEXT_DAY: the first day after the date that is the weekday named in English, in full or by
// its first three letters (what follows them is not read); the time is kept.
void fnNextDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto v = dateValue(ctx, argv[0], "NEXT_DAY");
    if (!v) return;
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    static const char* const days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const QString name = valueText(argv[1]).trimmed().toUpper();
    int weekday = 0;
    for (int i = 0; i < 7; ++i)
        if (name.startsWith(QLatin1String(days[i]))) weekday = i + 1;
    if (!weekday) {
        resultError(ctx, QStringLiteral("NEXT_DAY: not a day of the week: '%1'").arg(name));
        return;
    }
    int ahead = (weekday - v->date.dayOfWeek() + 7) % 7;
    if (ahead == 0) ahead = 7;
    resultDateTime(ctx, {v->date.addDays(ahead), v->time});
}

}  // namespace tv::oracle_fn
