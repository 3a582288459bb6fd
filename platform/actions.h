#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

// Named actions routed along a focus chain.
//
// An action carries a selector such as "showPreferences:". Triggering it sends it to the first object
// of the chain with a slot or Q_INVOKABLE method of that name (without the colon) taking the sender:
//     Q_INVOKABLE void showPreferences(QObject* sender);
// The chain is: the focus widget (or the active window when nothing has focus), then each parent
// widget up to its window; after each widget the view controller answering for it, if any; after the
// window, the window controller; last, the application delegate.
//
// Validation: an object that responds may also have
//     Q_INVOKABLE bool validateMenuItem(QAction* item);
// which decides whether the item is enabled (and may set its checked state). A menu with validation
// installed enables each of its actions just before it shows; once hidden, the actions are enabled
// again so their shortcuts still reach the chain, and a shortcut is validated before it is sent.
namespace platform {

// A new action with `selector` that routes itself along the chain when triggered.
QAction* makeAction(const QString& title, const QString& selector, const QKeySequence& shortcut = {},
    QObject* parent = nullptr);
// Gives an existing action a selector and routes it; an empty selector only clears the property.
void setActionSelector(QAction* action, const QString& selector);
// The action's selector; empty for actions without one (and for nullptr).
QString actionSelector(const QAction* action);

// The application-wide last responder; held weakly (nullptr clears it).
void setApplicationDelegate(QObject* delegate);
QObject* applicationDelegate();

// The controller that answers for `window` after the window itself; held weakly.
void setWindowController(QWidget* window, QObject* controller);
QObject* windowController(const QWidget* window);
// The controller that answers for `view` right after the view (view controllers set this); held weakly.
void setViewResponder(QWidget* view, QObject* responder);
QObject* viewResponder(const QWidget* view);

// The chain from the current focus, or from `start` when given.
QList<QObject*> responderChain();
QList<QObject*> responderChain(QWidget* start);

// Whether `object` has the action method for `selector`.
bool respondsToSelector(const QObject* object, const QString& selector);
// The first object of the chain that responds; nullptr when none does.
QObject* targetForAction(const QString& selector);
QObject* targetForAction(const QString& selector, QWidget* start);
// Calls the selector's method on the first object that responds; false when none does.
bool sendAction(const QString& selector, QObject* sender);
bool sendAction(const QString& selector, QObject* sender, QWidget* start);

// Enables each action with a selector of `menu` (not of its submenus) when the chain has a target,
// asking the target's validateMenuItem when it has one. Actions without a selector are left alone.
void validateMenu(QMenu* menu);
// Validates the menu (and each submenu it holds now) every time it is about to show.
void installMenuValidation(QMenu* menu);
void installMenuValidation(QMenuBar* menuBar);

} // namespace platform
