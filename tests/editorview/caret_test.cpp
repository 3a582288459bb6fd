// The caret and the view's geometry: the caret never stands after the final line break, has its
// width centred on its place, sentences are selected whole without their line end, geometry
// questions without a layout manager answer nothing, and the clip view never scrolls sideways.
#include "editorviewtest.h"

namespace {

TEST_F(EditorViewTest, TheCaretNeverStandsAfterTheFinalLineBreak)
{
    show(QStringLiteral("abcdefghi\n"));
    ASSERT_EQ(storage()->length(), 10);
    const struct {
        TextRange given, expected;
    } cases[] = {
        {TextRange(10, 0), TextRange(9, 0)},  // at the end: before the line break
        {TextRange(5, 5), TextRange(5, 5)},   // a selection reaching the end stays
        {TextRange(0, 0), TextRange(0, 0)},
        {TextRange(4, 0), TextRange(4, 0)},
    };
    for (const auto& k : cases) {
        view->setSelectedRange(k.given);
        EXPECT_EQ(view->selectedRange().location, k.expected.location) << k.given.location << "+" << k.given.length;
        EXPECT_EQ(view->selectedRange().length, k.expected.length);
    }
    view->doCommand(QStringLiteral("moveToEndOfDocument"));
    EXPECT_EQ(view->selectedRange().location, 9);
    view->doCommand(QStringLiteral("selectAll"));
    EXPECT_EQ(view->selectedRange().length, 10);

    // An empty text has no line break to stand before.
    show(QString());
    ASSERT_EQ(storage()->length(), 0);
    view->setSelectedRange(TextRange(0, 0));
    EXPECT_EQ(view->selectedRange().location, 0);
}

TEST_F(EditorViewTest, TheCaretIsItsWidthCentredOnItsPlace)
{
    show(QStringLiteral("one two\n"), QStringLiteral("editor { caret-width: 3; }"));
    EXPECT_EQ(view->insertionPointWidth(), 3);
    view->setSelectedRange(TextRange(4, 0));
    const QRectF line = lineRect(4);
    EXPECT_EQ(view->insertionPointRect(), view->centerScanRect(QRectF(line.x() - 1.5, line.y(), 3, line.height())));

    // Without a layout manager the proposed rectangle gives the place.
    view->replaceTextContainer(nullptr);
    EXPECT_EQ(view->rectForRange(TextRange(0, 3)), QRectF());
    EXPECT_EQ(view->cursorRect(QRectF(10, 20, 1, 15)), view->centerScanRect(QRectF(8.5, 20, 3, 15)));
    EXPECT_FALSE(view->characterRangeRectContainsPoint(TextRange(0, 3), QPointF(0, 0)));
}

TEST_F(EditorViewTest, ASentenceIsSelectedWholeWithoutItsLineEnd)
{
    show(QStringLiteral("One is first. Two is next. Three ends it.\nOther line.\n"));
    const struct {
        const char* name;
        TextRange selected;
        QString expected;
    } cases[] = {
        {"the caret in the second of three", TextRange(17, 0), QStringLiteral("Two is next. ")},
        {"a selection over two", TextRange(10, 8), QStringLiteral("One is first. Two is next. ")},
        {"the last one, without the line end", TextRange(30, 0), QStringLiteral("Three ends it.")},
    };
    for (const auto& k : cases) {
        view->setSelectedRange(k.selected);
        view->selectSentance();
        EXPECT_EQ(storage()->substring(view->selectedRange()), k.expected) << k.name;
    }
}

TEST_F(EditorViewTest, TheClipViewNeverScrollsSideways)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("line %1 with an unbreakable word: %2\n").arg(i).arg(QString(80, u'x'));
    show(text, QString(), QSize(300, 200), true);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

    view->clipView()->scrollToPoint(QPointF(30, 100));
    EXPECT_EQ(view->clipView()->boundsOrigin(), QPointF(0, 100));
    view->scrollToPoint(QPointF(50, 200));
    EXPECT_EQ(view->clipView()->boundsOrigin(), QPointF(0, 200));

    // Typewriter scrolling asks for the caret's x, far right on a long line: x stays 0.
    view->setTypewriterScrollingPercent(0.5);
    const qsizetype far = storage()->string().indexOf(QStringLiteral("line 30")) + 80;
    view->setSelectedRange(TextRange(far, 0));
    ASSERT_GT(view->scrollPointForTypewriterScrolling().x(), 0);
    view->doTypewriterSrolling();
    EXPECT_EQ(view->clipView()->boundsOrigin().x(), 0);
    EXPECT_GT(view->clipView()->boundsOrigin().y(), 200);
}

} // namespace
