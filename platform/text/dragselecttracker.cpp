/*
 * Keeps the mouse side of a selection between press and release: click counting from the time and
 * place of the last press, the origin range a drag extends from, whether the press fell inside the
 * selection, and an autoscroll timer. countClick comes first on a press, then beginSelecting or
 * beginPressInSelection; extendTo and startsDrag answer during the drag, and end resets the state
 * on release.
 */
#include "platform/text/dragselecttracker.h"

#include <QApplication>
#include <QRect>

DragSelectTracker::DragSelectTracker(std::function<void()> autoscrollStep)
{
    m_autoscroll.setInterval(50);
    // The step runs on each timeout while setPointerOutside(true) keeps the timer started.
    QObject::connect(&m_autoscroll, &QTimer::timeout, std::move(autoscrollStep));
}

int DragSelectTracker::countClick(QPointF point)
{
    const bool again = m_lastClick.isValid() && m_lastClick.elapsed() < QApplication::doubleClickInterval()
        && (point - m_lastClickPoint).manhattanLength() < 5;
    // Cycles 1, 2, 3, 1: a fourth quick press starts again at 1.
    m_clickCount = again ? (m_clickCount % 3) + 1 : 1;
    m_lastClick.start();
    m_lastClickPoint = point;
    return m_clickCount;
}

void DragSelectTracker::beginSelecting(TextRange origin)
{
    m_origin = origin;
    m_selecting = true;
}

void DragSelectTracker::beginPressInSelection(QPointF point)
{
    m_pressInSelection = true;
    m_pressPoint = point;
    m_selecting = true;
}

bool DragSelectTracker::startsDrag(QPointF point) const
{
    return m_pressInSelection && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance();
}

void DragSelectTracker::end()
{
    m_selecting = false;
    m_pressInSelection = false;
    m_autoscroll.stop();
}

DragSelectTracker::Extent DragSelectTracker::extendTo(TextRange hit) const
{
    // Origin [10, 15) and hit [3, 5) give [3, 15) anchored at 15; hit [20, 22) gives [10, 22)
    // anchored at 10.
    return {m_origin.united(hit), hit.location < m_origin.location ? m_origin.end() : m_origin.location};
}

void DragSelectTracker::setPointerOutside(bool outside)
{
    if (outside)
        m_autoscroll.start();
    else
        m_autoscroll.stop();
}

int DragSelectTracker::autoscrollDistance(QPointF point, const QRect& area)
{
    int dy = 0;
    if (point.y() < area.top())
        dy = int(point.y() - area.top());
    else if (point.y() > area.bottom())
        dy = int(point.y() - area.bottom());
    // Area top 20 and pointer y 5 give -15; a pointer 100 below gives 40.
    return std::clamp(dy, -40, 40);
}
