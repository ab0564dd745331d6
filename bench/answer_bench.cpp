// How soon the windows answer while a busy day's refresh runs: the demo installation with
// 300,000 more trades in its trade file, refreshed by "Show" with the watch window open. A probe
// timer due every 10 ms notes each wait for the event loop, and the watch window's "Show(F8)" is
// pressed every second. The reference is the same refresh on a second, identical installation
// that lets the event loop run only once per client, as the refresh did before its imports
// yielded between batches.
//
//   bench_answer [EXTRA_TRADES]   (300000 when not given)

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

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

struct Figures {
    qint64 refreshMs = 0;
    qint64 importMs = 0;              // the NSE trade import, loader and copy
    qint64 longestWaitMs = 0;         // the longest wait for the event loop during the refresh
    qint64 longestLoadingWaitMs = 0;  // ... while the loader fills the staging table
    QStringList longWaits;            // waits of more than kLongWaitMs, with the status lines
    qint64 longestShowMs = 0;         // the longest press of "Show(F8)" until its table was shown
    int shows = 0;
};

Figures run(int extra, bool batchYields) {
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
    if (!batchYields) {
        // Before: the event loop ran once per client only.
        main.refreshWindow.yield = [&main] {
            if (main.Label15->text().startsWith(QLatin1String("Calculating Data")))
                QCoreApplication::processEvents();
        };
    }
    bool importing = false;
    main.refreshSteps.NSE_TradeImport =
        [&, inner = main.refreshSteps.NSE_TradeImport](const FeedContext& fc) {
            const qint64 start = clock.elapsed();
            importing = true;
            inner(fc);
            importing = false;
            fig.importMs = clock.elapsed() - start;
        };

    QTimer probe;
    probe.setInterval(10);
    qint64 last = 0;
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

    clock.start();
    probe.start();
    press.start();
    QTimer::singleShot(0, &main, [&] {
        main.Command1_Click();
        fig.refreshMs = clock.elapsed();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    probe.stop();
    press.stop();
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
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int extra = argc > 1 ? std::atoi(argv[1]) : 300000;
    std::printf("busy day: the demo trade file with %d more trades\n", extra);
    print("yields between import batches:", run(extra, true));
    print("reference, once per client only:", run(extra, false));
    return 0;
}
