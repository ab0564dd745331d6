// The program's own statements sum exactly: SUM in place of SQLite's binary one, and a money sum,
// ROUND(SUM(x), n), kept at n places exactly or refused, naming the sum.

#include <gtest/gtest.h>

#include "oracle_number.h"
#include "oracle_test_support.h"

namespace tv {
namespace {

TEST(OraNumberKept, AFigureIsKeptWhereItsNearestDoubleIsWrittenAsIt) {
    struct Case {
        const char* figure;
        const char* kept;  // the kept value's text, "" when none keeps it
    } cases[] = {
        {"12345678901234.56", "12345678901234.56"},  // 16 digits, written so by its double
        {"99999999999999.99", ""},                   // its double is written 99999999999999.98
        {"99999999999999.98", "99999999999999.98"},
        {"9007199254740993", "9007199254740993"},  // whole: 64 bits
        {"18000000000000000000", "1.8e+19"},
        {"9223372036854775808", ""},  // 2^63: past 64 bits, its double written 9.22...e18
        {"0.1", "0.1"},
        {"1234567890123456.01", ""},
    };
    for (const Case& c : cases) {
        const auto kept = OraNumber::parse(c.figure)->keptExactly();
        QString text;
        if (kept)
            text = std::holds_alternative<std::int64_t>(*kept)
                       ? QString::number(std::get<std::int64_t>(*kept))
                       : QVariant(std::get<double>(*kept)).toString();
        EXPECT_EQ(text, c.kept) << c.figure;
    }
}

TEST(OraNumberKept, AFigureIsRoundedAtFifteenDigitsWhereTheyReachThePlaces) {
    struct Case {
        const char* figure;
        int places;
        const char* rounded;
    } cases[] = {
        {"1.00499999999999989", 2, "1.01"},  // the 15 digits read 1.005: the noise goes
        {"0.60000000000000008", 2, ".6"},
        {"12345678901234.565", 2, "12345678901234.57"},  // past 15 digits: every digit counts
        {"12345678901234.564", 2, "12345678901234.56"},
        {"-2.5", 0, "-3"},
        {"1234.5", -2, "1200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OraNumber::parse(c.figure)->figureRounded(c.places).text(), c.rounded)
            << c.figure;
    EXPECT_EQ(OraNumber::fromDoubleDigits(12345678901234.56)->text(), "12345678901234.56");
    EXPECT_EQ(OraNumber::fromDouble(12345678901234.56)->text(), "12345678901234.6");
}

class ProgramSums : public OracleFunctionsTest {
  protected:
    ProgramSums() {
        db.exec("CREATE TABLE SYSADM.FIG (K VARCHAR2(5), A NUMBER(18,2), T VARCHAR2(30))");
    }
    void fill(const QVariantList& values, const char* column = "A") {
        db.exec("DELETE FROM SYSADM.FIG");
        for (const QVariant& v : values)
            db.exec(QStringLiteral("INSERT INTO SYSADM.FIG (K, %1) VALUES ('K', ?)").arg(column),
                    {v});
    }
};

TEST_F(ProgramSums, SumsAreExactAndAMoneySumIsKeptOrRefusedByName) {
    QVariantList tenths;
    for (int i = 0; i < 100; ++i) tenths << 0.1;
    const QString tooLong =
        "error: SUM(A) comes to 10254112823765683.56, which cannot be kept "
        "exactly here";
    const QString past64 =
        "error: SUM comes to 9223372036854775808, which cannot be kept "
        "exactly here";
    struct Case {
        const char* label;
        QVariantList values;
        QString sum, money;  // SUM(A) and ROUND(SUM(A), 2)
    } cases[] = {
        // Binary addition gives 9.99999999999998.
        {"100 tenths", tenths, "10", "10"},
        {"16 digits", {12345678901234.56}, "12345678901234.56", "12345678901234.56"},
        {"whole past 2^53",
         {qint64(1234567890123456), qint64(9007199254740993)},
         "10241767144864449",
         "10241767144864449"},
        // A double among the values: the plain sum is the nearest double, the money sum refused.
        {"past what a double keeps",
         {qint64(1234567890123456), 12345678901234.56, qint64(9007199254740993)},
         "10254112823765684",
         tooLong},
        {"nets to 0", {12345678901234.56, -12345678901234.56, 0.1, -0.1}, "0", "0"},
        {"negatives", {-0.1, -0.2, -1234567.005}, "-1234567.305", "-1234567.31"},
        // SQLite's "integer overflow", in words that name the sum.
        {"past 64 bits",
         {qint64(9223372036854775807), qint64(1)},
         past64,
         "error: SUM(A) comes to 9223372036854775808, which cannot be kept exactly here"},
        {"none", {QVariant()}, "NULL", "NULL"},
    };
    for (const Case& c : cases) {
        fill(c.values);
        EXPECT_EQ(answer("SELECT SUM(A) FROM SYSADM.FIG"), c.sum) << c.label;
        EXPECT_EQ(answer("SELECT ROUND(SUM(A), 2) FROM SYSADM.FIG"), c.money) << c.label;
    }
}

// The program's product of figures, TV_TIMES(a, b): the figures written in its factors multiplied
// exactly, given as a number column keeps the product, else as its nearest double; so that a sum
// of products adds no noise the engine's * makes.
TEST_F(ProgramSums, ProductsOfFiguresAreMadeExactly) {
    struct Case {
        QVariant a, b;
        const char* product;  // as the engine's * gives it beside: "518474.99999999994"
    } cases[] = {
        {qint64(5000), 103.695, "518475"},
        {-200000.0, 57.99, "-11598000"},
        {11598000.0, 0.01, "115980"},
        {12345678901234.56, qint64(1), "12345678901234.56"},  // 16 digits, read as written
        {33333333333333.33, qint64(3), "99999999999999.98"},  // kept by no figure: its nearest
        {QStringLiteral("1.5"), qint64(2), "3"},
        {QVariant(), qint64(2), "NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answer("SELECT TV_TIMES(?, ?)", {c.a, c.b}), c.product)
            << c.a.toString().toStdString() << " * " << c.b.toString().toStdString();
    EXPECT_EQ(answer("SELECT 5000 * 103.695"), "518474.99999999994");
    // Summed: 518475 + 115980, where the engine's products sum to 634454.99999999994.
    fill({103.695, 57.99});
    EXPECT_EQ(answer("SELECT SUM(TV_TIMES(A, CASE WHEN A > 100 THEN 5000 ELSE 2000 END)) "
                     "FROM SYSADM.FIG"),
              "634455");
    EXPECT_EQ(answer("SELECT SUM(A * CASE WHEN A > 100 THEN 5000 ELSE 2000 END) FROM SYSADM.FIG"),
              "634454.9999999999");
    EXPECT_TRUE(answer("SELECT TV_TIMES('x', 2)").startsWith("error: ")) << "no number";
}

TEST_F(ProgramSums, TextsAreSummedDigitForDigit) {
    fill({"99999999999999.99"}, "T");
    EXPECT_EQ(answer("SELECT ROUND(SUM(T), 2) FROM SYSADM.FIG"),
              "error: SUM(T) comes to 99999999999999.99, which cannot be kept exactly here");
    fill({"99999999999999.99", "0.01"}, "T");
    EXPECT_EQ(answer("SELECT SUM(T) FROM SYSADM.FIG"), "100000000000000");
    fill({"12", "abc"}, "T");
    EXPECT_TRUE(answer("SELECT SUM(T) FROM SYSADM.FIG").startsWith("error: ORA-01722"));
}

TEST_F(ProgramSums, OnlyARoundOfAPlainSumIsWorkedAsOne) {
    fill({0.1, 0.2, 0.2, qint64(1)});
    struct Case {
        const char* expr;
        const char* expected;
    } cases[] = {
        {"ROUND(SUM(A))", "2"},
        {"ROUND(SUM(A), -1)", "0"},
        {"ROUND(SUM(DISTINCT A), 2)", "1.3"},
        {"ROUND(SUM(A) + 0.005, 2)", "1.51"},
        {"ROUND(SUM(A * 3), 1)", "4.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answer(QStringLiteral("SELECT %1 FROM SYSADM.FIG").arg(c.expr)), c.expected)
            << c.expr;
    // An analytic SUM is exact too: 0.1, 0.3, 0.5 and 1.5 as they run.
    EXPECT_EQ(answer("SELECT COUNT(*) FROM (SELECT SUM(A) OVER (ORDER BY rowid) S FROM "
                     "SYSADM.FIG) WHERE S IN (0.1, 0.3, 0.5, 1.5)"),
              "4");
}

}  // namespace
}  // namespace tv
