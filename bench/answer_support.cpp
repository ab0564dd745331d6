#include "answer_support.h"

#include <QMap>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "database.h"

namespace tv::answer {

SilenceProbe::SilenceProbe(std::function<QString()> status) : status_(std::move(status)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void SilenceProbe::start() {
    clock_.start();
    last_ = 0;
    longestMs_ = 0;
    longWaits_.clear();
    lastStatus_ = status_ ? status_() : QString();
    timer_.start();
}

void SilenceProbe::stop() {
    timer_.stop();
}

void SilenceProbe::tick() {
    const qint64 now = clock_.elapsed();
    const qint64 wait = now - last_ - timer_.interval();
    const QString status = status_ ? status_() : QString();
    longestMs_ = std::max(longestMs_, wait);
    if (wait > kLongWaitMs) {
        longWaits_ << (status_ ? QStringLiteral("  %1 ms at %2 ms, from \"%3\" to \"%4\"")
                                     .arg(wait)
                                     .arg(last_)
                                     .arg(lastStatus_, status)
                               : QStringLiteral("  %1 ms at %2 ms").arg(wait).arg(last_));
    }
    last_ = now;
    lastStatus_ = status;
}

LrateCalls::LrateCalls(const QString& config, qint64 token) : config_(config), token_(token) {}

LrateCalls::~LrateCalls() {
    stop();
}

void LrateCalls::start() {
    stop_ = false;
    thread_ = std::thread([this] { loop(); });
}

void LrateCalls::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

int LrateCalls::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

qint64 LrateCalls::longestMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return longestMs_;
}

QStringList LrateCalls::refusals() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refusals_;
}

void LrateCalls::loop() {
    constexpr int kTickMs = 100;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; !stop_; ++n) {
        const qint64 due = static_cast<qint64>(n) * kTickMs;
        while (!stop_ && clock.elapsed() < due) QThread::msleep(5);
        if (stop_) break;
        const qint64 at = clock.elapsed();
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral(LRATE_PROGRAM),
                {QStringLiteral("--config"), config_, QString::number(token_),
                 QString::number(82 + (n % 100) / 100.0, 'f', 2), QStringLiteral("C"),
                 QStringLiteral("83"), QStringLiteral("81"), QStringLiteral("82"),
                 QString::number(n), QStringLiteral("82"), QString::number(1400000000 + n)});
        const bool ended = p.waitForFinished(600000);
        const qint64 ms = t.elapsed();
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_;
        longestMs_ = std::max(longestMs_, ms);
        if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            refusals_ << QStringLiteral("  at %1 ms, after %2 ms: %3")
                             .arg(at)
                             .arg(ms)
                             .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        // Every call waits its turn: the next is due a tick after this one ended at the latest.
        n = std::max<qint64>(n, clock.elapsed() / kTickMs);
    }
}

qint64 BusyDayToken(const QString& dataSourceFolder) {
    Database db(dataSourceFolder);
    return db.scalar(QStringLiteral("SELECT MIN(TOKEN) FROM SYSADM.SECUCDS")).toLongLong();
}

void PrintFigures(const QString& name, qint64 longestWaitMs, const QStringList& longWaits,
                  qint64 exitToEndMs, const LrateCalls* lrate) {
    QStringList parts;
    if (longestWaitMs >= 0)
        parts << QStringLiteral("longest wait for the event loop %1 ms").arg(longestWaitMs);
    if (exitToEndMs >= 0) parts << QStringLiteral("Exit to end %1 ms").arg(exitToEndMs);
    QStringList refusals;
    if (lrate) {
        refusals = lrate->refusals();
        parts << QStringLiteral("teravolk-lrate %1 calls, longest %2 ms, %3 refused")
                     .arg(lrate->calls())
                     .arg(lrate->longestMs())
                     .arg(refusals.size());
    }
    std::printf("%s: %s\n", qPrintable(name), qPrintable(parts.join(QStringLiteral("; "))));
    for (const QString& wait : longWaits) std::printf("%s\n", qPrintable(wait));
    for (const QString& refusal : refusals) std::printf("%s\n", qPrintable(refusal));
    std::fflush(stdout);
}

namespace {
QMap<QString, ScenarioRun>& registry() {
    static QMap<QString, ScenarioRun> scenarios;
    return scenarios;
}
}  // namespace

bool AnswerScenario(const char* name, ScenarioRun run) {
    registry().insert(QString::fromLatin1(name), run);
    return true;
}

QList<std::pair<QString, ScenarioRun>> Scenarios() {
    QList<std::pair<QString, ScenarioRun>> list;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        list.append({it.key(), it.value()});
    return list;
}

}  // namespace tv::answer
