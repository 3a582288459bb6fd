// The text container of the outline editor: every line of an item is indented by the item's
// level times a fixed step, no line is wider than the item wrap width, every line keeps room
// on its right for the line-end mark the layout manager draws, and no line is narrower than
// a floor: when the indent leaves less room than that, the line moves left by the shortfall.
//
// The typesetter sets itemIndentLevel before it asks for each line; the view and its
// controller set the other fields. Changing the indent step also makes the line fragment
// padding half of it, so a line's glyphs start half a step inside its fragment.
#pragma once

#include "platform/text/textcontainer.h"

class OutlineEditorTextContainer : public TextContainer {
public:
    static constexpr qreal DefaultItemIndentPerLevel = 20.0;
    // The item wrap width that means "no item wrap".
    static constexpr qreal UnlimitedItemTextWrapWidth = 10000.0;
    // No line fragment is narrower than this.
    static constexpr qreal MinItemTextWrapWidth = 200.0;

    explicit OutlineEditorTextContainer(QSizeF size = QSizeF(Unlimited, UnlimitedHeight));

    qreal itemIndentPerLevel() const { return m_itemIndentPerLevel; }
    // Also sets the line fragment padding to half the step.
    void setItemIndentPerLevel(qreal step);
    qreal itemIndentLevel() const { return m_itemIndentLevel; }
    // Per line, from the typesetter: asks for no relayout.
    void setItemIndentLevel(qreal level) { m_itemIndentLevel = level; }
    qreal itemTextWrapWidth() const { return m_itemTextWrapWidth; }
    // A width below the floor is taken as the floor: a narrower wrap width would move every
    // line left of its indent by the difference.
    void setItemTextWrapWidth(qreal width);
    qreal roomForTrailingInvisibles() const { return m_roomForTrailingInvisibles; }
    void setRoomForTrailingInvisibles(qreal room);
    qreal minItemTextWrapWidth() const { return MinItemTextWrapWidth; }

    bool containsPoint(QPointF point) const override;
    bool isSimpleRectangularTextContainer() const override { return true; }
    QRectF lineFragmentRect(const QRectF& proposed, qsizetype characterIndex, WritingDirection direction,
                            QRectF* remaining) const override;
    // The same rule for a line of an item at `level`, whatever the current level.
    QRectF lineFragmentRectAtLevel(const QRectF& proposed, qreal level, QRectF* remaining = nullptr) const;

private:
    // A changed width or room lays the text out again.
    void geometryChanged();

    qreal m_itemIndentPerLevel = DefaultItemIndentPerLevel;
    qreal m_itemIndentLevel = 0;
    qreal m_itemTextWrapWidth = UnlimitedItemTextWrapWidth;
    qreal m_roomForTrailingInvisibles = 0;
};
