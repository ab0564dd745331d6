#include <gtest/gtest.h>

#include "database.h"
#include "query_builder.h"
#include "temp_install.h"

namespace tv {
namespace {

// `level` (its inner level at %1) `depth` times around `inner`, in `statement` at %1.
QString nested(const QString& level, const QString& inner, int depth,
               const QString& statement = QStringLiteral("SELECT %1 FROM dual")) {
    QString text = inner;
    for (int k = 0; k < depth; ++k) text = QString(level).replace("%1", text);
    return QString(statement).replace("%1", text);
}

// Queries nested as deep as Oracle reads them, through the operator's own connection: each
// answered as Oracle answers it, the engine's parser reading text that nests less than what was
// typed; what the engine still cannot read refused in the program's words.
TEST(QueryBuilderNesting, NestedQueriesAnswerAsOracleDoes) {
    testing::TempInstall install;
    install.db().exec("CREATE TABLE SYSADM.TWO (K NUMBER)");
    install.db().exec("INSERT INTO SYSADM.TWO VALUES (1), (2)");
    ReadOnlyQueryConnection reader(install.dataFolder(), install.settings().workFolder());
    const QString tooDeep = "The query is nested too deep to be read.";
    const struct {
        QString sql;
        QString answer;  // the first row's values joined by '|', or the message
    } cases[] = {
        {nested("(%1 + 1)", "1", 25), "26"},
        {nested("CASE WHEN 1 = 1 THEN %1 END", "1", 20), "1"},
        {nested("CASE WHEN K = 2 THEN 0 ELSE %1 END", "K", 20,
                "SELECT %1 FROM SYSADM.TWO WHERE K = 1"),
         "1"},
        {nested("DECODE(%1, 1, 1, 0)", "1", 20), "1"},
        {nested("DECODE(1, 1, %1, 0)", "7", 20), "7"},
        {nested("('a' || %1)", "'a'", 40, "SELECT LENGTH(%1) FROM dual"), "41"},
        {nested("SELECT * FROM (%1)", "SELECT 1 AS X FROM dual", 16, "%1"), "1"},
        {nested("SELECT K FROM SYSADM.TWO WHERE K IN (%1)", "SELECT 2 FROM dual", 12, "%1"), "2"},
        {nested("(SELECT %1 FROM dual)", "1", 9), "1"},
        {nested("NVL((SELECT %1 FROM dual), 0)", "NULL", 8), "0"},
        {nested("(SELECT %1 FROM dual)", "1", 60), "1"},
        {nested("(SELECT %1 FROM dual)", "(SELECT K FROM SYSADM.TWO)", 9),
         "ORA-01427: single-row subquery returns more than one row"},
        // As deep as Oracle nests them, past what the engine's parser reads of the same text:
        // parentheses, CASE in a result or in ELSE, NVL and COALESCE, DECODE in a result, signs
        // before parentheses; a compound of more parts than the engine takes in one.
        {nested("(%1)", "1", 100), "1"},
        {nested("(%1)", "K", 150, "SELECT %1 FROM SYSADM.TWO WHERE K = 2"), "2"},
        {nested("CASE WHEN 1 = 1 THEN %1 END", "1", 25), "1"},
        {nested("CASE WHEN K = 2 THEN 0 ELSE %1 END", "K", 60,
                "SELECT %1 FROM SYSADM.TWO WHERE K = 1"),
         "1"},
        {nested("CASE WHEN K > 1 THEN %1 ELSE 9 END", "K", 255,
                "SELECT %1 FROM SYSADM.TWO WHERE K = 2"),
         "2"},
        {nested("CASE K WHEN 2 THEN %1 END", "K", 40, "SELECT %1 FROM SYSADM.TWO WHERE K = 2"),
         "2"},
        {nested("CASE K WHEN 2 THEN %1 END", "K", 40, "SELECT NVL(%1, 0) FROM SYSADM.TWO WHERE K = 1"),
         "0"},
        {nested("NVL(%1, 0)", "NULL", 50), "0"},
        {nested("NVL(NULL, %1)", "3", 50), "3"},
        {nested("COALESCE(NULL, %1, 4)", "NULL", 200), "4"},
        {nested("DECODE(1, 1, %1, 0)", "7", 30), "7"},
        {nested("DECODE(K, 2, %1, 0)", "K", 30, "SELECT %1 FROM SYSADM.TWO WHERE K = 2"), "2"},
        {nested("-(%1)", "1", 20), "1"},
        {nested("-(%1)", "K", 21, "SELECT %1 FROM SYSADM.TWO WHERE K = 2"), "-2"},
        {nested("%1 UNION ALL SELECT 1 FROM dual", "SELECT 1 FROM dual", 599,
                "SELECT COUNT(*) FROM (%1)"),
         "600"},
        {nested("%1 UNION SELECT K FROM SYSADM.TWO", "SELECT K FROM SYSADM.TWO", 700,
                "SELECT COUNT(*), SUM(K) FROM (%1)"),
         "2|3"},
        // Past what the engine reads: its expressions' depth.
        {nested("(SELECT %1 FROM dual)", "1", 400), tooDeep},
    };
    for (const auto& c : cases) {
        QString answer;
        try {
            const QueryGrid grid = reader.run(c.sql);
            answer = grid.rows.isEmpty() ? QStringLiteral("no rows") : grid.rows[0].join('|');
        } catch (const DbError& e) {
            answer = e.message();
        }
        EXPECT_EQ(answer, c.answer) << c.sql.left(100).toStdString();
    }
}

}  // namespace
}  // namespace tv
