#include <gtest/gtest.h>

#include "database.h"
#include "interaction.h"
#include "query_builder.h"
#include "temp_install.h"

namespace tv {
namespace {

// Through the operator's own bounded connection: a row generator a hundred thousand levels
// deep, and flat chains of a thousand terms over a trade's columns (+ and *, ||, AND, OR), each
// answer as Oracle's.
TEST(QueryBuilderLongForms, DeepGeneratorsAndLongChainsAnswer) {
    testing::TempInstall install;
    install.db().exec("CREATE TABLE SYSADM.TVQTY (TRN_QTY NUMBER, TRN_RATE NUMBER)");
    install.db().exec("INSERT INTO SYSADM.TVQTY VALUES (0.1, 2), (NULL, 3)");
    install.db().exec("CREATE TABLE SYSADM.TVONE (K NUMBER)");
    install.db().exec("INSERT INTO SYSADM.TVONE VALUES (1)");
    ScriptedInteraction ui;
    QueryBuilder b(install.db(), ui, install.settings().workFolder());

    auto out = b.run("SELECT COUNT(*), MAX(LEVEL) FROM SYSADM.TVONE CONNECT BY LEVEL <= 100000");
    ASSERT_TRUE(out.grid) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(out.grid->rows, (QList<QStringList>{{"100000", "100000"}}));

    QStringList terms;
    for (int k = 0; k < 1000; ++k) terms << (k % 2 ? "TRN_QTY" : "TRN_QTY * TRN_RATE");
    out = b.run("SELECT " + terms.join(" + ") + " FROM SYSADM.TVQTY");
    ASSERT_TRUE(out.grid) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(out.grid->rows, (QList<QStringList>{{"150"}, {""}}));

    // Flat chains of ||, AND and OR past the engine's most arguments and depth.
    QStringList texts, ands, ors;
    for (int k = 0; k < 1200; ++k) {
        texts << "K";
        ands << QString("K < %1").arg(k + 2);
        ors << QString("K = %1").arg(k + 1);
    }
    out = b.run("SELECT LENGTH(" + texts.join(" || ") + ") FROM SYSADM.TVONE WHERE " +
                ands.join(" AND ") + " AND (" + ors.join(" OR ") + ")");
    ASSERT_TRUE(out.grid) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(out.grid->rows, (QList<QStringList>{{"1200"}}));
}

}  // namespace
}  // namespace tv
