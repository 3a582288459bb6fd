#include "platform/text/attributeruns.h"

#include <algorithm>

namespace {
const TextAttributes& emptyAttributes()
{
    static const TextAttributes empty;
    return empty;
}
} // namespace

qsizetype AttributeRuns::startOf(int i) const
{
    const qsizetype position = m_runs[i].position;
    return i < m_runs.gapPosition() ? position : m_length - position;
}

int AttributeRuns::runIndexAt(qsizetype index) const
{
    // The last run starting at or before `index`; reads and edits cluster at the gap.
    return int(partitionFrom(runCount(), m_runs.gapPosition(), [&](qsizetype i) { return startOf(int(i)) <= index; })) - 1;
}

qsizetype AttributeRuns::runEnd(int i) const
{
    return i + 1 < runCount() ? startOf(i + 1) : m_length;
}

void AttributeRuns::moveGapTo(int i)
{
    // A run's position flips between its start and its distance from the end as it crosses.
    m_runs.moveGap(i, [this](Run& run) { run.position = m_length - run.position; });
}

void AttributeRuns::insertRun(int i, qsizetype start, const TextAttributes& attributes)
{
    // Copied first: `attributes` may be a run's, which moving the gap moves.
    const Run run{start, attributes};
    moveGapTo(i);
    m_runs.insertAtGap(run);
}

void AttributeRuns::eraseRuns(int i, int count)
{
    if (count <= 0)
        return;
    moveGapTo(i);
    m_runs.eraseAtGap(count);
}

const TextAttributes& AttributeRuns::at(qsizetype index, TextRange* runRange) const
{
    if (m_runs.isEmpty() || index < 0 || index >= m_length) {
        if (runRange)
            *runRange = TextRange(std::clamp<qsizetype>(index, 0, m_length), 0);
        return emptyAttributes();
    }
    const int i = runIndexAt(index);
    if (runRange)
        *runRange = TextRange::fromBounds(startOf(i), runEnd(i));
    return m_runs[i].attributes;
}

int AttributeRuns::splitAt(qsizetype position)
{
    if (position >= m_length)
        return runCount();
    const int i = runIndexAt(position);
    if (startOf(i) == position)
        return i;
    insertRun(i + 1, position, m_runs[i].attributes);
    return i + 1;
}

void AttributeRuns::mergeAround(int i)
{
    if (i < 0 || i >= runCount())
        return;
    if (i + 1 < runCount() && m_runs[i].attributes == m_runs[i + 1].attributes)
        eraseRuns(i + 1, 1);
    if (i > 0 && m_runs[i - 1].attributes == m_runs[i].attributes)
        eraseRuns(i, 1);
}

void AttributeRuns::replace(TextRange range, qsizetype newLength, const TextAttributes& attributes)
{
    // Inside one run that keeps part of itself, with nothing new or the run's own attributes
    // (lines taken out of or put back into a stretch of unstyled lines): the run only grows
    // or shrinks. With the gap after it, the runs after it keep their distances from the end.
    if (range.location < m_length && !m_runs.isEmpty()) {
        const int i = runIndexAt(range.location);
        const qsizetype start = startOf(i);
        const qsizetype end = runEnd(i);
        if (range.end() <= end && (range.length < end - start || newLength > 0)
            && (newLength == 0 || m_runs[i].attributes == attributes)) {
            moveGapTo(i + 1);
            m_length += newLength - range.length;
            return;
        }
    }
    const int first = splitAt(range.location);
    const int last = splitAt(range.end());
    // With the gap at `first`, the runs after the edit keep their distance from the end, so
    // changing the length moves them all at once.
    eraseRuns(first, last - first);
    moveGapTo(first);
    m_length += newLength - range.length;
    if (newLength > 0)
        insertRun(first, range.location, attributes);
    // The new run may equal a neighbour; without one, the runs either side of the removed
    // stretch may now be equal.
    mergeAround(first);
}

void AttributeRuns::set(TextRange range, const TextAttributes& attributes)
{
    if (range.length <= 0)
        return;
    const int first = splitAt(range.location);
    const int last = splitAt(range.end());
    eraseRuns(first + 1, last - first - 1);
    m_runs[first].attributes = attributes;
    mergeAround(first);
}
