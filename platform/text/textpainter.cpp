/*
 * Draws a layout manager's text over a glyph range in separate steps: backgrounds and the
 * selection, glyphs with their decorations, and spelling marks. Each step either walks the
 * laid-out paragraphs of the range or asks the layout manager for the rectangles enclosing a
 * range. Each result is offset by the drawing origin. Attachments are drawn by their cells instead
 * of as glyphs.
 */
#include "platform/text/textpainter.h"

#include "platform/text/charformats.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/paragraphlayout.h"
#include "platform/text/temporaryattributes.h"
#include "platform/text/textattachment.h"
#include "platform/text/textdisplay.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLine>

// Display, view and text colour are read once here, so a painter does not follow later changes to
// them; without a display the colour is black.
TextPainter::TextPainter(LayoutManager* layoutManager)
    : m_layoutManager(layoutManager), m_display(layoutManager->display()),
      m_view(layoutManager->textViewForBeginningOfSelection()),
      m_textColor(m_display ? m_display->displayedTextColor() : QColor(Qt::black))
{
}

void TextPainter::drawBackground(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    // Background colours are filled first and the selection over them, so the selection stays
    // visible on coloured text.
    m_layoutManager->forEachParagraph(glyphRange, [&](const LayoutManager::Located& p, bool&) {
        const ParagraphLayout& pl = *p.layout;
        for (const AttributeSegment& seg : pl.segments) {
            const QColor bg = CharFormats::color(seg.attributes, TextAttribute::BackgroundColor, QColor());
            if (!bg.isValid())
                continue;
            // The run's paragraph-relative offsets are made absolute and clipped to the range
            // being drawn.
            const TextRange r = TextRange(p.start + seg.start, seg.length).intersection(glyphRange);
            m_layoutManager->enumerateEnclosingRects(r, r, nullptr, [&](const QRectF& rect, bool&) {
                painter->fillRect(rect.translated(origin), bg);
            });
        }
    });
    if (!m_display)
        return;
    const TextRange selected = m_display->displayedSelectedRange();
    const TextRange sel = selected.intersection(glyphRange);
    if (sel.isEmpty())
        return;
    const QColor color = m_display->displayedSelectionColor();
    m_layoutManager->enumerateEnclosingRects(sel, selected, nullptr, [&](const QRectF& r, bool&) {
        painter->fillRect(r.translated(origin), color);
    });
}

void TextPainter::drawGlyphs(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    m_layoutManager->forEachParagraph(glyphRange, [&](const LayoutManager::Located& p, bool&) {
        const QPointF paragraphOrigin = origin + QPointF(0, p.top);
        for (int i = 0; i < int(p.layout->lines.size()); ++i) {
            const LineFragment& l = p.layout->lines[size_t(i)];
            // An empty line counts as one character long, so it can still intersect the range.
            if (TextRange(p.start + l.start, std::max<qsizetype>(l.length, 1)).intersects(glyphRange))
                drawLine(painter, *p.layout, i, p.start, paragraphOrigin, glyphRange);
        }
    });
}

void TextPainter::drawSpellingMarks(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    const auto marks = m_layoutManager->temporaryAttributes().runs(TemporaryAttribute::SpellingState, glyphRange);
    for (const auto& [range, value] : marks) {
        // Only values with the spelling flag set get a mark; other bits of the state are ignored
        // here.
        if (!(value.toInt() & TemporaryAttribute::SpellingFlag))
            continue;
        m_layoutManager->enumerateEnclosingRects(range, range, nullptr, [&](const QRectF& rect, bool&) {
            // Under the baseline of the line the rectangle covers.
            const qsizetype glyph = m_layoutManager->glyphIndexForPoint(QPointF(rect.left() + 0.5, rect.center().y()));
            const qreal baseline = m_layoutManager->lineFragmentRectForGlyphAtIndex(glyph).top()
                + m_layoutManager->locationForGlyphAtIndex(glyph).y();
            drawDecoration(painter, origin.x() + rect.left(), origin.x() + rect.right(), origin.y() + baseline + 2,
                           UnderlineStyle::Thick | UnderlineStyle::PatternDot, 1, QColor(Qt::red));
        });
    }
}

void TextPainter::drawLine(QPainter* painter, const ParagraphLayout& p, int line, qsizetype paragraphStart,
                           QPointF paragraphOrigin, TextRange range)
{
    const LineFragment& l = p.lines[size_t(line)];
    const QTextLine tl = p.textLayout->lineAt(line);
    // The line's end is capped at the paragraph content, so separator characters are never drawn.
    const qsizetype lineEnd = std::min(l.start + l.length, p.contentLength);
    const qreal baseline = l.rect.top() + l.baselineOffset;
    for (const AttributeSegment& seg : p.segments) {
        // Each attribute run is cut to the part inside this line and inside the requested range,
        // all in paragraph-relative offsets. For example, a run [0,10), a line [4,12) and a range
        // starting 6 into the paragraph give [6,10).
        const qsizetype from = std::max({seg.start, l.start, range.location - paragraphStart});
        const qsizetype to = std::min({seg.start + seg.length, lineEnd, range.end() - paragraphStart});
        if (from >= to)
            continue;
        TextAttributes attrs = seg.attributes;
        // Link styling overrides the run's own attributes key by key.
        if (CharFormats::hasLink(attrs)) {
            const TextAttributes link = m_layoutManager->linkTextAttributes();
            for (auto it = link.begin(); it != link.end(); ++it)
                attrs.insert(it.key(), it.value());
        }
        const QFont font = CharFormats::font(attrs, m_layoutManager->defaultFont());
        // A positive baseline offset raises the text, so it is subtracted from y.
        const qreal shift = CharFormats::number(attrs, TextAttribute::BaselineOffset);
        const auto attachment = TextAttachment::fromVariant(attrs.value(TextAttribute::Attachment));
        if (attachment) {
            // Each attachment character draws its own cell. cellFrame gives the cell's size and
            // its offset, and f.y() lifts the cell above the shifted baseline: its top is baseline
            // minus f.y() minus its height.
            for (qsizetype i = from; i < to; ++i) {
                const QRectF f = attachment->attachmentCell()->cellFrame(nullptr, l.rect, QPointF(), paragraphStart + i);
                const qreal x = paragraphOrigin.x() + p.xForOffset(line, i);
                const qreal y = paragraphOrigin.y() + baseline - shift;
                attachment->attachmentCell()->draw(painter, QRectF(x + f.x(), y - f.y() - f.height(), f.width(), f.height()),
                                                   m_view, paragraphStart + i, m_layoutManager);
            }
            // Attachment characters get neither glyphs nor decorations.
            continue;
        }
        painter->setPen(CharFormats::color(attrs, TextAttribute::ForegroundColor, m_textColor));
        const QPointF at = paragraphOrigin - QPointF(0, shift);
        // Glyph run positions are relative to the paragraph's layout, so the paragraph origin,
        // raised by the shift, is the only offset needed.
        for (const QGlyphRun& run : tl.glyphRuns(int(from), int(to - from)))
            painter->drawGlyphRun(at, run);
        drawDecorations(painter, p, line, from, to, attrs, font, baseline - shift, paragraphOrigin);
    }
}

void TextPainter::drawDecorations(QPainter* painter, const ParagraphLayout& p, int line, qsizetype from,
                                  qsizetype to, const TextAttributes& attrs, const QFont& font,
                                  qreal baseline, QPointF paragraphOrigin)
{
    const int underline = CharFormats::underlineMask(attrs, TextAttribute::Underline);
    const int strike = CharFormats::underlineMask(attrs, TextAttribute::Strikethrough);
    // Nothing is drawn unless a style bit is set; a pattern or the by-word flag alone draws
    // nothing.
    if ((underline & UnderlineStyle::StyleMask) == 0 && (strike & UnderlineStyle::StyleMask) == 0)
        return;
    const QFontMetricsF fm(font);
    const QColor fg = CharFormats::color(attrs, TextAttribute::ForegroundColor, m_textColor);
    const QString& text = p.textLayout->text();
    // By word: one stretch per word; otherwise the whole range.
    auto stretches = [&](int mask) {
        std::vector<std::pair<qsizetype, qsizetype>> out;
        if (!(mask & UnderlineStyle::ByWord)) {
            out.emplace_back(from, to);
            return out;
        }
        qsizetype i = from;
        while (i < to) {
            // In by-word mode the spaces between words are skipped; for example, "ab cd" gives
            // stretches [0,2) and [3,5) instead of [0,5).
            while (i < to && text.at(i).isSpace())
                ++i;
            qsizetype j = i;
            while (j < to && !text.at(j).isSpace())
                ++j;
            if (j > i)
                out.emplace_back(i, j);
            i = j;
        }
        return out;
    };
    const qreal y0 = paragraphOrigin.y() + baseline;
    if (underline & UnderlineStyle::StyleMask) {
        // The underline colour falls back to the run's foreground colour, which itself falls back
        // to the display's text colour.
        const QColor c = CharFormats::color(attrs, TextAttribute::UnderlineColor, fg);
        for (auto [a, b] : stretches(underline))
            drawDecoration(painter, paragraphOrigin.x() + p.xForOffset(line, a),
                           paragraphOrigin.x() + p.xForOffset(line, b), y0 + fm.underlinePos(), underline,
                           fm.lineWidth(), c);
    }
    if (strike & UnderlineStyle::StyleMask) {
        const QColor c = CharFormats::color(attrs, TextAttribute::StrikethroughColor, fg);
        // strikeOutPos is measured upwards from the baseline, so it is subtracted, while
        // underlinePos is added below the baseline.
        for (auto [a, b] : stretches(strike))
            drawDecoration(painter, paragraphOrigin.x() + p.xForOffset(line, a),
                           paragraphOrigin.x() + p.xForOffset(line, b), y0 - fm.strikeOutPos(), strike,
                           fm.lineWidth(), c);
    }
}

void TextPainter::drawDecoration(QPainter* painter, qreal x1, qreal x2, qreal y, int mask, qreal thickness,
                                 const QColor& color)
{
    const int style = mask & UnderlineStyle::StyleMask;
    // A stretch whose ends meet draws nothing.
    if (style == UnderlineStyle::None || x2 == x1)
        return;
    // A very thin font metric still gives a line at least one unit wide.
    thickness = std::max<qreal>(thickness, 1);
    QPen pen(color);
    // Flat caps keep each line from reaching past x1 and x2.
    pen.setCapStyle(Qt::FlatCap);
    switch (mask & UnderlineStyle::PatternMask) {
    case UnderlineStyle::PatternDot: pen.setStyle(Qt::DotLine); break;
    case UnderlineStyle::PatternDash: pen.setStyle(Qt::DashLine); break;
    case UnderlineStyle::PatternDashDot: pen.setStyle(Qt::DashDotLine); break;
    case UnderlineStyle::PatternDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    painter->save();
    // Double draws two lines of the base thickness, the second two thicknesses lower, leaving a
    // one-thickness gap. For example, thickness 1 at y 20 gives lines centred at 20 and 22.
    if (style == UnderlineStyle::Double) {
        pen.setWidthF(thickness);
        painter->setPen(pen);
        painter->drawLine(QPointF(x1, y), QPointF(x2, y));
        painter->drawLine(QPointF(x1, y + 2 * thickness), QPointF(x2, y + 2 * thickness));
    } else {
        // Thick doubles the width; Single and any other style use the plain thickness.
        pen.setWidthF(style == UnderlineStyle::Thick ? 2 * thickness : thickness);
        painter->setPen(pen);
        painter->drawLine(QPointF(x1, y), QPointF(x2, y));
    }
    painter->restore();
}
