#include <gtest/gtest.h>

#include "database.h"
#include "query_builder.h"
#include "temp_install.h"

namespace tv {
namespace {

// A typed query may call Oracle's functions as the dialect translates them, its math functions
// (which stand in place of SQLite's own of the same names) among them, and gets Oracle's answers.
TEST(QueryFunctions, TypedQueriesSpeakOracle) {
    testing::TempInstall install;
    install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'one two')");
    ReadOnlyQueryConnection reader(install.dataFolder(), install.settings().workFolder());
    const QueryGrid grid = reader.run(
        "SELECT TRUNC(15.79, 1), MOD(-11, 4), CEIL(15.2), FLOOR(-15.2), POWER(2, 10), SQRT(16), "
        "EXP(0), LN(1), LOG(10, 1000), TRUNC(SYSDATE) = DATE('now', 'localtime'), "
        "GREATEST(1, 3, 2), LEAST('b', 'a'), ADD_MONTHS(TO_DATE('31-01-2024', 'DD-MM-YYYY'), 1), "
        "LAST_DAY(TO_DATE('10-02-2023', 'DD-MM-YYYY')), "
        "MONTHS_BETWEEN(TO_DATE('31-03-2024', 'DD-MM-YYYY'), TO_DATE('29-02-2024', 'DD-MM-YYYY')), "
        "NEXT_DAY(TO_DATE('15-10-2009', 'DD-MM-YYYY'), 'TUESDAY'), NVL2(PAR_NAME, 'Y', 'N'), "
        "INITCAP(PAR_NAME), CHR(65), ASCII('A'), TO_CHAR(1234.5, '999,999.99'), "
        "TO_NUMBER('$2,304.25', '$9,999.99'), TRIM(LEADING 'o' FROM PAR_NAME) "
        "FROM SYSADM.PARTYMST");
    ASSERT_EQ(grid.rows.size(), 1);
    EXPECT_EQ(grid.rows[0],
              (QStringList{"15.7", "-3", "16", "-16", "1024", "4", "1", "0", "3", "1", "3", "a",
                           "2024-02-29", "2023-02-28", "1", "2009-10-20", "Y", "One Two", "A",
                           "65", "   1,234.50", "2304.25", "ne two"}));
    // The sequence function stays out: it writes.
    try {
        reader.run("SELECT TV_NEXTVAL('X') FROM SYSADM.PARTYMST");
        ADD_FAILURE() << "TV_NEXTVAL was called";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message().toUpper(), "THE FUNCTION TV_NEXTVAL CANNOT BE USED IN A QUERY.");
    }
}

}  // namespace
}  // namespace tv
