// The palettes' floating windows: frameless tool windows without title or buttons, moved by
// dragging their background, that tell when they stop being the active window (a palette
// that is left is cancelled).
#pragma once

#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <optional>

class QLineEdit;

class PaletteWindow : public QWidget {
    Q_OBJECT
public:
    explicit PaletteWindow(QWidget* parent = nullptr);

    // Shows the window, raises it and makes it the active window.
    void showAndActivate();
    // Centres the window on `owner`'s window and keeps it above it (its transient parent); without
    // an owner, centres it on the screen.
    void placeOverOwner(QWidget* owner);
    // Without a window manager to do it (or one that activates nothing), the keys would go
    // nowhere after a palette closes: the owner's window becomes active again shortly, unless
    // another window (a palette opened meanwhile, a window the user clicked) already is.
    static void reactivateOwnerLater(QWidget* owner);

signals:
    // Another window became active (or the application lost activation).
    void resignedKey();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> m_dragOffset; // from the pointer to the window's origin, while dragged
};

// A palette window of the given class on screen (the active one when several are), found among
// the top-level windows; none when no such palette is open.
template <class Window>
Window* shownPaletteWindow()
{
    if (auto* active = qobject_cast<Window*>(QApplication::activeWindow()))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* palette = qobject_cast<Window*>(window); palette && palette->isVisible())
            return palette;
    }
    return nullptr;
}

// The window of a choice palette; a PaletteWindow in every way.
class ChoicePaletteWindow : public PaletteWindow {
    Q_OBJECT
public:
    explicit ChoicePaletteWindow(QWidget* parent = nullptr);

    // A choice palette on screen (the active one when several are), found among the top-level
    // windows; none when no palette is open.
    static ChoicePaletteWindow* shownWindow();
    // Its filter field.
    QLineEdit* filterField() const;
};

// The window of a date picker; a PaletteWindow in every way.
class DatePickerWindow : public PaletteWindow {
    Q_OBJECT
public:
    explicit DatePickerWindow(QWidget* parent = nullptr);

    // A date picker on screen (the active one when several are); none when no picker is open.
    static DatePickerWindow* shownWindow();
};
