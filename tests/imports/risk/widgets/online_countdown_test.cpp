// The online trade import's countdown inside other work on the shared connection (a refresh, an
// import, a transaction): it reaches 0 and starts no import there; the import comes with the
// first tick after the work has ended.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTimer>
#include <optional>

#include "app_context.h"
#include "database.h"
#include "interaction.h"
#include "online_trade_import_window.h"
#include "refresh_under_way.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(OnlineImportCountdown, StartsNoImportInsideOtherWork) {
    // The work: a price import's open transaction, or an import the refresh waits for.
    for (const bool transaction : {true, false}) {
        testing::TempInstall install;
        ScriptedInteraction ui;
        AppContext ctx(install.settings(), ui);
        TrdImpOnline window(ctx);
        window.Timer1->stop();
        const int interval = window.interval();
        ASSERT_GT(interval, 0);
        {
            std::optional<Transaction> work;
            if (transaction) work.emplace(ctx.db());
            ctx.session().ImportRunning = !transaction;
            for (int i = 0; i < interval + 5; ++i) window.Timer1_Timer();
            EXPECT_EQ(window.Label11->text(), "0") << transaction;
            EXPECT_TRUE(ui.messages().isEmpty()) << transaction;
            ctx.session().ImportRunning = false;
            if (work) work->commit();
        }
        // No pro code: the import that now starts says so, and the count starts again.
        window.Timer1_Timer();
        EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tValidate\tPro Code is Missing!"})
            << transaction;
        EXPECT_EQ(window.countdown(), interval) << transaction;
    }
}

// A refresh between two batches of its trade import: the count stays at 0 until the refresh has
// ended, then the import starts.
TEST(OnlineImportCountdown, WaitsAtZeroWhileARefreshRuns) {
    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    TrdImpOnline window(ctx);
    const int interval = window.interval();
    ASSERT_GT(interval, 0);
    // Seen after each tick's own handler has run.
    QStringList labels;
    QObject::connect(window.Timer1, &QTimer::timeout, &window,
                     [&] { labels << window.Label11->text(); });
    window.Timer1->setInterval(1);
    testing::RunRefreshUntil(ctx, install.root(), [&] { return labels.size() >= interval + 5; });
    ASSERT_GE(labels.size(), interval + 5);
    EXPECT_EQ(labels.mid(interval - 1), QStringList(labels.size() - interval + 1, "0"));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();

    // No pro code: the import that now starts says so, and the count starts again.
    const QDeadlineTimer deadline(30000);
    while (ui.messages().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window.Timer1->stop();
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tValidate\tPro Code is Missing!"});
    EXPECT_EQ(window.countdown(), interval);
}

}  // namespace
}  // namespace tv
