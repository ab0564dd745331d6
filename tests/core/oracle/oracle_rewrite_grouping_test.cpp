#include "grouping_fixture.h"

namespace tv::testing {
namespace {

using GroupingForms = GroupingTest;

// ROLLUP, CUBE and GROUPING SETS: each grouping set's rows, the columns it rolls up NULL,
// GROUPING and GROUPING_ID telling them apart, the sums in decimal, in Oracle's order where the
// query orders (NULLs last).
TEST_F(GroupingForms, RollupCubeAndGroupingSetsGiveEachSetsRows) {
    check({
        {"SELECT DEPARTMENT_ID, JOB_ID, SUM(SALARY) FROM EMPLOYEES WHERE DEPARTMENT_ID < 30 "
         "GROUP BY ROLLUP (DEPARTMENT_ID, JOB_ID) ORDER BY DEPARTMENT_ID, JOB_ID",
         "10|AD_ASST|4400;10||4400;20|MK_MAN|13000;20|MK_REP|6000;20||19000;||23400"},
        {"SELECT DECODE(GROUPING(DEPARTMENT_ID), 1, 'All Departments', DEPARTMENT_ID) AS DEPT, "
         "DECODE(GROUPING(JOB_ID), 1, 'All Jobs', JOB_ID) AS JOB, COUNT(*) \"Total Empl\" "
         "FROM EMPLOYEES WHERE DEPARTMENT_ID IN (10, 20) GROUP BY ROLLUP (DEPARTMENT_ID, JOB_ID) "
         "ORDER BY GROUPING(DEPARTMENT_ID), DEPARTMENT_ID, GROUPING(JOB_ID), JOB_ID",
         "10|AD_ASST|1;10|All Jobs|1;20|MK_MAN|1;20|MK_REP|1;20|All Jobs|2;"
         "All Departments|All Jobs|3"},
        {"SELECT CLIENT, SIDE, SUM(AMT), GROUPING_ID(CLIENT, SIDE) FROM TRD "
         "GROUP BY CUBE (CLIENT, SIDE) ORDER BY 4, 1, 2",
         "C1|B|100.1|0;C1|S|200.2|0;C2|B|0.3|0;C3|S||0;C1||300.3|1;C2||0.3|1;C3|||1;"
         "|B|100.4|2;|S|200.2|2;||300.6|3"},
        {"SELECT CLIENT, SIDE, COUNT(*) FROM TRD GROUP BY GROUPING SETS ((CLIENT, SIDE), "
         "CLIENT, ()) HAVING COUNT(*) > 1 ORDER BY CLIENT, SIDE",
         "C1||2;C2|B|2;C2||2;||5"},
        {"SELECT CLIENT, TO_CHAR(TRUNC(TDATE,'MM'),'MM'), COUNT(*) FROM TRD "
         "GROUP BY CLIENT, ROLLUP (TRUNC(TDATE,'MM')) ORDER BY 1, 2",
         "C1|01|2;C1||2;C2|02|1;C2|04|1;C2||2;C3|04|1;C3||1"},
        {"SELECT SUM(AMT) FROM TRD GROUP BY ROLLUP (CLIENT) HAVING CLIENT IS NULL", "300.6"},
        {"SELECT COUNT(*) FROM (SELECT CLIENT FROM TRD GROUP BY CUBE (CLIENT, SIDE, SYMBOL))",
         "30"},
        {"SELECT GROUPING(SIDE) FROM TRD GROUP BY ROLLUP (CLIENT)", "error: ORA-00979"},
        {"SELECT SIDE, GROUPING(SIDE), COUNT(*) FROM TRD GROUP BY SIDE ORDER BY 1", "B|0|3;S|0|2"},
        {"SELECT SIDE, COUNT(*) FROM TRD GROUP BY ROLLUP (CLIENT)", "error: ORA-00979"},
    });
}

// Over no rows the grand-total set () still gives its row (a plain GROUP BY, and sets without
// (), give none), and its HAVING, order and headings hold; over rows it comes once.
TEST_F(GroupingForms, GrandTotalsStandOverNoRows) {
    check({
        {"SELECT ID, COUNT(*) FROM TRD WHERE 1 = 0 GROUP BY ROLLUP (ID)", "|0"},
        {"SELECT CLIENT, SIDE, COUNT(*), SUM(AMT), GROUPING_ID(CLIENT, SIDE) FROM TRD "
         "WHERE ID > 9 GROUP BY CUBE (CLIENT, SIDE) ORDER BY 1",
         "||0||3"},
        {"SELECT COUNT(*) FROM TRD WHERE ID > 9 GROUP BY GROUPING SETS ((), ())", "0;0"},
        {"SELECT CLIENT, GROUPING(CLIENT) FROM TRD WHERE ID > 9 GROUP BY ROLLUP (CLIENT)", "|1"},
        {"SELECT COUNT(*) FROM TRD WHERE ID > 9 GROUP BY GROUPING SETS (CLIENT, SIDE)", ""},
        {"SELECT COUNT(*) FROM TRD WHERE ID > 9 GROUP BY CLIENT", ""},
        {"SELECT NVL(CLIENT, 'ALL'), COUNT(*) FROM TRD WHERE ID > 9 GROUP BY ROLLUP (CLIENT) "
         "HAVING COUNT(*) = 0",
         "ALL|0"},
        {"SELECT COUNT(*) FROM TRD WHERE ID > 9 GROUP BY ROLLUP (CLIENT) HAVING COUNT(*) > 0",
         ""},
        {"SELECT CLIENT, COUNT(*) FROM TRD WHERE ID < 3 GROUP BY ROLLUP (CLIENT) ORDER BY 2",
         "C1|2;|2"},
        {"SELECT 'X', COUNT(*) FROM CLI UNION SELECT CLIENT, COUNT(*) FROM TRD WHERE ID > 9 "
         "GROUP BY ROLLUP (CLIENT) ORDER BY 1",
         "X|3;|0"},
        {"SELECT COUNT(*) FROM (SELECT CLIENT, COUNT(*) N FROM TRD WHERE ID > 9 "
         "GROUP BY ROLLUP (CLIENT))",
         "1"},
    });
    EXPECT_EQ(headings("SELECT CLIENT, COUNT(*) FROM TRD WHERE ID > 9 GROUP BY ROLLUP (CLIENT) "
                       "ORDER BY CLIENT"),
              "CLIENT|COUNT(*)");
}

// An aggregate of the groups' aggregates: the outer one over the grouped query.
TEST_F(GroupingForms, NestedAggregatesWorkOnTheGroups) {
    check({
        {"SELECT MAX(SUM(AMT)) FROM TRD GROUP BY CLIENT", "300.3"},
        {"SELECT AVG(COUNT(*)), MIN(SUM(AMT)) + 1 FROM TRD GROUP BY CLIENT", "1.66666666666666666666666666666666666667|1.3"},
        {"SELECT MAX(SUM(AMT)) FROM TRD WHERE SIDE = 'B' GROUP BY CLIENT HAVING COUNT(*) > 1",
         "0.3"},
        {"SELECT MAX(SUM(AMT)) FROM TRD", "error: ORA-00978"},
        {"SELECT CLIENT, MAX(SUM(AMT)) FROM TRD GROUP BY CLIENT", "error: ORA-00937"},
        {"SELECT MAX(SUM(AMT)) M, 'x' AS K FROM TRD GROUP BY CLIENT", "300.3|x"},
    });
}

// ROWNUM inside an aggregate numbers the rows the WHERE lets pass, before any grouping.
TEST_F(GroupingForms, RownumInsideAnAggregateCountsTheRowsTaken) {
    check({
        {"SELECT MAX(ROWNUM), SUM(ROWNUM) FROM TRD", "5|15"},
        {"SELECT MAX(ROWNUM) FROM TRD T WHERE T.AMT > 0.15", "3"},
        {"SELECT CLIENT, COUNT(*), MAX(ROWNUM) - MIN(ROWNUM) + 1 FROM TRD WHERE ID < 5 "
         "GROUP BY CLIENT ORDER BY CLIENT",
         "C1|2|2;C2|2|2"},
        {"SELECT MAX(ROWNUM) FROM TRD, CLI", "error: ROWNUM inside an aggregate"},
    });
}

// LISTAGG ... WITHIN GROUP: the values in the order asked, NULLs left out, plain, by group and
// over a partition; a list past 4000 bytes is Oracle's ORA-01489.
TEST_F(GroupingForms, ListaggJoinsTheValuesInOrder) {
    check({
        {"SELECT LISTAGG(LAST_NAME, '; ') WITHIN GROUP (ORDER BY HIRE_DATE, LAST_NAME) "
         "\"Emp_list\", TO_CHAR(MIN(HIRE_DATE), 'DD-MON-RR') \"Earliest\" FROM EMPLOYEES "
         "WHERE DEPARTMENT_ID = 30",
         "Raphaely; Khoo; Tobias; Baida; Himuro; Colmenares|07-DEC-02"},
        {"SELECT DEPARTMENT_ID \"Dept.\", LISTAGG(LAST_NAME, '; ') WITHIN GROUP (ORDER BY "
         "HIRE_DATE) \"Employees\" FROM EMPLOYEES WHERE DEPARTMENT_ID < 30 "
         "GROUP BY DEPARTMENT_ID ORDER BY DEPARTMENT_ID",
         "10|Whalen;20|Hartstein; Fay"},
        {"SELECT CLIENT, LISTAGG(AMT, ',') WITHIN GROUP (ORDER BY AMT DESC) FROM TRD "
         "GROUP BY CLIENT ORDER BY CLIENT",
         "C1|200.2,100.1;C2|.2,.1;C3|"},
        {"SELECT LISTAGG(QTY) WITHIN GROUP (ORDER BY QTY NULLS FIRST) FROM TRD", "571020"},
        {"SELECT ID, LISTAGG(SIDE, '+') WITHIN GROUP (ORDER BY ID DESC) OVER (PARTITION BY "
         "CLIENT) FROM TRD ORDER BY ID",
         "1|S+B;2|S+B;3|B+B;4|B+B;5|S"},
        {"SELECT LISTAGG(RPAD(SYMBOL, 1000, '*'), ',' ON OVERFLOW ERROR) WITHIN GROUP "
         "(ORDER BY ID) FROM TRD",
         "error: ORA-01489"},
        {"SELECT LENGTH(LISTAGG(RPAD(SYMBOL, 1000, '*')) WITHIN GROUP (ORDER BY ID)) "
         "FROM TRD WHERE ID < 5",
         "4000"},
        {"SELECT LISTAGG(RPAD(SYMBOL, 1000, '*'), ',') WITHIN GROUP (ORDER BY ID) FROM TRD "
         "WHERE ID < 5",
         "error: ORA-01489"},
        {"SELECT LISTAGG(SIDE, ',' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY ID) FROM TRD",
         "error: LISTAGG ... ON OVERFLOW TRUNCATE is not taken here"},
    });
}

}  // namespace
}  // namespace tv::testing
