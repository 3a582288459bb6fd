#include "platform/text/layoutmanager.h"
#include "platform/text/caretnavigator.h"
#include "platform/text/paragraphstyle.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"
#include "platform/text/typesetter.h"
#include "testfont.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// A storage, a layout manager and a container of a given width, in the test font.
struct TextSystem {
    TextStorage storage;
    LayoutManager lm;
    TextContainer container;
    QFont font = testFont();
    QFontMetricsF fm{font};

    explicit TextSystem(const QString& text, qreal width = 1000, qreal padding = 5)
        : container(QSizeF(width, TextContainer::UnlimitedHeight))
    {
        storage.replaceCharacters(TextRange(0, 0), text);
        storage.setAttributes({{TextAttribute::Font, font}}, TextRange(0, storage.length()));
        container.setLineFragmentPadding(padding);
        lm.setDefaultFont(font);
        lm.addTextContainer(&container);
        lm.setTextStorage(&storage);
    }
    qreal lineHeight() const { return fm.ascent() + fm.descent() + fm.leading(); }
    qreal advance(const QString& s) const { return fm.horizontalAdvance(s); }
};

TEST(Layout, BreaksLinesAtWordsWithinTheFragmentLessPadding)
{
    const qreal padding = 5;
    TextSystem ts(QStringLiteral("aaa bbb ccc ddd"), 0, padding);
    // Room for "aaa bbb cc" but not for "aaa bbb ccc": the third word goes to the next line.
    const qreal width = ts.advance(QStringLiteral("aaa bbb cc")) + 2 * padding;
    ts.container.setSize(QSizeF(width, TextContainer::UnlimitedHeight));

    TextRange line;
    const QRectF first = ts.lm.lineFragmentRectForGlyphAtIndex(0, &line);
    EXPECT_EQ(line, TextRange(0, 8));
    EXPECT_DOUBLE_EQ(first.x(), 0);
    EXPECT_DOUBLE_EQ(first.y(), 0);
    EXPECT_DOUBLE_EQ(first.width(), width);
    EXPECT_DOUBLE_EQ(first.height(), ts.lineHeight());
    const QRectF used = ts.lm.lineFragmentUsedRectForGlyphAtIndex(0);
    EXPECT_DOUBLE_EQ(used.x(), padding);
    EXPECT_NEAR(used.width(), ts.advance(QStringLiteral("aaa bbb")), 1e-6); // trailing space not counted

    const QRectF second = ts.lm.lineFragmentRectForGlyphAtIndex(9, &line);
    EXPECT_EQ(line, TextRange(8, 7));
    EXPECT_DOUBLE_EQ(second.y(), ts.lineHeight());
    // Glyph positions are relative to their line fragment, on the baseline.
    const QPointF c2 = ts.lm.locationForGlyphAtIndex(9);
    EXPECT_NEAR(c2.x(), padding + ts.advance(QStringLiteral("c")), 1e-6);
    EXPECT_DOUBLE_EQ(c2.y(), ts.fm.ascent());
    // The caret rectangle at a glyph: zero wide, as high as its line.
    const QRectF caret = ts.lm.boundingRectForGlyphRange(TextRange(9, 0));
    EXPECT_NEAR(caret.x(), padding + ts.advance(QStringLiteral("c")), 1e-6);
    EXPECT_DOUBLE_EQ(caret.y(), ts.lineHeight());
    EXPECT_DOUBLE_EQ(caret.width(), 0);
    EXPECT_DOUBLE_EQ(caret.height(), ts.lineHeight());
    // Without an extra line fragment the text ends on its last line.
    EXPECT_TRUE(ts.lm.extraLineFragmentRect().isNull());
    EXPECT_DOUBLE_EQ(ts.lm.usedRectForTextContainer().height(), 2 * ts.lineHeight());
}

// Continuation lines hang after the paragraph's first N characters, as task lines do after
// their bullet.
class HangingTypesetter : public Typesetter {
public:
    int hangAfter = 2;
    void getLineFragmentRect(QRectF& fragment, QRectF& used, QRectF& remaining, qsizetype startGlyph,
                             const QRectF& proposed, qreal lineSpacing, qreal before, qreal after) override
    {
        Typesetter::getLineFragmentRect(fragment, used, remaining, startGlyph, proposed, lineSpacing, before, after);
        const qsizetype start = paragraphGlyphRange().location;
        if (startGlyph == start)
            return;
        const qreal shift = layoutManager()->locationForGlyphAtIndex(start + hangAfter).x()
            - layoutManager()->locationForGlyphAtIndex(start).x();
        fragment.setLeft(fragment.left() + shift);
    }
};

// Indents every line by a level and caps its width, as item layout does.
class IndentingContainer : public TextContainer {
public:
    using TextContainer::TextContainer;
    qreal indent = 40;
    qreal cap = 10000;
    QRectF lineFragmentRect(const QRectF& proposed, qsizetype index, WritingDirection d, QRectF* remaining) const override
    {
        QRectF r(proposed.x() + indent, proposed.y(), std::min(cap, size().width() - indent), proposed.height());
        return TextContainer::lineFragmentRect(r, index, d, remaining);
    }
};

TEST(Layout, HangingIndentsAndContainerIndentsLandAtExactPositions)
{
    TextStorage storage(QStringLiteral("- aaa bbb ccc ddd eee\nnext"));
    const QFont font = testFont();
    const QFontMetricsF fm(font);
    storage.setAttributes({{TextAttribute::Font, font}}, TextRange(0, storage.length()));
    const qreal padding = 5;
    const qreal cap = fm.horizontalAdvance(QStringLiteral("- aaa bbb c")) + 2 * padding;
    IndentingContainer container(QSizeF(800, TextContainer::UnlimitedHeight));
    container.cap = cap;
    LayoutManager lm;
    lm.setDefaultFont(font);
    lm.setTypesetter(std::make_unique<HangingTypesetter>());
    lm.addTextContainer(&container);
    lm.setTextStorage(&storage);

    TextRange line;
    const QRectF first = lm.lineFragmentRectForGlyphAtIndex(0, &line);
    EXPECT_EQ(line, TextRange(0, 10)); // "- aaa bbb "
    EXPECT_DOUBLE_EQ(first.x(), 40);
    EXPECT_DOUBLE_EQ(first.width(), cap);
    const qreal hang = fm.horizontalAdvance(QStringLiteral("- "));
    const QRectF second = lm.lineFragmentRectForGlyphAtIndex(10, &line);
    EXPECT_NEAR(second.x(), 40 + hang, 1e-6);
    // The continuation starts right under the third character of the first line.
    EXPECT_NEAR(lm.boundingRectForGlyphRange(TextRange(10, 0)).x(),
                lm.boundingRectForGlyphRange(TextRange(2, 0)).x(), 1e-6);
    // The next paragraph's first line is not shifted.
    EXPECT_DOUBLE_EQ(lm.lineFragmentRectForGlyphAtIndex(storage.length() - 1).x(), 40);
}

class BaselineTypesetter : public Typesetter {
public:
    qreal baseline = -1;
    void willSetLineFragmentRect(QRectF&, TextRange, QRectF&, qreal& baselineOffset) override
    {
        if (baseline >= 0)
            baselineOffset = baseline;
    }
};

TEST(Layout, ParagraphSpacingLineSeparatorsAndTheExtraLineFragment)
{
    TextSystem ts(QStringLiteral("one\ntwo\u2028three\n"));
    ParagraphStyle style;
    style.paragraphSpacing = 5;
    style.paragraphSpacingBefore = 7;
    ts.storage.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style), TextRange(0, ts.storage.length()));
    const qreal h = ts.lineHeight();

    // The text's first paragraph gets no spacing before.
    const QRectF p1 = ts.lm.lineFragmentRectForGlyphAtIndex(0);
    EXPECT_DOUBLE_EQ(p1.height(), h + 5);
    // U+2028 breaks the second paragraph into two lines: before on the first, after on the last.
    TextRange line;
    const QRectF p2a = ts.lm.lineFragmentRectForGlyphAtIndex(4, &line);
    EXPECT_EQ(line, TextRange(4, 4));
    EXPECT_DOUBLE_EQ(p2a.y(), h + 5);
    EXPECT_DOUBLE_EQ(p2a.height(), 7 + h);
    EXPECT_DOUBLE_EQ(ts.lm.lineFragmentUsedRectForGlyphAtIndex(4).y(), h + 5 + 7);
    EXPECT_DOUBLE_EQ(ts.lm.locationForGlyphAtIndex(4).y(), 7 + ts.fm.ascent());
    const QRectF p2b = ts.lm.lineFragmentRectForGlyphAtIndex(8, &line);
    EXPECT_EQ(line, TextRange(8, 6)); // "three" and the paragraph's separator
    EXPECT_DOUBLE_EQ(p2b.height(), h + 5);
    // After the final separator comes an empty line: the caret at the end sits on it.
    const QRectF extra = ts.lm.extraLineFragmentRect();
    EXPECT_DOUBLE_EQ(extra.y(), p2b.bottom());
    EXPECT_DOUBLE_EQ(ts.lm.boundingRectForGlyphRange(TextRange(ts.storage.length(), 0)).y(), extra.y());
    EXPECT_DOUBLE_EQ(ts.lm.usedRectForTextContainer().height(), extra.bottom());

    // A paragraph ending in U+2028 ends on an empty line: the caret after the break is there,
    // and the spacing after comes once, below it.
    TextSystem trailing(QStringLiteral("one\u2028\ntwo"));
    trailing.storage.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style),
                                  TextRange(0, trailing.storage.length()));
    EXPECT_DOUBLE_EQ(trailing.lm.boundingRectForGlyphRange(TextRange(3, 0)).y(), 0);
    EXPECT_DOUBLE_EQ(trailing.lm.boundingRectForGlyphRange(TextRange(4, 0)).y(), h);
    EXPECT_DOUBLE_EQ(trailing.lm.lineFragmentRectForGlyphAtIndex(0).height(), h);
    EXPECT_DOUBLE_EQ(trailing.lm.lineFragmentRectForGlyphAtIndex(4, &line).height(), h + 5);
    EXPECT_EQ(line, TextRange(4, 1));
    EXPECT_DOUBLE_EQ(trailing.lm.lineFragmentRectForGlyphAtIndex(5).y(), 2 * h + 5);

    // The final hook decides the baseline.
    auto ts2 = std::make_unique<BaselineTypesetter>();
    ts2->baseline = 3;
    ts.lm.setTypesetter(std::move(ts2));
    EXPECT_DOUBLE_EQ(ts.lm.locationForGlyphAtIndex(1).y(), 3);
}

// A storage whose paragraphs end at "\n" alone lays out, moves the caret over and shows its other
// line ends as characters of the line: each takes a space's room. Switching a laid-out storage
// splits it again.
TEST(Layout, ParagraphsEndWhereTheStorageSaysAndOtherLineEndsShowAsSpaces)
{
    TextSystem ts(QString::fromUtf16(u"a\rb\u2029c\u0085d\r\ne\n"), 1000, 0);
    const qreal h = ts.lineHeight();
    EXPECT_DOUBLE_EQ(ts.lm.locationForGlyphAtIndex(9).x(), 0); // "e"
    EXPECT_DOUBLE_EQ(ts.lm.lineFragmentRectForGlyphAtIndex(9).y(), 4 * h);

    ts.storage.setParagraphSeparators(AttributedString::ParagraphSeparators::LineFeed);
    TextRange line;
    ts.lm.lineFragmentRectForGlyphAtIndex(0, &line);
    EXPECT_EQ(line, TextRange(0, 9));
    EXPECT_DOUBLE_EQ(ts.lm.lineFragmentRectForGlyphAtIndex(9, &line).y(), h);
    EXPECT_EQ(line, TextRange(9, 2));
    EXPECT_DOUBLE_EQ(ts.lm.extraLineFragmentRect().y(), 2 * h);
    const struct {
        qsizetype index;
        const char* before; // what precedes the character on its line, as shown
    } shown[] = {{2, "a "}, {4, "a b "}, {6, "a b c "}, {7, "a b c d"}};
    for (const auto& c : shown)
        EXPECT_NEAR(ts.lm.locationForGlyphAtIndex(c.index).x(), ts.advance(QString::fromLatin1(c.before)), 1e-6) << c.index;

    const CaretNavigator caret(&ts.lm);
    EXPECT_EQ(caret.right(0), 1);
    EXPECT_EQ(caret.right(1), 2);
    EXPECT_EQ(caret.right(7), 8) << "the \r of a \r\n is a step of its own";
    EXPECT_EQ(caret.left(9), 8);
    EXPECT_EQ(caret.lineEnd(0), 8);
    EXPECT_EQ(caret.paragraphEnd(3), 8);
    EXPECT_EQ(caret.paragraphStart(9), 9);
    EXPECT_EQ(caret.lineUpDown(2, 1, ts.lm.locationForGlyphAtIndex(1).x()), 10);
}

TEST(Layout, TabsAdvanceToTheDefaultInterval)
{
    TextSystem ts(QStringLiteral("a\tb"));
    const qreal a = ts.lm.locationForGlyphAtIndex(0).x();
    const qreal b = ts.lm.locationForGlyphAtIndex(2).x();
    EXPECT_NEAR(b - a, ParagraphStyle::defaultStyle().defaultTabInterval, 1e-6);
}

TEST(Layout, HitTestingAnswersCharactersAndCaretPositions)
{
    TextSystem ts(QStringLiteral("abc\ndef\n"), 1000, 0);
    const qreal h = ts.lineHeight();
    const qreal xb = ts.advance(QStringLiteral("a"));
    const qreal wb = ts.advance(QStringLiteral("b"));
    qreal fraction = -1;
    EXPECT_EQ(ts.lm.characterIndexForPoint(QPointF(xb + wb * 0.25, h * 0.5), nullptr, &fraction), 1);
    EXPECT_NEAR(fraction, 0.25, 1e-6);
    EXPECT_EQ(ts.lm.insertionIndexForPoint(QPointF(xb + wb * 0.75, h * 0.5)), 2);
    EXPECT_EQ(ts.lm.insertionIndexForPoint(QPointF(500, h * 1.5)), 7); // past the line's end: before its break
    EXPECT_EQ(ts.lm.insertionIndexForPoint(QPointF(0, h * 2.5)), 8);   // the empty last line
    EXPECT_EQ(ts.lm.glyphRangeForBoundingRect(QRectF(0, h * 1.2, 10, 1)), TextRange(4, 4));
    // Past the end of a line that ends in a surrogate pair: the pair's first half, never its second.
    TextSystem pair(QString::fromUtf16(u"a\U0001F600"), 1000, 0);
    EXPECT_EQ(pair.lm.characterIndexForPoint(QPointF(500, h * 0.5), nullptr, &fraction), 1);
    EXPECT_DOUBLE_EQ(fraction, 1);
}

} // namespace
