#include "grouping_fixture.h"

namespace tv::testing {
namespace {

using GroupByCheck = GroupingTest;

// A selected expression built from grouped ones, constants and aggregates stands on the groups:
// the month and quarter reports, a function of a grouped expression, a CASE on a grouped column.
TEST_F(GroupByCheck, ExpressionsBuiltFromGroupedOnesAreAnswered) {
    check({
        {"SELECT TO_CHAR(TRUNC(TDATE,'MM'),'YYYY-MM') M, COUNT(*) FROM TRD "
         "GROUP BY TRUNC(TDATE,'MM') ORDER BY 1",
         "2024-01|2;2024-02|1;2024-04|2"},
        {"SELECT TO_CHAR(TRUNC(TDATE, 'Q'), 'YYYY-MM'), SUM(AMT) FROM TRD "
         "GROUP BY TRUNC(TDATE, 'Q') ORDER BY TRUNC(TDATE, 'Q')",
         "2024-01|300.4;2024-04|0.2"},
        {"SELECT LOWER(SUBSTR(SYMBOL,1,3)), COUNT(*) FROM TRD GROUP BY SUBSTR(SYMBOL, 1, 3) "
         "ORDER BY 1",
         "ban|2;nif|3"},
        {"SELECT CASE WHEN SIDE='B' THEN 'Buy' ELSE 'Sell' END, COUNT(*) FROM TRD GROUP BY SIDE "
         "ORDER BY 2 DESC",
         "Buy|3;Sell|2"},
        {"SELECT TO_CHAR(TRUNC(TDATE,'MM') - 0, 'YYYY-MM-DD') FROM TRD GROUP BY TRUNC(TDATE,'MM') "
         "ORDER BY 1",
         "2024-01-01;2024-02-01;2024-04-01"},
        {"SELECT (AMT + QTY) * 2, AMT + QTY - 1 FROM TRD WHERE ID = 1 GROUP BY AMT + QTY",
         "220.2|109.1"},
        {"SELECT T.CLIENT, MAX(AMT) + 1 FROM TRD T GROUP BY CLIENT ORDER BY CLIENT",
         "C1|201.2;C2|1.2;C3|"},
    });
}

// An expression that uses a column outside the grouped expressions is Oracle's error, in the
// select list, HAVING and ORDER BY; a grouped A + B is no operand of A + B * C or C - A + B.
TEST_F(GroupByCheck, ColumnsOutsideTheGroupsAreRefusedAsOracleDoes) {
    check({
        {"SELECT CLIENT, AMT FROM TRD GROUP BY CLIENT", "error: ORA-00979"},
        {"SELECT SUBSTR(SYMBOL,1,5) FROM TRD GROUP BY SUBSTR(SYMBOL,1,3)", "error: ORA-00979"},
        {"SELECT AMT + QTY * 2 FROM TRD GROUP BY AMT + QTY", "error: ORA-00979"},
        {"SELECT ID - AMT + QTY FROM TRD GROUP BY AMT + QTY, ID", "error: ORA-00979"},
        {"SELECT CLIENT FROM TRD GROUP BY CLIENT ORDER BY AMT", "error: ORA-00979"},
        {"SELECT CLIENT FROM TRD GROUP BY CLIENT HAVING QTY > 1", "error: ORA-00979"},
        {"SELECT CLIENT, COUNT(*) FROM TRD", "error: ORA-00937"},
        // Nothing to group by, and a name in HAVING that no source has, are other errors.
        {"SELECT COUNT(*) FROM TRD GROUP BY", "error: ORA-00936: missing expression"},
        {"SELECT CLIENT FROM TRD GROUP BY CLIENT HAVING NOSUCH > 1",
         "error: ORA-00904: \"NOSUCH\": invalid identifier"},
        {"SELECT CLIENT, COUNT(*) N FROM TRD GROUP BY CLIENT HAVING N > 1",
         "error: ORA-00904: \"N\": invalid identifier"},
        {"SELECT CLIENT FROM TRD GROUP BY CLIENT UNION SELECT SYMBOL FROM TRD GROUP BY CLIENT",
         "error: ORA-00979"},
        // ORDER BY and HAVING on aggregates, aliases and grouped columns stand.
        {"SELECT CLIENT FROM TRD GROUP BY CLIENT ORDER BY SUM(AMT) DESC", "C3;C1;C2"},
        {"SELECT CLIENT, SUM(AMT) S FROM TRD GROUP BY CLIENT HAVING SUM(AMT) > 0.25 ORDER BY S",
         "C2|0.3;C1|300.3"},
        {"SELECT SYMBOL FROM TRD WHERE ID = 3 UNION SELECT CLIENT FROM TRD GROUP BY CLIENT "
         "ORDER BY 1",
         "BANKN24JAN;C1;C2;C3"},
    });
}

// SELECT DISTINCT orders only by what it selects (ORA-01791); a column of a join's USING
// belongs to no table (ORA-25154).
TEST_F(GroupByCheck, DistinctOrderAndUsingQualifiersAreOraclesErrors) {
    check({
        {"SELECT DISTINCT CLIENT FROM TRD ORDER BY AMT", "error: ORA-01791"},
        {"SELECT DISTINCT CLIENT FROM TRD ORDER BY CLIENT DESC", "C3;C2;C1"},
        {"SELECT DISTINCT CLIENT C, SIDE FROM TRD ORDER BY C, 2", "C1|B;C1|S;C2|B;C3|S"},
        {"SELECT DISTINCT LOWER(CLIENT) FROM TRD ORDER BY LOWER(CLIENT)", "c1;c2;c3"},
        {"SELECT T.CLIENT FROM TRD T JOIN CLI C USING (CLIENT)", "error: ORA-25154"},
        {"SELECT ID FROM TRD T JOIN CLI C USING (CLIENT) WHERE C.CLIENT = 'C1'",
         "error: ORA-25154"},
        {"SELECT CLIENT, C.NAME FROM TRD T JOIN CLI C USING (CLIENT) WHERE ID = 3", "C2|Two"},
    });
}

}  // namespace
}  // namespace tv::testing
