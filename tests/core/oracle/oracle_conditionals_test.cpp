#include "oracle_dialect.h"
#include "typed_answers.h"

namespace tv {
namespace {

// BROK 0 on the first row: the guard every desk writes around LOTS / BROK. S is a number's
// text except on the last row; C is CHAR(4); K has no declared type.
const std::initializer_list<const char*> kTables = {
    "CREATE TABLE T (ID NUMBER, BROK NUMBER, LOTS NUMBER, S VARCHAR2(10), C CHAR(4), "
    "TDATE DATE)",
    "INSERT INTO T VALUES (1, 0, 10, '7', 'AB', '2024-01-01'), "
    "(2, 4, 10, '5', 'MUM', '2024-01-02'), (8, 2, 6, 'x9', NULL, NULL)",
    "CREATE TABLE U (ID NUMBER, K)",
    "INSERT INTO U VALUES (1, 1), (2, '01')",
};

// DECODE and NVL2 evaluate a result only where they return it, and DECODE its searches only
// until one matches, as CASE and COALESCE do; a result returned still raises its error.
TEST(OracleConditionals, EvaluateOnlyWhatTheyReturn) {
    testing::TypedAnswers t(kTables);
    t.check({
        {"SELECT SUM(DECODE(BROK,0,NULL,LOTS/BROK)) FROM T", "5.5"},
        {"SELECT DECODE(BROK,0,0,1/BROK) FROM T ORDER BY ID", "0;0.25;0.5"},
        {"SELECT DECODE(ID,8,-1,TO_NUMBER(SUBSTR(S,1,1))) FROM T ORDER BY ID", "7;5;-1"},
        {"SELECT DECODE(BROK,0,'zero',4/BROK,'match','other') FROM T ORDER BY ID",
         "zero;other;match"},
        {"SELECT NVL2(NULLIF(BROK,0),LOTS/BROK,-1), NVL2(TDATE,TO_NUMBER(S),0) FROM T "
         "ORDER BY ID",
         "-1|7;2.5|5;3|0"},
        {"SELECT SUM(CASE WHEN BROK = 0 THEN NULL ELSE LOTS/BROK END), "
         "SUM(COALESCE(TO_NUMBER(NULLIF(S,'x9')),LOTS/BROK)) FROM T",
         "5.5|15"},
        {"SELECT DECODE(BROK,0,1/BROK,0) FROM T WHERE ID = 1", "error: divisor is equal to zero"},
        {"SELECT DECODE(ID,8,TO_NUMBER(S),0) FROM T WHERE ID = 8", "error: ORA-01722"},
        {"SELECT NVL2(TDATE,0,TO_NUMBER(S)) FROM T WHERE ID = 8", "error: ORA-01722"},
    });
}

// Each branch keeps its conversion: the result as the first result's type (a text where that
// is NULL, a date then in the default format), only the branch returned converted; CHAR
// blank-padded against text literals; NULL matching NULL; a search of no declared type compared
// as its value is stored. A value the layer converts is refused in the name of the function
// typed.
TEST(OracleConditionals, BranchesKeepTheirConversions) {
    testing::TypedAnswers t(kTables);
    t.check({
        {"SELECT DECODE(ID,1,10,'20') + 1, DECODE(ID,8,10,S) FROM T ORDER BY ID",
         "11|7;21|5;21|10"},
        {"SELECT DECODE(ID,1,NULL,TDATE) FROM T WHERE ID = 2", "02-JAN-2024"},
        {"SELECT DECODE(C,'AB','a','MUM','m','none'), DECODE(C,NULL,'none','some') FROM T "
         "ORDER BY ID",
         "a|some;m|some;none|none"},
        {"SELECT DECODE('1',K,'y','n') FROM U ORDER BY ID", "y;n"},
        {"SELECT DECODE(BROK,0,'none','some') B, SUM(LOTS) FROM T "
         "GROUP BY DECODE(BROK,0,'none','some') ORDER BY B",
         "none|10;some|16"},
        {"SELECT DECODE(ID,1,10,S) FROM T ORDER BY ID",
         "error: ORA-01722: invalid number: 'x9' (DECODE)"},
        {"SELECT NVL2(TDATE,1,S) FROM T ORDER BY ID",
         "error: ORA-01722: invalid number: 'x9' (NVL2)"},
    });
}

// Conditionals nested as the desks nest them answer; a DECODE inside the first search of
// another, of no known type, many levels deep, is written again in a text that grows with the
// levels, not with their product.
TEST(OracleConditionals, NestedConditionals) {
    testing::TypedAnswers t(kTables);
    auto nested = [](const char* form, int levels) {
        QString sql = QStringLiteral("K");
        for (int level = 0; level < levels; ++level) sql = QString::fromLatin1(form).arg(sql);
        return sql;
    };
    t.check({
        {"SELECT DECODE(BROK,0,0,DECODE(ID,2,LOTS/BROK,DECODE(ID,8,-LOTS/BROK,NULL))), "
         "NVL2(C,DECODE(C,'AB',1,2),DECODE(BROK,0,0,1/BROK)) FROM T ORDER BY ID",
         "0|1;2.5|2;-3|0.5"},
    });
    QString results = QStringLiteral("ID");
    for (int level = 0; level < 12; ++level)
        results = QStringLiteral("DECODE(BROK,%1,-1,%2)").arg(level + 10).arg(results);
    EXPECT_EQ(t.answer(QStringLiteral("SELECT %1 FROM T ORDER BY ID").arg(results)), "1;2;8");
    EXPECT_EQ(
        t.answer(QStringLiteral("SELECT %1 FROM U ORDER BY ID").arg(nested("DECODE(K,%1,K,K)", 6))),
        "1;01");
    const Translation deep =
        translateOracle(QStringLiteral("SELECT %1 FROM U").arg(nested("DECODE(K,%1,K,K)", 20)),
                        Catalogue{}, Arithmetic::Decimal);
    ASSERT_TRUE(deep.error.isEmpty()) << deep.error.toStdString();
    EXPECT_LT(deep.statements.join(' ').size(), 100000);
}

// A CASE without its END is Oracle's missing keyword, wherever the query goes on after it.
TEST(OracleConditionals, ACaseWithoutItsEndIsAMissingKeyword) {
    testing::TypedAnswers t(kTables);
    t.check({
        {"SELECT CASE 1 WHEN 1 THEN 2 FROM DUAL", "error: ORA-00905: missing keyword"},
        {"SELECT CASE WHEN ID = 1 THEN 2 ELSE 3 X FROM T", "error: ORA-00905: missing keyword"},
        {"SELECT CASE WHEN ID = 1 THEN CASE C WHEN 'AB' THEN 1 END FROM T",
         "error: ORA-00905: missing keyword"},
        {"SELECT CASE WHEN ID = 1 THEN CASE C WHEN 'AB' THEN 1 END END FROM T ORDER BY ID",
         "1;;"},
    });
}

}  // namespace
}  // namespace tv
