#include "oracle_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tv {

namespace {

// Wide enough for a divisor of up to 37 digits and the running remainder of a long division.
__extension__ typedef unsigned __int128 UWide;

// Magnitudes are decimal digit strings, the most significant first; leading zeros are allowed
// in the work below and trimmed by normalize().

std::string trimmedLeading(std::string s) {
    const size_t first = s.find_first_not_of('0');
    s.erase(0, first == std::string::npos ? s.size() : first);
    return s;
}

int compareMagnitudes(std::string_view a, std::string_view b) {
    const size_t za = std::min(a.find_first_not_of('0'), a.size());
    const size_t zb = std::min(b.find_first_not_of('0'), b.size());
    a.remove_prefix(za);
    b.remove_prefix(zb);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
    std::string out(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        int d = carry;
        if (k < a.size()) d += a[a.size() - 1 - k] - '0';
        if (k < b.size()) d += b[b.size() - 1 - k] - '0';
        out[out.size() - 1 - k] = char('0' + d % 10);
        carry = d / 10;
    }
    return out;
}

// a - b for a >= b.
std::string subtractMagnitudes(const std::string& a, const std::string& b) {
    std::string out = a;
    int borrow = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        int d = (a[a.size() - 1 - k] - '0') - borrow - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
        borrow = d < 0;
        if (d < 0) d += 10;
        out[out.size() - 1 - k] = char('0' + d);
    }
    return out;
}

// Digits as base-10^9 limbs, the least significant first.
std::vector<std::uint64_t> limbsOf(const std::string& digits) {
    std::vector<std::uint64_t> limbs((digits.size() + 8) / 9);
    size_t end = digits.size();
    for (std::uint64_t& limb : limbs) {
        const size_t begin = end >= 9 ? end - 9 : 0;
        for (size_t k = begin; k < end; ++k) limb = limb * 10 + std::uint64_t(digits[k] - '0');
        end = begin;
    }
    return limbs;
}

std::string multiplyMagnitudes(const std::string& a, const std::string& b) {
    if (a.size() > 18 && b.size() > 18) {
        // Long numbers (the functions' work) nine digits at a time.
        constexpr std::uint64_t kBase = 1000000000;
        const std::vector<std::uint64_t> x = limbsOf(a), y = limbsOf(b);
        std::vector<std::uint64_t> acc(x.size() + y.size(), 0);
        for (size_t i = 0; i < x.size(); ++i) {
            std::uint64_t carry = 0;
            for (size_t j = 0; j < y.size(); ++j) {
                const std::uint64_t cur = acc[i + j] + x[i] * y[j] + carry;
                acc[i + j] = cur % kBase;
                carry = cur / kBase;
            }
            acc[i + y.size()] += carry;
        }
        std::string out(acc.size() * 9, '0');
        for (size_t k = 0; k < acc.size(); ++k) {
            std::uint64_t limb = acc[k];
            for (size_t d = 0; d < 9 && limb; ++d, limb /= 10)
                out[out.size() - 1 - k * 9 - d] = char('0' + limb % 10);
        }
        return out;
    }
    std::vector<int> acc(a.size() + b.size(), 0);
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;) acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    std::string out(acc.size(), '0');
    int carry = 0;
    for (size_t k = acc.size(); k-- > 0;) {
        const int d = acc[k] + carry;
        out[k] = char('0' + d % 10);
        carry = d / 10;
    }
    return out;
}

// Whole-number division of digit strings: the quotient, and the rest in `rest`. A divisor of up
// to 17 digits is held in 64 bits, one of up to 37 in 128 bits, and the dividend read against
// it; a longer one is subtracted digit by digit.
std::string divideMagnitudes(const std::string& a, const std::string& b, std::string* rest) {
    const std::string divisor = trimmedLeading(b);
    std::string quotient(a.size(), '0');
    if (divisor.size() <= 17) {
        // The usual divisor: in 64 bits, which divide faster than 128, and several digits of
        // the dividend at a time, as many as keep the rest times their power below 10^18.
        static constexpr auto kPowers = [] {
            std::array<std::uint64_t, 18> p{};
            p[0] = 1;
            for (size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
            return p;
        }();
        std::uint64_t d = 0;
        for (char c : divisor) d = d * 10 + unsigned(c - '0');
        const size_t step = 18 - divisor.size();
        std::uint64_t r = 0;
        for (size_t k = 0; k < a.size();) {
            const size_t n = std::min(step, a.size() - k);
            std::uint64_t chunk = 0;
            for (size_t j = k; j < k + n; ++j) chunk = chunk * 10 + unsigned(a[j] - '0');
            r = r * kPowers[n] + chunk;
            std::uint64_t q = r / d;
            r -= q * d;
            for (size_t j = k + n; j-- > k; q /= 10) quotient[j] = char('0' + int(q % 10));
            k += n;
        }
        if (rest) *rest = r ? std::to_string(r) : std::string();
        return quotient;
    }
    if (divisor.size() <= 37) {
        UWide d = 0;
        for (char c : divisor) d = d * 10 + unsigned(c - '0');
        UWide r = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            r = r * 10 + unsigned(a[k] - '0');
            const UWide q = r / d;
            quotient[k] = char('0' + int(q));
            r -= q * d;
        }
        if (rest) {
            std::string s;
            while (r > 0) {
                s.insert(s.begin(), char('0' + int(r % 10)));
                r /= 10;
            }
            *rest = s;
        }
        return quotient;
    }
    std::string r;
    for (size_t k = 0; k < a.size(); ++k) {
        r.push_back(a[k]);
        r = trimmedLeading(r);
        int q = 0;
        while (compareMagnitudes(r, divisor) >= 0) {
            r = trimmedLeading(subtractMagnitudes(r, divisor));
            ++q;
        }
        quotient[k] = char('0' + q);
    }
    if (rest) *rest = r;
    return quotient;
}

// The digits of `n` at the exponent `e` (at most its own): followed by zeros.
std::string digitsAt(const std::string& digits, int exponent, int e) {
    return digits + std::string(size_t(exponent - e), '0');
}

bool oddLast(const std::string& digits) {
    return !digits.empty() && (digits.back() - '0') % 2 == 1;
}

}  // namespace

void OraNumber::normalize() {
    digits_ = trimmedLeading(std::move(digits_));
    const size_t last = digits_.find_last_not_of('0');
    if (last == std::string::npos) {
        digits_.clear();
        negative_ = false;
        exponent_ = 0;
        return;
    }
    exponent_ += int(digits_.size() - 1 - last);
    digits_.resize(last + 1);
}

std::optional<OraNumber> OraNumber::kept(OraNumber n) {
    n.normalize();
    if (n.isZero()) return n;
    if (n.precision() > keptAt(n.adjusted())) n = n.roundedToDigits(keptAt(n.adjusted()));
    if (n.adjusted() > kMaxExponent) return std::nullopt;
    if (n.adjusted() < kMinExponent) return OraNumber();
    return n;
}

OraNumber OraNumber::fromInteger(std::int64_t value) {
    OraNumber n;
    n.negative_ = value < 0;
    // Its magnitude, which for the smallest value only an unsigned integer holds.
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
    n.digits_.assign(buf, size_t(end - buf));
    n.normalize();
    return n;
}

bool OraNumber::shortDecimal(double value, std::int64_t& mantissa, int& places) {
    static constexpr double powers[] = {1,   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    for (int k = 0; k < 16; ++k) {
        const double scaled = value * powers[k];
        if (!(std::fabs(scaled) < 1e15)) return false;
        const double whole = std::nearbyint(scaled);
        if (whole / powers[k] == value) {
            mantissa = std::int64_t(whole);
            places = k;
            return true;
        }
    }
    return false;
}

std::optional<OraNumber> OraNumber::fromShortDouble(double value) {
    if (value == 0.0) return OraNumber();
    std::int64_t mantissa;
    int places;
    if (!shortDecimal(value, mantissa, places)) return std::nullopt;
    OraNumber n = fromInteger(mantissa);
    n.exponent_ -= places;
    return n;
}

std::optional<OraNumber> OraNumber::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    if (auto n = fromShortDouble(value)) return n;
    char buf[40];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    return parse(std::string_view(buf, size_t(r.ptr - buf)));
}

std::optional<OraNumber> OraNumber::fromDoubleDigits(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    if (auto n = fromShortDouble(value)) return n;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return parse(std::string_view(buf, size_t(r.ptr - buf)));
}

std::optional<OraNumber> OraNumber::parse(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    size_t i = 0;
    OraNumber n;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative_ = text[i++] == '-';
    bool any = false, point = false;
    int after = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            n.digits_.push_back(c);
            if (point) ++after;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
        if (i >= text.size()) return std::nullopt;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000L);
        if (minus) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    n.exponent_ = int(exponent) - after;
    n.normalize();
    if (n.isZero()) return n;
    if (n.adjusted() > kMaxExponent) return std::nullopt;
    if (n.adjusted() < kMinExponent) return OraNumber();
    return n;
}

std::optional<std::variant<std::int64_t, double>> OraNumber::keptExactly() const {
    if (isInteger())
        if (const auto whole = toInt64()) return *whole;
    // Past 17 digits no double is written with them all; a whole number past 64 bits keeps the
    // 15 a double reads (10^19), a double of 16 or 17 standing for a run of whole numbers.
    if (precision() > (isInteger() ? kDoubleDigits : 17)) return std::nullopt;
    const double d = toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    if (precision() <= kDoubleDigits) return d;
    if (const auto back = fromDoubleDigits(d); back && *back == *this) return d;
    return std::nullopt;
}

std::optional<std::int64_t> OraNumber::toInt64() const {
    if (isZero()) return 0;
    if (exponent_ < 0 || adjusted() > 18) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : digits_) magnitude = magnitude * 10 + std::uint64_t(c - '0');
    for (int k = 0; k < exponent_; ++k) magnitude *= 10;  // at most 19 digits in all
    constexpr std::uint64_t kMax = std::uint64_t(INT64_MAX);
    if (magnitude > kMax + (negative_ ? 1 : 0)) return std::nullopt;
    return negative_ ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

double OraNumber::toDouble() const {
    if (isZero()) return 0.0;
    const std::string s = digits_ + 'e' + std::to_string(exponent_);
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    return negative_ ? -d : d;
}

std::string OraNumber::fixedText() const {
    if (isZero()) return "0";
    const std::string sign = negative_ ? "-" : "";
    const int size = precision();
    if (exponent_ >= 0) return sign + digits_ + std::string(size_t(exponent_), '0');
    const int point = size + exponent_;
    return sign + (point > 0
                       ? digits_.substr(0, size_t(point)) + '.' + digits_.substr(size_t(point))
                       : '.' + std::string(size_t(-point), '0') + digits_);
}

std::string OraNumber::text() const {
    if (isZero()) return "0";
    // Oracle's text of a number (TO_CHAR's TM9) is fixed up to 64 characters.
    if (adjusted() < 64 && adjusted() > -64) {
        std::string plain = fixedText();
        if (plain.size() <= 64) return plain;
    }
    const std::string sign = negative_ ? "-" : "";
    const int size = precision();
    const int e = adjusted();
    return sign + digits_.substr(0, 1) + (size > 1 ? '.' + digits_.substr(1) : std::string()) +
           (e < 0 ? "E-" : "E+") + std::to_string(std::abs(e));
}

OraNumber OraNumber::operator-() const {
    OraNumber n = *this;
    if (!n.isZero()) n.negative_ = !n.negative_;
    return n;
}

int OraNumber::compare(const OraNumber& a, const OraNumber& b) {
    if (a.isZero() || b.isZero() || a.negative_ != b.negative_) {
        auto sign = [](const OraNumber& n) { return n.isZero() ? 0 : n.negative_ ? -1 : 1; };
        const int sa = sign(a), sb = sign(b);
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }
    int magnitude;
    if (a.adjusted() != b.adjusted()) {
        magnitude = a.adjusted() < b.adjusted() ? -1 : 1;
    } else {
        const int c = a.digits_.compare(b.digits_);  // same first place: digit by digit
        magnitude = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return a.negative_ ? -magnitude : magnitude;
}

std::optional<OraNumber> OraNumber::add(const OraNumber& a, const OraNumber& b) {
    return kept(exactSum(a, b));
}

OraNumber OraNumber::exactSum(const OraNumber& a, const OraNumber& b) {
    if (a.isZero()) return b;
    if (b.isZero()) return a;
    const int e = std::min(a.exponent_, b.exponent_);
    const std::string x = digitsAt(a.digits_, a.exponent_, e);
    const std::string y = digitsAt(b.digits_, b.exponent_, e);
    OraNumber r;
    r.exponent_ = e;
    if (a.negative_ == b.negative_) {
        r.negative_ = a.negative_;
        r.digits_ = addMagnitudes(x, y);
    } else {
        const int c = compareMagnitudes(x, y);
        if (c == 0) return OraNumber();
        r.negative_ = c > 0 ? a.negative_ : b.negative_;
        r.digits_ = c > 0 ? subtractMagnitudes(x, y) : subtractMagnitudes(y, x);
    }
    r.normalize();
    return r;
}

std::optional<OraNumber> OraNumber::subtract(const OraNumber& a, const OraNumber& b) {
    return add(a, -b);
}

std::optional<OraNumber> OraNumber::multiply(const OraNumber& a, const OraNumber& b) {
    return kept(exactProduct(a, b));
}

OraNumber OraNumber::exactProduct(const OraNumber& a, const OraNumber& b) {
    if (a.isZero() || b.isZero()) return OraNumber();
    OraNumber r;
    r.negative_ = a.negative_ != b.negative_;
    r.digits_ = multiplyMagnitudes(a.digits_, b.digits_);
    r.exponent_ = a.exponent_ + b.exponent_;
    r.normalize();
    return r;
}

OraNumber OraNumber::quotient(const OraNumber& a, const OraNumber& b, int digits, bool* rest) {
    if (rest) *rest = false;
    if (a.isZero()) return OraNumber();
    // Enough digits that the one after the first `digits` decides a rounding.
    const int scale = std::max(0, digits + 2 + b.precision() - a.precision());
    std::string r;
    OraNumber q;
    q.negative_ = a.negative_ != b.negative_;
    q.digits_ = divideMagnitudes(a.digits_ + std::string(size_t(scale), '0'), b.digits_, &r);
    q.exponent_ = a.exponent_ - b.exponent_ - scale;
    q.normalize();
    if (rest) *rest = !r.empty();
    return q;
}

std::optional<OraNumber> OraNumber::divide(const OraNumber& a, const OraNumber& b, bool* exact) {
    bool rest = false;
    const OraNumber q = quotient(a, b, kDigits, &rest);
    if (exact) *exact = !rest && q.precision() <= keptAt(q.magnitude());
    return kept(q);
}

OraNumber OraNumber::wholeQuotient(const OraNumber& a, const OraNumber& b, OraNumber* rest) {
    const int e = std::min(a.exponent_, b.exponent_);
    std::string r;
    OraNumber q;
    q.digits_ = divideMagnitudes(digitsAt(a.digits_, a.exponent_, e),
                                 digitsAt(b.digits_, b.exponent_, e), &r);
    q.normalize();
    rest->digits_ = r;
    rest->exponent_ = e;
    rest->normalize();
    return q;
}

OraNumber OraNumber::mod(const OraNumber& a, const OraNumber& b) {
    if (b.isZero() || a.isZero()) return a;
    OraNumber rest;
    wholeQuotient(a, b, &rest);
    if (!rest.isZero()) rest.negative_ = a.negative_;
    return kept(rest).value_or(OraNumber());
}

OraNumber OraNumber::remainder(const OraNumber& a, const OraNumber& b) {
    if (a.isZero()) return a;
    OraNumber rest;
    const OraNumber q = wholeQuotient(a, b, &rest);
    // The nearest integer to |a / b| is q, or q + 1 when the rest passes half of |b|.
    OraNumber twice = rest;
    twice.digits_ = multiplyMagnitudes(rest.digits_, "2");
    twice.normalize();
    OraNumber magnitude = b;
    magnitude.negative_ = false;
    const int c = compare(twice, magnitude);
    const bool up = c > 0 || (c == 0 && oddLast(q.exponent_ == 0 ? q.digits_ : std::string()));
    OraNumber r;
    if (!up) {
        r = rest;
        if (!r.isZero()) r.negative_ = a.negative_;
    } else {
        r = subtract(magnitude, rest).value_or(OraNumber());
        if (!r.isZero()) r.negative_ = !a.negative_;
    }
    return kept(r).value_or(OraNumber());
}

OraNumber OraNumber::roundedToDigits(int count, bool* changed) const {
    if (changed) *changed = false;
    if (precision() <= count) return *this;
    if (changed) *changed = true;
    return cut(count - 1 - adjusted(), true);
}

OraNumber OraNumber::cut(int places, bool round) const {
    if (isZero()) return *this;
    const long keep = long(precision()) + exponent_ + places;  // digits that stay
    if (keep >= precision()) return *this;
    if (keep < 0) return OraNumber();
    const bool up = round && digits_[size_t(keep)] >= '5';
    OraNumber n = *this;
    n.digits_.resize(size_t(keep));
    n.exponent_ = -places;
    if (up) {
        // One more in the last kept place, carried in place.
        size_t k = n.digits_.size();
        while (k > 0 && n.digits_[k - 1] == '9') n.digits_[--k] = '0';
        if (k > 0)
            ++n.digits_[k - 1];
        else
            n.digits_.insert(n.digits_.begin(), '1');
    }
    n.normalize();
    if (n.isZero()) n.negative_ = false;
    return n;
}

OraNumber OraNumber::figureRounded(int places) const {
    if (isZero()) return *this;
    if (magnitude() + 1 + places <= kDoubleDigits)
        return roundedToDigits(kDoubleDigits).rounded(places);
    return rounded(places);
}

OraNumber OraNumber::truncated(int places) const {
    return cut(places, false);
}

OraNumber OraNumber::rounded(int places) const {
    return cut(places, true);
}

OraNumber OraNumber::floor() const {
    const OraNumber t = truncated(0);
    if (!negative_ || t == *this) return t;
    return subtract(t, fromInteger(1)).value_or(t);
}

OraNumber OraNumber::ceil() const {
    const OraNumber t = truncated(0);
    if (negative_ || t == *this) return t;
    return add(t, fromInteger(1)).value_or(t);
}

// '1' negative, '2' zero, '3' positive; then the power of ten of the first digit, offset to
// three digits, and the digits; a negative number's exponent and digits are complemented and
// end in '~', so that of two negatives the one with more digits sorts first.
std::string OraNumber::sortKey() const {
    if (isZero()) return "2";
    const int e = adjusted() + 500;
    std::string key(1, negative_ ? '1' : '3');
    const int shown = negative_ ? 999 - e : e;
    key += char('0' + shown / 100);
    key += char('0' + shown / 10 % 10);
    key += char('0' + shown % 10);
    for (const char d : digits_) key += negative_ ? char('9' - (d - '0')) : d;
    if (negative_) key += '~';
    return key;
}

std::optional<OraNumber> OraNumber::fromSortKey(std::string_view key) {
    if (key == "2") return OraNumber();
    if (key.size() < 5 || (key[0] != '1' && key[0] != '3')) return std::nullopt;
    OraNumber n;
    n.negative_ = key[0] == '1';
    int shown = 0;
    for (int k = 1; k <= 3; ++k) {
        if (key[size_t(k)] < '0' || key[size_t(k)] > '9') return std::nullopt;
        shown = shown * 10 + (key[size_t(k)] - '0');
    }
    std::string_view digits = key.substr(4);
    if (n.negative_) {
        if (digits.empty() || digits.back() != '~') return std::nullopt;
        digits.remove_suffix(1);
    }
    for (const char d : digits) {
        if (d < '0' || d > '9') return std::nullopt;
        n.digits_ += n.negative_ ? char('9' - (d - '0')) : d;
    }
    const int adjusted = (n.negative_ ? 999 - shown : shown) - 500;
    n.exponent_ = adjusted - int(n.digits_.size()) + 1;
    n.normalize();
    if (n.isZero()) return std::nullopt;
    return n;
}

// --- SQRT, EXP, LN, LOG and POWER -------------------------------------------------------------
//
// Worked out at kWork digits, well past the 40 a number keeps, so that the result rounds to the
// digits it keeps as the exact value would: the series and iterations below lose a few digits
// of their own, never as many as the margin.

namespace {
constexpr int kWork = 60;
}

OraNumber OraNumber::sum(const OraNumber& a, const OraNumber& b) {
    return exactSum(a, b).roundedToDigits(kWork);
}
OraNumber OraNumber::product(const OraNumber& a, const OraNumber& b) {
    return exactProduct(a, b).roundedToDigits(kWork);
}
OraNumber OraNumber::ratio(const OraNumber& a, const OraNumber& b) {
    return quotient(a, b, kWork).roundedToDigits(kWork);
}

// e^x: x halved until below 1/1000, the Taylor series there, then squared back.
OraNumber OraNumber::expWork(const OraNumber& x) {
    const OraNumber one = fromInteger(1);
    if (x.isZero()) return one;
    int halvings = 0;
    for (double m = std::fabs(x.toDouble()); m >= 1e-3; m /= 2) ++halvings;
    const OraNumber r = ratio(x, fromInteger(std::int64_t(1) << halvings));
    OraNumber total = one, term = one;
    for (int n = 1; n < 200; ++n) {
        term = ratio(product(term, r), fromInteger(n));
        if (term.isZero() || term.adjusted() < -kWork - 2) break;
        total = sum(total, term);
    }
    for (int k = 0; k < halvings; ++k) total = product(total, total);
    return total;
}

OraNumber OraNumber::lnWork(const OraNumber& x) {
    const OraNumber one = fromInteger(1);
    const OraNumber d = exactSum(x, -one);
    if (d.isZero()) return OraNumber();
    if (d.adjusted() < -1) {
        // Near 1: 2 atanh(z), z = (x - 1) / (x + 1), whose terms fall fast and keep every digit
        // of a logarithm close to 0.
        const OraNumber z = ratio(d, sum(x, one));
        const OraNumber z2 = product(z, z);
        OraNumber total = z, power = z;
        for (int n = 3; n < 400; n += 2) {
            power = product(power, z2);
            const OraNumber term = ratio(power, fromInteger(n));
            if (term.isZero() || term.adjusted() < total.adjusted() - kWork - 2) break;
            total = sum(total, term);
        }
        return sum(total, total);
    }
    // Elsewhere Newton's method on e^y = x from the double's logarithm, y + x e^-y - 1, which
    // doubles the digits that are right at each step: two steps from the double's 15 pass the
    // work's 60.
    OraNumber y = *fromDouble(std::log(x.toDouble()));
    for (int step = 0; step < 6; ++step) {
        const OraNumber correction = sum(product(x, expWork(-y)), -one);
        y = sum(y, correction);
        if (correction.isZero() || correction.adjusted() < y.adjusted() - kWork / 2 + 2) break;
    }
    return y;
}

// x times its inverse square root, found by Newton's method from the double's without a
// division, y + y (1 - x y^2) / 2: each step doubles the digits that are right.
OraNumber OraNumber::sqrtWork(const OraNumber& x) {
    if (x.isZero()) return x;
    const OraNumber half = *parse(".5"), one = fromInteger(1);
    OraNumber y = *fromDouble(1 / std::sqrt(x.toDouble()));
    for (int step = 0; step < 8; ++step) {
        const OraNumber gap = sum(one, -product(x, product(y, y)));
        y = sum(y, product(product(y, gap), half));
        if (gap.isZero() || gap.adjusted() < -kWork / 2 - 2) break;
    }
    return product(x, y);
}

std::optional<OraNumber> OraNumber::sqrt() const {
    return kept(sqrtWork(*this));
}

std::optional<OraNumber> OraNumber::exp() const {
    // e^291 passes 1E126; below e^-300 the value is 0.
    const double v = toDouble();
    if (v > 291) return std::nullopt;
    if (v < -300) return OraNumber();
    return kept(expWork(*this));
}

std::optional<OraNumber> OraNumber::ln() const {
    return kept(lnWork(*this));
}

std::optional<OraNumber> OraNumber::log(const OraNumber& base, const OraNumber& n) {
    return kept(ratio(lnWork(n), lnWork(base)));
}

// --- SIN, COS, TAN, ASIN, ACOS, ATAN, ATAN2, SINH, COSH, TANH ---------------------------------

namespace {

// Pi to 100 digits, by which an angle below 10^kLargestAngle loses its turns with the work's
// digits to spare.
const OraNumber& pi() {
    static const OraNumber value = *OraNumber::parse(
        "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899862803"
        "4825342117068");
    return value;
}

}  // namespace

// sin(x), or cos(x): x less its whole turns, then the Taylor series there (|x| <= pi, whose
// terms never pass 6, so the work's margin holds), to the work's digits of the sum so far.
OraNumber OraNumber::sinWork(const OraNumber& x, bool cosine) {
    const OraNumber one = fromInteger(1);
    const OraNumber turn = exactSum(pi(), pi());
    const OraNumber turns = ratio(x, turn).rounded(0);
    const OraNumber r = exactSum(x, -exactProduct(turns, turn)).roundedToDigits(kWork);
    const OraNumber r2 = product(r, r);
    OraNumber term = cosine ? one : r;
    OraNumber total = term;
    for (int n = cosine ? 1 : 2; n < 400; n += 2) {
        term = -ratio(product(term, r2), fromInteger(std::int64_t(n) * (n + 1)));
        if (term.isZero() || term.adjusted() < total.adjusted() - kWork - 2) break;
        total = sum(total, term);
    }
    return total;
}

// atan(x): past 1 as pi/2 less atan(1/x); halved (atan x = 2 atan(x / (1 + sqrt(1 + x^2))))
// until below 1/10, then the series x - x^3/3 + x^5/5 ...
OraNumber OraNumber::atanWork(const OraNumber& x) {
    const OraNumber one = fromInteger(1);
    if (x.isZero()) return x;
    OraNumber m = x;
    m.negative_ = false;
    if (compare(m, one) > 0) {
        OraNumber r = sum(ratio(pi(), fromInteger(2)), -atanWork(ratio(one, m)));
        r.negative_ = x.negative_;
        return r;
    }
    const OraNumber tenth = *parse(".1");
    int doublings = 0;
    while (compare(m, tenth) > 0) {
        m = ratio(m, sum(one, sqrtWork(sum(one, product(m, m)))));
        ++doublings;
    }
    const OraNumber m2 = product(m, m);
    OraNumber power = m, total = m;
    for (int n = 3; n < 400; n += 2) {
        power = -product(power, m2);
        const OraNumber term = ratio(power, fromInteger(n));
        if (term.isZero() || term.adjusted() < total.adjusted() - kWork - 2) break;
        total = sum(total, term);
    }
    for (int k = 0; k < doublings; ++k) total = sum(total, total);
    total.negative_ = x.negative_ && !total.isZero();
    return total;
}

// sinh(x): below 1 its series (e^x - e^-x would cancel the digits of a small x), else from e^x.
OraNumber OraNumber::sinhWork(const OraNumber& x) {
    const OraNumber one = fromInteger(1);
    OraNumber m = x;
    m.negative_ = false;
    if (compare(m, one) >= 0) {
        const OraNumber e = expWork(x);
        return ratio(sum(e, -ratio(one, e)), fromInteger(2));
    }
    const OraNumber x2 = product(x, x);
    OraNumber term = x, total = x;
    for (int n = 2; n < 400; n += 2) {
        term = ratio(product(term, x2), fromInteger(std::int64_t(n) * (n + 1)));
        if (term.isZero() || term.adjusted() < total.adjusted() - kWork - 2) break;
        total = sum(total, term);
    }
    return total;
}

std::optional<OraNumber> OraNumber::trig(Trig f, const OraNumber& x) {
    const OraNumber one = fromInteger(1);
    const double v = x.toDouble();
    switch (f) {
        case Trig::Sin:
        case Trig::Cos:
        case Trig::Tan: {
            if (!x.isZero() && x.adjusted() >= kLargestAngle) return std::nullopt;
            if (f != Trig::Tan) return kept(sinWork(x, f == Trig::Cos));
            const OraNumber c = sinWork(x, true);
            if (c.isZero()) return std::nullopt;
            return kept(ratio(sinWork(x, false), c));
        }
        case Trig::Asin:
        case Trig::Acos: {
            // asin x = atan(x / sqrt(1 - x^2)); +-1 is +-pi/2.
            const OraNumber rest = exactSum(one, -exactProduct(x, x)).roundedToDigits(kWork);
            OraNumber asin =
                rest.isZero() ? ratio(pi(), fromInteger(2)) : atanWork(ratio(x, sqrtWork(rest)));
            if (rest.isZero()) asin.negative_ = x.negative_;
            if (f == Trig::Asin) return kept(asin);
            return kept(sum(ratio(pi(), fromInteger(2)), -asin));
        }
        case Trig::Atan:
            return kept(atanWork(x));
        case Trig::Sinh:
        case Trig::Cosh: {
            // Past e^291 the value passes 1E126.
            if (std::fabs(v) > 291) return std::nullopt;
            if (f == Trig::Sinh) return kept(sinhWork(x));
            const OraNumber e = expWork(x);
            return kept(ratio(sum(e, ratio(one, e)), fromInteger(2)));
        }
        case Trig::Tanh: {
            // Past 100 it is 1 to far more digits than a number keeps.
            if (std::fabs(v) > 100) return x.negative_ ? -one : one;
            OraNumber m = x;
            m.negative_ = false;
            if (compare(m, one) < 0) {
                const OraNumber e = expWork(x);
                return kept(ratio(sinhWork(x), ratio(sum(e, ratio(one, e)), fromInteger(2))));
            }
            // (1 - e^-2|x|) / (1 + e^-2|x|), its sign x's.
            const OraNumber e = expWork(-exactSum(m, m));
            OraNumber r = ratio(sum(one, -e), sum(one, e));
            r.negative_ = x.negative_;
            return kept(r);
        }
    }
    return std::nullopt;
}

// ATAN2(y, x): the angle of the point (x, y), from -pi to pi; ATAN2(0, 0) is 0.
std::optional<OraNumber> OraNumber::atan2(const OraNumber& y, const OraNumber& x) {
    const OraNumber halfPi = ratio(pi(), fromInteger(2));
    if (x.isZero()) {
        if (y.isZero()) return OraNumber();
        return kept(y.negative_ ? -halfPi : halfPi);
    }
    const OraNumber a = atanWork(ratio(y, x));
    if (!x.negative_) return kept(a);
    return kept(y.negative_ ? sum(a, -pi()) : sum(a, pi()));
}

std::optional<OraNumber> OraNumber::power(const OraNumber& m, const OraNumber& n) {
    const OraNumber one = fromInteger(1);
    if (n.isZero()) return one;
    if (m.isZero()) return OraNumber();
    const auto whole = n.isInteger() ? n.toInt64() : std::nullopt;
    if (whole) {
        // Past the range, or below the smallest number, by the doubles' estimate of its size.
        const double size = double(*whole) * std::log10(std::fabs(m.toDouble()));
        if (size > 127) return std::nullopt;
        if (size < -132) return OraNumber();
        std::uint64_t k = *whole < 0 ? 0 - std::uint64_t(*whole) : std::uint64_t(*whole);
        OraNumber result = one, square = m;
        for (; k > 0; k >>= 1) {
            if (k & 1) result = product(result, square);
            if (k > 1) square = product(square, square);
        }
        if (*whole < 0) result = ratio(one, result);
        return kept(result);
    }
    if (m.negative_) {
        // A whole exponent past 64 bits: of a negative number, its parity decides the sign.
        OraNumber magnitude = m;
        magnitude.negative_ = false;
        auto r = power(magnitude, n);
        if (r && oddLast(n.exponent_ == 0 ? n.digits_ : std::string())) r = -*r;
        return r;
    }
    const OraNumber y = product(n, lnWork(m));
    const double v = y.toDouble();
    if (v > 291) return std::nullopt;
    if (v < -300) return OraNumber();
    return kept(expWork(y));
}

}  // namespace tv
