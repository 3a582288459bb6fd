/*
 * Scrolls the text view only vertically, either at once or through one lazily made
 * QVariantAnimation with an ease-in-out curve. Each animation step goes through scrollToPoint(). A
 * new glide stops the running one and starts from wherever the view then stands.
 */
#include "editorview/outlineeditortextclipview.h"

#include "platform/text/textview.h"

#include <QVariantAnimation>

OutlineEditorTextClipView::OutlineEditorTextClipView(TextView* view) : QWidget(view), m_view(view) { }

QPointF OutlineEditorTextClipView::boundsOrigin() const
{
    return m_view->documentVisibleRect().topLeft();
}

void OutlineEditorTextClipView::scrollToPoint(QPointF point)
{
    // The view's own scroll, not its override, which passes here.
    m_view->TextView::scrollToPoint(QPointF(0, point.y()));
}

void OutlineEditorTextClipView::animateBoundsOrigin(QPointF point)
{
    if (m_animation)
        m_animation->stop();
    if (m_animationDuration <= 0) {
        scrollToPoint(point);
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { scrollToPoint(value.toPointF()); });
    }
    m_animation->setDuration(m_animationDuration);
    // The start is the current origin, not the last target, so a glide that takes over part way
    // does not jump.
    m_animation->setStartValue(boundsOrigin());
    m_animation->setEndValue(point);
    m_animation->start();
}

bool OutlineEditorTextClipView::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}
