// The online trade import's countdown inside other work on the shared connection: it reaches 0
// and starts no import there; the import comes with the first tick after the work has ended.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <optional>

#include "app_context.h"
#include "database.h"
#include "interaction.h"
#include "online_trade_import_window.h"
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

}  // namespace
}  // namespace tv
