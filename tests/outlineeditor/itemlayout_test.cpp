// Where the outline's lines go: each item's lines indented by its level, task lines hanging
// after their bullet, line fragments trimmed to their glyphs plus the room of the line-end
// mark, a width cap and floor, baselines centred on the x-height, and the empty last line in
// the editor's base style.
#include "looktest.h"

#include "outlineeditor/outlineeditortypesetter.h"
#include "platform/text/charformats.h"
#include "platform/text/drawing.h"

#include <QFontMetricsF>

namespace {

// A fixed indent step and natural line heights, in the test font.
const QString PlainSheet = QStringLiteral("@font-size: 16; editor { item-indent: 20; line-height-multiple: 1; }");

TEST_F(LookTest, EveryLineOfAnItemStartsAtItsLevelsIndent)
{
    // The tabs put the four items at levels 1 to 4, so with a step of 20 their fragments start at
    // 20, 40, 60 and 80. The caret adds the padding, half a step: level 3 gives a fragment at 60
    // and a caret at 70.
    useSheet(PlainSheet);
    open(QStringLiteral("one\n\ttwo\n\t\tthree\n\t\t\tfour\n"));
    layOut();
    const QList<TextRange> items = paragraphs();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(container()->lineFragmentPadding(), 10) << "half a step";
    for (int level = 1; level <= 4; ++level) {
        const TextRange p = items.at(level - 1);
        EXPECT_EQ(lm()->lineFragmentRectForGlyphAtIndex(p.location).x(), level * 20) << "level " << level;
        EXPECT_EQ(caretX(p.location), level * 20 + 10) << "level " << level;
    }

    // Another step takes effect at once, padding included.
    container()->setItemIndentPerLevel(30);
    // A step of 30 makes the padding 15, so the third item, at level 3, puts its caret at 3 * 30 +
    // 15 = 105 without another layout call.
    EXPECT_EQ(container()->lineFragmentPadding(), 15);
    EXPECT_EQ(caretX(items.at(2).location), 3 * 30 + 15);
}

TEST_F(FakeLookTest, ALevelZeroItemIsNotIndentedAndALineWithoutItemIsIndentedOneStep)
{
    useSheet(PlainSheet);
    openFake(QStringLiteral("zero\nno record\ntwo\n"));
    // Records give each line its position as its level; the second line gets none.
    eval(QStringLiteral("FakeOutlineEditor.recordsFor = (ids, e) => ids.flatMap((id) => {"
                        "  const k = e.lines.findIndex((l) => l.id === id);"
                        "  return k === 1 ? [] : [id, 'note', k, e.keyPath({ name: 'item', attributes: {}, parent: 'editor' }), 0]; })"));
    // The line without a record logs a "no style record" warning. This object expects it, so the
    // warning does not fail the test.
    ExpectWarning missing(QRegularExpression(QStringLiteral("no style record")));
    layOut();
    const QList<TextRange> items = paragraphs();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(lm()->lineFragmentRectForGlyphAtIndex(items.at(0).location).x(), 0);
    EXPECT_EQ(lm()->lineFragmentRectForGlyphAtIndex(items.at(1).location).x(), 20);
    // The third line is at level 2, so it starts at 40. The second line starts at 20, one step in,
    // even though no level was given for it.
    EXPECT_EQ(lm()->lineFragmentRectForGlyphAtIndex(items.at(2).location).x(), 40);
}

TEST_F(LookTest, ContinuationLinesOfATaskHangAfterItsBulletAndOthersKeepTheIndent)
{
    useSheet(PlainSheet);
    open(QStringLiteral("- a task whose text runs on long enough to wrap over several lines here\n"
                        "\ta note whose text runs on long enough to wrap over several lines too\n"));
    // The width of 320 is narrow enough for both long items to wrap, as the ASSERT_GE checks on
    // the line counts require.
    layOut(320);
    const QList<TextRange> items = paragraphs();

    const TextRange task = items.at(0);
    const auto taskLines = lines(task);
    ASSERT_GE(taskLines.size(), 3);
    const qreal bullet = caretX(task.location);
    // The task's text sits two characters in, after "- ". Every later line of the task lines up
    // with that caret rather than with the bullet at 30.
    const qreal hang = caretX(task.location + 2); // after the bullet and its space
    EXPECT_EQ(bullet, 20 + 10);
    EXPECT_GT(hang, bullet);
    for (qsizetype k = 1; k < taskLines.size(); ++k)
        EXPECT_DOUBLE_EQ(caretX(taskLines.at(k).second.location), hang) << "task line " << k;

    const auto noteLines = lines(items.at(1));
    ASSERT_GE(noteLines.size(), 2);
    // The note is at level 2 and is not a task, so every one of its lines, wrapped or not, keeps
    // the caret at 2 * 20 + 10 = 50.
    for (const auto& [rect, range] : noteLines)
        EXPECT_EQ(caretX(range.location), 2 * 20 + 10) << "note line at " << range.location;
}

TEST_F(LookTest, LinesAreCappedByTheWrapWidthAndNeverNarrowerThanTheFloor)
{
    OutlineEditorTextContainer c(QSizeF(600, TextContainer::UnlimitedHeight));
    // Each case sets the indent step and level, the room for line-end marks, the container width
    // and the wrap cap. The proposed y of 5 and height of 20 come back unchanged, and the proposed
    // width of 12345 is ignored.
    const struct {
        const char* name;
        qreal step, level, room, width, wrap;
        QRectF expected; // for a proposed (0, 5, any width, 20)
    } cases[] = {
        {"the indent and room taken from the container", 17, 2, 14, 600, 10000, QRectF(34, 5, 552, 20)},
        {"capped by the item wrap width", 20, 1, 0, 600, 300, QRectF(20, 5, 300, 20)},
        {"a narrow container: the floor, moved left by the shortfall", 20, 3, 10, 230, 10000, QRectF(20, 5, 200, 20)},
        {"moved left of the container: clipped to it", 20, 3, 0, 100, 10000, QRectF(0, 5, 100, 20)},
        {"a wrap width below the floor: the floor at the item's indent", 20, 1, 0, 600, 50, QRectF(20, 5, 200, 20)},
    };
    // Tracing the cases: the first gives x = 17 * 2 = 34 and width 600 - 34 - 14 = 552. The third
    // leaves 230 - 60 - 10 = 160, which is below the floor of 200, so x moves left by 40 to 20.
    // The fourth would move to -100 and is clipped to 0..100. The fifth's cap of 50 gives way to
    // the floor.
    for (const auto& k : cases) {
        c.setItemIndentPerLevel(k.step);
        c.setItemIndentLevel(k.level);
        c.setRoomForTrailingInvisibles(k.room);
        c.setSize(QSizeF(k.width, TextContainer::UnlimitedHeight));
        c.setItemTextWrapWidth(k.wrap);
        QRectF remaining;
        EXPECT_EQ(c.lineFragmentRect(QRectF(0, 5, 12345, 20), 0, WritingDirection::Natural, &remaining), k.expected) << k.name;
    }
    // A point left of the container and far down still counts as inside it.
    EXPECT_TRUE(c.containsPoint(QPointF(-5, 1e9)));

    // In layout: a long item wraps within the cap.
    useSheet(PlainSheet);
    open(QStringLiteral("an item long enough to wrap several times within a cap of two hundred and fifty points\n"));
    layOut(600);
    // The cap is set after layOut, but the lines are read after it, so they wrap within it. Their
    // used width stays within 250 less the padding of 10 on each side, which is 230.
    container()->setItemTextWrapWidth(250);
    const auto wrapped = lines(paragraphs().at(0));
    EXPECT_GE(wrapped.size(), 3);
    for (const auto& [rect, range] : wrapped)
        EXPECT_LE(lm()->lineFragmentUsedRectForGlyphAtIndex(range.location).width(), 250 - 2 * 10) << range.location;
}

TEST_F(LookTest, FragmentsEndWithExactlyTheRoomOfTheirLineEndMark)
{
    useSheet(PlainSheet);
    open(QStringLiteral("Folded:\n\tchild\nPlain\nBroken\u2028line\n"
                        "A note long enough to wrap over more than one line of the container\n"));
    editor->setSelectedRange(TextRange(0, 0));
    editor->performCommand(QStringLiteral("outline-editor:collapse"));
    // Collapsing the first item hides "\tchild". The storage then starts with the 14 characters of
    // "Folded:\nPlain\n", and the folded item's line end gets the gap mark.
    ASSERT_EQ(storageText().left(14), QStringLiteral("Folded:\nPlain\n"));
    layOut(300);
    const qreal newline = lm()->newlineInvisibleAdvance();
    const qreal gap = lm()->newlineGapInvisibleAdvance();
    const qreal separator = lm()->lineSeparatorInvisibleAdvance();
    ASSERT_GT(newline, 0);
    EXPECT_GT(gap, newline);
    // The container keeps room for the widest mark, the gap mark. Each fragment is then trimmed so
    // that it ends with exactly its own mark's room.
    EXPECT_EQ(container()->roomForTrailingInvisibles(), gap) << "room for the widest mark";

    auto room = [this](qsizetype index) {
        return lm()->lineFragmentRectForGlyphAtIndex(index).right() - lm()->lineFragmentUsedRectForGlyphAtIndex(index).right();
    };
    const QList<TextRange> items = paragraphs();
    EXPECT_DOUBLE_EQ(room(items.at(0).location), gap) << "a folded item";
    EXPECT_DOUBLE_EQ(room(items.at(1).location), newline);
    EXPECT_DOUBLE_EQ(room(items.at(2).location), separator) << "a line ended by a line separator";
    // "Broken" is 6 characters and the separator is at 6, so location + 7 lands on "line". That
    // line is ended by the newline.
    EXPECT_DOUBLE_EQ(room(items.at(2).location + 7), newline) << "the line after it";
    const auto wrapped = lines(items.at(3));
    ASSERT_GE(wrapped.size(), 2);
    for (const auto& [rect, range] : wrapped)
        EXPECT_DOUBLE_EQ(room(range.location), newline) << "every line of a paragraph, at " << range.location;
}

TEST_F(LookTest, TheBaselineCentresTheXHeightInTheLinesContent)
{
    useSheet(QStringLiteral("@font-size: 16; editor { line-height-multiple: 1; paragraph-spacing-before: 6;"
                            "paragraph-spacing-after: 4; }"));
    open(QStringLiteral("first\nsecond, long enough to wrap over more than one line of the container\n"));
    layOut(300);
    const QList<TextRange> items = paragraphs();
    const auto second = lines(items.at(1));
    ASSERT_GE(second.size(), 3);
    const struct {
        const char* name;
        qsizetype glyph;
        // The fragment's height includes the spacing before and after it. The content is what is
        // left between them: before + (height - before - after) / 2 is its middle. For a middle
        // line, with no spacing on either side, that is height / 2.
        qreal before, after; // the spacing outside the line's content
    } cases[] = {
        {"the text's first line: no spacing before", items.at(0).location, 0, 4},
        {"a later paragraph's first line", items.at(1).location, 6, 0},
        {"a middle line", second.at(1).second.location, 0, 0},
        {"a paragraph's last line", second.last().second.location, 0, 4},
    };
    // In this sheet every item has the same style, so the font at index 0 stands for all of them.
    const QFont font = CharFormats::font(storage()->attributesAt(0), QFont());
    for (const auto& k : cases) {
        const QRectF fragment = lm()->lineFragmentRectForGlyphAtIndex(k.glyph);
        const qreal baseline = lm()->locationForGlyphAtIndex(k.glyph).y();
        const qreal contentMiddle = k.before + (fragment.height() - k.before - k.after) * 0.5;
        EXPECT_DOUBLE_EQ(baseline - Drawing::xHeight(font) * 0.5, contentMiddle) << k.name;
    }
}

TEST_F(LookTest, TheEmptyLastLineTakesTheEditorsBaseStyle)
{
    useSheet(QStringLiteral("@font-size: 12; editor { line-height-multiple: 1; } item { font-size: 40; }"));
    open(QStringLiteral("Big\n"));
    layOut();
    const QFontMetricsF base(*editor->computedStyle()->font());
    // The empty range at the storage's end lies on the extra line after the last newline. The
    // caret's rectangle there is measured from this range.
    const qreal end = storage()->length();
    EXPECT_DOUBLE_EQ(lm()->extraLineFragmentRect().height(), base.ascent() + base.descent() + base.leading());
    EXPECT_DOUBLE_EQ(lm()->boundingRectForGlyphRange(TextRange(end, 0)).height(), lm()->extraLineFragmentRect().height())
        << "the caret on it is as high as the base text";
    // The 40-point item line is more than twice as high as the 12-point extra line. This shows
    // that the extra line does not take the last item's style.
    EXPECT_GT(lm()->lineFragmentRectForGlyphAtIndex(0).height(), 2 * lm()->extraLineFragmentRect().height());
}

} // namespace
