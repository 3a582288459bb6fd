/*
 * Implements the rectangular text container. It keeps its size and padding and tells its layout
 * manager when a change could alter line breaking. Its layout manager and text view are held by
 * QPointer, so a destroyed peer reads as null. On destruction the container tells the view first,
 * then the layout manager.
 */
#include "platform/text/textcontainer.h"

#include "platform/text/layoutmanager.h"
#include "platform/text/textview.h"

TextContainer::TextContainer(QSizeF size) : m_size(size) { }

TextContainer::~TextContainer()
{
    if (m_textView)
        m_textView->textContainerDestroyed(this);
    if (m_layoutManager)
        m_layoutManager->removeTextContainer(this);
}

void TextContainer::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    // Only a width change triggers relayout; a change of height alone notifies no one.
    const bool widthChanged = size.width() != m_size.width();
    m_size = size;
    if (m_layoutManager && widthChanged)
        m_layoutManager->textContainerChangedGeometry(this);
}

void TextContainer::setLineFragmentPadding(qreal padding)
{
    if (padding == m_lineFragmentPadding)
        return;
    m_lineFragmentPadding = padding;
    if (m_layoutManager)
        m_layoutManager->textContainerChangedGeometry(this);
}

bool TextContainer::containsPoint(QPointF point) const
{
    return QRectF(QPointF(0, 0), m_size).contains(point);
}

QRectF TextContainer::lineFragmentRect(const QRectF& proposed, qsizetype, WritingDirection,
                                       QRectF* remaining) const
{
    if (remaining)
        *remaining = QRectF();
    const qreal left = std::max<qreal>(proposed.left(), 0);
    const qreal right = std::min<qreal>(proposed.right(), m_size.width());
    // A proposal lying outside the width, or starting at or below the bottom, gets an empty
    // rectangle at its own origin.
    if (right <= left || proposed.top() >= m_size.height())
        return QRectF(proposed.left(), proposed.top(), 0, 0);
    return QRectF(left, proposed.top(), right - left, proposed.height());
}

LayoutManager* TextContainer::layoutManager() const
{
    return m_layoutManager;
}

void TextContainer::setLayoutManager(LayoutManager* layoutManager)
{
    if (m_layoutManager == layoutManager)
        return;
    m_layoutManager = layoutManager;
    if (m_textView)
        m_textView->textContainerChangedLayoutManager(this);
}

TextView* TextContainer::textView() const
{
    return m_textView;
}

void TextContainer::setTextView(TextView* view)
{
    m_textView = view;
    m_display = view;
}

TextDisplay* TextContainer::display() const
{
    // m_display is a plain pointer, so the QPointer to the view decides: once the view is gone,
    // this answers null.
    return m_textView ? m_display : nullptr;
}
