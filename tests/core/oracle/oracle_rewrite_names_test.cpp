#include <gtest/gtest.h>

#include <QDateTime>

#include "oracle_values.h"
#include "oracle_test_support.h"

namespace tv {
namespace {

TEST_F(OracleDialectTest, SysdateMovesByDaysAndKeepsItsTime) {
    const QDateTime before = QDateTime::currentDateTime().addDays(-1);
    const auto got = parseIsoDateTime(db.scalar("SELECT SYSDATE-1 FROM dual").toString());
    const QDateTime after = QDateTime::currentDateTime().addDays(-1);
    ASSERT_TRUE(got);
    EXPECT_GE(*got, before.addSecs(-1));
    EXPECT_LE(*got, after);
    EXPECT_EQ(db.scalar("SELECT TRUNC(SYSDATE) - TRUNC(SYSDATE - 3) FROM dual").toInt(), 3);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The far tables a statement names, as its rewrite reads them: quoted texts, quoted names and
// comments name none, a far schema is dropped, each table is named once.
TEST(LinkedTablesTest, NamesEachFarTableOnceOutsideLiteralsAndComments) {
    const struct {
        const char* sql;
        QStringList tables;
    } cases[] = {
        {"SELECT * FROM SYSADM.TRADES@bo T, clients@BO C, SYSADM.PARTYMST P",
         {"BO.TRADES", "BO.CLIENTS"}},
        {"SELECT (SELECT MAX(X) FROM A@L1) FROM A@L1, B@L2 WHERE 'C@L3' = \"D@L4\" -- E@L5\n",
         {"L1.A", "L2.B"}},
        {"SELECT 1 FROM dual /* T@BO */ WHERE 'x@y' IS NOT NULL", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(linkedTables(c.sql), c.tables) << c.sql;
}

// A linked table a working table stands for is read from it; the others over their links.
TEST(LinkedTablesTest, AWorkingTableStandsForItsLinkedTable) {
    Catalogue catalogue;
    catalogue.workingTable = [](const QString& linked) {
        return linked == QLatin1String("BO.TRADES") ? QStringLiteral("TV_FAR_1.TRADES")
                                                    : QString();
    };
    const Translation t =
        translateOracle("SELECT T.ID FROM SYSADM.TRADES@BO T, CLIENTS@BO C", catalogue);
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.statements, QStringList{"SELECT T.ID FROM TV_FAR_1.TRADES T, BO.CLIENTS C"});
    EXPECT_EQ(t.links, QStringList{"BO"});
}

}  // namespace
}  // namespace tv
