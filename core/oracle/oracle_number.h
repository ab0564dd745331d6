#pragma once

// Oracle's NUMBER: a decimal of up to 38 significant digits, worked on exactly as Oracle works
// on it (0.1 + 0.2 is 0.3), for the typed queries whose arithmetic is decimal. A double is read
// at its 15 significant digits, which any decimal of at most 15 digits survives both ways, so a
// value that came from the database as a double is the decimal it was written as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class OraNumber {
  public:
    // The most significant digits a number keeps; a result is rounded to them, halves away
    // from zero.
    static constexpr int kDigits = 38;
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
    // A number text as TO_NUMBER reads it: blanks around, a sign, digits with one decimal point,
    // an exponent. Every digit written is kept; nullopt for anything else, or a number past
    // the range.
    static std::optional<OraNumber> parse(std::string_view text);

    bool isZero() const { return digits_.empty(); }
    bool negative() const { return negative_; }
    // The significant digits, without leading or trailing zeros.
    int precision() const { return int(digits_.size()); }
    bool isInteger() const { return isZero() || exponent_ >= 0; }
    // The whole number when it is one a 64-bit integer holds.
    std::optional<std::int64_t> toInt64() const;
    // The nearest double.
    double toDouble() const;
    // As Oracle writes it: 80, .5, -.5, 1234567890.123456789; a text longer than 40
    // characters in scientific form (1.5E+60).
    std::string text() const;

    OraNumber operator-() const;
    static int compare(const OraNumber& a, const OraNumber& b);
    friend bool operator==(const OraNumber& a, const OraNumber& b) { return compare(a, b) == 0; }

    // Exact sums and products, rounded to kDigits. Nullopt past the range.
    static std::optional<OraNumber> add(const OraNumber& a, const OraNumber& b);
    static std::optional<OraNumber> subtract(const OraNumber& a, const OraNumber& b);
    static std::optional<OraNumber> multiply(const OraNumber& a, const OraNumber& b);
    // The quotient rounded to kDigits; `exact` tells whether it ended within them. The divisor
    // must not be zero.
    static std::optional<OraNumber> divide(const OraNumber& a, const OraNumber& b,
                                           bool* exact = nullptr);
    // MOD: a - b * TRUNC(a / b), exactly (the sign of the dividend); MOD(a, 0) is a.
    static OraNumber mod(const OraNumber& a, const OraNumber& b);
    // REMAINDER: a - b * N, N the integer nearest a / b (the even one at a half); b not zero.
    static OraNumber remainder(const OraNumber& a, const OraNumber& b);

    OraNumber floor() const;
    OraNumber ceil() const;
    // At `places` decimal places (negative: tens, hundreds...); halves away from zero.
    OraNumber truncated(int places) const;
    OraNumber rounded(int places) const;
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
    void normalize();
    // Within the range: rounded to kDigits; nullopt at an overflow, 0 below the smallest.
    static std::optional<OraNumber> kept(OraNumber n);
    OraNumber cut(int places, bool round) const;
    // a = q * b + r on magnitudes taken as whole numbers at a common exponent.
    static OraNumber wholeQuotient(const OraNumber& a, const OraNumber& b, OraNumber* rest);
};

}  // namespace tv
