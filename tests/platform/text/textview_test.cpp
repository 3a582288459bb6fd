/*
 * Drives TextView through its commands, keys, mouse, input method, drag and drop, drawing and find
 * actions. It also covers the hooks that subclasses and a TextViewDelegate can override.
 * ViewFixture builds a shown view in the test font and describes text and selection with markers:
 * "|" for the caret and "[...]" for a selection. The set and state methods convert between a
 * marked string and the view, so most cases compare a single marked string. Other tests check how
 * the view attaches to a text container, layout manager and storage, and that it does nothing
 * harmful when those are missing.
 */
#include "platform/text/completionpopup.h"
#include "platform/text/dragselecttracker.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textfinder.h"
#include "platform/text/textstorage.h"
#include "platform/text/textview.h"
#include "platform/text/textviewdelegate.h"
#include "testfont.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// A view in the test font, wide enough, shown offscreen.
struct ViewFixture {
    TextView view;
    // Zero line-fragment padding puts the caret at x positions that match glyph advances alone.
    // Processing events lets the show and resize settle before tests measure rectangles.
    explicit ViewFixture(int width = 400, int height = 300)
    {
        view.setFont(testFont());
        view.layoutManager()->setDefaultFont(testFont());
        view.setTypingAttributes({{TextAttribute::Font, testFont()}});
        view.textContainer()->setLineFragmentPadding(0);
        view.resize(width, height);
        view.show();
        view.setFocus();
        QApplication::processEvents();
    }
    void setViewportWidth(qreal width)
    {
        // The difference between the view width and the viewport width is the frame and scroll-bar
        // overhead, which is kept. For example, with a view 400 wide and a viewport 385 wide, a
        // width of 52.3 gives 15 + 53 = 68.
        view.resize(view.width() - view.viewport()->width() + int(std::ceil(width)), view.height());
        QApplication::processEvents();
    }
    // "ab|c" sets the caret, "a[bc]" a selection.
    void set(const QString& marked)
    {
        QString text = marked;
        // The marked string is expected to hold either "[" and "]" or a "|".
        const qsizetype open = text.indexOf(u'['), bar = text.indexOf(u'|');
        TextRange sel;
        if (open >= 0) {
            const qsizetype close = text.indexOf(u']');
            // For "a[bc]d", open is 1 and close is 4, so the selection is 1+2. The closing mark is
            // removed first so that open still points at the right place.
            sel = TextRange(open, close - open - 1);
            text.remove(close, 1);
            text.remove(open, 1);
        } else {
            sel = TextRange(bar, 0);
            text.remove(bar, 1);
        }
        view.setString(text);
        view.setSelectedRange(sel);
        // Clearing the vertical goal stops a goal left by an earlier case from steering the next
        // up or down move.
        view.setVerticalGoal(-1);
    }
    QString state() const
    {
        QString text = view.string();
        const TextRange sel = view.selectedRange();
        if (sel.isEmpty())
            return text.insert(sel.location, u'|');
        // The closing mark goes in first, at the end, so the start location is still valid for the
        // opening mark.
        return text.insert(sel.end(), u']').insert(sel.location, u'[');
    }
    QPointF pointAt(qsizetype index) const
    {
        const QRectF r = view.rectForRange(TextRange(index, 0));
        // Adding half a pixel to the caret's left edge puts the point inside the glyph at the
        // index rather than on the boundary before it.
        return view.viewToViewport(QPointF(r.x() + 0.5, r.center().y()));
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Move events carry no single button, while buttons reports what is held, as real mouse
        // events do.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(view.viewport(), &e);
    }
};

TEST(TextView, CaretMovesByCharacterWordAndParagraph)
{
    struct Case {
        const char16_t* before;
        const char* command;
        const char16_t* after;
    };
    const Case cases[] = {
        {u"a|\U0001F600b", "moveRight", u"a\U0001F600|b"},           // a surrogate pair stays whole
        {u"a\U0001F600|b", "moveLeft", u"a|\U0001F600b"},
        {u"e\u0301|x", "moveLeft", u"|e\u0301x"},                    // so does a combining mark
        {u"|e\u0301x", "moveRight", u"e\u0301|x"},
        {u"ab\r\n|cd", "moveLeft", u"ab|\r\ncd"},                    // \r\n is one step
        {u"a[bc]d", "moveLeft", u"a|bcd"},                           // a selection collapses
        {u"a[bc]d", "moveRight", u"abc|d"},
        {u"ab|c", "moveRightAndModifySelection", u"ab[c]"},
        {u"one tw|o three", "moveWordRight", u"one two| three"},
        {u"one tw|o three", "moveWordLeft", u"one |two three"},
        {u"one two |three", "moveWordLeftAndModifySelection", u"one [two ]three"},
        {u"ab\ncd|ef\ngh", "moveToBeginningOfParagraph", u"ab\n|cdef\ngh"},
        {u"ab\ncd|ef\ngh", "moveToEndOfParagraph", u"ab\ncdef|\ngh"},
        {u"ab\ncd|ef\ngh", "moveToEndOfDocument", u"ab\ncdef\ngh|"},
        {u"ab\ncd|ef\ngh", "moveToBeginningOfDocumentAndModifySelection", u"[ab\ncd]ef\ngh"},
        {u"a\U0001F600|b", "deleteBackward", u"a|b"},
        {u"a|\U0001F600b", "deleteForward", u"a|b"},
        {u"one two|", "deleteWordBackward", u"one |"},
        {u"ab\n|cd", "deleteBackward", u"ab|cd"},
        {u"one| two", "selectAll", u"[one two]"},
        {u"ab\n|", "moveToEndOfParagraph", u"ab\n|"},                 // the empty line after the text
        {u"ab\n|", "selectWord", u"ab\n|"},
        {u"\n|", "selectWord", u"\n|"},
    };
    ViewFixture f;
    // One fixture serves every case; set replaces the text and selection and clears the goal each
    // time.
    for (const Case& c : cases) {
        f.set(QString::fromUtf16(c.before).replace(u'|', u'|'));
        f.view.doCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(f.state(), QString::fromUtf16(c.after)) << c.command << " on " << QString::fromUtf16(c.before).toStdString();
    }
}

TEST(TextView, VerticalMovesKeepTheirHorizontalGoalAndLineMovesStayOnTheLine)
{
    ViewFixture f;
    // The caret's horizontal goal starts at column 5.
    f.set(QStringLiteral("abcde|f\nab\nabcdefgh"));
    f.view.doCommand(QStringLiteral("moveDown"));
    // The second line has only two characters, so the caret stops at its end while the goal stays
    // at 5.
    EXPECT_EQ(f.state(), QStringLiteral("abcdef\nab|\nabcdefgh")); // the short line: its end
    f.view.doCommand(QStringLiteral("moveDown"));
    EXPECT_EQ(f.state(), QStringLiteral("abcdef\nab\nabcde|fgh")); // the goal is kept
    f.view.doCommand(QStringLiteral("moveUp"));
    f.view.doCommand(QStringLiteral("moveUp"));
    EXPECT_EQ(f.state(), QStringLiteral("abcde|f\nab\nabcdefgh"));
    f.view.doCommand(QStringLiteral("moveUp")); // on the first line: to the start
    EXPECT_EQ(f.state(), QStringLiteral("|abcdef\nab\nabcdefgh"));
    // A horizontal move forgets the goal, and so does an edit.
    f.set(QStringLiteral("abcde|f\nab\nabcdefgh"));
    f.view.doCommand(QStringLiteral("moveDown"));
    // Moving left sets the goal to the new column 1 in "ab", so the next move down lands at column
    // 1.
    f.view.doCommand(QStringLiteral("moveLeft"));
    f.view.doCommand(QStringLiteral("moveDown"));
    EXPECT_EQ(f.state(), QStringLiteral("abcdef\nab\na|bcdefgh"));
    f.set(QStringLiteral("abcde|f\nabcdef\nabcdefgh"));
    f.view.doCommand(QStringLiteral("moveDown"));
    // The two deletions leave the caret at column 3 in "abcf"; that column, not the old goal of 5,
    // is used by the next move down.
    f.view.doCommand(QStringLiteral("deleteBackward"));
    f.view.doCommand(QStringLiteral("deleteBackward"));
    f.view.doCommand(QStringLiteral("moveDown"));
    EXPECT_EQ(f.state(), QStringLiteral("abcdef\nabcf\nabc|defgh"));

    // Line moves follow wrapped lines, not paragraphs.
    const QFontMetricsF fm(testFont());
    ViewFixture narrow;
    // Sizing the viewport to "aaa bbb c" lets "aaa bbb " fit on the first line but pushes "ccc" to
    // the second, so the text wraps after "bbb ".
    narrow.setViewportWidth(fm.horizontalAdvance(QStringLiteral("aaa bbb c")));
    narrow.set(QStringLiteral("aaa bbb ccc| ddd"));
    narrow.view.doCommand(QStringLiteral("moveToBeginningOfLine"));
    EXPECT_EQ(narrow.state(), QStringLiteral("aaa bbb |ccc ddd"));
    narrow.view.doCommand(QStringLiteral("moveToEndOfLine"));
    EXPECT_EQ(narrow.state(), QStringLiteral("aaa bbb ccc ddd|"));
    // The end of a wrapped line is before the space it broke at: the caret stays on that line.
    narrow.set(QStringLiteral("a|aa bbb ccc ddd"));
    narrow.view.doCommand(QStringLiteral("moveToEndOfLine"));
    // The first line ends at 7, before the space it broke at, not at 8, which is where the second
    // line begins.
    EXPECT_EQ(narrow.state(), QStringLiteral("aaa bbb| ccc ddd"));
    // The caret's top matching the first line's top shows that it stayed on the first line.
    EXPECT_EQ(narrow.view.insertionPointRect().top(), narrow.view.rectForRange(TextRange(0, 0)).top());
}

class RecordingView : public TextView {
public:
    QStringList calls;
    bool refuse = false;
    // Tab and backtab are recorded instead of inserted, so the test can see that the keys reached
    // these actions.
    void insertTab() override { calls << "tab"; }
    void insertBacktab() override { calls << "backtab"; }
    bool shouldChangeTextInRange(TextRange r, const QString& s) override
    {
        calls << QStringLiteral("should %1+%2 %3").arg(r.location).arg(r.length).arg(s);
        // When refuse is set the edit is rejected before replaceCharactersInRange is reached.
        return !refuse;
    }
    void replaceCharactersInRange(TextRange r, const QString& s) override
    {
        calls << QStringLiteral("replace %1+%2 %3").arg(r.location).arg(r.length).arg(s);
        TextView::replaceCharactersInRange(r, s);
    }
    void didChangeText() override
    {
        calls << "did";
        TextView::didChangeText();
    }
    QStringList completionsForPartialWordRange(TextRange, int* index) override
    {
        *index = 1;
        return {QStringLiteral("heap"), QStringLiteral("hello")};
    }
};

TEST(TextView, KeysReachNamedActionsTabIncludedAndEditsPassTheHooks)
{
    RecordingView view;
    view.resize(300, 200);
    view.show();
    view.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view.calls, (QStringList{"tab", "backtab"}));
    // Focus stays on the view, so Tab and Backtab were not used to move focus.
    EXPECT_TRUE(view.hasFocus());

    view.calls.clear();
    QTest::keyClicks(&view, QStringLiteral("x"));
    // A typed character passes shouldChangeTextInRange, then replaceCharactersInRange, then
    // didChangeText, in that order.
    EXPECT_EQ(view.calls, (QStringList{"should 0+0 x", "replace 0+0 x", "did"}));
    view.refuse = true;
    QTest::keyClick(&view, Qt::Key_Backspace);
    // The refused backspace leaves the text unchanged.
    EXPECT_EQ(view.string(), QStringLiteral("x"));
    view.refuse = false;

    // Undo goes back through the same replace hook; an owner can take undo over entirely.
    view.calls.clear();
    view.doCommand(QStringLiteral("undo"));
    EXPECT_EQ(view.string(), QString());
    // The undo of the typed "x" replaces 0+1 with an empty string through the overridable replace
    // method.
    EXPECT_TRUE(view.calls.contains(QStringLiteral("replace 0+1 ")));
    struct NoUndo : TextViewDelegate {
        // With this delegate the view gets no undo stack, and only insertNewline is handled by the
        // delegate. The test expects undo to leave "ab" in place and Return to insert nothing.
        QUndoStack* textViewUndoStack(TextView*, QUndoStack*) override { return nullptr; }
        bool textViewDoCommand(TextView*, const QString& c) override { return c == QStringLiteral("insertNewline"); }
    } owner;
    view.setDelegate(&owner);
    QTest::keyClicks(&view, QStringLiteral("ab"));
    QTest::keyClick(&view, Qt::Key_Return); // taken by the delegate: nothing inserted
    view.doCommand(QStringLiteral("undo"));
    EXPECT_EQ(view.string(), QStringLiteral("ab"));
    view.setDelegate(nullptr);

    // Two views on one undo stack: typing in one never merges into the other's step.
    struct SharedUndo : TextViewDelegate {
        QUndoStack stack;
        QUndoStack* textViewUndoStack(TextView*, QUndoStack*) override { return &stack; }
    } shared;
    TextView other;
    view.setDelegate(&shared);
    other.setDelegate(&shared);
    view.setString(QString());
    other.setString(QStringLiteral("x"));
    other.setSelectedRange(TextRange(1, 0));
    view.insertText(QStringLiteral("a"));  // at 0
    // The second insertion begins exactly where the first one ended, but in another view, so one
    // undo must revert only the "b" and leave the "a".
    other.insertText(QStringLiteral("b")); // at 1, right after the first insertion's end
    shared.stack.undo();
    EXPECT_EQ(other.string(), QStringLiteral("x"));
    EXPECT_EQ(view.string(), QStringLiteral("a"));
    view.setDelegate(nullptr);
    other.setDelegate(nullptr);

    // Completion: the overridable choices, the chosen one replacing the partial word.
    view.setString(QStringLiteral("he"));
    view.setSelectedRange(TextRange(2, 0));
    // The override above offers two choices and preselects the second, so Return in the popup puts
    // "hello" in place of "he".
    view.complete();
    ASSERT_NE(view.completionPopup(), nullptr);
    EXPECT_TRUE(view.completionPopup()->isVisible());
    EXPECT_EQ(view.completionPopup()->currentItem()->text(), QStringLiteral("hello"));
    QTest::keyClick(view.completionPopup(), Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("hello"));

    // A key whose text is a surrogate pair types it, as does a format character (ZWJ).
    for (const char16_t* typed : {u"\U0001F600", u"\u200D"}) {
        // Each key event has no key code, only text: a surrogate pair and a zero-width joiner.
        // Both must be inserted as typed.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(typed));
        QApplication::sendEvent(&view, &key);
    }
    EXPECT_EQ(view.string(), QString::fromUtf16(u"hello\U0001F600\u200D"));
}

// Alt and a letter is the window's (a menu's mnemonic, an action's shortcut) before it is text,
// as in Qt's own text views; a plain or shifted key is the view's.
TEST(TextView, AltAndALetterReachTheWindowsShortcutsBeforeTheText)
{
    QWidget window;
    auto* view = new TextView(&window);
    view->resize(300, 200);
    int triggered = 0;
    auto* action = new QAction(&window);
    // With Alt+V bound on the window, the keystroke should trigger the action and type nothing.
    action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    window.addAction(action);
    window.show();
    view->setFocus();
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(view->string(), QString());

    // A plain key bound elsewhere as a shortcut still types here.
    action->setShortcut(QKeySequence(Qt::Key_V));
    QTest::keyClick(view, Qt::Key_V);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(view->string(), QStringLiteral("v"));
}

TEST(TextView, MouseSelectsByCharacterWordAndParagraph)
{
    ViewFixture f;
    // Indexes in "one two three\nsecond line\n": "two" is 4..7, the first line with its newline is
    // 0..14, and 16 falls inside "second".
    f.set(QStringLiteral("|one two three\nsecond line\n"));
    f.mouse(QEvent::MouseButtonPress, f.pointAt(4), Qt::LeftButton);
    f.mouse(QEvent::MouseMove, f.pointAt(9), Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, f.pointAt(9), Qt::NoButton);
    // Dragging from 4 to 9 selects 4+5.
    EXPECT_EQ(f.view.selectedRange(), TextRange(4, 5));
    // Shift-click extends from the anchor.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    f.mouse(QEvent::MouseButtonPress, f.pointAt(16), Qt::LeftButton, Qt::ShiftModifier);
    f.mouse(QEvent::MouseButtonRelease, f.pointAt(16), Qt::NoButton, Qt::ShiftModifier);
    // Shift-click at 16 extends from the anchor at 4, giving 4+12.
    EXPECT_EQ(f.view.selectedRange(), TextRange(4, 12));

    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPointF inTwo = f.pointAt(5);
    f.mouse(QEvent::MouseButtonPress, inTwo, Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, inTwo, Qt::NoButton);
    f.mouse(QEvent::MouseButtonDblClick, inTwo, Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, inTwo, Qt::NoButton);
    // The double click selects the word "two" (4+3); the third press at the same spot then selects
    // the whole paragraph, newline included, as 0+14.
    EXPECT_EQ(f.view.selectedRange(), TextRange(4, 3));
    f.mouse(QEvent::MouseButtonPress, inTwo, Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, inTwo, Qt::NoButton);
    EXPECT_EQ(f.view.selectedRange(), TextRange(0, 14));
}

TEST(DragSelectTracker, CountsQuickNearPressesAndExtendsFromWhatThePressSelected)
{
    DragSelectTracker tracker([] { });
    EXPECT_EQ(tracker.countClick(QPointF(10, 10)), 1);
    // A press two pixels away soon after the last counts on, up to three.
    EXPECT_EQ(tracker.countClick(QPointF(12, 11)), 2);
    EXPECT_EQ(tracker.countClick(QPointF(12, 11)), 3);
    EXPECT_EQ(tracker.countClick(QPointF(12, 11)), 1); // a fourth press starts again
    EXPECT_EQ(tracker.countClick(QPointF(40, 11)), 1); // too far from the last
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(tracker.countClick(QPointF(40, 11)), 1); // too late

    // From a double-clicked word [4, 7): a later word joins it, an earlier one turns the anchor.
    tracker.beginSelecting(TextRange(4, 3));
    // Extending from the word [4, 7) to [8, 13) gives the union [4, 13), with the anchor at the
    // word's start.
    const DragSelectTracker::Extent after = tracker.extendTo(TextRange(8, 5));
    EXPECT_EQ(after.range, TextRange(4, 9));
    EXPECT_EQ(after.anchor, 4);
    // Extending to [0, 3), before the word, gives [0, 7) and moves the anchor to the word's end,
    // 7.
    const DragSelectTracker::Extent before = tracker.extendTo(TextRange(0, 3));
    EXPECT_EQ(before.range, TextRange(0, 7));
    EXPECT_EQ(before.anchor, 7);

    const QRect area(0, 0, 100, 100);
    EXPECT_EQ(DragSelectTracker::autoscrollDistance(QPointF(50, 50), area), 0);
    EXPECT_EQ(DragSelectTracker::autoscrollDistance(QPointF(50, -10), area), -10);
    // A point 400 below a 100-high area is expected to give 40, not 400, so the test expects the
    // scroll distance to be capped; a point above the area gives a negative distance.
    EXPECT_EQ(DragSelectTracker::autoscrollDistance(QPointF(50, 500), area), 40);
}

TEST(TextView, DragSelectAutoscrollsAndWrappingNeverScrollsSideways)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1 with some words that wrap around the narrow view\n").arg(i);
    ViewFixture f(200, 120);
    f.set(QStringLiteral("|") + text);
    // Wrapping to the viewport width leaves the horizontal scroll bar with nothing to scroll.
    EXPECT_EQ(f.view.horizontalScrollBar()->maximum(), 0);
    f.mouse(QEvent::MouseButtonPress, f.pointAt(0), Qt::LeftButton);
    f.mouse(QEvent::MouseMove, QPointF(50, 400), Qt::LeftButton); // below the viewport
    // Holding the drag below the viewport for 300 ms gives the view time to scroll while the
    // button is still down.
    QTest::qWait(300);
    EXPECT_GT(f.view.verticalScrollBar()->value(), 0);
    f.mouse(QEvent::MouseButtonRelease, QPointF(50, 400), Qt::NoButton);
    EXPECT_GT(f.view.selectedRange().length, 0);
}

TEST(TextView, InputMethodPreeditIsMarkedAndCommitInserts)
{
    ViewFixture f;
    f.set(QStringLiteral("ab|"));
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QApplication::sendEvent(&f.view, &preedit);
    EXPECT_TRUE(f.view.hasMarkedText());
    // The preedit "ka" is shown at 2+2 as marked text but is not put into the storage.
    EXPECT_EQ(f.view.markedRange(), TextRange(2, 2));
    EXPECT_EQ(f.view.string(), QStringLiteral("ab")); // not stored until committed
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u304B"));
    QApplication::sendEvent(&f.view, &commit);
    EXPECT_FALSE(f.view.hasMarkedText());
    EXPECT_EQ(f.state(), QStringLiteral("ab\u304B|"));
    EXPECT_EQ(f.view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab\u304B"));
    // The cursor position reported to the input method is just after the committed character, 3.
    EXPECT_EQ(f.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    // Selecting backwards: the cursor is the moving end, the anchor where it started.
    f.view.doCommand(QStringLiteral("moveLeftAndModifySelection"));
    f.view.doCommand(QStringLiteral("moveLeftAndModifySelection"));
    EXPECT_EQ(f.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
    EXPECT_EQ(f.view.inputMethodQuery(Qt::ImAnchorPosition).toInt(), 3);

    // A commit that replaces text around the caret (reconversion) replaces just that.
    f.set(QStringLiteral("kana|"));
    QInputMethodEvent reconvert;
    // The commit replaces the 4 characters before the caret ("kana") with the new text, instead of
    // inserting it.
    reconvert.setCommitString(QStringLiteral("\u304B\u306A"), -4, 4);
    QApplication::sendEvent(&f.view, &reconvert);
    EXPECT_EQ(f.state(), QStringLiteral("\u304B\u306A|"));
}

TEST(TextView, AnExtendedSelectionTurnsAroundItsAnchor)
{
    struct Case {
        const char* start;
        std::vector<const char*> commands;
        const char* after;
    };
    // Each case keeps the anchor where the first extending move started. In the first case, two
    // moves left from 3 select [1, 3), and three moves right pass the anchor, leaving [3, 4).
    const Case cases[] = {
        {"abc|def", {"moveLeftAndModifySelection", "moveLeftAndModifySelection", "moveRightAndModifySelection",
                     "moveRightAndModifySelection", "moveRightAndModifySelection"}, "abc[d]ef"},
        {"one two| three", {"moveWordLeftAndModifySelection", "moveWordLeftAndModifySelection",
                            "moveWordRightAndModifySelection"}, "one[ two] three"},
        {"ab\ncd|ef\ngh", {"moveUpAndModifySelection", "moveDownAndModifySelection", "moveDownAndModifySelection"},
         "ab\ncd[ef\ngh]"},
        // Without extending, a move leaves from the selection's end on its side.
        {"ab\ncd|ef\ngh", {"moveUpAndModifySelection", "moveDown"}, "ab\ncdef\ngh|"},
    };
    // One fixture serves all the cases; set restores the text and caret before each.
    ViewFixture f;
    for (const Case& c : cases) {
        f.set(QString::fromLatin1(c.start));
        for (const char* command : c.commands)
            f.view.doCommand(QString::fromLatin1(command));
        EXPECT_EQ(f.state(), QString::fromLatin1(c.after)) << c.start;
    }
}

// Overrides as the editor view does: presses left of x = 30 are its own (an item's handle
// there), every redisplay is widened to the view's width, and the end of a drop is heard.
class SubclassedView : public TextView {
public:
    // Which of the three mouse hooks ran, and whether a press was kept ("own down") or passed to
    // the base.
    QStringList mouse;
    QList<QRectF> redisplays;
    int dropsEnded = 0;
    void mouseDownInText(QPointF point, QMouseEvent* event) override
    {
        // Presses left of x = 30 land in the container inset set in the test, so no text is there
        // and the base never sees them.
        mouse << (point.x() < 30 ? "own down" : "down");
        if (point.x() >= 30)
            TextView::mouseDownInText(point, event);
    }
    void mouseDraggedInText(QPointF point, QMouseEvent* event) override
    {
        mouse << "drag";
        TextView::mouseDraggedInText(point, event);
    }
    void mouseUpInText(QPointF point, QMouseEvent* event) override
    {
        mouse << "up";
        TextView::mouseUpInText(point, event);
    }
    void setNeedsDisplayInRect(const QRectF& rect) override
    {
        redisplays << rect;
        // The recorded rectangle is the one the view asked for; the base gets a copy widened to
        // the full view width at the same height.
        TextView::setNeedsDisplayInRect(QRectF(0, rect.y(), width(), rect.height()));
    }
    void dragEnded() override
    {
        ++dropsEnded;
        TextView::dragEnded();
    }
};

TEST(TextView, ASubclassTakesTheMouseTheRedisplayAndTheDropsEnd)
{
    SubclassedView view;
    view.layoutManager()->setDefaultFont(testFont());
    view.setTypingAttributes({{TextAttribute::Font, testFont()}});
    // The 30-pixel horizontal inset makes the text start where the subclass's own press area ends.
    view.setTextContainerInset(QSizeF(30, 0));
    view.resize(400, 200);
    view.show();
    view.setFocus();
    QApplication::processEvents();
    view.setString(QStringLiteral("one two three\n"));
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    };
    // The point at an index is the centre of the caret rectangle there, mapped into viewport
    // coordinates.
    const auto at = [&](qsizetype i) { return view.viewToViewport(view.rectForRange(TextRange(i, 0)).center()); };

    // A press the subclass keeps: the drag and release still reach it, and nothing is selected.
    send(QEvent::MouseButtonPress, QPointF(10, at(0).y()), Qt::LeftButton);
    send(QEvent::MouseMove, at(7), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(7), Qt::NoButton);
    EXPECT_EQ(view.mouse, (QStringList{"own down", "drag", "up"}));
    // Even though the drag and release reached the hooks, a press kept by the subclass leaves the
    // selection at 0.
    EXPECT_EQ(view.selectedRange(), TextRange(0, 0));
    // One it passes on selects as the base does.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    send(QEvent::MouseButtonPress, at(4), Qt::LeftButton);
    send(QEvent::MouseMove, at(7), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(7), Qt::NoButton);
    EXPECT_EQ(view.selectedRange(), TextRange(4, 3));

    // The caret's redisplay passes the hook.
    view.redisplays.clear();
    view.setSelectedRange(TextRange(2, 0));
    const QRectF caret = view.insertionPointRect();
    // At least one recorded rectangle must contain the caret's rectangle, which shows the caret's
    // redisplay went through the hook.
    EXPECT_TRUE(std::any_of(view.redisplays.begin(), view.redisplays.end(),
                            [&](const QRectF& r) { return r.contains(caret); }));

    QMimeData data;
    data.setText(QStringLiteral("X"));
    // An enter event comes before the drop, as in a real drag.
    QDragEnterEvent enter(at(0).toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDropEvent drop(at(0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    // The copy drop at index 0 inserts "X" there and calls the drag-end hook once.
    EXPECT_EQ(view.string(), QStringLiteral("Xone two three\n"));
    EXPECT_EQ(view.dropsEnded, 1);
}

class HoverView : public TextView {
public:
    QStringList events;
    void mouseEnteredText(QPointF) override { events << "enter"; }
    void mouseMovedOverText(QPointF) override { events << "move"; }
    void mouseExitedText() override { events << "exit"; }
};

TEST(TextView, HoverCursorsPerRangeAndDrops)
{
    HoverView view;
    view.layoutManager()->setDefaultFont(testFont());
    view.setTypingAttributes({{TextAttribute::Font, testFont()}});
    view.resize(400, 200);
    view.show();
    view.setString(QStringLiteral("plain link plain\n"));
    // The range 6+4 is "link"; a pointing-hand cursor is set as an attribute there.
    view.textStorage()->addAttribute(TextAttribute::Cursor, QCursor(Qt::PointingHandCursor), TextRange(6, 4));
    const auto center = [&](qsizetype i) {
        const QRectF a = view.rectForRange(TextRange(i, 0));
        // The midpoint between the caret positions at i and i + 1 is the middle of character i.
        const QRectF b = view.rectForRange(TextRange(i + 1, 0));
        return QPointF((a.x() + b.x()) / 2, a.center().y());
    };
    EXPECT_EQ(view.cursorForPoint(center(7)).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(view.cursorForPoint(center(2)).shape(), Qt::IBeamCursor);
    // A point below the last line gets the I-beam cursor even though its x lies over "link".
    EXPECT_EQ(view.cursorForPoint(QPointF(center(7).x(), 150)).shape(), Qt::IBeamCursor); // below the text

    QMouseEvent move(QEvent::MouseMove, view.viewToViewport(center(7)), view.viewport()->mapToGlobal(QPoint()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    // A move over the text reports entering and then moving; the leave event reports exiting.
    EXPECT_EQ(view.events, (QStringList{"enter", "move", "exit"}));

    // A drop of text inserts it where it lands; a move inside the view takes the selection along.
    QMimeData data;
    data.setText(QStringLiteral("X"));
    EXPECT_EQ(view.dragOperationForDrop(&data, center(0), Qt::CopyAction, nullptr), Qt::CopyAction);
    // The copy drop at index 5 inserts "X" after "plain".
    EXPECT_TRUE(view.performDrop(&data, view.rectForRange(TextRange(5, 0)).center(), Qt::CopyAction, nullptr));
    EXPECT_EQ(view.string(), QStringLiteral("plainX link plain\n"));
    view.setSelectedRange(TextRange(0, 5));
    QMimeData moved;
    moved.setText(QStringLiteral("plain"));
    // The source is the view itself and the action is a move, so the selected "plain" (0+5) is
    // removed and inserted at 17, before the final newline.
    EXPECT_TRUE(view.performDrop(&moved, view.rectForRange(TextRange(17, 0)).center(), Qt::MoveAction, &view));
    EXPECT_EQ(view.string(), QStringLiteral("X link plainplain\n"));
    // One undo brings back both the removal and the insertion of the move.
    view.doCommand(QStringLiteral("undo")); // the move is one step
    EXPECT_EQ(view.string(), QStringLiteral("plainX link plain\n"));
}

TEST(TextView, AMillionLinesShowTheirFirstAndLastScreensLazily)
{
    QString text;
    text.reserve(12000000);
    for (int i = 0; i < 1000000; ++i)
        text += QStringLiteral("Line ") + QString::number(i) + QLatin1Char('\n');
    ViewFixture f(600, 400);
    f.view.setString(text);
    // The number of lines that fit in the 400-pixel view, rounded up by one; the layout counts
    // below are measured against it.
    const int lines = int(400 / QFontMetricsF(testFont()).lineSpacing()) + 1;
    LayoutManager* lm = f.view.layoutManager();
    lm->resetParagraphLayoutCount();
    f.view.grab();
    // Drawing the first screen must lay out no more than about one screen of paragraphs.
    EXPECT_LE(lm->paragraphLayoutCount(), lines + 2);
    lm->resetParagraphLayoutCount();
    f.view.doCommand(QStringLiteral("moveToEndOfDocument"));
    const QImage last = f.view.grab().toImage();
    // Jumping to the end and drawing must lay out at most three screens, must leave the view
    // scrolled to the bottom, and must keep fewer than 300 paragraph entries.
    EXPECT_LE(lm->paragraphLayoutCount(), 3 * lines);
    EXPECT_EQ(f.view.verticalScrollBar()->value(), f.view.verticalScrollBar()->maximum());
    EXPECT_LT(lm->paragraphEntryCount(), 300);
    // The caret is on screen.
    const QRectF visible = f.view.documentVisibleRect();
    const QRectF caret = f.view.insertionPointRect();
    EXPECT_GE(caret.top(), visible.top());
    EXPECT_LE(caret.bottom(), visible.bottom());
}

TEST(TextView, ItsLayoutManagerDrawsWithTheViewsColoursSelectionAndTypingAttributes)
{
    // Counts only the pixels that exactly match the colour, so anti-aliased edges are not counted.
    const auto count = [](const QImage& image, QColor color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == color;
        return n;
    };
    ViewFixture f;
    f.view.setTextColor(Qt::red);
    f.view.setSelectedTextAttributes({{TextAttribute::BackgroundColor, QColor(Qt::yellow)}});
    f.view.setString(QStringLiteral("Hello there"));
    QImage image = f.view.viewport()->grab().toImage();
    EXPECT_GT(count(image, Qt::red), 20);
    // Before a selection exists there is no yellow; selecting "there" (6+5) then paints its
    // background.
    EXPECT_EQ(count(image, Qt::yellow), 0);
    f.view.setSelectedRange(TextRange(6, 5));
    image = f.view.viewport()->grab().toImage();
    EXPECT_GT(count(image, Qt::yellow), 100);

    // The line of an empty text takes the view's typing attributes.
    const qreal small = f.view.insertionPointRect().height();
    f.view.setTypingAttributes({{TextAttribute::Font, testFont(40)}});
    f.view.setString(QString());
    // With empty text, the caret's height comes from the typing attributes, so the size-40 font
    // must make it more than 1.5 times as tall.
    EXPECT_GT(f.view.insertionPointRect().height(), 1.5 * small);
}

TEST(TextView, TheContainerStartsAtTheViewportsCornerAndSpansItsWidth)
{
    TextView view;
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.textContainerInset(), QSizeF(0, 0));
    EXPECT_EQ(view.textContainerOrigin(), QPointF(0, 0));
    // By default the container spans the viewport's width and starts at its corner with no inset.
    EXPECT_EQ(view.textContainer()->size().width(), view.viewport()->width());
}

TEST(TextView, FollowsItsContainerIntoALayoutManagerAndLetsGoWhenItIsDestroyed)
{
    TextView view;
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    TextStorage storage;
    LayoutManager lm;
    {
        // Shown first, then given a layout manager: edits must still reach the view.
        TextContainer container;
        container.setWidthTracksTextView(true);
        // The view is already shown before it gets the container; the container joins the layout
        // manager and storage only afterwards.
        view.replaceTextContainer(&container);
        lm.addTextContainer(&container);
        lm.setTextStorage(&storage);
        storage.replaceCharacters(TextRange(0, 0), QString(QStringLiteral("line\n")).repeated(200));
        QApplication::processEvents();
        // A positive scroll maximum shows that the 200 inserted lines reached the view's layout.
        EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    }
    // Once the container is destroyed at the end of its scope, the view has no container or layout
    // manager left.
    EXPECT_EQ(view.textContainer(), nullptr);
    EXPECT_EQ(view.layoutManager(), nullptr);
}

TEST(TextView, AnotherStorageIsDrawnAtOnce)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            // Returning false lets every paint event go through; the filter only counts them.
            return false;
        }
    } counter;
    ViewFixture f;
    f.view.setString(QStringLiteral("old"));
    QApplication::processEvents();
    f.view.viewport()->installEventFilter(&counter);
    TextStorage other(QStringLiteral("new"));
    // Handing the layout manager another storage must make the view repaint without any further
    // edit.
    f.view.layoutManager()->setTextStorage(&other);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    f.view.viewport()->removeEventFilter(&counter);
}

TEST(TextView, CommandsAndClicksWithoutATextSystemDoNothing)
{
    TextView view;
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    TextContainer bare;                // no layout manager
    LayoutManager withoutStorage;
    TextContainer unstored;            // a layout manager without a storage
    withoutStorage.addTextContainer(&unstored);
    // The first container belongs to no layout manager; the second belongs to one that has no
    // storage.
    for (TextContainer* container : {&bare, &unstored}) {
        view.replaceTextContainer(container);
        for (const QString& command : TextView::commandNames())
            if (command != QStringLiteral("paste") && command != QStringLiteral("complete"))
                view.doCommand(command);
        view.insertText(QStringLiteral("x"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        view.grab();
        EXPECT_EQ(view.selectedRange(), TextRange(0, 0));
    }
    view.replaceTextContainer(nullptr);
}

} // namespace

TEST(TextView, CompletionRangeWidensOverALeadCharacterAndNeverCompletesInsideAWord)
{
    struct Case {
        const char* text; // "|" marks the caret
        const char* lead;
        // A null partial means that no completion range is found; an empty string means the range
        // is found but empty.
        const char* partial; // nullptr: nothing to complete
    };
    const Case cases[] = {
        {"buy @to|\n", "@", "@to"},
        {"buy\n@to|\n", "@", "@to"},
        {"@to|\n", "@", "@to"},
        {"buy @|\n", "@", "@"},
        {"mail@to|\n", "@", "to"},
        {"buy @to|\n", "", "to"},
        {"buy @to|day\n", "@", ""},
        {"buy to|9\n", "@", ""},
        {"buy |\n", "@", nullptr},
    };
    for (const Case& c : cases) {
        ViewFixture f;
        f.view.setWordRangeLeadExtensionCharacters(QString::fromLatin1(c.lead));
        // A fresh fixture per case keeps each case's lead characters apart from the others.
        f.set(QString::fromLatin1(c.text));
        const TextRange range = f.view.rangeForUserCompletion();
        if (!c.partial) {
            // The case "buy |" has no word before the caret, so the range is reported as not
            // found.
            EXPECT_TRUE(range.isNotFound()) << c.text;
            continue;
        }
        ASSERT_FALSE(range.isNotFound()) << c.text;
        // With "@" as a lead character, the range widens over a leading "@". In "mail@to", it
        // stays on "to" after a word character. A caret followed by letters or digits gives an
        // empty range.
        EXPECT_EQ(f.view.textStorage()->substring(range), QString::fromLatin1(c.partial)) << c.text;
    }
}

TEST(TextView, SelectWordNeverShrinksASelection)
{
    ViewFixture f;
    f.set(QStringLiteral("|one two\nthree\n"));
    f.view.setSelectedRange(TextRange(0, 14));
    ASSERT_EQ(f.view.selectedRange(), TextRange(0, 14));
    // The selection 0+14 already covers whole words, so selecting words must leave it as it is.
    f.view.selectWord();
    EXPECT_EQ(f.view.selectedRange(), TextRange(0, 14));
    f.view.setSelectedRange(TextRange(5, 5));
    f.view.selectWord();
    // In "one two\nthree\n", the range 5+5 starts inside "two" and ends inside "three", so it
    // widens to 4..13, which is 4+9.
    EXPECT_EQ(f.view.selectedRange(), TextRange(4, 9));
}

namespace {

TEST(TextView, FindSelectsMatchesBothWaysAroundTheEndAndTakesTheSelection)
{
    ViewFixture f;
    f.set(QStringLiteral("a [Cat] and a cat and a CAT"));
    QAction use;
    use.setData(TextFinder::SetSearchString);
    // The action's data selects what to do; SetSearchString takes the selected "Cat" as the search
    // text. The text is read back through the class, so it is shared by all finders.
    f.view.performFindPanelAction(&use);
    EXPECT_EQ(TextFinder::searchString(), QStringLiteral("Cat"));
    const struct { TextFinder::Action action; const char* after; } steps[] = {
        {TextFinder::NextMatch, "a Cat and a [cat] and a CAT"},
        {TextFinder::NextMatch, "a Cat and a cat and a [CAT]"},
        {TextFinder::NextMatch, "a [Cat] and a cat and a CAT"}, // around the end
        {TextFinder::PreviousMatch, "a Cat and a cat and a [CAT]"},
    };
    for (const auto& step : steps) {
        QAction action;
        action.setData(step.action);
        f.view.performFindPanelAction(&action);
        EXPECT_EQ(f.state(), QString::fromUtf8(step.after));
    }
    // No match leaves the selection.
    TextFinder::setSearchString(QStringLiteral("dog"));
    // A search that finds nothing returns false and keeps the current selection.
    EXPECT_FALSE(f.view.textFinder()->findMatch(false));
    EXPECT_EQ(f.state(), QStringLiteral("a Cat and a cat and a [CAT]"));
    // Without an action the find bar opens with the text looked for.
    f.view.performFindPanelAction(nullptr);
    ASSERT_TRUE(f.view.textFinder()->findBar());
    EXPECT_TRUE(f.view.textFinder()->findBar()->isVisible());
}

} // namespace
