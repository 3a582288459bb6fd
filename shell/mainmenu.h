// The application's main menu. The menus are made once and shared by every window's menu bar;
// each item sends a named action along the focus chain.
#pragma once

#include <QList>
#include <QMenu>

class QMainWindow;
class QMenuBar;
class OutlineEditorAppDelegate;

class MainMenu {
public:
    // Builds the menus and connects the delegate's outlets.
    explicit MainMenu(OutlineEditorAppDelegate& delegate);
    ~MainMenu();

    static MainMenu* shared();
    static void setShared(MainMenu* menu);

    const QList<QMenu*>& menus() const { return m_menus; }

    // Puts the shared menus into a window's menu bar.
    void install(QMainWindow* window) const;
    // A menu bar of its own that holds the shared menus (for rendering).
    void fill(QMenuBar* bar) const;

private:
    QList<QMenu*> m_menus;
};
