#include "platform/text/attributeruns.h"

#include <algorithm>

namespace {
const TextAttributes& emptyAttributes()
{
    static const TextAttributes empty;
    return empty;
}
} // namespace

int AttributeRuns::runIndexAt(qsizetype index) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                               [](qsizetype i, const Run& r) { return i < r.start; });
    return int(it - m_runs.begin()) - 1;
}

qsizetype AttributeRuns::runEnd(int i) const
{
    return i + 1 < runCount() ? m_runs[size_t(i) + 1].start : m_length;
}

const TextAttributes& AttributeRuns::at(qsizetype index, TextRange* runRange) const
{
    if (m_runs.empty() || index < 0 || index >= m_length) {
        if (runRange)
            *runRange = TextRange(std::clamp<qsizetype>(index, 0, m_length), 0);
        return emptyAttributes();
    }
    const int i = runIndexAt(index);
    if (runRange)
        *runRange = TextRange::fromBounds(m_runs[size_t(i)].start, runEnd(i));
    return m_runs[size_t(i)].attributes;
}

int AttributeRuns::splitAt(qsizetype position)
{
    if (position >= m_length)
        return runCount();
    const int i = runIndexAt(position);
    if (m_runs[size_t(i)].start == position)
        return i;
    m_runs.insert(m_runs.begin() + i + 1, Run{position, m_runs[size_t(i)].attributes});
    return i + 1;
}

void AttributeRuns::mergeAround(int i)
{
    if (i < 0 || i >= runCount())
        return;
    if (i + 1 < runCount() && m_runs[size_t(i)].attributes == m_runs[size_t(i) + 1].attributes)
        m_runs.erase(m_runs.begin() + i + 1);
    if (i > 0 && m_runs[size_t(i) - 1].attributes == m_runs[size_t(i)].attributes)
        m_runs.erase(m_runs.begin() + i);
}

void AttributeRuns::shiftFrom(int i, qsizetype delta)
{
    if (delta == 0)
        return;
    for (auto it = m_runs.begin() + i; it != m_runs.end(); ++it)
        it->start += delta;
}

void AttributeRuns::replace(TextRange range, qsizetype newLength, const TextAttributes& attributes)
{
    const int first = splitAt(range.location);
    const int last = splitAt(range.end());
    m_runs.erase(m_runs.begin() + first, m_runs.begin() + last);
    const qsizetype delta = newLength - range.length;
    m_length += delta;
    shiftFrom(first, delta);
    if (newLength > 0) {
        m_runs.insert(m_runs.begin() + first, Run{range.location, attributes});
        mergeAround(first);
    } else {
        // The runs on either side of the removed stretch may now be equal.
        mergeAround(first);
    }
}

void AttributeRuns::set(TextRange range, const TextAttributes& attributes)
{
    if (range.length <= 0)
        return;
    const int first = splitAt(range.location);
    const int last = splitAt(range.end());
    m_runs.erase(m_runs.begin() + first + 1, m_runs.begin() + last);
    m_runs[size_t(first)].attributes = attributes;
    mergeAround(first);
}
