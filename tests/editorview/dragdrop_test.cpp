// Drag and drop of items in the editor view over the real editor script: drag events sent to
// the viewport (no drag loop runs), what a drag over an item would do, drops above, below and on
// items, a move between two documents with its undo, the end of an item drag and the indicator.
#include "editorviewtest.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

namespace {

class DragDropTest : public EditorViewTest {
protected:
    // The second document's view, installer, editor and outline are released here; the base
    // TearDown then releases the fixture's own set and processes pending events.
    void TearDown() override
    {
        otherView.reset();
        otherInstaller.reset();
        otherEditor.reset();
        otherOutline.reset();
        EditorViewTest::TearDown();
    }

    // Shows `other` in a second view first, then `text` in the fixture's view.
    void showTwo(const QString& text, const QString& other)
    {
        // show() puts everything it builds into the fixture's members: moving the first set out
        // here keeps that document and its view alive while the second show() replaces the
        // members.
        show(other);
        otherOutline = std::move(outline);
        otherEditor = std::move(editor);
        otherView = std::move(view);
        otherInstaller = std::move(installer);
        show(text);
    }

    // An outline that serializes to no value reads as an empty string, so the test records a
    // mismatch instead of dereferencing an empty optional.
    QString document() const { return outline->serialize().value_or(QString()); }
    // The item path "//" + body finds items by body anywhere in the outline; exactly one is
    // expected, and with none found value(0) gives a default ItemType so the test goes on with a
    // failure recorded.
    ItemType item(const Outline& in, const QString& body) const
    {
        const QList<ItemType> found = in.evaluateItemPath(QStringLiteral("//") + body);
        EXPECT_EQ(found.size(), 1) << body.toStdString();
        return found.value(0);
    }
    ItemType item(const QString& body) const { return item(*outline, body); }

    // The drag data of an item dragged from `from`'s handle: its reference.
    static std::unique_ptr<QMimeData> references(OutlineEditor& from, const QList<ItemType>& items)
    {
        auto data = std::make_unique<QMimeData>();
        // The source editor serializes the items with the item-reference type, stored under the
        // MIME type the pasteboard maps that type to; this is what a handle drag from an editor
        // carries, so a drag from otherEditor counts as coming from another document.
        const QString type = ItemPasteboardUtilities::itemReferenceType();
        data->setData(PasteboardTypes::mimeTypeForType(type),
                      from.serializeItems(items, {{QStringLiteral("type"), type}}).toUtf8());
        return data;
    }
    // Plain text only, like a drag from another program.
    static std::unique_ptr<QMimeData> text(const QString& text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }

    // A point over the line of `body`: at `fraction` of the item's height (0 the top edge).
    QPointF over(const QString& body, qreal fraction = 0.25) const
    {
        // indexOf takes the first occurrence, so `body` must not appear earlier in the storage
        // string, or the point lands on that earlier line.
        const qsizetype index = storage()->string().indexOf(body);
        EXPECT_GE(index, 0) << body.toStdString();
        const auto stored = storage()->storageItemAt(index);
        // itemRect is in text container coordinates; adding the container origin moves it into
        // view coordinates, 10 points in from the item's left edge. For example, with an item 20
        // high at top 10 and fraction 0.25, y is 15 plus the origin's y.
        const QRectF rect = stored->geometry(stored->displayedBodyCharacterRange(), view->layoutManager()).itemRect;
        return QPointF(rect.left() + 10, rect.top() + rect.height() * fraction) + view->textContainerOrigin();
    }

    // A drag entering and moving to `point`: the action the view accepted (ignore: refused).
    Qt::DropAction dragTo(QPointF point, const QMimeData& data, Qt::DropActions possible,
                          Qt::KeyboardModifiers modifiers = {})
    {
        // The enter event goes first because a widget that ignores a drag's entry gets none of its
        // moves; only the move's answer is returned.
        const QPoint at = view->viewToViewport(point).toPoint();
        QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, possible, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    // A drop at `point` after a drag there: the action the drop reported (ignore: refused).
    Qt::DropAction dropAt(QPointF point, const QMimeData& data, Qt::DropActions possible,
                          Qt::KeyboardModifiers modifiers = {})
    {
        // The drop repeats a drag to the same point first, so the view holds a target for that
        // point when the drop arrives.
        dragTo(point, data, possible, modifiers);
        const QPoint at = view->viewToViewport(point).toPoint();
        QDropEvent drop(at, possible, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    static void undo(OutlineEditor& in) { in.performCommand(QStringLiteral("outline-editor:undo")); }

    // The second document's parts, empty until showTwo() fills them.
    std::optional<Outline> otherOutline;
    std::shared_ptr<OutlineEditor> otherEditor;
    std::unique_ptr<OutlineEditorView> otherView;
    std::unique_ptr<OutlineEditorViewInstaller> otherInstaller;
};

// The actions an item drag from the handle offers.
const Qt::DropActions CopyOrMove = Qt::CopyAction | Qt::MoveAction;

TEST_F(DragDropTest, WhatADragOverAnItemWouldDo)
{
    // A second document gives `foreign`, references from another editor.
    showTwo(QStringLiteral("one\n\ttwo\nthree\n"), QStringLiteral("elsewhere\n"));
    const auto one = references(*editor, {item(QStringLiteral("one"))});
    const auto foreign = references(*otherEditor, {item(*otherOutline, QStringLiteral("elsewhere"))});
    const auto plain = text(QStringLiteral("- typed"));
    struct Case {
        const char* name;
        const QMimeData& data;
        QPointF at;
        Qt::DropActions possible;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction expected;
    };
    // At 0.25 an item's upper half places the drop above it, and at 0.75 below it. Below "two" is
    // inside "one"'s branch, and above "one" leaves "one" where it is, so both moves are refused.
    // The copy modifier lifts the ban on "one"'s own branch.
    const QList<Case> cases = {
        {"a move into the item's own branch", *one, over(QStringLiteral("two"), 0.75), CopyOrMove, {}, Qt::IgnoreAction},
        {"on the item itself", *one, over(QStringLiteral("one")), CopyOrMove, Qt::ShiftModifier, Qt::IgnoreAction},
        {"just before itself: it stays", *one, over(QStringLiteral("one")), CopyOrMove, {}, Qt::IgnoreAction},
        {"elsewhere in its outline", *one, over(QStringLiteral("three"), 0.75), CopyOrMove, {}, Qt::MoveAction},
        {"with the copy modifier", *one, over(QStringLiteral("three"), 0.75), CopyOrMove, Qt::ControlModifier,
         Qt::CopyAction},
        {"with the copy modifier into its own branch", *one, over(QStringLiteral("two")), CopyOrMove,
         Qt::ControlModifier, Qt::CopyAction},
        {"from another document", *foreign, over(QStringLiteral("three")), CopyOrMove, {}, Qt::MoveAction},
        // Text from another program that offers copy only: the insertion is answered as a copy,
        // the one action that program allows.
        {"text from a program that allows copy", *plain, over(QStringLiteral("three")), Qt::CopyAction, {},
         Qt::CopyAction},
        {"text from a program that allows a move", *plain, over(QStringLiteral("three")), CopyOrMove, {},
         Qt::MoveAction},
    };
    // All cases run over one unchanged document, since a drag without a drop changes nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(dragTo(c.at, c.data, c.possible, c.modifiers), c.expected) << c.name;
        // Refused or not, the target shows.
        EXPECT_TRUE(view->dropTargetIndicator()) << c.name;
    }
    EXPECT_EQ(document(), QStringLiteral("one\n\ttwo\nthree\n")) << "a drag over the view changes nothing";

    // Leaving clears both the picked target and its indicator.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_FALSE(view->dropTargetStorageItemPick());
    EXPECT_FALSE(view->dropTargetIndicator());
}

TEST_F(DragDropTest, DropsGoAboveOrBelowAnItemByItsHalvesAndOnItWithShift)
{
    struct Case {
        const char* name;
        QString target;
        qreal fraction;
        Qt::KeyboardModifiers modifiers;
        QString after;
    };
    // The middle counts as the lower half: 0.5 drops below "b". With Shift the drop goes into the
    // item as its first child, whatever half is under the point.
    const QList<Case> cases = {
        {"upper half: above", QStringLiteral("b"), 0.25, {}, QStringLiteral("a\n\tnew\n\tb\n\tc\nd\n")},
        {"the middle: below", QStringLiteral("b"), 0.5, {}, QStringLiteral("a\n\tb\n\tnew\n\tc\nd\n")},
        {"below the last child", QStringLiteral("c"), 0.75, {}, QStringLiteral("a\n\tb\n\tc\n\tnew\nd\n")},
        {"on a parent: its first child", QStringLiteral("a"), 0.9, Qt::ShiftModifier,
         QStringLiteral("a\n\tnew\n\tb\n\tc\nd\n")},
        {"on a leaf: its only child", QStringLiteral("d"), 0.1, Qt::ShiftModifier,
         QStringLiteral("a\n\tb\n\tc\nd\n\tnew\n")},
    };
    for (const Case& c : cases) {
        // Each case starts from the same document, because every drop changes it.
        show(QStringLiteral("a\n\tb\n\tc\nd\n"));
        const auto data = text(QStringLiteral("new"));
        // Only copy is offered, so every accepted drop answers copy.
        EXPECT_EQ(dropAt(over(c.target, c.fraction), *data, Qt::CopyAction, c.modifiers), Qt::CopyAction) << c.name;
        EXPECT_EQ(document(), c.after) << c.name;
        // After the drop the indicator is gone.
        EXPECT_FALSE(view->dropTargetIndicator()) << c.name;
    }
}

TEST_F(DragDropTest, ARefusedDropIsNotPerformed)
{
    show(QStringLiteral("one\n\ttwo\nthree\n"));
    const auto one = references(*editor, {item(QStringLiteral("one"))});
    // Both drops are refused for the same reasons as the drags: into the branch being moved, and
    // onto its own place.
    EXPECT_EQ(dropAt(over(QStringLiteral("two"), 0.75), *one, CopyOrMove), Qt::IgnoreAction);
    EXPECT_EQ(dropAt(over(QStringLiteral("one"), 0.25), *one, CopyOrMove), Qt::IgnoreAction);
    EXPECT_EQ(document(), QStringLiteral("one\n\ttwo\nthree\n"));

    // With the copy modifier the branch is copied, into itself too, and the original stays.
    EXPECT_EQ(dropAt(over(QStringLiteral("two"), 0.75), *one, CopyOrMove, Qt::ControlModifier), Qt::CopyAction);
    // Below "two" means as "two"'s next sibling, so the copy of "one" sits at "two"'s depth, with
    // its own "two" one level deeper.
    EXPECT_EQ(document(), QStringLiteral("one\n\ttwo\n\tone\n\t\ttwo\nthree\n"));
}

// A widget that ignores a drag's entry gets none of its moves: a handle drag enters over its own
// item, where it cannot drop, and must still reach the places where it can.
TEST_F(DragDropTest, ADragEnteringWhereItCannotDropIsTakenForItsMoves)
{
    show(QStringLiteral("one\n\ttwo\nthree\n"));
    const auto one = references(*editor, {item(QStringLiteral("one"))});
    // Data in a format the view does not read.
    auto image = std::make_unique<QMimeData>();
    image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    // The upper half of "one", where "one" itself cannot be dropped.
    const QPoint at = view->viewToViewport(over(QStringLiteral("one"))).toPoint();
    for (const QMimeData* data : {one.get(), image.get()}) {
        QDragEnterEvent enter(at, CopyOrMove, data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        const bool readable = data == one.get();
        EXPECT_EQ(enter.isAccepted(), readable) << "only what the view reads is taken";
        if (readable) {
            // Accepting the entry while answering IgnoreAction keeps the moves coming, and the
            // drop stays refused there.
            EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction) << "taken, not allowed: it cannot drop there";
        }
    }
}

TEST_F(DragDropTest, AMoveBetweenDocumentsIsOneUndoStepInEach)
{
    showTwo(QStringLiteral("here\n"), QStringLiteral("moved\n\tchild\nstays\n"));
    const auto data = references(*otherEditor, {item(*otherOutline, QStringLiteral("moved"))});
    // Below "here" puts the branch after "here" at the top level; the source loses "moved" and its
    // child.
    EXPECT_EQ(dropAt(over(QStringLiteral("here"), 0.75), *data, CopyOrMove), Qt::MoveAction);
    EXPECT_EQ(document(), QStringLiteral("here\nmoved\n\tchild\n"));
    EXPECT_EQ(otherOutline->serialize().value_or(QString()), QStringLiteral("stays\n"));

    // Undo in the target alone undoes both sides.
    undo(*editor);
    EXPECT_EQ(document(), QStringLiteral("here\n"));
    EXPECT_EQ(otherOutline->serialize().value_or(QString()), QStringLiteral("moved\n\tchild\nstays\n"))
        << "undo in the target gives the items back to the source";

    // And from the source's side.
    EXPECT_EQ(dropAt(over(QStringLiteral("here"), 0.75), *data, CopyOrMove), Qt::MoveAction);
    // Undo in the source undoes the same move in both documents too.
    undo(*otherEditor);
    EXPECT_EQ(document(), QStringLiteral("here\n"));
    EXPECT_EQ(otherOutline->serialize().value_or(QString()), QStringLiteral("moved\n\tchild\nstays\n"));
}

TEST_F(DragDropTest, TheEndOfAnItemDragDeletesOnlyForAMoveInsideTheProgram)
{
    struct Case {
        const char* name;
        Qt::DropAction action;
        bool targetInProgram;
        QString after;
        // When set, the view takes the drop itself before the drag ends.
        bool droppedHere = false; // the view itself took the drop, below "three"
    };
    // Only a move whose target is in the program deletes the source items. A move to another
    // program (no target widget) leaves them, as a copy would. When the view's own drop already
    // moved them, ending the drag deletes nothing more: the result has a single "one".
    const QList<Case> cases = {
        {"a move to another program copies", Qt::MoveAction, false, QStringLiteral("one\n\ttwo\nthree\n")},
        {"a copy in the program", Qt::CopyAction, true, QStringLiteral("one\n\ttwo\nthree\n")},
        {"a cancelled drag", Qt::IgnoreAction, false, QStringLiteral("one\n\ttwo\nthree\n")},
        {"a move to another widget of the program", Qt::MoveAction, true, QStringLiteral("three\n")},
        {"a move by a drop that moved the items", Qt::MoveAction, true, QStringLiteral("three\none\n\ttwo\n"), true},
    };
    for (const Case& c : cases) {
        show(QStringLiteral("one\n\ttwo\nthree\n"));
        // An empty widget that stands for another widget of the program; only its address is
        // passed.
        QWidget target;
        const auto pick = view->storageItemPick(over(QStringLiteral("one")));
        ASSERT_TRUE(pick) << c.name;
        // itemDrag() builds the drag without running it; the test ends it by calling
        // draggingItemEnded() the way a finished drag loop would.
        QDrag* drag = view->itemDrag(*pick, over(QStringLiteral("one")));
        ASSERT_TRUE(drag) << c.name;
        // While the drag lasts, the editor holds one pasteboard item for it.
        EXPECT_EQ(editor->pasteboardItems().size(), 1u) << c.name;
        EXPECT_TRUE(view->mouseHandleDraggedStorageItemPick()) << c.name;
        if (c.droppedHere) {
            EXPECT_EQ(dropAt(over(QStringLiteral("three"), 0.75), *drag->mimeData(), CopyOrMove), Qt::MoveAction);
        }
        view->draggingItemEnded(drag->mimeData(), c.action, c.targetInProgram ? &target : nullptr);
        EXPECT_EQ(document(), c.after) << c.name;
        EXPECT_TRUE(editor->pasteboardItems().empty()) << c.name << ": the drag's pasteboard item is released";
        EXPECT_FALSE(view->mouseHandleDraggedStorageItemPick()) << c.name;
        // Every case that changed the document is taken back by a single undo.
        if (c.after != QStringLiteral("one\n\ttwo\nthree\n")) {
            undo(*editor);
            EXPECT_EQ(document(), QStringLiteral("one\n\ttwo\nthree\n")) << c.name << ": one undo step";
        }
        // The test deletes the drag after its mime data has been used for the last time.
        delete drag;
    }
}

TEST_F(DragDropTest, TheIndicatorIsALineAboveOrBelowAndARectangleOn)
{
    show(QStringLiteral("one\ntwo\n"));
    // A fixed scale and a 20-point indent give the indicator known numbers.
    view->setUiScale(1.0);
    view->setItemIndentPerLevel(20.0);
    const auto data = text(QStringLiteral("x"));
    const auto stored = storage()->storageItemAt(0);
    // The item's rectangle in view coordinates, passed through centerScanRect.
    const QRectF item = view->centerScanRect(
        stored->geometry(stored->displayedBodyCharacterRange(), view->layoutManager()).itemRect.translated(
            view->textContainerOrigin()));
    // The indicator line reaches this x: the document width less the side inset.
    const qreal right = view->documentSize().width() - view->textContainerInset().width();

    dragTo(over(QStringLiteral("one"), 0.25), *data, Qt::CopyAction);
    ASSERT_TRUE(view->dropTargetIndicator());
    // The line from x0 (1 right of the item's left edge) to the right edge, a circle of radius 3
    // at its start.
    EXPECT_EQ(view->dropTargetIndicator()->boundingRect(), QRectF(item.left() - 5, item.top() - 3, right - item.left() + 5, 6));

    dragTo(over(QStringLiteral("one"), 0.75), *data, Qt::CopyAction);
    // In the lower half, the line is centred on the item's bottom edge.
    EXPECT_EQ(view->dropTargetIndicator()->boundingRect().center().y(), item.bottom());

    dragTo(over(QStringLiteral("one"), 0.75), *data, Qt::CopyAction, Qt::ShiftModifier);
    // With Shift the indicator is a rectangle the item's height, starting one indent (20) left of
    // the item and ending 10 beyond its right edge.
    EXPECT_EQ(view->dropTargetIndicator()->boundingRect(), QRectF(item.left() - 20, item.top(), item.width() + 30, item.height()));
}

} // namespace
