/*
 * Works out caret destinations by asking others: character, word and paragraph moves go to a
 * TextBoundaries built over the layout manager's storage on each call, while line moves read the
 * line fragment (its rect, or its range through the out-parameter) of the glyph at the index and
 * hit-test a point with insertionIndexForPoint. storage() is the one guard, and every method
 * answers 0 when it is null. The navigator holds no state but the layout manager pointer, so
 * callers keep the x from goalX and pass it back to lineUpDown and verticalBy.
 */
#include "platform/text/caretnavigator.h"

#include "platform/text/layoutmanager.h"
#include "platform/text/textboundaries.h"
#include "platform/text/textstorage.h"

// Counted in glyphs, not characters; it is the index answered past the last line.
qsizetype CaretNavigator::length() const
{
    return m_layoutManager ? m_layoutManager->numberOfGlyphs() : 0;
}

const TextStorage* CaretNavigator::storage() const
{
    return m_layoutManager ? m_layoutManager->textStorage() : nullptr;
}

qsizetype CaretNavigator::left(qsizetype index) const
{
    const TextStorage* s = storage();
    return s ? TextBoundaries(*s).previousCaretPosition(index) : 0;
}

qsizetype CaretNavigator::right(qsizetype index) const
{
    const TextStorage* s = storage();
    return s ? TextBoundaries(*s).nextCaretPosition(index) : 0;
}

qsizetype CaretNavigator::wordLeft(qsizetype index) const
{
    const TextStorage* s = storage();
    return s ? TextBoundaries(*s).previousWordStart(index) : 0;
}

qsizetype CaretNavigator::wordRight(qsizetype index) const
{
    const TextStorage* s = storage();
    return s ? TextBoundaries(*s).nextWordEnd(index) : 0;
}

qsizetype CaretNavigator::lineStart(qsizetype index) const
{
    if (!storage())
        return 0;
    TextRange line;
    m_layoutManager->lineFragmentRectForGlyphAtIndex(index, &line);
    // The caret never moves forward here: if the fragment found starts after `index`, `index` is
    // kept.
    return std::min(line.location, index);
}

qsizetype CaretNavigator::lineEnd(qsizetype index) const
{
    const TextStorage* s = storage();
    if (!s)
        return 0;
    TextRange line;
    m_layoutManager->lineFragmentRectForGlyphAtIndex(index, &line);
    qsizetype end = line.end();
    // The caret stops before the line's break: a paragraph separator or U+2028.
    const qsizetype separator = s->separatorLengthBefore(end);
    end -= separator;
    // Also drops a U+2028 ending the line, e.g. a line [0, 3) holding "ab" and U+2028 with no
    // separator length ends the caret at 2.
    if (end > line.location && s->characterAt(end - 1) == QChar::LineSeparator)
        --end;
    else if (separator == 0 && end > line.location && end < s->length())
        // A wrapped line: its end is where the next line starts and shows the caret there, so
        // stop before the character it broke after (the space), as a click past its end does.
        end = TextBoundaries(*s).previousCaretPosition(end);
    // The result is never before the line's start, or before `index` when `index` lies before the
    // line.
    return std::max(end, std::min(index, line.location));
}

qsizetype CaretNavigator::paragraphStart(qsizetype index) const
{
    const TextStorage* s = storage();
    return s ? TextBoundaries(*s).paragraphContentRange(index).location : 0;
}

qsizetype CaretNavigator::paragraphEnd(qsizetype index) const
{
    const TextStorage* s = storage();
    return s ? TextBoundaries(*s).paragraphContentRange(index).end() : 0;
}

qreal CaretNavigator::goalX(qsizetype index) const
{
    // The x of an empty range at `index`, i.e. where the caret is drawn.
    return storage() ? m_layoutManager->boundingRectForGlyphRange(TextRange(index, 0)).x() : 0;
}

qsizetype CaretNavigator::lineUpDown(qsizetype index, int direction, qreal goal) const
{
    if (!storage())
        return 0;
    const QRectF line = m_layoutManager->lineFragmentRectForGlyphAtIndex(index);
    if (direction < 0) {
        // A line at the top is the first one; going up from it lands at the text's start.
        if (line.top() <= 0)
            return 0;
        // Half a point above the line's top lies in the line before it.
        return m_layoutManager->insertionIndexForPoint(QPointF(goal, line.top() - 0.5));
    }
    const qreal y = line.bottom() + 0.5;
    // Below the laid-out text there is no line to hit, so the move goes to the end.
    if (y >= m_layoutManager->usedRectForTextContainer().bottom())
        return length();
    return m_layoutManager->insertionIndexForPoint(QPointF(goal, y));
}

qsizetype CaretNavigator::verticalBy(qsizetype index, qreal distance, qreal goal) const
{
    if (!storage())
        return 0;
    const QRectF line = m_layoutManager->lineFragmentRectForGlyphAtIndex(index);
    // Measured from the line's centre: with 20-point lines and the centre at y 30, a distance of
    // 20 lands at y 50, the centre of the next line.
    const qreal y = line.center().y() + distance;
    if (y < 0)
        return 0;
    if (y >= m_layoutManager->usedRectForTextContainer().bottom())
        return length();
    return m_layoutManager->insertionIndexForPoint(QPointF(goal, y));
}
