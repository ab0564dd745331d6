// The MTM summary imports by itself every 20 seconds: the countdown in Label11, the import on
// reaching 0, the restart at 20.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "app_context.h"
#include "database.h"
#include "grid.h"
#include "interaction.h"
#include "ledger_position_fixture.h"
#include "mtm_summary_window.h"
#include "refresh_under_way.h"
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

TEST(MtmCountdown, InsideOtherWorkOnTheConnectionItWaitsAtZero) {
    testing::TempInstall install;
    QTemporaryDir dir;
    const QString book = dir.filePath("prices.xlsx");
    ASSERT_TRUE(testing::WritePriceBook(book, {{"FUTCUR USDINR 29JAN2099", "82"}}));
    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    MtmSummaryWindow window(ctx);
    window.Timer1->stop();
    window.DTP1->setDate(QDate(2099, 1, 15));
    window.Text1->setText(book);
    {
        Transaction work(ctx.db());  // as an import keeps while it lets the event loop run
        for (int i = 0; i < 25; ++i) window.tick();
        EXPECT_EQ(window.Label11->text(), "0");
        EXPECT_EQ(window.Text2->text(), "");
        work.commit();
    }
    window.tick();
    EXPECT_EQ(window.Text2->text(), "1");
    EXPECT_EQ(window.secondsLeft(), 20);
}

// A refresh lets the event loop run between two batches of its trade import. The countdown
// reaches 0 there and waits: an import started there would hold the refresh until the whole
// workbook had been read. It imports at the first tick after the refresh has ended.
TEST(MtmCountdown, WaitsAtZeroWhileARefreshRunsAndImportsWhenItHasEnded) {
    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    MtmSummaryWindow window(ctx);
    // Seen after each tick's own handler, which runs from the event loop, has run. No workbook
    // is named: the import says so.
    QStringList labels;
    QObject::connect(
        window.Timer1, &QTimer::timeout, &window, [&] { labels << window.Label11->text(); },
        Qt::QueuedConnection);
    window.Timer1->setInterval(1);
    testing::RunRefreshUntil(ctx, install.root(), [&] { return labels.size() >= 25; });
    ASSERT_GE(labels.size(), 25);
    EXPECT_EQ(labels.mid(19), QStringList(labels.size() - 19, "0"));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();

    const QDeadlineTimer deadline(30000);
    while (ui.messages().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window.Timer1->stop();
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tValidate\tImport File is Missing!"});
    EXPECT_EQ(window.secondsLeft(), 20);
}

// The import lets the event loop run after every row. A countdown that reaches 0 meanwhile
// starts no second import inside it, and a window closed meanwhile goes once it has returned.
TEST(MtmCountdown, ReachingZeroOrClosingDuringAnImportWaitsForItsEnd) {
    testing::TempInstall install;
    QTemporaryDir dir;
    const QString book = dir.filePath("prices.xlsx");
    ASSERT_TRUE(testing::WritePriceBook(book, {{"FUTCUR USDINR 29JAN2099", "82"},
                                               {"FUTCUR EURINR 29JAN2099", "90"},
                                               {"FUTCUR GBPINR 29JAN2099", "100"}}));
    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    for (const bool closeDuring : {false, true}) {
        QPointer<MtmSummaryWindow> window = new MtmSummaryWindow(ctx);
        window->DTP1->setDate(QDate(2099, 1, 15));
        window->Text1->setText(book);
        for (int i = 0; i < 19; ++i) window->tick();
        ASSERT_EQ(window->secondsLeft(), 1);
        // Every turn of the event loop is a tick from now on.
        window->Timer1->setInterval(0);
        if (closeDuring) QTimer::singleShot(0, window, [window] { window->close(); });
        window->Command2->click();

        ASSERT_TRUE(window) << "closed inside the import";
        EXPECT_LE(window->Label11->text().toInt(), 0);  // the count ran past 0 meanwhile
        EXPECT_EQ(window->secondsLeft(), 20);
        EXPECT_EQ(window->Text2->text(), "3");
        EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.FODAILYPRICE").toInt(), 3);
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
        window->Timer1->stop();
        if (closeDuring) {
            // The close asked for during the import is done from the event loop.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(window);
        }
        delete window.data();
    }
}

// The import that the timer's own tick at 0 started lets the event loop run after every row:
// the timer ticks on there, below zero, and starts no second import.
TEST(MtmCountdown, TicksGoOnBelowZeroDuringTheImportTheyStarted) {
    testing::TempInstall install;
    QTemporaryDir dir;
    const QString book = dir.filePath("prices.xlsx");
    ASSERT_TRUE(testing::WritePriceBook(
        book, {{"FUTCUR USDINR 29JAN2099", "82"}, {"FUTCUR EURINR 29JAN2099", "90"}}));
    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    MtmSummaryWindow window(ctx);
    window.DTP1->setDate(QDate(2099, 1, 15));
    window.Text1->setText(book);
    for (int i = 0; i < 19; ++i) window.tick();
    // After its first row the import goes on once a tick has come (10 s at most).
    QString during;
    QObject::connect(window.Text2, &QLineEdit::textChanged, &window, [&](const QString& count) {
        if (count != "1") return;
        const QDeadlineTimer deadline(10000);
        while (window.Label11->text().toInt() >= 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        during = window.Label11->text();
    });
    window.Timer1->setInterval(1);
    const QDeadlineTimer deadline(20000);
    while (window.importing() || window.Text2->text() != "2") {
        if (deadline.hasExpired()) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    window.Timer1->stop();
    EXPECT_LT(during.toInt(), 0) << during.toStdString();
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.FODAILYPRICE").toInt(), 2);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

// "&Exit" while the import lets the event loop run: the import stops there and rolls back before
// the connection closes; the database stays whole and the next start reads and imports again.
TEST(MtmCountdown, ExitDuringAnImportRollsItBackBeforeTheConnectionCloses) {
    testing::TempInstall install;
    install.db().exec("INSERT INTO SYSADM.FODAILYPRICE (CONTNAME, CLOSPRICE) VALUES ('OLD', 1)");
    QTemporaryDir dir;
    const QString book = dir.filePath("prices.xlsx");
    ASSERT_TRUE(testing::WritePriceBook(book, {{"FUTCUR USDINR 29JAN2099", "82"},
                                               {"FUTCUR EURINR 29JAN2099", "90"},
                                               {"FUTCUR GBPINR 29JAN2099", "100"}}));
    const auto start = [&](AppContext& ctx) {
        auto window = std::make_unique<MtmSummaryWindow>(ctx);
        window->Timer1->stop();
        window->DTP1->setDate(QDate(2099, 1, 15));
        window->Text1->setText(book);
        return window;
    };
    {
        ScriptedInteraction ui;
        AppContext ctx(install.settings(), ui);
        std::unique_ptr<MtmSummaryWindow> window = start(ctx);
        // The operator's "&Exit" is handled at the first turn of the event loop, after one row.
        QTimer::singleShot(0, window.get(), [&ctx] { ctx.exitProgram("&Exit"); });
        window->Command2->click();
        ASSERT_TRUE(ui.endReason());
        EXPECT_EQ(*ui.endReason(), "&Exit");
        EXPECT_EQ(window->Text2->text(), "1");
        EXPECT_FALSE(window->importing());
        EXPECT_FALSE(ctx.hasDb());
        // Ticks meanwhile start nothing and say nothing.
        for (int i = 0; i < 25; ++i) window->tick();
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    }
    EXPECT_EQ(install.db().scalar("PRAGMA SYSADM.integrity_check").toString(), "ok");
    EXPECT_EQ(testing::QueryRows(install.db(), "SELECT CONTNAME FROM SYSADM.FODAILYPRICE"),
              QStringList{"OLD"});

    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    std::unique_ptr<MtmSummaryWindow> window = start(ctx);
    window->Command2->click();
    EXPECT_EQ(window->Text2->text(), "3");
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.FODAILYPRICE").toInt(), 3);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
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
