// Times the steps of a benchmark one by one, by the clock and by the main thread's processor
// time (which other processes on a shared machine do not inflate), and reports in milliseconds
// the median, the 99th percentile and the worst of each, and how many steps took longer than one
// 60 Hz frame (16.7 ms) by the clock.
#pragma once

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

class StepTimes {
public:
    void start();
    void stop();
    // Counter names begin with `prefix` (several steps timed in one benchmark).
    void report(benchmark::State& state, const std::string& prefix = {});

private:
    QElapsedTimer m_timer;
    qint64 m_cpuStart = 0;
    std::vector<qint64> m_wall;
    std::vector<qint64> m_cpu;
};
