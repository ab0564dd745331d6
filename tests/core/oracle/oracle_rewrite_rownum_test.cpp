#include <gtest/gtest.h>

#include "oracle_test_support.h"

namespace tv {
namespace {

// ROWNUM numbers and limits the rows as Oracle's does; a form the layer cannot translate is
// refused with an error that names it.
TEST_F(OracleDialectTest, RownumLimitsRowsOrIsRefusedByName) {
    db.exec("CREATE TABLE SYSADM.TEN (X NUMBER)");
    for (int x = 1; x <= 10; ++x) db.exec("INSERT INTO SYSADM.TEN VALUES (?)", {x});
    db.exec("CREATE TABLE SYSADM.SOME (X NUMBER)");
    auto rows = [&](const QString& sql) {
        Rows q = db.query(sql);
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out.join(',');
    };
    struct Case {
        const char* sql;
        const char* rows;
    } cases[] = {
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM <= 3", "1,2,3"},
        {"SELECT X FROM SYSADM.TEN WHERE rownum<3", "1,2"},
        {"SELECT X FROM SYSADM.TEN WHERE X > 4 AND ROWNUM <= 2", "5,6"},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM <= 2 AND X > 4", "5,6"},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM = 1", "1"},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM = 2", ""},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM < 1", ""},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM <= 50", "1,2,3,4,5,6,7,8,9,10"},
        {"SELECT COUNT(*) FROM (SELECT X FROM SYSADM.TEN WHERE ROWNUM < 5)", "4"},
        // The first rows of an ordered query in a FROM, under a query ordered otherwise.
        {"SELECT * FROM (SELECT X FROM (SELECT X FROM SYSADM.TEN ORDER BY X DESC) WHERE "
         "ROWNUM <= 2) ORDER BY X",
         "9,10"},
        {"SELECT X FROM SYSADM.TEN WHERE X IN (SELECT X FROM SYSADM.TEN WHERE X > 8 AND "
         "ROWNUM <= 1)",
         "9"},
        // A row that fails is not numbered: the next one is numbered the same.
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM > 2", ""},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM > 0 AND X > 8", "9,10"},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM <> 3", "1,2"},
        {"SELECT X FROM SYSADM.TEN WHERE 3 >= ROWNUM", "1,2,3"},
        // The first rows are taken before they are grouped, counted or ordered.
        {"SELECT COUNT(*) FROM SYSADM.TEN WHERE ROWNUM <= 3", "3"},
        {"SELECT COUNT(*) FROM SYSADM.TEN WHERE ROWNUM > 1", "0"},
        {"SELECT MAX(X) FROM SYSADM.TEN WHERE ROWNUM <= 3", "3"},
        {"SELECT X FROM SYSADM.TEN WHERE ROWNUM <= 3 ORDER BY X DESC", "3,2,1"},
        {"SELECT T.X FROM SYSADM.TEN T WHERE T.X > 2 AND ROWNUM <= 3 ORDER BY T.X DESC", "5,4,3"},
        {"SELECT X FROM (SELECT X FROM SYSADM.TEN ORDER BY X DESC) WHERE ROWNUM <= 2", "10,9"},
        // ROWNUM as a column numbers the rows as they come, before the ORDER BY.
        {"SELECT ROWNUM, X FROM SYSADM.TEN WHERE X > 7", "1,2,3"},
        {"SELECT ROWNUM AS R FROM SYSADM.TEN WHERE X > 5 ORDER BY X DESC", "5,4,3,2,1"},
        {"SELECT ROWNUM FROM SYSADM.TEN WHERE ROWNUM <= 2", "1,2"},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(c.sql), c.rows) << c.sql;
    EXPECT_EQ(db.exec("INSERT INTO SYSADM.SOME SELECT X FROM SYSADM.TEN WHERE ROWNUM <= 4"), 4);

    const char* refused[] = {
        "SELECT X FROM SYSADM.TEN WHERE ROWNUM <= ?",
        "SELECT X FROM SYSADM.TEN WHERE X = 1 OR ROWNUM <= 3",
        "SELECT X FROM SYSADM.TEN WHERE ROWNUM + 1 <= 3",
        "DELETE FROM SYSADM.TEN WHERE ROWNUM <= 3",
        "SELECT A.X FROM SYSADM.TEN A, SYSADM.SOME B WHERE ROWNUM <= 3 ORDER BY A.X",
        "SELECT COUNT(*), ROWNUM FROM SYSADM.TEN",
    };
    for (const char* sql : refused) {
        try {
            rows(sql);
            ADD_FAILURE() << sql << " gave no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains("ROWNUM") &&
                        !e.message().contains("no such column"))
                << sql << ": " << e.message().toStdString();
        }
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SYSADM.TEN"), "10");
}

}  // namespace
}  // namespace tv
