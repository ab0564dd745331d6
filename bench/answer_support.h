#pragma once

// What every scenario of bench_answer measures, in one place: the longest wait for the event
// loop while a piece of long work runs, the time from an "Exit" until the work has returned, and
// how the live-rate writer fares beside it. A scenario is a function in a file answer_*.cpp of
// its own, registered by name (AnswerScenario); bench_answer runs them all, or those named in
// BENCH_ANSWER (comma-separated; "show" is the refresh of the busy day).

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tv::answer {

// Waits for the event loop longer than this are listed with what the status said around them.
inline constexpr qint64 kLongWaitMs = 300;

// A timer due every 10 ms that notes each wait for the event loop: the time between two of its
// ticks beyond its interval. `status` (optional) tells what the work showed then.
class SilenceProbe {
  public:
    explicit SilenceProbe(std::function<QString()> status = {});
    void start();
    void stop();
    qint64 longestMs() const { return longestMs_; }
    const QStringList& longWaits() const { return longWaits_; }
    // Milliseconds since start().
    qint64 elapsed() const { return clock_.elapsed(); }

  private:
    void tick();

    std::function<QString()> status_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longestMs_ = 0;
    QString lastStatus_;
    QStringList longWaits_;
};

// teravolk-lrate called every 100 ms on a thread of its own, one call after the other as an
// outside reader's ticks come, storing a rate for `token` of the installation of `config`.
// Each call is timed from its start to its exit; a call that exits non-zero is a refusal.
class LrateCalls {
  public:
    LrateCalls(const QString& config, qint64 token);
    ~LrateCalls();
    LrateCalls(const LrateCalls&) = delete;
    LrateCalls& operator=(const LrateCalls&) = delete;
    void start();
    void stop();  // waits for the call under way
    int calls() const;
    qint64 longestMs() const;
    QStringList refusals() const;  // each: when, after how long, and what the writer said

  private:
    void loop();

    QString config_;
    qint64 token_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    int calls_ = 0;
    qint64 longestMs_ = 0;
    QStringList refusals_;
};

// The token of the busy day's first NSE contract, for LrateCalls.
qint64 BusyDayToken(const QString& dataSourceFolder);

// Prints one scenario's figures in the form every scenario shares:
//   NAME: longest wait for the event loop N ms; Exit to end N ms; teravolk-lrate N calls,
//   longest N ms, N refused
// followed by the long waits and refusals. A figure of -1 is left out.
void PrintFigures(const QString& name, qint64 longestWaitMs, const QStringList& longWaits,
                  qint64 exitToEndMs, const LrateCalls* lrate);

using ScenarioRun = void (*)();
// Registers a scenario; for a static initializer in its file:
//   static const bool registered = tv::answer::AnswerScenario("backup", &RunBackup);
bool AnswerScenario(const char* name, ScenarioRun run);
// The registered scenarios, by name.
QList<std::pair<QString, ScenarioRun>> Scenarios();

}  // namespace tv::answer
