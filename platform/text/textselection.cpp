/*
 * Changes the selection value: select() replaces the range, keeping an anchor that is still one of
 * its ends; clamp() fits it into a text; moveStart() picks where a move begins.
 */
#include "platform/text/textselection.h"

#include <algorithm>

bool TextSelection::select(TextRange range, SelectionAffinity affinity)
{
    m_affinity = affinity;
    m_goalX = -1; // vertical moves put it back
    if (range == m_range)
        return false;
    m_range = range;
    // Else head() could not be the end away from the anchor: range (2, 3) with anchor 9 takes
    // anchor 2, so head() is 5.
    if (!(m_anchor == range.location || m_anchor == range.end()))
        m_anchor = range.location;
    return true;
}

void TextSelection::clamp(qsizetype length)
{
    m_range = m_range.clamped(length);
    m_anchor = std::clamp<qsizetype>(m_anchor, 0, length);
}

qsizetype TextSelection::moveStart(SelectionMove move, MoveDirection direction) const
{
    if (move == SelectionMove::Extend)
        return head();
    return direction == MoveDirection::Forward ? m_range.end() : m_range.location;
}
