#include "grouping_fixture.h"

namespace tv::testing {
namespace {

using GrammarShapes = GroupingTest;

// `term` `op` `term` ... for k = 0 .. count - 1, each term with %1 replaced by k.
QString chainOf(const QString& term, const QString& op, int count) {
    QStringList terms;
    for (int k = 0; k < count; ++k) terms << term.arg(k);
    return terms.join(' ' + op + ' ');
}

// A branch of a compound in parentheses is a query like any other, first, last or both, in
// the FROM, an IN, a WITH or the statement itself; its own ORDER BY and the compound's stay.
TEST_F(GrammarShapes, AParenthesisedBranchOfACompoundIsAQuery) {
    check({
        {"SELECT * FROM ((SELECT 1 X FROM DUAL) UNION SELECT 2 FROM DUAL) ORDER BY X", "1;2"},
        {"SELECT * FROM (SELECT 1 X FROM DUAL UNION (SELECT 2 FROM DUAL)) ORDER BY 1", "1;2"},
        {"SELECT ID FROM TRD WHERE ID IN ((SELECT 1 FROM DUAL) UNION (SELECT 3 FROM DUAL)) "
         "ORDER BY ID",
         "1;3"},
        {"(SELECT CLIENT FROM TRD) MINUS (SELECT CLIENT FROM TRD WHERE SIDE = 'S')", "C2"},
        {"SELECT CLIENT FROM TRD UNION ALL (SELECT CLIENT FROM CLI WHERE CLIENT = 'C4') "
         "ORDER BY 1 DESC",
         "C4;C3;C2;C2;C1;C1"},
        {"WITH W AS ((SELECT ID FROM TRD WHERE ID < 3) INTERSECT "
         "(SELECT ID FROM TRD WHERE ID > 1)) SELECT * FROM W",
         "2"},
        {"SELECT COUNT(*) FROM (((SELECT ID FROM TRD) UNION (SELECT 9 FROM DUAL)))", "6"},
        {"SELECT ((SELECT MAX(ID) FROM TRD)) + 1 FROM DUAL", "6"},
    });
    EXPECT_EQ(headings("SELECT * FROM ((SELECT 1 x FROM DUAL) UNION SELECT 2 FROM DUAL)"), "X");
    EXPECT_EQ(headings("SELECT ((SELECT 1 FROM DUAL) MINUS SELECT 2 FROM DUAL) FROM DUAL"),
              "((SELECT1FROMDUAL)MINUSSELECT2FROMDUAL)");
}

// GROUP BY () is the grand total, as GROUPING SETS (()) is: one row over all, even over no
// rows, and a column outside the aggregates is Oracle's error.
TEST_F(GrammarShapes, GroupByEmptyParenthesesIsTheGrandTotal) {
    check({
        {"SELECT COUNT(*), SUM(QTY) FROM TRD GROUP BY ()", "5|42"},
        {"SELECT COUNT(*) FROM TRD WHERE ID > 9 GROUP BY ()", "0"},
        {"SELECT SIDE, COUNT(*) FROM TRD GROUP BY SIDE, () ORDER BY 1", "B|3;S|2"},
        {"SELECT CLIENT, COUNT(*) FROM TRD GROUP BY ()", "error: ORA-00979"},
    });
}

// A flat chain of a thousand or more ANDed or ORed conditions answers as a short one would,
// BETWEEN's AND and a CASE inside it kept whole.
TEST_F(GrammarShapes, LongFlatChainsOfConditionsAnswer) {
    const struct {
        QString sql;
        QString expected;
    } cases[] = {
        {"SELECT COUNT(*) FROM TRD WHERE " + chainOf("ID < %1 + 3", "AND", 1200), "2"},
        {"SELECT COUNT(*) FROM TRD WHERE " + chainOf("ID > %1 - 1200", "AND", 1200), "5"},
        {"SELECT ID FROM TRD WHERE " + chainOf("ID = %1 + 4", "OR", 1500) + " ORDER BY ID", "4;5"},
        {"SELECT ID FROM TRD WHERE " +
             chainOf("ID BETWEEN %1 AND %1 + 1 AND SIDE = 'S'", "OR", 1100) + " ORDER BY ID",
         "2;5"},
        {"SELECT COUNT(*) FROM TRD WHERE CASE WHEN " + chainOf("ID <> %1 + 5", "AND", 1000) +
             " THEN 1 END = 1 AND " + chainOf("QTY <> %1 + 100", "AND", 1000),
         "3"},
        {"SELECT CLIENT FROM TRD GROUP BY CLIENT HAVING " +
             chainOf("COUNT(*) <> %1 + 3", "AND", 1000) + " ORDER BY 1",
         "C1;C2;C3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer(c.sql).toStdString(), c.expected.toStdString())
            << c.sql.left(90).toStdString();
}

}  // namespace
}  // namespace tv::testing
