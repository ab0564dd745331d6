// The MTM summary imports by itself every 20 seconds: the countdown in Label11, the import on
// reaching 0, the restart at 20.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "ledger_position_fixture.h"
#include "mtm_summary_window.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(MtmCountdown, ImportsAndShowsWhenItReachesZeroThenStartsAgain) {
    testing::TempInstall install;
    const QDate day(2099, 1, 15), expiry(2099, 1, 29);
    testing::AddTrade(install.db(), "FOTRNMAST", day, {"C1", "USDINR", expiry, "11", 10, 80});
    QTemporaryDir dir;
    const QString book = dir.filePath("prices.xlsx");
    ASSERT_TRUE(testing::WritePriceBook(book, {{"FUTCUR USDINR 29JAN2099", "82"}}));

    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    auto* window = new MtmSummaryWindow(ctx);
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 1000);
    window->DTP1->setDate(day);

    // Without a file every automatic attempt says so.
    for (int i = 0; i < 19; ++i) window->tick();
    EXPECT_EQ(window->Label11->text(), "1");
    EXPECT_TRUE(ui.messages().isEmpty());
    window->tick();
    EXPECT_EQ(ui.takeEvents(), (QStringList{"MESSAGE\tValidate\tImport File is Missing!"}));
    EXPECT_EQ(window->Label11->text(), "0");
    EXPECT_EQ(window->secondsLeft(), 20);

    window->Text1->setText(book);
    for (int i = 0; i < 19; ++i) window->tick();
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.FODAILYPRICE").toInt(), 0);
    window->tick();
    EXPECT_EQ(window->Text2->text(), "1");
    EXPECT_EQ(install.db().scalar("SELECT CLOSPRICE FROM SYSADM.FODAILYPRICE").toDouble(), 82);
    EXPECT_EQ(window->Grid1->text(1, 1), "C1");
    EXPECT_EQ(window->Grid1->value(2, 1), 20);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(window->secondsLeft(), 20);
    delete window;
}

// A workbook without futures keeps the prices; the countdown brings the message once per round,
// and ticks while it is open start no second import.
TEST(MtmCountdown, AWorkbookWithoutFuturesIsToldOnceARound) {
    testing::TempInstall install;
    install.db().exec("INSERT INTO SYSADM.FODAILYPRICE (CONTNAME, CLOSPRICE) VALUES ('OLD', 1)");
    QTemporaryDir dir;
    const QString book = dir.filePath("heads.xlsx");
    ASSERT_TRUE(testing::WritePriceBook(book, {}));

    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    auto* window = new MtmSummaryWindow(ctx);
    window->Text1->setText(book);
    // The operator takes 30 seconds to close each message.
    ui.onEvent = [window](const QString&) {
        for (int i = 0; i < 30; ++i) window->tick();
    };
    const QString said = "MESSAGE\tError\t" + book +
                         ": the sheet Prices holds no futures (no name in its second column "
                         "begins with FUT); the closing prices were kept.";
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i) window->tick();
        EXPECT_EQ(ui.takeEvents(), QStringList{said}) << round;
        EXPECT_EQ(window->secondsLeft(), 20);
    }
    EXPECT_EQ(install.db().scalar("SELECT CONTNAME FROM SYSADM.FODAILYPRICE").toString(), "OLD");
    ui.onEvent = nullptr;
    delete window;
}

}  // namespace
}  // namespace tv
