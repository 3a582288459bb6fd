#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

// Owns one view and sits in a tree of controllers. The tree is only about controllers: adding a child
// does not place its view anywhere; the parent decides where child views go.
//
// Ownership: a parent owns its children (they die with it); a view without a parent widget dies with
// its controller, a view placed in another widget belongs to that widget. removeFromParent() hands
// ownership of the child to the caller.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view() const { return m_view; }
    // Takes the view and makes this controller answer for it in the action chain (right after the view).
    void setView(QWidget* view);
    // The controller whose view is `view`, if any.
    static ViewController* controllerOfView(const QWidget* view);

    ViewController* parentViewController() const { return m_parent; }
    const QList<ViewController*>& childViewControllers() const { return m_children; }

    // Appends (or inserts at `index`, clamped) a child; a child that already has a parent is moved.
    // Adding this controller or one of its ancestors would make a cycle and is refused with a warning.
    void addChildViewController(ViewController* child);
    void insertChildViewController(ViewController* child, qsizetype index);
    void removeFromParent();

    // The topmost controller above this one; this one when it has no parent.
    ViewController* rootViewController() const;
    // Parents, nearest first.
    virtual QList<ViewController*> ancestorViewControllers() const;
    QList<ViewController*> ancestorViewControllersWithSelf() const;
    // Every controller below this one in pre-order: each child, then its descendants, then the next child.
    virtual QList<ViewController*> descendentViewControllers() const;
    QList<ViewController*> descendentViewControllersWithSelf() const;

private:
    QPointer<QWidget> m_view;
    ViewController* m_parent = nullptr;
    QList<ViewController*> m_children;
};

} // namespace platform
