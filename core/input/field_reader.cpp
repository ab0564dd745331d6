#include "field_reader.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "db_helpers.h"
#include "oracle_number.h"
#include "workbook_reader.h"

namespace tv {

namespace {

// Blanks are ASCII white space, as the number reader takes them around a number (a field comes
// to it trimmed, its control characters refused).
bool isBlankChar(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

template <class T>
FieldReading<T> refused(const QString& why) {
    FieldReading<T> r;
    r.why = why;
    return r;
}

template <class T>
FieldReading<T> blankReading() {
    FieldReading<T> r;
    r.blank = true;
    return r;
}

QString columnName(int precision, int scale) {
    return scale == 0 ? QStringLiteral("NUMBER(%1)").arg(precision)
                      : QStringLiteral("NUMBER(%1,%2)").arg(precision).arg(scale);
}

// A number's text as a decimal, exactly: its significant digits (no leading or trailing zero;
// none for 0) times ten to `exponent`. The form is parseNumber's: a sign, digits with one point,
// an exponent, blanks around.
struct Decimal {
    bool negative = false;
    std::string digits;
    qint64 exponent = 0;

    bool isZero() const { return digits.empty(); }
    bool isWhole() const { return exponent >= 0; }
    // The digits before the point; the value lies below 10 to that.
    qint64 integerDigits() const { return isZero() ? 0 : qint64(digits.size()) + exponent; }
    bool operator==(const Decimal& o) const {
        return digits == o.digits && exponent == o.exponent && (isZero() || negative == o.negative);
    }
};

void normalise(Decimal& d) {
    const std::size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    d.digits.erase(0, lead);
    const std::size_t last = d.digits.find_last_not_of('0');
    d.exponent += qint64(d.digits.size() - last - 1);
    d.digits.erase(last + 1);
}

std::optional<Decimal> decimalOf(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankChar(text[b])) ++b;
    while (e > b && isBlankChar(text[e - 1])) --e;
    Decimal d;
    if (b < e && (text[b] == u'+' || text[b] == u'-')) d.negative = text[b++] == u'-';
    const auto digitAt = [&](qsizetype k) {
        return k < e && text[k].unicode() >= u'0' && text[k].unicode() <= u'9';
    };
    qint64 fraction = 0;
    bool any = false;
    while (digitAt(b)) d.digits.push_back(char(text[b++].unicode())), any = true;
    if (b < e && text[b] == u'.') {
        ++b;
        while (digitAt(b)) d.digits.push_back(char(text[b++].unicode())), ++fraction, any = true;
    }
    if (!any) return std::nullopt;
    qint64 exponent = 0;
    if (b < e && (text[b] == u'e' || text[b] == u'E')) {
        ++b;
        bool negative = false;
        if (b < e && (text[b] == u'+' || text[b] == u'-')) negative = text[b++] == u'-';
        if (!digitAt(b)) return std::nullopt;
        // Past a billion the exponent only says "far beyond any column".
        while (digitAt(b))
            exponent =
                std::min<qint64>(exponent * 10 + (text[b++].unicode() - u'0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    if (b != e) return std::nullopt;
    d.exponent = exponent - fraction;
    normalise(d);
    return d;
}

// Rounded to `scale` places after the point, halves away from zero, as a NUMBER(p, scale)
// column keeps it.
Decimal roundedTo(Decimal d, int scale) {
    if (d.isZero() || d.exponent >= -scale) return d;
    const qint64 keep = qint64(d.digits.size()) + d.exponent + scale;
    if (keep < 0) return Decimal{};
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.erase(std::size_t(keep));
    d.exponent = -scale;
    if (up) {
        qint64 k = keep - 1;
        while (k >= 0 && d.digits[std::size_t(k)] == '9') d.digits[std::size_t(k--)] = '0';
        if (k >= 0)
            ++d.digits[std::size_t(k)];
        else
            d.digits.insert(d.digits.begin(), '1');
    }
    normalise(d);
    return d;
}

// The double nearest the decimal, and whether it is the decimal itself as a number's text gives
// it back (the double's shortest text reads as the same decimal).
double nearestDouble(const Decimal& d, bool* exact) {
    if (d.isZero()) {
        *exact = true;
        return 0.0;
    }
    const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v) || v == 0.0) {
        *exact = false;
        return v;
    }
    char back[64];
    const auto w = std::to_chars(back, back + sizeof back, v);
    const auto again = decimalOf(QString::fromLatin1(back, w.ptr - back));
    *exact = again && *again == d;
    return v;
}

// The whole number the decimal is, when 64 bits hold it.
std::optional<qint64> wholeOf(const Decimal& d) {
    if (!d.isWhole() || d.integerDigits() > 19) return std::nullopt;
    unsigned long long v = 0;
    for (const char c : d.digits) v = v * 10 + unsigned(c - '0');
    for (qint64 k = 0; k < d.exponent; ++k) {
        if (v > std::numeric_limits<unsigned long long>::max() / 10) return std::nullopt;
        v *= 10;
    }
    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<qint64>::max()) + (d.negative ? 1 : 0);
    if (v > limit) return std::nullopt;
    // -0 is 0.
    return d.negative ? qint64(0ULL - v) : qint64(v);
}

// A figure its column holds that this database cannot keep exactly; `nearest`, where given, is
// the figure kept in its place.
QString notKeptHere(double nearest = std::nan("")) {
    const QString why = QStringLiteral("cannot be kept exactly here");
    const auto n = OraNumber::fromDoubleDigits(nearest);
    if (!n) return why;
    return why +
           QStringLiteral(": the nearest figure kept is %1").arg(QString::fromStdString(n->text()));
}

// What a NUMBER column without a precision holds: 38 significant digits, below 10^126.
constexpr int kNumberDigits = 38;
constexpr int kNumberMagnitude = 126;

QString noRoomIn(int precision, int scale) {
    return precision == 0 ? QStringLiteral("is larger than a NUMBER column takes")
                          : QStringLiteral("is larger than a %1 column takes")
                                .arg(columnName(precision, scale));
}

// The text's number as its column keeps it: a double where a double is that number, else the
// whole number in 64 bits; refused when it is neither, or past what the column holds.
FieldReading<QVariant> readFigure(const QString& field, int precision, int scale) {
    FieldReading<QVariant> r;
    const QString text = TrimmedField(field);
    if (text.isEmpty()) {
        r.blank = true;
        return r;
    }
    if (HoldsControlCharacter(text)) {
        r.why = QStringLiteral("holds a control character");
        return r;
    }
    std::optional<Decimal> d = decimalOf(text);
    bool tooLarge = false;
    if (!d || !parseNumber(text, &tooLarge)) {
        r.why = tooLarge ? QStringLiteral("is too large for a number")
                         : QStringLiteral("is not a number");
        return r;
    }
    if (precision > 0) {
        *d = roundedTo(*d, scale);
        if (d->integerDigits() > precision - scale) {
            r.why = noRoomIn(precision, scale);
            return r;
        }
    } else {
        if (d->integerDigits() > kNumberMagnitude) {
            r.why = noRoomIn(0, 0);
            return r;
        }
        // Below what the column tells from 0.
        if (d->integerDigits() < -129) *d = Decimal{};
        if (d->digits.size() > std::size_t(kNumberDigits)) {
            r.why = QStringLiteral("has more than the %1 digits a NUMBER column keeps")
                        .arg(kNumberDigits);
            return r;
        }
    }
    bool exact = false;
    const double v = nearestDouble(*d, &exact);
    if (exact) {
        // -0 is 0.
        r.value = QVariant(v + 0.0);
    } else if (const auto whole = wholeOf(*d)) {
        r.value = QVariant(*whole);
    } else {
        r.why = notKeptHere(v);
    }
    return r;
}

}  // namespace

FieldReading<double> CheckNumber(double value, int precision, int scale) {
    if (!std::isfinite(value)) return refused<double>(QStringLiteral("is not a finite number"));
    if (precision == 0 && !(std::fabs(value) < 1e126)) return refused<double>(noRoomIn(0, 0));
    const auto kept = NumberForColumn(value, precision, scale);
    if (!kept)
        return refused<double>(
            QStringLiteral("is larger than a %1 column takes").arg(columnName(precision, scale)));
    FieldReading<double> r;
    r.value = *kept;
    return r;
}

FieldReading<double> ReadNumberText(const QString& text, int precision, int scale) {
    const FieldReading<QVariant> f = readFigure(text, precision, scale);
    FieldReading<double> r;
    r.blank = f.blank;
    r.why = f.why;
    if (f.value) {
        // A whole number a double does not hold is no double.
        if (f.value->typeId() == QMetaType::LongLong)
            r.why = notKeptHere();
        else
            r.value = f.value->toDouble();
    }
    return r;
}

FieldReading<QVariant> ReadFigureText(const QString& text, int precision, int scale) {
    return readFigure(text, precision, scale);
}

FieldReading<qint64> CheckWhole(double value, int precision) {
    if (!std::isfinite(value)) return refused<qint64>(QStringLiteral("is not a finite number"));
    if (value != std::trunc(value)) return refused<qint64>(QStringLiteral("is not a whole number"));
    // Past 2^53 a double is not one whole number but the nearest of many.
    if (!(std::fabs(value) < 9007199254740992.0)) return refused<qint64>(notKeptHere());
    precision = std::min(precision, kWholeDigits + 1);
    if (!(std::fabs(value) < std::pow(10.0, precision)))
        return refused<qint64>(noRoomIn(precision, 0));
    FieldReading<qint64> r;
    // -0 is 0.
    r.value = static_cast<qint64>(value) + 0;
    return r;
}

FieldReading<qint64> ReadWholeText(const QString& field, int precision) {
    const QString text = TrimmedField(field);
    if (text.isEmpty()) return blankReading<qint64>();
    if (HoldsControlCharacter(text))
        return refused<qint64>(QStringLiteral("holds a control character"));
    // Read from its digits, never through a double: a trade number may pass what a double holds,
    // and a fraction however small is no whole number. 19 digits where the column takes them and
    // 64 bits hold the value.
    const std::optional<Decimal> d = decimalOf(text);
    bool tooLarge = false;
    if (!d || !parseNumber(text, &tooLarge))
        return refused<qint64>(tooLarge ? QStringLiteral("is too large for a number")
                                        : QStringLiteral("is not a number"));
    if (!d->isWhole()) return refused<qint64>(QStringLiteral("is not a whole number"));
    if (d->integerDigits() > precision) return refused<qint64>(noRoomIn(precision, 0));
    const std::optional<qint64> whole = wholeOf(*d);
    // Within a NUMBER(20) column, past what 64 bits hold.
    if (!whole) return refused<qint64>(notKeptHere());
    FieldReading<qint64> r;
    r.value = *whole;
    return r;
}

FieldReading<QDate> CheckDate(const QDate& date) {
    if (!date.isValid() || date.year() < kFirstDateYear || date.year() > kLastDateYear)
        return refused<QDate>(QStringLiteral("is not a date between %1 and %2")
                                  .arg(kFirstDateYear)
                                  .arg(kLastDateYear));
    FieldReading<QDate> r;
    r.value = date;
    return r;
}

namespace {

// A file's date is written in ASCII letters and digits, with blanks and one mark of "-/.,:"
// between its elements: the mask reader alone would pass over any other character there, a
// control character ("25<NUL>JAN2030") or a year's sign ("25JAN+2030") among them.
QString dateShapeRefusal(const QString& text) {
    bool mark = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (IsControlCharacter(c)) return QStringLiteral("holds a control character");
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
            mark = false;
        } else if (u != u' ') {
            if (mark || !QStringView(u"-/.,:").contains(c)) return QStringLiteral("is not a date");
            mark = true;
        }
    }
    return {};
}

}  // namespace

namespace {

// A date and its time of day under one mask, the mask matching the trimmed text whole.
FieldReading<DateAndTime> readDateParts(const QString& text, const DateMask& mask) {
    const QString t = TrimmedField(text);
    if (t.isEmpty()) return blankReading<DateAndTime>();
    if (const QString why = dateShapeRefusal(t); !why.isEmpty()) return refused<DateAndTime>(why);
    // Matched whole, never read leniently as Oracle's TO_DATE reads a text.
    const auto parts = mask.parseParts(t, false, DateReading::Field);
    if (!parts) return refused<DateAndTime>(QStringLiteral("is not a date"));
    const FieldReading<QDate> day = CheckDate(parts->date);
    if (!day) return refused<DateAndTime>(day.why);
    FieldReading<DateAndTime> r;
    r.value = DateAndTime{*day.value, parts->time};
    return r;
}

}  // namespace

FieldReading<QDate> ReadDateText(const QString& text, const DateMask& mask) {
    const FieldReading<DateAndTime> r = readDateParts(text, mask);
    if (r.blank) return blankReading<QDate>();
    if (!r) return refused<QDate>(r.why);
    return CheckDate(r.value->date);
}

namespace {

// A layout's masks are read once, not at every field of every line: the reading of a mask costs
// more than the reading of a date under it. The masks are the program's own, so few are kept.
const DateMask& readMask(const QString& mask) {
    thread_local QHash<QString, DateMask> masks;
    auto it = masks.constFind(mask);
    if (it != masks.constEnd()) return *it;
    if (masks.size() >= 64) masks.clear();
    return *masks.insert(mask, DateMask(mask));
}

}  // namespace

FieldReading<DateAndTime> ReadDateTimeText(const QString& text, const QStringList& masks) {
    std::optional<FieldReading<DateAndTime>> read;
    qsizetype readBy = 0;
    FieldReading<DateAndTime> refusal = refused<DateAndTime>(QStringLiteral("is not a date"));
    for (qsizetype k = 0; k < masks.size(); ++k) {
        const FieldReading<DateAndTime> r = readDateParts(text, readMask(masks[k]));
        if (r.blank) return r;
        if (!r) {
            if (k == 0) refusal = r;
        } else if (!read) {
            read = r;
            readBy = k;
        } else if (r.value->date != read->value->date) {
            return refused<DateAndTime>(
                QStringLiteral("reads as two dates: %1 under %2, %3 under %4")
                    .arg(ddMmYyyy(read->value->date), masks[readBy], ddMmYyyy(r.value->date),
                         masks[k]));
        }
    }
    return read ? *read : refusal;
}

// The day alone of that reading.
FieldReading<QDate> ReadDateText(const QString& text, const QStringList& masks) {
    const FieldReading<DateAndTime> r = ReadDateTimeText(text, masks);
    if (r.blank) return blankReading<QDate>();
    if (!r) return refused<QDate>(r.why);
    FieldReading<QDate> day;
    day.value = r.value->date;
    return day;
}

bool IsControlCharacter(QChar c) {
    switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

bool HoldsControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), IsControlCharacter);
}

bool IsFieldBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString TrimmedField(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && IsFieldBlank(text[b])) ++b;
    while (e > b && IsFieldBlank(text[e - 1])) --e;
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

bool IsBlankField(const QString& text) {
    return std::all_of(text.begin(), text.end(), IsFieldBlank);
}

FieldReading<QString> ReadKeyText(const QString& text) {
    const QString t = TrimmedField(text);
    if (t.isEmpty()) return blankReading<QString>();
    if (HoldsControlCharacter(t))
        return refused<QString>(QStringLiteral("holds a control character"));
    FieldReading<QString> r;
    r.value = t;
    return r;
}

QString LeadingPart(const QString& text, int chars) {
    const QString trimmed = TrimmedField(text);
    if (chars <= 0 || trimmed.size() <= chars) return trimmed;
    if (IsFieldBlank(trimmed.at(chars)) || IsFieldBlank(trimmed.at(chars - 1)))
        return TrimmedField(trimmed.left(chars));
    return trimmed;
}

QString TrailingPart(const QString& text, int chars) {
    // The leading part begins the trimmed field: what stands after it is the rest.
    return TrimmedField(TrimmedField(text).mid(LeadingPart(text, chars).size()));
}

QString RefusedFieldText(const QString& text, const QString& why) {
    return QStringLiteral("\"%1\" %2").arg(CutField(text), why);
}

FieldLine::FieldLine(const QString& file, qint64 line, const QStringList& fields,
                     const QString& unit)
    : file_(file), line_(line), unit_(unit) {
    cells_.reserve(fields.size());
    for (const QString& f : fields) cells_.append(QVariant(f));
}

FieldLine::FieldLine(const QString& file, qint64 line, const QVariantList& cells,
                     const QString& unit)
    : file_(file), line_(line), cells_(cells), unit_(unit) {}

QString FieldLine::where() const {
    return line_ > 0 ? QStringLiteral("%1 %2 %3").arg(file_, unit_).arg(line_) : file_;
}

QString FieldLine::where(const QString& field) const {
    return QStringLiteral("%1, field %2").arg(where(), field);
}

void FieldLine::refuseLine(const QString& why) const {
    throw FieldError(QStringLiteral("%1: %2").arg(where(), why));
}

void FieldLine::refuseField(int i, const QString& name, const QString& why) const {
    const QString shown = i >= 0 && i < cells_.size() ? WorkbookCellText(cells_.at(i)) : QString();
    throw FieldError(QStringLiteral("%1: %2").arg(where(name), RefusedFieldText(shown, why)));
}

void FieldLine::requireFields(qsizetype least, qsizetype most) const {
    const qsizetype n = cells_.size();
    if (n >= least && (most < 0 || n <= most)) return;
    const QString expected = most == least ? QString::number(least)
                             : most < 0    ? QStringLiteral("at least %1").arg(least)
                                           : QStringLiteral("%1 to %2").arg(least).arg(most);
    refuseLine(QStringLiteral("%1 field%2, where %3 %4 expected")
                   .arg(n)
                   .arg(n == 1 ? QString() : QStringLiteral("s"), expected,
                        least == 1 && most == 1 ? QStringLiteral("is") : QStringLiteral("are")));
}

const QVariant& FieldLine::cell(int i, const QString& name) const {
    if (i < 0 || i >= cells_.size())
        refuseLine(QStringLiteral("field %1 (%2) is missing").arg(i + 1).arg(name));
    // A formula's failure is no value of any kind, and never an empty cell.
    if (IsWorkbookErrorCell(cells_.at(i))) refuseField(i, name, QStringLiteral("is an error cell"));
    return cells_.at(i);
}

QString FieldLine::text(int i, const QString& name) const {
    const QVariant& c = cell(i, name);
    return c.typeId() == QMetaType::QString ? c.toString() : WorkbookCellText(c);
}

QString FieldLine::key(int i, const QString& name) const {
    return taken(i, name, ReadKeyText(text(i, name)));
}

template <class T>
T FieldLine::taken(int i, const QString& name, const FieldReading<T>& r) const {
    if (r.blank) refuseField(i, name, QStringLiteral("is empty"));
    if (!r) refuseField(i, name, r.why);
    return *r.value;
}

template <class T>
std::optional<T> FieldLine::takenOrBlank(int i, const QString& name,
                                         const FieldReading<T>& r) const {
    if (r.blank) return std::nullopt;
    if (!r) refuseField(i, name, r.why);
    return r.value;
}

FieldReading<double> FieldLine::readNumber(int i, const QString& name, int precision,
                                           int scale) const {
    const QVariant& c = cell(i, name);
    switch (c.typeId()) {
        case QMetaType::Double:
            return CheckNumber(c.toDouble(), precision, scale);
        case QMetaType::QString:
            return ReadNumberText(c.toString(), precision, scale);
        default:
            if (c.isNull()) return blankReading<double>();
            return refused<double>(QStringLiteral("is not a number"));
    }
}

FieldReading<qint64> FieldLine::readWhole(int i, const QString& name, int precision) const {
    const QVariant& c = cell(i, name);
    switch (c.typeId()) {
        case QMetaType::Double:
            return CheckWhole(c.toDouble(), precision);
        case QMetaType::QString:
            return ReadWholeText(c.toString(), precision);
        default:
            if (c.isNull()) return blankReading<qint64>();
            return refused<qint64>(QStringLiteral("is not a number"));
    }
}

FieldReading<QDate> FieldLine::readDate(int i, const QString& name, const DateMask& mask) const {
    const QVariant& c = cell(i, name);
    switch (c.typeId()) {
        case QMetaType::QDate:
            return CheckDate(c.toDate());
        case QMetaType::QDateTime:
            return CheckDate(c.toDateTime().date());
        case QMetaType::QString:
            return ReadDateText(c.toString(), mask);
        default:
            if (c.isNull()) return blankReading<QDate>();
            return refused<QDate>(QStringLiteral("is not a date"));
    }
}

double FieldLine::number(int i, const QString& name, int precision, int scale) const {
    return taken(i, name, readNumber(i, name, precision, scale));
}

std::optional<double> FieldLine::numberOrBlank(int i, const QString& name, int precision,
                                               int scale) const {
    return takenOrBlank(i, name, readNumber(i, name, precision, scale));
}

qint64 FieldLine::whole(int i, const QString& name, int precision) const {
    return taken(i, name, readWhole(i, name, precision));
}

std::optional<qint64> FieldLine::wholeOrBlank(int i, const QString& name, int precision) const {
    return takenOrBlank(i, name, readWhole(i, name, precision));
}

QDate FieldLine::date(int i, const QString& name, const DateMask& mask) const {
    return taken(i, name, readDate(i, name, mask));
}

std::optional<QDate> FieldLine::dateOrBlank(int i, const QString& name,
                                            const DateMask& mask) const {
    return takenOrBlank(i, name, readDate(i, name, mask));
}

}  // namespace tv
