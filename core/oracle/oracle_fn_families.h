#pragma once

// The families of Oracle's functions, one file each, and what one family takes from another.
// Each function here is registered by the tables of oracle_functions.cpp; a new family adds its
// section here and its rows there.

#include <sqlite3.h>

#include <QString>
#include <algorithm>
#include <optional>

#include "oracle_fn_args.h"
#include "oracle_number.h"

namespace tv::oracle_fn {

// --- oracle_fn_coerce.cpp: DECODE and NVL2 with Oracle's conversions (typed queries) --------
void fnDecodeKey(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecodeResult(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNvl2Result(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnCharPadded(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNullif(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// --- oracle_fn_general.cpp: NULL handling, DECODE, GREATEST and LEAST, the layer's own --------
void fnNvl(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNvl2(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNextval(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRequire(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnPathPart(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// TV_ONE_ROW(x): the one value of a scalar sub-query's rows (NULL over none); a second row is
// Oracle's ORA-01427.
void fnOneRowStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnOneRowFinal(sqlite3_context* ctx);
// TV_ALL(c) and TV_ANY(c): a quantified comparison's value over the comparisons c of the
// sub-query's rows (1, 0 or NULL each): ALL false where one is false, else unknown where one
// is, else true (over no rows too); ANY the other way about.
void fnAllStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAnyStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAllFinal(sqlite3_context* ctx);
void fnAnyFinal(sqlite3_context* ctx);
// TV_EXTREMES(v): the rows of a sub-query as a quantified comparison of a group function needs
// them (how many, how many values, the least and the greatest value); TV_QUANTIFIED(x, op,
// 'ALL'|'ANY', extremes) that comparison's value, x read once.
void fnExtremesStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnExtremesFinal(sqlite3_context* ctx);
void fnQuantified(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// --- oracle_fn_arithmetic.cpp: the operators + - * / and the comparison of numbers ------------
void fnPlus(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnMinus(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalPlus(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalMinus(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalTimes(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// TV_TIMES on the program's connection: a product of figures made exactly (fnDecimalTimes's
// decimal product of the figures written in the doubles), given as a number column keeps it or
// else as its nearest double.
void fnProgramTimes(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnUnits(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalCompare(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// TV_CMP's comparison: -1, 0 or 1; nullopt for a NULL, or for an error (`failed` set), which is
// then the call's result.
std::optional<int> decimalCompare(sqlite3_context* ctx, sqlite3_value* x, sqlite3_value* y,
                                  bool& failed);

// --- oracle_fn_chain.cpp: a long chain of + - * / worked out left to right -------------------
void fnSteps(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnChain(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// --- oracle_fn_numbers.cpp: the numeric functions, on doubles and in decimal ------------------
void fnCeil(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnFloor(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnSqrt(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnExp(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLogOne(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalFloor(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalCeil(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalAbs(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalSign(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalMod(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRemainder(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalPower(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalSqrt(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalExp(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalLn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalLog(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// SIN, COS, TAN, ASIN, ACOS, ATAN, SINH, COSH and TANH in decimal, each `f`.
void decimalTrig(sqlite3_context* ctx, sqlite3_value** argv, OraNumber::Trig f);
template <OraNumber::Trig F>
void fnDecimalTrig(sqlite3_context* ctx, int, sqlite3_value** argv) {
    decimalTrig(ctx, argv, F);
}
void fnDecimalAtan2(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalRound(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnOrderKey(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnOrderValue(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// --- oracle_fn_texts.cpp: the character functions ---------------------------------------------
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnConcatTwo(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLength(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLower(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnTvTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnInitcap(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnChr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAscii(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// --- oracle_fn_dates.cpp: TO_DATE, the date functions, ROUND and TRUNC of a date ---------------
void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// The typed queries' TO_DATE reads years as Oracle does (oracle_values.h).
void fnToDateOracle(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAsDate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAsDateOracle(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAddInterval(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnExtract(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnToTimestamp(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnTimestamp(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDayToSecond(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDateKey(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDateValue(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// The key TV_DATE_KEY gives a DATE's or a TIMESTAMP's text; nullopt for a text that is neither.
std::optional<QString> instantKeyText(const QString& text);
void fnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNextDay(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// The first element of a date format model that is not translated, or empty (TO_DATE also
// names one that Oracle only writes, with `writeOnly` set). FF, the fraction of a second, is
// translated for a TIMESTAMP (`fraction`); a DATE has none.
QString untranslatedDateElement(const QString& mask, bool reading = false,
                                bool* writeOnly = nullptr, bool fraction = false);
// Oracle's error for FF under a DATE's format.
QString noFractionInDate(const char* function, const QString& mask);
// ROUND or TRUNC of a date: by its format, midnight without one.
void cutDateCall(sqlite3_context* ctx, int argc, sqlite3_value** argv, const DateTimeParts& v,
                 bool round);

// --- oracle_fn_number_masks.cpp: the number format models -------------------------------------

// The installation's currency symbol, which L writes and reads (NLS_CURRENCY): the program's
// money is rupees.
constexpr const char* kCurrencySymbol = "Rs.";
// Oracle keeps room for a currency symbol of up to ten characters where L stands.
constexpr int kCurrencyWidth = 10;

// A number format model of TO_CHAR and TO_NUMBER: 9, 0, comma (G), period (D), $ or L, S first
// or last, MI or PR last, FM first, V, EEEE; or one of its own kinds: [FM][0...]X... (hex) or
// [FM]RN (Roman numerals).
struct NumberMask {
    bool fm = false;
    bool dollar = false;
    bool currency = false;      // L: the installation's currency symbol
    bool currencyLast = false;  // L after the digits
    enum Sign { Auto, LeadS, TrailS, TrailMI, Brackets } sign = Auto;
    QString integer;     // '9', '0' and ',' before the point, as written
    int intDigits = 0;
    int firstZero = -1;  // the first '0' among the integer digits, counted from the left
    bool point = false;
    QString decimals;  // '9' and '0' after the point
    int shift = -1;    // V: the digits after it, by which the value is multiplied (as powers of 10)
    bool scientific = false;  // EEEE
    int hexDigits = 0;        // X: the places, leading 0s of the mask included
    bool hexZeros = false, hexLower = false;
    bool roman = false, romanLower = false;  // RN, rn
    // Characters of the output: every element's, and the sign's.
    int width() const {
        if (hexDigits) return hexDigits + 1;
        if (roman) return 15;
        if (scientific) return int(decimals.size()) + (point ? 1 : 0) + 7;
        return int(integer.size()) + (point ? 1 : 0) + int(decimals.size()) + (dollar ? 1 : 0) +
               (currency ? kCurrencyWidth : 0) + std::max(shift, 0) + (sign == Brackets ? 2 : 1);
    }
};

std::optional<NumberMask> readNumberMask(const QString& text, QString& error);
QString formatNumberMask(const OraNumber& value, const NumberMask& mask);
std::optional<OraNumber> readNumberUnderMask(const QString& input, const NumberMask& mask);

// --- oracle_fn_conversions.cpp: TO_CHAR, TO_NUMBER, CAST and their NLS parameters -------------
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnToCharNls(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnToDateNls(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnToDateOracleNls(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnToNumberNls(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalToNumberMask(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalToNumberNls(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnCastNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnCastText(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// --- oracle_fn_aggregates.cpp: exact SUM and AVG, KEEP, the statistics, LISTAGG ----------------
void fnDecimalSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalSumInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalSumValue(sqlite3_context* ctx);
void fnDecimalSumFinal(sqlite3_context* ctx);
void fnDecimalAvgStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalAvgInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDecimalAvgValue(sqlite3_context* ctx);
void fnDecimalAvgFinal(sqlite3_context* ctx);
// The program's SUM, and ROUND(SUM(x), n) as TV_ROUND_SUM(x, n, 'SUM(x)'), each exact.
void fnProgramSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnProgramSumInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnProgramSumValue(sqlite3_context* ctx);
void fnProgramSumFinal(sqlite3_context* ctx);
void fnRoundedSumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRoundedSumFinal(sqlite3_context* ctx);
// The aggregate a TV_KEEP_<AGG> function is, its user data.
enum class KeepAggregate { Min, Max, Sum, Avg, Count };
void keepStepCall(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void keepFinalCall(sqlite3_context* ctx);
// VARIANCE, VAR_POP, VAR_SAMP, STDDEV, STDDEV_POP and STDDEV_SAMP share their steps.
enum class Statistic { Variance, VarPop, VarSamp, Stddev, StddevPop, StddevSamp };
template <Statistic S>
void fnMomentsStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
template <Statistic S>
void fnMomentsInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
template <Statistic S>
void fnStatisticValue(sqlite3_context* ctx);
template <Statistic S>
void fnStatisticFinal(sqlite3_context* ctx);
void fnMedianStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnMedianInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnMedianValue(sqlite3_context* ctx);
void fnMedianFinal(sqlite3_context* ctx);
void fnListaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnListaggInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnListaggValue(sqlite3_context* ctx);
void fnListaggFinal(sqlite3_context* ctx);

// --- oracle_fn_analytic.cpp: NTH_VALUE, and COUNT, SUM and AVG of DISTINCT values, analytic --
void fnNthValueStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNthValueInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNthValueValue(sqlite3_context* ctx);
void fnNthValueFinal(sqlite3_context* ctx);
enum class DistinctAggregate { Count, Sum, Avg };
template <DistinctAggregate K>
void fnDistinctStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
template <DistinctAggregate K>
void fnDistinctInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
template <DistinctAggregate K>
void fnDistinctValue(sqlite3_context* ctx);
template <DistinctAggregate K>
void fnDistinctFinal(sqlite3_context* ctx);

// --- oracle_fn_regexp.cpp: REGEXP_LIKE and the REGEXP_ functions, Oracle's patterns -----------
void fnRegexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRegexpSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRegexpInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRegexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRegexpCount(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace tv::oracle_fn
