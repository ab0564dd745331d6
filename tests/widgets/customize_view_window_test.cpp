// The customize-view window over the main window's client grid: live width changes that are
// stored at once, and the all-or-nothing save of the column model.

#include "customize_view_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "temp_install.h"

namespace tv {
namespace {

class CustomizeViewTest : public ::testing::Test {
  protected:
    CustomizeViewTest() {
        main.Grid1->setMaxCols(6);
        main.Grid4->setMaxCols(6);
        main.Grid1->setColumnWidthChars(4, 10);
        for (QWidget* w : std::initializer_list<QWidget*>{main.Grid1, main.Grid4, main.SSTab1})
            w->setFixedWidth(1000);
    }

    int rowOfIndex(CustomizeViewWindow& w, const QString& index) {
        for (int r = 1; r <= w.Grid1->maxRows(); ++r)
            if (w.Grid1->text(1, r) == index) return r;
        return 0;
    }

    int modelRows() {
        return install.db().scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW").toInt();
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    MainWindow main{ctx};
};

TEST_F(CustomizeViewTest, ColumnWidthFollowsThePlusAndMinusButtons) {
    CustomizeViewWindow w(ctx);
    EXPECT_EQ(w.windowTitle(), "Customize View");
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Command2->isEnabled());
    w.Grid1->clickCell(2, 0);  // the head row names no column
    EXPECT_FALSE(w.Command1->isEnabled());

    const int row = rowOfIndex(w, "3");
    ASSERT_GT(row, 0);
    w.Grid1->clickCell(2, row);
    EXPECT_EQ(w.Text1->text(), "3");
    const QString name = w.Text3->text();
    EXPECT_EQ(name, w.Grid1->text(2, row));
    EXPECT_EQ(w.Text2->text(), "10");
    EXPECT_TRUE(w.Command1->isEnabled());
    w.Command1->click();
    w.Command1->click();
    EXPECT_EQ(w.Text2->text(), "11");
    EXPECT_DOUBLE_EQ(main.Grid1->columnWidthChars(4), 11);
    EXPECT_DOUBLE_EQ(main.Grid4->columnWidthChars(4), 11);
    EXPECT_EQ(install.db()
                  .scalar("SELECT FIELDWIDTH FROM SYSADM.CUSTOM_VIEW WHERE FIELDNAME=?", {name})
                  .toInt(),
              11);
    w.Command2->click();
    EXPECT_EQ(w.Text2->text(), "10.5");
    EXPECT_DOUBLE_EQ(main.Grid1->columnWidthChars(4), 10.5);
}

TEST_F(CustomizeViewTest, GridWidthStepsByTenAndIsStored) {
    CustomizeViewWindow w(ctx);
    EXPECT_EQ(w.Text4->text(), "15000");  // twips of the 1000-pixel grid
    for (int i = 0; i < 3; ++i) w.Command5->click();
    EXPECT_EQ(w.Text4->text(), "14970");
    EXPECT_EQ(install.db().scalar("SELECT GRID1_WIDTH FROM SYSADM.PARAMETER").toInt(), 14970);
    EXPECT_EQ(main.Grid1->width(), 998);
    EXPECT_EQ(main.SSTab1->width(), 998);
    EXPECT_EQ(main.Grid4->width(), 998);
    w.Command6->click();
    EXPECT_EQ(w.Text4->text(), "14980");
}

TEST_F(CustomizeViewTest, SaveStoresTheWholeModel) {
    const int rows = modelRows();
    ASSERT_GT(rows, 16);  // the usual model has more rows than the grid's sixteen
    CustomizeViewWindow w(ctx);
    EXPECT_EQ(w.Grid1->maxRows(), rows);
    const int row = rowOfIndex(w, "0");
    w.Grid1->setText(3, row, "Client");
    w.Command3->click();
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tMessage\tSettings Saved Successfully"});
    EXPECT_EQ(modelRows(), rows);
    EXPECT_EQ(install.db()
                  .scalar("SELECT FIELDNARR FROM SYSADM.CUSTOM_VIEW WHERE FIELDINDEX=0")
                  .toString(),
              "Client");
}

TEST_F(CustomizeViewTest, AnEmptyRowFailsTheSaveAndChangesNothing) {
    install.db().exec("DELETE FROM SYSADM.CUSTOM_VIEW WHERE FIELDINDEX > 9");
    const int rows = modelRows();
    CustomizeViewWindow w(ctx);
    EXPECT_EQ(w.Grid1->maxRows(), 16);
    w.Grid1->setText(3, rowOfIndex(w, "0"), "Client");
    w.Command3->click();
    const QStringList shown = ui.messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
    EXPECT_EQ(modelRows(), rows);
    EXPECT_EQ(install.db()
                  .scalar("SELECT FIELDNARR FROM SYSADM.CUSTOM_VIEW WHERE FIELDINDEX=0")
                  .toString(),
              "CODE");
}

}  // namespace
}  // namespace tv
