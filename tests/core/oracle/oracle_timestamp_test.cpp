#include "typed_answers.h"

namespace tv {
namespace {

// A TIMESTAMP minus a TIMESTAMP or a DATE is an INTERVAL DAY TO SECOND, shown as Oracle shows
// one; DATE minus DATE stays the days. Intervals add, subtract, scale and move a datetime.
TEST(OracleTimestamps, DifferencesAreIntervalsDayToSecond) {
    testing::TypedAnswers t({"CREATE TABLE T (D DATE)", "INSERT INTO T VALUES ('2024-01-01')"});
    t.check({
        {"SELECT TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP '2024-01-01 08:30:00' FROM dual",
         "+01 01:30:00.000000"},
        {"SELECT TIMESTAMP '2024-01-01 08:30:00' - TIMESTAMP '2024-01-02 10:00:00.25' FROM dual",
         "-01 01:30:00.250000"},
        {"SELECT TIMESTAMP '2024-01-02 00:00:00' - D, D - TIMESTAMP '2024-01-02 12:00:00' FROM T",
         "+01 00:00:00.000000|-01 12:00:00.000000"},
        {"SELECT DATE '2024-01-02' - D FROM T", "1"},
        {"SELECT TIMESTAMP '2025-03-01 00:00:00' - TIMESTAMP '2024-01-01 00:00:00' FROM dual",
         "+425 00:00:00.000000"},
        {"SELECT (TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP '2024-01-01 08:30:00') * 2, "
         "(TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP '2024-01-01 08:30:00') / 3 FROM dual",
         "+02 03:00:00.000000|+00 08:30:00.000000"},
        {"SELECT INTERVAL '1' DAY + INTERVAL '90' MINUTE, INTERVAL '1' HOUR - INTERVAL '2' HOUR "
         "FROM dual",
         "+01 01:30:00.000000|-00 01:00:00.000000"},
        {"SELECT TIMESTAMP '2024-01-01 23:59:59.5' + INTERVAL '0.75' SECOND FROM dual",
         "2024-01-02 00:00:00.250000000"},
        {"SELECT D + INTERVAL '36' HOUR, TIMESTAMP '2024-01-02 10:00:00' + 1 FROM T",
         "2024-01-02 12:00:00|2024-01-03 10:00:00"},
        {"SELECT B - A, EXTRACT(HOUR FROM B - A) FROM (SELECT TIMESTAMP '2024-01-01 08:30:00' A, "
         "TIMESTAMP '2024-01-02 10:00:00.5' B FROM dual)",
         "+01 01:30:00.500000|1"},
        {"SELECT INTERVAL '1' DAY + 1 FROM dual", "error: ORA-30081"},
        {"SELECT INTERVAL '1' DAY - D FROM T", "error: ORA-30081"},
    });
}

// EXTRACT takes an interval's fields, with its sign and its fraction of a second; a
// TIMESTAMP's seconds carry their fraction.
TEST(OracleTimestamps, ExtractFromIntervalsAndTimestamps) {
    testing::TypedAnswers t;
    t.check({
        {"SELECT EXTRACT(DAY FROM TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP '2024-01-01 "
         "08:30:00'), EXTRACT(HOUR FROM TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP "
         "'2024-01-01 08:30:00'), EXTRACT(MINUTE FROM TIMESTAMP '2024-01-02 10:00:00' - "
         "TIMESTAMP '2024-01-01 08:30:00') FROM dual",
         "1|1|30"},
        {"SELECT EXTRACT(HOUR FROM INTERVAL '-1 02:03:04.5' DAY TO SECOND), "
         "EXTRACT(SECOND FROM INTERVAL '-1 02:03:04.5' DAY TO SECOND) FROM dual",
         "-2|-4.5"},
        {"SELECT EXTRACT(SECOND FROM TIMESTAMP '2024-01-02 03:04:05.678') FROM dual", "5.678"},
        {"SELECT EXTRACT(YEAR FROM INTERVAL '1' DAY) FROM dual", "error: ORA-30076"},
    });
}

// Intervals compare with intervals (negative ones and more than 99 days too), never with a
// number; a TIMESTAMP compares with a DATE as the instant it is.
TEST(OracleTimestamps, ComparisonsOfIntervalsAndTimestamps) {
    testing::TypedAnswers t({"CREATE TABLE T (ID NUMBER, D DATE)",
                             "INSERT INTO T VALUES (1, '2024-01-01'), (2, '2024-01-01 10:00:00'), "
                             "(3, '2024-01-02')"});
    t.check({
        {"SELECT COUNT(*) FROM dual WHERE TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP "
         "'2024-01-01 08:30:00' > INTERVAL '1' DAY",
         "1"},
        {"SELECT COUNT(*) FROM dual WHERE INTERVAL '-2' DAY < INTERVAL '-1' DAY AND "
         "INTERVAL '100' DAY(3) > INTERVAL '99' DAY AND INTERVAL '24' HOUR = INTERVAL '1' DAY",
         "1"},
        {"SELECT ID FROM T WHERE D = TIMESTAMP '2024-01-01 00:00:00' OR "
         "D >= TIMESTAMP '2024-01-01 23:59:59.999' ORDER BY ID",
         "1;3"},
        {"SELECT ID FROM T WHERE TIMESTAMP '2024-01-01 10:00:00.000' = D", "2"},
        {"SELECT COUNT(*) FROM dual WHERE INTERVAL '-1' DAY BETWEEN INTERVAL '-2' DAY AND "
         "INTERVAL '100' DAY(3)",
         "1"},
        {"SELECT COUNT(*) FROM dual WHERE TIMESTAMP '2024-01-01 10:00:00.5' > "
         "CAST(TIMESTAMP '2024-01-01 10:00:00.4' AS TIMESTAMP)",
         "1"},
        {"SELECT COUNT(*) FROM dual WHERE INTERVAL '1' DAY > 0",
         "error: ORA-00932: inconsistent datatypes: expected INTERVAL DAY TO SECOND got NUMBER"},
    });
}

// A DATE meets a TIMESTAMP as an instant in every comparison, as in = and <: BETWEEN, IN and
// their NOT, a simple CASE, DECODE, NULLIF, GREATEST and LEAST (whose first argument's type the
// others take).
TEST(OracleTimestamps, EveryComparisonMeetsADateAsAnInstant) {
    testing::TypedAnswers t({
        "CREATE TABLE O6_TRD (ID NUMBER, SIDE CHAR(1), DESK CHAR(3), TDATE DATE, SETTLE DATE)",
        "INSERT INTO O6_TRD VALUES (1, 'S', 'FX1', '2025-03-04 09:00:00', '2025-03-05'), "
        "(2, 'S', 'FX1', '2025-03-04 09:00:00', '2025-03-05'), "
        "(3, 'B', 'FX2', '2025-03-03', '2025-03-06')",
    });
    t.check({
        {"SELECT COUNT(*) FROM O6_TRD WHERE SETTLE BETWEEN TIMESTAMP '2025-03-05 00:00:00' AND "
         "TIMESTAMP '2025-03-05 23:59:59'",
         "2"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE SETTLE NOT BETWEEN TIMESTAMP '2025-03-05 00:00:00' "
         "AND TIMESTAMP '2025-03-05 23:59:59'",
         "1"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE TDATE BETWEEN '03-MAR-2025' AND "
         "TIMESTAMP '2025-03-04 09:00:00'",
         "3"},
        {"SELECT COUNT(*) FROM dual WHERE DATE '2024-03-05' BETWEEN "
         "TIMESTAMP '2024-03-05 00:00:00' AND TIMESTAMP '2024-03-05 00:00:00.5'",
         "1"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE TDATE IN (TIMESTAMP '2025-03-04 09:00:00')", "2"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE TDATE NOT IN (TIMESTAMP '2025-03-04 09:00:00', "
         "'01-JAN-2025')",
         "1"},
        {"SELECT COUNT(*) FROM dual WHERE TIMESTAMP '2024-03-05 00:00:00' IN (DATE '2024-03-05')",
         "1"},
        {"SELECT CASE TDATE WHEN TIMESTAMP '2025-03-04 09:00:00' THEN 'Y' ELSE 'N' END, "
         "CASE TIMESTAMP '2025-03-05 00:00:00' WHEN TDATE THEN 1 WHEN SETTLE THEN 2 END "
         "FROM O6_TRD WHERE ID = 1",
         "Y|2"},
        {"SELECT DECODE(TDATE, TIMESTAMP '2025-03-04 09:00:00', 'Y', 'N'), "
         "DECODE(TIMESTAMP '2025-03-05 00:00:00', TDATE, 1, SETTLE, 2) FROM O6_TRD WHERE ID = 1",
         "Y|2"},
        {"SELECT COUNT(NULLIF(TDATE, TIMESTAMP '2025-03-04 09:00:00')) FROM O6_TRD", "1"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE GREATEST(TDATE, TIMESTAMP '2025-03-04 09:00:00') = "
         "TDATE",
         "2"},
        {"SELECT COUNT(*) FROM O6_TRD WHERE LEAST(TIMESTAMP '2025-03-04 09:00:00', SETTLE) = "
         "TIMESTAMP '2025-03-04 09:00:00'",
         "3"},
        {"SELECT GREATEST(DATE '2025-03-04', TIMESTAMP '2025-03-04 00:00:00'), "
         "LEAST(TIMESTAMP '2025-03-04 09:00:00.5', DATE '2025-03-05') FROM dual",
         "2025-03-04|2025-03-04 09:00:00.500000000"},
    });
}

// Fractions of a second: literals, TO_TIMESTAMP, CAST, TO_CHAR's FF, and the order they make.
TEST(OracleTimestamps, FractionsOfASecond) {
    testing::TypedAnswers t;
    t.check({
        {"SELECT TIMESTAMP '2024-01-02 03:04:05.678', TIMESTAMP '2024-01-02 00:00:00' FROM dual",
         "2024-01-02 03:04:05.678000000|2024-01-02 00:00:00.000000000"},
        {"SELECT TO_CHAR(TIMESTAMP '2024-01-02 03:04:05.678', 'HH24:MI:SS.FF3'), "
         "TO_CHAR(TIMESTAMP '2024-01-02 03:04:05.678', 'SSXFF'), "
         "TO_CHAR(TIMESTAMP '2024-01-02 03:04:05.678', 'FF1 FMFF') FROM dual",
         "03:04:05.678|05.678000000|6 678"},
        {"SELECT CAST(TIMESTAMP '2024-01-02 03:04:05.6789' AS TIMESTAMP), "
         "CAST(TIMESTAMP '2024-01-02 23:59:59.96' AS TIMESTAMP(1)), "
         "CAST('2024-01-02' AS TIMESTAMP) FROM dual",
         "2024-01-02 03:04:05.678900|2024-01-03 00:00:00.0|2024-01-02 00:00:00.000000"},
        {"SELECT CAST(TIMESTAMP '2024-01-02 03:04:05.6789' AS DATE) FROM dual",
         "2024-01-02 03:04:05"},
        {"SELECT TO_TIMESTAMP('2024-01-02 03:04:05.12', 'YYYY-MM-DD HH24:MI:SS.FF'), "
         "TO_TIMESTAMP('02-JAN-2024 03.04.05.5 PM') FROM dual",
         "2024-01-02 03:04:05.120000000|2024-01-02 15:04:05.500000000"},
        {"SELECT TO_CHAR(DATE '2024-01-02', 'SS.FF') FROM dual", "error: ORA-01821"},
        {"SELECT TO_DATE('2024-01-02 03:04:05.1', 'YYYY-MM-DD HH24:MI:SS.FF') FROM dual",
         "error: ORA-01821"},
        {"SELECT X FROM (SELECT TIMESTAMP '2024-01-02 03:04:05.5' X FROM dual UNION ALL "
         "SELECT TIMESTAMP '2024-01-02 03:04:05.25' FROM dual UNION ALL "
         "SELECT TIMESTAMP '2024-01-02 03:04:05' FROM dual) ORDER BY X DESC",
         "2024-01-02 03:04:05.500000000;2024-01-02 03:04:05.250000000;"
         "2024-01-02 03:04:05.000000000"},
        {"SELECT TIMESTAMP '2024-01-02 03:04:05.1234567891' FROM dual",
         "error: TIMESTAMP '2024-01-02 03:04:05.1234567891' is not a date"},
    });
}

}  // namespace
}  // namespace tv
