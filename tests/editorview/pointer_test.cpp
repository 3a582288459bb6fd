// The pointer over the editor view: the pick of the item under a point (lines, handles and the
// gaps around them), hover sent to the script editor, the cursor, and the handle gestures that
// fold, focus in and out, and start a drag.
#include "editorviewtest.h"

#include "editorview/outlineeditorhandlegestures.h"

#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// Fixture that finds item geometry, moves points from container to view coordinates, and sends
// mouse events to the viewport. The handle gestures object stays null unless a test calls
// installGestures().
class PointerTest : public EditorViewTest {
protected:
    void TearDown() override
    {
        // The gestures were built on *view and read the editor through this fixture, so they are
        // released before the base teardown runs.
        gestures.reset();
        EditorViewTest::TearDown();
    }

    // Geometry of the storage item at a character index, computed from its displayed body range by
    // the view's layout manager, so the rectangles are in container coordinates.
    ItemGeometry geometryAt(qsizetype index) const
    {
        const auto item = storage()->storageItemAt(index);
        return item->geometry(item->displayedBodyCharacterRange(), view->layoutManager());
    }
    // A point given in the container's coordinates, in the view's.
    QPointF inView(QPointF containerPoint) const { return containerPoint + view->textContainerOrigin(); }
    // Centre of the item's handle, in view coordinates, for use with hover(), mouse() and click().
    QPointF handleCentre(qsizetype index) const { return inView(geometryAt(index).handleRect.center()); }

    // Maps the view point to viewport, window and global positions. A press reports Left as the
    // button and as held; a release reports Left with nothing held; a move reports no button with
    // Left held, so a move here drags with the button down.
    void mouse(QEvent::Type type, QPointF viewPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at = view->viewToViewport(viewPoint);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->viewport()->mapTo(view->window(), at), view->viewport()->mapToGlobal(at), button,
                          held, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Unlike mouse(MouseMove), no button is held, so this is a plain hover.
    void hover(QPointF viewPoint)
    {
        const QPointF at = view->viewToViewport(viewPoint);
        QMouseEvent event(QEvent::MouseMove, at, view->viewport()->mapTo(view->window(), at),
                          view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Press and release at the same point with the same modifiers, so there is no movement between
    // them.
    void click(QPointF viewPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, viewPoint, modifiers);
        mouse(QEvent::MouseButtonRelease, viewPoint, modifiers);
    }
    void installGestures()
    {
        // The lambda reads editor through this on each call rather than copying the pointer.
        gestures = std::make_unique<OutlineEditorHandleGestures>(*view, [this] { return editor.get(); });
        // Qt's drag loop cannot run here.
        gestures->setDragStarter([](const StorageItemPick&, QMouseEvent*) { });
    }
    // Dereferences item(), so the storage item at index must have one.
    ItemType itemAt(qsizetype index) const { return *storage()->storageItemAt(index)->item(); }

    std::unique_ptr<OutlineEditorHandleGestures> gestures;
};

// Each case is a point in container coordinates, with the paragraph start its pick should map to
// (-1 for no pick) and whether the item and the handle contain the point.
TEST_F(PointerTest, ThePickTellsTheItemAndItsHandleAtLinesHandlesAndGaps)
{
    show(QStringLiteral("one\n\ttwo\nthree\n"));
    // "one\n" takes characters 0 to 3, so "two" starts at 4 and "three" at 4 + 4 = 8.
    const qsizetype two = 4, three = 8; // the displayed text has no indentation tabs
    const ItemGeometry g = geometryAt(two);
    const ItemGeometry last = geometryAt(three);
    const struct {
        const char* name;
        QPointF point; // container coordinates
        qsizetype line; // the item's line start, -1 for no pick
        bool item;
        bool handle;
    } cases[] = {
        {"the handle's middle", g.handleRect.center(), two, true, true},
        {"the handle's top left corner", g.handleRect.topLeft(), two, true, true},
        {"the handle's right edge", QPointF(g.handleRect.right(), g.handleRect.center().y()), two, true, false},
        {"the text", QPointF(g.itemRect.left() + 5, g.itemRect.center().y()), two, true, false},
        {"far right of the text", QPointF(350, g.itemRect.center().y()), two, true, false},
        {"the last item's top edge", QPointF(last.itemRect.left() + 5, last.itemRect.top()), three, true, false},
        {"below the last item, past the last character", QPointF(last.itemRect.left() + 5, last.itemRect.bottom() + 30), -1, false, false},
    };
    for (const auto& c : cases) {
        // The pick is taken at the container point moved into view coordinates, as a pointer event
        // would give it.
        const std::optional<StorageItemPick> pick = view->storageItemPick(inView(c.point));
        // A pick is expected exactly when the case gives a line, so a missing or unexpected pick
        // stops the test.
        ASSERT_EQ(pick.has_value(), c.line >= 0) << c.name;
        if (!pick)
            continue;
        // characterIndex can be anywhere in the line. An empty range at it gives the paragraph's
        // start: a pick at character 6 inside "two" maps to 4.
        EXPECT_EQ(storage()->paragraphRange(TextRange(pick->characterIndex, 0)).location, c.line) << c.name;
        EXPECT_EQ(pick->itemContainsPoint, c.item) << c.name;
        EXPECT_EQ(pick->handleContainsPoint, c.handle) << c.name;
    }
    // The handle's bottom edge is outside it, where the next line's item begins.
    const std::optional<StorageItemPick> bottom = view->storageItemPick(inView(QPointF(g.handleRect.center().x(), g.handleRect.bottom())));
    // The handle's bottom edge still picks something.
    ASSERT_TRUE(bottom);
    // If a handle contains that point, it must belong to a line starting at 8 or later, never to
    // "one" or "two".
    EXPECT_FALSE(bottom->handleContainsPoint && bottom->characterIndex < three);
}

TEST_F(PointerTest, HoverFollowsThePointerOverItemsAndHandles)
{
    show(QStringLiteral("one\n\ttwo\nthree\n"));
    const ItemType two = itemAt(4);
    const ItemGeometry g = geometryAt(4);

    // Over the handle both hover values name the item "two".
    hover(handleCentre(4));
    EXPECT_EQ(editor->mouseOverItem(), two);
    EXPECT_EQ(editor->mouseOverItemHandle(), two);

    // Still on the same line but right of the handle.
    hover(inView(QPointF(g.itemRect.left() + 10, g.itemRect.center().y())));
    EXPECT_EQ(editor->mouseOverItem(), two) << "still over the item";
    EXPECT_FALSE(editor->mouseOverItemHandle()) << "off its handle";

    // x 20 and 30 below the last item's bottom: no pick, so nothing is hovered.
    hover(inView(QPointF(20, geometryAt(8).itemRect.bottom() + 30)));
    EXPECT_FALSE(editor->mouseOverItem()) << "below the last item";

    hover(handleCentre(4));
    // Hover is first set again, so this check shows that Leave clears both values.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_FALSE(editor->mouseOverItem()) << "leaving the view";
    EXPECT_FALSE(editor->mouseOverItemHandle());

    // A point outside the visible part (the pointer held down outside the view) is over nothing.
    hover(handleCentre(4));
    // (100, -40) lies above the view; the move is sent with Left held, as when the pointer is
    // dragged out.
    mouse(QEvent::MouseMove, QPointF(100, -40));
    EXPECT_FALSE(editor->mouseOverItem());
}

TEST_F(PointerTest, TheCursorIsTheArrowOverHandlesAndTheIBeamElsewhere)
{
    show(QStringLiteral("one\ntwo\n"));
    const ItemGeometry g = geometryAt(4);
    // The point is taken from the item at character 4, the second line.
    EXPECT_EQ(view->cursorForPoint(handleCentre(4)).shape(), Qt::ArrowCursor);
    const QPointF text = inView(QPointF(g.itemRect.left() + 5, g.itemRect.center().y()));
    EXPECT_EQ(view->cursorForPoint(text).shape(), Qt::IBeamCursor);
    // A temporary cursor attribute holds only inside its characters' rectangle.
    view->layoutManager()->addTemporaryAttribute(TextAttribute::Cursor, QVariant::fromValue(QCursor(Qt::PointingHandCursor)),
                                                 TextRange(4, 3));
    // TextRange(4, 3) covers "two", and the point 5 right of the item's left edge lies inside
    // those characters.
    EXPECT_EQ(view->cursorForPoint(text).shape(), Qt::PointingHandCursor);
    // At x 350 the same line shows the IBeam again, because that point is outside the characters'
    // rectangle.
    EXPECT_EQ(view->cursorForPoint(inView(QPointF(350, g.itemRect.center().y()))).shape(), Qt::IBeamCursor);
    EXPECT_EQ(view->cursorForPoint(inView(QPointF(20, g.itemRect.bottom() + 40))).shape(), Qt::IBeamCursor);
}

// "one" has the child "two". A handle click hides the child and a second click shows it;
// Alt-clicks focus in and out.
TEST_F(PointerTest, AClickOnAHandleFoldsAndWithAltFocusesInAndOut)
{
    show(QStringLiteral("one\n\ttwo\nthree\n"));
    installGestures();
    const ItemType one = itemAt(0);

    click(handleCentre(0));
    // The storage holds only what is displayed, so folding removes "two\n" from the string.
    EXPECT_EQ(storage()->string(), QStringLiteral("one\nthree\n")) << "folded";
    // The caret stays at 0, so the press went to the gestures and not to the text view.
    EXPECT_EQ(view->selectedRange(), TextRange(0, 0)) << "the text view did not take the press";
    click(handleCentre(0));
    EXPECT_EQ(storage()->string(), QStringLiteral("one\ntwo\nthree\n")) << "unfolded";

    click(handleCentre(0), Qt::AltModifier);
    EXPECT_EQ(editor->focusedItem(), one);
    click(handleCentre(0), Qt::AltModifier);
    EXPECT_FALSE(editor->focusedItem()) << "Alt-click on the focused item focuses out";

    // A click on the text only places the caret.
    click(inView(QPointF(geometryAt(0).itemRect.left() + 20, geometryAt(0).itemRect.center().y())));
    EXPECT_EQ(storage()->string(), QStringLiteral("one\ntwo\nthree\n"));
    // The click lands 20 points into "one", so the caret is placed past character 0.
    EXPECT_GT(view->selectedRange().location, 0);
}

// A move of (3, 4) has length 5, which fails the click but starts no drag. A move of (5.1, 0) is
// past the drag distance.
TEST_F(PointerTest, MovingFivePointsFailsTheClickAndMovingFurtherStartsTheDrag)
{
    show(QStringLiteral("one\n\ttwo\n"));
    installGestures();
    // Counts emissions of handleDragStarted; the no-op drag starter keeps Qt's drag loop from
    // running.
    QSignalSpy drags(gestures.get(), &OutlineEditorHandleGestures::handleDragStarted);
    const QPointF handle = handleCentre(0);

    mouse(QEvent::MouseButtonPress, handle);
    mouse(QEvent::MouseMove, handle + QPointF(3, 4)); // exactly 5
    EXPECT_EQ(gestures->clickRecognizer().state(), HandleGestureState::Failed);
    EXPECT_EQ(drags.count(), 0) << "5.0 is not past the distance";
    mouse(QEvent::MouseButtonRelease, handle + QPointF(3, 4));
    // With the click failed, the release does not fold "one".
    EXPECT_EQ(storage()->string(), QStringLiteral("one\ntwo\n")) << "no fold after a failed click";
    EXPECT_EQ(drags.count(), 0);

    mouse(QEvent::MouseButtonPress, handle);
    mouse(QEvent::MouseMove, handle + QPointF(5.1, 0));
    // The second press starts over, and this move starts exactly one drag.
    ASSERT_EQ(drags.count(), 1);
    // The signal's first argument is the item whose handle was pressed, the item at character 0.
    EXPECT_EQ(drags.at(0).at(0).value<ItemType>(), itemAt(0));
    mouse(QEvent::MouseButtonRelease, handle + QPointF(5.1, 0));
    // Releasing after a drag does not fold.
    EXPECT_EQ(storage()->string(), QStringLiteral("one\ntwo\n"));
}

} // namespace
