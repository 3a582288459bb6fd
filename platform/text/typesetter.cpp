/*
 * Lays out the text storage one paragraph at a time into a QTextLayout and a list of
 * LineFragments, and builds the empty extra line fragment at the end of the text. layoutParagraph
 * stores the layout manager, container, content range and paragraph style in members, and
 * getLineFragmentRect, buildFormats and locationInCurrentParagraph read them during that call.
 * m_layout points at the paragraph being built only until the paragraph is finished, so
 * locationInCurrentParagraph returns nothing outside a layout. Each line's rect starts as a
 * proposed rect, is narrowed by indents and the container, and is then sized from the line's
 * glyphs and paragraph spacing. Line rects are stored relative to the paragraph's top.
 */
#include "platform/text/typesetter.h"

#include "platform/text/charformats.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textattachment.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"

#include <QFontMetricsF>
#include <QTextLine>
#include <QTextOption>

namespace {
// A character that ends paragraphs in plain text but not in this one ("\r", U+2029 or U+0085 in
// a text whose paragraphs end at "\n" alone) is shown as a space: Qt draws it as nothing or as a
// missing glyph, which would join the words around it.
void showInnerLineEndsAsSpaces(QString& text)
{
    // Each replacement swaps one unit for one, so indices in the layout still match the storage.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == u'\r' || u == 0x2029 || u == 0x0085)
            text[i] = QLatin1Char(' ');
    }
}
} // namespace

Typesetter::Typesetter() = default;
Typesetter::~Typesetter() = default;

const AttributedString* Typesetter::attributedString() const
{
    return m_layoutManager ? m_layoutManager->textStorage() : nullptr;
}

void Typesetter::getLineFragmentRect(QRectF& fragment, QRectF& used, QRectF& remaining,
                                     qsizetype startGlyph, const QRectF& proposed, qreal, qreal, qreal)
{
    QRectF r = proposed;
    // The paragraph's first line uses firstLineHeadIndent; every other line uses headIndent.
    const bool firstLine = startGlyph == m_paragraphRange.location;
    const qreal head = firstLine ? m_style.firstLineHeadIndent : m_style.headIndent;
    r.setLeft(r.left() + head);
    // A positive tail indent is measured from the left edge and a negative one from the right. In
    // a 0..400 rect, 300 puts the right edge at 300 and -20 puts it at 380.
    if (m_style.tailIndent > 0)
        r.setRight(proposed.left() + m_style.tailIndent);
    else if (m_style.tailIndent < 0)
        r.setRight(r.right() + m_style.tailIndent);
    // The container can narrow the rect further and reports what is left over. Without a
    // container, the indented rect is used.
    fragment = m_container ? m_container->lineFragmentRect(r, startGlyph, WritingDirection::Natural, &remaining)
                           : r;
    used = fragment;
}

void Typesetter::willSetLineFragmentRect(QRectF&, TextRange, QRectF&, qreal&) { }

TextAttributes Typesetter::attributesForExtraLineFragment()
{
    const AttributedString* s = attributedString();
    // The extra line takes the look of the last character. An empty text uses the typing
    // attributes, and a typesetter without a layout manager uses defaults.
    if (s && s->length() > 0)
        return s->attributesAt(s->length() - 1);
    return m_layoutManager ? m_layoutManager->typingAttributes() : TextAttributes();
}

std::optional<QPointF> Typesetter::locationInCurrentParagraph(qsizetype glyph) const
{
    if (!m_layout)
        return std::nullopt;
    // glyph is an absolute index; offset is its position within the paragraph, and the end of the
    // content is allowed.
    const qsizetype offset = glyph - m_paragraphRange.location;
    if (offset < 0 || offset > m_layout->contentLength)
        return std::nullopt;
    for (size_t i = 0; i < m_layout->lines.size(); ++i) {
        const LineFragment& l = m_layout->lines[i];
        // The first line containing the offset is used. The last line also accepts offsets at or
        // past its end, and the check below limits those to its length.
        if (offset < l.start + l.length || i + 1 == m_layout->lines.size()) {
            if (offset > l.start + l.length)
                return std::nullopt;
            const QTextLine tl = m_layout->textLayout->lineAt(int(i));
            // x is measured from the line fragment's rect, so it includes the padding the line was
            // placed at; y is the baseline offset.
            return QPointF(tl.cursorToX(int(offset)) - l.rect.x(), l.baselineOffset);
        }
    }
    return std::nullopt;
}

void Typesetter::buildFormats(ParagraphLayout& result, const QString& text, const QFont& baseFont)
{
    QList<QTextLayout::FormatRange> formats;
    for (const AttributeSegment& seg : result.segments) {
        // Segments that start past the text are dropped, and a segment that runs past it is
        // clipped.
        if (seg.start >= text.size())
            break;
        const qsizetype len = std::min(seg.length, text.size() - seg.start);
        const QTextCharFormat format = CharFormats::charFormat(seg.attributes, baseFont);
        const auto attachment = TextAttachment::fromVariant(seg.attributes.value(TextAttribute::Attachment));
        if (!attachment) {
            formats.append({int(seg.start), int(len), format});
            continue;
        }
        // An attachment character advances by its cell's width; its own glyph is not drawn.
        const QFontMetricsF fm(format.font());
        for (qsizetype i = seg.start; i < seg.start + len; ++i) {
            const qsizetype charIndex = m_paragraphRange.location + i;
            const QRectF cell = attachment->attachmentCell()->cellFrame(m_container, QRectF(), QPointF(), charIndex);
            QTextCharFormat f = format;
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            // The letter spacing makes each attachment character exactly as wide as its cell: a
            // 24-wide cell with an 8-wide glyph gets 16 extra.
            f.setFontLetterSpacing(cell.width() - fm.horizontalAdvance(text.at(i)));
            formats.append({int(i), 1, f});
        }
    }
    result.textLayout->setFormats(formats);
}

std::unique_ptr<ParagraphLayout> Typesetter::layoutParagraph(LayoutManager* layoutManager,
                                                             TextContainer* container,
                                                             TextRange paragraph, qreal top)
{
    auto result = std::make_unique<ParagraphLayout>();
    const TextStorage* storage = layoutManager->textStorage();
    // The separator is counted separately: contentLength excludes it, and m_paragraphRange covers
    // only the content.
    result->separatorLength = storage->separatorLengthBefore(paragraph.end());
    result->contentLength = paragraph.length - result->separatorLength;
    m_layoutManager = layoutManager;
    m_container = container;
    m_paragraphRange = TextRange(paragraph.location, result->contentLength);
    // A default style stands until the attribute runs are read, so beginParagraph sees the default
    // style.
    m_style = ParagraphStyle::defaultStyle();

    beginParagraph();

    // Attribute runs, read through the storage's one attribute funnel.
    const TextRange attributeRange = result->contentLength > 0 ? m_paragraphRange : paragraph;
    storage->enumerateAttributes(attributeRange, [&](const TextAttributes& a, TextRange r, bool&) {
        // Segment starts are stored relative to the paragraph start.
        result->segments.push_back({r.location - paragraph.location, r.length, a});
    });
    const TextAttributes first = result->segments.empty() ? TextAttributes() : result->segments.front().attributes;
    // The first run's attributes give the style and base font for the whole paragraph.
    m_style = CharFormats::paragraphStyle(first);
    const QFont baseFont = CharFormats::font(first, layoutManager->defaultFont());

    QString text = storage->substring(m_paragraphRange);
    showInnerLineEndsAsSpaces(text);
    result->textLayout = std::make_unique<QTextLayout>(text, baseFont);
    QTextLayout& tl = *result->textLayout;
    tl.setCacheEnabled(true);
    QTextOption option(m_style.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(m_style.defaultTabInterval);
    if (!m_style.tabStops.isEmpty())
        option.setTabArray(m_style.tabStops);
    tl.setTextOption(option);
    // m_layout is set here so that locationInCurrentParagraph works from the hooks during line
    // layout.
    m_layout = result.get();
    buildFormats(*result, text, baseFont);

    const qreal padding = container->lineFragmentPadding();
    const qreal naturalHeight = QFontMetricsF(baseFont).lineSpacing();
    const bool firstInText = paragraph.location == 0;
    qreal y = top;
    tl.beginLayout();
    for (;;) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        const bool firstLine = line.lineNumber() == 0;
        const qreal before = firstLine && !firstInText ? m_style.paragraphSpacingBefore : 0;
        // The proposed height uses the font's natural line spacing, because the real glyph height
        // is known only once the line is filled.
        const QRectF proposed(0, y, container->size().width(), before + m_style.lineHeight(naturalHeight));
        QRectF fragment, used, remaining;
        getLineFragmentRect(fragment, used, remaining, m_paragraphRange.location + line.textStart(),
                            proposed, m_style.lineSpacing, before, m_style.paragraphSpacing);
        // The width leaves padding on both sides and never drops below 1.
        line.setLineWidth(std::max<qreal>(fragment.width() - 2 * padding, 1));
        // A text ending in U+2028 gets one more, empty line after it: that one is the last.
        const bool lastLine = line.textStart() + line.textLength() >= text.size()
            && !(line.textLength() > 0 && text.back() == QChar::LineSeparator);
        const qreal glyphHeight = line.ascent() + line.descent() + line.leading();
        const qreal lineHeight = m_style.lineHeight(glyphHeight);
        const qreal after = lastLine ? m_style.paragraphSpacing : 0;
        fragment.setTop(y);
        // The fragment stacks, from top to bottom: spacing before (first line only, and not in the
        // text's first paragraph), the line height, the line spacing, and paragraph spacing after
        // (last line only).
        fragment.setHeight(before + lineHeight + m_style.lineSpacing + after);
        used = QRectF(fragment.x() + padding, y + before, line.naturalTextWidth(), lineHeight);
        // Extra height from a line height multiple or floor goes above the glyphs.
        qreal baseline = before + (lineHeight - glyphHeight) + line.ascent();
        // The last line also takes the separator, so the line ranges together cover the whole
        // paragraph.
        const qsizetype lineLength = line.textLength() + (lastLine ? result->separatorLength : 0);
        const TextRange glyphRange(m_paragraphRange.location + line.textStart(), lineLength);
        willSetLineFragmentRect(fragment, glyphRange, used, baseline);
        // Positions in the QTextLayout are relative to the paragraph's top. With before 6, line
        // height 20, glyph height 16 and ascent 12, the baseline is 22 and the line's top sits 10
        // below the fragment's top.
        line.setPosition(QPointF(fragment.x() + padding, fragment.y() - top + baseline - line.ascent()));
        LineFragment lf;
        lf.rect = fragment.translated(0, -top);
        lf.usedRect = used.translated(0, -top);
        lf.baselineOffset = baseline;
        lf.start = line.textStart();
        lf.length = lineLength;
        result->lines.push_back(lf);
        // The next line starts below the whole fragment, spacing included.
        y = fragment.bottom();
    }
    tl.endLayout();
    result->height = y - top;

    endParagraph();
    // Cleared here, so locationInCurrentParagraph returns nothing once the paragraph is done.
    m_layout = nullptr;
    return result;
}

LineFragment Typesetter::layoutExtraLineFragment(LayoutManager* layoutManager, TextContainer* container,
                                                 qreal top)
{
    m_layoutManager = layoutManager;
    m_container = container;
    const qsizetype end = layoutManager->textStorage() ? layoutManager->textStorage()->length() : 0;
    m_paragraphRange = TextRange(end, 0);
    const TextAttributes attrs = attributesForExtraLineFragment();
    m_style = CharFormats::paragraphStyle(attrs);
    const QFontMetricsF fm(CharFormats::font(attrs, layoutManager->defaultFont()));
    const qreal glyphHeight = fm.ascent() + fm.descent() + fm.leading();
    const qreal lineHeight = m_style.lineHeight(glyphHeight);
    // Spacing before is added only when the text is not empty.
    const qreal before = end > 0 ? m_style.paragraphSpacingBefore : 0;
    const QRectF proposed(0, top, container->size().width(), before + lineHeight);
    QRectF fragment, used, remaining;
    getLineFragmentRect(fragment, used, remaining, end, proposed, m_style.lineSpacing, before,
                        m_style.paragraphSpacing);
    fragment.setTop(top);
    fragment.setHeight(before + lineHeight + m_style.lineSpacing + m_style.paragraphSpacing);
    LineFragment lf;
    // Unlike paragraph lines, this rect stays at the top that was passed in instead of being made
    // relative to it.
    lf.rect = fragment;
    lf.usedRect = QRectF(fragment.x() + container->lineFragmentPadding(), top + before, 0, lineHeight);
    lf.baselineOffset = before + (lineHeight - glyphHeight) + fm.ascent();
    // The extra fragment holds no characters.
    lf.start = 0;
    lf.length = 0;
    return lf;
}
