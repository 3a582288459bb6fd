/*
 * Tests how the layout manager paints text attributes into a raster image: foreground and
 * background colours, underline and strikethrough styles, baseline offsets, link attributes,
 * attachment cells, and a standalone TextLine. The render helper builds a storage, a container and
 * a layout manager with zero padding, then paints the background and then the glyphs onto a white
 * image. The pixel helpers rowsWith and count then check where exact colours landed. Expectations
 * come from the test font's metrics, not from fixed pixel positions.
 */
#include "platform/text/layoutmanager.h"
#include "platform/text/textattachment.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"
#include "testfont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 300;
constexpr int Height = 60;

// Draws `text` with `attrs` (plus the test font) at padding 0 and answers the image.
QImage render(const QString& text, const TextAttributes& attrs, LayoutManager* keep = nullptr)
{
    TextStorage storage(text);
    TextAttributes a = attrs;
    a.insert(TextAttribute::Font, testFont());
    storage.setAttributes(a, TextRange(0, storage.length()));
    LayoutManager own;
    // A caller-supplied layout manager is used so that its own settings, such as link attributes,
    // apply to this render; otherwise a local one does the work.
    LayoutManager& lm = keep ? *keep : own;
    TextContainer container(QSizeF(Width, TextContainer::UnlimitedHeight));
    // With zero padding the text starts at x = 0, so pixel columns line up directly with font
    // advances.
    container.setLineFragmentPadding(0);
    lm.setDefaultFont(testFont());
    lm.addTextContainer(&container);
    lm.setTextStorage(&storage);
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Backgrounds go first so the glyphs are painted over them rather than hidden by them.
    lm.drawBackground(&painter, TextRange(0, storage.length()), QPointF(0, 0));
    lm.drawGlyphs(&painter, TextRange(0, storage.length()), QPointF(0, 0));
    painter.end();
    // Detaching the local storage and container before they are destroyed leaves a kept layout
    // manager pointing at neither.
    lm.setTextStorage(nullptr);
    lm.removeTextContainer(&container);
    return image;
}

// Rows (or columns) holding at least one pixel of exactly `color`.
std::vector<int> rowsWith(const QImage& image, QColor color, int x0 = 0, int x1 = Width)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (image.pixelColor(x, y) == color) {
                rows.push_back(y);
                // Stopping at the first match records each row once, so size() counts rows, not
                // pixels.
                break;
            }
    return rows;
}

int count(const QImage& image, QColor color, int x0 = 0, int x1 = Width)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

TEST(Drawing, ForegroundAndBackgroundColours)
{
    const QImage image = render(QStringLiteral("Hello"), {{TextAttribute::ForegroundColor, QColor(Qt::red)},
                                                           {TextAttribute::BackgroundColor, QColor(Qt::yellow)}});
    EXPECT_GT(count(image, Qt::red), 20);
    const QFontMetricsF fm(testFont());
    // The background fills the text's width and its line's height.
    const qreal h = fm.ascent() + fm.descent() + fm.leading();
    // A fractional line height, say 14.4, may fill either 14 or 15 whole rows, so both bounds are
    // checked.
    EXPECT_GE(rowsWith(image, Qt::yellow).size(), size_t(std::floor(h)));
    EXPECT_LE(rowsWith(image, Qt::yellow).size(), size_t(std::ceil(h)));
    // Columns from one past the word's advance to the right edge must hold no exact yellow, so the
    // background stops where the text does.
    EXPECT_EQ(count(image, Qt::yellow, int(fm.horizontalAdvance(QStringLiteral("Hello"))) + 1), 0);
}

TEST(Drawing, UnderlineStylesPatternsAndColours)
{
    const QColor green(0, 200, 0);
    auto underline = [&](int mask) {
        return render(QStringLiteral("ab cd"), {{TextAttribute::Underline, mask}, {TextAttribute::UnderlineColor, green}});
    };
    const std::vector<int> single = rowsWith(underline(UnderlineStyle::Single), green);
    const std::vector<int> thick = rowsWith(underline(UnderlineStyle::Thick), green);
    const std::vector<int> twice = rowsWith(underline(UnderlineStyle::Double), green);
    ASSERT_FALSE(single.empty());
    const QFontMetricsF fm(testFont());
    // Rows count down from the top and the line starts at y = 0, so the baseline sits at row
    // ascent.
    EXPECT_GE(single.front(), int(fm.ascent())); // below the baseline
    // A thick underline covers at least twice as many rows as a single one.
    EXPECT_GE(thick.size(), 2 * single.size());
    // Double: two lines with a gap between them.
    ASSERT_GE(twice.size(), 2u);
    // When the first-to-last span is wider than the number of green rows, some row between them
    // has no green: that row is the gap.
    EXPECT_GT(twice.back() - twice.front() + 1, int(twice.size()));

    const int solid = count(underline(UnderlineStyle::Single), green);
    // Dot and dash patterns leave gaps along the line, so they paint fewer green pixels than a
    // solid underline.
    EXPECT_LT(count(underline(UnderlineStyle::Single | UnderlineStyle::PatternDot), green), solid);
    EXPECT_LT(count(underline(UnderlineStyle::Single | UnderlineStyle::PatternDash), green), solid);

    // By word: nothing under the space.
    const qreal x0 = fm.horizontalAdvance(QStringLiteral("ab")) + 1;
    // The one-pixel margins keep the column range inside the space's advance, clear of the edges
    // of "b" and "c".
    const qreal x1 = fm.horizontalAdvance(QStringLiteral("ab ")) - 1;
    EXPECT_GT(count(underline(UnderlineStyle::Single), green, int(x0), int(x1)), 0);
    EXPECT_EQ(count(underline(UnderlineStyle::Single | UnderlineStyle::ByWord), green, int(x0), int(x1)), 0);

    // Strikethrough in its own colour, above the baseline.
    const QImage struck = render(QStringLiteral("ab"), {{TextAttribute::Strikethrough, int(UnderlineStyle::Single)},
                                                        {TextAttribute::StrikethroughColor, QColor(Qt::blue)}});
    const std::vector<int> strikeRows = rowsWith(struck, Qt::blue);
    ASSERT_FALSE(strikeRows.empty());
    // Every blue row lies above row ascent, which means above the baseline.
    EXPECT_LT(strikeRows.back(), fm.ascent());
}

TEST(Drawing, BaselineOffsetRaisesTheGlyphs)
{
    const QImage plain = render(QStringLiteral("H"), {});
    const QImage raised = render(QStringLiteral("H"), {{TextAttribute::BaselineOffset, 4.0}});
    const std::vector<int> a = rowsWith(plain, Qt::black);
    const std::vector<int> b = rowsWith(raised, Qt::black);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // A BaselineOffset of 4.0 moves the top of "H" up by exactly 4 rows.
    EXPECT_EQ(a.front() - b.front(), 4);
}

TEST(Drawing, LinksTakeTheLinkAttributes)
{
    LayoutManager lm;
    lm.setLinkTextAttributes({{TextAttribute::ForegroundColor, QColor(Qt::magenta)}});
    // The ForegroundColor in the link attributes replaces black on linked text; this only happens
    // because lm is passed in.
    const QImage image = render(QStringLiteral("go"), {{TextAttribute::Link, QStringLiteral("https://example.invalid")}}, &lm);
    EXPECT_GT(count(image, Qt::magenta), 10);
}

// A cell of a fixed width that records where it was asked to draw.
class RecordingCell : public TextAttachmentCell {
public:
    qreal width = 30;
    std::vector<QRectF>* frames = nullptr;
    // Only the width matters to layout; the next glyph is placed 30 to the right.
    QRectF cellFrame(TextContainer*, const QRectF&, QPointF, qsizetype) override { return QRectF(0, 0, width, 0); }
    void draw(QPainter* painter, const QRectF& frame, TextView*, qsizetype, LayoutManager*) override
    {
        frames->push_back(frame);
        // The frame has zero height, so this 4-pixel strip lies just above the frame's y.
        painter->fillRect(QRectF(frame.x(), frame.y() - 4, width, 4), Qt::cyan);
    }
};

TEST(Drawing, AttachmentsTakeTheirCellsWidthAndAreDrawnByTheCell)
{
    std::vector<QRectF> frames;
    auto cell = std::make_unique<RecordingCell>();
    cell->frames = &frames;
    const auto attachment = QSharedPointer<TextAttachment>::create(std::move(cell));
    TextStorage storage(QStringLiteral("-xy"));
    storage.setAttributes({{TextAttribute::Font, testFont()}}, TextRange(0, 3));
    storage.addAttribute(TextAttribute::Attachment, TextAttachment::toVariant(attachment), TextRange(0, 1));
    LayoutManager lm;
    TextContainer container(QSizeF(Width, TextContainer::UnlimitedHeight));
    container.setLineFragmentPadding(0);
    lm.addTextContainer(&container);
    lm.setTextStorage(&storage);
    // The glyph after the attachment starts at the cell's width.
    EXPECT_NEAR(lm.locationForGlyphAtIndex(1).x(), 30, 1e-6);
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    lm.drawGlyphs(&painter, TextRange(0, 3), QPointF(0, 0));
    painter.end();
    ASSERT_EQ(frames.size(), 1u);
    // A zero-height frame sits on the baseline.
    EXPECT_DOUBLE_EQ(frames[0].y(), QFontMetricsF(testFont()).ascent());
    EXPECT_GT(count(image, Qt::cyan), 0);
    // The character under the attachment is not drawn: nothing dark left of the cell's end.
    int dark = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < 29; ++x)
            dark += image.pixelColor(x, y).lightness() < 100;
    EXPECT_EQ(dark, 0);
}

} // namespace

#include "platform/text/textline.h"

namespace {

TEST(Drawing, TextLineMeasuresWithTrailingSpacesAndDrawsAtItsBaseline)
{
    const QFontMetricsF fm(testFont());
    const TextLine line(QStringLiteral("\u2013 "), {{TextAttribute::Font, testFont()}, {TextAttribute::ForegroundColor, QColor(Qt::red)}});
    // The measured width includes the trailing space, so it exceeds the width of the dash alone.
    EXPECT_NEAR(line.width(), fm.horizontalAdvance(QStringLiteral("\u2013 ")), 1e-6);
    EXPECT_GT(line.width(), fm.horizontalAdvance(QStringLiteral("\u2013")));
    EXPECT_DOUBLE_EQ(line.ascent(), fm.ascent());
    EXPECT_DOUBLE_EQ(line.descent(), fm.descent());
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The point (10, 30) gives the line's left end on its baseline, so the dash should lie above
    // row 30.
    line.draw(&painter, QPointF(10, 30));
    painter.end();
    const std::vector<int> rows = rowsWith(image, Qt::red, 0, 60);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), 30); // an en dash sits above the baseline
}

} // namespace
