// Start-up: from process start to the first window shown, measured as the wall time of
// `quillet --quit-after-launch` (offscreen) and as the time the process reports itself.
#include "benchmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Set by main before any benchmark runs.
QString quilletPath;

void BM_StartupToFirstWindow(benchmark::State& state)
{
    // The scratch folder outlives every iteration, so all launches share config and data homes
    // under it instead of the user's own.
    QTemporaryDir scratch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
    // Sum over all iterations of the start-up time the process prints.
    double reported = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(quilletPath, {QStringLiteral("--quit-after-launch")});
        // A launch that runs past 60 s or exits nonzero ends the benchmark with an error instead
        // of recording a time.
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("quillet did not start");
            return;
        }
        // Manual time: each iteration records the wall time from before the process starts until
        // it exits, in seconds.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        static const QRegularExpression ms(QStringLiteral("after (\\d+) ms"));
        // Takes the number in the first "after N ms" on standard output; if nothing matches, the
        // empty capture converts to 0 and that run adds nothing.
        reported += ms.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toDouble();
    }
    // kAvgIterations divides the sum by the iteration count, e.g. 10 runs reporting 2400 ms in
    // total give 240.
    state.counters["in_process_ms"] = benchmark::Counter(reported, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The launched binary is looked up in this benchmark's own folder, so both must be built into
    // the same directory.
    quilletPath = QCoreApplication::applicationDirPath() + QStringLiteral("/quillet");
    return runBenchmarks(argc, argv);
}
