#include "platform/windows.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

QPoint centredOrigin(const QRect& frame, const QRect& on)
{
    return {on.x() + (on.width() - frame.width()) / 2, on.y() + (on.height() - frame.height()) / 2};
}

// Deliberately stricter than plain centring, which may push a window off screen: the frame stays on it.
// A frame larger than `area` keeps its top-left corner (the title bar) on it.
QPoint clampedInto(QPoint origin, const QSize& size, const QRect& area)
{
    origin.setX(std::max(std::min(origin.x(), area.x() + area.width() - size.width()), area.x()));
    origin.setY(std::max(std::min(origin.y(), area.y() + area.height() - size.height()), area.y()));
    return origin;
}

void moveFrameTo(QWidget* window, QPoint origin, const QScreen* screen)
{
    if (screen)
        origin = clampedInto(origin, window->frameGeometry().size(), screen->availableGeometry());
    // For a window, move() places the frame's top-left corner.
    window->move(origin);
}

} // namespace

void centerOnWindow(QWidget* window, const QWidget* other)
{
    if (!window || !other)
        return;
    const QRect on = other->frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(on.center());
    if (!screen)
        screen = other->screen();
    moveFrameTo(window, centredOrigin(window->frameGeometry(), on), screen);
}

void centerOnScreen(QWidget* window, QScreen* screen)
{
    if (!window)
        return;
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    moveFrameTo(window, centredOrigin(window->frameGeometry(), screen->availableGeometry()), screen);
}

} // namespace platform
