#include "oracle_functions.h"

#include <sqlite3.h>

#include <QStringList>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"

// Oracle's functions on a connection: one table of each set, by name, arity and whether a call
// with the same arguments gives the same answer within a statement (all but TV_NEXTVAL and
// TV_REQUIRE are deterministic: a call with constant arguments is worked out once per
// statement). The functions themselves stand in their families' files (oracle_fn_families.h).
// No exception leaves a function: memory that runs out is SQLite's out-of-memory error.

namespace tv {

namespace {

using namespace oracle_fn;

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
    {"TO_DATE", 3, fnToDateNls, true},
    {"TO_CHAR", 1, fnToChar, true},
    {"TO_CHAR", 2, fnToChar, true},
    {"TO_CHAR", 3, fnToCharNls, true},
    {"TO_NUMBER", 1, fnToNumber, true},
    {"TO_NUMBER", 2, fnToNumber, true},
    {"TO_NUMBER", 3, fnToNumberNls, true},
    {"NVL2", 3, fnNvl2, true},
    {"GREATEST", -1, fnGreatest, true},
    {"LEAST", -1, fnLeast, true},
    {"ADD_MONTHS", 2, fnAddMonths, true},
    {"TV_ADD_INTERVAL", 2, fnAddInterval, true},
    {"LAST_DAY", 1, fnLastDay, true},
    {"TV_EXTRACT", 2, fnExtract, true},
    {"TO_TIMESTAMP", 1, fnToTimestamp, true},
    {"TO_TIMESTAMP", 2, fnToTimestamp, true},
    {"TV_TIMESTAMP", 2, fnTimestamp, true},
    {"TV_DSINTERVAL", 1, fnDayToSecond, true},
    {"TV_DATE_KEY", 1, fnDateKey, true},
    {"TV_DATE_VALUE", 1, fnDateValue, true},
    {"MONTHS_BETWEEN", 2, fnMonthsBetween, true},
    {"NEXT_DAY", 2, fnNextDay, true},
    {"INITCAP", 1, fnInitcap, true},
    {"CHR", 1, fnChr, true},
    {"ASCII", 1, fnAscii, true},
    {"CEIL", 1, fnCeil, true},
    {"FLOOR", 1, fnFloor, true},
    {"MOD", 2, fnMod, true},
    {"POWER", 2, fnPower, true},
    {"SQRT", 1, fnSqrt, true},
    {"EXP", 1, fnExp, true},
    {"LN", 1, fnLn, true},
    {"LOG", 1, fnLogOne, true},
    {"LOG", 2, fnLog, true},
    {"TV_TRIM", 3, fnTvTrim, true},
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
    {"TV_PATH_PART", 2, fnPathPart, true},
    {"TV_QUANTIFIED", 4, fnQuantified, true},
    {"TV_UNITS", -1, fnUnits, true},
    {"TV_PLUS", 2, fnPlus, true},
    {"TV_TIMES", 2, fnProgramTimes, true},
    {"TV_AS_DATE", 1, fnAsDate, true},
    {"TV_MINUS", 2, fnMinus, true},
    {"TV_DIV", 2, fnDiv, true},
    {"TV_CONCAT", -1, fnConcat, true},
    {"REMAINDER", 2, fnRemainder, true},
    // SQLite's own CONCAT takes any number of operands and makes NULL an empty text.
    {"CONCAT", -1, fnConcatTwo, true},
    {"TRANSLATE", 3, fnTranslate, true},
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
    // Oracle's regular expressions; REGEXP_LIKE gives 1 or 0 and stands as a condition.
    {"REGEXP_LIKE", 2, fnRegexpLike, true},
    {"REGEXP_LIKE", 3, fnRegexpLike, true},
    {"REGEXP_SUBSTR", 2, fnRegexpSubstr, true},
    {"REGEXP_SUBSTR", 3, fnRegexpSubstr, true},
    {"REGEXP_SUBSTR", 4, fnRegexpSubstr, true},
    {"REGEXP_SUBSTR", 5, fnRegexpSubstr, true},
    {"REGEXP_SUBSTR", 6, fnRegexpSubstr, true},
    {"REGEXP_INSTR", 2, fnRegexpInstr, true},
    {"REGEXP_INSTR", 3, fnRegexpInstr, true},
    {"REGEXP_INSTR", 4, fnRegexpInstr, true},
    {"REGEXP_INSTR", 5, fnRegexpInstr, true},
    {"REGEXP_INSTR", 6, fnRegexpInstr, true},
    {"REGEXP_INSTR", 7, fnRegexpInstr, true},
    {"REGEXP_REPLACE", 2, fnRegexpReplace, true},
    {"REGEXP_REPLACE", 3, fnRegexpReplace, true},
    {"REGEXP_REPLACE", 4, fnRegexpReplace, true},
    {"REGEXP_REPLACE", 5, fnRegexpReplace, true},
    {"REGEXP_REPLACE", 6, fnRegexpReplace, true},
    {"REGEXP_COUNT", 2, fnRegexpCount, true},
    {"REGEXP_COUNT", 3, fnRegexpCount, true},
    {"REGEXP_COUNT", 4, fnRegexpCount, true},
};

// In place of registerOracleFunctions's of the same names on a connection with decimal
// arithmetic, with its own TV_CMP.
const OracleFunction kDecimalFunctions[] = {
    {"TV_PLUS", 2, fnDecimalPlus, true},
    {"TV_MINUS", 2, fnDecimalMinus, true},
    {"TV_TIMES", 2, fnDecimalTimes, true},
    {"TV_DIV", 2, fnDecimalDiv, true},
    {"TV_CMP", 2, fnDecimalCompare, true},
    {"TV_BETWEEN", 3, fnDecimalBetween, true},
    {"TV_STEPS", -1, fnSteps, true},
    {"TV_CHAIN", -1, fnChain, true},
    {"FLOOR", 1, fnDecimalFloor, true},
    {"CEIL", 1, fnDecimalCeil, true},
    {"ABS", 1, fnDecimalAbs, true},
    {"SIGN", 1, fnDecimalSign, true},
    {"MOD", 2, fnDecimalMod, true},
    {"ROUND", 1, fnDecimalRound, true},
    {"ROUND", 2, fnDecimalRound, true},
    {"TRUNC", 1, fnDecimalTrunc, true},
    {"TRUNC", 2, fnDecimalTrunc, true},
    {"TO_NUMBER", 1, fnDecimalToNumber, true},
    {"TO_DATE", 1, fnToDateOracle, true},
    {"TO_DATE", 2, fnToDateOracle, true},
    {"TO_DATE", 3, fnToDateOracleNls, true},
    {"TV_ORDER_KEY", 1, fnOrderKey, true},
    {"TV_ORDER_VALUE", 1, fnOrderValue, true},
    {"TV_DECODE_KEY", 2, fnDecodeKey, true},
    {"TV_DECODE_KEY", 3, fnDecodeKey, true},
    {"TV_DECODE_RESULT", 2, fnDecodeResult, true},
    {"TV_NVL2_RESULT", 2, fnNvl2Result, true},
    {"TV_PAD", 2, fnCharPadded, true},
    {"TV_NULLIF", 3, fnNullif, true},
    {"TV_CAST_NUMBER", 3, fnCastNumber, true},
    {"TV_CAST_TEXT", 3, fnCastText, true},
    {"TV_AS_DATE", 1, fnAsDateOracle, true},
    {"POWER", 2, fnDecimalPower, true},
    {"SQRT", 1, fnDecimalSqrt, true},
    {"EXP", 1, fnDecimalExp, true},
    {"LN", 1, fnDecimalLn, true},
    {"LOG", 2, fnDecimalLog, true},
    // Oracle's, in place of the engine's own on doubles.
    {"SIN", 1, fnDecimalTrig<OraNumber::Trig::Sin>, true},
    {"COS", 1, fnDecimalTrig<OraNumber::Trig::Cos>, true},
    {"TAN", 1, fnDecimalTrig<OraNumber::Trig::Tan>, true},
    {"ASIN", 1, fnDecimalTrig<OraNumber::Trig::Asin>, true},
    {"ACOS", 1, fnDecimalTrig<OraNumber::Trig::Acos>, true},
    {"ATAN", 1, fnDecimalTrig<OraNumber::Trig::Atan>, true},
    {"ATAN2", 2, fnDecimalAtan2, true},
    {"SINH", 1, fnDecimalTrig<OraNumber::Trig::Sinh>, true},
    {"COSH", 1, fnDecimalTrig<OraNumber::Trig::Cosh>, true},
    {"TANH", 1, fnDecimalTrig<OraNumber::Trig::Tanh>, true},
    {"MONTHS_BETWEEN", 2, fnDecimalMonthsBetween, true},
    {"TO_NUMBER", 2, fnDecimalToNumberMask, true},
    {"TO_NUMBER", 3, fnDecimalToNumberNls, true},
};

struct DecimalAggregateFunction {
    const char* name;
    void (*step)(sqlite3_context*, int, sqlite3_value**);
    void (*final)(sqlite3_context*);
    void (*value)(sqlite3_context*);
    void (*inverse)(sqlite3_context*, int, sqlite3_value**);
};

// In place of SQLite's own SUM and AVG on a connection with decimal arithmetic.
const DecimalAggregateFunction kDecimalAggregates[] = {
    {"SUM", fnDecimalSumStep, fnDecimalSumFinal, fnDecimalSumValue, fnDecimalSumInverse},
    {"AVG", fnDecimalAvgStep, fnDecimalAvgFinal, fnDecimalAvgValue, fnDecimalAvgInverse},
    // Oracle's, which SQLite lacks.
    {"VARIANCE", fnMomentsStep<Statistic::Variance>, fnStatisticFinal<Statistic::Variance>,
     fnStatisticValue<Statistic::Variance>, fnMomentsInverse<Statistic::Variance>},
    {"VAR_POP", fnMomentsStep<Statistic::VarPop>, fnStatisticFinal<Statistic::VarPop>,
     fnStatisticValue<Statistic::VarPop>, fnMomentsInverse<Statistic::VarPop>},
    {"VAR_SAMP", fnMomentsStep<Statistic::VarSamp>, fnStatisticFinal<Statistic::VarSamp>,
     fnStatisticValue<Statistic::VarSamp>, fnMomentsInverse<Statistic::VarSamp>},
    {"STDDEV", fnMomentsStep<Statistic::Stddev>, fnStatisticFinal<Statistic::Stddev>,
     fnStatisticValue<Statistic::Stddev>, fnMomentsInverse<Statistic::Stddev>},
    {"STDDEV_POP", fnMomentsStep<Statistic::StddevPop>, fnStatisticFinal<Statistic::StddevPop>,
     fnStatisticValue<Statistic::StddevPop>, fnMomentsInverse<Statistic::StddevPop>},
    {"STDDEV_SAMP", fnMomentsStep<Statistic::StddevSamp>, fnStatisticFinal<Statistic::StddevSamp>,
     fnStatisticValue<Statistic::StddevSamp>, fnMomentsInverse<Statistic::StddevSamp>},
    {"MEDIAN", fnMedianStep, fnMedianFinal, fnMedianValue, fnMedianInverse},
    // Oracle's COUNT, SUM and AVG (DISTINCT x) OVER (...), as the translation writes them.
    {"TV_COUNT_DISTINCT", fnDistinctStep<DistinctAggregate::Count>,
     fnDistinctFinal<DistinctAggregate::Count>, fnDistinctValue<DistinctAggregate::Count>,
     fnDistinctInverse<DistinctAggregate::Count>},
    {"TV_SUM_DISTINCT", fnDistinctStep<DistinctAggregate::Sum>,
     fnDistinctFinal<DistinctAggregate::Sum>, fnDistinctValue<DistinctAggregate::Sum>,
     fnDistinctInverse<DistinctAggregate::Sum>},
    {"TV_AVG_DISTINCT", fnDistinctStep<DistinctAggregate::Avg>,
     fnDistinctFinal<DistinctAggregate::Avg>, fnDistinctValue<DistinctAggregate::Avg>,
     fnDistinctInverse<DistinctAggregate::Avg>},
};

// The aggregates the translation writes over a sub-query's rows: of a scalar sub-query
// (TV_ONE_ROW, typed queries only) and of a quantified comparison (TV_ALL, TV_ANY).
struct RowsAggregate {
    const char* name;
    void (*step)(sqlite3_context*, int, sqlite3_value**);
    void (*final)(sqlite3_context*);
};
const RowsAggregate kQuantifiedAggregates[] = {
    {"TV_ALL", fnAllStep, fnAllFinal},
    {"TV_ANY", fnAnyStep, fnAnyFinal},
    {"TV_EXTREMES", fnExtremesStep, fnExtremesFinal},
};
const RowsAggregate kOneRow = {"TV_ONE_ROW", fnOneRowStep, fnOneRowFinal};

void registerRowsAggregate(sqlite3* db, const RowsAggregate& f) {
    sqlite3_create_function_v2(db, f.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, nullptr, f.step, f.final, nullptr);
}

// The program's sums, exact (oracle_fn_aggregates.cpp): SUM in place of SQLite's, and
// ROUND(SUM(x), n) as the translation writes it.
constexpr const char* kProgramSum = "SUM";
constexpr const char* kRoundedSum = "TV_ROUND_SUM";

// LISTAGG as the translation writes it.
constexpr const char* kListagg = "TV_LISTAGG";
// Oracle's NTH_VALUE(x, n) [FROM FIRST|LAST] [RESPECT|IGNORE NULLS], as the translation writes
// it: NTH_VALUE(x, n, fromLast, ignoreNulls), beside SQLite's own of two arguments.
constexpr const char* kNthValue = "NTH_VALUE";

const std::pair<const char*, KeepAggregate> kKeepAggregates[] = {
    {"TV_KEEP_MIN", KeepAggregate::Min},     {"TV_KEEP_MAX", KeepAggregate::Max},
    {"TV_KEEP_SUM", KeepAggregate::Sum},     {"TV_KEEP_AVG", KeepAggregate::Avg},
    {"TV_KEEP_COUNT", KeepAggregate::Count},
};

// Every function runs through here: no exception may pass through SQLite's own frames. Memory
// running out is SQLite's out-of-memory error; anything else fails the call with its text.
template <typename Call>
void guarded(sqlite3_context* ctx, Call call) {
    try {
        call();
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void callOracleFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        static_cast<const OracleFunction*>(sqlite3_user_data(ctx))->fn(ctx, argc, argv);
    });
}

// A conversion with DEFAULT d ON CONVERSION ERROR, d its last argument: the conversion of the
// first, or where that does not convert, of d in its place (an error where d does not either).
// The other arguments keep their places, so a mask read once per statement stays the mask's.
void callWithDefault(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const auto* f = static_cast<const OracleFunction*>(sqlite3_user_data(ctx));
        {
            ConversionTrap trap;
            f->fn(ctx, argc - 1, argv);
            if (!trap.failed()) return;
        }
        std::vector<sqlite3_value*> args(argv, argv + argc - 1);
        args[0] = argv[argc - 1];
        f->fn(ctx, argc - 1, args.data());
    });
}

// The conversions that take DEFAULT ... ON CONVERSION ERROR, of each arity, as the connection
// with decimal arithmetic has them: its own where it has one, else the connection's.
std::vector<const OracleFunction*> conversionsWithDefault() {
    std::vector<const OracleFunction*> out;
    for (const char* name : kConversionsWithDefault) {
        for (const OracleFunction& f : kDecimalFunctions)
            if (qstrcmp(f.name, name) == 0) out.push_back(&f);
        for (const OracleFunction& f : kOracleFunctions) {
            if (qstrcmp(f.name, name) != 0) continue;
            bool replaced = false;
            for (const OracleFunction& d : kDecimalFunctions)
                replaced = replaced || (qstrcmp(d.name, name) == 0 && d.args == f.args);
            if (!replaced) out.push_back(&f);
        }
    }
    return out;
}

QByteArray withDefaultName(const OracleFunction& f) {
    return QByteArray(kConversionDefaultPrefix) + f.name;
}

template <size_t N>
void registerFunctions(sqlite3* db, const OracleFunction (&functions)[N]) {
    for (const OracleFunction& f : functions) {
        // A schema's views and triggers (a back office's too) may call only what has no side
        // effects: the functions that write or read state run from the program's statements.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS
                                                         : SQLITE_DIRECTONLY);
        sqlite3_create_function_v2(db, f.name, f.args, flags, const_cast<OracleFunction*>(&f),
                                   callOracleFunction, nullptr, nullptr, nullptr);
    }
}

void registerKeepAggregates(sqlite3* db) {
    for (const auto& [name, kind] : kKeepAggregates)
        sqlite3_create_function_v2(db, name, -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   reinterpret_cast<void*>(std::intptr_t(kind)), nullptr,
                                   keepStepCall, keepFinalCall, nullptr);
}

// The operator whom USER and UID name on a connection (setOracleUser); none until one is set.
struct OracleUser {
    QString name;
    qint64 number = 0;
};

void fnUser(sqlite3_context* ctx, int, sqlite3_value**) {
    if (const auto* user = static_cast<const OracleUser*>(sqlite3_user_data(ctx)))
        resultText(ctx, user->name);
    else
        resultError(ctx, QStringLiteral("USER: no operator has logged in"));
}

void fnUid(sqlite3_context* ctx, int, sqlite3_value**) {
    if (const auto* user = static_cast<const OracleUser*>(sqlite3_user_data(ctx)))
        sqlite3_result_int64(ctx, user->number);
    else
        resultError(ctx, QStringLiteral("UID: no operator has logged in"));
}

constexpr const char* kUser = "TV_USER";
constexpr const char* kUid = "TV_UID";

void registerUser(sqlite3* db, const OracleUser* user) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    auto release = [](void* p) { delete static_cast<OracleUser*>(p); };
    sqlite3_create_function_v2(db, kUser, 0, flags, const_cast<OracleUser*>(user), fnUser,
                               nullptr, nullptr, user ? +release : nullptr);
    sqlite3_create_function_v2(db, kUid, 0, flags,
                               user ? new OracleUser(*user) : nullptr, fnUid, nullptr, nullptr,
                               user ? +release : nullptr);
}

}  // namespace

void setOracleUser(sqlite3* db, const QString& name, qint64 number) {
    registerUser(db, new OracleUser{name, number});
}

void registerOracleFunctions(sqlite3* db) {
    registerFunctions(db, kOracleFunctions);
    registerKeepAggregates(db);
    for (const RowsAggregate& f : kQuantifiedAggregates) registerRowsAggregate(db, f);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_window_function(db, kProgramSum, 1, flags, nullptr, fnProgramSumStep,
                                   fnProgramSumFinal, fnProgramSumValue, fnProgramSumInverse,
                                   nullptr);
    for (int args : {2, 3})
        sqlite3_create_function_v2(db, kRoundedSum, args, flags, nullptr, nullptr, fnRoundedSumStep,
                                   fnRoundedSumFinal, nullptr);
}

void registerDecimalFunctions(sqlite3* db) {
    registerFunctions(db, kDecimalFunctions);
    registerRowsAggregate(db, kOneRow);
    for (const DecimalAggregateFunction& f : kDecimalAggregates)
        sqlite3_create_window_function(db, f.name, 1,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, f.step, f.final, f.value, f.inverse, nullptr);
    sqlite3_create_window_function(db, kListagg, -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   fnListaggStep, fnListaggFinal, fnListaggValue,
                                   fnListaggInverse, nullptr);
    registerUser(db, nullptr);
    sqlite3_create_window_function(db, kNthValue, 4,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   fnNthValueStep, fnNthValueFinal, fnNthValueValue,
                                   fnNthValueInverse, nullptr);
    for (const OracleFunction* f : conversionsWithDefault())
        sqlite3_create_function_v2(db, withDefaultName(*f).constData(), f->args + 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   const_cast<OracleFunction*>(f), callWithDefault, nullptr,
                                   nullptr, nullptr);
}

QStringList oracleFunctionNames() {
    QStringList names;
    for (const OracleFunction& f : kOracleFunctions)
        if (!names.contains(QLatin1String(f.name))) names << QLatin1String(f.name);
    for (const OracleFunction& f : kDecimalFunctions)
        if (!names.contains(QLatin1String(f.name))) names << QLatin1String(f.name);
    for (const DecimalAggregateFunction& f : kDecimalAggregates)
        if (!names.contains(QLatin1String(f.name))) names << QLatin1String(f.name);
    for (const auto& keep : kKeepAggregates) names << QLatin1String(keep.first);
    for (const RowsAggregate& f : kQuantifiedAggregates) names << QLatin1String(f.name);
    names << QLatin1String(kOneRow.name);
    names << QLatin1String(kRoundedSum) << QLatin1String(kListagg) << QLatin1String(kUser)
          << QLatin1String(kUid) << QLatin1String(kNthValue);
    for (const OracleFunction* f : conversionsWithDefault())
        if (const QString name = QString::fromLatin1(withDefaultName(*f)); !names.contains(name))
            names << name;
    return names;
}

}  // namespace tv
