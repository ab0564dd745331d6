// How soon the windows answer while a busy day's refresh runs: the demo installation with
// 300,000 and with 600,000 more trades in its trade file, refreshed by "Show" with the watch
// window open. A probe timer due every 10 ms notes each wait for the event loop, and the watch
// window's "Show(F8)" is pressed every second. The same is noted for a second "Show" of the same
// file on another installation, where every staged trade is a duplicate. The reference is the
// same refresh on an identical installation that lets the event loop run only once per client,
// as the refresh did before its imports yielded between batches. The statements that ran longer
// than the waits noted are listed with their time. Two more refreshes of each day are ended by
// "Exit", due a moment after "Checking Duplicated Trades" is shown and a moment after the
// statement of the net positions has begun: the time from then until the refresh has returned
// and the program could end.
//
// The other scenarios (answer_*.cpp) follow: each prints its own figures (answer_support.h).
//
//   bench_answer [EXTRA_TRADES...]   (300000 600000 when not given)
//   BENCH_ANSWER=show,NAME,...       only the scenarios named

#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "answer_support.h"
#include "app_context.h"
#include "busy_day.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "session.h"
#include "settings.h"
#include "watch_window.h"

using namespace tv;

namespace {

constexpr qint64 kLongWaitMs = 300;
// How long after its caption is shown, or its statement has begun, an exit run's "Exit" is due.
constexpr qint64 kExitAfterMs = 100;
const QString kChecking = QStringLiteral("Checking Duplicated Trades");
// How the statement of every pair's net positions begins.
constexpr const char* kNetPositionsStart = "WITH T AS MATERIALIZED";

enum class Mode {
    BatchYields,
    AgainOnTheSameDay,
    OncePerClient,
    ExitWhileChecking,
    ExitWhileNetPositions
};

struct Figures {
    qint64 refreshMs = 0;
    qint64 importMs = 0;              // the NSE trade import, loader and copy
    qint64 longestWaitMs = 0;         // the longest wait for the event loop during the refresh
    qint64 longestLoadingWaitMs = 0;  // ... while the loader fills the staging table
    QStringList longWaits;            // waits of more than kLongWaitMs, with the status lines
    QStringList longStatements;       // statements that ran longer than kLongWaitMs
    qint64 longestShowMs = 0;         // the longest press of "Show(F8)" until its table was shown
    int shows = 0;
    // The exit run: the status line when "Exit" was taken, and the time from when it was due
    // until the refresh had returned.
    QString exitStatus;
    qint64 exitToEndMs = -1;
    // Set by the trace: when the net positions' statement began.
    const QElapsedTimer* clock = nullptr;
    qint64 netPositionsAt = -1;
};

sqlite3* handleOf(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

// A statement begins (the net positions' is noted) or has ended (a long one is listed).
int noteStatement(unsigned type, void* figures, void* stmt, void* nanoseconds) {
    auto* fig = static_cast<Figures*>(figures);
    if (type == SQLITE_TRACE_STMT) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (fig->netPositionsAt < 0 && sql &&
            QByteArray(sql).trimmed().startsWith(kNetPositionsStart))
            fig->netPositionsAt = fig->clock->elapsed();
        return 0;
    }
    const qint64 ms = *static_cast<sqlite3_int64*>(nanoseconds) / 1000000;
    if (ms <= kLongWaitMs) return 0;
    const QString sql =
        QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).simplified().left(160);
    fig->longStatements << QStringLiteral("  %1 ms  %2").arg(ms).arg(sql);
    return 0;
}

Figures run(int extra, Mode mode) {
    QTemporaryDir dir;
    InstallationSettings settings(dir.filePath(QStringLiteral("teravolk.ini")));
    MakeBusyDay(dir.path(), settings, extra);

    ScriptedInteraction ui;
    AppContext ctx(settings, ui);
    MainWindow main(ctx);
    if (!main.load()) throw std::runtime_error("the main window did not load");
    QPointer<WatchWindow> watch = new WatchWindow(ctx);
    watch->Timer1->stop();
    // The main window stays unshown: shown, its first activation would ask for the login.
    watch->show();

    Figures fig;
    QElapsedTimer clock;
    fig.clock = &clock;
    sqlite3_trace_v2(handleOf(ctx.db()), SQLITE_TRACE_PROFILE | SQLITE_TRACE_STMT, noteStatement,
                     &fig);
    if (mode == Mode::OncePerClient) {
        // Before: the event loop ran once per client only.
        main.refreshWindow.yield = [&main] {
            if (main.Label15->text().startsWith(QLatin1String("Calculating Data")))
                QCoreApplication::processEvents();
        };
    }
    bool importing = false;
    qint64 checkingShownAt = -1;
    main.refreshSteps.NSE_TradeImport =
        [&, inner = main.refreshSteps.NSE_TradeImport](const FeedContext& fc) {
            const qint64 start = clock.elapsed();
            importing = true;
            FeedContext noted = fc;
            noted.status = [&, shown = fc.status](const QString& text) {
                if (text == kChecking && checkingShownAt < 0) checkingShownAt = clock.elapsed();
                if (shown) shown(text);
            };
            inner(noted);
            importing = false;
            fig.importMs = clock.elapsed() - start;
        };

    QTimer probe;
    probe.setInterval(10);
    qint64 last = 0;
    qint64 exitDueAt = -1;
    QString lastStatus;
    bool lastImporting = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 wait = now - last - probe.interval();
        const QString status = main.Label15->text();
        fig.longestWaitMs = std::max(fig.longestWaitMs, wait);
        const QString loading = QStringLiteral("Loading from File..");
        if (lastStatus == loading && status == loading)
            fig.longestLoadingWaitMs = std::max(fig.longestLoadingWaitMs, wait);
        if (wait > kLongWaitMs)
            fig.longWaits << QStringLiteral("  %1 ms from \"%2\" to \"%3\"%4")
                                 .arg(wait)
                                 .arg(lastStatus, status,
                                      lastImporting ? QStringLiteral(" (import)") : QString());
        last = now;
        lastStatus = status;
        lastImporting = importing;
        const qint64 exitAfter = mode == Mode::ExitWhileChecking       ? checkingShownAt
                                 : mode == Mode::ExitWhileNetPositions ? fig.netPositionsAt
                                                                       : -1;
        if (exitDueAt < 0 && exitAfter >= 0 && now >= exitAfter + kExitAfterMs) {
            // Clicked when due; taken when the event loop gets to it.
            exitDueAt = exitAfter + kExitAfterMs;
            fig.exitStatus = status;
            main.menuItem(QStringLiteral("m_exit"))->trigger();
        }
    });
    QTimer press;
    press.setInterval(1000);
    qint64 pressedAt = -1;
    QObject::connect(&press, &QTimer::timeout, [&] {
        pressedAt = clock.elapsed();
        QMetaObject::invokeMethod(watch->Command2, "click", Qt::QueuedConnection);
    });
    QObject::connect(watch->Command2, &QPushButton::clicked, [&] {
        if (pressedAt < 0) return;
        fig.longestShowMs = std::max(fig.longestShowMs, clock.elapsed() - pressedAt);
        ++fig.shows;
        pressedAt = -1;
    });

    if (mode == Mode::AgainOnTheSameDay) {
        // The day's file refreshed once already: every staged trade is a duplicate now, and the
        // staging table holds the whole file from the first run.
        main.Command1_Click();
        fig = Figures{};
        fig.clock = &clock;
        checkingShownAt = -1;
    }
    clock.start();
    probe.start();
    press.start();
    QTimer::singleShot(0, &main, [&] {
        main.Command1_Click();
        fig.refreshMs = clock.elapsed();
        if (exitDueAt >= 0) fig.exitToEndMs = fig.refreshMs - exitDueAt;
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    probe.stop();
    press.stop();
    if (ctx.hasDb()) sqlite3_trace_v2(handleOf(ctx.db()), 0, nullptr, nullptr);
    delete watch.data();
    return fig;
}

void print(const char* what, const Figures& f) {
    std::printf(
        "%s\n  refresh %lld ms, NSE trade import %lld ms; longest wait for the event loop "
        "%lld ms, while loading the file %lld ms; Show(F8) pressed %d times, longest %lld ms\n",
        what, static_cast<long long>(f.refreshMs), static_cast<long long>(f.importMs),
        static_cast<long long>(f.longestWaitMs), static_cast<long long>(f.longestLoadingWaitMs),
        f.shows, static_cast<long long>(f.longestShowMs));
    for (const QString& wait : f.longWaits) std::printf("%s\n", qPrintable(wait));
    if (!f.longStatements.isEmpty())
        std::printf("  statements of more than %lld ms:\n", kLongWaitMs);
    for (const QString& statement : f.longStatements) std::printf("%s\n", qPrintable(statement));
    std::fflush(stdout);
}

void printExit(const char* what, const Figures& f) {
    if (f.exitToEndMs < 0) {
        std::printf("exit %s: the refresh ended before it was due\n", what);
    } else {
        std::printf(
            "exit %s (due %lld ms after it began, taken at \"%s\"): the refresh returned %lld ms "
            "after it was due\n",
            what, kExitAfterMs, qPrintable(f.exitStatus), static_cast<long long>(f.exitToEndMs));
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> days;
    for (int i = 1; i < argc; ++i) days << std::atoi(argv[i]);
    if (days.isEmpty()) days = {300000, 600000};
    const QStringList chosen = qEnvironmentVariable("BENCH_ANSWER")
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto wanted = [&chosen](const QString& name) {
        return chosen.isEmpty() || chosen.contains(name);
    };
    if (wanted(QStringLiteral("show"))) {
        for (const int extra : days) {
            std::printf("busy day: the demo trade file with %d more trades\n", extra);
            print("yields between import batches:", run(extra, Mode::BatchYields));
            print("the same refresh again on the same day:", run(extra, Mode::AgainOnTheSameDay));
            print("reference, once per client only:", run(extra, Mode::OncePerClient));
            printExit("while checking duplicated trades", run(extra, Mode::ExitWhileChecking));
            printExit("while computing the net positions",
                      run(extra, Mode::ExitWhileNetPositions));
        }
    }
    for (const auto& [name, scenario] : answer::Scenarios())
        if (wanted(name)) scenario();
    return 0;
}
