// Window tabs of our own: a frame that shows several top-level windows as the tabs of one
// window, a tab bar over a stack of the windows. A window joins a group as a child of the
// frame and leaves it as a window of its own again, placed where the frame is; a group left
// with one window gives it back and closes. Main thread only.
//
// Every window whose group changes (it joined, left, or another window joined or left its
// group) receives a TabbedWindowsChangeEvent, the way it would observe its own tab group.
// A tab's label is the window's invokable `QString windowTabBarTitle()` when it has one, else
// its title; labels are read again on every title change of the window.
#pragma once

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace platform {

class TabbedWindowsChangeEvent : public QEvent {
public:
    TabbedWindowsChangeEvent();
    static QEvent::Type eventType();
};

class WindowTabGroup : public QWidget {
    Q_OBJECT
public:
    enum class Ordered { Above, Below };

    // The group that holds `window` as a tab; none when it is a window of its own.
    static WindowTabGroup* groupOf(const QWidget* window);
    // The windows of `window`'s group in tab order; empty when it has none.
    static QList<QWidget*> tabbedWindows(const QWidget* window);
    // Adds `tab` to `window`'s group (made around `window` when it has none), right after
    // `window` (Above) or before it, and selects it. A tab in another group leaves that first.
    static WindowTabGroup* addTabbedWindow(QWidget* window, QWidget* tab, Ordered ordered = Ordered::Above);
    // Takes `window` out of its group; nothing when it has none.
    static void removeTabbedWindow(QWidget* window);

    ~WindowTabGroup() override;

    QList<QWidget*> windows() const;
    QWidget* selectedWindow() const;
    void selectWindow(QWidget* window);
    QTabBar* tabBar() const { return m_tabBar; }
    // Reads every tab's label again from its window.
    void updateTabLabels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit WindowTabGroup(QWidget* first);
    void insert(QWidget* window, int index);
    void take(QWidget* window);
    void updateFrameTitle();
    static void notify(const QList<QWidget*>& windows);

    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_stack = nullptr;
};

} // namespace platform
