#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QTemporaryDir>

#include "database.h"
#include "qt_printers.h"

namespace tv {
namespace {

// Oracle's forms on the connection of the operator's typed queries (decimal arithmetic).
class OracleFormsTest : public ::testing::Test {
  protected:
    OracleFormsTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {
        db.exec("CREATE TABLE SYSADM.T (ID NUMBER, G VARCHAR2(1), V NUMBER, D DATE)");
        db.exec(
            "INSERT INTO SYSADM.T VALUES (1, 'A', 10, '2024-05-06 10:30:15'), "
            "(2, 'A', 20, '2024-01-31'), (3, 'A', 20, NULL), (4, 'B', NULL, '1999-12-31'), "
            "(5, 'B', 5, '2024-02-29'), (6, 'B', 7, '2024-03-01')");
        db.useDecimalArithmetic();
    }

    // Every row of a query, its values parted by blanks and its rows by '|' ("NULL" for a
    // null), or "error: " and the message.
    QString rows(const QString& sql) {
        try {
            QSqlQuery q = db.query(sql);
            QStringList out;
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                out << row.join(' ');
            }
            return out.join('|');
        } catch (const DbError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    }

    struct Case {
        const char* sql;
        const char* expected;  // the rows, or the start of the error
    };
    void check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            const QString got = rows(c.sql);
            if (QLatin1String(c.expected).startsWith(QLatin1String("error: ")))
                EXPECT_TRUE(got.startsWith(c.expected)) << c.sql << "\n -> " << got.toStdString();
            else
                EXPECT_EQ(got.toStdString(), c.expected) << c.sql;
        }
    }

    QTemporaryDir dir;
    Database db;
};

// The analytic functions, their ORDER BY placing NULLs as Oracle's does (last ascending, first
// descending), and KEEP (DENSE_RANK FIRST|LAST ...) over the first or last rows of an order.
TEST_F(OracleFormsTest, AnalyticFunctions) {
    check({
        {"SELECT ID, RANK() OVER (ORDER BY V) FROM SYSADM.T ORDER BY ID",
         "1 3|2 4|3 4|4 6|5 1|6 2"},
        {"SELECT ID, DENSE_RANK() OVER (ORDER BY V DESC) FROM SYSADM.T ORDER BY ID",
         "1 3|2 2|3 2|4 1|5 5|6 4"},
        {"SELECT ID, RANK() OVER (ORDER BY V NULLS FIRST) FROM SYSADM.T ORDER BY ID",
         "1 4|2 5|3 5|4 1|5 2|6 3"},
        {"SELECT ID, ROW_NUMBER() OVER (PARTITION BY G ORDER BY V DESC, ID) FROM SYSADM.T "
         "ORDER BY ID",
         "1 3|2 1|3 2|4 1|5 3|6 2"},
        {"SELECT ID, LAG(V) OVER (ORDER BY ID), LEAD(V, 1, 0) OVER (ORDER BY ID) FROM SYSADM.T "
         "WHERE ID > 3 ORDER BY ID",
         "4 NULL 5|5 NULL 7|6 5 0"},
        {"SELECT ID, COUNT(*) OVER (ORDER BY V), SUM(V) OVER (PARTITION BY G), "
         "MAX(V) OVER (PARTITION BY G ORDER BY ID), MIN(V) OVER () FROM SYSADM.T ORDER BY ID",
         "1 3 50 10 5|2 5 50 20 5|3 5 50 20 5|4 6 12 NULL 5|5 1 12 5 5|6 2 12 7 5"},
        {"SELECT ID, AVG(V) OVER (PARTITION BY G) FROM SYSADM.T WHERE ID IN (1, 5) ORDER BY ID",
         "1 10|5 5"},
        // KEEP: the last V ascending is the NULL one.
        {"SELECT MAX(V) KEEP (DENSE_RANK FIRST ORDER BY ID), "
         "MAX(ID) KEEP (DENSE_RANK LAST ORDER BY V), "
         "MIN(ID) KEEP (DENSE_RANK LAST ORDER BY V NULLS FIRST), "
         "SUM(V) KEEP (DENSE_RANK FIRST ORDER BY G DESC), "
         "COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY V DESC), "
         "AVG(ID) KEEP (DENSE_RANK LAST ORDER BY G DESC, V) FROM SYSADM.T",
         "10 4 2 12 1 2.5"},
        {"SELECT G, MIN(ID) KEEP (DENSE_RANK FIRST ORDER BY V DESC), "
         "MAX(ID) KEEP (DENSE_RANK LAST ORDER BY V DESC) FROM SYSADM.T GROUP BY G ORDER BY G",
         "A 2 1|B 4 5"},
        {"SELECT MAX(V) KEEP (DENSE_RANK FIRST ORDER BY ID) OVER (PARTITION BY G) FROM SYSADM.T",
         "error: KEEP as an analytic function (OVER) is not taken"},
        {"SELECT STDDEV(V) KEEP (DENSE_RANK FIRST ORDER BY ID) FROM SYSADM.T",
         "error: KEEP other than after MIN, MAX, SUM, AVG or COUNT is not taken"},
        {"SELECT MAX(V) KEEP (RANK FIRST ORDER BY ID) FROM SYSADM.T",
         "error: KEEP other than (DENSE_RANK FIRST|LAST ORDER BY ...) is not taken"},
    });
}

}  // namespace
}  // namespace tv
