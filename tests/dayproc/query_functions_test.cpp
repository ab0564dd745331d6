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
        "EXP(0), LN(1), LOG(10, 1000), "
        "CASE WHEN TRUNC(SYSDATE) = TO_DATE(TO_CHAR(SYSDATE, 'YYYYMMDD'), 'YYYYMMDD') THEN 1 END, "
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
    // The sequence function stays out: it writes, and it is none of Oracle's names.
    try {
        reader.run("SELECT TV_NEXTVAL('X') FROM SYSADM.PARTYMST");
        ADD_FAILURE() << "TV_NEXTVAL was called";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "ORA-00904: \"TV_NEXTVAL\": invalid identifier");
    }
}

// The operator's TIMESTAMP values and their differences, through the grid: shown as Oracle
// shows them, headed as typed.
TEST(QueryFunctions, TypedQueriesTakeTimestampsAndIntervals) {
    testing::TempInstall install;
    ReadOnlyQueryConnection reader(install.dataFolder(), install.settings().workFolder());
    const QueryGrid grid = reader.run(
        "SELECT TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP '2024-01-01 08:30:00' AS d, "
        "TO_CHAR(TIMESTAMP '2024-01-02 03:04:05.678', 'FF3') AS f FROM dual "
        "WHERE TIMESTAMP '2024-01-02 10:00:00' - TIMESTAMP '2024-01-01 08:30:00' > "
        "INTERVAL '1' DAY");
    EXPECT_EQ(grid.headers, (QStringList{"D", "F"}));
    EXPECT_EQ(grid.rows, (QList<QStringList>{{"+01 01:30:00.000000", "678"}}));
}

// A typed query works on Oracle's NUMBER: decimal arithmetic in its WHERE and its columns, every
// digit of a number kept in the grid, and a number past what is kept refused by name.
TEST(QueryFunctions, TypedQueriesWorkOnOraclesNumbers) {
    testing::TempInstall install;
    for (const char* code : {"C1", "C2", "C3"})
        install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE) VALUES (?)", {code});
    ReadOnlyQueryConnection reader(install.dataFolder(), install.settings().workFolder());
    EXPECT_EQ(reader.run("SELECT COUNT(*) FROM SYSADM.PARTYMST WHERE 0.1+0.2 = 0.3").rows,
              (QList<QStringList>{{"3"}}));
    const QueryGrid grid = reader.run(
        "SELECT 0.1+0.2, FLOOR((0.1+0.7)*10), FLOOR(0.29*100), CEIL(0.07*100), MOD(0.3,0.1), "
        "MOD(75.0025,0.0025), REMAINDER(11,4), TO_CHAR(123456789012345678), "
        "TO_CHAR(9007199254740993), TO_NUMBER('1234567890123456789'), "
        "LPAD(123456789012345678,20,'0'), TO_CHAR(1234567890.123456789), "
        "TO_CHAR(9223372036854775807+1), 1234567.12345678, 0.000000000012345, 1/3 "
        "FROM SYSADM.PARTYMST WHERE PAR_CODE = 'C1'");
    ASSERT_EQ(grid.rows.size(), 1);
    EXPECT_EQ(grid.rows[0],
              (QStringList{"0.3", "8", "29", "7", "0", "0", "-1", "123456789012345678",
                           "9007199254740993", "1234567890123456789", "00123456789012345678",
                           "1234567890.123456789", "9223372036854775808", "1234567.12345678",
                           "0.000000000012345", ".3333333333333333333333333333333333333333"}));
    try {
        reader.run("SELECT 1234567890123456789012345678901234567890.5 FROM SYSADM.PARTYMST");
        ADD_FAILURE() << "a number of 41 digits was answered";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("1234567890123456789012345678901234567890.5"))
            << e.message().toStdString();
    }
}

}  // namespace
}  // namespace tv
