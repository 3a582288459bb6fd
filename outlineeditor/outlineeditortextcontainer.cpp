/*
 * Computes the rectangle each line of an outline item may fill: indented by level times step, no
 * wider than the item wrap width or the container width less indent and trailing-invisibles room,
 * and never narrower than the floor, moving left instead. The width and room setters tell the
 * layout manager only when the value changes.
 */
#include "outlineeditor/outlineeditortextcontainer.h"

#include "platform/text/layoutmanager.h"

#include <cmath>

OutlineEditorTextContainer::OutlineEditorTextContainer(QSizeF size) : TextContainer(size) { }

void OutlineEditorTextContainer::setItemIndentPerLevel(qreal step)
{
    m_itemIndentPerLevel = step;
    setLineFragmentPadding(step * 0.5);
}

void OutlineEditorTextContainer::setItemTextWrapWidth(qreal width)
{
    // NaN means unlimited; a width of 150 becomes 200.
    width = std::isnan(width) ? UnlimitedItemTextWrapWidth : std::max(width, MinItemTextWrapWidth);
    if (width == m_itemTextWrapWidth)
        return;
    m_itemTextWrapWidth = width;
    geometryChanged();
}

void OutlineEditorTextContainer::setRoomForTrailingInvisibles(qreal room)
{
    if (room == m_roomForTrailingInvisibles)
        return;
    m_roomForTrailingInvisibles = room;
    geometryChanged();
}

void OutlineEditorTextContainer::geometryChanged()
{
    if (LayoutManager* lm = layoutManager())
        lm->textContainerChangedGeometry(this);
}

bool OutlineEditorTextContainer::containsPoint(QPointF) const
{
    return true;
}

QRectF OutlineEditorTextContainer::lineFragmentRect(const QRectF& proposed, qsizetype characterIndex,
                                                    WritingDirection direction, QRectF* remaining) const
{
    Q_UNUSED(characterIndex)
    Q_UNUSED(direction)
    return lineFragmentRectAtLevel(proposed, m_itemIndentLevel, remaining);
}

QRectF OutlineEditorTextContainer::lineFragmentRectAtLevel(const QRectF& proposed, qreal level, QRectF* remaining) const
{
    const qreal indent = level * m_itemIndentPerLevel;
    // Example: container width 300, room 20, level 5 and step 20 give indent 100 and width 180, so
    // the shortfall of 20 moves left to x+80 and width to 200.
    qreal width = std::min(m_itemTextWrapWidth, size().width() - (m_roomForTrailingInvisibles + indent));
    qreal left = proposed.x() + indent;
    const qreal shortfall = MinItemTextWrapWidth - width;
    if (shortfall > 0) {
        left -= shortfall;
        width = MinItemTextWrapWidth;
    }
    return TextContainer::lineFragmentRect(QRectF(left, proposed.y(), width, proposed.height()), 0,
                                           WritingDirection::Natural, remaining);
}
