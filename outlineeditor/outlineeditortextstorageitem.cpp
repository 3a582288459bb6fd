/*
 * Turns one item's style record into text attributes on its paragraph, answers item questions by
 * asking the script editor with the item's id, and works out and paints the item's handle. Each
 * method locks the weak editor reference before doing anything, so a record can outlive its
 * editor. drawHandle takes its rectangle from geometry(), so both use the same handle width and
 * position.
 */
#include "outlineeditor/outlineeditortextstorageitem.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextattachment.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/scriptgeometry.h"
#include "outlineeditor/textstorageperformance.h"
#include "platform/text/layoutmanager.h"
#include "style/stylesheet.h"
#include "vetch/vetchscriptcontext.h"

#include <QPainter>
#include <QPainterPath>

void OutlineEditorTextStorageItem::addAttributes(TextStorage& backing, TextRange paragraph) const
{
    // Clamping first cuts a range that runs past the storage end; an empty result (say location 10
    // in a storage of length 10) writes nothing, not even the id marker.
    paragraph = paragraph.clamped(backing.length());
    if (paragraph.isEmpty())
        return;
    backing.addAttribute(TextAttribute::StorageItemID, id, paragraph);

    const std::shared_ptr<OutlineEditor> editor = outlineEditor.lock();
    const std::shared_ptr<StyleSheet> sheet = editor ? editor->styleSheet() : nullptr;
    if (!sheet)
        return;

    // The line values cover the whole paragraph and are added before any run, so the span values
    // and links are added over them afterwards.
    const TextAttributes& lineValues = sheet->computedStyle(styleKeyPath).attributedStringValues();
    if (!lineValues.isEmpty())
        Performance::noConversionAddAttributes(backing, lineValues, paragraph);

    // Runs are laid end to end from the paragraph start. With paragraph 100..120 and runs of
    // length 5, 0 and 30, the first covers 100..105, the empty one is skipped, the third is cut to
    // 105..120, and any later run stops the loop.
    qsizetype position = paragraph.location;
    for (const RunStyle& run : runStyles) {
        // Runs stay inside their line whatever the script answered.
        if (position >= paragraph.end())
            break;
        const TextRange range = TextRange(position, run.length).intersection(paragraph);
        if (range.isEmpty())
            continue; // an empty run styles nothing and leaves the position where it is
        const TextAttributes& spanValues = sheet->computedStyle(run.styleKeyPath).attributedStringSpanValues();
        if (!spanValues.isEmpty())
            Performance::noConversionAddAttributes(backing, spanValues, range);
        if (run.link)
            backing.addAttribute(TextAttribute::Link, *run.link, range);
        // Advancing to the intersection's end, not position + length, means a run cut at the
        // paragraph end leaves position at that end, so the next pass breaks.
        position = range.end();
    }

    if (type == QLatin1String("task")) {
        // The bullet copies the first character's attributes, so it takes that character's
        // styling; any attachment already there is removed from the copy before the bullet goes
        // onto that one character.
        TextAttributes first = backing.attributesAt(paragraph.location);
        first.remove(TextAttribute::Attachment);
        auto bullet = QSharedPointer<TextAttachment>(new OutlineEditorTextAttachment(OutlineEditorTextAttachment::BulletString, first));
        backing.addAttribute(TextAttribute::Attachment, TextAttachment::toVariant(bullet), TextRange(paragraph.location, 1));
    }
}

// --- item queries

std::optional<ItemType> OutlineEditorTextStorageItem::item() const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor.lock();
    // No editor, no script object, or an id the outline does not find all answer nullopt.
    if (!editor || editor->jsOutlineEditor().isAbsent())
        return std::nullopt;
    const ScriptValue outline = editor->jsOutlineEditor().property(OutlineEditor::ScriptMember::outline);
    const ScriptValue found = outline.invoke(Outline::ScriptMember::getItemForID, {editor->scriptContext().string(id)});
    if (found.isAbsent())
        return std::nullopt;
    return ItemType(found);
}

QString OutlineEditorTextStorageItem::trailingGapType() const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor.lock();
    if (!editor || editor->jsOutlineEditor().isAbsent())
        return {};
    const ScriptValue gap = editor->jsOutlineEditor().invoke(OutlineEditor::ScriptMember::getTrailingGapType, {editor->scriptContext().string(id)});
    // Any non-string answer, such as undefined or null, becomes an empty string.
    return gap.isString() ? gap.toString() : QString();
}

TextRange OutlineEditorTextStorageItem::displayedRange(const QString& method) const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor.lock();
    if (!editor || editor->jsOutlineEditor().isAbsent())
        return {};
    const ScriptValue range = editor->jsOutlineEditor().invoke(method, {editor->scriptContext().string(id)});
    // The answer is checked against the storage's current length; anything rangeFromScript rejects
    // becomes an empty range.
    return ScriptGeometry::rangeFromScript(range, editor->textStorage()->length(), qPrintable(method)).value_or(TextRange());
}

TextRange OutlineEditorTextStorageItem::displayedBodyCharacterRange() const
{
    return displayedRange(OutlineEditor::ScriptMember::getDisplayedBodyCharacterRange);
}

TextRange OutlineEditorTextStorageItem::displayedBranchCharacterRange() const
{
    return displayedRange(OutlineEditor::ScriptMember::getDisplayedBranchCharacterRange);
}

// --- geometry and handle

ItemGeometry OutlineEditorTextStorageItem::geometry(TextRange range, LayoutManager* layoutManager) const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor.lock();
    // The handle width follows the editor's item indent, so the handle fills the indent step left
    // of the text.
    const qreal handleWidth = editor ? qreal(editor->computedItemIndent()) : qreal(DefaultHandleWidth);
    TextContainer* container = layoutManager ? layoutManager->firstTextContainer() : nullptr;
    if (!container)
        return {};
    // The glyphs of the range's first character and of the character just after it; their
    // zero-length rectangles mark where the item starts and ends.
    const qsizetype first = layoutManager->glyphIndexForCharacterAtIndex(range.location);
    const qsizetype after = layoutManager->glyphIndexForCharacterAtIndex(range.end());
    const QRectF r1 = layoutManager->boundingRectForGlyphRange(TextRange(first, 0), container);
    const QRectF r2 = layoutManager->boundingRectForGlyphRange(TextRange(after, 0), container);
    ItemGeometry geometry;
    // With r1 at (40, 0, 0, 18) and r2 at (200, 36, 0, 18), the item rectangle runs from (40, 0)
    // to (200, 54).
    geometry.itemRect = QRectF(QPointF(std::min(r1.left(), r2.left()), std::min(r1.top(), r2.top())),
                               QPointF(std::max(r1.right(), r2.right()), std::max(r1.bottom(), r2.bottom())));
    // The handle sits just left of the first glyph, on the first line: with a width of 17 and
    // r1.x() of 40 it spans x 23 to 40.
    geometry.handleRect = QRectF(r1.x() - handleWidth, r1.y(), handleWidth, r1.height());
    return geometry;
}

void OutlineEditorTextStorageItem::drawHandle(QPainter* painter, TextRange range, LayoutManager* layoutManager,
                                              QPointF origin) const
{
    const std::shared_ptr<OutlineEditor> editor = outlineEditor.lock();
    const std::shared_ptr<StyleSheet> sheet = editor ? editor->styleSheet() : nullptr;
    if (!painter || !sheet)
        return;
    const ComputedStyle& style = sheet->computedStyle(styleKeyPath);
    const std::optional<double> size = style.number(QStringLiteral("handle-size"));
    // A missing, infinite, NaN, zero or negative size draws nothing.
    if (!size || !std::isfinite(*size) || *size <= 0)
        return;
    const std::optional<QColor> fill = style.color(QStringLiteral("handle-color"));
    const std::optional<QColor> border = style.color(QStringLiteral("handle-border-color"));
    const double borderWidth = style.number(QStringLiteral("handle-border-width")).value_or(1.0);

    const QRectF handleRect = geometry(range, layoutManager).handleRect;
    // The border shrinks the oval by its width. With size 9 and border 1 the oval is 8, and a
    // centred stroke of 1 brings the outer edge back to 9; a negative side is clamped to 0.
    const qreal side = border ? qreal(*size - borderWidth) : qreal(*size);
    const QSizeF oval(std::max<qreal>(side, 0), std::max<qreal>(side, 0));
    // The oval is centred in the handle rectangle and moved by origin into drawing coordinates. A
    // 17 by 18 handle with an 8 oval gives an offset of (4.5, 5).
    const QPointF topLeft = origin + handleRect.topLeft()
        + QPointF((handleRect.width() - oval.width()) / 2, (handleRect.height() - oval.height()) / 2);

    // One path for every handle of the process, emptied before each use.
    static QPainterPath path;
    // The static path keeps the previous handle's ellipse unless it is cleared.
    path.clear();
    path.addEllipse(QRectF(topLeft, oval));
    // Save and restore leave the caller's painter state as it was.
    painter->save();
    if (fill)
        painter->fillPath(path, *fill);
    if (border) {
        QPen pen(*border);
        // A non-finite border width falls back to 1.0 for the pen.
        pen.setWidthF(std::isfinite(borderWidth) ? borderWidth : 1.0);
        painter->strokePath(path, pen);
    }
    painter->restore();
}
