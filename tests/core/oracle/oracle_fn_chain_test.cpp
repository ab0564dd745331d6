#include "typed_answers.h"

namespace tv::testing {
namespace {

// `term` `op` `term` ... with `count` terms.
QString chain(const QString& term, const QString& op, int count) {
    QStringList terms;
    for (int k = 0; k < count; ++k) terms << term;
    return terms.join(' ' + op + ' ');
}

// `count` times " `step`".
QString steps(const QString& step, int count) {
    return QString(' ' + step).repeated(count);
}

// A flat chain of + - * / or || of any length answers, worked out left to right as Oracle works
// it (each step rounded to the digits a number keeps, dates and NULLs and errors as one operator
// gives them), however many terms it has.
TEST(OperatorChains, LongFlatChainsAnswerLeftToRight) {
    TypedAnswers t({
        "CREATE TABLE TRN (Q NUMBER, D DATE, Z NUMBER)",
        "INSERT INTO TRN VALUES (0.1, '2024-01-31', 0)",
    });
    const struct {
        QString sql;
        QString expected;
    } cases[] = {
        {"SELECT " + chain("1", "+", 1000) + " FROM DUAL", "1000"},
        {"SELECT " + chain("1", "-", 1000) + " FROM DUAL", "-998"},
        {"SELECT " + chain("1.5", "*", 20) + " FROM DUAL", "3325.25673007965087890625"},
        {"SELECT " + chain("Q", "+", 32) + " FROM TRN", "3.2"},
        {"SELECT 2" + steps("* 1", 40) + " - NULL FROM DUAL", ""},
        // 1E20 + 1E-20 keeps 40 digits: 1E20.
        {"SELECT 1E20 + 1E-20 - 1E20" + steps("+ 0", 20) + " FROM DUAL", "0"},
        {"SELECT TO_CHAR(D" + steps("+ 1", 30) + ", 'YYYY-MM-DD') FROM TRN", "2024-03-01"},
        {"SELECT 2" + steps("* 1", 30) + " / Z FROM TRN", "error: divisor is equal to zero"},
        {"SELECT 7" + steps("- 1", 10000) + " FROM DUAL", "-9993"},
        // || past the most arguments one call takes, NULLs skipped, numbers as Oracle writes them.
        {"SELECT LENGTH(" + chain("'ab'", "||", 1000) + ") FROM DUAL", "2000"},
        {"SELECT SUBSTR(" + chain("Q", "||", 300) + ", 1, 7) FROM TRN", ".1.1.1."},
        {"SELECT " + chain("NULL", "||", 300) + " FROM DUAL", ""},
        {"SELECT LENGTH(" + chain("'a'", "||", 20000) + ") FROM DUAL", "20000"},
    };
    for (const auto& c : cases) {
        const QString got = t.answer(c.sql);
        if (c.expected.startsWith("error: "))
            EXPECT_TRUE(got.startsWith(c.expected)) << c.sql.left(80).toStdString() << ": "
                                                    << got.toStdString();
        else
            EXPECT_EQ(got, c.expected) << c.sql.left(80).toStdString();
    }
}

}  // namespace
}  // namespace tv::testing
