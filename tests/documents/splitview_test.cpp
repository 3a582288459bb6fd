// The document window's split view: the sidebar beside the editor, the window's commands, the
// command palette's groups, the font size, showing and hiding the sidebar, and the view state
// through window restoration.
#include "documents/choicepalettebuilders.h"
#include "documents/outlineeditorsplitviewcontroller.h"
#include "documents/outlineeditorwindowcontroller.h"
#include "outlinedocumenttest.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "outlineeditor/outlinesidebartype.h"
#include "palettes/palettewindow.h"
#include "platform/actions.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "sidebar/outlinesidebarviewcontroller.h"
#include "sidebar/searchbarviewcontroller.h"
#include "editorview/outlineeditorviewcontroller.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

// Each test opens a document from a temporary file, builds its window controllers, and then drives
// the OutlineEditorSplitViewController through its action methods, passing a null sender. The
// palette tests open a choice palette, type into its filter field and press a key, then flush
// deferred deletions so the dismissed palette is gone before the next one opens. Some tests build
// a split view controller on its own, without a document. TearDown removes the three user defaults
// the tests write and closes any document, so no setting or window carries into the next test.
class SplitViewTest : public OutlineDocumentTest {
protected:
    void TearDown() override
    {
        // The font size, the keep-window-size choice and the sidebar width are kept in user
        // defaults, which outlive the test, so each is removed.
        for (const QString& key : {DefaultsKeys::UserFontSize, DefaultsKeys::MaintainWindowSizeWhenTogglingSidebar,
                                   OutlineEditorSplitViewController::SidebarWidthKey})
            userDefaults().removeObject(key);
        // Tests that build a controller without a document leave this pointer null.
        if (document)
            document->close();
        document.reset();
        // Runs any pending deferred deletions now, before the base teardown, instead of leaving
        // them to a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OutlineDocumentTest::TearDown();
    }
    OutlineEditorWindowController* openWindow(const QByteArray& text)
    {
        document = open(write(QStringLiteral("a.txt"), text));
        OutlineEditorWindowController* controller = document->makeWindowControllers();
        // The test requires the window to come with an editor. Without one, every split view
        // action below has nothing to act on.
        EXPECT_TRUE(controller && controller->outlineEditor());
        return controller;
    }
    static QAction* action(const char* selector, QObject* parent)
    {
        // The action belongs to parent and carries a selector name, which validateMenuItem is
        // given in the toggle test.
        auto* item = new QAction(parent);
        platform::setActionSelector(item, QString::fromLatin1(selector));
        return item;
    }
    static void answerPalette(const QString& typed, Qt::Key key)
    {
        ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow();
        // A failed ASSERT here only leaves this helper. The calling test goes on after the failure
        // is recorded.
        ASSERT_NE(palette, nullptr) << "no palette is open";
        QTest::keyClicks(palette->filterField(), typed);
        QTest::keyClick(palette->filterField(), key);
        // Confirming or dismissing closes the palette, and flushing deferred deletes removes it,
        // so shownWindow finds no stale palette next time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::unique_ptr<QuilletDocument> document;
};

TEST_F(SplitViewTest, FontSizeStepsStopAtEightAndActualSizeIsFourteen)
{
    OutlineEditorSplitViewController split;
    // Each case stores a size, runs one action through a member pointer, and checks the stored
    // size afterwards.
    struct Case { int before; void (OutlineEditorSplitViewController::*action)(QObject*); int after; };
    // Zooming out stops at 8 but leaves a smaller size, such as 6, as it is. Zooming in shows no
    // cap here: 40 becomes 41. Actual size sets any value back to 14.
    const Case cases[] = {
        {9, &OutlineEditorSplitViewController::zoomOut, 8},
        {8, &OutlineEditorSplitViewController::zoomOut, 8},
        {6, &OutlineEditorSplitViewController::zoomOut, 6},
        {8, &OutlineEditorSplitViewController::zoomIn, 9},
        {40, &OutlineEditorSplitViewController::zoomIn, 41},
        {30, &OutlineEditorSplitViewController::zoomToActualSize, 14},
    };
    for (const Case& c : cases) {
        userDefaults().setInteger(c.before, DefaultsKeys::UserFontSize);
        (split.*c.action)(nullptr);
        EXPECT_EQ(userDefaults().integerForKey(DefaultsKeys::UserFontSize), c.after) << c.before;
    }
}

TEST_F(SplitViewTest, TheCommandPaletteGroupsByTheTextBeforeTheFirstColon)
{
    const QList<Commands::Entry> entries{
        {QStringLiteral("a"), QStringLiteral("Outline: Fold")},
        {QStringLiteral("b"), QStringLiteral("Tag: Done")},
        {QStringLiteral("c"), QStringLiteral("Outline:\t Hoist  ")},
        {QStringLiteral("d"), QStringLiteral("Outline : Spaced group")},
        {QStringLiteral("e"), QStringLiteral("Tag: Start: the rest is lost")},
        {QStringLiteral("f"), QStringLiteral("No group at all")},
    };
    QStringList rows;
    for (const ChoicePaletteItemPtr& item : ChoicePaletteBuilders::commandItems(entries))
        rows.append(QStringLiteral("%1|%2|%3|%4").arg(item->type(), item->title(), item->representedObject().toString()).arg(item->indentationLevel()));
    // Groups appear in order of first use, and each grouped command sits under its group at level
    // 1. The title is the text after the first colon with whitespace trimmed, so "Tag: Start: the
    // rest is lost" shows only Start. The group text is not trimmed, so "Outline : Spaced group"
    // opens a separate group named "Outline ". A title with no colon becomes an ungrouped command
    // at level 0. Groups carry no represented object.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("group|Outline||0"),
                        QStringLiteral("command|Fold|a|1"),
                        QStringLiteral("command|Hoist|c|1"),
                        QStringLiteral("group|Tag||0"),
                        QStringLiteral("command|Done|b|1"),
                        QStringLiteral("command|Start|e|1"),
                        QStringLiteral("group|Outline ||0"),
                        QStringLiteral("command|Spaced group|d|1"),
                        QStringLiteral("command|No group at all|f|0"),
                    }));
}

TEST_F(SplitViewTest, TheWindowsCommandsReachTheEditor)
{
    OutlineEditorWindowController* controller = openWindow("one:\n\t- two\nthree\n");
    OutlineEditorSplitViewController* split = controller->splitViewController();
    const std::shared_ptr<OutlineEditorType> editor = controller->outlineEditor();
    ASSERT_EQ(split->outlineEditor(), editor);

    // Hoists the first top-level item, one, so goHome has something to undo.
    editor->setHoistedItem(document->outline().root().children().at(0));
    split->goHome(nullptr);
    EXPECT_EQ(*editor->hoistedItem(), document->outline().root());

    const auto count = [&] { return document->outline().evaluateItemPath(QStringLiteral("//*")).size(); };
    const qsizetype before = count();
    // A new project adds one item to the outline, and undo takes that same item away again.
    split->newProject(nullptr);
    EXPECT_EQ(count(), before + 1);
    split->undo(nullptr);
    EXPECT_EQ(count(), before);

    // Closing the search empties the filter.
    editor->setItemPathFilter(QStringLiteral("@done"));
    split->closeSearch(nullptr);
    EXPECT_EQ(editor->itemPathFilter(), QString());
}

TEST_F(SplitViewTest, PalettesRunTheChosenCommandAndSelectTheChosenSidebarItem)
{
    OutlineEditorWindowController* controller = openWindow("Inbox:\n\t- milk\nWork:\n\t- report\n");
    OutlineEditorSplitViewController* split = controller->splitViewController();
    OutlineSidebarType* sidebar = controller->outlineEditor()->outlineSidebar();
    const auto selected = [&] { return sidebar->selectedItem()->title(); };

    // Picking the clone of a project in Go to Project selects the project itself.
    split->showProjectsPalette(nullptr);
    // Typing work and pressing Return picks the Work project. The sidebar selects it and the
    // editor hoists it.
    answerPalette(QStringLiteral("work"), Qt::Key_Return);
    EXPECT_EQ(selected(), QStringLiteral("Work"));
    ASSERT_TRUE(controller->outlineEditor()->hoistedItem());
    EXPECT_EQ(controller->outlineEditor()->hoistedItem()->plainText(), QStringLiteral("Work"));
    split->showGoToPalette(nullptr);
    // Escape dismisses the palette without choosing, so the selection stays on Work.
    answerPalette(QStringLiteral("inbox"), Qt::Key_Escape);
    EXPECT_EQ(selected(), QStringLiteral("Work"));
    split->showGoToPalette(nullptr);
    // Typing home picks the sidebar's Home entry.
    answerPalette(QStringLiteral("home"), Qt::Key_Return);
    EXPECT_EQ(selected(), QStringLiteral("Home"));

    // The command palette runs what was chosen: here the command that makes a project.
    const auto count = [&] { return document->outline().evaluateItemPath(QStringLiteral("//project")).size(); };
    const qsizetype projects = count();
    split->showCommandsPalette(nullptr);
    // The typed text filters the commands down to the one that makes a project, and Return runs
    // it.
    answerPalette(QStringLiteral("new project"), Qt::Key_Return);
    EXPECT_EQ(count(), projects + 1);
}

TEST_F(SplitViewTest, RestorationCarriesTheEditorsViewStateAsAString)
{
    OutlineEditorWindowController* controller = openWindow("one:\n\t- two\nthree\n");
    OutlineEditorSplitViewController* split = controller->splitViewController();
    const std::shared_ptr<OutlineEditorType> editor = controller->outlineEditor();
    editor->setHoistedItem(document->outline().root().children().at(0));
    QVariantMap coder;
    // Encoding stores the editor's view state, hoist included, as a string under
    // SerializedRestorableStateKey.
    split->encodeRestorableState(coder);
    ASSERT_TRUE(coder.value(OutlineEditorSplitViewController::SerializedRestorableStateKey).canConvert<QString>());

    // Moves the hoist back to the root, so a restore that works shows up as a change.
    split->goHome(nullptr);
    // Nothing, or something that is not a string, changes nothing.
    split->restoreState({});
    split->restoreState({{OutlineEditorSplitViewController::SerializedRestorableStateKey, 42}});
    EXPECT_EQ(*editor->hoistedItem(), document->outline().root());
    // The full coder brings back the hoist of one.
    split->restoreState(coder);
    EXPECT_EQ(editor->hoistedItem()->plainText(), QStringLiteral("one"));
}

TEST_F(SplitViewTest, TogglingTheSidebarMovesTheWindowsLeftEdgeSoTheEditorStaysPut)
{
    OutlineEditorWindowController* controller = openWindow("one\n");
    OutlineEditorSplitViewController* split = controller->splitViewController();
    QWidget* window = controller->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect area = window->screen()->availableGeometry();
    // A 640 by 400 frame placed 150 px in from the screen's left edge, so moving the left edge
    // stays on screen.
    const QRect start(area.left() + 150, area.top() + 40, 640, 400);
    window->setGeometry(start);
    // Sets the sidebar's share of the splitter before its width is measured.
    split->splitView()->setSizes({220, 419});
    QCoreApplication::processEvents();
    // w is how far the left edge moves: the sidebar's width plus the splitter handle. A 220 px
    // sidebar and an h px handle give w = 220 + h.
    const int w = split->sidebarViewController()->view()->width() + split->splitView()->handleWidth();
    QAction* toggle = action("toggleSidebar:", window);

    split->toggleSidebar(nullptr);
    EXPECT_TRUE(split->isSidebarCollapsed());
    // Collapsing moves the left edge right by w and narrows the window by w, so the editor keeps
    // its place and width on screen.
    EXPECT_EQ(window->geometry(), QRect(start.left() + w, start.top(), start.width() - w, start.height()));
    // The toggle action stays enabled, and its check mark follows the sidebar's state.
    EXPECT_TRUE(split->validateMenuItem(toggle));
    EXPECT_FALSE(toggle->isChecked());

    split->toggleSidebar(nullptr);
    EXPECT_FALSE(split->isSidebarCollapsed());
    // Expanding undoes the move exactly and brings back the starting frame.
    EXPECT_EQ(window->geometry(), start);
    split->validateMenuItem(toggle);
    EXPECT_TRUE(toggle->isChecked());

    // Keeping the window's size: collapsing leaves the frame, expanding widens it only to make
    // room for the editor's minimum.
    userDefaults().setBool(true, DefaultsKeys::MaintainWindowSizeWhenTogglingSidebar);
    split->toggleSidebar(nullptr);
    EXPECT_EQ(window->geometry(), start);
    split->toggleSidebar(nullptr);
    EXPECT_EQ(window->geometry(), start);
    // Collapses again, with the frame kept, before the window is narrowed.
    split->toggleSidebar(nullptr);
    // Only 20 px wider than the editor's minimum, too narrow for the sidebar and a minimum-width
    // editor side by side.
    const QRect narrow(start.topLeft(), QSize(OutlineEditorSplitViewController::EditorMinimumThickness + 20, start.height()));
    window->setGeometry(narrow);
    split->toggleSidebar(nullptr);
    // Expanding keeps the left edge and grows the width to w plus the editor's minimum, so both
    // fit.
    EXPECT_EQ(window->geometry(), QRect(narrow.topLeft(), QSize(w + OutlineEditorSplitViewController::EditorMinimumThickness, start.height())));
}

TEST_F(SplitViewTest, TheSidebarsWidthIsKeptForTheNextWindow)
{
    {
        OutlineEditorSplitViewController split;
        // Emitting splitterMoved by hand with position 263 takes the place of a drag. The
        // controller is destroyed when the block ends.
        emit split.splitView()->splitterMoved(263, 1);
    }
    OutlineEditorSplitViewController next;
    // A controller made later opens with the sidebar at the width moved to before.
    EXPECT_EQ(next.splitView()->sizes().value(0), 263);
}

TEST_F(SplitViewTest, SplitPositionsRoundHalvesAwayFromZero)
{
    // Halves round away from zero in both directions: 220.5 gives 221, -0.5 gives -1, and 220.49
    // rounds down to 220.
    EXPECT_EQ(OutlineEditorSplitViewController::constrainSplitPosition(220.5), 221);
    EXPECT_EQ(OutlineEditorSplitViewController::constrainSplitPosition(220.49), 220);
    EXPECT_EQ(OutlineEditorSplitViewController::constrainSplitPosition(-0.5), -1);
}

} // namespace
