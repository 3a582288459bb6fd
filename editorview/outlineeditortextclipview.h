// The clip view of the editor: the viewport of the editor view, through which every scroll to a
// point passes. It never scrolls sideways: a point with another x scrolls to x 0. A scroll may
// also glide to its point (typewriter scrolling does), a later one taking over from where the
// glide has got to.
#pragma once

#include <QPointF>
#include <QWidget>

class QVariantAnimation;
class TextView;

class OutlineEditorTextClipView : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultAnimationDuration = 250; // ms

    // The viewport of `view`; the view installs it.
    explicit OutlineEditorTextClipView(TextView* view);

    // The document point shown at the top left.
    QPointF boundsOrigin() const;
    void scrollToPoint(QPointF point);
    // Glides to `point`; a duration of 0 scrolls at once.
    void animateBoundsOrigin(QPointF point);
    bool isAnimating() const;
    int animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(int milliseconds) { m_animationDuration = milliseconds; }

private:
    TextView* m_view;
    QVariantAnimation* m_animation = nullptr;
    int m_animationDuration = DefaultAnimationDuration;
};
