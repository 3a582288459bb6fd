/*
 * Routes named actions to Qt objects by looking up an invokable method named after the selector.
 * An action's selector and a routed flag are stored as dynamic properties on the QAction;
 * triggering it finds the chain start and the first responder, validates that responder and
 * invokes the method. Window controllers and view responders are attached to widgets as weak
 * QPointer properties, and the application delegate is held in a function-local static, so chains
 * built later skip destroyed objects. Menus with validation installed repeat the lookup on each
 * aboutToShow for every action that has a selector.
 */
#include "platform/actions.h"
#include "platform/logging.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QVariant>

#include <exception>

namespace platform {

namespace {

constexpr char kSelectorProperty[] = "quillet.selector";
constexpr char kRoutedProperty[] = "quillet.routed";
constexpr char kWindowControllerProperty[] = "quillet.windowController";
constexpr char kViewResponderProperty[] = "quillet.viewResponder";
constexpr char kValidatedMenuProperty[] = "quillet.validated";

// The QPointer reads as null once the delegate object is destroyed, so the chain then ends without
// it.
QPointer<QObject>& delegateSlot()
{
    static QPointer<QObject> delegate;
    return delegate;
}

// Attached controllers are held weakly: a dynamic property holding a QPointer goes away with the widget
// and reads as nullptr once the controller is gone.
void attach(QWidget* widget, const char* name, QObject* object)
{
    if (widget)
        widget->setProperty(name, object ? QVariant::fromValue(QPointer<QObject>(object)) : QVariant());
}

QObject* attached(const QWidget* widget, const char* name)
{
    return widget ? widget->property(name).value<QPointer<QObject>>().data() : nullptr;
}

// For "showPreferences:" this yields "showPreferences"; a selector without the trailing colon
// passes through unchanged.
QByteArray methodName(const QString& selector)
{
    QString name = selector;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.toUtf8();
}

QMetaMethod actionMethod(const QObject* object, const QString& selector)
{
    if (!object || selector.isEmpty())
        return {};
    // The lookup is by the exact signature name(QObject*), so a method with another parameter
    // list, or with none, does not respond; normalizing puts the text in the form indexOfMethod
    // expects.
    const QByteArray signature = QMetaObject::normalizedSignature(methodName(selector) + "(QObject*)");
    const int index = object->metaObject()->indexOfMethod(signature.constData());
    return index < 0 ? QMetaMethod() : object->metaObject()->method(index);
}

// The target's answer to validateMenuItem, or true when it has none. A throwing validator disables.
bool validate(QObject* target, QAction* action)
{
    const int index = target->metaObject()->indexOfMethod("validateMenuItem(QAction*)");
    if (index < 0)
        return true;
    const QMetaMethod method = target->metaObject()->method(index);
    // A validateMenuItem that does not return bool is treated as if there were no validator.
    if (method.returnType() != QMetaType::Bool)
        return true;
    bool enabled = false;
    try {
        method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, enabled), Q_ARG(QAction*, action));
    } catch (const std::exception& e) {
        qCWarning(lcPlatform, "validateMenuItem for \"%s\" failed: %s", qPrintable(actionSelector(action)), e.what());
        return false;
    } catch (...) {
        qCWarning(lcPlatform, "validateMenuItem for \"%s\" failed", qPrintable(actionSelector(action)));
        return false;
    }
    return enabled;
}

void appendOnce(QList<QObject*>& chain, QObject* object)
{
    // One object can turn up twice, for example a widget that is its own view responder; only its
    // first place in the chain counts.
    if (object && !chain.contains(object))
        chain.append(object);
}

// The last focus widget that is not a menu bar: a menu bar opened from the keyboard (Alt and a
// mnemonic) takes the focus while its menus show, and the chain still starts where the user was.
QPointer<QWidget>& focusOutsideMenuBar()
{
    static QPointer<QWidget> widget;
    return widget;
}

void trackFocusOutsideMenuBar()
{
    // The static flag keeps repeated installs from connecting more lambdas; nothing is connected
    // until qApp exists.
    static bool tracking = false;
    if (tracking || !qApp)
        return;
    tracking = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // Widgets inside popups are skipped as well, so focus moving into an open menu does not
        // replace the remembered widget.
        if (now && !qobject_cast<QMenuBar*>(now) && now->window()->windowType() != Qt::Popup)
            focusOutsideMenuBar() = now;
    });
}

// Where the chain starts: the focus widget, or the active window. While a popup (a menu) is open the
// chain still starts in the window the popup belongs to.
QWidget* chainStart()
{
    QWidget* start = QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    // With a context menu open, focusWidget may lie in the popup; the chain then starts at the
    // focus widget of the active non-popup window, or at that window, or nowhere when only popups
    // are active.
    if (start && start->window()->windowType() == Qt::Popup) {
        QWidget* active = QApplication::activeWindow();
        if (active && active->windowType() == Qt::Popup)
            active = nullptr;
        start = active && active->focusWidget() ? active->focusWidget() : active;
    }
    if (qobject_cast<QMenuBar*>(start)) {
        QWidget* before = focusOutsideMenuBar();
        // The remembered widget is used only when it is in the same window as the menu bar;
        // otherwise that window starts the chain.
        start = before && before->window() == start->window() ? before : start->window();
    }
    return start;
}

void routeTriggered(QAction* action)
{
    const QString selector = actionSelector(action);
    QWidget* start = chainStart();
    QObject* target = targetForAction(selector, start);
    // A shortcut can fire while the menu is closed: validate here as the menu would have.
    if (target && validate(target, action))
        sendAction(selector, action, start);
}

} // namespace

QAction* makeAction(const QString& title, const QString& selector, const QKeySequence& shortcut, QObject* parent)
{
    auto* action = new QAction(title, parent);
    action->setShortcut(shortcut);
    setActionSelector(action, selector);
    return action;
}

void setActionSelector(QAction* action, const QString& selector)
{
    if (!action)
        return;
    action->setProperty(kSelectorProperty, selector.isEmpty() ? QVariant() : QVariant(selector));
    // The routed flag keeps a second call with a new selector from connecting triggered again,
    // which would send the action twice; the selector is read at trigger time, so the new one
    // still applies.
    if (!selector.isEmpty() && !action->property(kRoutedProperty).toBool()) {
        action->setProperty(kRoutedProperty, true);
        // With the action as the connection context, the lambda is disconnected when the action is
        // destroyed.
        QObject::connect(action, &QAction::triggered, action, [action] { routeTriggered(action); });
    }
}

QString actionSelector(const QAction* action)
{
    return action ? action->property(kSelectorProperty).toString() : QString();
}

void setApplicationDelegate(QObject* delegate)
{
    delegateSlot() = delegate;
}

QObject* applicationDelegate()
{
    return delegateSlot();
}

void setWindowController(QWidget* window, QObject* controller)
{
    attach(window, kWindowControllerProperty, controller);
}

QObject* windowController(const QWidget* window)
{
    return attached(window, kWindowControllerProperty);
}

void setViewResponder(QWidget* view, QObject* responder)
{
    attach(view, kViewResponderProperty, responder);
}

QObject* viewResponder(const QWidget* view)
{
    return attached(view, kViewResponderProperty);
}

QList<QObject*> responderChain()
{
    return responderChain(chainStart());
}

QList<QObject*> responderChain(QWidget* start)
{
    QList<QObject*> chain;
    for (QWidget* w = start; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        appendOnce(chain, w);
        appendOnce(chain, viewResponder(w));
        if (w->isWindow())
            appendOnce(chain, windowController(w));
    }
    appendOnce(chain, applicationDelegate());
    return chain;
}

bool respondsToSelector(const QObject* object, const QString& selector)
{
    return actionMethod(object, selector).isValid();
}

QObject* targetForAction(const QString& selector)
{
    return targetForAction(selector, chainStart());
}

QObject* targetForAction(const QString& selector, QWidget* start)
{
    if (selector.isEmpty())
        return nullptr;
    for (QObject* object : responderChain(start)) {
        if (respondsToSelector(object, selector))
            return object;
    }
    return nullptr;
}

bool sendAction(const QString& selector, QObject* sender)
{
    return sendAction(selector, sender, chainStart());
}

bool sendAction(const QString& selector, QObject* sender, QWidget* start)
{
    QObject* target = targetForAction(selector, start);
    if (!target)
        return false;
    // Actions run from the event loop: an exception must stop here.
    try {
        // Q_ARG passes the sender as a QObject*, matching the signature actionMethod found for the
        // target.
        actionMethod(target, selector).invoke(target, Qt::DirectConnection, Q_ARG(QObject*, sender));
    } catch (const std::exception& e) {
        qCWarning(lcPlatform, "action \"%s\" failed: %s", qPrintable(selector), e.what());
    } catch (...) {
        qCWarning(lcPlatform, "action \"%s\" failed", qPrintable(selector));
    }
    // True means a target was found; an exception thrown by the action is logged and still answers
    // true.
    return true;
}

void validateMenu(QMenu* menu)
{
    if (!menu)
        return;
    QWidget* start = chainStart();
    for (QAction* action : menu->actions()) {
        const QString selector = actionSelector(action);
        if (selector.isEmpty())
            continue;
        QObject* target = targetForAction(selector, start);
        // With no target the action is disabled without asking any validator.
        action->setEnabled(target && validate(target, action));
    }
}

void installMenuValidation(QMenu* menu)
{
    // The property marks a menu as done, so calling this again, as aboutToShow does for submenus,
    // adds no second pair of connections.
    if (!menu || menu->property(kValidatedMenuProperty).toBool())
        return;
    menu->setProperty(kValidatedMenuProperty, true);
    trackFocusOutsideMenuBar();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        validateMenu(menu);
        // Submenus added since the last showing get their validation here, before they can show.
        for (QAction* action : menu->actions())
            installMenuValidation(action->menu());
    });
    // Only actions with a selector are re-enabled; actions without one keep whatever state their
    // owner set.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        for (QAction* action : menu->actions()) {
            if (!actionSelector(action).isEmpty())
                action->setEnabled(true);
        }
    });
    for (QAction* action : menu->actions())
        installMenuValidation(action->menu());
}

void installMenuValidation(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    for (QAction* action : menuBar->actions())
        installMenuValidation(action->menu());
}

} // namespace platform
