/*
 * Tests the parent and child tree of ViewController: root lookup, the ancestor and descendant
 * walks and their order, moving and inserting children, refusing cycles, and what destruction and
 * removal do to the tree. The WithSelf walks are checked against a subclass that overrides the
 * plain walks, so they must go through those virtuals. The last test checks view ownership: a
 * controller deletes a view that has no parent widget when it dies, leaves a parented one alone,
 * and unmaps it from controllerOfView either way.
 */
#include "platform/viewcontroller.h"
#include "expectreports.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

using platform::ViewController;
using List = QList<ViewController*>;

TEST(ViewControllerTree, LoneControllerIsItsOwnRoot)
{
    // With no parent the controller is its own root, both plain walks are empty, and each WithSelf
    // walk holds just the controller.
    ViewController c;
    EXPECT_EQ(c.rootViewController(), &c);
    EXPECT_TRUE(c.ancestorViewControllers().isEmpty());
    EXPECT_EQ(c.ancestorViewControllersWithSelf(), List{&c});
    EXPECT_TRUE(c.descendentViewControllers().isEmpty());
    EXPECT_EQ(c.descendentViewControllersWithSelf(), List{&c});
}

TEST(ViewControllerTree, WalksInPreOrderAndNearestAncestorFirst)
{
    // Only a lives on the stack; b, c and d are left to it, since destroying a controller deletes
    // the children still in its tree, as the last tree test checks.
    ViewController a;
    auto* b = new ViewController;
    auto* c = new ViewController;
    auto* d = new ViewController;
    a.addChildViewController(b);
    a.addChildViewController(c);
    b->addChildViewController(d);

    // Pre-order: b, then b's child d, before a's second child c; sibling order follows the order
    // of addChildViewController calls.
    EXPECT_EQ(a.descendentViewControllers(), (List{b, d, c}));
    EXPECT_EQ(a.descendentViewControllersWithSelf(), (List{&a, b, d, c}));
    // Nearest ancestor first: d's parent b, then the root a.
    EXPECT_EQ(d->ancestorViewControllers(), (List{b, &a}));
    EXPECT_EQ(d->ancestorViewControllersWithSelf(), (List{d, b, &a}));
    EXPECT_EQ(d->rootViewController(), &a);
    EXPECT_EQ(c->rootViewController(), &a);
}

namespace {
// Answers its walks from somewhere else, as a controller with hidden children might.
class Redirecting : public ViewController {
public:
    // What both overridden walks return in place of the real tree.
    List extra;
    List ancestorViewControllers() const override { return extra; }
    List descendentViewControllers() const override { return extra; }
};
} // namespace

TEST(ViewControllerTree, WithSelfWalksGoThroughOverrides)
{
    Redirecting r;
    ViewController other;
    r.extra = {&other};
    // The WithSelf walks put the controller in front of whatever the virtual walk gives; a walk
    // that went over the real tree would give only {&r}.
    EXPECT_EQ(r.ancestorViewControllersWithSelf(), (List{&r, &other}));
    EXPECT_EQ(r.descendentViewControllersWithSelf(), (List{&r, &other}));
}

TEST(ViewControllerTree, MovingRemovingAndDestroyingKeepTheTreeConsistent)
{
    ViewController a;
    auto* b = new ViewController;
    auto* c = new ViewController;
    a.addChildViewController(b);
    a.addChildViewController(c);

    // Adding a child that has a parent moves it; insertion keeps the given place.
    b->addChildViewController(c);
    // c leaves a's list when it is added to b, so a controller is never in two parents' lists at
    // once.
    EXPECT_EQ(a.childViewControllers(), List{b});
    EXPECT_EQ(c->parentViewController(), b);
    auto* first = new ViewController;
    // Index 0 puts first ahead of c, which was already b's child.
    b->insertChildViewController(first, 0);
    EXPECT_EQ(b->childViewControllers(), (List{first, c}));

    // A cycle is refused and leaves the tree as it was.
    {
        // Collects the warnings matching the pattern raised inside this block; each refused add
        // must raise one, as the count at its end checks.
        ExpectWarning refused(QRegularExpression(QStringLiteral("would make a cycle")));
        // a is c's ancestor (a, b, c), so making a c's child would close a loop; a keeps no
        // parent.
        c->addChildViewController(&a);
        EXPECT_EQ(a.parentViewController(), nullptr);
        // Adding a controller to itself is the shortest cycle and is refused the same way.
        c->addChildViewController(c);
        EXPECT_TRUE(c->childViewControllers().isEmpty());
        EXPECT_EQ(refused.reports().size(), 2);
    }

    // A destroyed child leaves its parent's list.
    delete first;
    // Deleting first drops it from b's list without any explicit removal call.
    EXPECT_EQ(b->childViewControllers(), List{c});

    // A removed child is the caller's; the rest dies with the root.
    c->removeFromParent();
    EXPECT_EQ(c->parentViewController(), nullptr);
    // removeFromParent also clears the QObject parent, so nothing deletes c any more; the caller
    // has to.
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_TRUE(b->childViewControllers().isEmpty());
    // QPointer turns null once its object is destroyed, so b and c can be checked after they are
    // gone without touching freed memory.
    QPointer<ViewController> watchB(b);
    QPointer<ViewController> watchC(c);
    {
        // At the end of this block root is destroyed and takes b, and through b also c, with it.
        ViewController root;
        root.addChildViewController(b);
        b->addChildViewController(c);
    }
    EXPECT_TRUE(watchB.isNull());
    EXPECT_TRUE(watchC.isNull());
}

TEST(ViewControllerTree, OwnsAFreeViewButNotAPlacedOne)
{
    QWidget window;
    // placed has a parent widget (window); free has none, so the controller that holds it is its
    // only owner.
    QPointer<QWidget> placed = new QWidget(&window);
    QPointer<QWidget> free = new QWidget;
    {
        ViewController holdsPlaced;
        holdsPlaced.setView(placed);
        // controllerOfView maps a view back to the controller it was set on.
        EXPECT_EQ(ViewController::controllerOfView(placed), &holdsPlaced);
        ViewController holdsFree;
        holdsFree.setView(free);
    }
    EXPECT_FALSE(placed.isNull());
    // The destroyed controller no longer answers for the view it left alive.
    EXPECT_EQ(ViewController::controllerOfView(placed), nullptr);
    EXPECT_TRUE(free.isNull());
}
