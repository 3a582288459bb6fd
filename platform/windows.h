#pragma once

class QScreen;
class QWidget;

// Centring windows. Both move the window's frame and keep its size; a null window does nothing.
namespace platform {

// Centres `window` on `other`'s frame; nothing happens when `other` is null.
void centerOnWindow(QWidget* window, const QWidget* other);
// Centres `window` on the available area of `screen`, or of the window's own screen when `screen` is null.
void centerOnScreen(QWidget* window, QScreen* screen);

} // namespace platform
