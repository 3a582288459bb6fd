/*
 * Benchmark main helpers: choose Qt's offscreen platform unless one is set, then run Google
 * Benchmark, always returning 0.
 */
#include "benchmain.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
