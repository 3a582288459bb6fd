#include "palettes/palettewindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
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
    if (auto* active = qobject_cast<ChoicePaletteWindow*>(QApplication::activeWindow()))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* palette = qobject_cast<ChoicePaletteWindow*>(window); palette && palette->isVisible())
            return palette;
    }
    return nullptr;
}

QLineEdit* ChoicePaletteWindow::filterField() const
{
    return findChild<QLineEdit*>();
}
