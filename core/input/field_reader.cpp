#include "field_reader.h"

#include <QDateTime>
#include <cmath>
#include <limits>

#include "db_helpers.h"
#include "workbook_reader.h"

namespace tv {

namespace {

// Blanks are ASCII white space, as the number reader takes them around a number.
bool isBlankChar(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isBlank(const QString& text) {
    for (const QChar c : text)
        if (!isBlankChar(c)) return false;
    return true;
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

// Digits alone (a sign and blanks around allowed), read exactly: order and trade numbers may
// pass what a double holds. nullopt when the text is not of that form or has more digits than
// `precision` (leading zeros aside).
std::optional<qint64> exactWhole(const QString& text, int precision, bool* tooLong) {
    *tooLong = false;
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankChar(text[b])) ++b;
    while (e > b && isBlankChar(text[e - 1])) --e;
    bool negative = false;
    if (b < e && (text[b] == u'+' || text[b] == u'-')) negative = text[b++] == u'-';
    if (b == e) return std::nullopt;
    qint64 value = 0;
    int digits = 0;
    for (qsizetype k = b; k < e; ++k) {
        const char16_t c = text[k].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        if (digits == 0 && c == u'0') continue;
        // A 19th digit is taken where the column allows it and 64 bits hold the value.
        if (++digits > precision ||
            value > (std::numeric_limits<qint64>::max() - (c - u'0')) / 10) {
            *tooLong = true;
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

}  // namespace

FieldReading<double> CheckNumber(double value, int precision, int scale) {
    if (!std::isfinite(value)) return refused<double>(QStringLiteral("is not a finite number"));
    const auto kept = NumberForColumn(value, precision, scale);
    if (!kept)
        return refused<double>(
            QStringLiteral("is larger than a %1 column takes").arg(columnName(precision, scale)));
    FieldReading<double> r;
    r.value = *kept;
    return r;
}

FieldReading<double> ReadNumberText(const QString& text, int precision, int scale) {
    if (isBlank(text)) return blankReading<double>();
    bool tooLarge = false;
    const auto value = parseNumber(text, &tooLarge);
    if (!value)
        return refused<double>(tooLarge ? QStringLiteral("is too large for a number")
                                        : QStringLiteral("is not a number"));
    return CheckNumber(*value, precision, scale);
}

FieldReading<qint64> CheckWhole(double value, int precision) {
    if (!std::isfinite(value)) return refused<qint64>(QStringLiteral("is not a finite number"));
    if (value != std::trunc(value)) return refused<qint64>(QStringLiteral("is not a whole number"));
    if (!(std::fabs(value) < std::pow(10.0, std::min(precision, kWholeDigits))))
        return refused<qint64>(QStringLiteral("is larger than a %1 column takes")
                                   .arg(columnName(std::min(precision, kWholeDigits), 0)));
    FieldReading<qint64> r;
    // -0 is 0.
    r.value = static_cast<qint64>(value) + 0;
    return r;
}

FieldReading<qint64> ReadWholeText(const QString& text, int precision) {
    if (isBlank(text)) return blankReading<qint64>();
    // Digits are read exactly up to 19 (order numbers of NUMBER(20) columns); a number in another
    // form (an exponent, a point) up to what a double keeps whole.
    precision = std::min(precision, kWholeDigits + 1);
    bool tooLong = false;
    if (const auto exact = exactWhole(text, precision, &tooLong)) {
        FieldReading<qint64> r;
        r.value = *exact;
        return r;
    }
    if (tooLong)
        return refused<qint64>(
            QStringLiteral("is larger than a %1 column takes").arg(columnName(precision, 0)));
    bool tooLarge = false;
    const auto value = parseNumber(text, &tooLarge);
    if (!value)
        return refused<qint64>(tooLarge ? QStringLiteral("is too large for a number")
                                        : QStringLiteral("is not a number"));
    return CheckWhole(*value, precision);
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
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("holds a control character");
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

FieldReading<QDate> ReadDateText(const QString& text, const DateMask& mask) {
    if (isBlank(text)) return blankReading<QDate>();
    const QString t = text.trimmed();
    if (const QString why = dateShapeRefusal(t); !why.isEmpty()) return refused<QDate>(why);
    const auto parts = mask.parseParts(t);
    if (!parts) return refused<QDate>(QStringLiteral("is not a date"));
    return CheckDate(parts->date);
}

FieldReading<QDate> ReadDateText(const QString& text, const QStringList& masks) {
    std::optional<FieldReading<QDate>> read;
    qsizetype readBy = 0;
    // None reads the text: the first mask's words.
    FieldReading<QDate> refusal = refused<QDate>(QStringLiteral("is not a date"));
    for (qsizetype k = 0; k < masks.size(); ++k) {
        const FieldReading<QDate> r = ReadDateText(text, DateMask(masks[k]));
        if (r.blank) return r;
        if (!r) {
            if (k == 0) refusal = r;
        } else if (!read) {
            read = r;
            readBy = k;
        } else if (*r.value != *read->value) {
            return refused<QDate>(
                QStringLiteral("reads as two dates: %1 under %2, %3 under %4")
                    .arg(ddMmYyyy(*read->value), masks[readBy], ddMmYyyy(*r.value), masks[k]));
        }
    }
    return read ? *read : refusal;
}

FieldReading<QString> ReadKeyText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return blankReading<QString>();
    for (const QChar c : t)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return refused<QString>(QStringLiteral("holds a control character"));
    FieldReading<QString> r;
    r.value = t;
    return r;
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
