// Deterministic outline text for benchmarks, the same text as bench/outline/generate.mjs makes
// for the same count and seed: projects with tasks and notes nested up to five levels, tags on
// about a third of the lines, an occasional blank line; about 50 characters a line.
#pragma once

#include "seededrandom.h"

#include <QString>
#include <cstdint>

class OutlineGenerator {
public:
    explicit OutlineGenerator(std::uint32_t seed = 1) : m_random(seed) {}

    QString generate(int count);

private:
    QString words(int count);

    SeededRandom m_random; // the script's generator, step for step
};
