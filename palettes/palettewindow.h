// The palettes' floating windows: frameless tool windows without title or buttons, moved by
// dragging their background, that tell when they stop being the active window (a palette
// that is left is cancelled).
#pragma once

#include <QPoint>
#include <optional>
#include <QWidget>

class QLineEdit;

class PaletteWindow : public QWidget {
    Q_OBJECT
public:
    explicit PaletteWindow(QWidget* parent = nullptr);

    // Shows the window, raises it and makes it the active window.
    void showAndActivate();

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
