// How long an outside broadcast reader's live-rate writer waits while a busy day's refresh runs:
// the demo installation with 300,000 more trades in its trade file (as bench_answer makes it),
// refreshed by "Show" through teravolk-drive, while teravolk-lrate stores a rate every 100 ms,
// one call after the other as a reader's ticks come. Each call's time is measured from its start
// to its exit; a call that fails counts as lost. The references are the same calls on the same
// installation with nothing else running, and the same refresh of a second, identical
// installation without the calls.
//
//   bench_lrate [EXTRA_TRADES]   (300000 when not given)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "busy_day.h"
#include "database.h"
#include "settings.h"

using namespace tv;

namespace {

constexpr int kTickMs = 100;
constexpr qint64 kLongCallMs = 300;

struct Calls {
    QList<qint64> ms;
    QStringList failures;   // each lost call: when, and what the writer said
    QStringList longCalls;  // calls of more than kLongCallMs: when
    qint64 longest() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    qint64 median() const {
        QList<qint64> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(s.size() / 2);
    }
};

// One call of the writer; its time in ms, or a failure noted.
void callWriter(const QString& config, qint64 token, int n, Calls& calls, qint64 at) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral(LRATE_PROGRAM),
            {QStringLiteral("--config"), config, QString::number(token),
             QString::number(82 + (n % 100) / 100.0, 'f', 2), QStringLiteral("C"),
             QStringLiteral("83"), QStringLiteral("81"), QStringLiteral("82"), QString::number(n),
             QStringLiteral("82"), QString::number(1400000000 + n)});
    const bool ended = p.waitForFinished(120000);
    calls.ms << t.elapsed();
    if (t.elapsed() > kLongCallMs)
        calls.longCalls << QStringLiteral("  %1 ms from %2 ms").arg(t.elapsed()).arg(at);
    if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        calls.failures << QStringLiteral("  at %1 ms, after %2 ms: %3")
                              .arg(at)
                              .arg(t.elapsed())
                              .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
}

// Starts "Show" on the main window of the installation, through the driver.
void refresh(QProcess& drive, const QString& config) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    drive.setProcessEnvironment(env);
    drive.setProcessChannelMode(QProcess::MergedChannels);
    drive.start(QStringLiteral(DRIVE_PROGRAM),
                {QStringLiteral("--config"), config, QStringLiteral("open:Main"),
                 QStringLiteral("key:Text1=DEMO"), QStringLiteral("key:Text2=DEMO"),
                 QStringLiteral("click:Command2"), QStringLiteral("click:Command1"),
                 QStringLiteral("get:Label15")});
    if (!drive.waitForStarted()) throw std::runtime_error("cannot start " DRIVE_PROGRAM);
}

// What the refresh showed: its status line, and any message box or failed step.
void printShown(const QString& driven) {
    for (const QString& line : driven.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("VALUE\tLabel15")) ||
            line.startsWith(QLatin1String("MESSAGE")) || line.startsWith(QLatin1String("FAIL")))
            std::printf("  %s\n", qPrintable(line));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int extra = argc > 1 ? std::atoi(argv[1]) : 300000;
    std::printf("busy day: the demo trade file with %d more trades; teravolk-lrate every %d ms\n",
                extra, kTickMs);
    std::fflush(stdout);

    QTemporaryDir dir;
    QTemporaryDir quietDir;
    const QString config = dir.filePath(QStringLiteral("teravolk.ini"));
    const QString quietConfig = quietDir.filePath(QStringLiteral("teravolk.ini"));
    qint64 token = 0;
    {
        InstallationSettings settings(config);
        MakeBusyDay(dir.path(), settings, extra);
        InstallationSettings quiet(quietConfig);
        MakeBusyDay(quietDir.path(), quiet, extra);
        Database db(settings.dataSourceFolder());
        token = db.scalar(QStringLiteral("SELECT MIN(TOKEN) FROM SYSADM.SECUCDS")).toLongLong();
    }

    Calls idle;
    for (int n = 0; n < 20; ++n) callWriter(config, token, n, idle, 0);

    QElapsedTimer clock;
    QString driven;
    clock.start();
    QProcess drive;
    refresh(drive, quietConfig);
    drive.waitForFinished(-1);
    const qint64 quietMs = clock.elapsed();
    const QString quietDriven = QString::fromUtf8(drive.readAll());

    clock.restart();
    refresh(drive, config);
    Calls busy;
    for (int n = 0; drive.state() != QProcess::NotRunning; ++n) {
        const qint64 due = static_cast<qint64>(n) * kTickMs;
        if (clock.elapsed() < due) drive.waitForFinished(static_cast<int>(due - clock.elapsed()));
        if (drive.state() == QProcess::NotRunning) break;
        callWriter(config, token, n, busy, clock.elapsed());
    }
    const qint64 refreshMs = clock.elapsed();
    driven = QString::fromUtf8(drive.readAll());

    std::printf("refresh (with the login) %lld ms, exit %d\n", static_cast<long long>(refreshMs),
                drive.exitCode());
    printShown(driven);
    std::printf(
        "teravolk-lrate during the refresh: %lld calls, %lld failed; longest %lld ms, "
        "median %lld ms\n",
        static_cast<long long>(busy.ms.size()), static_cast<long long>(busy.failures.size()),
        static_cast<long long>(busy.longest()), static_cast<long long>(busy.median()));
    for (const QString& f : busy.failures) std::printf("%s\n", qPrintable(f));
    for (const QString& c : busy.longCalls) std::printf("%s\n", qPrintable(c));
    std::printf(
        "reference, nothing else running: %lld calls, %lld failed; longest %lld ms, "
        "median %lld ms\n",
        static_cast<long long>(idle.ms.size()), static_cast<long long>(idle.failures.size()),
        static_cast<long long>(idle.longest()), static_cast<long long>(idle.median()));
    std::printf("reference, the refresh without the calls: %lld ms\n",
                static_cast<long long>(quietMs));
    printShown(quietDriven);
    return busy.failures.isEmpty() ? 0 : 1;
}
