#include "typed_answers.h"

namespace tv {
namespace {

// Departments and their staff: DEPTNO is the one column the two tables share.
const std::initializer_list<const char*> kStaff = {
    "CREATE TABLE CK_DEPT (DEPTNO NUMBER, DNAME VARCHAR2(10))",
    "INSERT INTO CK_DEPT VALUES (10, 'ACC'), (20, 'RES'), (30, 'SAL')",
    "CREATE TABLE CK_EMP (EMPNO NUMBER, ENAME VARCHAR2(10), SAL NUMBER, DEPTNO NUMBER)",
    "INSERT INTO CK_EMP VALUES (1, 'KING', 5000, 10), (2, 'JONES', 3000, 20), "
    "(3, 'SCOTT', 3000, 20)",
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

}  // namespace
}  // namespace tv
