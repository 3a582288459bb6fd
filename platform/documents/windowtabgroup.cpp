/*
 * Joins top-level windows into one frame as tabs. Each member window becomes a page of a
 * QStackedWidget, with a tab at the same index in a QTabBar, and a dynamic property on the window
 * points back at its group, so groupOf works from the window alone. The tab bar drives the stack:
 * selecting, moving or closing a tab selects, reorders or closes the matching window. An event
 * filter on the members keeps the tab labels and the frame's title and modified mark current.
 * addTabbedWindow makes a group when a window first joins another. removeTabbedWindow breaks the
 * group up once one window is left and gives the windows back as top-level windows in the frame's
 * place. Every affected window is sent a TabbedWindowsChangeEvent when the membership or order
 * changes.
 */
#include "platform/documents/windowtabgroup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace platform {
namespace {

// The property holds the group as a QObject*; take() clears it.
const char* const groupProperty = "quillet.windowTabGroup";

QString tabLabel(QWidget* window)
{
    QString label;
    // A window can supply its own label through an invokable, argument-free windowTabBarTitle();
    // checking indexOfMethod first avoids invoking it on windows that lack it. Otherwise the label
    // is the title without the "[*]" placeholder.
    if (window->metaObject()->indexOfMethod("windowTabBarTitle()") >= 0
        && QMetaObject::invokeMethod(window, "windowTabBarTitle", Qt::DirectConnection, Q_RETURN_ARG(QString, label)))
        return label;
    return window->windowTitle().remove(QStringLiteral("[*]"));
}

} // namespace

TabbedWindowsChangeEvent::TabbedWindowsChangeEvent() : QEvent(eventType()) {}

QEvent::Type TabbedWindowsChangeEvent::eventType()
{
    // The type is registered once, on first use, and every instance shares it.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowTabGroup::WindowTabGroup(QWidget* first) : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("WindowTabGroup"));
    // The frame is deleted once it closes, which happens only after every tab has accepted its
    // close in closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setTabsClosable(true);
    m_tabBar->setMovable(true);
    m_tabBar->setExpanding(true);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_stack, 1);
    // The frame takes the first window's geometry, so the window does not move on screen when it
    // is joined.
    setGeometry(first->geometry());
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // currentChanged reports -1 when the last tab goes, so the index is checked against the
        // stack first.
        if (index >= 0 && index < m_stack->count()) {
            m_stack->setCurrentIndex(index);
            updateFrameTitle();
        }
    });
    connect(m_tabBar, &QTabBar::tabMoved, this, [this](int from, int to) {
        // The tab bar has already moved its tab; the page is moved to match because every lookup
        // here relies on a tab and its page having the same index.
        QWidget* moved = m_stack->widget(from);
        m_stack->removeWidget(moved);
        m_stack->insertWidget(to, moved);
        m_stack->setCurrentIndex(m_tabBar->currentIndex());
        notify(windows());
    });
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
        // This closes the window but does not remove the tab.
        if (QWidget* window = m_stack->widget(index))
            window->close();
    });
}

WindowTabGroup::~WindowTabGroup()
{
    for (QWidget* window : windows())
        window->removeEventFilter(this);
}

WindowTabGroup* WindowTabGroup::groupOf(const QWidget* window)
{
    return window ? qobject_cast<WindowTabGroup*>(window->property(groupProperty).value<QObject*>()) : nullptr;
}

QList<QWidget*> WindowTabGroup::tabbedWindows(const QWidget* window)
{
    const WindowTabGroup* group = groupOf(window);
    return group ? group->windows() : QList<QWidget*>();
}

QList<QWidget*> WindowTabGroup::windows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_stack->count(); ++i)
        found.append(m_stack->widget(i));
    return found;
}

QWidget* WindowTabGroup::selectedWindow() const
{
    return m_stack->currentWidget();
}

void WindowTabGroup::selectWindow(QWidget* window)
{
    const int index = m_stack->indexOf(window);
    if (index >= 0)
        m_tabBar->setCurrentIndex(index);
}

WindowTabGroup* WindowTabGroup::addTabbedWindow(QWidget* window, QWidget* tab, Ordered ordered)
{
    // A null window or tab, or a window joined to itself, changes nothing and answers the window's
    // current group.
    if (!window || !tab || window == tab)
        return groupOf(window);
    // A tab that already belongs to a group leaves it first, so a window is never in two groups.
    // If the tab was the window's only partner, the window's group is broken up here and a new
    // group is made below.
    if (groupOf(tab))
        removeTabbedWindow(tab);
    WindowTabGroup* group = groupOf(window);
    QList<QWidget*> before;
    if (!group) {
        group = new WindowTabGroup(window);
        // Visibility is read before insert(), which reparents the window into the stack.
        const bool visible = window->isVisible();
        group->insert(window, 0);
        if (visible)
            group->show();
    } else {
        before = group->windows();
    }
    const int at = group->m_stack->indexOf(window);
    // Example: with the window at index 1, Above puts the tab at 2, after it; otherwise the tab
    // goes to 1 and pushes the window to 2.
    group->insert(tab, ordered == Ordered::Above ? at + 1 : at);
    group->selectWindow(tab);
    group->updateTabLabels();
    notify(group->windows());
    return group;
}

void WindowTabGroup::removeTabbedWindow(QWidget* window)
{
    WindowTabGroup* group = groupOf(window);
    if (!group)
        return;
    // The members are captured before take() so that the leaving window also receives the change
    // event.
    const QList<QWidget*> members = group->windows();
    const QRect frame = group->geometry();
    group->take(window);
    window->setParent(nullptr, Qt::Window);
    window->setGeometry(frame);
    if (group->m_stack->count() == 1) {
        // One window left: it is a window of its own again.
        QWidget* last = group->m_stack->widget(0);
        const bool visible = group->isVisible();
        group->take(last);
        last->setParent(nullptr, Qt::Window);
        last->setGeometry(frame);
        if (visible)
            last->show();
        group->hide();
        // The frame is deleted later from the event loop, after the current call returns.
        group->deleteLater();
    } else {
        group->updateTabLabels();
    }
    notify(members);
}

void WindowTabGroup::insert(QWidget* window, int index)
{
    window->setProperty(groupProperty, QVariant::fromValue<QObject*>(this));
    // The index that insertWidget answers is used for the tab, so an out-of-range index still
    // leaves tab and page aligned.
    index = m_stack->insertWidget(index, window); // a child of the frame from now on
    m_tabBar->insertTab(index, tabLabel(window));
    // The page is shown explicitly, since a window that was hidden as a top-level window would
    // stay hidden inside the stack.
    window->show();
    window->installEventFilter(this);
    // take() cuts this connection, so a window that has left the group and is destroyed later does
    // not touch this group's tabs.
    connect(window, &QObject::destroyed, this, [this, window] {
        const int at = m_stack->indexOf(window);
        if (at >= 0)
            m_tabBar->removeTab(at);
    });
}

void WindowTabGroup::take(QWidget* window)
{
    // The frame must not keep a focus child that leaves it.
    if (QWidget* focus = focusWidget(); focus && (focus == window || window->isAncestorOf(focus)))
        focus->clearFocus();
    setFocusProxy(nullptr);
    window->removeEventFilter(this);
    disconnect(window, &QObject::destroyed, this, nullptr);
    window->setProperty(groupProperty, QVariant());
    const int index = m_stack->indexOf(window);
    // For a window that is not in the stack, the property, the filter and the connection are still
    // cleared before returning.
    if (index < 0)
        return;
    m_stack->removeWidget(window);
    m_tabBar->removeTab(index);
}

void WindowTabGroup::updateTabLabels()
{
    for (int i = 0; i < m_stack->count(); ++i)
        m_tabBar->setTabText(i, tabLabel(m_stack->widget(i)));
    updateFrameTitle();
}

void WindowTabGroup::updateFrameTitle()
{
    if (QWidget* selected = selectedWindow()) {
        setWindowTitle(selected->windowTitle());
        setWindowModified(selected->isWindowModified());
    }
}

bool WindowTabGroup::eventFilter(QObject* watched, QEvent* event)
{
    // A title or modified change refreshes only that window's tab; the frame then mirrors
    // whichever window is selected.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange) {
        const int index = m_stack->indexOf(qobject_cast<QWidget*>(watched));
        if (index >= 0)
            m_tabBar->setTabText(index, tabLabel(m_stack->widget(index)));
        updateFrameTitle();
    }
    // Events are only observed here and are never consumed.
    return QWidget::eventFilter(watched, event);
}

void WindowTabGroup::closeEvent(QCloseEvent* event)
{
    // Each tab closes as its window would; one that refuses keeps the frame open.
    for (QWidget* window : windows()) {
        // close() answers false when the window rejects its close event; tabs that closed before
        // it stay closed.
        if (!window->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void WindowTabGroup::notify(const QList<QWidget*>& windows)
{
    for (QWidget* window : windows) {
        // A fresh event is made for each window; sendEvent delivers it synchronously before the
        // next window.
        TabbedWindowsChangeEvent event;
        QApplication::sendEvent(window, &event);
    }
}

} // namespace platform
