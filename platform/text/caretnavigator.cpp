#include "platform/text/caretnavigator.h"

#include "platform/text/layoutmanager.h"
#include "platform/text/textboundaries.h"
#include "platform/text/textstorage.h"

qsizetype CaretNavigator::length() const
{
    return m_layoutManager->numberOfGlyphs();
}

qsizetype CaretNavigator::left(qsizetype index) const
{
    return TextBoundaries(*m_layoutManager->textStorage()).previousCaretPosition(index);
}

qsizetype CaretNavigator::right(qsizetype index) const
{
    return TextBoundaries(*m_layoutManager->textStorage()).nextCaretPosition(index);
}

qsizetype CaretNavigator::wordLeft(qsizetype index) const
{
    return TextBoundaries(*m_layoutManager->textStorage()).previousWordStart(index);
}

qsizetype CaretNavigator::wordRight(qsizetype index) const
{
    return TextBoundaries(*m_layoutManager->textStorage()).nextWordEnd(index);
}

qsizetype CaretNavigator::lineStart(qsizetype index) const
{
    TextRange line;
    m_layoutManager->lineFragmentRectForGlyphAtIndex(index, &line);
    return std::min(line.location, index);
}

qsizetype CaretNavigator::lineEnd(qsizetype index) const
{
    TextRange line;
    m_layoutManager->lineFragmentRectForGlyphAtIndex(index, &line);
    const TextStorage* s = m_layoutManager->textStorage();
    qsizetype end = line.end();
    // The caret stops before the line's break: a paragraph separator or U+2028.
    end -= s->separatorLengthBefore(end);
    if (end > line.location && s->characterAt(end - 1) == QChar::LineSeparator)
        --end;
    return std::max(end, std::min(index, line.location));
}

qsizetype CaretNavigator::paragraphStart(qsizetype index) const
{
    return TextBoundaries(*m_layoutManager->textStorage()).paragraphContentRange(index).location;
}

qsizetype CaretNavigator::paragraphEnd(qsizetype index) const
{
    return TextBoundaries(*m_layoutManager->textStorage()).paragraphContentRange(index).end();
}

qreal CaretNavigator::goalX(qsizetype index) const
{
    return m_layoutManager->boundingRectForGlyphRange(TextRange(index, 0)).x();
}

qsizetype CaretNavigator::lineUpDown(qsizetype index, int direction, qreal goal) const
{
    const QRectF line = m_layoutManager->lineFragmentRectForGlyphAtIndex(index);
    if (direction < 0) {
        if (line.top() <= 0)
            return 0;
        return m_layoutManager->insertionIndexForPoint(QPointF(goal, line.top() - 0.5));
    }
    const qreal y = line.bottom() + 0.5;
    if (y >= m_layoutManager->usedRectForTextContainer().bottom())
        return length();
    return m_layoutManager->insertionIndexForPoint(QPointF(goal, y));
}

qsizetype CaretNavigator::verticalBy(qsizetype index, qreal distance, qreal goal) const
{
    const QRectF line = m_layoutManager->lineFragmentRectForGlyphAtIndex(index);
    const qreal y = line.center().y() + distance;
    if (y < 0)
        return 0;
    if (y >= m_layoutManager->usedRectForTextContainer().bottom())
        return length();
    return m_layoutManager->insertionIndexForPoint(QPointF(goal, y));
}
