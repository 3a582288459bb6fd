// OutlineEditorLayoutManager's drawing: guides and handles behind the text, marks of invisible
// characters under it.
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditorlayoutmanager.h"
#include "outlineeditor/outlineeditortextcontainer.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "platform/text/drawing.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textdisplay.h"
#include "style/stylesheet.h"

#include <QPainter>

namespace {

// The size of a handle under which a guide starts: present only when the item's style draws
// its handle (a size, and a fill or a border colour).
std::optional<qreal> guideHandleSize(const OutlineEditorTextStorageItem& item)
{
    // The item holds its editor weakly, so an editor already released, or one without a style
    // sheet, draws no guide.
    const std::shared_ptr<OutlineEditor> editor = item.outlineEditor.lock();
    const std::shared_ptr<StyleSheet> sheet = editor ? editor->styleSheet() : nullptr;
    if (!sheet)
        return std::nullopt;
    const ComputedStyle& style = sheet->computedStyle(item.styleKeyPath);
    const std::optional<double> size = style.number(QStringLiteral("handle-size"));
    // A NaN or infinite size is refused so that no infinite coordinate reaches the guide path.
    if (!size || !std::isfinite(*size))
        return std::nullopt;
    const TextAttributes& values = style.allValues();
    // Either colour key is enough for the handle to count as drawn.
    if (!values.contains(QStringLiteral("handle-color")) && !values.contains(QStringLiteral("handle-border-color")))
        return std::nullopt;
    return qreal(*size);
}

} // namespace

qreal OutlineEditorLayoutManager::firstGlyphX(const OutlineEditorTextStorageItem& item) const
{
    // Finds the x where an item's text starts: it proposes a one-point-high fragment as wide as
    // the container and asks for its rect at the item's indent level, then adds the padding. A
    // container that is not an outline container gets a plain fragment; with no container the
    // answer is 0.
    TextContainer* container = firstTextContainer();
    if (!container)
        return 0;
    const QRectF proposed(0, 0, container->size().width(), 1);
    auto* outline = dynamic_cast<OutlineEditorTextContainer*>(container);
    const QRectF fragment = outline ? outline->lineFragmentRectAtLevel(proposed, item.indentLevel)
                                    : container->lineFragmentRect(proposed, 0, WritingDirection::Natural, nullptr);
    return fragment.x() + container->lineFragmentPadding();
}

QPainterPath OutlineEditorLayoutManager::guidesPath(TextRange glyphRange, QPointF origin)
{
    QPainterPath path;
    OutlineEditorTextStorage* storage = outlineStorage();
    const std::shared_ptr<OutlineEditor> editor = storage ? storage->outlineEditor() : nullptr;
    // Widening to whole paragraphs lets a partly drawn paragraph still find its guides.
    const TextRange drawn = storage ? storage->paragraphRange(characterRangeForGlyphRange(glyphRange)) : TextRange();
    if (!editor || drawn.isEmpty())
        return path;
    // These edges stand in for a guide's top when it starts above the drawn paragraphs, and for
    // its bottom when it ends below them.
    const qreal drawnTop = lineFragmentRectForGlyphAtIndex(drawn.location).top();
    const qreal drawnBottom = lineFragmentRectForGlyphAtIndex(drawn.end() - 1).bottom();
    TextDisplay* display = this->display();
    for (const TextRange guide : editor->guideRangesForOverlappingRange(drawn)) {
        const bool startDrawn = guide.location >= drawn.location;
        const std::optional<OutlineEditorTextStorageItem> start =
            startDrawn ? storage->storageItemAt(guide.location) : storage->storageItemOfParagraphAt(guide.location);
        if (!start)
            continue;
        const std::optional<qreal> size = guideHandleSize(*start);
        if (!size)
            continue;
        // For example, guide (10, 20) has last 29, and its end is drawn only when 29 <
        // drawn.end().
        const qsizetype last = guide.end() - 1;
        const bool endDrawn = last < drawn.end();
        std::optional<OutlineEditorTextStorageItem> end;
        // A drawn end with no storage item at its last character leaves the guide out.
        if (endDrawn && !(end = storage->storageItemAt(last)))
            continue;
        // From the bottom edge of the handle down to the bottom of the branch's last line.
        QPointF top;
        if (startDrawn) {
            const QRectF handle = start->geometry(start->displayedBodyCharacterRange(), this).handleRect;
            // The guide starts at the handle's bottom edge, half the handle size below its centre.
            // For example, centre (20, 30) and size 8 give (19.5, 34) plus origin; the -0.5 is
            // undone by the +0.5 when the path is built.
            top = QPointF(handle.center().x() - 0.5, handle.center().y() + *size * 0.5) + origin;
        } else {
            // When the handle lies above the drawn range, x comes from the item's indent, half a
            // handle width left of its first glyph, and y is the top of the drawn range.
            top = QPointF(firstGlyphX(*start) - start->handleWidth() * 0.5 - 0.5, drawnTop) + origin;
        }
        const qreal bottom = endDrawn ? end->geometry(end->displayedBodyCharacterRange(), this).itemRect.bottom() : drawnBottom;
        qreal height = bottom + origin.y() - top.y();
        if (display) {
            // Fits the one-point-wide rect to the display's pixel ratio before stroking.
            const QRectF aligned = Drawing::centerScanRect(QRectF(top.x(), top.y(), 1, height), display->displayPixelRatio());
            top = aligned.topLeft();
            height = aligned.height();
        }
        // Strokes down the middle of the one-point rect.
        path.moveTo(top.x() + 0.5, top.y());
        path.lineTo(top.x() + 0.5, top.y() + height);
    }
    return path;
}

void OutlineEditorLayoutManager::drawBackground(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    // The base background goes first, then the guides, then the handles, so the handles lie over
    // the guides.
    LayoutManager::drawBackground(painter, glyphRange, origin);
    OutlineEditorTextStorage* storage = outlineStorage();
    if (!painter || !storage || !storage->outlineEditor())
        return;
    const QPainterPath guides = m_drawGuides ? guidesPath(glyphRange, origin) : QPainterPath();
    if (!guides.isEmpty()) {
        QPen pen(m_guidesColor, m_guidesWidth);
        // Flat caps keep the stroke from running half a width past the computed top and bottom.
        pen.setCapStyle(Qt::FlatCap);
        painter->strokePath(guides, pen);
    }
    const TextRange paragraphs = storage->paragraphRange(characterRangeForGlyphRange(glyphRange));
    // A handle is drawn for each paragraph that has a storage item at its first character.
    storage->enumerateParagraphRanges(paragraphs, [&](TextRange paragraph, bool&) {
        if (const std::optional<OutlineEditorTextStorageItem> item = storage->storageItemAt(paragraph.location))
            item->drawHandle(painter, paragraph, this, origin);
    });
}

QList<OutlineEditorLayoutManager::InvisibleMark> OutlineEditorLayoutManager::invisibleMarks(TextRange glyphRange,
                                                                                          QPointF origin)
{
    QList<InvisibleMark> marks;
    OutlineEditorTextStorage* storage = outlineStorage();
    TextDisplay* display = this->display();
    if (!storage || !display)
        return marks;
    // Marks appear only inside the displayed selection: it is mapped to glyphs and cut to the
    // drawn range, and an empty overlap gives no marks.
    const TextRange selected = glyphRangeForCharacterRange(display->displayedSelectedRange());
    const TextRange shown = selected.intersection(glyphRange);
    if (shown.isEmpty())
        return marks;
    const TextRange characters = characterRangeForGlyphRange(shown);
    for (qsizetype i = characters.location; i < characters.end(); ++i) {
        Invisible kind;
        switch (storage->characterAt(i).unicode()) {
        case u'\t': kind = Invisible::Tab; break;
        // A newline that ends a gap line gets its own kind of mark.
        case u'\n': kind = isGapLineEnd(storage->storageItemAt(i)) ? Invisible::NewlineGap : Invisible::Newline; break;
        case u' ': kind = Invisible::Space; break;
        case QChar::LineSeparator: kind = Invisible::LineSeparator; break;
        default: continue;
        }
        // Kinds with no mark line are skipped.
        const TextLine* mark = invisible(kind);
        if (!mark)
            continue;
        const qsizetype glyph = glyphIndexForCharacterAtIndex(i);
        std::optional<QRectF> rect;
        // Only the first enclosing rect of the single glyph is needed.
        enumerateEnclosingRects(TextRange(glyph, 1), TextRange(glyph, 1), firstTextContainer(), [&](const QRectF& r, bool& stop) {
            rect = r;
            stop = true;
        });
        if (!rect)
            continue;
        // The tab's mark is centred in the tab's space; the others start at their character.
        const qreal x = origin.x() + rect->x() + (kind == Invisible::Tab ? (rect->width() - mark->width()) * 0.5 : 0);
        // The mark is centred on the rect vertically. For example, a rect at y 0 with height 20
        // and a mark with ascent 12 and descent 4 give baseline 10 + 4 = 14 plus origin.y.
        const qreal baseline = origin.y() + rect->y() + rect->height() * 0.5 + (mark->ascent() - mark->descent()) * 0.5;
        marks.append({kind, QPointF(x, baseline)});
    }
    return marks;
}

void OutlineEditorLayoutManager::drawGlyphs(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    // The marks are drawn before the glyphs, so the text lies over them. invisibleMarks appended
    // only kinds for which invisible() answered a line.
    if (painter && m_drawInvisibles && outlineStorage()) {
        for (const InvisibleMark& mark : invisibleMarks(glyphRange, origin))
            invisible(mark.kind)->draw(painter, mark.baseline);
    }
    LayoutManager::drawGlyphs(painter, glyphRange, origin);
}
