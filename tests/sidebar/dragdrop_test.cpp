// The sidebar's drag and drop over the real editor script: which rows drag, where a drop onto
// a row or between rows goes in the outline (drag events sent to the viewport, no drag loop),
// retargeting onto the row under the pointer, refusals, the rows rebuilt after a drop, and a
// window closed while a drag from it runs.
#include "sidebartest.h"

#include "outlineeditor/itempasteboardutilities.h"
#include "platform/pasteboard/pasteboard.h"
#include "platform/pasteboard/pasteboarditem.h"
#include "platform/pasteboard/pasteboardtypes.h"

#include <QDropEvent>
#include <QMimeData>
#include <QDrag>
#include <QPointer>
#include <QTest>

namespace {

// A's rows are B and C; the outline has a task before B and a task between B and C, which the
// sidebar does not show.
const QString Document = QStringLiteral("A:\n\t- a task\n\tB:\n\t- between\n\tC:\n\t\t- c\n\t- after c\nWork:\n- loose\n");
const Qt::DropActions CopyOrMove = Qt::CopyAction | Qt::MoveAction;

// The platform's drag loop cannot run offscreen: this controller runs `during` in its place.
class DragLoopController : public OutlineSidebarViewController {
public:
    std::function<void(QDrag&)> during;

protected:
    Qt::DropAction runDrag(QDrag& drag) override
    {
        // This controller may go while it runs.
        const std::function<void(QDrag&)> run = during;
        run(drag);
        return Qt::IgnoreAction;
    }
};

class SidebarDragDropTest : public SidebarTest {
protected:
    QString document() const { return outline->serialize().value_or(QString()); }
    ItemType item(const QString& body) const
    {
        QList<ItemType> found = outline->evaluateItemPath(QStringLiteral("//*"));
        found.removeIf([&](const ItemType& item) { return item.body() != body; });
        EXPECT_EQ(found.size(), 1) << body.toStdString();
        return found.value(0);
    }
    // The document shown with every row open.
    void openExpanded(const QString& text)
    {
        open(text);
        view()->expandAll();
    }

    std::unique_ptr<QMimeData> references(const QStringList& bodies) const
    {
        QList<ItemType> items;
        for (const QString& body : bodies)
            items.append(item(body));
        auto data = std::make_unique<QMimeData>();
        const QString type = ItemPasteboardUtilities::itemReferenceType();
        data->setData(PasteboardTypes::mimeTypeForType(type), editor->serializeItems(items, {{QStringLiteral("type"), type}}).toUtf8());
        return data;
    }
    static std::unique_ptr<QMimeData> text(const QString& text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }

    // Points in the viewport: the middle of a row, just inside its top or bottom edge, and
    // empty space below the last row.
    QPoint middleOf(const QString& title) const { return view()->visualRect(indexOf(title)).center(); }
    QPoint topOf(const QString& title) const { return view()->visualRect(indexOf(title)).topLeft() + QPoint(30, 1); }
    QPoint bottomOf(const QString& title) const { return view()->visualRect(indexOf(title)).bottomLeft() + QPoint(30, -1); }
    QPoint belowTheRows() const { return QPoint(30, view()->viewport()->height() - 5); }

    // A drag entering and moving to `at`: the action the view accepted (ignore: refused).
    Qt::DropAction dragTo(QPoint at, const QMimeData& data, Qt::DropActions possible = CopyOrMove)
    {
        QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &enter);
        QDragMoveEvent move(at, possible, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    // The window again, over a controller whose drag loop runs `during` (its `during`).
    DragLoopController& showWithDragLoop()
    {
        window.reset();
        controller.reset();
        auto* dragging = new DragLoopController;
        controller.reset(dragging);
        window = std::make_unique<QWidget>();
        (new QVBoxLayout(window.get()))->addWidget(controller->view());
        controller->setOutlineEditor(editor);
        window->resize(300, 600);
        window->show();
        QApplication::processEvents();
        return *dragging;
    }

    Qt::DropAction dropAt(QPoint at, const QMimeData& data, Qt::DropActions possible = CopyOrMove)
    {
        dragTo(at, data, possible);
        QDropEvent drop(at, possible, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

TEST_F(SidebarDragDropTest, OnlyProjectRowsDragTheirItemByReference)
{
    open(QStringLiteral("A:\n\t- t @today\n\tB:\nSearch @search(//task)\n"));
    view()->expandAll();
    QStringList dragged;
    for (QModelIndex row = model()->index(0, 0); row.isValid(); row = view()->indexBelow(row)) {
        if (PasteboardItem* pasteboardItem = controller->pasteboardWriterForRow(row)) {
            dragged.append(row.data().toString());
            const auto items =
                ItemPasteboardUtilities::readItemReferences(Pasteboard::forMimeData(pasteboardItem->mimeData()), *editor);
            ASSERT_TRUE(items && items->size() == 1) << row.data().toString().toStdString();
            EXPECT_EQ(items->first().body(), row.data().toString());
            // The plain text is promised, made only when asked for.
            EXPECT_EQ(pasteboardItem->stringForType(PasteboardTypes::UTF8PlainText).section(u'\n', 0, 0),
                      row.data().toString() + u':');
        }
    }
    EXPECT_EQ(dragged, QStringList({QStringLiteral("A"), QStringLiteral("B")}))
        << "home, groups, saved searches and tags do not drag";
    EXPECT_EQ(editor->pasteboardItems().size(), 2u);
}

TEST_F(SidebarDragDropTest, WhereADropGoesInTheOutline)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMimeData>()> data;
        std::function<QPoint()> at;
        QString after; // the document after the drop; empty: refused, nothing changes
        std::optional<QString> indicatorOn = std::nullopt; // the row the indicator shows a drop onto
        Qt::DropActions possible = CopyOrMove;             // what the drag's source allows
    };
    const auto work = [this] { return references({QStringLiteral("Work")}); };
    const auto newText = [] { return text(QStringLiteral("- new")); };
    const QList<Case> cases = {
        {"text onto a project: its first child", newText, [this] { return middleOf(QStringLiteral("A")); },
         QStringLiteral("A:\n\t- new\n\t- a task\n\tB:\n\t- between\n\tC:\n\t\t- c\n\t- after c\nWork:\n- loose\n"),
         QStringLiteral("A")},
        {"text onto the projects group: the top of the outline", newText,
         [this] { return middleOf(QStringLiteral("Projects")); },
         QStringLiteral("- new\nA:\n\t- a task\n\tB:\n\t- between\n\tC:\n\t\t- c\n\t- after c\nWork:\n- loose\n"),
         QStringLiteral("Projects")},
        {"a project between two projects: between them in the outline", work, [this] { return topOf(QStringLiteral("C")); },
         QStringLiteral("A:\n\t- a task\n\tB:\n\t- between\n\tWork:\n\tC:\n\t\t- c\n\t- after c\n- loose\n")},
        {"a project after the last row: just after its item", work, [this] { return bottomOf(QStringLiteral("C")); },
         QStringLiteral("A:\n\t- a task\n\tB:\n\t- between\n\tC:\n\t\t- c\n\tWork:\n\t- after c\n- loose\n")},
        {"a project between the projects group's rows", work, [this] { return topOf(QStringLiteral("A")); },
         QStringLiteral("Work:\nA:\n\t- a task\n\tB:\n\t- between\n\tC:\n\t\t- c\n\t- after c\n- loose\n")},
        {"text over a gap: onto the row under the pointer", newText, [this] { return bottomOf(QStringLiteral("B")); },
         QStringLiteral("A:\n\t- a task\n\tB:\n\t\t- new\n\t- between\n\tC:\n\t\t- c\n\t- after c\nWork:\n- loose\n"),
         QStringLiteral("B")},
        {"several items over a gap: onto the row under the pointer",
         [this] { return references({QStringLiteral("Work"), QStringLiteral("loose")}); },
         [this] { return topOf(QStringLiteral("C")); },
         QStringLiteral("A:\n\t- a task\n\tB:\n\t- between\n\tC:\n\t\tWork:\n\t\t- loose\n\t\t- c\n\t- after c\n"),
         QStringLiteral("C")},
        {"a single task over a gap: onto the row under the pointer", [this] { return references({QStringLiteral("loose")}); },
         [this] { return topOf(QStringLiteral("C")); },
         QStringLiteral("A:\n\t- a task\n\tB:\n\t- between\n\tC:\n\t\t- loose\n\t\t- c\n\t- after c\nWork:\n"),
         QStringLiteral("C")},
        // The action answered is one the source allows: an insertion from a program that allows
        // only a copy is a copy.
        {"text from a program that allows only a copy", newText, [this] { return middleOf(QStringLiteral("B")); },
         QStringLiteral("A:\n\t- a task\n\tB:\n\t\t- new\n\t- between\n\tC:\n\t\t- c\n\t- after c\nWork:\n- loose\n"),
         QStringLiteral("B"), Qt::CopyAction},
        {"an image: no type the sidebar reads", [] {
             auto data = std::make_unique<QMimeData>();
             data->setData(QStringLiteral("image/png"), QByteArray("png"));
             return data;
         }, [this] { return middleOf(QStringLiteral("A")); }, QString()},
        {"between the top-level rows", newText, [this] { return topOf(QStringLiteral("Projects")); }, QString()},
        {"below the last row", newText, [this] { return belowTheRows(); }, QString()},
        {"a project into its own branch", [this] { return references({QStringLiteral("A")}); },
         [this] { return middleOf(QStringLiteral("B")); }, QString()},
        {"a project where it already is", work, [this] { return topOf(QStringLiteral("Work")); }, QString()},
    };
    for (const Case& c : cases) {
        openExpanded(Document);
        const std::unique_ptr<QMimeData> data = c.data();
        const QPoint at = c.at();
        const bool refused = c.after.isEmpty();
        const Qt::DropAction action =
            refused ? Qt::IgnoreAction : (c.possible & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        EXPECT_EQ(dragTo(at, *data, c.possible), action) << c.name;
        if (c.indicatorOn) {
            EXPECT_EQ(view()->dropIndicator(), OutlineSidebarView::ProposedDrop({indexOf(*c.indicatorOn), -1})) << c.name;
        } else if (refused) {
            EXPECT_FALSE(view()->dropIndicator()) << c.name;
        }
        EXPECT_EQ(document(), Document) << c.name << ": a drag over the view changes nothing";
        EXPECT_EQ(dropAt(at, *data, c.possible), action) << c.name;
        EXPECT_EQ(document(), refused ? Document : c.after) << c.name;
        EXPECT_FALSE(view()->dropIndicator()) << c.name;
    }
}

TEST_F(SidebarDragDropTest, ADragEnteringWhereItCannotDropIsTakenForItsMoves)
{
    // A project dragged from its own row enters where it would stay: a widget that ignored
    // the entry would get none of the drag's moves.
    openExpanded(Document);
    const auto work = references({QStringLiteral("Work")});
    QDragEnterEvent enter(topOf(QStringLiteral("Work")), CopyOrMove, work.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_FALSE(view()->dropIndicator());
    EXPECT_EQ(dropAt(middleOf(QStringLiteral("B")), *work), Qt::MoveAction);
    EXPECT_EQ(document(), QStringLiteral("A:\n\t- a task\n\tB:\n\t\tWork:\n\t- between\n\tC:\n\t\t- c\n\t- after c\n- loose\n"));
}

TEST_F(SidebarDragDropTest, TheScriptSidebarRebuildsAtOnceAfterADrop)
{
    openExpanded(Document);
    eval(QStringLiteral("(sidebar) => { globalThis.reloads = 0; const reload = sidebar.reloadImmediate.bind(sidebar);"
                        "  sidebar.reloadImmediate = () => { reloads++; return reload(); }; }"))
        .call({sidebar()->jsOutlineSidebar()});
    const auto work = references({QStringLiteral("Work")});
    ASSERT_EQ(dropAt(belowTheRows(), *work), Qt::IgnoreAction);
    EXPECT_EQ(eval(QStringLiteral("reloads")).toInt(), 0) << "a refused drop";
    ASSERT_EQ(dropAt(topOf(QStringLiteral("C")), *work), Qt::MoveAction);
    EXPECT_EQ(eval(QStringLiteral("reloads")).toInt(), 1);
    // No event has run since the drop.
    EXPECT_EQ(shown(indexOf(QStringLiteral("Projects"))), QStringLiteral("A(B Work C)"));
    EXPECT_EQ(mirrored(), scripted());
}

TEST_F(SidebarDragDropTest, AWindowClosedDuringADragFromItLeavesNoEditorBehind)
{
    open(Document);
    DragLoopController* dragging = &showWithDragLoop();

    const std::weak_ptr<OutlineEditor> weakEditor = editor;
    bool ran = false;
    dragging->during = [&](QDrag& drag) {
        const QPointer<QMimeData> data(drag.mimeData());
        // The document closes while the drag runs: its window, the sidebar and the editor go.
        window.reset();
        controller.reset();
        editor.reset();
        EXPECT_TRUE(weakEditor.expired()) << "the drag keeps the editor";
        EXPECT_FALSE(data) << "the drag's data goes with its window";
        ran = true;
    };
    dragging->beginDraggingRow(indexOf(QStringLiteral("Work")));
    EXPECT_TRUE(ran);
}

TEST_F(SidebarDragDropTest, AProjectRowDraggedByTheMouseIsNotSelectedFirst)
{
    // Selecting the row would show the project in the editor, where it could not be dropped.
    open(Document);
    DragLoopController& dragging = showWithDragLoop();
    QString dragged;
    dragging.during = [&](QDrag& drag) {
        const auto items = ItemPasteboardUtilities::readItemReferences(Pasteboard::forMimeData(drag.mimeData()), *editor);
        dragged = items && items->size() == 1 ? items->first().body() : QString();
    };
    const QPoint at = middleOf(QStringLiteral("Work"));
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, -20)), view()->viewport()->mapToGlobal(QPointF(at + QPoint(0, -20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &move);
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, at + QPoint(0, -20));
    EXPECT_EQ(dragged, QStringLiteral("Work"));
    EXPECT_EQ(selectedRow(), QStringLiteral("Home"));
    EXPECT_EQ(editor->hoistedItem(), outline->root());

    // Pressed and let go without a drag, it is selected (and shown) as any row.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(selectedRow(), QStringLiteral("Work"));
    EXPECT_EQ(editor->hoistedItem()->body(), QStringLiteral("Work"));
}

TEST_F(SidebarDragDropTest, TheDragsPasteboardItemIsReleasedWhenItEnds)
{
    open(Document);
    controller->beginDraggingRow(indexOf(QStringLiteral("Work")));
    EXPECT_TRUE(editor->pasteboardItems().empty());
    EXPECT_EQ(document(), Document);
}

} // namespace
