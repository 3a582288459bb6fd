// The selection of a text view: the selected range, the anchor it grows from, the affinity of a
// caret at a wrapped line's end, the remembered x of vertical moves and the granularity a mouse
// selection grows by. A plain value: the view decides when it changes and tells the world.
#pragma once

#include "platform/text/textrange.h"

#include <QtGlobal>

enum class SelectionAffinity { Upstream, Downstream };
enum class SelectionGranularity { Character, Word, Paragraph };
// Whether a move takes the caret alone, the selection collapsing to it, or extends the
// selection from its anchor (the ...AndModifySelection commands).
enum class SelectionMove { Collapse, Extend };
// The way a move goes: a move that does not extend starts from the selection's start going
// backward and from its end going forward.
enum class MoveDirection { Backward, Forward };

class TextSelection {
public:
    TextRange range() const { return m_range; }
    qsizetype anchor() const { return m_anchor; }
    // The moving end: the end away from the anchor.
    qsizetype head() const { return m_anchor == m_range.location ? m_range.end() : m_range.location; }
    SelectionAffinity affinity() const { return m_affinity; }

    // Takes `range` and `affinity` and forgets the vertical goal. The anchor stays when it is an
    // end of the new range, else it moves to the range's start. Answers whether the range changed.
    bool select(TextRange range, SelectionAffinity affinity);
    void setAnchor(qsizetype anchor) { m_anchor = anchor; }
    // A caret at the start, for another text (affinity and goal kept).
    void reset()
    {
        m_range = TextRange(0, 0);
        m_anchor = 0;
    }
    // Range and anchor kept within a text of `length`.
    void clamp(qsizetype length);

    // Where a move starts: the head when it extends, else the end the direction leaves from.
    qsizetype moveStart(SelectionMove move, MoveDirection direction) const;
    // The anchor after a move to `index`: kept when extending, else `index` itself.
    qsizetype anchorForMove(qsizetype index, SelectionMove move) const
    {
        return move == SelectionMove::Extend ? m_anchor : index;
    }

    // The x that vertical moves keep; negative when none.
    qreal goalX() const { return m_goalX; }
    bool hasGoalX() const { return m_goalX >= 0; }
    void setGoalX(qreal x) { m_goalX = x; }
    void forgetGoalX() { m_goalX = -1; }

    SelectionGranularity granularity() const { return m_granularity; }
    void setGranularity(SelectionGranularity granularity) { m_granularity = granularity; }

private:
    TextRange m_range;
    qsizetype m_anchor = 0;
    SelectionAffinity m_affinity = SelectionAffinity::Downstream;
    qreal m_goalX = -1;
    SelectionGranularity m_granularity = SelectionGranularity::Character;
};
