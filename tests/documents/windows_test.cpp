// Document windows on real files: the view state each window starts with, windows focused on
// an item, tabs, restyling and the shared frame.
#include "documents/outlineeditorwindow.h"
#include "documents/outlineeditorwindowcontroller.h"
#include "documents/outlineeditorsplitviewcontroller.h"
#include "documents/previewbadge.h"
#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlinesidebaritem.h"
#include "outlineeditor/outlinesidebartype.h"
#include "outlinedocumenttest.h"
#include "platform/documents/windowtabgroup.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "sidebar/outlinesidebarmodel.h"
#include "sidebar/outlinesidebarview.h"
#include "sidebar/outlinesidebarviewcontroller.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Each test opens kept documents from temporary files with openKept and builds windows with
// makeWindowControllers or newWindowController. The fixture adds nothing of its own to
// KeptDocumentsTest. A save writes the window's editor view state into the file, and a later open
// gives that state to the first window, while further windows copy the view state of the window in
// front. Several tests wait on the event loop, because the sidebar and the window title fill in
// only after the editor's first screen, and style sheet reloads wait out a delay after file
// writes.
class DocumentWindowsTest : public KeptDocumentsTest { };

TEST_F(DocumentWindowsTest, FirstWindowTakesTheFilesViewStateAndFurtherWindowsTheFrontOnes)
{
    const QString file = write(QStringLiteral("a.txt"), "one:\n\t- two\nthree\n");
    {
        QuilletDocument* document = openKept(file);
        OutlineEditorWindowController* first = document->makeWindowControllers();
        EXPECT_EQ(first->outlineEditorSerializedRestorableState(), std::nullopt); // no attribute yet
        ASSERT_TRUE(first->outlineEditor());
        // Hoists one, so the saved view state is something other than the default.
        first->outlineEditor()->setHoistedItem(document->outline().root().children().at(0));
        // The save writes the view state of the window's editor.
        ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
        document->close();
        // Closing the document and clearing the kept list drops this instance, so the next open
        // reads the file again.
        documents.clear();
    }
    QuilletDocument* document = openKept(file);
    OutlineEditorWindowController* first = document->makeWindowControllers();
    ASSERT_TRUE(first->outlineEditor());
    // The first window after reopening takes the view state the save wrote into the file.
    EXPECT_EQ(first->outlineEditor()->hoistedItem()->plainText(), QStringLiteral("one"));

    first->outlineEditor()->setItemPathFilter(QStringLiteral("@done"));
    OutlineEditorWindowController* second = document->newWindowController();
    // The second window copies the filter of the first, the window in front, yet has an editor of
    // its own.
    EXPECT_EQ(second->outlineEditor()->itemPathFilter(), QStringLiteral("@done"));
    EXPECT_NE(second->outlineEditor(), first->outlineEditor());
    EXPECT_EQ(document->windowControllers().size(), 2u);
}

TEST_F(DocumentWindowsTest, NewWindowFocusesTheItemWithTheIdItKnows)
{
    QuilletDocument* document = openKept(write(QStringLiteral("a.txt"), "one:\n\t- two\nthree\n"));
    // The id of the first top-level item, one.
    const QString id = document->outline().root().children().at(0).id();
    struct Case { std::optional<QString> id; std::optional<QString> focused; };
    // A new window copies the front window's view state, focus included: the focused case last.
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{QStringLiteral("no-such-id"), std::nullopt}, Case{id, QStringLiteral("one")}}) {
        // Neither an absent id nor an unknown one focuses anything. Only the id of one focuses
        // that item.
        OutlineEditorWindowController* controller = document->newWindowController(c.id);
        ASSERT_TRUE(controller->outlineEditor());
        const std::optional<ItemType> focused = controller->outlineEditor()->focusedItem();
        EXPECT_EQ(focused ? std::optional<QString>(focused->plainText()) : std::nullopt, c.focused) << c.id.value_or("none").toStdString();
    }
}

TEST_F(DocumentWindowsTest, TabsJoinOneFrameAndLeaveIt)
{
    QuilletDocument* document = openKept(write(QStringLiteral("a.txt"), "one\n"));
    QuilletDocument* other = openKept(write(QStringLiteral("b.txt"), "two\n"));
    OutlineEditorWindowController* first = document->makeWindowControllers();
    first->window()->show();
    // With true, the new window opens as a tab in the first window's group.
    OutlineEditorWindowController* second = first->openWindow(true);
    ASSERT_TRUE(second);
    auto* firstWindow = first->editorWindow();
    auto* secondWindow = second->editorWindow();
    platform::WindowTabGroup* group = platform::WindowTabGroup::groupOf(firstWindow);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->windows(), (QList<QWidget*>{firstWindow, secondWindow})); // the new tab after this one
    EXPECT_EQ(group->selectedWindow(), secondWindow);
    EXPECT_TRUE(firstWindow->isTabbedWindowWithSingleDocument());
    EXPECT_TRUE(secondWindow->isTabbedWindowWithSingleDocument());
    // Tabs of one document: the bare name as title, each tab its window's sidebar title (once
    // the sidebar is in, after the editor's first screen).
    EXPECT_TRUE(QTest::qWaitFor([&] { return group->tabBar()->tabText(0) == QStringLiteral("Home"); }, 5000));
    // [*] is Qt's placeholder for the modified marker, so it is removed before comparing.
    EXPECT_EQ(group->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("a.txt"));

    // A window of another document in the group: no longer one document.
    OutlineEditorWindowController* third = other->makeWindowControllers();
    // Ordered::Above places the other document's window right after the first window, at tab index
    // 1.
    firstWindow->addTabbedWindow(third->window(), platform::WindowTabGroup::Ordered::Above);
    EXPECT_EQ(group->windows().size(), 3);
    EXPECT_FALSE(firstWindow->isTabbedWindowWithSingleDocument());
    // With two documents in the group, the tab shows its file name before the sidebar title.
    EXPECT_TRUE(QTest::qWaitFor([&] { return group->tabBar()->tabText(1) == QStringLiteral("b.txt \u2022 Home"); }, 5000));

    // Closing tabs: the last one left is a window of its own again, where the frame was.
    const QRect frame = group->geometry();
    // Both closes must be accepted. A refused close would leave the group in place.
    ASSERT_TRUE(third->window()->close());
    ASSERT_TRUE(secondWindow->close());
    EXPECT_EQ(platform::WindowTabGroup::groupOf(firstWindow), nullptr);
    EXPECT_TRUE(firstWindow->isWindow());
    EXPECT_EQ(firstWindow->geometry(), frame);
    EXPECT_FALSE(firstWindow->isTabbedWindow());
    EXPECT_FALSE(firstWindow->isTabbedWindowWithSingleDocument());
    // Closing the tabs of this document's second window left one window controller behind.
    EXPECT_EQ(document->windowControllers().size(), 1u); // the other window of a document closes alone
}

TEST_F(DocumentWindowsTest, RestylesOnceAfterABurstOfSheetWritesAndOnAFontSizeChange)
{
    QuilletDocument* document = openKept(write(QStringLiteral("a.txt"), "one\n"));
    OutlineEditorWindowController* controller = document->makeWindowControllers();
    // A new controller starts with the default style sheet.
    EXPECT_EQ(controller->styleSheet()->source(), StyleSheet::defaultStyleSheetURL());

    const QString sheetFile = write(QStringLiteral("mine.less"), "editor { color: red; }\n");
    controller->setStyleSheet(StyleSheet::create(QUrl::fromLocalFile(sheetFile), context()));
    // A sheet read from a file is watched, so writes to that file trigger reloads.
    ASSERT_TRUE(controller->isWatchingStyleSheet());
    int rebuilt = 0;
    std::shared_ptr<StyleSheet> seen = controller->styleSheet();
    QTimer watch;
    // Polls every 5 ms and counts each time the controller holds a different style sheet object,
    // since a rebuild gives it a new pointer.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (controller->styleSheet() != seen) {
            seen = controller->styleSheet();
            ++rebuilt;
        }
    });
    watch.start(5);
    // Writes 20 ms apart, well inside the reload delay. A loaded machine can stall between two of
    // them for longer than the delay, and then a second reload is right: the count is exact only
    // when every gap stayed under half the delay.
    QElapsedTimer clock;
    clock.start();
    qint64 longestGap = 0;
    for (int i = 0; i < 3; ++i) {
        if (i) {
            const qint64 before = clock.elapsed();
            QTest::qWait(20);
            longestGap = std::max(longestGap, clock.elapsed() - before);
        }
        // Each write ends with its own number in a comment, so the last write holds 2.
        write(QStringLiteral("mine.less"), QByteArray("editor { color: blue; }\n// ") + QByteArray::number(i));
    }
    // Waits up to 2 s for the first rebuild.
    QTRY_VERIFY_WITH_TIMEOUT(rebuilt >= 1, 2000);
    // A further 300 ms gives a late second reload the chance to show before the count is checked.
    QTest::qWait(300);
    // StyleSheetReloadDelay is in seconds, so times 1000 over 2 is half of it in ms. A delay of
    // 0.1 s would give a bound of 50 ms.
    if (longestGap < OutlineEditorWindowController::StyleSheetReloadDelay * 1000 / 2)
        EXPECT_EQ(rebuilt, 1);
    else
        EXPECT_LE(rebuilt, 3) << "writes " << longestGap << " ms apart";
    EXPECT_EQ(controller->styleSheet()->source(), QUrl::fromLocalFile(sheetFile));
    // The text of the final write, ending with 2, is the one loaded.
    EXPECT_TRUE(controller->styleSheet()->lessText().contains(QStringLiteral("2")));

    watch.stop();
    const int size = userDefaults().integerForKey(DefaultsKeys::UserFontSize);
    // A font size change rebuilds the sheet at once, with no delay, and keeps the same source
    // file.
    userDefaults().setInteger(size + 3, DefaultsKeys::UserFontSize);
    EXPECT_NE(controller->styleSheet(), seen);
    EXPECT_EQ(controller->styleSheet()->source(), QUrl::fromLocalFile(sheetFile));
    // Puts the font size back, since user defaults outlive the test.
    userDefaults().setInteger(size, DefaultsKeys::UserFontSize);
}

TEST_F(DocumentWindowsTest, WindowsShareOneSavedFrameAndCascadeFromAWindowAtIt)
{
    // Clears the saved frame so only this test's moves are stored.
    userDefaults().removeObject(OutlineEditorWindowController::FrameAutosaveName);
    QuilletDocument* document = openKept(write(QStringLiteral("a.txt"), "one\n"));
    OutlineEditorWindowController* first = document->makeWindowControllers();
    // Loading places the window without saving it.
    EXPECT_FALSE(userDefaults().object(OutlineEditorWindowController::FrameAutosaveName).isValid());
    first->window()->show();
    first->window()->setGeometry(100, 120, 500, 400);
    QCoreApplication::processEvents();
    // Moving the shown window saves its frame as "x y width height".
    EXPECT_EQ(userDefaults().stringForKey(OutlineEditorWindowController::FrameAutosaveName), QStringLiteral("100 120 500 400"));

    OutlineEditorWindowController* second = document->newWindowController();
    EXPECT_EQ(second->window()->size(), QSize(500, 400));
    // The second window takes the saved size and cascades 22 px right and 22 px down from the
    // first.
    EXPECT_EQ(second->window()->geometry().topLeft(), first->window()->geometry().topLeft() + QPoint(22, 22));
}

TEST_F(DocumentWindowsTest, TitleIsTheDisplayNameAndTheSidebarsSelectionMarkedWhileEdited)
{
    QuilletDocument* document = openKept(write(QStringLiteral("notes.txt"), "one\nWork:\n"));
    OutlineEditorWindowController* controller = document->makeWindowControllers();
    QWidget* window = controller->window();
    // A window not shown takes its sidebar on the next turn of the event loop.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("notes.txt[*]"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("notes.txt \u2022 Home[*]"));
    EXPECT_FALSE(window->isWindowModified());
    // Adding an item marks the window as modified.
    appendItem(document->outline(), QStringLiteral("two"));
    EXPECT_TRUE(window->isWindowModified());
    // Saving under a new name retitles the window and clears the modified mark.
    ASSERT_EQ(document->saveTo(path(QStringLiteral("renamed.txt")), document->fileType()), std::nullopt);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("renamed.txt \u2022 Home[*]"));
    EXPECT_FALSE(window->isWindowModified());
    // Selecting a project in the sidebar retitles the window.
    OutlineSidebarType* sidebar = controller->outlineEditor()->outlineSidebar();
    // Picks the first project, Work.
    sidebar->setSelectedItem(*sidebar->projectsGroup()->sidebarChildren().at(0));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("renamed.txt \u2022 Work[*]"));
}

// Notes what the sidebar pane shows when the editor view paints its first screen.
class FirstPaintWatch : public QObject {
public:
    // The model is not owned, so it must outlive the filter.
    explicit FirstPaintWatch(OutlineSidebarModel* model) : m_model(model) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the first paint is noted. After it, rowsAtFirstPaint is no longer -1.
        if (event->type() == QEvent::Paint && rowsAtFirstPaint < 0)
            rowsAtFirstPaint = m_model->rowCount();
        // Returning false lets the view go on and paint as usual.
        return false;
    }
    int rowsAtFirstPaint = -1;

private:
    OutlineSidebarModel* m_model;
};

TEST_F(DocumentWindowsTest, TheSidebarFillsInAfterTheEditorsFirstScreenWithTheRestoredSelection)
{
    const QString file = write(QStringLiteral("a.txt"), "one\nWork:\n\t- two\n");
    {
        QuilletDocument* document = openKept(file);
        OutlineEditorWindowController* first = document->makeWindowControllers();
        // Hoists Work, so the saved view state selects it in the sidebar after the reopen.
        first->outlineEditor()->setHoistedItem(document->outline().root().children().at(1));
        ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
        document->close();
        documents.clear();
    }
    QuilletDocument* document = openKept(file);
    OutlineEditorWindowController* controller = document->makeWindowControllers();
    OutlineSidebarViewController* sidebarPane = controller->splitViewController()->sidebarViewController();
    FirstPaintWatch watch(sidebarPane->model());
    // The filter sits on the editor view, so the first paint it sees is the editor's first screen.
    controller->editorViewController()->editorView()->installEventFilter(&watch);
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebarPane->model()->rowCount() > 0; }, 5000));
    // The sidebar had no rows when the editor first painted, so it filled in afterwards.
    EXPECT_EQ(watch.rowsAtFirstPaint, 0);
    // The sidebar comes with the entry of the restored view selected, in the view and the title.
    EXPECT_EQ(controller->outlineEditor()->outlineSidebar()->selectedItem()->title(), QStringLiteral("Work"));
    // One row is selected in the sidebar view itself, not only in the model.
    const QModelIndexList selected = sidebarPane->sidebarView()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).data(Qt::DisplayRole).toString(), QStringLiteral("Work"));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("a.txt \u2022 Work[*]"));
}

TEST_F(DocumentWindowsTest, TextContentsIsWhatASaveWritesAndReplacesTheOutline)
{
    const QByteArray bytes = "\xEF\xBB\xBFone:\r\n\t- two";
    QuilletDocument* document = openKept(write(QStringLiteral("a.txt"), bytes));
    // Encoded as UTF-8, textContents is exactly the file's bytes, mark and CRLF included.
    EXPECT_EQ(document->textContents().toUtf8(), bytes);
    document->setTextContents(QStringLiteral("new\n\t- child\n"));
    EXPECT_TRUE(document->isDocumentEdited());
    ASSERT_EQ(document->saveTo(document->filePath(), document->fileType()), std::nullopt);
    // After a full replacement, the save writes the new text as given: LF line ends, a final
    // newline and no mark.
    EXPECT_EQ(read(document->filePath()), QByteArray("new\n\t- child\n"));
}

TEST(PreviewBadge, ShownOnPreviewBuildsUnlessSwitchedOff)
{
    // Kept so the application version can be put back after the cases.
    const QString version = QCoreApplication::applicationVersion();
    struct Case { const char* version; bool setting; bool shown; };
    // A badge appears only when the version names a preview build and the setting is on. A release
    // version, or the setting switched off, shows none.
    for (const Case& c : {Case{"2.0", true, false}, Case{"2.0 Preview 1", false, false}, Case{"2.0 Preview 1", true, true}}) {
        QCoreApplication::setApplicationVersion(QString::fromUtf8(c.version));
        userDefaults().setBool(c.setting, DefaultsKeys::ShowPreviewBadge);
        QMainWindow window;
        EXPECT_EQ(PreviewBadge::addIfNeeded(&window) != nullptr, c.shown) << c.version << " " << c.setting;
    }
    // Puts back the version and the setting, so later tests see neither change.
    QCoreApplication::setApplicationVersion(version);
    userDefaults().removeObject(DefaultsKeys::ShowPreviewBadge);
    EXPECT_EQ(PreviewBadge::message(QStringLiteral("Quillet")), QStringLiteral("Quillet Preview Release"));
    // The feedback link adds a c/ segment followed by the lowercased application name to the given
    // base.
    EXPECT_EQ(PreviewBadge::feedbackURL(QStringLiteral("https://forum.example/"), QStringLiteral("Quillet")).toString(),
              QStringLiteral("https://forum.example/c/quillet/"));
}

} // namespace
