// The seeded generator of randomized tests and benchmarks: mulberry32, step for step the node
// suite's test/seeded-random.js, so one seed gives one sequence in C++ and in JavaScript (the
// benchmarks' generated outlines are the same text in both). A randomized test takes its seed
// from fromEnvironment and names it in its failures; QUILLET_SEED=<n> replays that run.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <iterator>
#include <string>

class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) : m_seed(seed), m_state(seed) {}

    // The seed in QUILLET_SEED when it is set, else the test's own. A value that is no
    // unsigned 32-bit number stops the run: a typo must not test another seed quietly.
    static SeededRandom fromEnvironment(std::uint32_t fallback)
    {
        if (!qEnvironmentVariableIsSet("QUILLET_SEED"))
            return SeededRandom(fallback);
        const QByteArray text = qgetenv("QUILLET_SEED");
        bool ok = false;
        const uint seed = text.trimmed().toUInt(&ok);
        if (!ok)
            qFatal("QUILLET_SEED=\"%s\" is no unsigned 32-bit number", text.constData());
        return SeededRandom(seed);
    }

    std::uint32_t seed() const { return m_seed; }
    // "seed 7 (QUILLET_SEED=7 replays it)", for failure messages.
    std::string describe() const
    {
        return "seed " + std::to_string(m_seed) + " (QUILLET_SEED=" + std::to_string(m_seed) + " replays it)";
    }

    // Uniform in [0, 1); every operation wraps modulo 2^32, as in the script.
    double next()
    {
        m_state += 0x6d2b79f5u;
        std::uint32_t t = m_state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return double(t ^ (t >> 14)) / 4294967296.0;
    }

    // Uniform in [0, n): the script's Math.floor(next() * n). 0 when n is not positive.
    template <class Int>
    Int below(Int n)
    {
        return n > 0 ? Int(next() * double(n)) : Int(0);
    }
    bool chance(double probability) { return next() < probability; }
    template <class List>
    const auto& pick(const List& list)
    {
        return list[below(qsizetype(std::size(list)))];
    }

private:
    std::uint32_t m_seed;
    std::uint32_t m_state;
};
