#include "oracle_forms_fixture.h"

namespace tv {
namespace {

using ConnectByTest = OracleFormsFixture;

// The rows of a hierarchy in Oracle's order (depth first, each row before its children, siblings
// as stored or in their ORDER SIBLINGS BY), with LEVEL, SYS_CONNECT_BY_PATH, CONNECT_BY_ROOT and
// CONNECT_BY_ISLEAF; PRIOR on either side; START WITH before or after CONNECT BY or left out
// (every row a root); the WHERE filtering after the tree is built while a CONNECT BY condition
// prunes it; an ORDER BY or GROUP BY of the query over the tree's rows.
TEST_F(ConnectByTest, HierarchiesComeInOraclesOrder) {
    check({
        {"SELECT ENAME, LEVEL FROM SYSADM.STAFF START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
         "KING|1;BLAKE|2;ALLEN|3;JONES|2;FORD|3;SCOTT|3;ADAMS|4"},
        {"SELECT ENAME, LEVEL FROM SYSADM.STAFF START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR",
         "KING|1;JONES|2;SCOTT|3;ADAMS|4;FORD|3;BLAKE|2;ALLEN|3"},
        {"SELECT ENAME FROM SYSADM.STAFF START WITH ENAME = 'ADAMS' CONNECT BY EMPNO = PRIOR MGR",
         "ADAMS;SCOTT;JONES;KING"},
        {"SELECT SYS_CONNECT_BY_PATH(ENAME, '/') FROM SYSADM.STAFF WHERE LEVEL = 3 "
         "START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
         "/KING/BLAKE/ALLEN;/KING/JONES/FORD;/KING/JONES/SCOTT"},
        {"SELECT ENAME, CONNECT_BY_ROOT ENAME, CONNECT_BY_ISLEAF FROM SYSADM.STAFF "
         "START WITH ENAME IN ('JONES', 'BLAKE') CONNECT BY PRIOR EMPNO = MGR "
         "ORDER SIBLINGS BY ENAME",
         "BLAKE|BLAKE|0;ALLEN|BLAKE|1;JONES|JONES|0;FORD|JONES|1;SCOTT|JONES|0;ADAMS|JONES|1"},
        {"SELECT ENAME FROM SYSADM.STAFF WHERE ENAME <> 'JONES' START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR",
         "KING;SCOTT;ADAMS;FORD;BLAKE;ALLEN"},
        {"SELECT ENAME FROM SYSADM.STAFF START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR AND ENAME <> 'JONES'",
         "KING;BLAKE;ALLEN"},
        {"SELECT ENAME FROM SYSADM.STAFF START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR AND LEVEL <= 2",
         "KING;JONES;BLAKE"},
        {"SELECT S.ENAME FROM SYSADM.STAFF S CONNECT BY PRIOR S.EMPNO = S.MGR "
         "START WITH S.EMPNO = 5",
         "BLAKE;ALLEN"},
        {"SELECT * FROM SYSADM.STAFF START WITH EMPNO = 5 CONNECT BY PRIOR EMPNO = MGR",
         "5|BLAKE|1;6|ALLEN|5"},
        {"SELECT COUNT(*) FROM SYSADM.STAFF CONNECT BY PRIOR EMPNO = MGR", "18"},
        {"SELECT LEVEL, COUNT(*) FROM SYSADM.STAFF START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR GROUP BY LEVEL ORDER BY LEVEL",
         "1|1;2|2;3|3;4|1"},
        {"SELECT ENAME FROM SYSADM.STAFF START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR "
         "ORDER BY ENAME DESC",
         "SCOTT;KING;JONES;FORD;BLAKE;ALLEN;ADAMS"},
        {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 4", "1;2;3;4"},
        // Row limits count the rows in the tree's order.
        {"SELECT ENAME FROM SYSADM.STAFF WHERE ROWNUM <= 3 START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
         "KING;BLAKE;ALLEN"},
        {"SELECT ENAME FROM SYSADM.STAFF START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR "
         "ORDER SIBLINGS BY ENAME OFFSET 1 ROWS FETCH FIRST 2 ROWS ONLY",
         "BLAKE;ALLEN"},
        {"SELECT ENAME, PRIOR ENAME FROM SYSADM.STAFF WHERE LEVEL <= 2 START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR ORDER BY ENAME",
         "BLAKE|KING;JONES|KING;KING|"},
        {"SELECT COUNT(*) FROM (SELECT EMPNO FROM SYSADM.STAFF START WITH EMPNO = 2 "
         "CONNECT BY PRIOR EMPNO = MGR)",
         "4"},
    });
}

// Any expression of LEVEL, PRIOR and the pseudo-columns is a select item, beside a table's *
// (a * between operands is a product, not the table's columns).
TEST_F(ConnectByTest, ExpressionsOfThePseudoColumnsAreSelected) {
    check({
        {"SELECT LEVEL, LEVEL * 2 FROM DUAL CONNECT BY LEVEL <= 4", "1|2;2|4;3|6;4|8"},
        {"SELECT LEVEL*LEVEL, 10-LEVEL FROM DUAL CONNECT BY LEVEL <= 3", "1|9;4|8;9|7"},
        {"SELECT S.*, LEVEL * 10, PRIOR ENAME || '>' || ENAME, CONNECT_BY_ISLEAF * 5 "
         "FROM SYSADM.STAFF S START WITH EMPNO = 5 CONNECT BY PRIOR EMPNO = MGR",
         "5|BLAKE|1|10|>BLAKE|0;6|ALLEN|5|20|BLAKE>ALLEN|5"},
        {"SELECT DISTINCT * FROM SYSADM.STAFF WHERE EMPNO = 6 START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR",
         "6|ALLEN|5"},
        // LEVEL in a path is the row's; CONNECT_BY_ROOT x named twice is one value.
        {"SELECT SYS_CONNECT_BY_PATH(LEVEL, '/') FROM DUAL CONNECT BY LEVEL <= 3",
         "/1;/1/2;/1/2/3"},
        {"SELECT SYS_CONNECT_BY_PATH(LEVEL || ENAME, '/') FROM SYSADM.STAFF "
         "WHERE ENAME = 'ADAMS' START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
         "/1KING/2JONES/3SCOTT/4ADAMS"},
        {"SELECT CONNECT_BY_ROOT ENAME, COUNT(*) FROM SYSADM.STAFF START WITH MGR = 1 "
         "CONNECT BY PRIOR EMPNO = MGR GROUP BY CONNECT_BY_ROOT ENAME ORDER BY 1",
         "BLAKE|2;JONES|4"},
    });
}

// A row generator goes a hundred thousand levels deep, in its order, and a hierarchy keeps
// its leaves and loops known without a path.
TEST_F(ConnectByTest, RowGeneratorsGoDeep) {
    check({
        {"SELECT COUNT(*), MAX(LEVEL), SUM(LEVEL) FROM DUAL CONNECT BY LEVEL <= 100000",
         "100000|100000|5000050000"},
        {"SELECT LEVEL FROM DUAL WHERE MOD(LEVEL, 25000) = 0 CONNECT BY LEVEL <= 100000",
         "25000;50000;75000;100000"},
        {"SELECT K, LEVEL FROM SYSADM.PARA WHERE K < 3 START WITH K = 1 "
         "CONNECT BY LEVEL <= 2 ORDER SIBLINGS BY K DESC",
         "1|1;2|2;1|2"},
        {"SELECT ENAME, CONNECT_BY_ISLEAF FROM SYSADM.STAFF START WITH MGR IS NULL "
         "CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME DESC",
         "KING|0;JONES|0;SCOTT|0;ADAMS|1;FORD|1;BLAKE|0;ALLEN|1"},
    });
}

// A pseudo-column selected alone is headed by its name, not by the tree's column.
TEST_F(ConnectByTest, PseudoColumnsAreHeadedByTheirNames) {
    Rows q = db.query(
        "SELECT level, CONNECT_BY_ISLEAF, PRIOR ENAME, ENAME, LEVEL AS L FROM SYSADM.STAFF "
        "START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR");
    QStringList headers;
    for (int c = 0; c < q.record().count(); ++c) headers << q.record().fieldName(c);
    EXPECT_EQ(headers, (QStringList{"LEVEL", "CONNECT_BY_ISLEAF", "PRIOR ENAME", "ENAME", "L"}));
}

// A row whose PRIOR values are an ancestor's closes a loop: Oracle's ORA-01436, or under
// NOCYCLE the row left out and its parent marked by CONNECT_BY_ISCYCLE. A hierarchy over two
// tables is refused by name.
TEST_F(ConnectByTest, LoopsAndFormsNotTaken) {
    check({
        {"SELECT ID FROM SYSADM.LOOPS START WITH ID = 1 CONNECT BY PRIOR ID = UP",
         "error: ORA-01436: CONNECT BY loop in user data"},
        {"SELECT ID, LEVEL, CONNECT_BY_ISCYCLE FROM SYSADM.LOOPS START WITH ID = 1 "
         "CONNECT BY NOCYCLE PRIOR ID = UP",
         "1|1|0;2|2|0;3|3|1"},
        {"SELECT A.ENAME FROM SYSADM.STAFF A, SYSADM.PARA B CONNECT BY PRIOR A.EMPNO = A.MGR",
         "error: A hierarchical query (CONNECT BY) over other than one table is not taken "
         "here."},
    });
}

}  // namespace
}  // namespace tv
