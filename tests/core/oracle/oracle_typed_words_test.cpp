#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include "oracle_functions.h"
#include "typed_answers.h"

namespace tv::testing {
namespace {

// What the operator sees of a typed query is his own text: a column's heading, the session's
// pseudo-columns, and the expressions a refusal quotes, whatever the translation writes beneath.
class TypedWordsTest : public ::testing::Test {
  protected:
    TypedWordsTest()
        : t({"CREATE TABLE OR5_TRD (ID NUMBER, BRANCH CHAR(4), TDATE DATE, TRN_QTY NUMBER, "
             "TRADEPRICE NUMBER, INSTRUMENT_TYPE VARCHAR2(10), S VARCHAR2(10))",
             "INSERT INTO OR5_TRD VALUES (1, 'DEL', '2024-01-02', 10, 1.5, 'FUTCUR', 'abc'), "
             "(2, 'MUM', '2024-01-03 10:00:00', 0, 2, 'OPTCUR', '12')",
             "CREATE TABLE OR5_C (C CHAR(4), V VARCHAR2(10), ID NUMBER)",
             "INSERT INTO OR5_C VALUES ('AB', 'x', 1), ('CD', 'y', 2)"}) {}

    // The column headings a query gives, joined by '|'.
    QString headings(const QString& sql) {
        Rows q = t.db.query(sql);
        QStringList out;
        for (int c = 0; c < q.record().count(); ++c) out << q.record().fieldName(c);
        return out.join('|');
    }

    sqlite3* raw() {
        return *static_cast<sqlite3* const*>(t.db.connection().driver()->handle().constData());
    }

    TypedAnswers t;
};

// A pseudo-column is headed by its name and a CHAR column by its name upper-cased, as every
// other column is, though the engine is given other text for them.
TEST_F(TypedWordsTest, PseudoColumnsAndCharColumnsAreHeadedAsOracleHeadsThem) {
    const struct {
        const char* sql;
        const char* headings;
    } cases[] = {
        {"SELECT SYSDATE FROM dual", "SYSDATE"},
        {"SELECT sysdate, ROWNUM, id FROM OR5_C", "SYSDATE|ROWNUM|ID"},
        {"SELECT * FROM (SELECT ROWNUM FROM OR5_C)", "ROWNUM"},
        {"SELECT ROWNUM, c FROM (SELECT c FROM OR5_C ORDER BY id DESC)", "ROWNUM|C"},
        {"SELECT c, v, id FROM OR5_C", "C|V|ID"},
        {"SELECT x.c, x.\"C\" FROM OR5_C x ORDER BY c", "C|C"},
        {"SELECT user, uid, systimestamp, current_date, current_timestamp FROM dual",
         "USER|UID|SYSTIMESTAMP|CURRENT_DATE|CURRENT_TIMESTAMP"},
        {"SELECT SYSDATE d, ROWNUM \"n\" FROM dual", "D|n"},
    };
    setOracleUser(raw(), QStringLiteral("ORBELL"), 1);
    for (const auto& c : cases) EXPECT_EQ(headings(c.sql).toStdString(), c.headings) << c.sql;
    t.check({
        {"SELECT ROWNUM, c FROM (SELECT c FROM OR5_C ORDER BY id DESC)", "1|CD  ;2|AB  "},
    });
}

// USER is the operator logged in and UID his number; CURRENT_DATE is SYSDATE, SYSTIMESTAMP and
// CURRENT_TIMESTAMP the same moment to the microsecond, as TIMESTAMPs.
TEST_F(TypedWordsTest, TheSessionsPseudoColumnsAreAnswered) {
    EXPECT_TRUE(t.answer("SELECT USER FROM dual").startsWith("error: USER: no operator"))
        << t.answer("SELECT USER FROM dual").toStdString();
    setOracleUser(raw(), QStringLiteral("ORBELL"), 3);
    t.check({
        {"SELECT USER, UID, LENGTH(USER) FROM dual", "ORBELL|3|6"},
        {"SELECT COUNT(*) FROM OR5_C WHERE USER = 'ORBELL' AND UID + 1 = 4", "2"},
        {"SELECT LOWER(user) || '@' || uid FROM dual", "orbell@3"},
        {"SELECT COUNT(*) FROM dual WHERE CURRENT_DATE = SYSDATE AND SYSTIMESTAMP >= SYSDATE "
         "AND CURRENT_TIMESTAMP - SYSDATE < INTERVAL '1' SECOND "
         "AND CAST(SYSTIMESTAMP AS DATE) = SYSDATE",
         "1"},
        {"SELECT LENGTH(TO_CHAR(SYSTIMESTAMP, 'FF')) FROM dual", "6"},
        {"SELECT CURRENT_DATE + 1 - SYSDATE, TRUNC(SYSTIMESTAMP) - TRUNC(CURRENT_TIMESTAMP) "
         "FROM dual",
         "1|0"},
        {"SELECT COUNT(*) FROM OR5_TRD WHERE TDATE < CURRENT_DATE", "2"},
    });
    // A column of a table keeps its name: only a word alone is the pseudo-column.
    TypedAnswers named({"CREATE TABLE LOGINS (\"USER\" VARCHAR2(10))",
                        "INSERT INTO LOGINS VALUES ('A')"});
    named.check({{"SELECT L.\"USER\" FROM LOGINS L", "A"}});
}

// A refusal quotes the expression as the operator typed it, never as the engine was given it.
TEST_F(TypedWordsTest, ARefusalQuotesTheTextTyped) {
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT COALESCE(TRN_QTY * TRADEPRICE, INSTRUMENT_TYPE) FROM OR5_TRD",
         "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR: "
         "COALESCE(TRN_QTY * TRADEPRICE, INSTRUMENT_TYPE)"},
        {"SELECT DECODE(ID, 1, TDATE, TRN_QTY * 2) FROM OR5_TRD",
         "ORA-00932: inconsistent datatypes: expected DATE got NUMBER: "
         "DECODE(ID, 1, TDATE, TRN_QTY * 2)"},
        {"SELECT NVL2(TRN_QTY || 'x', TDATE, 1) FROM OR5_TRD",
         "ORA-00932: inconsistent datatypes: expected DATE got NUMBER: "
         "NVL2(TRN_QTY || 'x', TDATE, 1)"},
        {"SELECT ID FROM OR5_TRD WHERE BRANCH <> 'X' AND TDATE = TRN_QTY * 2",
         "ORA-00932: inconsistent datatypes: expected DATE got NUMBER: TDATE = TRN_QTY * 2"},
        {"SELECT ID FROM OR5_TRD WHERE TRN_QTY/2 BETWEEN 1 AND TDATE",
         "ORA-00932: inconsistent datatypes: expected NUMBER got DATE: "
         "TRN_QTY/2 BETWEEN 1 AND TDATE"},
        {"SELECT ID FROM OR5_TRD WHERE TDATE + INTERVAL '1' MONTH = 1",
         "ORA-00932: inconsistent datatypes: expected DATE got NUMBER: "
         "TDATE + INTERVAL '1' MONTH = 1"},
        {"SELECT CASE WHEN ID > 1 THEN TDATE ELSE TRN_QTY * 2 END FROM OR5_TRD",
         "ORA-00932: inconsistent datatypes: expected DATE got NUMBER: "
         "CASE WHEN ID > 1 THEN TDATE ELSE TRN_QTY * 2 END"},
        {"SELECT DATE '2024-01-01' + DATE '2024-01-02' FROM dual",
         "Oracle date arithmetic that has no meaning here (the sum of two dates): "
         "DATE '2024-01-01' + DATE '2024-01-02'"},
        {"SELECT CAST(TRN_QTY AS VARCHAR2(10)) || 'x', COUNT(*) FROM OR5_TRD GROUP BY ID",
         "ORA-00979: not a GROUP BY expression: CAST(TRN_QTY AS VARCHAR2(10)) || 'x'"},
        {"SELECT TDATE - DATE '2024-01-01', COUNT(*) FROM OR5_TRD GROUP BY ID",
         "ORA-00979: not a GROUP BY expression: TDATE - DATE '2024-01-01'"},
        {"SELECT DISTINCT TRN_QTY FROM OR5_TRD ORDER BY TRN_QTY * TRADEPRICE",
         "ORA-01791: not a SELECTed expression: TRN_QTY * TRADEPRICE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.answer(c.sql).toStdString(), std::string("error: ") + c.message) << c.sql;
}

}  // namespace
}  // namespace tv::testing
