// OutlineEditorLayoutManager's drawing: guides and handles behind the text, marks of invisible
// characters under it.
#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditorlayoutmanager.h"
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
    const std::shared_ptr<OutlineEditor> editor = item.outlineEditor.lock();
    const std::shared_ptr<StyleSheet> sheet = editor ? editor->styleSheet() : nullptr;
    if (!sheet)
        return std::nullopt;
    const ComputedStyle& style = sheet->computedStyle(item.styleKeyPath);
    const std::optional<double> size = style.number(QStringLiteral("handle-size"));
    if (!size || !std::isfinite(*size))
        return std::nullopt;
    const TextAttributes& values = style.allValues();
    if (!values.contains(QStringLiteral("handle-color")) && !values.contains(QStringLiteral("handle-border-color")))
        return std::nullopt;
    return qreal(*size);
}

} // namespace

QList<OutlineEditorLayoutManager::Guide> OutlineEditorLayoutManager::guides(TextRange glyphRange)
{
    QList<Guide> guides;
    OutlineEditorTextStorage* storage = outlineStorage();
    const std::shared_ptr<OutlineEditor> editor = storage ? storage->outlineEditor() : nullptr;
    if (!editor)
        return guides;
    const TextRange paragraphs = storage->paragraphRange(characterRangeForGlyphRange(glyphRange));
    for (const TextRange range : editor->guideRangesForOverlappingRange(paragraphs)) {
        std::optional<OutlineEditorTextStorageItem> start = storage->storageItemAt(range.location);
        if (!start)
            continue;
        const std::optional<qreal> size = guideHandleSize(*start);
        if (!size)
            continue;
        std::optional<OutlineEditorTextStorageItem> end = storage->storageItemAt(range.end() - 1);
        if (!end)
            continue;
        const TextRange startBody = start->displayedBodyCharacterRange();
        const TextRange endBody = end->displayedBodyCharacterRange();
        guides.append({std::move(*start), std::move(*end), startBody, endBody, *size});
    }
    // Every position is taken after all the guides' lines are laid out: laying out one moves
    // those below it.
    for (const Guide& guide : std::as_const(guides)) {
        ensureLayoutForCharacterRange(guide.startBody);
        ensureLayoutForCharacterRange(guide.endBody);
    }
    return guides;
}

void OutlineEditorLayoutManager::ensureLayoutForDrawing(TextRange glyphRange)
{
    if (m_drawGuides)
        guides(glyphRange);
}

QPainterPath OutlineEditorLayoutManager::guidesPath(TextRange glyphRange, QPointF origin)
{
    QPainterPath path;
    TextDisplay* display = this->display();
    for (const Guide& guide : guides(glyphRange)) {
        // From the bottom edge of the handle down to the bottom of the branch's last line.
        const QRectF handle = guide.start.geometry(guide.startBody, this).handleRect;
        QPointF top(handle.center().x() - 0.5 + origin.x(), handle.center().y() + guide.handleSize * 0.5 + origin.y());
        const QRectF last = guide.end.geometry(guide.endBody, this).itemRect;
        qreal height = last.bottom() + origin.y() - top.y();
        if (display) {
            const QRectF aligned = Drawing::centerScanRect(QRectF(top.x(), top.y(), 1, height), display->displayPixelRatio());
            top = aligned.topLeft();
            height = aligned.height();
        }
        path.moveTo(top.x() + 0.5, top.y());
        path.lineTo(top.x() + 0.5, top.y() + height);
    }
    return path;
}

void OutlineEditorLayoutManager::drawBackground(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    OutlineEditorTextStorage* storage = outlineStorage();
    const bool outline = painter && storage && storage->outlineEditor();
    // The guides first: they lay out the lines they need, which may move what is drawn here.
    const QPainterPath guides = outline && m_drawGuides ? guidesPath(glyphRange, origin) : QPainterPath();
    LayoutManager::drawBackground(painter, glyphRange, origin);
    if (!outline)
        return;
    if (!guides.isEmpty()) {
        QPen pen(m_guidesColor, m_guidesWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter->strokePath(guides, pen);
    }
    const TextRange paragraphs = storage->paragraphRange(characterRangeForGlyphRange(glyphRange));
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
    const TextRange selected = glyphRangeForCharacterRange(display->displayedSelectedRange());
    const TextRange shown = selected.intersection(glyphRange);
    if (shown.isEmpty())
        return marks;
    const TextRange characters = characterRangeForGlyphRange(shown);
    for (qsizetype i = characters.location; i < characters.end(); ++i) {
        Invisible kind;
        switch (storage->characterAt(i).unicode()) {
        case u'\t': kind = Invisible::Tab; break;
        case u'\n': kind = isGapLineEnd(storage->storageItemAt(i)) ? Invisible::NewlineGap : Invisible::Newline; break;
        case u' ': kind = Invisible::Space; break;
        case QChar::LineSeparator: kind = Invisible::LineSeparator; break;
        default: continue;
        }
        const TextLine* mark = invisible(kind);
        if (!mark)
            continue;
        const qsizetype glyph = glyphIndexForCharacterAtIndex(i);
        std::optional<QRectF> rect;
        enumerateEnclosingRects(TextRange(glyph, 1), TextRange(glyph, 1), firstTextContainer(), [&](const QRectF& r, bool& stop) {
            rect = r;
            stop = true;
        });
        if (!rect)
            continue;
        // The tab's mark is centred in the tab's space; the others start at their character.
        const qreal x = origin.x() + rect->x() + (kind == Invisible::Tab ? (rect->width() - mark->width()) * 0.5 : 0);
        const qreal baseline = origin.y() + rect->y() + rect->height() * 0.5 + (mark->ascent() - mark->descent()) * 0.5;
        marks.append({kind, QPointF(x, baseline)});
    }
    return marks;
}

void OutlineEditorLayoutManager::drawGlyphs(QPainter* painter, TextRange glyphRange, QPointF origin)
{
    if (painter && m_drawInvisibles && outlineStorage()) {
        for (const InvisibleMark& mark : invisibleMarks(glyphRange, origin))
            invisible(mark.kind)->draw(painter, mark.baseline);
    }
    LayoutManager::drawGlyphs(painter, glyphRange, origin);
}
