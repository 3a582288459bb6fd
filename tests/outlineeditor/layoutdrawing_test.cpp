// What the outline's layout manager draws besides the text: guides from the script's guide
// ranges, a handle per item whether or not guides are drawn, marks of invisible characters
// inside the selection only, and images of glyph ranges for drags.
#include "looktest.h"
#include "paintrecorder.h"

#include "platform/text/drawing.h"
#include "platform/text/textview.h"

#include <QPainter>

namespace {

using Invisible = OutlineEditorLayoutManager::Invisible;

const QString PlainSheet = QStringLiteral("@font-size: 16; editor { item-indent: 20; line-height-multiple: 1; }");

// The vertical lines of a guides path: (x, top, bottom) each.
QList<std::array<qreal, 3>> verticalLines(const QPainterPath& path)
{
    // Each guide is a moveTo followed by a lineTo at the same x, so elements are read in pairs. A
    // trailing unpaired element is never read, because of the i + 1 bound.
    QList<std::array<qreal, 3>> result;
    for (int i = 0; i + 1 < path.elementCount(); i += 2) {
        const QPainterPath::Element a = path.elementAt(i), b = path.elementAt(i + 1);
        EXPECT_TRUE(a.isMoveTo() && b.isLineTo() && a.x == b.x) << "element " << i;
        result.append({a.x, a.y, b.y});
    }
    return result;
}

TEST_F(LookTest, AStyleGivesTheGuidesAndMarksTheirLookAndBlueWhereItSaysNothing)
{
    useSheet(PlainSheet + QStringLiteral("editor { guide-line-color: #ff0000; guide-line-width: 2; invisibles-color: #00ff00; }"));
    open(QStringLiteral("one\n"));
    // This is a fresh layout manager over the editor with no style given yet. Its marks are
    // unbuilt, the gap advance is 0, and the guides fall back to blue.
    OutlineEditorLayoutManager lm(editor);
    for (const Invisible kind : {Invisible::Space, Invisible::Tab, Invisible::Newline, Invisible::NewlineGap, Invisible::LineSeparator})
        EXPECT_EQ(lm.invisible(kind), nullptr) << "no mark before the first style";
    EXPECT_EQ(lm.newlineGapInvisibleAdvance(), 0);
    EXPECT_EQ(lm.guidesColor(), QColor(0, 0, 255));

    lm.setOutlineEditorComputedStyle(editor->computedStyle());
    EXPECT_EQ(lm.guidesColor(), QColor(255, 0, 0));
    EXPECT_EQ(lm.guidesWidth(), 2);
    EXPECT_EQ(lm.invisiblesColor(), QColor(0, 255, 0));
    EXPECT_EQ(lm.invisiblesFont(), *editor->computedStyle()->font());
    ASSERT_NE(lm.invisible(Invisible::NewlineGap), nullptr);
    // The gap mark is pilcrow, en dash, pilcrow. Its width is the gap advance, which makes it
    // wider than the newline mark alone.
    EXPECT_EQ(lm.invisible(Invisible::NewlineGap)->text(), QStringLiteral("\u00B6\u2013\u00B6"));
    EXPECT_EQ(lm.newlineGapInvisibleAdvance(), lm.invisible(Invisible::NewlineGap)->width());
    EXPECT_GT(lm.newlineGapInvisibleAdvance(), lm.newlineInvisibleAdvance());

    const TextLine* built = lm.invisible(Invisible::Space);
    // An absent style changes nothing: the colours stay, and the marks are not rebuilt, so the
    // same TextLine pointer comes back.
    lm.setOutlineEditorComputedStyle(std::nullopt);
    EXPECT_EQ(lm.guidesColor(), QColor(255, 0, 0)) << "an absent style keeps what was there";
    EXPECT_EQ(lm.invisible(Invisible::Space), built);

    // A style that sets nothing resets every value to its fallback. That means blue guides 1 wide,
    // blue marks and the system font.
    lm.setOutlineEditorComputedStyle(ComputedStyle());
    EXPECT_EQ(lm.guidesColor(), QColor(0, 0, 255));
    EXPECT_EQ(lm.guidesWidth(), 1);
    EXPECT_EQ(lm.invisiblesColor(), QColor(0, 0, 255));
    EXPECT_EQ(lm.invisiblesFont(), Drawing::systemFont(0));
}

TEST_F(LookTest, AGuideRunsFromUnderItsHandleToTheBottomOfItsBranchsLastLine)
{
    const QString outline = QStringLiteral("A:\n\tB\n\tC\n\t\tD, long enough to wrap over two lines of the container\nE\n");
    const struct {
        const char* name;
        QString sheet;
        QList<std::pair<int, int>> guides; // first and last line of each
    } cases[] = {
        {"a guide under each item with children", PlainSheet, {{0, 3}, {2, 3}}},
        {"none under an item whose handle has no colour", PlainSheet + QStringLiteral("item[data-type=project] { handle-color: none; }"),
         {{2, 3}}},
    };
    const QPointF origin(3, 7);
    for (const auto& k : cases) {
        useSheet(k.sheet);
        open(outline);
        layOut(360);
        const QList<TextRange> items = paragraphs();
        const auto guides = verticalLines(lm()->guidesPath(TextRange(0, storage()->length()), origin));
        ASSERT_EQ(guides.size(), k.guides.size()) << k.name;
        for (qsizetype g = 0; g < guides.size(); ++g) {
            const auto [first, last] = k.guides.at(g);
            // The handle is taken over the item's body without its newline, which is length - 1.
            const QRectF handle = storage()->storageItemAt(items.at(first).location)->geometry(
                TextRange(items.at(first).location, items.at(first).length - 1), lm()).handleRect;
            const TextRange lastBody(items.at(last).location, items.at(last).length - 1);
            // lastBody.end() is the index of the newline. Its fragment is the branch's last line,
            // after D has wrapped.
            const qreal bottom = lm()->lineFragmentRectForGlyphAtIndex(lastBody.end()).bottom();
            EXPECT_DOUBLE_EQ(guides.at(g)[0], handle.center().x() + origin.x()) << k.name << ", guide " << g;
            // The guide starts half a handle (3) below the handle's centre. Both ends are shifted
            // by the origin of (3, 7).
            EXPECT_DOUBLE_EQ(guides.at(g)[1], handle.center().y() + 3 + origin.y()) << "below a handle of size 6";
            EXPECT_DOUBLE_EQ(guides.at(g)[2], bottom + origin.y()) << k.name << ", guide " << g;
        }
        EXPECT_GT(lines(items.at(3)).size(), 1) << "the last item wraps";
    }
}

TEST_F(LookTest, AGuideReachingBeyondTheDrawnLinesIsCutAtTheirEdgesWithoutLayingOutOthers)
{
    // Two guides: under R (lines 0-4) and under the task A (lines 1-4).
    const QString outline = QStringLiteral("R\n\t- A\n\t\tB\n\t\tC\n\t\tD\nE\n");
    useSheet(PlainSheet);
    open(outline);
    layOut(360);
    const QList<TextRange> items = paragraphs();
    // This gives the range from the start of paragraph first to the end of paragraph last, newline
    // included.
    const auto drawnParagraphs = [&items](int first, int last) {
        return TextRange(items.at(first).location, items.at(last).end() - items.at(first).location);
    };

    // Lines outside the drawn ones are neither laid out nor filled for the guides.
    const auto filled = [this](qsizetype index) {
        return storage()->backingStorage().attributesAt(index).contains(TextAttribute::StorageItemID);
    };
    // A fill window of 1 keeps the storage from filling items beyond the range that is laid out.
    // Only paragraphs 2 and 3 are laid out here.
    storage()->setFillWindow(1);
    const TextRange middle = drawnParagraphs(2, 3);
    lm()->ensureLayoutForCharacterRange(middle);
    ASSERT_FALSE(filled(items.at(0).location));
    lm()->resetParagraphLayoutCount();
    // Both guides cross the middle lines. Finding them lays out no paragraph and fills neither
    // item 0 (R) nor item 4 (D), where the guides begin and end.
    EXPECT_EQ(verticalLines(lm()->guidesPath(middle, QPointF())).size(), 2);
    EXPECT_EQ(lm()->paragraphLayoutCount(), 0);
    EXPECT_FALSE(filled(items.at(0).location));
    EXPECT_FALSE(filled(items.at(4).location));

    const QPointF origin(3, 7);
    const auto whole = verticalLines(lm()->guidesPath(TextRange(0, storage()->length()), origin));
    ASSERT_EQ(whole.size(), 2);
    const struct {
        const char* name;
        int first, last; // the drawn paragraphs
        QList<int> guides; // which of the whole text's guides show
    } cases[] = {
        {"both ends outside", 2, 3, {0, 1}},
        {"the start drawn, the end below", 1, 2, {0, 1}},
        {"the end drawn, the start above", 3, 5, {0, 1}},
        {"below every guide", 5, 5, {}},
    };
    for (const auto& k : cases) {
        const TextRange drawn = drawnParagraphs(k.first, k.last);
        const qreal top = lm()->lineFragmentRectForGlyphAtIndex(drawn.location).top() + origin.y();
        const qreal bottom = lm()->lineFragmentRectForGlyphAtIndex(drawn.end() - 1).bottom() + origin.y();
        const auto cut = verticalLines(lm()->guidesPath(drawn, origin));
        ASSERT_EQ(cut.size(), k.guides.size()) << k.name;
        for (qsizetype g = 0; g < cut.size(); ++g) {
            const auto& full = whole.at(k.guides.at(g));
            EXPECT_DOUBLE_EQ(cut.at(g)[0], full[0]) << k.name << ", guide " << g << ": where its handle is";
            // A cut guide keeps its x. Its top is the later of its own top and the drawn lines'
            // top, and its bottom is the earlier of the two bottoms. In the "below every guide"
            // case, E (paragraph 5) lies past D, where both guides end, so nothing is drawn.
            EXPECT_DOUBLE_EQ(cut.at(g)[1], std::max(full[1], top)) << k.name << ", guide " << g;
            EXPECT_DOUBLE_EQ(cut.at(g)[2], std::min(full[2], bottom)) << k.name << ", guide " << g;
        }
    }
}

TEST_F(FakeLookTest, AGuideRangeWithoutAnItemAtEitherEndDrawsNoGuide)
{
    useSheet(PlainSheet);
    // The storage is parent at 0 to 6 with its newline at 6, child at 7 to 12, and last at 13 to
    // 17. The guide ranges below are read against these indices.
    openFake(QStringLiteral("parent\nchild\nlast\n"));
    // The middle line gets no record, so it has no storage item.
    eval(QStringLiteral("FakeOutlineEditor.recordsFor = (ids, e) => ids.flatMap((id) =>"
                        "  id === e.lines[1].id ? [] : e.record(e.lines.find((l) => l.id === id), 1))"));
    ExpectWarning missing(QRegularExpression(QStringLiteral("no style record")));
    layOut();
    const struct {
        const char* answer;
        int guides;
    } cases[] = {
        {"[0, 17]", 1}, // parent to last
        {"[0, 12]", 0}, // ends on the line without an item
        {"[7, 11]", 0}, // starts on it
    };
    for (const auto& k : cases) {
        // guideAnswer is what the fake gives back as the guide range. In [0, 12], 12 is child's
        // newline, and in [7, 11] the start is on child, so neither range has an item at both
        // ends.
        eval(QStringLiteral("FakeOutlineEditor.guideAnswer = %1").arg(QLatin1String(k.answer)));
        EXPECT_EQ(verticalLines(lm()->guidesPath(TextRange(0, storage()->length()), QPointF())).size(), k.guides) << k.answer;
    }
}

TEST_F(LookTest, EveryItemDrawsItsHandleWhetherOrNotGuidesAreDrawn)
{
    useSheet(PlainSheet + QStringLiteral("editor { guide-line-color: #ff0000; }"
                                         "item[collapsed] { handle-border-color: #000000; handle-border-width: 1; }"));
    // The storage drops the tabs, so "folded" starts at index 5. Collapsing it hides "hidden",
    // which leaves four items: A:, B, folded and C.
    open(QStringLiteral("A:\n\tB\n\t\tfolded\n\t\t\thidden\nC\n"));
    editor->setSelectedRange(TextRange(5, 0));
    editor->performCommand(QStringLiteral("outline-editor:collapse"));
    layOut();
    const QList<TextRange> items = paragraphs();
    ASSERT_EQ(items.size(), 4);
    const QPointF origin(2, 4);

    for (const bool guides : {true, false}) {
        lm()->setDrawGuides(guides);
        PaintRecorder device;
        QPainter painter(&device);
        lm()->drawBackground(&painter, TextRange(0, storage()->length()), origin);
        painter.end();

        QList<PaintRecorder::Path> handles;
        int guideStrokes = 0;
        for (const PaintRecorder::Path& p : device.paths) {
            // Red strokes that are not filled are guide strokes. Every filled path is counted as a
            // handle, so the handle count must equal the number of items.
            if (p.stroked() && !p.filled() && p.pen.color() == QColor(255, 0, 0))
                ++guideStrokes;
            else if (p.filled())
                handles.append(p);
        }
        EXPECT_EQ(guideStrokes, guides ? 1 : 0) << "all guides in one stroke";
        ASSERT_EQ(handles.size(), items.size()) << "guides " << guides;
        for (int i = 0; i < items.size(); ++i) {
            const QRectF handleRect = storage()->storageItemAt(items.at(i).location)->geometry(items.at(i), lm()).handleRect;
            const bool folded = i == 2;
            // A handle is 6 across. The folded item's border of width 1 takes the side down to 5,
            // with the square still centred on the handle's rectangle.
            const qreal side = folded ? 5 : 6; // a border takes its width off the side
            EXPECT_EQ(handles.at(i).path.boundingRect(),
                      QRectF(handleRect.center() + origin - QPointF(side / 2, side / 2), QSizeF(side, side))) << "item " << i;
        }
        const int borders = std::count_if(device.paths.begin(), device.paths.end(), [](const PaintRecorder::Path& p) {
            return p.stroked() && p.pen.color() == QColor(0, 0, 0);
        });
        // Black strokes are handle borders. Only item[collapsed] sets a border, so exactly one is
        // expected in each pass.
        EXPECT_EQ(borders, 1) << "only the folded item's handle is ringed";
    }
}

TEST_F(LookTest, MarksShowForInvisibleCharactersInsideTheSelectionOnly)
{
    useSheet(PlainSheet);
    open(QStringLiteral("Folded:\n\tchild\na b\tc\nBroken\u2028line\n"));
    editor->setSelectedRange(TextRange(0, 0));
    editor->performCommand(QStringLiteral("outline-editor:collapse"));
    // Indices in the storage: newline gap at 7, space at 9, tab at 11, newline at 13, separator at
    // 20, and the last newline at 25.
    ASSERT_EQ(storageText(), QStringLiteral("Folded:\na b\tc\nBroken\u2028line\n"));
    layOut();
    TextView view;
    // The view carries the selection the marks are limited to. It is detached before it goes out
    // of scope, and the container stays with the editor.
    view.replaceTextContainer(container());
    const qsizetype all = storage()->length();
    const QPointF origin(5, 9);

    const struct {
        const char* name;
        TextRange selected, drawn;
        QList<std::pair<Invisible, qsizetype>> marks; // kind and character
    } cases[] = {
        {"an empty selection", TextRange(10, 0), TextRange(0, all), {}},
        {"a selection outside what is drawn", TextRange(8, 6), TextRange(0, 8), {}},
        {"everything", TextRange(0, all),  TextRange(0, all),
         {{Invisible::NewlineGap, 7}, {Invisible::Space, 9}, {Invisible::Tab, 11}, {Invisible::Newline, 13},
          {Invisible::LineSeparator, 20}, {Invisible::Newline, 25}}},
        {"part of two lines", TextRange(10, 7), TextRange(0, all), {{Invisible::Tab, 11}, {Invisible::Newline, 13}}},
        {"the selected part of what is drawn", TextRange(0, all), TextRange(8, 4), {{Invisible::Space, 9}, {Invisible::Tab, 11}}},
    };
    for (const auto& k : cases) {
        view.setSelectedRange(k.selected);
        const auto marks = lm()->invisibleMarks(k.drawn, origin);
        ASSERT_EQ(marks.size(), k.marks.size()) << k.name;
        for (qsizetype m = 0; m < marks.size(); ++m) {
            const auto [kind, index] = k.marks.at(m);
            EXPECT_EQ(marks.at(m).kind, kind) << k.name << ", mark " << m;
            const TextLine* line = lm()->invisible(kind);
            // The character's own rectangle: to its line's end for a line end.
            const QRectF r = lm()->boundingRectForGlyphRange(TextRange(index, 1));
            // A mark starts at its character's left edge. A tab's mark is centred in the tab's
            // width.
            const qreal x = origin.x() + r.x() + (kind == Invisible::Tab ? (r.width() - line->width()) / 2 : 0);
            EXPECT_DOUBLE_EQ(marks.at(m).baseline.x(), x) << k.name << ", mark " << m;
            // Adding (ascent - descent) / 2 to the rectangle's centre centres the mark's glyph box
            // vertically on the character.
            EXPECT_DOUBLE_EQ(marks.at(m).baseline.y(), origin.y() + r.center().y() + (line->ascent() - line->descent()) / 2)
                << k.name << ", mark " << m;
        }
    }
    view.replaceTextContainer(nullptr);
}

TEST_F(LookTest, AnImageOfAnIndentedItemKeepsItsIndentAndHandle)
{
    useSheet(PlainSheet);
    open(QStringLiteral("A\n\tB\n\t\tC\n"));
    layOut();
    const TextRange item = paragraphs().at(2);
    QRectF rect;
    const QImage image = lm()->image(item, container(), &rect);
    const QRectF bounds = lm()->boundingRectForGlyphRange(item);
    // The image's rectangle starts at x 0 rather than at C's text. That way the indent of level 3,
    // 60 points, is kept in the image.
    EXPECT_EQ(rect, QRectF(0, bounds.y(), bounds.right(), bounds.height()));
    EXPECT_EQ(image.size(), QSize(int(std::ceil(bounds.right())), int(std::ceil(bounds.height()))));
    const QRectF handle = storage()->storageItemAt(item.location)->geometry(item, lm()).handleRect;
    // The handle sits left of the text in the indent, yet within the image, so the drag image
    // shows it.
    EXPECT_GT(handle.x(), 40) << "the handle lies in the indent";
    EXPECT_LT(handle.right(), rect.right());
}

} // namespace
