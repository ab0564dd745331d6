#pragma once

// A refresh cycle under way, for the timed work that must wait for it: the cycle runs with its
// NSE trade import standing in for a long one, which lets the event loop run between its batches
// until `done` says it has seen enough (30 s at most). Nothing is imported.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

#include "app_context.h"
#include "refresh_cycle.h"

namespace tv::testing {

inline void RunRefreshUntil(AppContext& ctx, const QString& workFolder,
                            const std::function<bool()>& done) {
    RefreshRun run{ctx.db(), ctx.ui(), ctx.session(), {}, {}, {}, {}, workFolder, {}, false};
    run.window.yield = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    run.steps.NSE_TradeImport = [&done](const FeedContext& fc) {
        const QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired()) fc.pause();
    };
    RunRefreshCycle(run);
}

}  // namespace tv::testing
