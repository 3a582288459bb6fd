// Deterministic outline text for benchmarks, the same text as bench/outline/generate.mjs makes
// for the same count and seed: projects with tasks and notes nested up to five levels, tags on
// about a third of the lines, an occasional blank line; about 50 characters a line.
#pragma once

#include <QString>
#include <cstdint>

class OutlineGenerator {
public:
    explicit OutlineGenerator(std::uint32_t seed = 1) : m_state(seed) {}

    QString generate(int count);

private:
    double next();                 // uniform in [0, 1), as the script's generator
    int below(int n) { return int(next() * n); }
    QString words(int count);

    std::uint32_t m_state;
};
