// The window of every document: a main window that may be one tab of a tab group
// (platform/documents/windowtabgroup.h). It says whether all tabs of its group show one
// document, asks the controllers of every window concerned to re-title when its group changes,
// and labels its tab with its controller's windowTabBarTitle. Closing it asks its controller.
#pragma once

#include "platform/documents/windowtabgroup.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class OutlineEditorWindowController;

class OutlineEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit OutlineEditorWindow(QWidget* parent = nullptr);
    ~OutlineEditorWindow() override;

    OutlineEditorWindowController* windowController() const { return m_controller; }
    void setWindowController(OutlineEditorWindowController* controller) { m_controller = controller; }

    // The windows of its tab group, this one included; empty when it is a window of its own.
    QList<QWidget*> tabbedWindows() const;
    bool isTabbedWindow() const { return !tabbedWindows().isEmpty(); }
    // True when it is in a tab group and every window of the group shows this window's document.
    bool isTabbedWindowWithSingleDocument() const;
    // Re-titles the other windows of the group, then this one.
    void synchronizeAllTitles();
    // Puts `window` in this window's tab group, next to it, then re-titles the group.
    void addTabbedWindow(QWidget* window, platform::WindowTabGroup::Ordered ordered);
    // The tab label: the controller's, else the title.
    Q_INVOKABLE QString windowTabBarTitle() const;
    // The group as last recorded.
    const QList<QPointer<QWidget>>& lastTabbedWindows() const { return m_lastTabbedWindows; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void tabbedWindowsDidChange();
    void recordTabbedWindows();

    QPointer<OutlineEditorWindowController> m_controller;
    QList<QPointer<QWidget>> m_lastTabbedWindows;
};
