// The query builder's table list: choosing the table it already shows brings the table back
// after a typed query replaced it in the grid.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "query_builder_window.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(QueryBuilderTableList, ChoosingTheShownTableAgainShowsItAgain) {
    testing::TempInstall install;
    install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'x')");
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    QueryBuilderWindow window{ctx};
    const int partymst = window.Combo1->findText("PARTYMST");
    ASSERT_GE(partymst, 0);
    auto choose = [&](QComboBox* list, int index) {
        // What the operator's pick in the drop-down does: the index, then the activation.
        list->setCurrentIndex(index);
        emit list->activated(index);
    };
    auto shown = [&] { return window.Grid1->headerText(1) + "|" + window.Grid1->text(1, 1); };

    choose(window.Combo1, partymst);
    const QString table = shown();
    ASSERT_NE(window.Grid1->maxRows(), 0);
    EXPECT_NE(table, "TYPED|Q");

    window.Text1->setPlainText("SELECT 'Q' AS TYPED FROM SYSADM.PARTYMST");
    window.m_run->trigger();
    EXPECT_EQ(shown(), "TYPED|Q");

    // The same table, and then the same selection type: each shows the table again.
    choose(window.Combo1, partymst);
    EXPECT_EQ(shown(), table);
    window.m_run->trigger();
    choose(window.Combo2, window.Combo2->currentIndex());
    EXPECT_EQ(shown(), table);
    EXPECT_EQ(ui.messages(), QStringList());
}

}  // namespace
}  // namespace tv
