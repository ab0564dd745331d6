#include "grouping_fixture.h"

namespace tv::testing {
namespace {

using ColumnHeadings = GroupingTest;

// An unnamed expression is headed by its text as typed, upper-cased and without blanks, as
// Oracle heads it, however the translation rewrites it; an alias, a column and * keep theirs,
// each name not quoted upper-cased (a sub-query's column too, and an alias that is a word of
// a clause here but no reserved word of Oracle's).
TEST_F(ColumnHeadings, AnUnnamedExpressionIsHeadedAsTyped) {
    const struct {
        const char* sql;
        const char* headings;
    } cases[] = {
        {"SELECT 1 + 2, 5 - length('abc'), amt * 2, 'a' || symbol, qty / 4 FROM TRD",
         "1+2|5-LENGTH('ABC')|AMT*2|'A'||SYMBOL|QTY/4"},
        {"SELECT 'Buy side', t.amt, id, COUNT(*) OVER () FROM TRD t",
         "'BUYSIDE'|AMT|ID|COUNT(*)OVER()"},
        {"SELECT amt + 1 total, amt - 1 AS \"Less\", MAX(qty) FROM TRD GROUP BY amt",
         "TOTAL|Less|MAX(QTY)"},
        {"SELECT * FROM (SELECT amt * 2 FROM TRD)", "AMT*2"},
        {"SELECT t.*, id + 0 FROM TRD t WHERE id = 1",
         "ID|CLIENT|SYMBOL|SIDE|TDATE|AMT|QTY|ID+0"},
        {"SELECT * FROM (SELECT id, t.client, \"QTY\" FROM TRD t)", "ID|CLIENT|QTY"},
        {"WITH w AS (SELECT amt, side s FROM TRD) SELECT w.*, w.amt FROM w", "AMT|S|AMT"},
        {"WITH w (a, \"b\") AS (SELECT id, client FROM TRD) SELECT * FROM w WHERE a = 1",
         "A|b"},
        {"SELECT MAX(tdate) last, MIN(id) first, 1 key, 2 nulls, 3 \"mixed\" FROM TRD",
         "LAST|FIRST|KEY|NULLS|mixed"},
    };
    for (const auto& c : cases) EXPECT_EQ(headings(c.sql).toStdString(), c.headings) << c.sql;
    // An ORDER BY and a compound still find the named items.
    check({
        {"SELECT amt * 2 FROM TRD WHERE amt IS NOT NULL ORDER BY amt * 2 DESC",
         "400.4;200.2;0.4;0.2"},
        {"SELECT amt * 2 FROM TRD WHERE id < 3 UNION SELECT qty FROM TRD WHERE id = 3 "
         "ORDER BY 1",
         "5;200.2;400.4"},
        {"SELECT TO_CHAR(MAX(TDATE), 'YYYY-MM-DD') LAST, MIN(ID) FIRST FROM TRD",
         "2024-04-30|1"},
    });
}

}  // namespace
}  // namespace tv::testing
