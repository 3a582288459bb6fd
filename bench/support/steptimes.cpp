/*
 * Records each step's wall time and thread CPU time between start and stop; report sorts each list
 * and publishes its median, 99th percentile and worst in milliseconds, plus how many wall times
 * exceeded 16.7 ms.
 */
#include "steptimes.h"

#include <algorithm>
#include <ctime>

namespace {
qint64 threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

void StepTimes::start()
{
    m_cpuStart = threadCpuNanoseconds();
    m_timer.start();
}

void StepTimes::stop()
{
    m_wall.push_back(m_timer.nsecsElapsed());
    m_cpu.push_back(threadCpuNanoseconds() - m_cpuStart);
}

void StepTimes::report(benchmark::State& state, const std::string& prefix)
{
    if (m_wall.empty())
        return;
    // Sorting is in place, so the recorded order of steps is lost after report.
    auto put = [&state, &prefix](std::vector<qint64>& times, const char* median, const char* p99, const char* worst) {
        std::sort(times.begin(), times.end());
        state.counters[prefix + median] = double(times[times.size() / 2]) / 1e6;
        // The 99th percentile index is size*99/100, capped at the last element; e.g. with 50
        // steps, 4950/100 = 49, the worst.
        state.counters[prefix + p99] = double(times[std::min(times.size() - 1, times.size() * 99 / 100)]) / 1e6;
        state.counters[prefix + worst] = double(times.back()) / 1e6;
    };
    const auto over = std::count_if(m_wall.begin(), m_wall.end(), [](qint64 t) { return t > 16700000; });
    state.counters[prefix + "over_frame"] = double(over);
    put(m_wall, "median_ms", "p99_ms", "worst_ms");
    put(m_cpu, "cpu_median_ms", "cpu_p99_ms", "cpu_worst_ms");
}
