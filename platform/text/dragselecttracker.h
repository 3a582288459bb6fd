// The mouse's part in selecting text, from a press to its release: counts presses into single,
// double and triple clicks, keeps the range the press selected (a word for a double click, a
// paragraph for a triple one) so that dragging extends from it, tells a press inside the
// selection (which may start dragging the selection away) from one that selects, and runs an
// autoscroll step every 50 ms while the pointer is held outside the view.
#pragma once

#include "platform/text/textrange.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QTimer>
#include <functional>

class QRect;

class DragSelectTracker {
public:
    explicit DragSelectTracker(std::function<void()> autoscrollStep);

    // A press at `point`: 1, 2 or 3. A press within the double-click interval of the last one
    // and a few points from it counts on from it; after 3 the count starts again.
    int countClick(QPointF point);

    // A press that selected `origin`: dragging extends the selection from it.
    void beginSelecting(TextRange origin);
    // A press inside the selection at `point`: a drag moves the selection, a release places the
    // caret.
    void beginPressInSelection(QPointF point);
    bool isSelecting() const { return m_selecting; }
    bool isPressInSelection() const { return m_pressInSelection; }
    // Whether the pointer at `point` went far enough from a press in the selection to drag it.
    bool startsDrag(QPointF point) const;
    // Ends the press: neither selecting nor pressed in the selection, no autoscroll.
    void end();

    // The selection while the pointer is over `hit` (the range under it at the selection's
    // granularity): from the origin to it, anchored at the origin's far end when `hit` lies
    // before the origin.
    struct Extent {
        TextRange range;
        qsizetype anchor = 0;
    };
    Extent extendTo(TextRange hit) const;

    // The last pointer position of the drag (view coordinates).
    QPointF dragPoint() const { return m_dragPoint; }
    void setDragPoint(QPointF point) { m_dragPoint = point; }
    // Autoscroll runs while the pointer is outside the view.
    void setPointerOutside(bool outside);
    void stopAutoscroll() { m_autoscroll.stop(); }
    // The vertical scroll towards a pointer at `point` outside `area` (viewport coordinates):
    // its distance from the area, at most 40 either way; 0 inside.
    static int autoscrollDistance(QPointF point, const QRect& area);

private:
    QElapsedTimer m_lastClick;
    QPointF m_lastClickPoint;
    int m_clickCount = 0;
    bool m_selecting = false;
    bool m_pressInSelection = false;
    QPointF m_pressPoint;
    QPointF m_dragPoint;
    TextRange m_origin;
    QTimer m_autoscroll;
};
