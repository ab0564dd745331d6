#include "typed_answers.h"

namespace tv {
namespace {

// Departments and their staff: DEPTNO is the one column the two tables share.
const std::initializer_list<const char*> kStaff = {
    "CREATE TABLE CK_DEPT (DEPTNO NUMBER, DNAME VARCHAR2(10))",
    "INSERT INTO CK_DEPT VALUES (10, 'ACC'), (20, 'RES'), (30, 'SAL')",
    "CREATE TABLE CK_EMP (EMPNO NUMBER, ENAME VARCHAR2(10), SAL NUMBER, DEPTNO NUMBER, "
    "MGR NUMBER)",
    "INSERT INTO CK_EMP VALUES (1, 'KING', 5000, 10, NULL), (2, 'JONES', 3000, 20, 1), "
    "(3, 'SCOTT', 3000, 20, 2)",
};

// A set operation's columns are named by its first branch: a later branch's aliases name
// nothing, at every depth, and only the first branch's names order the compound.
TEST(OracleChecks, ASetOperationIsNamedByItsFirstBranch) {
    testing::TypedAnswers t(kStaff);
    t.check({
        {"SELECT 1 A FROM DUAL UNION SELECT 2 B FROM DUAL", "1;2"},
        {"SELECT EMPNO A FROM CK_EMP UNION SELECT DEPTNO B FROM CK_DEPT ORDER BY A",
         "1;2;3;10;20;30"},
        {"SELECT EMPNO A FROM CK_EMP UNION ALL SELECT DEPTNO B FROM CK_DEPT MINUS "
         "SELECT 1 C FROM DUAL ORDER BY A DESC",
         "30;20;10;3;2"},
        {"SELECT DEPTNO A FROM CK_EMP INTERSECT SELECT DEPTNO \"b\" FROM CK_DEPT ORDER BY 1",
         "10;20"},
        {"SELECT DEPTNO A, COUNT(*) N FROM CK_EMP GROUP BY DEPTNO UNION "
         "SELECT DEPTNO B, 0 M FROM CK_DEPT ORDER BY A, N",
         "10|0;10|1;20|0;20|2;30|0"},
        // Inside an inline view, IN, a WITH and a scalar sub-query.
        {"SELECT A FROM (SELECT EMPNO A FROM CK_EMP UNION SELECT DEPTNO B FROM CK_DEPT) "
         "WHERE A < 3 ORDER BY A",
         "1;2"},
        {"SELECT ENAME FROM CK_EMP WHERE SAL IN (SELECT SAL S FROM CK_EMP WHERE EMPNO = 1 "
         "UNION SELECT DEPTNO * 100 T FROM CK_DEPT WHERE DEPTNO < 30)",
         "KING"},
        {"WITH Q AS (SELECT EMPNO A FROM CK_EMP UNION SELECT DEPTNO B FROM CK_DEPT) "
         "SELECT COUNT(A) FROM Q",
         "6"},
        {"SELECT (SELECT MAX(A) FROM (SELECT EMPNO A FROM CK_EMP UNION SELECT DEPTNO B "
         "FROM CK_DEPT)) FROM DUAL",
         "30"},
        // A later branch's own rules stand; the compound's ORDER BY names the first's columns.
        {"SELECT EMPNO A FROM CK_EMP UNION SELECT DEPTNO B FROM CK_DEPT ORDER BY B",
         "error: ORA-00904: \"B\": invalid identifier"},
        {"SELECT EMPNO A FROM CK_EMP UNION SELECT DEPTNO B FROM CK_DEPT WHERE B > 1",
         "error: ORA-00904: \"B\": invalid identifier"},
        {"SELECT EMPNO A FROM CK_EMP UNION SELECT \"NOSUCH\" B FROM CK_DEPT",
         "error: ORA-00904: \"NOSUCH\": invalid identifier"},
    });
}

// The columns a NATURAL join compares belong to the join, as USING's do: qualified anywhere,
// Oracle's error; the tables' other columns keep their qualifiers.
TEST(OracleChecks, ANaturalJoinsColumnsTakeNoQualifier) {
    testing::TypedAnswers t(kStaff);
    t.check({
        {"SELECT D.DEPTNO FROM CK_DEPT D NATURAL JOIN CK_EMP E",
         "error: ORA-25155: column used in NATURAL join cannot have qualifier: D.DEPTNO"},
        {"SELECT E.ENAME FROM CK_DEPT D NATURAL JOIN CK_EMP E WHERE E.DEPTNO = 10",
         "error: ORA-25155"},
        {"SELECT X.DEPTNO FROM (SELECT DEPTNO, 1 K FROM CK_DEPT) X NATURAL JOIN CK_EMP",
         "error: ORA-25155"},
        {"SELECT DEPTNO, D.DNAME, E.ENAME FROM CK_DEPT D NATURAL JOIN CK_EMP E "
         "WHERE E.EMPNO = 1",
         "10|ACC|KING"},
        {"SELECT E.ENAME FROM CK_EMP E JOIN CK_DEPT D USING (DEPTNO) WHERE D.DEPTNO = 10",
         "error: ORA-25154"},
    });
}

// Oracle's errors of what its grammar takes but its rules refuse, each kind with its siblings:
// the engine's OID as a name, aggregates three deep, an analytic function whose window is a
// partition only given an ORDER BY, and a hierarchy's path where it cannot stand or whose value
// holds its separator (raised as the rows are made).
TEST(OracleChecks, OraclesRulesOfNamesAggregatesWindowsAndPaths) {
    testing::TypedAnswers t(kStaff);
    t.check({
        {"SELECT OID FROM CK_EMP", "error: ORA-00904: \"OID\": invalid identifier"},
        {"SELECT E.OID FROM CK_EMP E", "error: ORA-00904: \"OID\""},
        {"SELECT COUNT(*) FROM CK_EMP WHERE oid > 1", "error: ORA-00904: \"OID\""},
        {"SELECT EMPNO FROM CK_EMP ORDER BY OID", "error: ORA-00904: \"OID\""},
        {"SELECT EMPNO OID FROM CK_EMP WHERE EMPNO = 1 ORDER BY OID", "1"},
        {"SELECT X.OID FROM (SELECT EMPNO OID FROM CK_EMP) X WHERE X.OID = 2", "2"},
        {"SELECT MAX(MAX(MAX(SAL))) FROM CK_EMP GROUP BY DEPTNO",
         "error: ORA-00935: group function is nested too deeply"},
        {"SELECT SUM(AVG(MIN(SAL) + 1)) FROM CK_EMP GROUP BY DEPTNO", "error: ORA-00935"},
        {"SELECT DEPTNO FROM CK_EMP GROUP BY DEPTNO HAVING MAX(MAX(MAX(SAL))) > 1",
         "error: ORA-00935"},
        {"SELECT MAX(SUM(SAL)) FROM CK_EMP GROUP BY DEPTNO", "6000"},
        {"SELECT MAX(SUM(SAL)) FROM CK_EMP", "error: ORA-00978"},
        {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) OVER (ORDER BY EMPNO) "
         "FROM CK_EMP",
         "error: ORA-30487: ORDER BY not allowed here"},
        {"SELECT MEDIAN(SAL) OVER (ORDER BY EMPNO) FROM CK_EMP", "error: ORA-30487"},
        {"SELECT RATIO_TO_REPORT(SAL) OVER (PARTITION BY DEPTNO ORDER BY EMPNO) FROM CK_EMP",
         "error: ORA-30487"},
        {"SELECT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY SAL) OVER (ORDER BY EMPNO) "
         "FROM CK_EMP",
         "error: ORA-30487"},
        {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) OVER (PARTITION BY DEPTNO), "
         "MEDIAN(SAL) OVER (PARTITION BY DEPTNO) FROM CK_EMP WHERE DEPTNO = 20",
         "JONES,SCOTT|3000;JONES,SCOTT|3000"},
        {"SELECT SYS_CONNECT_BY_PATH(ENAME, 'N') FROM CK_EMP START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR",
         "error: ORA-30004: when using SYS_CONNECT_BY_PATH function, cannot have separator as "
         "part of column value"},
        {"SELECT SYS_CONNECT_BY_PATH(SAL, '00') FROM CK_EMP START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR",
         "error: ORA-30004"},
        {"SELECT SYS_CONNECT_BY_PATH(SAL, '.') || '|' || SYS_CONNECT_BY_PATH(ENAME, '/') "
         "FROM CK_EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
         ".5000|/KING;.5000.3000|/KING/JONES;.5000.3000.3000|/KING/JONES/SCOTT"},
        {"SELECT ENAME FROM CK_EMP WHERE SYS_CONNECT_BY_PATH(ENAME, '/') LIKE '%O%' "
         "START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
         "error: ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here"},
        {"SELECT ENAME FROM CK_EMP START WITH SYS_CONNECT_BY_PATH(ENAME, '/') = '/KING' "
         "CONNECT BY PRIOR EMPNO = MGR",
         "error: ORA-30002"},
        {"SELECT ENAME FROM CK_EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR "
         "ORDER BY SYS_CONNECT_BY_PATH(ENAME, '/') DESC",
         "SCOTT;JONES;KING"},
    });
}

}  // namespace
}  // namespace tv
