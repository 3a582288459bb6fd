// The run array of an attributed string: consecutive runs of equal attributes covering
// [0, length). Adjacent runs never hold equal attributes (they merge), so a run is the longest
// stretch of one dictionary. Lookups are binary searches; edits shift the later runs.
#pragma once

#include "platform/text/textattributes.h"
#include "platform/text/textrange.h"

#include <vector>

class AttributeRuns {
public:
    qsizetype length() const { return m_length; }
    int runCount() const { return int(m_runs.size()); }

    // The run holding `index` (0 <= index < length) and its range.
    const TextAttributes& at(qsizetype index, TextRange* runRange = nullptr) const;

    // Replaces `range` by `newLength` characters holding `attributes`.
    void replace(TextRange range, qsizetype newLength, const TextAttributes& attributes);
    // Gives `range` exactly `attributes`.
    void set(TextRange range, const TextAttributes& attributes);

private:
    struct Run {
        qsizetype start;
        TextAttributes attributes;
    };

    int runIndexAt(qsizetype index) const;
    qsizetype runEnd(int i) const;
    // Makes a run start at `position` (0 <= position <= length); answers its index (runCount()
    // at the end).
    int splitAt(qsizetype position);
    // Merges run i with its neighbours when equal.
    void mergeAround(int i);
    void shiftFrom(int i, qsizetype delta);

    std::vector<Run> m_runs;
    qsizetype m_length = 0;
};
