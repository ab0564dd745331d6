#pragma once

// Oracle's functions on a SQLite connection; each family's file says what its functions do
// (oracle_dialect.h lists them).

#include <QString>
#include <QStringList>

struct sqlite3;

namespace tv {

// Oracle's functions on `db`, and the program's exact sums. SUM in place of SQLite's: every value
// added exactly (a double as the figure written in it, OraNumber::fromDoubleDigits), the sum
// given as a whole number of 64 bits or the double that is it, and never SQLite's "integer
// overflow": a sum that neither holds is refused where the values were whole numbers, and is the
// nearest double where a double was among them (binary noise past a figure's digits cannot be
// taken back). TV_ROUND_SUM(x, n, 'SUM(x)'), ROUND(SUM(x), n) as the translation writes it: the
// exact sum at n places as a number column keeps it (OraNumber::keptExactly), or refused with
// "SUM(x) comes to N, which cannot be kept exactly here", for the caller to name its column.
// And the program's product of figures, TV_TIMES(a, b): made exactly from the figures written in
// its factors, as the sums read them, and given as a number column keeps it (else its nearest
// double), so that a product summed adds no binary noise of its own (5000 * 103.695 is 518475,
// where the engine's * makes 518474.99999999994).
void registerOracleFunctions(sqlite3* db);
// The words that end the refusal of a sum SUM or TV_ROUND_SUM cannot keep, after "SUM(x) comes
// to N": a caller knows the refusal by them.
inline constexpr const char* kSumNotKept = ", which cannot be kept exactly here";

// Oracle's NUMBER on `db`, after registerOracleFunctions, for statements translated with
// Arithmetic::Decimal (oracle_dialect.h): TV_PLUS, TV_MINUS, TV_DIV, FLOOR, CEIL, ABS, SIGN, MOD,
// ROUND, TRUNC, POWER, SQRT, EXP, LN, LOG(base, n) and TO_NUMBER (of a text, and under a mask)
// worked in decimal (oracle_number.h) in place of on doubles, and TV_TIMES(a, b), a * b, and
// TV_CMP(a, b), -1, 0 or 1 as a is below, at or above b. A number is read as a decimal: a double
// at its 15 significant digits, a text digit for digit; a result is a 64-bit whole number, a
// double when it has at most 15 significant digits, or else its text with every digit (the 39
// or 40 a number keeps, rounded halves away from zero past them: 1/3 is forty threes). A result
// past Oracle's range is an error.
// And, for Oracle's DEFAULT d ON CONVERSION ERROR, TV_DEFAULT_ before the name of each
// conversion that takes it (kConversionsWithDefault), with the default after its arguments:
// TV_DEFAULT_TO_NUMBER(x, mask, d) is TO_NUMBER(x, mask), or, where x does not convert,
// TO_NUMBER(d, mask).
void registerDecimalFunctions(sqlite3* db);

inline constexpr const char* kConversionDefaultPrefix = "TV_DEFAULT_";
// The conversion a call with the default makes (TO_NUMBER for TV_DEFAULT_TO_NUMBER); any other
// name as it stands.
inline QString withoutConversionDefault(const QString& name) {
    return name.startsWith(QLatin1String(kConversionDefaultPrefix), Qt::CaseInsensitive)
               ? name.mid(qstrlen(kConversionDefaultPrefix))
               : name;
}
inline constexpr const char* kConversionsWithDefault[] = {
    "TO_NUMBER", "TO_DATE", "TO_TIMESTAMP", "TV_CAST_NUMBER", "TV_AS_DATE", "TV_TIMESTAMP"};

// The operator logged in, as USER (`name`) and UID (`number`) of a typed query on `db` give
// them (TV_USER(), TV_UID()); until it is set they refuse, naming what is missing.
void setOracleUser(sqlite3* db, const QString& name, qint64 number);

// The names of the functions registerOracleFunctions and registerDecimalFunctions register,
// upper-case, each once.
QStringList oracleFunctionNames();

// Work inside one call of the functions above that may take long (a text built or searched
// piece by piece) asks `check(arg)` now and then, as SQLite asks a progress handler between the
// steps of a statement: a non-zero answer ends the call, and so the statement, with
// SQLITE_INTERRUPT. One check per connection; a null `check` removes it.
void setLongCallCheck(sqlite3* db, int (*check)(void*), void* arg);

}  // namespace tv
