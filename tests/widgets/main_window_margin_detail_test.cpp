// The symbol-margin grid's drill-down into the margin-detail popup.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "margin_detail_popup_window.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(MainWindowMarginDetail, AClickInTheAdditionalMarginColumnShowsTheRowsMargins) {
    testing::TempInstall install;
    for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    install.db().exec(
        "INSERT INTO SYSADM.NETPOS (CODE, EXCHANGE, SYMBOL, EXPIRYDATE) VALUES "
        "('C1', 'NSE', 'USDINR', '2098-12-29'), ('C2', 'NSE', 'USDINR', '2098-12-29')");
    install.db().exec(
        "INSERT INTO SYSADM.DLYMGN (EXCHANGE, SYMBOL, EXPIRYDATE, ADDMARGL, ADDMARGS, "
        "CASHMGNLNG) VALUES ('NSE', 'USDINR', '2098-12-29', 1.5, 2, 0.5)");

    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    MainWindow window{ctx};
    QStringList opened;
    QStringList shown;
    ctx.openWindow = [&](const QString& name) {
        opened << name;
        MarginDetailPopupWindow popup(ctx);
        for (int r = 1; r <= popup.fp->maxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 8; ++c) cells << popup.fp->text(c, r);
            shown << cells.join('|');
        }
    };
    window.Text4->setText("C1");
    window.Grid3->setRowTexts(1, {"NSE", "USDINR", "10", "20", "30", "60"});
    window.Grid3->setRowTexts(2, {"", "EURINR", "1", "2", "3", "6"});

    window.Grid3->clickCell(4, 1);  // another column
    window.Grid3->clickCell(5, 2);  // a row without an exchange
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(ctx.session().sym, "EURINR");

    window.Grid3->clickCell(5, 1);
    EXPECT_EQ(opened, QStringList{"Add_Mar"});
    EXPECT_EQ(ctx.session().exch, "NSE");
    EXPECT_EQ(ctx.session().sym, "USDINR");
    EXPECT_EQ(shown, QStringList{"C1|1.5|2|0.5|0|0|0|29-12-2098"});
}

}  // namespace
}  // namespace tv
