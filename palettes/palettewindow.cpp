#include "palettes/palettewindow.h"

#include "platform/windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <QWindow>

PaletteWindow::PaletteWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setWindowTitle(QCoreApplication::translate("ChoicePalette", "Palette"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void PaletteWindow::showAndActivate()
{
    show();
    raise();
    activateWindow();
}

void PaletteWindow::placeOverOwner(QWidget* owner)
{
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    if (!ownerWindow) {
        platform::centerOnScreen(this, nullptr);
        return;
    }
    platform::centerOnWindow(this, ownerWindow);
    // Kept above its owner; and not a window of its own when the application counts them.
    winId();
    if (windowHandle() && ownerWindow->windowHandle())
        windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

void PaletteWindow::reactivateOwnerLater(QWidget* owner)
{
    const QPointer<QWidget> ownerWindow = owner ? owner->window() : nullptr;
    if (!ownerWindow)
        return;
    QTimer::singleShot(100, ownerWindow, [ownerWindow] {
        if (!ownerWindow || !ownerWindow->isVisible() || QApplication::activeWindow())
            return;
        // A palette opened meanwhile (a command of the command palette that opens another) may
        // not be active yet: activating the owner now would take it away and cancel it.
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (std::any_of(windows.cbegin(), windows.cend(),
                        [](const QWidget* w) { return w->isVisible() && qobject_cast<const PaletteWindow*>(w); }))
            return;
        ownerWindow->activateWindow();
    });
}

bool PaletteWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        emit resignedKey();
    return QWidget::event(event);
}

void PaletteWindow::paintEvent(QPaintEvent*)
{
    // A frameless window draws its own edge.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PaletteWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window system moves the window where it can; elsewhere the window follows the pointer.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void PaletteWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
    else
        QWidget::mouseMoveEvent(event);
}

void PaletteWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

ChoicePaletteWindow::ChoicePaletteWindow(QWidget* parent)
    : PaletteWindow(parent)
{
}

ChoicePaletteWindow* ChoicePaletteWindow::shownWindow()
{
    return shownPaletteWindow<ChoicePaletteWindow>();
}

QLineEdit* ChoicePaletteWindow::filterField() const
{
    return findChild<QLineEdit*>();
}

DatePickerWindow::DatePickerWindow(QWidget* parent)
    : PaletteWindow(parent)
{
    setWindowTitle(QCoreApplication::translate("DatePicker", "Date"));
}

DatePickerWindow* DatePickerWindow::shownWindow()
{
    return shownPaletteWindow<DatePickerWindow>();
}
