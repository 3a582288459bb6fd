// The editor view controller over the real editor script: the editor update and its back
// references, tag completion after "@", the link rules, the command table of menu actions and
// keys, and growing and shrinking the selection.
#include "scripttest.h"
#include "testfont.h"

#include "editorview/outlineeditorview.h"
#include "editorview/outlineeditorviewcontroller.h"
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "palettes/palettewindow.h"
#include "platform/actions.h"
#include "platform/text/textstorage.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "style/stylesheet.h"
#include "vetch/outline/outline.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

class ControllerTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // A palette filters its typed text in the application's script context, so that context
        // must exist before any palette opens in the tests below.
        ensureSharedContext(); // palettes filter in the application's context
        userDefaults().registerDefaults(DefaultsKeys::registeredDefaults());
        // The style sheet is read from a real file, so the file must be fully written and closed
        // before StyleSheet::create parses it; it lives in the fixture's temporary folder.
        const QString path = m_folder.filePath(QStringLiteral("Test.less"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("@font-size: 16; editor { item-indent: 20; }");
        file.close();
        sheet = StyleSheet::create(QUrl::fromLocalFile(path), *context);
        controller = std::make_unique<OutlineEditorViewController>();
        // URLs are recorded instead of opened, so LinkRules can compare exactly which files the
        // controller chose to open and in what order.
        controller->setUrlOpener([this](const QUrl& url) { opened.append(url); });
        // Only the message is kept; the second argument is ignored because the tests only count
        // alerts.
        controller->setAlertPresenter([this](const QString& message, const QString&) { alerts.append(message); });
    }

    void TearDown() override
    {
        // Release order matters: the controller lets go of its editor first, then the editors and
        // their outlines, all while the script context still exists.
        controller.reset();
        editors.clear();
        outlines.clear();
        // Deferred deletions and the wrappers of the editors' native objects go while the
        // context is still there to finalize them.
        QCoreApplication::processEvents();
        context->collectGarbage();
        context.reset();
        QCoreApplication::processEvents();
    }

    // The outline is kept in `outlines` and the editor in `editors`, so both live until TearDown
    // releases them in its fixed order. EXPECT_TRUE is used rather than ASSERT_TRUE because
    // gtest's fatal assertions need a void function, and this one returns a value.
    std::shared_ptr<OutlineEditor> makeEditor(const QString& text)
    {
        outlines.push_back(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), text));
        const OutlineEditorCreation made = OutlineEditor::create(outlines.back(), sheet, *context);
        EXPECT_TRUE(made.ok());
        editors.push_back(made.editor);
        return made.editor;
    }

    // Shows `text` in the controller's view, styled.
    OutlineEditorView* show(const QString& text)
    {
        // Every call builds a fresh editor and replaces the controller's previous one. The test
        // that moves items relies on this to start each case from the same outline.
        controller->setOutlineEditor(makeEditor(text));
        controller->setStyleSheet(sheet);
        OutlineEditorView* view = controller->editorView();
        view->resize(400, 300);
        view->show();
        // Processing events lets the show and the first layout finish before the caller queries
        // geometry or selection.
        QApplication::processEvents();
        return view;
    }

    // This is the view's displayed text. It can differ from outlineText(): indents are drawn
    // rather than typed, and folded items are left out.
    QString text() const { return controller->editorView()->textStorage()->string(); }
    // This is the outline as saved. A failed serialize yields an empty string, so a comparison
    // fails instead of crashing.
    QString outlineText() const { return controller->outlineEditor()->outline().serialize().value_or(QString()); }
    QString selectedText() const
    {
        return controller->editorView()->textStorage()->substring(controller->editorView()->selectedRange());
    }

    // Types into the open palette, as a user does, then presses the key.
    static void answerPalette(const QString& typed, Qt::Key key)
    {
        ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow();
        ASSERT_NE(palette, nullptr) << "no palette is open";
        QTest::keyClicks(palette->filterField(), typed);
        QTest::keyClick(palette->filterField(), key);
        // This deletes any palette whose deletion was queued when it closed. The next case then
        // starts with no stale window, and shownWindow() reflects only a palette that is really
        // open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Records every command the script editor is sent, as "name {options}"; the commands still
    // run unless `passThrough` is false.
    ScriptValue spyOnCommands(bool passThrough)
    {
        // The script wrapper replaces performCommand on the script editor object and returns the
        // shared log array. Options are JSON-encoded, which is why a command sent without options
        // shows as "{}". With `pass` false the command is only logged, so the outline stays
        // unchanged between calls.
        return eval(QStringLiteral("(e, pass) => { const log = []; const run = e.performCommand;"
                                   "  e.performCommand = function (name, options) {"
                                   "    log.push(name + ' ' + JSON.stringify(options));"
                                   "    if (pass) return run.call(this, name, options); };"
                                   "  return log; }"))
            .call({controller->outlineEditor()->jsOutlineEditor(), context->boolean(passThrough)});
    }

    // One sheet is shared by every editor the fixture makes.
    std::shared_ptr<StyleSheet> sheet;
    std::unique_ptr<OutlineEditorViewController> controller;
    std::vector<Outline> outlines;
    std::vector<std::shared_ptr<OutlineEditor>> editors;
    QList<QUrl> opened;
    QStringList alerts;

private:
    ApplicationTestFont m_font;
    QTemporaryDir m_folder;
};

TEST_F(ControllerTest, EditorUpdateRebuildsTheTextSystemAndKeepsBackReferences)
{
    OutlineEditorView* view = show(QStringLiteral("one\n\ttwo\n"));
    const std::shared_ptr<OutlineEditor> a = controller->outlineEditor();
    view->setFocus();
    view->setSelectedRange(TextRange(2, 0));
    // The pointer is only compared by address, never dereferenced, after the text system is
    // rebuilt.
    const TextContainer* firstContainer = view->textContainer();

    // The same editor again: a fresh text system, the caret at 0, the focus given up.
    controller->setOutlineEditor(a);
    // Setting the same editor again still discards and rebuilds the text container.
    EXPECT_NE(view->textContainer(), firstContainer);
    EXPECT_EQ(view->textStorage(), a->textStorage());
    EXPECT_EQ(view->selectedRange(), TextRange(0, 0));
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(a->outlineEditorViewController(), controller.get());
    EXPECT_EQ(view->outlineEditor(), a);

    // Replacing A with B moves the back reference; none leaves an empty text system.
    const std::shared_ptr<OutlineEditor> b = makeEditor(QStringLiteral("three\n"));
    // Handing over to B must clear A's back reference; otherwise A would still point at a
    // controller that now shows B.
    controller->setOutlineEditor(b);
    EXPECT_EQ(a->outlineEditorViewController(), nullptr);
    EXPECT_EQ(b->outlineEditorViewController(), controller.get());
    EXPECT_EQ(text(), QStringLiteral("three\n"));
    controller->setOutlineEditor(nullptr);
    EXPECT_EQ(b->outlineEditorViewController(), nullptr);
    EXPECT_EQ(view->outlineEditor(), nullptr);
    EXPECT_EQ(view->textStorage(), nullptr);
}

TEST_F(ControllerTest, SelectionChangesReachTheScriptEditorAndEmptyTheStack)
{
    OutlineEditorView* view = show(QStringLiteral("one\ntwo\n"));
    // The stack is seeded with a non-empty entry, so the test can tell that an ordinary selection
    // change empties it.
    controller->setSelectionStack({TextRange(0, 1)});
    view->setSelectedRange(TextRange(4, 3));
    EXPECT_TRUE(controller->selectionStack().isEmpty());
    // The script editor's selection mirrors the view's: location 4, length 3 is "two".
    EXPECT_EQ(controller->outlineEditor()->selectedRange(), TextRange(4, 3));
}

TEST_F(ControllerTest, CompletionAfterAtListsTheOutlinesTags)
{
    OutlineEditorView* view = show(QStringLiteral("Errands: @today\n\t- milk @due(friday) @tomorrow\n\t- bread\n"));
    // The +5 puts the caret just after "bread", at the end of the last item.
    const qsizetype bread = text().indexOf(QStringLiteral("bread")) + 5;
    view->setSelectedRange(TextRange(bread, 0));
    view->insertText(QStringLiteral(" @to"));
    // The range starts at the "@", so the partial word is "@to" rather than "to".
    const TextRange range = view->rangeForUserCompletion();
    EXPECT_EQ(view->textStorage()->substring(range), QStringLiteral("@to"));
    int index = 0;
    QStringList words = view->completionsForPartialWordRange(range, &index);
    // The tests sort the list because they do not rely on the order of proposals. "@due" is
    // excluded because it does not start with "@to".
    words.sort();
    EXPECT_EQ(words, (QStringList{QStringLiteral("@today"), QStringLiteral("@tomorrow")}));

    // A partial word without "@" keeps the view's own proposals.
    view->insertText(QStringLiteral(" brea"));
    const TextRange plain = view->rangeForUserCompletion();
    // "brea" has no "@", so the proposals come from words in the text, and "bread" is the only
    // match.
    EXPECT_EQ(view->completionsForPartialWordRange(plain, &index), QStringList{QStringLiteral("bread")});
}

TEST_F(ControllerTest, LinkRules)
{
    OutlineEditorView* view = show(QStringLiteral("see the notes\n"));
    // The script editor's answer decides for other links; it is told the item and the text.
    eval(QStringLiteral("(e) => { e.clickedOnItemLink = (item, link) => { globalThis.clicked = item.body + '|' + link;"
                        " return link === 'yes:'; }; }"))
        .call({controller->outlineEditor()->jsOutlineEditor()});
    // Every click reports character index 2, which lies in the only item, "see the notes".
    const auto click = [&](const QVariant& link) { return controller->textViewClickedOnLink(view, link, 2); };

    // The file URL is percent-decoded before opening, so "a%20b.txt" opens as "a b.txt".
    EXPECT_TRUE(click(QStringLiteral("file:///tmp/a%20b.txt")));
    EXPECT_TRUE(click(QStringLiteral("path:/home/me/plan.txt")));
    controller->setDocumentFolder(QStringLiteral("/work/docs"));
    // The relative path is resolved against the document folder and ".." is collapsed:
    // /work/docs/sub/../plan.txt becomes /work/docs/plan.txt.
    EXPECT_TRUE(click(QStringLiteral("path:./sub/../plan.txt")));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                                   QUrl::fromLocalFile(QStringLiteral("/home/me/plan.txt")),
                                   QUrl::fromLocalFile(QStringLiteral("/work/docs/plan.txt"))}));
    EXPECT_TRUE(alerts.isEmpty());

    // A relative link in a document never saved: the alert, and nothing opened.
    opened.clear();
    controller->setDocumentFolder(std::nullopt);
    // The click still counts as handled (true) even though it only raises one alert.
    EXPECT_TRUE(click(QStringLiteral("path:./plan.txt")));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(opened.isEmpty());

    // A URL object is the text view's to open; other texts go to the script editor.
    EXPECT_FALSE(click(QUrl(QStringLiteral("https://example.com"))));
    // The script's answer is passed back: true only for "yes:". The script also sees the clicked
    // item's body.
    EXPECT_TRUE(click(QStringLiteral("yes:")));
    EXPECT_EQ(eval(QStringLiteral("globalThis.clicked")).toString(), QStringLiteral("see the notes|yes:"));
    // A false answer from the script leaves the click unhandled, and nothing is opened.
    EXPECT_FALSE(click(QStringLiteral("no:")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ControllerTest, EveryMenuActionSendsItsCommandWithNoOptions)
{
    OutlineEditorView* view = show(QStringLiteral("one\n\ttwo\n"));
    view->setFocus();
    const ScriptValue log = spyOnCommands(false);
    QStringList expected;
    for (const OutlineEditorViewController::Command& row : OutlineEditorViewController::actionCommands()) {
        // Each table row's selector is sent to the view with no sender, the same way a menu item
        // without a tag would send it.
        ASSERT_TRUE(platform::sendAction(QString::fromLatin1(row.selector), nullptr, view)) << row.selector;
        expected << QString::fromLatin1(row.scriptCommand) + QStringLiteral(" {}");
    }
    // setItemType: by the sender's tag; no sender does nothing.
    for (int tag : {1, 2, 3}) {
        QAction item;
        item.setData(tag);
        // Tags 1, 2 and 3 map in that order to the project, task and note format commands listed
        // below.
        controller->setItemType(&item);
    }
    // A null sender sends nothing, so `expected` has exactly three setItemType entries.
    controller->setItemType(nullptr);
    expected << QStringLiteral("outline-editor:format-project {}") << QStringLiteral("outline-editor:format-task {}")
             << QStringLiteral("outline-editor:format-note {}");
    // goHome: and focusProject: send nothing.
    controller->goHome(nullptr);
    controller->focusProject(nullptr);
    // The log holds only the expected entries, which also shows that goHome and focusProject added
    // nothing to it.
    EXPECT_EQ(log.toStringList(), expected);
}

TEST_F(ControllerTest, EditingKeysSendTheirCommands)
{
    struct Case {
        const char* key;
        bool allowDeleteToUnindent;
        const char* sent; // nullptr: not handled, the text view acts
    };
    const Case cases[] = {
        {"insertTab", true, "outline-editor:move-lines-right {}"},
        {"insertBacktab", true, "outline-editor:move-lines-left {}"},
        {"insertNewline", true, "outline-editor:newline {}"},
        {"insertNewlineIgnoringFieldEditor", true, "outline-editor:newline-without-indent {}"},
        {"deleteBackward", true, "outline-editor:backspace {}"},
        {"deleteBackward", false, nullptr},
        {"undo", true, "outline-editor:undo {}"},
        {"redo", true, "outline-editor:redo {}"},
        {"moveDown", true, nullptr},
    };
    OutlineEditorView* view = show(QStringLiteral("one\n"));
    const ScriptValue log = spyOnCommands(false);
    for (const Case& c : cases) {
        // The default is set before each case because the case for deleteBackward depends on it.
        // It is restored afterwards because user defaults outlive this test.
        userDefaults().setBool(c.allowDeleteToUnindent, DefaultsKeys::AllowDeleteBackwardToUnindentItems);
        // The script array is emptied in place, so `log` keeps pointing at the same array the spy
        // pushes into.
        eval(QStringLiteral("(log) => { log.length = 0; }")).call({log});
        const bool handled = controller->textViewDoCommand(view, QString::fromLatin1(c.key));
        EXPECT_EQ(handled, c.sent != nullptr) << c.key;
        EXPECT_EQ(log.toStringList(), c.sent ? QStringList{QString::fromLatin1(c.sent)} : QStringList()) << c.key;
    }
    userDefaults().setBool(true, DefaultsKeys::AllowDeleteBackwardToUnindentItems);

    // Without an editor the named keys are swallowed all the same.
    controller->setOutlineEditor(nullptr);
    for (const auto& key : OutlineEditorViewController::keyCommands())
        EXPECT_TRUE(controller->textViewDoCommand(view, QString::fromLatin1(key.selector))) << key.selector;
}

TEST_F(ControllerTest, TabIndentsThroughTheScriptAndDeleteFollowsTheDefault)
{
    OutlineEditorView* view = show(QStringLiteral("one\ntwo\n"));
    view->setSelectedRange(TextRange(4, 0));
    view->doCommand(QStringLiteral("insertTab"));
    EXPECT_EQ(outlineText(), QStringLiteral("one\n\ttwo\n"));
    // After the Tab, the outline holds a tab but the view's text does not, because the indent is
    // drawn and not typed.
    EXPECT_EQ(text(), QStringLiteral("one\ntwo\n")); // the indent is drawn, not typed
    view->doCommand(QStringLiteral("insertBacktab"));
    EXPECT_EQ(outlineText(), QStringLiteral("one\ntwo\n"));

    // With the default off the view deletes one character; on, the script outdents.
    view->doCommand(QStringLiteral("insertTab"));
    // The view text is "one\ntwo\n", so position 5 lies between "t" and "w".
    view->setSelectedRange(TextRange(5, 0));
    userDefaults().setBool(false, DefaultsKeys::AllowDeleteBackwardToUnindentItems);
    view->doCommand(QStringLiteral("deleteBackward"));
    // With the default off, only the "t" at position 4 is deleted; the outline keeps its tab plus
    // "wo".
    EXPECT_EQ(outlineText(), QStringLiteral("one\n\two\n"));
    userDefaults().setBool(true, DefaultsKeys::AllowDeleteBackwardToUnindentItems);
    view->setSelectedRange(TextRange(4, 0));
    // Position 4 is the start of the indented "wo" line. With the default on, deleteBackward
    // outdents it instead of joining it to the previous line.
    view->doCommand(QStringLiteral("deleteBackward"));
    EXPECT_EQ(outlineText(), QStringLiteral("one\nwo\n"));
}

TEST_F(ControllerTest, ExpandSelectionStepsThroughWordSentenceItemBranchAndBack)
{
    OutlineEditorView* view = show(QStringLiteral("Home:\n\tGarden. Water the roses now.\n\t\tchild\nAway\n"));
    // The +2 places the caret inside "roses", so the first step selects that word.
    const qsizetype roses = text().indexOf(QStringLiteral("roses")) + 2;
    view->setSelectedRange(TextRange(roses, 0));
    const QStringList steps = {
        QStringLiteral("roses"),
        QStringLiteral("Water the roses now."),
        QStringLiteral("Garden. Water the roses now."),
        QStringLiteral("Garden. Water the roses now.\nchild"),
        text(),
    };
    QList<TextRange> ranges = {view->selectedRange()};
    for (const QString& step : steps) {
        controller->expandSelection(nullptr);
        // Selections are compared trimmed, because a step's range may include a trailing space or
        // line break.
        EXPECT_EQ(selectedText().trimmed(), step.trimmed());
        ranges.append(view->selectedRange());
    }
    // Each of the five steps pushed one entry; `ranges` holds the start plus those five.
    EXPECT_EQ(controller->selectionStack().size(), steps.size());
    // Everything selected: a further step changes nothing and leaves the stack alone.
    controller->expandSelection(nullptr);
    EXPECT_EQ(controller->selectionStack().size(), steps.size());

    // The loop walks from the fifth range back to the first (indices 4 down to 0), popping one
    // stack entry for each contract.
    for (qsizetype i = ranges.size() - 2; i >= 0; --i) {
        controller->contractSelection(nullptr);
        EXPECT_EQ(view->selectedRange(), ranges[i]) << i;
    }
    // Once the stack is empty, contracting keeps the starting caret.
    controller->contractSelection(nullptr);
    EXPECT_EQ(view->selectedRange(), ranges.first());

    // Any other selection change empties the stack: contracting then does nothing.
    controller->expandSelection(nullptr);
    view->setSelectedRange(TextRange(1, 0));
    controller->contractSelection(nullptr);
    EXPECT_EQ(view->selectedRange(), TextRange(1, 0));
}

TEST_F(ControllerTest, MenuItemsAreEnabledOnlyWhenTheirActionCanDoSomething)
{
    OutlineEditorView* view = show(QStringLiteral("one\n\ttwo\n"));
    // A throwaway menu item is given only a selector; the controller decides enablement from that
    // selector and its own state.
    const auto enabled = [&](const char* selector) {
        QAction item;
        platform::setActionSelector(&item, QString::fromLatin1(selector));
        return controller->validateMenuItem(&item);
    };
    EXPECT_TRUE(enabled("fold:"));
    EXPECT_FALSE(enabled("unhoist:"));
    EXPECT_FALSE(enabled("copyDisplayed:"));
    EXPECT_FALSE(enabled("contractSelection:"));
    view->setSelectedRange(TextRange(0, 3));
    // Copying displayed text needs a non-empty selection; 0+3 is "one".
    EXPECT_TRUE(enabled("copyDisplayed:"));
    controller->hoist(nullptr);
    // Unhoist becomes enabled only after a hoist.
    EXPECT_TRUE(enabled("unhoist:"));

    EXPECT_TRUE(enabled("moveToProject:"));

    // Without an editor, actions that need the outline are disabled.
    controller->setOutlineEditor(nullptr);
    EXPECT_FALSE(enabled("fold:"));
    EXPECT_FALSE(enabled("moveToProject:"));
}

TEST_F(ControllerTest, CopyDisplayedLeavesOutFoldedItemsAndCopiesNothingWithoutASelection)
{
    OutlineEditorView* view = show(QStringLiteral("Home:\n\t- hidden task\nWork:\n"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    controller->copyDisplayed(nullptr);
    // With no selection the clipboard ends up empty, so the earlier "before" does not survive.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    view->setSelectedRange(TextRange(0, 0));
    controller->collapse(nullptr);
    // With the caret in "Home:", collapsing hides its child, so the view's text drops "- hidden
    // task".
    ASSERT_EQ(text(), QStringLiteral("Home:\nWork:\n"));
    view->selectAll();
    controller->copyDisplayed(nullptr);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("Home:\nWork:"));
}

} // namespace

// The controller puts the handle gestures on its view: a click on a handle folds; a context menu
// over a handle moves the caret there and shows nothing, elsewhere it keeps its entries.
TEST_F(ControllerTest, HandlesFoldOnAClickAndShowNoContextMenu)
{
    // The last line has no line break, yet after folding the expected text ends with one.
    OutlineEditorView* view = show(QStringLiteral("one:\n\ttwo\nthree"));
    // storageItemAt exists only on the outline storage, so the view's storage is cast down to it.
    auto* storage = dynamic_cast<OutlineEditorTextStorage*>(view->textStorage());
    ASSERT_TRUE(storage);
    const auto item = storage->storageItemAt(0);
    ASSERT_TRUE(item);
    // The handle rectangle is in text-container coordinates. Adding the container origin gives
    // view coordinates, and viewToViewport then maps into the viewport, which receives the mouse
    // events.
    const QPointF handle = item->geometry(item->displayedBodyCharacterRange(), view->layoutManager()).handleRect.center()
        + view->textContainerOrigin();
    const QPointF at = view->viewToViewport(handle);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // A press carries LeftButton in its buttons, and the release carries none, as Qt reports
        // the button state after the event.
        QMouseEvent event(type, at, view->viewport()->mapTo(view->window(), at), view->viewport()->mapToGlobal(at),
                          Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    QApplication::processEvents();
    EXPECT_EQ(text(), QStringLiteral("one:\nthree\n")) << "a click on the handle folds its item";

    // The selection 6+2 is "hr" in "three". It lies outside the handle's item, so moving the caret
    // is visible.
    view->setSelectedRange(TextRange(6, 2));
    QContextMenuEvent overHandle(QContextMenuEvent::Mouse, at.toPoint(), view->viewport()->mapToGlobal(at.toPoint()));
    // The test takes ownership of the returned menu.
    std::unique_ptr<QMenu> none(view->menuForEvent(&overHandle));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->actions().isEmpty());
    EXPECT_EQ(view->selectedRange().length, 0);
    // The caret has collapsed into the first line, "one:" (positions 0 to 3), which is the
    // handle's item.
    EXPECT_LT(view->selectedRange().location, 4);

    // 40 units to the right of the handle lands on the item's text rather than on the handle.
    const QPointF onText = view->viewToViewport(handle + QPointF(40, 0));
    QContextMenuEvent overText(QContextMenuEvent::Mouse, onText.toPoint(), view->viewport()->mapToGlobal(onText.toPoint()));
    std::unique_ptr<QMenu> menu(view->menuForEvent(&overText));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->actions().isEmpty());
}

namespace {

TEST_F(ControllerTest, MoveToProjectMovesTheSelectedBranchesIntoTheChosenOrANewProject)
{
    const QString start = QStringLiteral("Inbox:\n\t- buy milk\n\t- call Bob\nWork:\n\t- report\nGarden:\n");
    // [typed, key, the outline after]
    const struct {
        const char* typed;
        Qt::Key key;
        const char* after;
    } cases[] = {
        {"work", Qt::Key_Escape, "Inbox:\n\t- buy milk\n\t- call Bob\nWork:\n\t- report\nGarden:\n"},
        {"work", Qt::Key_Return, "Inbox:\n\t- call Bob\nWork:\n\t- buy milk\n\t- report\nGarden:\n"},
        {"gard", Qt::Key_Return, "Inbox:\n\t- call Bob\nWork:\n\t- report\nGarden:\n\t- buy milk\n"},
        {"Errands", Qt::Key_Return, "Errands:\n\t- buy milk\nInbox:\n\t- call Bob\nWork:\n\t- report\nGarden:\n"},
    };
    for (const auto& c : cases) {
        // Each case starts from a freshly shown copy of `start`, so one case's move cannot affect
        // the next.
        OutlineEditorView* view = show(start);
        // The caret sits at the start of "buy milk", so its item is the branch that gets moved.
        view->setSelectedRange(TextRange(text().indexOf(QStringLiteral("buy milk")), 0));
        controller->moveToProject(nullptr);
        answerPalette(QString::fromUtf8(c.typed), c.key);
        // Escape leaves the outline unchanged. Return on an existing project puts the item first
        // among that project's children. A name that matches no project creates that project at
        // the top.
        EXPECT_EQ(outlineText(), QString::fromUtf8(c.after)) << c.typed << " " << c.key;
        // One undo takes back the move, and a new project with it.
        if (c.key == Qt::Key_Return) {
            controller->outlineEditor()->performCommand(QStringLiteral("outline-editor:undo"));
            EXPECT_EQ(outlineText(), start) << c.typed;
        }
    }
    // Without an editor no palette opens.
    controller->setOutlineEditor(nullptr);
    controller->moveToProject(nullptr);
    // No palette was opened, so shownWindow() finds none.
    EXPECT_EQ(ChoicePaletteWindow::shownWindow(), nullptr);
}

} // namespace
