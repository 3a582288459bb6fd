/*
 * Keeps a tree of controllers through two links kept in step: m_parent and m_children give order
 * and traversal, and QObject parenting gives lifetime. insertChildViewController and
 * removeFromParent always change both together. setView registers the controller as its view's
 * responder, which is how controllerOfView maps a widget back to its controller. The destructor
 * tears the tree down explicitly before QObject's own child cleanup runs.
 */
#include "platform/viewcontroller.h"
#include "platform/logging.h"

#include "platform/actions.h"

#include <algorithm>
#include <utility>

namespace platform {

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // Children go first, while this object is still whole: their destructors would otherwise
    // reach back into a half-destroyed parent from ~QObject.
    const QList<ViewController*> children = std::exchange(m_children, {});
    for (ViewController* child : children) {
        // With m_parent cleared, the child's own destructor skips the removeOne on this
        // controller's list.
        child->m_parent = nullptr;
        delete child;
    }
    if (m_parent)
        m_parent->m_children.removeOne(this);
    // A view placed inside another widget is left to that widget. QPointer is already null if the
    // view was deleted elsewhere.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

void ViewController::setView(QWidget* view)
{
    // Re-setting the current view must not reach the branch below, which could delete it.
    if (view == m_view)
        return;
    if (m_view) {
        // The responder link is cleared before the view may be deleted, so the old view no longer
        // answers to this controller.
        setViewResponder(m_view, nullptr);
        if (!m_view->parentWidget())
            delete m_view.data();
    }
    m_view = view;
    if (view)
        setViewResponder(view, this);
}

ViewController* ViewController::controllerOfView(const QWidget* view)
{
    // qobject_cast yields null when the view has no responder or its responder is not a
    // ViewController.
    return qobject_cast<ViewController*>(viewResponder(view));
}

void ViewController::addChildViewController(ViewController* child)
{
    insertChildViewController(child, m_children.size());
}

void ViewController::insertChildViewController(ViewController* child, qsizetype index)
{
    if (!child)
        return;
    // Walks from this controller to the root. Example: in the tree A→B→C,
    // C.addChildViewController(A) visits C, B, A, finds A, and refuses.
    for (const ViewController* c = this; c; c = c->m_parent) {
        if (c == child) {
            qCWarning(lcPlatform, "ViewController: adding a controller below itself would make a cycle; ignored");
            return;
        }
    }
    // Detaching first means that when the child already sits in this list, `index` is clamped
    // against the list without it.
    child->removeFromParent();
    index = std::clamp<qsizetype>(index, 0, m_children.size());
    m_children.insert(index, child);
    child->m_parent = this;
    // QObject parenting makes the child die with this controller.
    child->setParent(this);
}

void ViewController::removeFromParent()
{
    if (!m_parent)
        return;
    m_parent->m_children.removeOne(this);
    m_parent = nullptr;
    // Clearing the QObject parent hands lifetime to the caller.
    setParent(nullptr);
}

ViewController* ViewController::rootViewController() const
{
    const ViewController* c = this;
    while (c->m_parent)
        c = c->m_parent;
    return const_cast<ViewController*>(c);
}

QList<ViewController*> ViewController::ancestorViewControllers() const
{
    QList<ViewController*> result;
    for (ViewController* c = m_parent; c; c = c->m_parent)
        result.append(c);
    return result;
}

QList<ViewController*> ViewController::ancestorViewControllersWithSelf() const
{
    QList<ViewController*> result{const_cast<ViewController*>(this)};
    result.append(ancestorViewControllers());
    return result;
}

QList<ViewController*> ViewController::descendentViewControllers() const
{
    QList<ViewController*> result;
    for (ViewController* child : m_children) {
        result.append(child);
        // Recursing right after each child gives the pre-order: child, its subtree, then the next
        // child.
        result.append(child->descendentViewControllers());
    }
    return result;
}

QList<ViewController*> ViewController::descendentViewControllersWithSelf() const
{
    QList<ViewController*> result{const_cast<ViewController*>(this)};
    result.append(descendentViewControllers());
    return result;
}

} // namespace platform
