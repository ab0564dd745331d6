/*
 * Checks that typed queries in forms the engine reads but Oracle does not come back as "error: "
 * followed by Oracle's message and the fragment that was typed, while Oracle's own forms beside
 * them still answer. Each test builds a testing::TypedAnswers over the kTrades statements. It then
 * either loops over Refused pairs through answer() or hands {statement, expected} pairs to
 * check(). In the expected answers, rows are joined by ';' and columns by '|', and a NULL shows as
 * empty. The last two tests read a column name through the fixture's database and run the same
 * statements straight on a Database, where the engine's forms are expected to answer.
 */
#include <QSqlQuery>
#include <QSqlRecord>

#include "typed_answers.h"

namespace tv {
namespace {

// The shared fixture: three trades, with the dates written as text and row 3's SETTLE left NULL.
// Several expected counts below follow from that NULL. For example, a NATURAL self-join matches
// rows 1 and 2 only, because NULL never equals NULL.
const std::initializer_list<const char*> kTrades = {
    "CREATE TABLE O6_TRD (ID NUMBER, SYM VARCHAR2(10), QTY NUMBER, SIDE CHAR(1), DESK CHAR(3), "
    "TDATE DATE, SETTLE DATE)",
    "INSERT INTO O6_TRD VALUES (1, 'ABC', 10, 'B', 'D1', '2025-03-04', '2025-03-05'), "
    "(2, 'XYZ', 20, 'S', 'D2', '2025-03-04', '2025-03-05'), "
    "(3, 'ABC', 30, 'S', 'D1', '2025-03-05', NULL)",
};

// Pairs a statement with the whole text answer() must give after the "error: " prefix that the
// loops add.
struct Refused {
    // Sent unchanged through answer(), and streamed into the failure output so that a failing
    // entry names itself.
    const char* sql;
    // Some entries in the second test hold the program's own refusal, with no ORA code.
    const char* message;  // Oracle's error, whole
};

// What the engine reads but Oracle does not is refused with Oracle's error before the engine
// sees the text; what a message names beyond Oracle's words is what was typed.
TEST(OracleGate, TheEnginesOwnFormsGetOraclesErrors) {
    // A fresh fixture for this test, built from kTrades.
    testing::TypedAnswers t(kTrades);
    // Where a message names an identifier, it is upper-cased as Oracle quotes it: "select ifnull"
    // yields "IFNULL". Other fragments echo what was typed, such as "MAX(ID, 2)" or "LIMIT 3".
    const Refused cases[] = {
        // Functions Oracle does not have; aggregates of one argument given two.
        {"SELECT MAX(ID, 2) FROM O6_TRD", "ORA-00909: invalid number of arguments: MAX(ID, 2)"},
        {"SELECT MIN(QTY, 50) FROM O6_TRD", "ORA-00909: invalid number of arguments: MIN(QTY, 50)"},
        {"select ifnull(qty, 0) from o6_trd", "ORA-00904: \"IFNULL\": invalid identifier"},
        {"SELECT ID FROM O6_TRD WHERE NVL(TYPEOF(QTY), 'x') = 'x'",
         "ORA-00904: \"TYPEOF\": invalid identifier"},
        // Type names CAST does not take.
        {"SELECT CAST('x' AS NOSUCHTYPE) FROM O6_TRD", "ORA-00902: invalid datatype: NOSUCHTYPE"},
        {"SELECT CAST(QTY AS MONEY) FROM O6_TRD", "ORA-00902: invalid datatype: MONEY"},
        {"SELECT CAST(QTY AS TEXT) FROM O6_TRD", "ORA-00902: invalid datatype: TEXT"},
        {"SELECT CAST(QTY AS BIGINT) FROM O6_TRD", "ORA-00902: invalid datatype: BIGINT"},
        {"SELECT CAST(SYM AS BLOB) FROM O6_TRD", "ORA-00902: invalid datatype: BLOB"},
        // Operators, literals and clauses.
        {"SELECT ID FROM O6_TRD WHERE QTY == 10", "ORA-00936: missing expression: =="},
        {"SELECT ID FROM O6_TRD WHERE QTY IS 1", "ORA-00908: missing NULL keyword: IS 1"},
        {"SELECT ID FROM O6_TRD WHERE QTY IS NOT 1", "ORA-00908: missing NULL keyword: IS NOT 1"},
        {"SELECT ID FROM O6_TRD WHERE QTY NOTNULL",
         "ORA-00920: invalid relational operator: NOTNULL"},
        {"SELECT ID FROM O6_TRD WHERE SYM GLOB 'A*'",
         "ORA-00920: invalid relational operator: GLOB"},
        {"SELECT ID FROM O6_TRD WHERE QTY > 1 AND (SYM GLOB 'A*')",
         "ORA-00920: invalid relational operator: GLOB"},
        {"SELECT COUNT(*) FILTER (WHERE QTY > 1) FROM O6_TRD",
         "ORA-00923: FROM keyword not found where expected: FILTER"},
        {"SELECT ID FROM O6_TRD WHERE SYM = 'abc' COLLATE NOCASE",
         "ORA-00933: SQL command not properly ended: COLLATE"},
        {"SELECT ID FROM O6_TRD ORDER BY SYM COLLATE NOCASE",
         "ORA-00933: SQL command not properly ended: COLLATE"},
        {"SELECT ID FROM O6_TRD LIMIT 3", "ORA-00933: SQL command not properly ended: LIMIT 3"},
        {"SELECT ID FROM O6_TRD ORDER BY ID LIMIT 2 OFFSET 1",
         "ORA-00933: SQL command not properly ended: LIMIT 2"},
        {"SELECT `ID` FROM O6_TRD", "ORA-00911: invalid character: `"},
        {"SELECT [ID] FROM O6_TRD", "ORA-00911: invalid character: ["},
        {"SELECT ID FROM O6_TRD WHERE QTY % 2 = 0", "ORA-00911: invalid character: %"},
        {"SELECT X'41' FROM O6_TRD", "ORA-00923: FROM keyword not found where expected: X'41'"},
        {"SELECT ID FROM O6_TRD WHERE SYM = X'41'",
         "ORA-00933: SQL command not properly ended: X'41'"},
        {"SELECT ID FROM O6_TRD WHERE ID", "ORA-00920: invalid relational operator: ID"},
        {"SELECT ID FROM O6_TRD WHERE QTY > 5 AND (ID OR SYM = 'ABC')",
         "ORA-00920: invalid relational operator: ID"},
        {"SELECT CASE WHEN 1 THEN 'y' END FROM O6_TRD",
         "ORA-00920: invalid relational operator: 1"},
        {"SELECT CASE WHEN QTY THEN 'y' ELSE 'n' END FROM O6_TRD",
         "ORA-00920: invalid relational operator: QTY"},
        // Joins without their condition; an empty list.
        {"SELECT COUNT(*) FROM O6_TRD A JOIN O6_TRD B WHERE A.ID = 1",
         "ORA-00905: missing keyword: JOIN O6_TRD B"},
        {"SELECT COUNT(*) FROM O6_TRD A LEFT JOIN O6_TRD B",
         "ORA-00905: missing keyword: JOIN O6_TRD B"},
        {"SELECT ID FROM O6_TRD WHERE ID IN ()", "ORA-00936: missing expression: IN ()"},
        // Types that do not meet.
        {"SELECT NVL(TDATE, 0) FROM O6_TRD",
         "ORA-00932: inconsistent datatypes: expected DATE got NUMBER: NVL(TDATE, 0)"},
        {"SELECT NVL(QTY, TDATE) FROM O6_TRD",
         "ORA-00932: inconsistent datatypes: expected NUMBER got DATE: NVL(QTY, TDATE)"},
        {"SELECT DATE '2024-01-01' FROM DUAL UNION ALL SELECT 1 FROM DUAL",
         "ORA-01790: expression must have same datatype as corresponding expression (column 1 "
         "of the compound query)"},
        {"SELECT 'a' FROM DUAL UNION SELECT DATE '2024-01-01' FROM DUAL",
         "ORA-01790: expression must have same datatype as corresponding expression (column 1 "
         "of the compound query)"},
        // Sub-queries, views and aliases.
        {"SELECT ID FROM O6_TRD WHERE ID IN (SELECT ID FROM O6_TRD ORDER BY ID)",
         "ORA-00907: missing right parenthesis: ORDER BY"},
        {"SELECT (SELECT MAX(ID) FROM O6_TRD ORDER BY 1) FROM DUAL",
         "ORA-00907: missing right parenthesis: ORDER BY"},
        {"SELECT * FROM (SELECT A.ID, B.ID FROM O6_TRD A, O6_TRD B)",
         "ORA-00918: column ambiguously defined: *"},
        {"SELECT ID FROM (SELECT ID, QTY ID FROM O6_TRD)",
         "ORA-00918: column ambiguously defined: ID"},
        {"SELECT COUNT(*) ROWS FROM O6_TRD",
         "ORA-00923: FROM keyword not found where expected: ROWS"},
        {"SELECT ID AS LEVEL FROM O6_TRD",
         "ORA-00923: FROM keyword not found where expected: LEVEL"},
        // An analytic call under GROUP BY names what is grouped only.
        {"SELECT SUM(QTY) OVER (ORDER BY ID) FROM O6_TRD GROUP BY SYM",
         "ORA-00979: not a GROUP BY expression: SUM(QTY) OVER (ORDER BY ID)"},
        {"SELECT RANK() OVER (ORDER BY QTY) FROM O6_TRD GROUP BY SYM",
         "ORA-00979: not a GROUP BY expression: RANK() OVER (ORDER BY QTY)"},
    };
    // The comparison is done as std::string so that a mismatch prints both texts. Being EXPECT_EQ
    // rather than ASSERT_EQ, every case is still checked after one fails.
    for (const Refused& c : cases)
        EXPECT_EQ(t.answer(c.sql).toStdString(), std::string("error: ") + c.message) << c.sql;
    // Every engine function the issue met, by the same list of Oracle's.
    for (const char* call : {"IFNULL(QTY, 0)", "IIF(QTY > 1, 1, 0)", "TYPEOF(QTY)", "HEX(QTY)",
                             "TOTAL(QTY)", "GROUP_CONCAT(SYM)", "STRFTIME('%Y', TDATE)",
                             "JULIANDAY(TDATE)", "PRINTF('%d', QTY)", "UNICODE(SYM)", "CHAR(65)"}) {
        // Takes the text before the first '(' as the name Oracle would report. For example,
        // "IIF(QTY > 1, 1, 0)" gives "IIF" and "STRFTIME('%Y', TDATE)" gives "STRFTIME".
        const QString name = QString(call).section('(', 0, 0);
        // Wraps each call as "SELECT <call> FROM O6_TRD" and expects ORA-00904 with the bare name
        // in double quotes.
        EXPECT_EQ(t.answer(QStringLiteral("SELECT %1 FROM O6_TRD").arg(call)),
                  QStringLiteral("error: ORA-00904: \"%1\": invalid identifier").arg(name));
    }
}

// What the engine reads but Oracle's grammar lacks, each with its siblings: the engine's
// parameters, names and clauses, a quoted name holding a quote, a clause or an operand that
// is missing, a join's condition where none is taken; and Oracle's forms of a query in the
// FROM that names the tables before it, which the engine has no query for, refused by name.
TEST(OracleGate, WhatOraclesGrammarLacksGetsOraclesError) {
    // Its own fixture, so nothing from the first test carries over.
    testing::TypedAnswers t(kTrades);
    // Doubled quotes inside a quoted name give ORA-03001 and an empty quoted name gives ORA-01741.
    // CROSS APPLY, OUTER APPLY and LATERAL are refused by name, with the program's message rather
    // than an Oracle one.
    const Refused cases[] = {
        {"SELECT ID FROM O6_TRD ORDER BY 1 LIMIT -1",
         "ORA-00933: SQL command not properly ended: LIMIT -1"},
        {"SELECT ID FROM O6_TRD ORDER BY 1 LIMIT QTY",
         "ORA-00933: SQL command not properly ended: LIMIT QTY"},
        {"SELECT ID FROM O6_TRD NOT INDEXED",
         "ORA-00933: SQL command not properly ended: NOT INDEXED"},
        {"SELECT ID FROM O6_TRD INDEXED BY X",
         "ORA-00933: SQL command not properly ended: INDEXED BY X"},
        {"SELECT COUNT(*) FROM O6_TRD A NATURAL JOIN O6_TRD B ON A.ID = B.ID",
         "ORA-00933: SQL command not properly ended: ON"},
        {"SELECT COUNT(*) FROM O6_TRD A CROSS JOIN O6_TRD B USING (ID)",
         "ORA-00933: SQL command not properly ended: USING"},
        {"SELECT _rowid_ FROM O6_TRD", "ORA-00911: invalid character: _rowid_"},
        {"SELECT ID FROM O6_TRD WHERE ID = ?", "ORA-00911: invalid character: ?"},
        {"SELECT ?1 FROM O6_TRD", "ORA-00911: invalid character: ?1"},
        {"SELECT @X FROM O6_TRD", "ORA-00911: invalid character: @"},
        {"SELECT ID FROM O6_TRD WHERE ID = :ID", "ORA-01008: not all variables bound: :ID"},
        {"SELECT :1 FROM O6_TRD", "ORA-01008: not all variables bound: :1"},
        {"SELECT 1 \"x\"\" FROM t --\" FROM O6_TRD",
         "ORA-03001: unimplemented feature: \"x\"\" FROM t --\""},
        {"SELECT \"I\"\"D\" FROM O6_TRD", "ORA-03001: unimplemented feature: \"I\"\"D\""},
        {"SELECT 1 \"\" FROM O6_TRD", "ORA-01741: illegal zero-length identifier: \"\""},
        {"SELECT ID FROM O6_TRD WHERE NOT 1", "ORA-00920: invalid relational operator: 1"},
        {"SELECT ID FROM O6_TRD WHERE EXISTS SELECT 1 FROM DUAL",
         "ORA-00906: missing left parenthesis: EXISTS SELECT"},
        // An operand or a clause's content missing.
        {"SELECT ID FROM O6_TRD START WITH ID = 1 CONNECT BY PRIOR",
         "ORA-00936: missing expression: PRIOR"},
        {"SELECT ID FROM O6_TRD CONNECT BY PRIOR ID =",
         "ORA-00936: missing expression: PRIOR ID ="},
        {"SELECT ID FROM O6_TRD WHERE", "ORA-00936: missing expression: WHERE"},
        {"SELECT ID FROM O6_TRD WHERE ID = 1 AND", "ORA-00936: missing expression: AND"},
        {"SELECT ID FROM O6_TRD WHERE NOT", "ORA-00936: missing expression: NOT"},
        {"SELECT ID FROM O6_TRD WHERE ID = 1 OR (QTY > 1 AND)",
         "ORA-00936: missing expression: AND"},
        {"SELECT ID FROM O6_TRD ORDER BY", "ORA-00936: missing expression: ORDER BY"},
        {"SELECT FROM O6_TRD", "ORA-00936: missing expression: FROM"},
        {"SELECT ID, FROM O6_TRD", "ORA-00936: missing expression: FROM"},
        // Oracle's, not taken.
        {"SELECT * FROM O6_TRD A CROSS APPLY (SELECT B.QTY FROM O6_TRD B WHERE B.ID = A.ID)",
         "Oracle's CROSS APPLY is not taken here."},
        {"SELECT * FROM O6_TRD A OUTER APPLY (SELECT B.QTY FROM O6_TRD B WHERE B.ID = A.ID)",
         "Oracle's OUTER APPLY is not taken here."},
        {"SELECT * FROM O6_TRD A, LATERAL (SELECT B.QTY FROM O6_TRD B WHERE B.ID = A.ID)",
         "Oracle's LATERAL is not taken here."},
        {"SELECT * FROM O6_TRD A CROSS JOIN LATERAL (SELECT B.QTY FROM O6_TRD B WHERE B.ID = A.ID)",
         "Oracle's LATERAL is not taken here."},
    };
    // The same loop as in the first test. The check after it shows that the refused words are
    // refused only in clause position. Used as aliases, LIMIT and INDEXED answer "1|10" for row 1.
    // A CROSS JOIN filtered in WHERE gives 3. "- 10" with a space is a unary minus that no row
    // meets, so only ID 2 (QTY 20) answers.
    for (const Refused& c : cases)
        EXPECT_EQ(t.answer(c.sql).toStdString(), std::string("error: ") + c.message) << c.sql;
    // Their neighbours of Oracle's grammar answer.
    t.check({
        {"SELECT ID LIMIT, QTY INDEXED FROM O6_TRD WHERE ID = 1", "1|10"},
        {"SELECT COUNT(*) FROM O6_TRD A NATURAL JOIN O6_TRD B WHERE ID = 1", "1"},
        {"SELECT COUNT(*) FROM O6_TRD A CROSS JOIN O6_TRD B WHERE A.ID = B.ID", "3"},
        {"SELECT \"ID\" \"An Id\" FROM O6_TRD WHERE ID = 1", "1"},
        {"SELECT ID FROM O6_TRD WHERE NOT EXISTS (SELECT 1 FROM DUAL WHERE 1 = 0) AND ID = 2", "2"},
        {"SELECT ID FROM O6_TRD WHERE QTY = - 10 OR QTY = +20", "2"},
    });
}

// Oracle's own forms beside each refused one still answer.
TEST(OracleGate, OraclesFormsBesideThemAnswer) {
    // Built again from kTrades, so the counts below rest on the three rows and row 3's NULL
    // SETTLE.
    testing::TypedAnswers t(kTrades);
    // Worked values. COUNT(NVL(SETTLE, TDATE)) is 3 because row 3 falls back to its TDATE.
    // CAST(QTY AS CHAR(3)) pads to "10 ". AND binds tighter than OR, so the long WHERE keeps rows
    // 1 and 3. The union of TDATEs and SETTLEs is {04, 05, NULL}, which gives 3. In the last
    // entry, the running sum by SYM is 40 then 60, and RANK by SUM(QTY) puts XYZ (20) first.
    t.check({
        {"select nvl(qty, 0), greatest(id, 2), max(id) over () from o6_trd where id = 1", "10|2|1"},
        {"SELECT MAX(ID), MIN(QTY), COUNT(NVL(SETTLE, TDATE)), COUNT(NVL(SYM, 1)) FROM O6_TRD",
         "3|10|3|3"},
        {"SELECT CAST('7' AS NUMBER(3)), CAST(QTY AS CHAR(3)), CAST(QTY AS VARCHAR2(5)) "
         "FROM O6_TRD WHERE ID = 1",
         "7|10 |10"},
        {"SELECT ID FROM O6_TRD WHERE QTY = 10 OR QTY IS NULL OR SYM IS NOT NULL AND QTY <> 10 "
         "AND QTY != 20 ORDER BY ID",
         "1;3"},
        {"SELECT ID FROM O6_TRD WHERE SYM LIKE 'A%' AND QTY BETWEEN 5 AND 15 AND ID IN (1, 2)",
         "1"},
        {"SELECT ID FROM O6_TRD WHERE QTY ^= 20 ORDER BY ID", "1;3"},
        {"SELECT ID FROM O6_TRD WHERE (QTY > 15) AND NOT (SYM = 'XYZ') AND EXISTS (SELECT 1 "
         "FROM DUAL)",
         "3"},
        {"SELECT ID FROM O6_TRD ORDER BY ID OFFSET 1 ROWS FETCH FIRST 1 ROWS ONLY", "2"},
        {"SELECT \"ID\" FROM O6_TRD WHERE ID = 2", "2"},
        {"SELECT MOD(QTY, 20) FROM O6_TRD WHERE ID = 3", "10"},
        {"SELECT CASE WHEN QTY > 10 THEN 'y' ELSE 'n' END, CASE QTY WHEN 10 THEN 'ten' END "
         "FROM O6_TRD WHERE ID = 1",
         "n|ten"},
        {"SELECT COUNT(*) FROM O6_TRD A JOIN O6_TRD B ON A.ID = B.ID", "3"},
        {"SELECT COUNT(*) FROM O6_TRD A LEFT OUTER JOIN O6_TRD B USING (ID)", "3"},
        {"SELECT COUNT(*) FROM O6_TRD A CROSS JOIN O6_TRD B", "9"},
        {"SELECT COUNT(*) FROM O6_TRD A NATURAL JOIN O6_TRD B", "2"},
        {"SELECT COUNT(*) FROM (SELECT TDATE FROM O6_TRD UNION SELECT SETTLE FROM O6_TRD)", "3"},
        {"SELECT 'a' FROM DUAL UNION ALL SELECT NULL FROM DUAL", "a;"},
        {"SELECT ID FROM O6_TRD WHERE ID IN (SELECT ID FROM O6_TRD WHERE QTY > 10) ORDER BY ID",
         "2;3"},
        {"SELECT ID FROM (SELECT ID FROM O6_TRD ORDER BY ID DESC) WHERE ROWNUM = 1", "3"},
        {"SELECT ID FROM O6_TRD WHERE ID IN (SELECT ID FROM O6_TRD ORDER BY QTY DESC FETCH "
         "FIRST 1 ROWS ONLY)",
         "3"},
        {"SELECT * FROM (SELECT A.ID, B.ID BID FROM O6_TRD A, O6_TRD B WHERE A.ID = B.ID AND "
         "A.ID = 1)",
         "1|1"},
        {"SELECT COUNT(*) FROM (SELECT ID, ID FROM O6_TRD)", "3"},
        {"SELECT COUNT(*) N, MAX(ID) \"ROWS\" FROM O6_TRD", "3|3"},
        {"SELECT QTY NOTNULL, SYM GLOB FROM O6_TRD WHERE ID = 1", "10|ABC"},
        {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 2", "1;2"},
        {"SELECT SYM, SUM(SUM(QTY)) OVER (ORDER BY SYM), RANK() OVER (ORDER BY SUM(QTY)) "
         "FROM O6_TRD GROUP BY SYM ORDER BY SYM",
         "ABC|40|2;XYZ|60|1"},
    });
}

// A number followed at once by a name is the number and an alias; an exponent stays a number.
TEST(OracleGate, ANumberFollowedByANameIsANumberAndAnAlias) {
    // A fixture built only to reach its db handle.
    testing::TypedAnswers t(kTrades);
    // Read through the database handle rather than through check() so that the column name can be
    // inspected as well as the values.
    auto q = t.db.query("SELECT 0x10, TO_CHAR(1E5), 2.5e-1 FROM DUAL");
    // Stops the test if there is no row, so the value reads below never run on an empty result.
    ASSERT_TRUE(q.next());
    // "0x10" splits into the number 0 followed by the name X10.
    EXPECT_EQ(q.value(0).toString(), "0");
    // The unquoted alias comes back upper-cased, as X10.
    EXPECT_EQ(q.record().fieldName(0), "X10");
    // An exponent stays part of the number: 1E5 is 100000.
    EXPECT_EQ(q.value(1).toString(), "100000");
    // A negative exponent also stays numeric: 2.5e-1 is 0.25.
    EXPECT_EQ(q.value(2).toString(), "0.25");
    // "10AND" splits into 10 and AND, so only row 1 (QTY 10, ID 1) counts.
    t.check({{"SELECT COUNT(*) FROM O6_TRD WHERE QTY = 10AND ID = 1", "1"}});
}

// The program's own statements are no typed queries: the engine's forms stay theirs.
TEST(OracleGate, TheProgramsOwnStatementsPassAsWritten) {
    // The temporary directory holds a database file of its own, outside the TypedAnswers fixture.
    QTemporaryDir dir;
    // Opened with Create mode and an empty second argument, straight on the Database class.
    Database db(dir.filePath("ds"), {}, Database::OpenMode::Create);
    // The kTrades statements run through db.exec directly, not through a TypedAnswers.
    for (const char* sql : kTrades) db.exec(sql);
    // IFNULL, == and LIMIT, refused in the tests above, are expected to answer here. Row 3's NULL
    // SETTLE gives 'none' and QTY == 30 gives 1, hence "none|1".
    EXPECT_EQ(testing::typedAnswer(db,
                                   "SELECT IFNULL(SETTLE, 'none'), QTY == 30 FROM O6_TRD "
                                   "WHERE ID = 3 LIMIT 1"),
              "none|1");
}

}  // namespace
}  // namespace tv
