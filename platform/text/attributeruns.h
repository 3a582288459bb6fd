// The run array of an attributed string: consecutive runs of equal attributes covering
// [0, length). Adjacent runs never hold equal attributes (they merge), so a run is the longest
// stretch of one dictionary. Lookups are binary searches.
//
// The runs sit in a gap vector with the gap at the last edit: a run before the gap keeps its
// start, a run after it its distance from the text's end, so an edit changes no run after it.
// Edits in text order (a batch of replacements) pass each run across the gap at most once.
#pragma once

#include "platform/text/gapvector.h"
#include "platform/text/textattributes.h"
#include "platform/text/textrange.h"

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
        qsizetype position = 0; // before the gap: the start; after it: length - start
        TextAttributes attributes;
    };

    qsizetype startOf(int i) const;
    int runIndexAt(qsizetype index) const;
    qsizetype runEnd(int i) const;
    void moveGapTo(int i);
    void insertRun(int i, qsizetype start, const TextAttributes& attributes);
    void eraseRuns(int i, int count);
    // Makes a run start at `position` (0 <= position <= length); answers its index (runCount()
    // at the end).
    int splitAt(qsizetype position);
    // Merges run i with its neighbours when equal.
    void mergeAround(int i);

    GapVector<Run> m_runs;
    qsizetype m_length = 0;
};
