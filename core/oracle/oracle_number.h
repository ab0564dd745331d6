#pragma once

// Oracle's NUMBER: a decimal of up to 40 significant digits, worked on exactly as Oracle works
// on it (0.1 + 0.2 is 0.3), for the typed queries whose arithmetic is decimal. A double is read
// at its 15 significant digits, which any decimal of at most 15 digits survives both ways, so a
// value that came from the database as a double is the decimal it was written as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tv {

class OraNumber {
  public:
    // A number keeps twenty base-100 digits: 40 decimal digits when its first base-100 digit
    // has two (54.59..., .33...), 39 when it has one (5.09..., .05...). A result is rounded to
    // them, halves away from zero: 1/3 is .3333333333333333333333333333333333333333 (40 threes),
    // 10/3 3.33333333333333333333333333333333333333 (39 digits).
    static constexpr int kDigits = 40;
    // The digits a double keeps both ways: any decimal of at most this many significant digits
    // is read back from its nearest double as written.
    static constexpr int kDoubleDigits = 15;
    // The largest power of ten a number may reach (Oracle's NUMBER ends below 1E126); a result
    // at or past it is an overflow. One below 1E-130 is 0.
    static constexpr int kMaxExponent = 125;
    static constexpr int kMinExponent = -130;

    OraNumber() = default;
    static OraNumber fromInteger(std::int64_t value);
    // Nullopt for a value that is not finite.
    static std::optional<OraNumber> fromDouble(double value);
    // A double as the figure written in it: the fewest digits that read back as that double, at
    // most 17 (12345678901234.56, 0.30000000000000004). A figure a column keeps in its nearest
    // double (keptExactly) reads back as itself, where fromDouble's 15 digits would take its
    // 16th for binary noise. Nullopt for a value that is not finite.
    static std::optional<OraNumber> fromDoubleDigits(double value);
    // The usual double, read without writing it out: the decimal of at most 15 digits whose
    // nearest double `value` is, as mantissa * 10^-places at the fewest places (0 to 15), which
    // is the decimal fromDouble reads. False for any other (past 1E15, or of more places).
    static bool shortDecimal(double value, std::int64_t& mantissa, int& places);
    // A number text as TO_NUMBER reads it: blanks around, a sign, digits with one decimal point,
    // an exponent. Every digit written is kept; nullopt for anything else, or a number past
    // the range.
    static std::optional<OraNumber> parse(std::string_view text);

    bool isZero() const { return digits_.empty(); }
    bool negative() const { return negative_; }
    // The significant digits, without leading or trailing zeros.
    int precision() const { return int(digits_.size()); }
    // The power of ten of the first digit (0 for zero).
    int magnitude() const { return isZero() ? 0 : adjusted(); }
    // The significant digits a number of this magnitude keeps: 39 or 40.
    int digitsKept() const { return keptAt(magnitude()); }
    bool isInteger() const { return isZero() || exponent_ >= 0; }
    // The whole number when it is one a 64-bit integer holds.
    std::optional<std::int64_t> toInt64() const;
    // The nearest double.
    double toDouble() const;
    // The number as a column keeps a figure exactly: a whole number of 64 bits, else the double
    // whose fewest digits are the number (fromDoubleDigits): any of at most 15 significant
    // digits, and a fraction of 16 or 17 such as 12345678901234.56, but not 99999999999999.99,
    // whose nearest double is written 99999999999999.98. Nullopt for any other, which only the
    // nearest double would stand for.
    std::optional<std::variant<std::int64_t, double>> keptExactly() const;
    // As Oracle writes it: 80, .5, -.5, 1234567890.123456789; a text longer than 64
    // characters in scientific form (1.5E+70).
    std::string text() const;
    // Every digit written out, without an exponent however large or small: for a format mask,
    // which places each digit itself.
    std::string fixedText() const;
    // The number times 10^places, exactly and past the range: for a format mask's mantissa.
    OraNumber shifted(int places) const {
        OraNumber n = *this;
        if (!n.isZero()) n.exponent_ += places;
        return n;
    }

    OraNumber operator-() const;
    static int compare(const OraNumber& a, const OraNumber& b);
    friend bool operator==(const OraNumber& a, const OraNumber& b) { return compare(a, b) == 0; }

    // Exact sums and products, rounded to the digits a number keeps. Nullopt past the range.
    static std::optional<OraNumber> add(const OraNumber& a, const OraNumber& b);
    static std::optional<OraNumber> subtract(const OraNumber& a, const OraNumber& b);
    static std::optional<OraNumber> multiply(const OraNumber& a, const OraNumber& b);
    // The quotient rounded to the digits a number keeps; `exact` tells whether it ended within
    // them. The divisor must not be zero.
    static std::optional<OraNumber> divide(const OraNumber& a, const OraNumber& b,
                                           bool* exact = nullptr);
    // MOD: a - b * TRUNC(a / b), exactly (the sign of the dividend); MOD(a, 0) is a.
    static OraNumber mod(const OraNumber& a, const OraNumber& b);
    // REMAINDER: a - b * N, N the integer nearest a / b (the even one at a half); b not zero.
    static OraNumber remainder(const OraNumber& a, const OraNumber& b);

    // SQRT, EXP, LN, LOG and POWER, worked out past the digits a number keeps and then rounded
    // to them. Nullopt past the range; a result below the smallest number is 0. The caller
    // keeps each to its domain: sqrt of no negative number, ln of a number above 0, log of a
    // base above 0 other than 1, power of a negative number to a whole exponent only and of 0
    // to no negative one.
    std::optional<OraNumber> sqrt() const;
    std::optional<OraNumber> exp() const;
    std::optional<OraNumber> ln() const;
    static std::optional<OraNumber> log(const OraNumber& base, const OraNumber& n);
    // A whole exponent by repeated squaring, every digit exact while the power has no more
    // than a number keeps (POWER(2, 64) is 18446744073709551616); any other as EXP(n * LN(m)).
    static std::optional<OraNumber> power(const OraNumber& m, const OraNumber& n);

    // SIN, COS, TAN (of radians), ASIN, ACOS, ATAN, ATAN2 (radians from -pi to pi), SINH, COSH
    // and TANH, worked out past the digits a number keeps and then rounded to them. Nullopt past
    // the range. The caller keeps ASIN and ACOS to -1 to 1, and SIN, COS and TAN to angles
    // below 10^kLargestAngle radians, past which pi's 100 digits leave none of the angle once
    // its turns are taken away.
    enum class Trig { Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh };
    static constexpr int kLargestAngle = 40;
    static std::optional<OraNumber> trig(Trig f, const OraNumber& x);
    static std::optional<OraNumber> atan2(const OraNumber& y, const OraNumber& x);

    OraNumber floor() const;
    OraNumber ceil() const;
    // At `places` decimal places (negative: tens, hundreds...); halves away from zero.
    OraNumber truncated(int places) const;
    OraNumber rounded(int places) const;
    // At `places` as a figure worked out in binary is rounded (OraRound): at its 15 significant
    // digits where those reach the places, for binary noise lies past them (1.00499999999999989
    // is 1.01 at 2 places); at every digit where they do not (12345678901234.565 is
    // 12345678901234.57).
    OraNumber figureRounded(int places) const;
    // At `count` significant digits, halves away from zero; `changed` tells whether a digit
    // went.
    OraNumber roundedToDigits(int count, bool* changed = nullptr) const;

    // A text whose byte order is the numbers' order (for sorting and MIN/MAX of numbers that
    // are held as their text); fromSortKey reads it back.
    std::string sortKey() const;
    static std::optional<OraNumber> fromSortKey(std::string_view key);

  private:
    // value = (negative_ ? -1 : 1) * digits_ * 10^exponent_; digits_ without leading or trailing
    // zeros, empty for zero.
    bool negative_ = false;
    std::string digits_;
    int exponent_ = 0;

    // The power of ten of the first digit.
    int adjusted() const { return exponent_ + int(digits_.size()) - 1; }
    static int keptAt(int firstPower) { return firstPower % 2 == 0 ? kDigits - 1 : kDigits; }
    // The decimal of at most 15 digits a double is written as (shortDecimal), or nullopt.
    static std::optional<OraNumber> fromShortDouble(double value);
    void normalize();
    // Within the range: rounded to the digits it keeps; nullopt at an overflow, 0 below the
    // smallest.
    static std::optional<OraNumber> kept(OraNumber n);
    // Exact sums and products, and a quotient of at least `digits` digits (cut, not rounded:
    // `rest` tells whether anything was cut), for the arithmetic above and the functions' work.
    static OraNumber exactSum(const OraNumber& a, const OraNumber& b);
    static OraNumber exactProduct(const OraNumber& a, const OraNumber& b);
    static OraNumber quotient(const OraNumber& a, const OraNumber& b, int digits,
                              bool* rest = nullptr);
    // The functions' work, at a fixed count of digits past what a number keeps.
    static OraNumber sum(const OraNumber& a, const OraNumber& b);
    static OraNumber product(const OraNumber& a, const OraNumber& b);
    static OraNumber ratio(const OraNumber& a, const OraNumber& b);
    static OraNumber expWork(const OraNumber& x);
    static OraNumber lnWork(const OraNumber& x);
    static OraNumber sqrtWork(const OraNumber& x);
    static OraNumber sinWork(const OraNumber& x, bool cosine);
    static OraNumber atanWork(const OraNumber& x);
    static OraNumber sinhWork(const OraNumber& x);
    OraNumber cut(int places, bool round) const;
    // a = q * b + r on magnitudes taken as whole numbers at a common exponent.
    static OraNumber wholeQuotient(const OraNumber& a, const OraNumber& b, OraNumber* rest);
};

}  // namespace tv
