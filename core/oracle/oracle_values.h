#pragma once

// Oracle's value semantics that the system's figures and dates rely on, done in C++ so that the
// database layer and the logic agree on them. Dates are stored as ISO text ("yyyy-mm-dd", with
// " hh:mm:ss" where a time is kept); these helpers convert between that form and the masks that
// the system's files and screens use.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace tv {

// Oracle's ROUND on a number: the value is taken at 15 significant digits (as the text the
// database would receive), then rounded in decimal with halves away from zero. Negative digits
// round to tens, hundreds and so on: OraRound(2.345, 2) == 2.35, OraRound(1234.5, -2) == 1200.
double OraRound(double value, int digits = 0);

// Truncation toward zero at a number of decimal places, with the same decimal reading as OraRound.
double OraFix(double value, int digits = 0);

// A figure rounded to a NUMBER(p, scale) column's scale: OraRound where the figure's 15
// significant digits reach the scale; where they do not, the figure written in the double (its
// fewest digits, OraNumber::fromDoubleDigits) is rounded, so that a figure the column keeps stays
// itself: 12345678901234.56 at 2 places, not 12345678901234.6.
double RoundedToScale(double value, int scale);

// A number as Oracle writes it as text: 80 -> "80", 0.5 -> ".5", -0.5 -> "-.5", at most 15
// significant digits; a text longer than 40 characters takes an exponent ("1E-320").
QString numberText(double value);
// numberText(OraRound(value, digits)) without the round trip through a double.
QString roundedNumberText(double value, int digits);

// Strict parse of a number text as TO_NUMBER does: optional sign, digits, one decimal point,
// optional exponent, blanks around allowed. "12ab" is refused, and so is a number beyond the
// largest double ("1e400"); one below the smallest reads as 0.
std::optional<double> parseNumber(const QString& text);
// The same; `tooLarge` tells a text refused only for lying beyond the largest double, so that a
// message can say so rather than call it no number.
std::optional<double> parseNumber(const QString& text, bool* tooLarge);

// A number as a NUMBER(precision, scale) column keeps it, as the database checks it: rounded to
// the scale (RoundedToScale), nullopt when it is not finite or its magnitude, so rounded, reaches
// 10^(precision - scale). A NUMBER without precision (0) keeps any finite value as it stands.
std::optional<double> NumberForColumn(double value, int precision, int scale);
// The precision part of that check on a value already at the column's scale.
bool FitsPrecision(double rounded, int precision, int scale);

// The number a text begins with, as the system's Val reads it: blanks, tabs and line feeds
// anywhere are passed over, then an optional sign, digits, one decimal point and an optional
// exponent; reading stops at the first character that cannot continue the number, a CR
// included ("900.25\r05" -> 900.25). A text that does not begin with a number
// gives 0: "2500.75abc" -> 2500.75, "1 2" -> 12, "x" -> 0. A number below the smallest double
// gives 0; one beyond the largest ("1e400") throws std::range_error, as Val overflows.
double LeadingNumber(const QString& text);
// The same reading, nullopt for a text that does not begin with a number ("x", "", "NaN"), so
// that an import can refuse such a field where a 0 would be silently wrong.
std::optional<double> LeadingNumberOf(const QString& text);

// Date (and time) text under an Oracle format mask. Masks are case-insensitive for the
// elements (DD, MM, YYYY, YY, RR, MON, MONTH, HH24, HH, MI, SS); other characters must match
// literally, except that blanks and separators are matched loosely as Oracle does. A "yy" mask
// also reads a four-digit year. Month names are English, whatever the locale.
// A text may also write a month's name where MM stands ("2027-MAR-29" under YYYY-MM-DD), any
// other punctuation or none between the elements ("2027/02/24", "20270224"), and numbers
// without leading zeros ("2027-4-5"), as Oracle reads dates by default.
// One rule for two-digit years, whatever the mask: under YYYY (or RRRR) a year written with two
// digits is 20yy ("05-03-26" under DD-MM-YYYY is 5 March 2026), as under YY, where the year
// comes after the day and the month; where it leads, a year of two digits is no date, as they
// would be a day's ("15-MAR-26" under YYYY-MM-DD). RR keeps Oracle's
// window (00-49 this century, 50-99 the last). A year outside kFirstDateYear..kLastDateYear
// ("0026", "2150") is no date. J reads a Julian day, DDD a day of the year, A.M./P.M. the
// meridian with its periods; FX (on and off again) asks for the text exactly as the mask writes
// it (punctuation, quoted text, every digit of a number; FM inside it lets a number leave out
// its leading zeros). A text that ends where only the mask's time of day is left
// ("15-01-2001" under "DD-MM-YYYY HH24:MI") reads as midnight, except under FX. WW, IW, Q and
// the suffixes TH and SP only write: a mask holding them reads no text; so do W, YEAR, CC and
// the ISO years. Y,YYY reads the year with its comma, YYY and Y its last digits (the rest this
// year's), SSSSS the seconds past midnight.
constexpr int kFirstDateYear = 1900;
constexpr int kLastDateYear = 2100;
std::optional<QDateTime> parseDateMask(const QString& text, const QString& mask);

// How a text's year is read: as the system reads its files (the years above, two digits under
// YYYY as 20yy), or as Oracle reads it in the operator's typed queries (years 1 to 9999, under
// YYYY the digits as written: '26' is the year 26; two digits under RRRR as under RR; HH and
// HH12 read the hours 1 to 12); or as a file's field is read (Field): the whole text matches
// the mask exactly, every element its width (DD, MM, HH24, HH, MI and SS two digits, YYYY and
// RRRR four, YY and RR two or four, MON a month's three letters, MONTH its name; under FM the
// day, the month and the time's numbers may leave out their leading zeros), every separator as
// the mask writes it (a blank of the mask one blank or more; one left out only where a number
// meets the month's letters, "25JAN2024" under DD-MON-YYYY). Nothing else is left out or
// guessed: "2008-07-01 10:30" is no date under "DD-MM-YYYY HH24:MI:SS", where the system's
// reading would take it for 20 August 2007.
enum class DateReading { System, Oracle, Field };

// A mask read once, for reading many texts under it. Today's date is looked at only when the
// mask leaves out the year or the month, or writes the year in two digits.
class DateMask {
  public:
    explicit DateMask(const QString& mask);
    std::optional<QDateTime> parse(const QString& text) const;
    // The same reading as a date and a time of day, without the local time zone a QDateTime is
    // worked out in: for reading many texts, where that lookup costs more than the reading.
    struct Parts {
        QDate date;
        QTime time;
        int nanos = 0;  // the fraction of the second FF reads, in nanoseconds
    };
    // `timeMayBeLeftOut`: a text that ends before the mask's time of day is at midnight, as
    // Oracle's TO_DATE reads it (never under the Field reading, as under FX).
    // `why`, under Oracle's reading: Oracle's error for a field out of its range ("ORA-01849:
    // hour must be between 1 and 12"), left as it is for any other text that is no date.
    std::optional<Parts> parseParts(const QString& text, bool timeMayBeLeftOut = false,
                                    DateReading reading = DateReading::System,
                                    QString* why = nullptr) const;

  private:
    struct Tokens;
    std::shared_ptr<const Tokens> tokens_;
};

// Formats a date-time with an Oracle format mask: DD, MM, YYYY, YY, MON/Mon/mon, MONTH,
// DAY/Day/day (padded to 9 like Oracle), DY, D, DDD, J, WW (weeks from 1 January), IW (ISO
// weeks), W (weeks from the month's first), Q, HH24, HH/HH12, MI, SS, SSSSS (seconds past
// midnight), Y,YYY, YYY, Y, YEAR (spelled out), CC (the century), IYYY/IYY/IY/I (the ISO
// year), AM/PM, A.M./P.M., "quoted text"; FM (on and off again, as
// Oracle's) leaves out the padding of names and the leading zeros of numbers; FX is taken and
// changes nothing written. A number element may take TH (its English ordinal ending, 17TH),
// SP (spelled out in English, SEVENTEEN) or SPTH/THSP (SEVENTEENTH), in the element's case
// (DDSP, DdSP, ddsp).
// An invalid date gives an empty text.
QString formatDateMask(const QDateTime& value, const QString& mask);
// The same for a TIMESTAMP, whose fraction of a second (`nanos`, kept to `digits` digits) FF
// writes: FF1 to FF9 that many digits, FF its `digits`; X writes the decimal point.
QString formatDateMask(const QDateTime& value, const QString& mask, int nanos, int digits);

// The stored form of a date: "yyyy-mm-dd", or "yyyy-mm-dd hh:mm:ss" when it carries a time.
QString isoDateText(const QDate& date);
QString isoDateTimeText(const QDateTime& value);
QString isoDateTimeText(const QDate& date, const QTime& time);
// Reads a stored date ("yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"); nullopt when it is not one.
std::optional<QDateTime> parseIsoDateTime(const QString& text);
std::optional<QDate> parseIsoDate(const QString& text);

// A TIMESTAMP of the typed queries, as its text holds it: "yyyy-mm-dd hh:mm:ss.f", the fraction
// of a second always written, of as many digits as the value's precision (1 to 9): a
// TIMESTAMP literal and TO_TIMESTAMP 9, CAST AS TIMESTAMP 6. The fraction tells it from a DATE,
// so that + and - give a TIMESTAMP's INTERVAL by its values, and its digits sort it.
struct OracleTimestamp {
    QDate date;
    QTime time;  // to the second
    int nanos = 0;
    int digits = 9;
};
// Every TIMESTAMP value is written by this (a precision of 0 writes no fraction: a DATE).
QString oracleTimestampText(const QDate& date, const QTime& time, int nanos, int digits);
// Nullopt for any text but a TIMESTAMP's (a DATE's stored form included).
std::optional<OracleTimestamp> parseOracleTimestamp(QStringView text);

// An INTERVAL DAY TO SECOND, in nanoseconds (wider than 64 bits: years of them).
__extension__ typedef __int128 DayToSecond;
// As Oracle shows one: "+01 01:30:00.000000", the sign, the days of at least two digits, the
// fraction of six digits (nine where the value has nanoseconds).
QString dayToSecondText(DayToSecond nanos);
// That text read back; nullopt for any other.
std::optional<DayToSecond> parseDayToSecond(QStringView text);

// The system's date text "dd-mm-yyyy", strictly (31-02-2010 is refused).
std::optional<QDate> parseDdMmYyyy(const QString& text);
QString ddMmYyyy(const QDate& date);

// English upper-case month abbreviation, 1..12 -> "JAN".."DEC"; empty for any other number.
QString monthAbbrev(int month);

}  // namespace tv
