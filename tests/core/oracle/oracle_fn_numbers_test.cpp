#include <gtest/gtest.h>

#include "oracle_test_support.h"
#include "typed_answers.h"

namespace tv {
namespace {

// POWER, SQRT, EXP, LN and LOG under decimal arithmetic, to the digits a number keeps: a whole
// power exact, the others right to their last digit, where Oracle vouches for 36 (its printed
// EXP(4) is 54.59815003314423907811026120286087840308 and LN(95)
// 4.55387689160054083460978676511404117675: the same to 36 digits).
TEST_F(OracleFunctionsTest, DecimalFunctionsKeepEveryDigit) {
    db.useDecimalArithmetic();
    expectShown({
        {"POWER(3, 2)", "9"},
        {"POWER(2, 60)", "1152921504606846976"},
        {"POWER(2, 64)", "18446744073709551616"},
        {"POWER(-2, 63)", "-9223372036854775808"},
        {"POWER(1.1, 20)", "6.72749994932560009201"},
        {"POWER(2, -3)", ".125"},
        {"POWER(-0.5, -3)", "-8"},
        {"POWER(3, 100)", "515377520732011331036461129765621272702100000000"},
        {"POWER(4, 0.5)", "2"},
        {"POWER(2, 0.5)", "1.41421356237309504880168872420969807857"},
        {"POWER(0, 0) || ' ' || POWER(0, 5) || ' ' || POWER(7, 0)", "1 0 1"},
        {"POWER(10, -140)", "0"},
        // Exponents past 64 bits, or so large that the power leaves the range at once.
        {"POWER(-1, 1E19) || ' ' || POWER(-1, 1E19 + 1)", "1 -1"},
        {"POWER(0.5, 9223372036854775807) || ' ' || POWER(2, -1E19)", "0 0"},
        {"SQRT(26)", "5.09901951359278483002822410902278198956"},
        {"ROUND(SQRT(2), 20)", "1.4142135623730950488"},
        {"SQRT(16) || ' ' || SQRT(0.0625) || ' ' || SQRT(0)", "4 .25 0"},
        {"EXP(1)", "2.71828182845904523536028747135266249776"},
        {"ROUND(EXP(4), 34)", "54.5981500331442390781102612028608784"},
        {"EXP(0) || ' ' || EXP(-1000)", "1 0"},
        {"LN(2)", ".6931471805599453094172321214581765680755"},
        {"LN(10)", "2.3025850929940456840179914546843642076"},
        {"ROUND(LN(95), 35)", "4.55387689160054083460978676511404118"},
        {"LN(1)", "0"},
        {"LN(1.0000000001)", ".00000000009999999999500000000033333333330833333334"},
        {"LN(EXP(2))", "2"},
        {"LOG(10, 100) || ' ' || LOG(2, 1024) || ' ' || LOG(10, 0.001)", "2 10 -3"},
        {"LOG(10, 2)", ".3010299956639811952137388947244930267682"},
    });
    expectRefused({
        {"SQRT(-1)", "SQRT: argument '-1' is out of range"},
        {"LN(0)", "LN: argument '0' is out of range"},
        {"LN(-2.5)", "LN: argument '-2.5' is out of range"},
        {"LOG(1, 10)", "LOG: argument '1' is out of range"},
        {"LOG(10, -1)", "LOG: argument '-1' is out of range"},
        {"POWER(-8, 1/3)", "POWER: argument '.3333333333333333333333333333333333333333' is out"},
        {"POWER(0, -1)", "POWER: argument '-1' is out of range"},
        {"POWER(10, 126)", "POWER: numeric overflow"},
        {"POWER(2, 1E30)", "POWER: numeric overflow"},
        {"POWER(1.0000001, 9E18)", "POWER: numeric overflow"},
        {"POWER(-2, 1E19)", "POWER: numeric overflow"},
        {"EXP(300)", "EXP: numeric overflow"},
        {"SQRT('x')", "invalid number: 'x'"},
    });
    EXPECT_EQ(answer("SELECT SQRT(NULL) FROM dual"), "NULL");
}

// SIN, COS, TAN, ASIN, ACOS, ATAN, ATAN2, SINH, COSH and TANH of a NUMBER are NUMBERs, to the
// digits a number keeps (the engine's own are doubles of 15 or 17).
TEST_F(OracleFunctionsTest, TrigonometricFunctionsKeepEveryDigit) {
    db.useDecimalArithmetic();
    expectShown({
        {"SIN(1)", ".8414709848078965066525023216302989996226"},
        {"SIN(-1)", "-.8414709848078965066525023216302989996226"},
        {"COS(1)", ".5403023058681397174009366074429766037323"},
        {"TAN(1)", "1.55740772465490223050697480745836017309"},
        {"SIN(100)", "-.506365641109758793656557610459785432065"},
        {"SIN(1E39)", ".250845217610732251032397536516534611955"},
        {"COS(1E20)", ".7639704044417283004001468027378811228345"},
        {"SIN(0.000001)", ".0000009999999999998333333333333416666666666665"},
        {"SIN(0) || ' ' || COS(0) || ' ' || TAN(0)", "0 1 0"},
        {"ATAN(1) * 4", "3.1415926535897932384626433832795028842"},
        {"ATAN(2)", "1.10714871779409050301706546017853704007"},
        {"ASIN(0.5)", ".5235987755982988730771072305465838140329"},
        {"ACOS(0.5)", "1.04719755119659774615421446109316762807"},
        {"ASIN(-1)", "-1.5707963267948966192313216916397514421"},
        {"ACOS(-1)", "3.1415926535897932384626433832795028842"},
        {"ATAN2(1, -1)", "2.35619449019234492884698253745962716315"},
        {"ATAN2(-1, -2)", "-2.67794504458898712224838715181828848217"},
        {"ATAN2(0, 0) || ' ' || ATAN2(0, 5)", "0 0"},
        {"SINH(1)", "1.17520119364380145688238185059560081516"},
        {"COSH(1)", "1.5430806348152437784779056207570616826"},
        {"TANH(0.5)", ".4621171572600097585023184836436725487303"},
        {"TANH(-3)", "-.9950547536867304513318801852554884750978"},
        {"SINH(1E-30)", ".000000000000000000000000000001"},
        {"TANH(-200) || ' ' || SINH(0) || ' ' || COSH(0)", "-1 0 1"},
    });
    expectRefused({
        {"ASIN(2)", "ASIN: argument '2' is out of range"},
        {"ACOS(-1.5)", "ACOS: argument '-1.5' is out of range"},
        {"COSH(300)", "COSH: numeric overflow"},
        {"SIN(1E45)", "SIN: argument '1000000000000000000000000000000000000000000000' is out"},
    });
}

// Every function that gives a number gives NUMBER's digits, as + - * / do: MONTHS_BETWEEN's
// fraction of 31 days, CUME_DIST's and PERCENT_RANK's quotients, so that a product by the
// divisor is the whole number Oracle gives and not a double's 0.999999999999999.
TEST(OracleExactDigits, FunctionsGiveNumbersDigits) {
    testing::TypedAnswers t({
        "CREATE TABLE EX (EMPNO NUMBER, DEPT NUMBER)",
        "INSERT INTO EX VALUES (1, 10), (2, 10), (3, 10), (4, 20), (5, 20), (6, 20), (7, 20), "
        "(8, 30), (9, 30), (10, 30), (11, 30)",
    });
    t.check({
        {"SELECT TRUNC(MONTHS_BETWEEN(DATE '2024-02-15', DATE '2024-01-31') * 31) FROM dual", "15"},
        {"SELECT MONTHS_BETWEEN(DATE '2024-01-02', DATE '2024-01-01') FROM dual",
         ".0322580645161290322580645161290322580645"},
        {"SELECT COUNT(*) FROM dual WHERE MONTHS_BETWEEN(DATE '2024-01-02', DATE '2024-01-01') = "
         "1 / 31",
         "1"},
        {"SELECT MONTHS_BETWEEN(TO_DATE('2024-03-01 12:00', 'YYYY-MM-DD HH24:MI'), "
         "DATE '2024-01-31') FROM dual",
         "1.0483870967741935483870967741935483871"},
        {"SELECT MONTHS_BETWEEN(DATE '2024-01-31', DATE '2024-02-29') || ' ' || "
         "MONTHS_BETWEEN(DATE '2024-03-15', DATE '2024-01-15') FROM dual",
         "-1 2"},
        {"SELECT EMPNO, X FROM (SELECT EMPNO, TRUNC(CUME_DIST() OVER (ORDER BY EMPNO) * 11) X "
         "FROM EX) WHERE EMPNO BETWEEN 6 AND 10 ORDER BY EMPNO",
         "6|6;7|7;8|8;9|9;10|10"},
        {"SELECT PERCENT_RANK() OVER (ORDER BY EMPNO) * 7 FROM EX WHERE EMPNO <= 8 "
         "ORDER BY EMPNO",
         "0;1;2;3;4;5;6;7"},
        {"SELECT EMPNO, CUME_DIST() OVER (PARTITION BY DEPT ORDER BY EMPNO DESC), "
         "PERCENT_RANK() OVER (PARTITION BY DEPT ORDER BY EMPNO DESC) FROM EX WHERE DEPT < 30 "
         "ORDER BY EMPNO",
         "1|1|1;2|.6666666666666666666666666666666666666667|0.5;"
         "3|.3333333333333333333333333333333333333333|0;4|1|1;"
         "5|0.75|.6666666666666666666666666666666666666667;"
         "6|0.5|.3333333333333333333333333333333333333333;7|0.25|0"},
        // A partition of one row ranks 0; the groups of a GROUP BY are the rows counted.
        {"SELECT PERCENT_RANK() OVER (PARTITION BY EMPNO ORDER BY DEPT), CUME_DIST() OVER "
         "(PARTITION BY EMPNO ORDER BY DEPT) FROM EX WHERE EMPNO = 1",
         "0|1"},
        {"SELECT DEPT, CUME_DIST() OVER (ORDER BY DEPT), PERCENT_RANK() OVER (ORDER BY DEPT) "
         "FROM EX GROUP BY DEPT ORDER BY DEPT",
         "10|.3333333333333333333333333333333333333333|0;"
         "20|.6666666666666666666666666666666666666667|0.5;30|1|1"},
        {"SELECT X FROM (SELECT EMPNO, TRUNC(RATIO_TO_REPORT(EMPNO) OVER () * 66) X FROM EX) "
         "WHERE EMPNO = 6",
         "6"},
        // GREATEST and LEAST of a number read the others as numbers, whatever their digits.
        {"SELECT GREATEST(0.1, 1 / 3), LEAST(10 / 3, 20), GREATEST(10 / 3, 20) FROM dual",
         ".3333333333333333333333333333333333333333|3.33333333333333333333333333333333333333|20"},
        {"SELECT GREATEST(2, '10'), GREATEST('10', '9'), LEAST(1, '1.00000000000000000001') "
         "FROM dual",
         "10|9|1"},
    });
}

}  // namespace
}  // namespace tv
