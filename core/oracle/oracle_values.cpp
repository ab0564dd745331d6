#include "oracle_values.h"

#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "db_helpers.h"
#include "oracle_number.h"

namespace tv {

namespace {

// The 15 significant digits of a finite value as printf's "%.14e" writes them, and
// the decimal exponent of the first.
struct SciDigits {
    bool negative = false;
    char digits[16];
    int count = 0;
    int exp = 0;
};

SciDigits sciDigits(double value) {
    char sci[32];
    const char* const end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14).ptr;
    SciDigits d;
    const char* p = sci;
    d.negative = *p == '-';
    if (d.negative) ++p;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.' && d.count < 16) d.digits[d.count++] = *p;
    if (p < end) {
        const char* e = p + 1;
        if (e < end && *e == '+') ++e;  // from_chars takes no plus sign
        std::from_chars(e, end, d.exp);
    }
    return d;
}

// The 15 significant digits of |value| and the decimal exponent of the first one:
// |value| == 0.d1d2...d15 * 10^(exp + 1).
struct DecimalDigits {
    bool negative = false;
    std::string digits;  // exactly 15 digits, first non-zero unless value is zero
    int exp = 0;
};

DecimalDigits decimalDigits(double value) {
    const SciDigits s = sciDigits(value);
    DecimalDigits d;
    d.negative = s.negative;
    d.digits.assign(s.digits, static_cast<std::size_t>(s.count));
    d.exp = s.exp;
    return d;
}

// The double nearest to the digits. A result below the smallest normal double is kept as the
// (subnormal) value or 0 it reads as; fifteen digits of a double near the largest one may round
// past it, and then `original` stands.
double fromDigits(bool negative, const std::string& digits, int exponentOfLast, double original) {
    if (digits.empty()) return 0.0;
    const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponentOfLast);
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small or too large: the exponent tells which.
        if (exponentOfLast < 0) return 0.0;
        return original;
    }
    if (!std::isfinite(v)) return original;
    return v == 0.0 ? 0.0 : v;  // no negative zero
}

// Rounds (or truncates) at `places` decimal places on the decimal digits of value, through
// their text: the reference for the ranges the exact integer reading below does not cover.
double decimalCutText(double value, int places, bool roundHalfUp) {
    if (!std::isfinite(value) || value == 0.0) return value;
    DecimalDigits d = decimalDigits(value);
    const int keep = d.exp + 1 + places;  // significant digits that survive
    if (keep >= static_cast<int>(d.digits.size())) {
        return fromDigits(d.negative, d.digits, d.exp + 1 - static_cast<int>(d.digits.size()),
                          value);
    }
    if (keep < 0) return 0.0;
    std::string kept = d.digits.substr(0, keep);
    int lastExp = d.exp + 1 - keep;
    if (roundHalfUp && d.digits[keep] >= '5') {
        int i = keep - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
    }
    return fromDigits(d.negative, kept, lastExp, value);
}

// The 15 significant digits of |value| as an integer N (10^14 <= N < 10^15) and the decimal
// exponent E of its first digit, worked out exactly on the binary value (rounded to nearest,
// a tie to even, as the C library writes "%.14e"); false outside the range where the integer
// arithmetic and the final power of ten stay exact.
bool exactDigits(double value, std::uint64_t& n, int& e10) {
    __extension__ typedef unsigned __int128 U;
    static const std::array<std::uint64_t, 28> kPow5 = [] {
        std::array<std::uint64_t, 28> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
        return p;
    }();
    int e2 = 0;
    const double frac = std::frexp(std::fabs(value), &e2);  // |value| = frac * 2^e2, frac in [.5,1)
    const std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(frac, 53));
    e2 -= 53;  // |value| = m * 2^e2 exactly
    int e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (e < -8 || e > 36) return false;
        const int k = 14 - e;  // N = |value| * 10^k, rounded
        U num = m, den = 1;
        if (k >= 0)
            num *= kPow5[k];
        else
            den = kPow5[-k];
        const int shift = e2 + k;
        if (shift >= 0)
            num <<= shift;
        else
            den <<= -shift;
        const U floor = num / den;
        // The exponent is right when the digits before rounding number exactly 15.
        if (floor >= U(1000000000000000ULL)) {
            ++e;
            continue;
        }
        if (floor < U(100000000000000ULL)) {
            --e;
            continue;
        }
        U q = floor;
        const U r2 = (num % den) * 2;
        if (r2 > den || (r2 == den && (q & 1))) ++q;
        if (q == U(1000000000000000ULL)) {  // 9.99..95 and up: one digit more
            n = 100000000000000ULL;
            e10 = e + 1;
            return e10 <= 36;
        }
        n = static_cast<std::uint64_t>(q);
        e10 = e;
        return true;
    }
    return false;
}

constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// k * 10^p with k < 2^53 and |p| <= 22: both exact, so one IEEE operation rounds correctly, as
// reading the digits back from text does.
double scaled(bool negative, std::uint64_t k, int p) {
    if (k == 0) return 0.0;
    const double v = p >= 0 ? static_cast<double>(k) * kPow10[p]
                            : static_cast<double>(k) / kPow10[-p];
    return negative ? -v : v;
}

// Rounds (or truncates) at `places` decimal places on the 15 significant decimal digits of
// value: Oracle's reading of a number the database receives.
double decimalCut(double value, int places, bool roundHalfUp) {
    if (!std::isfinite(value) || value == 0.0) return value;
    // A whole number within 15 digits has nothing to round at a place of 0 or more.
    if (places >= 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) return value;
    std::uint64_t n = 0;
    int e = 0;
    if (!exactDigits(value, n, e)) return decimalCutText(value, places, roundHalfUp);
    const bool negative = value < 0;
    const int keep = e + 1 + places;  // significant digits that survive
    if (keep >= 15) return scaled(negative, n, e - 14);
    if (keep < 0) return 0.0;
    if (places < -22 || places > 22) return decimalCutText(value, places, roundHalfUp);
    static constexpr std::array<std::uint64_t, 16> kIntPow10 = [] {
        std::array<std::uint64_t, 16> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    std::uint64_t kept = n / kIntPow10[15 - keep];
    if (roundHalfUp && (n / kIntPow10[14 - keep]) % 10 >= 5) ++kept;
    return scaled(negative, kept, -places);
}

const std::array<const char*, 12> kMonths = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                             "MAY",       "JUNE",     "JULY",     "AUGUST",
                                             "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
const std::array<const char*, 7> kDays = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                          "FRIDAY", "SATURDAY", "SUNDAY"};

// The English name of a month (1..12) and of a weekday (1 = Monday .. 7), empty for anything
// else: an invalid date has month and weekday 0 and must not index the tables.
QLatin1String englishMonth(int month) {
    if (month < 1 || month > 12) return QLatin1String();
    return QLatin1String(kMonths[month - 1]);
}

QLatin1String englishDay(int dayOfWeek) {
    if (dayOfWeek < 1 || dayOfWeek > 7) return QLatin1String();
    return QLatin1String(kDays[dayOfWeek - 1]);
}

enum class Element {
    Literal,
    Quoted,
    YYYY,
    YY,
    RRRR,
    RR,
    MONTH,
    MON,
    DD,
    MM,
    HH24,
    HH,
    MI,
    SS,
    AM,
    DAY,
    DY,
    D,
    FM,
    FX,
    J,
    DDD,
    WW,
    IW,
    Q,
    AMDots,
    W,          // week of the month
    YEAR,       // the year spelled out
    CC,         // century
    YCommaYYY,  // Y,YYY
    Y,          // the year's last digit
    YYY,        // its last three
    SSSSS,      // seconds past midnight
    IYYY,       // the ISO year, and its last three, two and one digits
    IYY,
    IY,
    I,
    FF,  // the fraction of a second, its digits written after it (FF3) or the value's own
    X,   // the decimal point before FF
};

// What follows a number element: TH (its ordinal suffix), SP (spelled out), SPTH or THSP.
enum Suffix : unsigned char { NoSuffix = 0, Ordinal = 1, Spelled = 2 };

struct Token {
    Element element;
    QString text;  // the token as written in the mask (for case rules and literals)
    unsigned char suffix = NoSuffix;
};

// The elements that write a number, and so may take TH and SP.
bool numberElement(Element e) {
    switch (e) {
        case Element::YYYY: case Element::YY: case Element::RRRR: case Element::RR:
        case Element::DD: case Element::MM: case Element::HH24: case Element::HH:
        case Element::MI: case Element::SS: case Element::D: case Element::J:
        case Element::DDD: case Element::WW: case Element::IW: case Element::Q:
        case Element::W:
        case Element::CC:
        case Element::Y:
        case Element::YYY:
        case Element::SSSSS:
        case Element::IYYY:
        case Element::IYY:
        case Element::IY:
        case Element::I:
            return true;
        default:
            return false;
    }
}

QList<Token> tokenizeMask(const QString& mask) {
    // A longer element before any that begins it.
    static const std::pair<const char*, Element> kElements[] = {
        {"YYYY", Element::YYYY},
        {"RRRR", Element::RRRR},
        {"MONTH", Element::MONTH},
        {"MON", Element::MON},
        {"HH24", Element::HH24},
        {"HH12", Element::HH},
        {"HH", Element::HH},
        {"MI", Element::MI},
        {"SSSSS", Element::SSSSS},
        {"SS", Element::SS},
        {"DAY", Element::DAY},
        {"DDD", Element::DDD},
        {"DD", Element::DD},
        {"DY", Element::DY},
        {"MM", Element::MM},
        {"YYY", Element::YYY},
        {"YY", Element::YY},
        {"RR", Element::RR},
        {"A.M.", Element::AMDots},
        {"P.M.", Element::AMDots},
        {"AM", Element::AM},
        {"PM", Element::AM},
        {"FM", Element::FM},
        {"FX", Element::FX},
        {"FF", Element::FF},
        {"X", Element::X},
        {"WW", Element::WW},
        {"IW", Element::IW},
        {"J", Element::J},
        {"Q", Element::Q},
        {"D", Element::D},
        {"YEAR", Element::YEAR},
        {"Y,YYY", Element::YCommaYYY},
        {"Y", Element::Y},
        {"CC", Element::CC},
        {"W", Element::W},
        {"IYYY", Element::IYYY},
        {"IYY", Element::IYY},
        {"IY", Element::IY},
        {"I", Element::I},
    };
    static const std::array<std::pair<const char*, unsigned char>, 4> kSuffixes = {{
        {"SPTH", Spelled | Ordinal}, {"THSP", Spelled | Ordinal}, {"SP", Spelled},
        {"TH", Ordinal}}};
    QList<Token> tokens;
    int i = 0;
    while (i < mask.size()) {
        if (mask[i] == '"') {
            int end = mask.indexOf('"', i + 1);
            if (end < 0) end = mask.size();
            tokens.append({Element::Quoted, mask.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        bool matched = false;
        for (const auto& [name, element] : kElements) {
            const int len = static_cast<int>(std::strlen(name));
            if (mask.mid(i, len).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                tokens.append({element, mask.mid(i, len)});
                i += len;
                matched = true;
                break;
            }
        }
        if (matched && tokens.back().element == Element::FF && i < mask.size() &&
            mask[i] >= '1' && mask[i] <= '9') {
            tokens.back().text += mask[i];
            ++i;
        }
        if (matched && numberElement(tokens.back().element)) {
            for (const auto& [name, suffix] : kSuffixes) {
                const int len = static_cast<int>(std::strlen(name));
                if (mask.mid(i, len).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                    tokens.back().suffix = suffix;
                    i += len;
                    break;
                }
            }
        }
        if (!matched) {
            tokens.append({Element::Literal, QString(mask[i])});
            ++i;
        }
    }
    return tokens;
}

// Oracle's case rule for words: "MON" -> JAN, "Mon" -> Jan, "mon" -> jan.
QString applyCase(const QString& word, const QString& pattern) {
    if (pattern.size() >= 2 && pattern[0].isUpper() && pattern[1].isUpper()) return word.toUpper();
    if (!pattern.isEmpty() && pattern[0].isUpper())
        return word.left(1).toUpper() + word.mid(1).toLower();
    return word.toLower();
}

// An element written in capitals: "DD", "J" (not "Dd", "dd", "j").
bool allUpper(const QString& pattern) {
    return !pattern.isEmpty() && pattern[0].isUpper() && (pattern.size() < 2 || pattern[1].isUpper());
}

// The case of a number spelled out: "DD" -> TWENTY-FIRST, "Dd" -> Twenty-First, "dd" ->
// twenty-first (each word begins again after a blank or a hyphen).
QString applyWordsCase(const QString& words, const QString& pattern) {
    if (allUpper(pattern)) return words.toUpper();
    QString out = words.toLower();
    if (pattern.isEmpty() || !pattern[0].isUpper()) return out;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || out[i - 1] == ' ' || out[i - 1] == '-') out[i] = out[i].toUpper();
    return out;
}

// English ordinal ending of a number: 1ST, 2ND, 3RD, 4TH, 11TH, 12TH, 13TH, 21ST.
QString ordinalEnding(qint64 v) {
    const qint64 tens = v % 100, ones = v % 10;
    if (tens >= 11 && tens <= 13) return QStringLiteral("TH");
    return ones == 1 ? QStringLiteral("ST")
           : ones == 2 ? QStringLiteral("ND")
           : ones == 3 ? QStringLiteral("RD")
                       : QStringLiteral("TH");
}

// A number of 0 or more in English words, upper case ("TWO THOUSAND TWENTY-FOUR"); as an
// ordinal its last word becomes one ("TWENTY-FOURTH").
QString spelledNumber(qint64 v, bool ordinal) {
    static const char* const kOnes[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                                        "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                        "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                        "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char* const kTens[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                                        "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
    auto below1000 = [&](qint64 n) {
        QStringList words;
        if (n >= 100) {
            words << QLatin1String(kOnes[n / 100]) << QStringLiteral("HUNDRED");
            n %= 100;
        }
        if (n >= 20) {
            QString w = QLatin1String(kTens[n / 10]);
            if (n % 10) w += '-' + QLatin1String(kOnes[n % 10]);
            words << w;
        } else if (n > 0) {
            words << QLatin1String(kOnes[n]);
        }
        return words.join(' ');
    };
    QStringList parts;
    if (v <= 0) {
        parts << QStringLiteral("ZERO");
    } else {
        static const std::array<std::pair<qint64, const char*>, 4> kScales = {
            {{1000000000000LL, "TRILLION"}, {1000000000, "BILLION"}, {1000000, "MILLION"},
             {1000, "THOUSAND"}}};
        for (const auto& [scale, name] : kScales)
            if (v >= scale) {
                parts << below1000(v / scale % 1000) + ' ' + QLatin1String(name);
                v %= scale;
            }
        if (v > 0) parts << below1000(v);
    }
    QString words = parts.join(' ');
    if (!ordinal) return words;
    static const std::array<std::pair<const char*, const char*>, 6> kIrregular = {
        {{"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
         {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}}};
    // The last word: after the last blank or hyphen.
    const qsizetype cut = std::max(words.lastIndexOf(' '), words.lastIndexOf('-')) + 1;
    const QString last = words.mid(cut);
    words.truncate(cut);
    for (const auto& [cardinal, ordinalWord] : kIrregular)
        if (last == QLatin1String(cardinal)) return words + QLatin1String(ordinalWord);
    if (last == QLatin1String("TWELVE")) return words + QStringLiteral("TWELFTH");
    if (last == QLatin1String("ZERO")) return words + QStringLiteral("ZEROETH");
    if (last.endsWith('Y')) return words + last.chopped(1) + QStringLiteral("IETH");
    return words + last + QStringLiteral("TH");
}

// A year in English words as Oracle's YEAR writes it: its hundreds and the rest ("TWENTY
// TWENTY-FOUR", "NINETEEN HUNDRED"), a year of whole thousands or of a few years into them as
// its number ("TWO THOUSAND", "TWO THOUSAND FIVE").
QString spelledYear(int year) {
    const int hundreds = year / 100, rest = year % 100;
    if (hundreds == 0) return spelledNumber(year, false);
    if (hundreds % 10 == 0 && rest < 10) return spelledNumber(year, false);
    if (rest == 0) return spelledNumber(hundreds, false) + QStringLiteral(" HUNDRED");
    if (rest < 10)
        return spelledNumber(hundreds, false) + QStringLiteral(" HUNDRED ") +
               spelledNumber(rest, false);
    return spelledNumber(hundreds, false) + ' ' + spelledNumber(rest, false);
}

bool readDigits(const QString& text, int& pos, int maxDigits, int& out, int* count = nullptr) {
    int n = 0, v = 0;
    while (pos < text.size() && n < maxDigits && text[pos].isDigit()) {
        v = v * 10 + text[pos].digitValue();
        ++pos;
        ++n;
    }
    if (count) *count = n;
    if (n == 0) return false;
    out = v;
    return true;
}

}  // namespace

double OraRound(double value, int digits) {
    return decimalCut(value, digits, true);
}

double OraFix(double value, int digits) {
    return decimalCut(value, digits, false);
}

double RoundedToScale(double value, int scale) {
    if (!std::isfinite(value) || value == 0.0) return value;
    if (std::floor(std::log10(std::fabs(value))) + 1 + scale <= 15) return OraRound(value, scale);
    // A whole number is its own rounding; so is a figure past what a number holds.
    if (scale >= 0 && value == std::trunc(value)) return value;
    const auto figure = OraNumber::fromDoubleDigits(value);
    return figure ? figure->rounded(scale).toDouble() : value;
}

namespace {

// The text of a number from its significant digits (the first not zero) and the decimal
// exponent of the first, as Oracle writes it.
QString writtenNumber(SciDigits d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    const int count = d.count;
    const int whole = d.exp + 1;  // digits before the decimal point
    const int length = whole <= 0 ? 1 - whole + count : whole >= count ? whole : count + 1;
    char out[64];
    int n = 0;
    if (d.negative) out[n++] = '-';
    if (length > 40) {
        // Beyond 40 characters the value is written with an exponent, as the database does.
        out[n++] = d.digits[0];
        if (count > 1) {
            out[n++] = '.';
            for (int i = 1; i < count; ++i) out[n++] = d.digits[i];
        }
        out[n++] = 'E';
        out[n++] = d.exp < 0 ? '-' : '+';
        n = static_cast<int>(std::to_chars(out + n, out + sizeof out, std::abs(d.exp)).ptr - out);
    } else if (whole <= 0) {
        out[n++] = '.';
        for (int i = 0; i < -whole; ++i) out[n++] = '0';
        for (int i = 0; i < count; ++i) out[n++] = d.digits[i];
    } else {
        for (int i = 0; i < whole; ++i) out[n++] = i < count ? d.digits[i] : '0';
        if (whole < count) {
            out[n++] = '.';
            for (int i = whole; i < count; ++i) out[n++] = d.digits[i];
        }
    }
    return QString::fromLatin1(out, n);
}

}  // namespace

QString numberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    if (value == 0.0) return QStringLiteral("0");
    // Written from the 15 significant digits themselves, so that no value is too large or too
    // small to be written. Built in place: grids and reports write thousands of these.
    return writtenNumber(sciDigits(value));
}

QString roundedNumberText(double value, int digits) {
    const double magnitude = std::fabs(value);
    // Away from the ends of the double range a number of at most 15 digits reads back as
    // itself, so the rounded digits are the text; elsewhere the rounding decides.
    if (!std::isfinite(value) || magnitude < 1e-280 || magnitude > 1e280 || digits < -22 ||
        digits > 22)
        return numberText(OraRound(value, digits));
    if (value == 0.0) return QStringLiteral("0");
    SciDigits d = sciDigits(value);
    const int keep = d.exp + 1 + digits;  // significant digits that survive
    if (keep >= d.count) return writtenNumber(d);
    if (keep < 0) return QStringLiteral("0");
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') --i;
        if (i < 0) {
            // 9.99 to one decimal is 10: one digit more.
            d.digits[0] = '1';
            d.count = 1;
            ++d.exp;
        } else {
            ++d.digits[i];
            d.count = i + 1;
        }
    }
    if (d.count == 0) return QStringLiteral("0");
    return writtenNumber(d);
}

std::optional<double> parseNumber(const QString& text) {
    return parseNumber(text, nullptr);
}

std::optional<double> parseNumber(const QString& text, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    // The form is checked by hand, not by a regular expression: imports read millions of
    // figures, and the expression cost more than the reading. Blanks are ASCII white space.
    const auto blank = [&](qsizetype k) {
        const char16_t c = text[k].unicode();
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(begin)) ++begin;
    while (end > begin && blank(end - 1)) --end;
    std::string digits;
    digits.reserve(static_cast<std::size_t>(end - begin));
    qsizetype i = begin;
    const auto isDigit = [&](qsizetype k) {
        return k < end && text[k].unicode() >= u'0' && text[k].unicode() <= u'9';
    };
    const auto take = [&] { digits.push_back(static_cast<char>(text[i++].unicode())); };
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') digits.push_back('-');
        ++i;
    }
    int mantissa = 0;
    while (isDigit(i)) take(), ++mantissa;
    if (i < end && text[i] == u'.') {
        take();
        while (isDigit(i)) take(), ++mantissa;
    }
    if (mantissa == 0) return std::nullopt;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        take();
        if (i < end && (text[i] == u'+' || text[i] == u'-')) take();
        if (!isDigit(i)) return std::nullopt;
        while (isDigit(i)) take();
    }
    if (i != end) return std::nullopt;
    double v = 0.0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec == std::errc() && r.ptr == digits.data() + digits.size()) return v;
    // Beyond the range of a double: below the smallest it reads as 0; beyond the largest it is
    // no number.
    bool ok = false;
    v = QString::fromLatin1(digits).toDouble(&ok);
    if (ok) return v;
    if (v == 0.0) return 0.0;
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
}

bool FitsPrecision(double rounded, int precision, int scale) {
    if (!std::isfinite(rounded)) return false;
    return precision == 0 || std::fabs(rounded) < std::pow(10.0, precision - scale);
}

std::optional<double> NumberForColumn(double value, int precision, int scale) {
    if (!std::isfinite(value)) return std::nullopt;
    if (precision == 0) return value;
    const double rounded = RoundedToScale(value, scale);
    if (!FitsPrecision(rounded, precision, scale)) return std::nullopt;
    return rounded;
}

struct DateMask::Tokens {
    QList<Token> list;
};

DateMask::DateMask(const QString& mask)
    : tokens_(std::make_shared<const Tokens>(Tokens{tokenizeMask(mask)})) {}

std::optional<QDateTime> parseDateMask(const QString& text, const QString& mask) {
    return DateMask(mask).parse(text);
}

std::optional<QDateTime> DateMask::parse(const QString& text) const {
    const std::optional<Parts> p = parseParts(text);
    if (!p) return std::nullopt;
    return QDateTime(p->date, p->time);
}

std::optional<DateMask::Parts> DateMask::parseParts(const QString& text, bool timeMayBeLeftOut,
                                                    DateReading reading, QString* why) const {
    const bool oracle = reading == DateReading::Oracle;
    // A file's field: as under FX, and more (a blank of the mask takes one blank or more; MON
    // the three letters alone; a year its four digits, or YY's and RR's two, even under FM);
    // FX in the mask changes nothing. FM lets the day, the month and the time's numbers leave
    // out their leading zeros, for a form that writes "5-FEB-10" ("FMDD-MON-RR").
    const bool field = reading == DateReading::Field;
    // No date, saying why where Oracle's reading names the field out of its range.
    auto refused = [oracle, why](const char* message) -> std::optional<Parts> {
        if (oracle && why) *why = QLatin1String(message);
        return std::nullopt;
    };
    // Today only when the text leaves the year or the month to it, or for a century.
    std::optional<QDate> todayDate;
    auto today = [&todayDate] {
        if (!todayDate) todayDate = QDate::currentDate();
        return *todayDate;
    };
    int year = 0, month = 0, day = 1;
    bool hasYear = false, hasMonth = false;
    int hour = 0, minute = 0, second = 0, nanos = 0;
    bool pm = false, hasMeridian = false;
    int julian = 0, dayOfYear = 0;
    // FX: the text must match the mask exactly (punctuation, quoted text, every digit of a
    // number) save for case; FM inside it lets a number leave out its leading zeros again.
    bool exact = field, fm = false;
    int pos = 0;
    // A number of at most `digits` digits; under FX without FM, exactly that many.
    auto readNumber = [&](int digits, int& out) {
        int count = 0;
        if (!readDigits(text, pos, digits, out, &count)) return false;
        return !exact || fm || count == digits;
    };
    // A month's name or its first three letters, in English; a file's field writes the form its
    // mask names (`abbreviated`: MON).
    auto monthName = [&](bool abbreviated) {
        for (int m = 0; m < 12; ++m) {
            const QLatin1String full(kMonths[m]);
            // Oracle reads either form under MON and MONTH.
            if ((!field || !abbreviated) &&
                QStringView(text).mid(pos, full.size()).compare(full, Qt::CaseInsensitive) == 0) {
                pos += full.size();
                return m + 1;
            }
            if ((!field || abbreviated) &&
                QStringView(text).mid(pos, 3).compare(full.left(3), Qt::CaseInsensitive) == 0) {
                pos += 3;
                return m + 1;
            }
        }
        return 0;
    };
    // Oracle reads a text that ends before its mask's time of day at midnight: only time
    // elements and punctuation may be left over, and not under FX.
    // RR's window: 00-49 this century, 50-99 the last (as seen from the years 00-49 of a
    // century; from 50-99, the next and this).
    auto rrYear = [&today](int twoDigits) {
        const int cur = today().year() % 100, century = today().year() - cur;
        if (twoDigits < 50) return twoDigits + (cur < 50 ? century : century + 100);
        return twoDigits + (cur < 50 ? century - 100 : century);
    };
    auto onlyTimeLeft = [&](qsizetype from) {
        for (qsizetype k = from; k < tokens_->list.size(); ++k) {
            const Token& t = tokens_->list[k];
            switch (t.element) {
                case Element::HH24: case Element::HH: case Element::MI: case Element::SS:
                case Element::SSSSS: case Element::FF: case Element::X:
                case Element::AM: case Element::AMDots: case Element::FM:
                    break;
                case Element::Literal:
                    if (t.text[0].isLetterOrNumber()) return false;
                    break;
                default:
                    return false;
            }
        }
        return true;
    };
    // Where the text goes on from a digit to a letter, or from a letter to a digit.
    auto wordMeetsNumber = [&] {
        if (pos == 0 || pos >= text.size()) return false;
        const QChar before = text[pos - 1], after = text[pos];
        return (before.isDigit() && after.isLetter()) || (before.isLetter() && after.isDigit());
    };
    const auto& list = tokens_->list;
    auto dayOrMonthFollows = [&list](qsizetype from) {
        for (qsizetype k = from + 1; k < list.size(); ++k) {
            const Element e = list[k].element;
            if (e == Element::DD || e == Element::DDD || e == Element::MM || e == Element::MON ||
                e == Element::MONTH)
                return true;
        }
        return false;
    };
    for (qsizetype k = 0; k < list.size(); ++k) {
        const Token& t = list[k];
        if (t.suffix != NoSuffix) return std::nullopt;  // TH and SP only write
        if (timeMayBeLeftOut && !exact && pos >= text.size() && onlyTimeLeft(k)) break;
        int count = 0;
        switch (t.element) {
            case Element::FM:
                fm = !fm;
                break;
            case Element::FX:
                if (!field) exact = !exact;
                break;
            case Element::Literal:
                if (field && !t.text[0].isLetterOrNumber() && wordMeetsNumber()) {
                    // Left out between a number and a month's letters, where the two are told
                    // apart without it ("25JAN2024" under DD-MON-YYYY, as the exchanges write
                    // it); never between two numbers.
                } else if (field && t.text[0] == u' ') {
                    // The blank between a date and its time: one or more.
                    if (pos >= text.size() || text[pos] != u' ') return std::nullopt;
                    while (pos < text.size() && text[pos] == u' ') ++pos;
                } else if (exact) {
                    if (pos >= text.size() || text[pos].toUpper() != t.text[0].toUpper())
                        return std::nullopt;
                    ++pos;
                } else if (t.text[0].isLetterOrNumber()) {
                    if (pos >= text.size() || text[pos].toUpper() != t.text[0].toUpper())
                        return std::nullopt;
                    ++pos;
                } else {
                    while (pos < text.size() && !text[pos].isLetterOrNumber()) ++pos;
                }
                break;
            case Element::Quoted:
                if (text.mid(pos, t.text.size()).compare(t.text, Qt::CaseInsensitive) != 0)
                    return std::nullopt;
                pos += t.text.size();
                break;
            case Element::YYYY:
            case Element::RRRR:
                if (!readDigits(text, pos, 4, year, &count)) return std::nullopt;
                if (exact && (field || !fm) && count != 4) return std::nullopt;
                // Files write the year in two digits under a four-digit mask ("05-03-26",
                // "05MAR26"); they mean this century, never the first. That is so only after the
                // day and the month: two digits where the year leads are a day's ("15-MAR-26"
                // is no 26 March 2015). Oracle's own reading (typed queries) takes the digits
                // as written.
                if (count == 2 && !oracle) {
                    if (dayOrMonthFollows(k)) return std::nullopt;
                    year += 2000;
                }
                // Oracle reads two digits under RRRR as under RR.
                if (count <= 2 && oracle && t.element == Element::RRRR) year = rrYear(year);
                hasYear = true;
                break;
            case Element::YY:
            case Element::RR:
                // A two-digit mask also reads a four-digit year (a file's field the one or the
                // other, whole).
                if (!readDigits(text, pos, exact && !fm && !field ? 2 : 4, year, &count))
                    return std::nullopt;
                if (field ? count != 2 && count != 4 : exact && !fm && count != 2)
                    return std::nullopt;
                hasYear = true;
                if (count <= 2)
                    year = t.element == Element::RR ? rrYear(year)
                                                    : year + today().year() - today().year() % 100;
                break;
            case Element::MM:
                // Oracle takes a month's name where the mask has its number.
                if (!exact && pos < text.size() && text[pos].isLetter())
                    month = monthName(false);
                else if (!readNumber(2, month))
                    return std::nullopt;
                if (month == 0) return std::nullopt;
                hasMonth = true;
                break;
            case Element::DD:
                if (!readNumber(2, day)) return std::nullopt;
                break;
            case Element::DDD:
                if (!readNumber(3, dayOfYear) || dayOfYear == 0) return std::nullopt;
                break;
            case Element::J:
                if (!readNumber(7, julian) || julian == 0) return std::nullopt;
                break;
            case Element::HH24:
                if (!readNumber(2, hour)) return std::nullopt;
                if (hour > 23) return refused("ORA-01850: hour must be between 0 and 23");
                break;
            case Element::HH:
                if (!readNumber(2, hour)) return std::nullopt;
                // Oracle's twelve-hour clock reads 1 to 12 only.
                if (oracle && (hour < 1 || hour > 12))
                    return refused("ORA-01849: hour must be between 1 and 12");
                break;
            case Element::MI:
                if (!readNumber(2, minute)) return std::nullopt;
                if (minute > 59) return refused("ORA-01851: minutes must be between 0 and 59");
                break;
            case Element::SS:
                if (!readNumber(2, second)) return std::nullopt;
                if (second > 59) return refused("ORA-01852: seconds must be between 0 and 59");
                break;
            case Element::MON:
            case Element::MONTH:
                month = monthName(t.element == Element::MON);
                if (month == 0) return std::nullopt;
                hasMonth = true;
                break;
            case Element::AM:
            case Element::AMDots: {
                const int width = t.element == Element::AM ? 2 : 4;
                const QStringView word = QStringView(text).mid(pos, width);
                hasMeridian = true;
                if (word.compare(t.element == Element::AM ? u"PM" : u"P.M.",
                                 Qt::CaseInsensitive) == 0)
                    pm = true;
                else if (word.compare(t.element == Element::AM ? u"AM" : u"A.M.",
                                      Qt::CaseInsensitive) != 0)
                    return std::nullopt;
                pos += width;
                break;
            }
            case Element::DAY:
            case Element::DY:
            case Element::D:
                // Day names carry no information for the date; skip the word or digit.
                while (pos < text.size() && text[pos].isLetterOrNumber()) ++pos;
                break;
            case Element::YCommaYYY: {
                // The thousands, a comma and the rest: 2,024.
                int thousands = 0, rest = 0;
                if (!readDigits(text, pos, 1, thousands) || pos >= text.size() || text[pos] != ',')
                    return std::nullopt;
                ++pos;
                if (!readDigits(text, pos, 3, rest, &count) || count != 3) return std::nullopt;
                year = thousands * 1000 + rest;
                hasYear = true;
                break;
            }
            case Element::Y:
            case Element::YYY: {
                // The last digits of the year; the rest are this year's.
                const int digits = t.element == Element::Y ? 1 : 3;
                int last = 0;
                if (!readNumber(digits, last)) return std::nullopt;
                int unit = 1;
                for (int d = 0; d < digits; ++d) unit *= 10;
                year = today().year() - today().year() % unit + last;
                hasYear = true;
                break;
            }
            case Element::SSSSS: {
                int seconds = 0;
                if (!readNumber(5, seconds)) return std::nullopt;
                if (seconds > 86399)
                    return refused("ORA-01853: seconds in day must be between 0 and 86399");
                hour = seconds / 3600;
                minute = seconds / 60 % 60;
                second = seconds % 60;
                break;
            }
            case Element::FF: {
                // FF reads up to nine digits, FFn up to n.
                const int most = t.text.size() > 2 ? t.text.back().digitValue() : 9;
                int digits = 0;
                while (digits < most && pos < text.size() && text[pos].isDigit()) {
                    nanos = nanos * 10 + text[pos].digitValue();
                    ++pos, ++digits;
                }
                if (digits == 0) return std::nullopt;
                for (int k = digits; k < 9; ++k) nanos *= 10;
                break;
            }
            case Element::X:
                if (pos >= text.size() || text[pos] != '.') return std::nullopt;
                ++pos;
                break;
            case Element::WW:
            case Element::IW:
            case Element::Q:
            case Element::W:
            case Element::YEAR:
            case Element::CC:
            case Element::IYYY:
            case Element::IYY:
            case Element::IY:
            case Element::I:
                return std::nullopt;  // they only write
        }
    }
    if (!exact)
        while (pos < text.size() && text[pos].isSpace()) ++pos;
    if (pos != text.size()) return std::nullopt;
    if (hasMeridian) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = (hour % 12) + (pm ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    QDate date;
    if (julian) {
        // The Julian day names the date whole.
        date = QDate::fromJulianDay(julian);
    } else {
        if (!hasYear) year = today().year();
        if (dayOfYear) {
            // The day of the year names the month and the day.
            if (dayOfYear > QDate(year, 1, 1).daysInYear()) return std::nullopt;
            date = QDate(year, 1, 1).addDays(dayOfYear - 1);
        } else {
            if (!hasMonth) month = today().month();
            date = QDate(year, month, day);
        }
    }
    // No figure of the system lies outside these years; a year there is a damaged field.
    // Oracle's dates run from the year 1 to 9999.
    if (!date.isValid() || date.year() < (oracle ? 1 : kFirstDateYear) ||
        date.year() > (oracle ? 9999 : kLastDateYear))
        return std::nullopt;
    if (!time.isValid()) return std::nullopt;
    return Parts{date, time, nanos};
}

QString formatDateMask(const QDateTime& value, const QString& mask) {
    return formatDateMask(value, mask, 0, 0);
}

QString formatDateMask(const QDateTime& value, const QString& mask, int nanos, int digits) {
    const QDate d = value.date();
    // No date writes as nothing, as TO_CHAR writes NULL.
    if (!d.isValid()) return {};
    const QTime t = value.time();
    QString out;
    bool fill = true;  // FM switches off Oracle's blank padding of names and leading zeros
    // A number element: its digits (zero-padded to `width` unless FM) or, under SP, its English
    // words, and under TH its ordinal ending; letters take the element's case.
    auto number = [&fill](qint64 v, int width, const Token& tok) {
        if (tok.suffix & Spelled)
            return applyWordsCase(spelledNumber(v, tok.suffix & Ordinal), tok.text);
        QString digits = QString::number(v);
        if (fill) digits = digits.rightJustified(width, '0');
        if (tok.suffix & Ordinal)
            digits += allUpper(tok.text) ? ordinalEnding(v) : ordinalEnding(v).toLower();
        return digits;
    };
    for (const Token& tok : tokenizeMask(mask)) {
        switch (tok.element) {
            case Element::FM:
                fill = !fill;
                break;
            case Element::FX:  // exact matching is a reading rule
                break;
            case Element::Literal:
            case Element::Quoted:
                out += tok.text;
                break;
            case Element::YYYY:
            case Element::RRRR:
                out += number(d.year(), 4, tok);
                break;
            case Element::YY:
            case Element::RR:
                out += number(d.year() % 100, 2, tok);
                break;
            case Element::MM:
                out += number(d.month(), 2, tok);
                break;
            case Element::DD:
                out += number(d.day(), 2, tok);
                break;
            case Element::DDD:
                out += number(d.dayOfYear(), 3, tok);
                break;
            case Element::J:
                out += number(d.toJulianDay(), 7, tok);
                break;
            case Element::WW:
                out += number((d.dayOfYear() - 1) / 7 + 1, 2, tok);
                break;
            case Element::IW:
                out += number(d.weekNumber(), 2, tok);
                break;
            case Element::Q:
                out += number((d.month() - 1) / 3 + 1, 1, tok);
                break;
            case Element::HH24:
                out += number(t.hour(), 2, tok);
                break;
            case Element::HH:
                out += number(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, tok);
                break;
            case Element::MI:
                out += number(t.minute(), 2, tok);
                break;
            case Element::SS:
                out += number(t.second(), 2, tok);
                break;
            case Element::AM:
                out += applyCase(t.hour() < 12 ? "AM" : "PM", tok.text);
                break;
            case Element::AMDots: {
                // Upper or lower case as the element's first letter is.
                const QString m = t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M.");
                out += tok.text[0].isUpper() ? m : m.toLower();
                break;
            }
            case Element::MON:
                out += applyCase(englishMonth(d.month()).left(3), tok.text);
                break;
            case Element::MONTH: {
                QString name = applyCase(englishMonth(d.month()), tok.text);
                out += fill ? name.leftJustified(9) : name;
                break;
            }
            case Element::DAY: {
                QString name = applyCase(englishDay(d.dayOfWeek()), tok.text);
                out += fill ? name.leftJustified(9) : name;
                break;
            }
            case Element::DY:
                out += applyCase(englishDay(d.dayOfWeek()).left(3), tok.text);
                break;
            case Element::D:
                out += number(d.dayOfWeek() % 7 + 1, 1, tok);
                break;
            case Element::W:
                out += number((d.day() - 1) / 7 + 1, 1, tok);
                break;
            case Element::YEAR:
                out += applyWordsCase(spelledYear(d.year()), tok.text);
                break;
            case Element::CC:
                out += number((d.year() + 99) / 100, 2, tok);
                break;
            case Element::YCommaYYY:
                out += QString::number(d.year() / 1000) + ',' +
                       QString::number(d.year() % 1000).rightJustified(3, '0');
                break;
            case Element::Y:
                out += number(d.year() % 10, 1, tok);
                break;
            case Element::YYY:
                out += number(d.year() % 1000, 3, tok);
                break;
            case Element::SSSSS:
                out += number(t.msecsSinceStartOfDay() / 1000, 5, tok);
                break;
            case Element::FF: {
                // FFn writes n digits, FF the value's own; FM leaves out trailing zeros.
                const int n = tok.text.size() > 2 ? tok.text.back().digitValue() : digits;
                QString fraction = QString::number(nanos).rightJustified(9, '0').left(n);
                if (!fill)
                    while (fraction.size() > 1 && fraction.endsWith('0')) fraction.chop(1);
                out += fraction;
                break;
            }
            case Element::X:
                out += '.';
                break;
            case Element::IYYY:
            case Element::IYY:
            case Element::IY:
            case Element::I: {
                int isoYear = 0;
                d.weekNumber(&isoYear);
                const int digits = tok.element == Element::IYYY  ? 4
                                   : tok.element == Element::IYY ? 3
                                   : tok.element == Element::IY  ? 2
                                                                 : 1;
                int unit = 1;
                for (int k = 0; k < digits; ++k) unit *= 10;
                out += number(isoYear % unit, digits, tok);
                break;
            }
        }
    }
    return out;
}

QString isoDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString isoDateTimeText(const QDateTime& value) {
    return isoDateTimeText(value.date(), value.time());
}

QString isoDateTimeText(const QDate& date, const QTime& time) {
    if (time == QTime(0, 0)) return isoDateText(date);
    return isoDateText(date) + time.toString(QStringLiteral(" HH:mm:ss"));
}

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

namespace {

// Digits of `text` from `at`, `count` of them, as a number; -1 where one is no digit.
int digitsAt(QStringView text, qsizetype at, qsizetype count) {
    if (at + count > text.size()) return -1;
    int v = 0;
    for (qsizetype k = at; k < at + count; ++k) {
        if (!text[k].isDigit()) return -1;
        v = v * 10 + text[k].digitValue();
    }
    return v;
}

}  // namespace

QString oracleTimestampText(const QDate& date, const QTime& time, int nanos, int digits) {
    QString out = isoDateText(date) + time.toString(QStringLiteral(" HH:mm:ss"));
    if (digits > 0)
        out += '.' + QString::number(nanos).rightJustified(9, '0').left(std::min(digits, 9));
    return out;
}

std::optional<OracleTimestamp> parseOracleTimestamp(QStringView text) {
    // yyyy-mm-dd hh:mm:ss.f, read by hand: + and - try it on every text they meet.
    if (text.size() < 21 || text.size() > 29 || text[4] != '-' || text[7] != '-' ||
        text[10] != ' ' || text[13] != ':' || text[16] != ':' || text[19] != '.')
        return std::nullopt;
    const int digits = int(text.size()) - 20;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2), fraction = digitsAt(text, 20, digits);
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || fraction < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    int nanos = fraction;
    for (int k = digits; k < 9; ++k) nanos *= 10;
    return OracleTimestamp{date, time, nanos, digits};
}

QString dayToSecondText(DayToSecond nanos) {
    constexpr qint64 kSecond = 1000000000;
    const bool negative = nanos < 0;
    if (negative) nanos = -nanos;
    const auto seconds = static_cast<qint64>(nanos / kSecond);
    const auto fraction = static_cast<qint64>(nanos % kSecond);
    const qint64 days = seconds / 86400, rest = seconds % 86400;
    QString out = QLatin1Char(negative ? '-' : '+') +
                  QString::number(days).rightJustified(2, '0') +
                  QStringLiteral(" %1:%2:%3.")
                      .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                      .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(rest % 60, 2, 10, QLatin1Char('0'));
    const QString nine = QString::number(fraction).rightJustified(9, '0');
    return out + (fraction % 1000 == 0 ? nine.left(6) : nine);
}

std::optional<DayToSecond> parseDayToSecond(QStringView text) {
    // [+-]dd hh:mm:ss.ffffff: the sign first, the days of two to nine digits.
    if (text.size() < 19 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const qsizetype blank = text.indexOf(' ');
    if (blank < 3 || blank > 10) return std::nullopt;
    const int days = digitsAt(text, 1, blank - 1);
    const qsizetype t = blank + 1;
    if (days < 0 || text.size() < t + 10 || text[t + 2] != ':' || text[t + 5] != ':' ||
        text[t + 8] != '.')
        return std::nullopt;
    const qsizetype digits = text.size() - (t + 9);
    const int hour = digitsAt(text, t, 2), minute = digitsAt(text, t + 3, 2);
    const int second = digitsAt(text, t + 6, 2), fraction = digitsAt(text, t + 9, digits);
    if (digits < 1 || digits > 9 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || fraction < 0)
        return std::nullopt;
    DayToSecond nanos = fraction;
    for (qsizetype k = digits; k < 9; ++k) nanos *= 10;
    nanos += DayToSecond(qint64(days) * 86400 + hour * 3600 + minute * 60 + second) * 1000000000;
    return text[0] == '-' ? -nanos : nanos;
}

std::optional<QDate> parseIsoDate(const QString& text) {
    auto dt = parseIsoDateTime(text);
    if (!dt) return std::nullopt;
    return dt->date();
}

std::optional<QDate> parseDdMmYyyy(const QString& text) {
    static const QRegularExpression re(QStringLiteral(R"(^(\d{2})-(\d{2})-(\d{4})$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString ddMmYyyy(const QDate& date) {
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QString monthAbbrev(int month) {
    return englishMonth(month).left(3);
}

double LeadingNumber(const QString& text) {
    return LeadingNumberOf(text).value_or(0);
}

std::optional<double> LeadingNumberOf(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s.append(c);

    int i = 0;
    const int n = static_cast<int>(s.size());
    auto isDigit = [&](int at) {
        return at < n && s[at] >= QLatin1Char('0') && s[at] <= QLatin1Char('9');
    };
    QString number;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) number.append(s[i++]);
    int digits = 0;
    while (isDigit(i)) number.append(s[i++]), ++digits;
    if (i < n && s[i] == QLatin1Char('.')) {
        number.append(s[i++]);
        while (isDigit(i)) number.append(s[i++]), ++digits;
    }
    if (digits == 0) return std::nullopt;
    // An exponent counts only when digits follow it.
    if (i < n && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        int j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exponent.append(s[j++]);
        if (isDigit(j)) {
            while (isDigit(j)) exponent.append(s[j++]);
            number.append(exponent);
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (ok) return value;
    // Below the smallest double the number is 0; beyond the largest it overflows, as Val does.
    if (value == 0.0) return 0.0;
    throw std::range_error(
        QStringLiteral("the number %1 is too large").arg(CutField(number)).toStdString());
}

}  // namespace tv
