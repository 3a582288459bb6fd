/*
 * Provides the document window, which passes its close, move, resize and activation events to its
 * window controller. The controller decides whether the window may close and saves its frame. The
 * window also keeps the titles in its tab group current. It records the group's members after each
 * change, so when it leaves a group the windows it left are retitled once the regrouping settles.
 */
#include "documents/outlineeditorwindow.h"

#include "documents/outlineeditorwindowcontroller.h"
#include "platform/documents/document.h"

#include <QCloseEvent>
#include <QTimer>

namespace {

// Gives null for a window of another class or one with no controller yet.
platform::Document* documentOf(QWidget* window)
{
    auto* editorWindow = qobject_cast<OutlineEditorWindow*>(window);
    return editorWindow && editorWindow->windowController() ? editorWindow->windowController()->document() : nullptr;
}

void synchronizeTitle(QWidget* window)
{
    auto* editorWindow = qobject_cast<OutlineEditorWindow*>(window);
    if (editorWindow && editorWindow->windowController())
        editorWindow->windowController()->synchronizeWindowTitleWithDocumentName();
}

} // namespace

OutlineEditorWindow::OutlineEditorWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("OutlineEditorWindow"));
    // The group as it is once the window has been placed.
    QTimer::singleShot(0, this, [this] { recordTabbedWindows(); });
}

OutlineEditorWindow::~OutlineEditorWindow() = default;

QList<QWidget*> OutlineEditorWindow::tabbedWindows() const
{
    return platform::WindowTabGroup::tabbedWindows(this);
}

bool OutlineEditorWindow::isTabbedWindowWithSingleDocument() const
{
    const QList<QWidget*> windows = tabbedWindows();
    // A window in no tab group gives false.
    if (windows.isEmpty())
        return false;
    platform::Document* document = documentOf(const_cast<OutlineEditorWindow*>(this));
    // Documents are compared by pointer, so windows with no document match one another.
    for (QWidget* window : windows) {
        if (documentOf(window) != document)
            return false;
    }
    return true;
}

void OutlineEditorWindow::synchronizeAllTitles()
{
    // The other tabs are retitled first and this window last.
    for (QWidget* window : tabbedWindows()) {
        if (window != this)
            synchronizeTitle(window);
    }
    synchronizeTitle(this);
}

void OutlineEditorWindow::addTabbedWindow(QWidget* window, platform::WindowTabGroup::Ordered ordered)
{
    platform::WindowTabGroup::addTabbedWindow(this, window, ordered);
    synchronizeAllTitles();
}

QString OutlineEditorWindow::windowTabBarTitle() const
{
    // With no controller, the title is used without Qt's "[*]" modified marker.
    return m_controller ? m_controller->windowTabBarTitle() : windowTitle().remove(QStringLiteral("[*]"));
}

void OutlineEditorWindow::recordTabbedWindows()
{
    // Members are held as QPointer, so a window closed since then reads as null later.
    m_lastTabbedWindows.clear();
    for (QWidget* window : tabbedWindows())
        m_lastTabbedWindows.append(window);
}

void OutlineEditorWindow::tabbedWindowsDidChange()
{
    // The group this window left is re-titled once the regrouping is over.
    const QList<QPointer<QWidget>> old = m_lastTabbedWindows;
    if (!old.isEmpty()) {
        // The zero-delay timer runs after the regrouping; each old window is checked first, since
        // it may have closed meanwhile.
        QTimer::singleShot(0, this, [old] {
            for (const QPointer<QWidget>& window : old) {
                if (window)
                    synchronizeTitle(window);
            }
        });
    }
    synchronizeAllTitles();
    recordTabbedWindows();
}

bool OutlineEditorWindow::event(QEvent* event)
{
    if (event->type() == platform::TabbedWindowsChangeEvent::eventType()) {
        tabbedWindowsDidChange();
        return true;
    }
    return QMainWindow::event(event);
}

void OutlineEditorWindow::closeEvent(QCloseEvent* event)
{
    // The controller can refuse; the ignored event keeps the window open.
    if (m_controller && !m_controller->windowShouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The window leaves its tab group before the controller hears of the close.
    platform::WindowTabGroup::removeTabbedWindow(this);
    if (m_controller)
        m_controller->windowWillClose();
}

void OutlineEditorWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Every move and resize saves the frame through the controller.
    if (m_controller)
        m_controller->saveWindowFrame();
}

void OutlineEditorWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_controller)
        m_controller->saveWindowFrame();
}

void OutlineEditorWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Activation saves the frame only when the window becomes active, not when it loses focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_controller)
        m_controller->saveWindowFrame();
}
