#pragma once

// Oracle's dialect on SQLite, in one place. Statement text is translated here (translateOracle);
// Oracle's functions are registered on the connection (oracle_functions.h). Everything else in
// the system writes SQL as the system always did (tables, columns, schema names), with values
// bound as parameters.
//
// What is translated, and which file holds it. Start at oracle_dialect.cpp: translateOracle runs
// the stages below in order; the head of each file says what its stage takes and gives.
//   oracle_statement.{h,cpp}     the statement's tokens (comments dropped, quoted literals kept
//                                as written), the tree of its groups, the tables it names; the
//                                work of one translation, its check and its nesting limit
//   oracle_gate.cpp              a typed query read by Oracle's grammar: what Oracle does not
//                                take (the engine's functions, operators, clauses, characters,
//                                type names) refused with Oracle's error before any rewrite
//   oracle_rewrite_shapes.cpp    shapes of Oracle's grammar the engine reads otherwise: a
//                                parenthesised branch of a compound, GROUP BY (), a long flat
//                                chain of AND or OR (gathered, just before the expressions)
//   oracle_rewrite_headings.cpp  a typed query's unnamed expressions headed as typed (1+2)
//   oracle_rewrite_windows.cpp   a typed query's ranking functions without ORDER BY, NTH_VALUE,
//                                DISTINCT in an analytic aggregate; a RANGE frame over a date
//   oracle_rewrite_grouping.cpp  ROLLUP, CUBE, GROUPING SETS, GROUPING; nested aggregates;
//                                LISTAGG, RATIO_TO_REPORT, CUME_DIST, PERCENT_RANK; ROWNUM
//                                inside an aggregate
//   oracle_rewrite_calls.cpp     TRIM([LEADING|TRAILING|BOTH] [c] FROM s), CAST(x AS type),
//                                DEFAULT d ON CONVERSION ERROR in CAST, TO_NUMBER, TO_DATE and
//                                TO_TIMESTAMP; ROUND(SUM(x), n) of the program's statements
//   oracle_rewrite_datetime.cpp  DATE and TIMESTAMP literals, INTERVAL, EXTRACT(f FROM d)
//   oracle_rewrite_order.cpp     Oracle's NULLS places in every ORDER BY, KEEP (DENSE_RANK ...)
//   oracle_rewrite_rownum.cpp    ROWNUM, in the WHERE, the select list or the ORDER BY
//   oracle_expr_rewriter.h       the expressions, typed and rewritten by one class, in four files:
//     oracle_checks.cpp          Oracle's checks of a typed query (ORA-00979, -00937, -00904, ...)
//     oracle_expressions.cpp     the statement written out again, select lists and ORDER BY; a
//                                typed query's uncorrelated sub-queries as WITH queries at its
//                                head
//     oracle_types.{h,cpp}       the type of every expression, the conversions at comparisons
//     oracle_operators.cpp       / + - * ||, '' as NULL, signs, long number literals, CASE
//     oracle_coerce.cpp          DECODE and NVL2 as the engine's CASE (only the result returned
//                                is evaluated); Oracle's conversions at DECODE, NVL2, COALESCE,
//                                NULLIF, a simple CASE, a date beside a number (ORA-00932)
//   oracle_rewrite_names.cpp     NEXTVAL, SYSDATE, MINUS, table@LINK (or the working table
//                                that stands for it); the linked tables a statement names
//   oracle_rewrite_ddl.cpp       TRUNCATE, ALTER TABLE, CREATE INDEX/TABLE/VIEW, DROP TABLE,
//                                CREATE/DROP PACKAGE
//   oracle_dialect.cpp           translateOracle; the dictionary views
// Every stage writes each operand once and reads each node a bounded number of times, so a
// translation's work and text grow with the statement typed, never with its depth.
// Not translated: "dual" is a real one-row table; a scalar sub-query of two rows gives the first
// (an error under Arithmetic::Decimal); NUMBER(p,s) and VARCHAR2(n) are not enforced. The other
// rules of the porting notes stay with the statements.
//
// Registered functions (Oracle semantics), registerOracleFunctions and registerDecimalFunctions
// (oracle_functions.h), by family, each file saying what its functions do:
//   oracle_functions.cpp        the tables that register them all; oracleFunctionNames(); a
//                               conversion with DEFAULT ... ON CONVERSION ERROR (TV_DEFAULT_)
//   oracle_fn_args.{h,cpp}      how every argument is read and every result given
//   oracle_fn_general.cpp       NVL, NVL2, DECODE, GREATEST, LEAST, TV_NEXTVAL, TV_REQUIRE,
//                               TV_PATH_PART (SYS_CONNECT_BY_PATH's ORA-30004)
//   oracle_fn_coerce.cpp        TV_DECODE_KEY, TV_DECODE_RESULT, TV_NVL2_RESULT (the values of
//                               typed queries' DECODE and NVL2), TV_PAD
//   oracle_fn_arithmetic.cpp    TV_PLUS, TV_MINUS, TV_TIMES, TV_DIV, TV_CMP
//   oracle_fn_chain.cpp         TV_STEPS, TV_CHAIN: a long chain of + - * / left to right
//   oracle_fn_numbers.cpp       CEIL, FLOOR, MOD, POWER, SQRT, EXP, LN, LOG, ROUND, TRUNC, ...
//   oracle_fn_texts.cpp         TV_CONCAT, CONCAT, SUBSTR, INSTR, REPLACE, LPAD, TRIM, ...
//   oracle_fn_dates.cpp         TO_DATE, ADD_MONTHS, LAST_DAY, ROUND/TRUNC of a date, ...
//   oracle_fn_conversions.cpp   TO_CHAR, TO_NUMBER, CAST, the NLS parameters
//   oracle_fn_number_masks.cpp  the number format models of TO_CHAR and TO_NUMBER
//   oracle_fn_aggregates.cpp    SUM and AVG in decimal, KEEP, VARIANCE, STDDEV (and _POP,
//                               _SAMP), MEDIAN, LISTAGG
//   oracle_fn_analytic.cpp      NTH_VALUE; COUNT, SUM and AVG of DISTINCT values, analytic
//   oracle_fn_regexp.cpp        REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_REPLACE,
//                               REGEXP_COUNT: Oracle's patterns translated for the matcher

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "oracle_functions.h"

namespace tv {

struct Translation {
    QStringList statements;  // to run in order; empty for a statement that is a no-op here
    QStringList links;       // database links the statements use
    QString error;           // set when the statement cannot be translated; names the form
};

// What the translation needs to know of the database.
struct Catalogue {
    // The schema that holds an unqualified table ("" when none does).
    std::function<QString(const QString& table)> schemaOf;
    // The column definitions of [schema.]table as declared ("A VARCHAR2(10), B NUMBER");
    // empty when no such table.
    std::function<QString(const QString& table)> columnDefinitions;
    // The declared types of [schema.]table's columns by upper-case name ("DATE", "NUMBER(12,2)");
    // empty when no such table. Optional.
    std::function<QHash<QString, QString>(const QString& table)> columnTypes;
    // The names of [schema.]table's columns in their order, each as the table declares it;
    // empty when no such table. Optional.
    std::function<QStringList(const QString& table)> columnNames;
    // The table that stands for the linked table LINK.TABLE (upper case) in the statement, as
    // "SCHEMA.TABLE": a working table its rows were read into (a typed query's far tables);
    // empty where the statement reads over the link itself. Optional.
    std::function<QString(const QString& linkedTable)> workingTable;
};

// How a statement's numbers are worked on.
enum class Arithmetic {
    // SQLite's: 64-bit integers and doubles. The program's own statements, whose figures are
    // rounded where they are kept (the porting notes); their sums are exact, and a money sum,
    // ROUND(SUM(x), n), is kept at n places exactly or refused (oracle_functions.h).
    Binary,
    // Oracle's NUMBER, for the operator's typed queries, on a connection with
    // registerDecimalFunctions (Database::useDecimalArithmetic): + - * / -> TV_PLUS, TV_MINUS,
    // TV_TIMES, TV_DIV, all exact in decimal (0.1 + 0.2 is 0.3), and every expression typed so
    // that each comparison, ORDER BY, aggregate and CAST takes Oracle's rule for its types, and
    // Oracle's errors are raised where Oracle raises them: the rules stand in the files that
    // apply them (oracle_operators.cpp, oracle_types.cpp, oracle_expressions.cpp,
    // oracle_checks.cpp, oracle_rewrite_calls.cpp; the functions' in oracle_fn_*.cpp). GROUP BY
    // and DISTINCT need no translation: a decimal has one form (a whole number, a double of at
    // most 15 digits, or its text), so equal decimals are equal values and different ones differ;
    // so has a DATE, its column read in its stored form whatever text holds it (oracle_types.cpp).
    Decimal,
};

Translation translateOracle(const QString& sql, const Catalogue& catalogue,
                            Arithmetic arithmetic = Arithmetic::Binary);

// The types of a view's columns as its query gives them, from the view's CREATE VIEW statement
// as the engine keeps it: one per column, in order, each as a table would declare it ("CHAR(3)"
// for a text literal, "VARCHAR2", "NUMBER", "DATE"), "" where not known; empty where the columns
// are not counted (a * among them) or the statement is not read.
QStringList viewColumnTypes(const QString& createView, const Catalogue& catalogue);

// The deepest nesting a statement may have. SQLite refuses an expression deeper than 1000
// levels (and its parser far less), so nothing it would run is refused here.
inline constexpr int kTranslationNestingLimit = 1000;

// While one stands on a thread, the translation of the statement text `sql` there asks
// `check(arg)` now and then (every thousand or so units of its work: characters read, tokens and
// nodes looked at, by every stage), as SQLite asks a progress handler between the steps of a
// statement: a non-zero answer ends the translation with an error. For a
// caller whose statement is translated on its way through another layer (Database::query).
// Statements of other texts translated meanwhile, and any translation run from inside the check
// (by the operator's events it lets in), are not asked about.
class TranslationCheck {
  public:
    TranslationCheck(const QString& sql, int (*check)(void*), void* arg);
    ~TranslationCheck();
    TranslationCheck(const TranslationCheck&) = delete;
    TranslationCheck& operator=(const TranslationCheck&) = delete;

    struct Standing;

  private:
    std::unique_ptr<Standing> standing_;
};

// The tables of database links that `sql` names ([schema.]table@LINK, outside quoted literals
// and comments), each once, as "LINK.TABLE" upper-cased, in the order named. Empty where the
// text cannot be read (translateOracle then says why). Its reading is asked of a
// TranslationCheck standing for `sql`, as a translation's is.
QStringList linkedTables(const QString& sql);

// Statements that create the dictionary views over the attached SYSTEM and SYSADM schemas.
QStringList dictionaryViewStatements();

// Internal tables of the layer (sequences, packages), kept out of the dictionary's table list.
inline constexpr const char* kSequenceTable = "TV_SEQUENCE";
inline constexpr const char* kPackageTable = "TV_PACKAGE";
// SYSTEM changes recorded with SYSADM's, waiting to run (Database::changeSystemAfterCommit).
inline constexpr const char* kSystemRedoTable = "TV_SYSTEM_REDO";

}  // namespace tv
