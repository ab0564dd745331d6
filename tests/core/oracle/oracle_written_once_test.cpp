#include "oracle_forms_fixture.h"

namespace tv {
namespace {

QString nestedText(const char* level, const char* inner, int depth, const char* statement) {
    QString text = QString::fromUtf8(inner);
    for (int k = 0; k < depth; ++k) text = QString::fromUtf8(level).replace("%1", text);
    return QString::fromUtf8(statement).replace("%1", text);
}

// Each form nested deeper and deeper: the text written and the work done (the times a check
// standing for the text is asked, once every so much work) grow with the text, level by level,
// never double: each operand is written and translated once.
TEST(OracleTranslation, WorkAndTextGrowWithTheTextNotWithTheDepth) {
    const struct {
        const char* level;
        const char* inner;
        const char* statement;
    } forms[] = {
        {"(SELECT %1 FROM dual)", "1", "SELECT %1 FROM dual"},
        {"NVL((SELECT %1 FROM dual), 0)", "1", "SELECT %1 FROM dual"},
        // A name no table is known to have: the sub-query stays where it stands.
        {"(SELECT %1 FROM dual WHERE dummy = 'X')", "1", "SELECT %1 FROM dual"},
        {"CASE WHEN %1 BETWEEN 0 AND 2 THEN 1 ELSE 0 END", "1", "SELECT %1 FROM dual"},
        {"CASE WHEN %1 NOT BETWEEN 3 AND 4 THEN 1 ELSE 0 END", "1", "SELECT %1 FROM dual"},
        {"CASE WHEN %1 > ALL (SELECT 0 FROM dual) THEN 1 ELSE 0 END", "1", "SELECT %1 FROM dual"},
        {"CASE WHEN %1 > ANY (0, -1) THEN 1 ELSE 0 END", "1", "SELECT %1 FROM dual"},
        {"SELECT K FROM T GROUP BY K HAVING SUM(K) > ALL (%1)", "SELECT 0 FROM dual", "%1"},
        {"CASE WHEN %1 LIKE '1%' THEN 1 ELSE 0 END", "1", "SELECT %1 FROM dual"},
        {"CASE WHEN %1 IN (1, 2) THEN 1 ELSE 0 END", "1", "SELECT %1 FROM dual"},
        {"DECODE(%1, 1, 1, 0)", "1", "SELECT %1 FROM dual"},
        {"DECODE(1, 1, %1, 0)", "1", "SELECT %1 FROM dual"},
        {"NVL2(%1, 1, 0)", "1", "SELECT %1 FROM dual"},
        {"NULLIF(%1, 'B')", "'A'", "SELECT %1 FROM dual"},
        {"NULLIF(%1, TIMESTAMP '2024-01-01 00:00:00')", "DATE '2024-01-01'", "SELECT %1 FROM dual"},
        {"CASE WHEN 1 = 1 THEN %1 END", "1", "SELECT %1 FROM dual"},
        {"(%1 + 1)", "1", "SELECT %1 FROM dual"},
        {"('a' || %1)", "'a'", "SELECT %1 FROM dual"},
        {"SELECT * FROM (%1)", "SELECT 1 AS X FROM dual", "%1"},
        {"SELECT 1 FROM dual WHERE 1 IN (%1)", "SELECT 1 FROM dual", "%1"},
        {"SELECT 1 FROM dual WHERE EXISTS (%1)", "SELECT 1 FROM dual", "%1"},
    };
    auto translated = [](const QString& sql, int& asked) {
        const TranslationCheck counting(
            sql, [](void* p) { return ++*static_cast<int*>(p), 0; }, &asked);
        const Translation t = translateOracle(sql, Catalogue{}, Arithmetic::Decimal);
        EXPECT_EQ(t.error, QString()) << sql.left(80).toStdString();
        return t.statements.value(0).size();
    };
    for (const auto& f : forms) {
        int askedHalf = 0, asked = 0;
        const qsizetype half =
            translated(nestedText(f.level, f.inner, 100, f.statement), askedHalf);
        const qsizetype whole = translated(nestedText(f.level, f.inner, 200, f.statement), asked);
        EXPECT_LE(whole, 2.1 * half) << f.level;
        EXPECT_LE(asked, 2.5 * askedHalf + 2) << f.level;
    }
}

using WrittenOnceTest = OracleFormsFixture;

// What is written once keeps Oracle's answers: a scalar sub-query's second row is ORA-01427
// wherever it stands (uncorrelated, correlated, under a group function's one row none is asked
// for), and only where the branch holding it is taken; BETWEEN and NOT BETWEEN of a worked-out
// value with a NULL bound unknown; ANY and ALL over a list with x worked out, and of a group
// function beside a sub-query's texts, nested, or a text no number; NULLIF of CHARs
// blank-padded; a DECODE or a CASE whose result nests another, with a NULL condition; a
// concatenation nested in another; WITH queries of the statement beside the sub-queries that
// name them.
TEST_F(WrittenOnceTest, OperandsWrittenOnceKeepOraclesAnswers) {
    check({
        {"SELECT (SELECT ID FROM SYSADM.TRADE WHERE ID = 2) FROM dual", "2"},
        {"SELECT (SELECT ID FROM SYSADM.TRADE WHERE ID > 3) FROM dual", "error: ORA-01427"},
        {"SELECT (SELECT ID FROM SYSADM.TRADE WHERE ID > 9) FROM dual", ""},
        {"SELECT NVL((SELECT NVL((SELECT QTY FROM SYSADM.TRADE WHERE ID = 5), 7) FROM dual), 0) "
         "FROM dual",
         "7"},
        {"SELECT CASE WHEN 1 = 0 THEN (SELECT ID FROM SYSADM.TRADE) ELSE 5 END FROM dual", "5"},
        {"SELECT (WITH W AS (SELECT ID FROM SYSADM.TRADE) SELECT ID FROM W) FROM dual",
         "error: ORA-01427"},
        {"SELECT (WITH W AS (SELECT ID FROM SYSADM.TRADE) SELECT MAX(ID) FROM W) FROM dual", "5"},
        {"SELECT C.CODE, (SELECT T.ID FROM SYSADM.TRADE T WHERE T.CLIENT = C.CODE) FROM "
         "SYSADM.CLIENT C WHERE C.CODE = 'C2'",
         "C2|3"},
        {"SELECT C.CODE, (SELECT T.ID FROM SYSADM.TRADE T WHERE T.CLIENT = C.CODE) FROM "
         "SYSADM.CLIENT C",
         "error: ORA-01427"},
        {"SELECT C.CODE, (SELECT MAX(T.ID) FROM SYSADM.TRADE T WHERE T.CLIENT = C.CODE) FROM "
         "SYSADM.CLIENT C ORDER BY C.CODE",
         "C1|2;C2|3;C3|"},
        {"SELECT ID FROM SYSADM.TRADE WHERE QTY / 100 BETWEEN 1 AND 2 ORDER BY ID", "1;2"},
        {"SELECT ID FROM SYSADM.TRADE WHERE QTY / 100 NOT BETWEEN 1 AND 2 ORDER BY ID", "3;4"},
        {"SELECT COUNT(*) FROM SYSADM.TRADE WHERE QTY / 100 BETWEEN 1 AND NULL", "0"},
        {"SELECT ID FROM SYSADM.TRADE WHERE NOT (QTY / 100 BETWEEN 3 AND NULL) ORDER BY ID",
         "1;2;4"},
        {"SELECT ID FROM SYSADM.TRADE WHERE QTY * 2 + 1 > ALL (200, '400') ORDER BY ID", "2;3"},
        {"SELECT ID FROM SYSADM.TRADE WHERE QTY * 2 + 1 < ANY (150, NULL) ORDER BY ID", "4"},
        {"SELECT COUNT(*) FROM SYSADM.TRADE WHERE NOT (QTY * 2 > ALL (1, NULL))", "0"},
        {"SELECT CLIENT FROM SYSADM.TRADE GROUP BY CLIENT HAVING MAX(SIDE) >= ALL (SELECT SIDE "
         "FROM SYSADM.TRADE WHERE CLIENT = 'C1') ORDER BY CLIENT",
         "C1;"},
        {"SELECT CLIENT FROM SYSADM.TRADE GROUP BY CLIENT HAVING COUNT(*) > ANY (SELECT K FROM "
         "SYSADM.PARA GROUP BY K HAVING SUM(K) < ALL (SELECT QTY FROM SYSADM.TRADE WHERE QTY > "
         "0)) ORDER BY CLIENT",
         "C1"},
        {"SELECT CLIENT FROM SYSADM.TRADE GROUP BY CLIENT HAVING COUNT(*) = ALL (SELECT 'x' FROM "
         "dual)",
         "error: ORA-01722"},
        {"SELECT NULLIF(NULLIF(CAST('AB' AS CHAR(4)), 'X'), 'AB  ') FROM dual", ""},
        {"SELECT NULLIF(NULLIF(CAST('AB' AS CHAR(4)), 'AB'), 'X') FROM dual", ""},
        {"SELECT NULLIF(NULLIF(CAST('AB' AS CHAR(4)), 'X'), 'Y') || '#' FROM dual", "AB  #"},
        {"SELECT DECODE(CLIENT, 'C1', DECODE(SIDE, 'B', 'BUY', 'SELL'), 'OTHER') FROM "
         "SYSADM.TRADE ORDER BY ID",
         "BUY;SELL;OTHER;OTHER;OTHER"},
        {"SELECT DECODE(CLIENT, NULL, DECODE(SIDE, 'S', 'NONE')) FROM SYSADM.TRADE ORDER BY ID",
         ";;;;NONE"},
        {"SELECT CASE WHEN QTY > 100 THEN CASE WHEN SIDE = 'B' THEN 'BIG BUY' END END FROM "
         "SYSADM.TRADE ORDER BY ID",
         ";;BIG BUY;;"},
        {"SELECT CASE WHEN QTY > 100 THEN CASE WHEN SIDE = 'S' THEN 'BIG SELL' END ELSE 'SMALL' "
         "END FROM SYSADM.TRADE ORDER BY ID",
         "SMALL;BIG SELL;;SMALL;SMALL"},
        {"SELECT ('<' || (CLIENT || ('-' || SIDE))) || '>' FROM SYSADM.TRADE WHERE ID IN (1, 5) "
         "ORDER BY ID",
         "<C1-B>;<-S>"},
        {"SELECT ((QTY + 1) * 2) - 3 FROM SYSADM.TRADE WHERE ID = 1", "199"},
        // Parentheses no longer written keep what stood in them apart from the words around.
        {"SELECT CASE WHEN(CLIENT||'a')='C1a' THEN(1+2) ELSE(3+4) END FROM(SELECT CLIENT FROM "
         "SYSADM.TRADE WHERE ID IN(1,3))X ORDER BY 1",
         "3;7"},
        {"WITH W AS (SELECT CODE FROM SYSADM.CLIENT) SELECT (SELECT COUNT(*) FROM W), "
         "(SELECT MAX(ID) FROM SYSADM.TRADE WHERE CLIENT IN (SELECT CODE FROM W)) FROM dual",
         "3|3"},
        {"SELECT (WITH W AS (SELECT CODE FROM SYSADM.CLIENT WHERE CODE > 'C1') SELECT "
         "(SELECT COUNT(*) FROM W) FROM dual) FROM dual",
         "2"},
    });
}

}  // namespace
}  // namespace tv
