#include "outlineeditor/outlineeditortypesetter.h"

#include "outlineeditor/outlineeditorlayoutmanager.h"
#include "outlineeditor/outlineeditortextcontainer.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "platform/text/charformats.h"
#include "platform/text/drawing.h"

namespace {
const QString TaskType = QStringLiteral("task");
} // namespace

// The range whose next character decides the line's end mark: the paragraph, whose line end
// is its "\n", except for a line that a line separator ends, whose mark is that separator's.
TextRange OutlineEditorTypesetter::lineEndMarkRange(TextRange glyphRange) const
{
    const TextRange paragraph = paragraphCharacterRange();
    const AttributedString* text = attributedString();
    const qsizetype last = glyphRange.end() - 1;
    if (text && last >= paragraph.location && last < text->length() && text->characterAt(last) == QChar::LineSeparator)
        return TextRange::fromBounds(paragraph.location, last);
    return paragraph;
}

OutlineEditorTextStorage* OutlineEditorTypesetter::outlineStorage() const
{
    return layoutManager() ? dynamic_cast<OutlineEditorTextStorage*>(layoutManager()->textStorage()) : nullptr;
}

void OutlineEditorTypesetter::beginParagraph()
{
    // Once per paragraph, before its first line; the look-up fills the paragraph when it is
    // unfilled, which is what fills a region as it scrolls in.
    if (OutlineEditorTextStorage* storage = outlineStorage())
        m_currentTextStorageItem = storage->storageItemAt(paragraphCharacterRange().location);
    m_paragraphMarkWidth.reset();
    Typesetter::beginParagraph();
}

void OutlineEditorTypesetter::endParagraph()
{
    Typesetter::endParagraph();
    m_currentTextStorageItem.reset();
    m_paragraphMarkWidth.reset();
}

void OutlineEditorTypesetter::getLineFragmentRect(QRectF& fragment, QRectF& used, QRectF& remaining,
                                                  qsizetype startGlyph, const QRectF& proposed, qreal lineSpacing,
                                                  qreal paragraphSpacingBefore, qreal paragraphSpacingAfter)
{
    if (auto* container = dynamic_cast<OutlineEditorTextContainer*>(currentTextContainer()))
        container->setItemIndentLevel(m_currentTextStorageItem ? m_currentTextStorageItem->indentLevel : 1);
    Typesetter::getLineFragmentRect(fragment, used, remaining, startGlyph, proposed, lineSpacing,
                                    paragraphSpacingBefore, paragraphSpacingAfter);

    const qsizetype first = paragraphGlyphRange().location;
    if (startGlyph == first || !m_currentTextStorageItem || !layoutManager()
        || m_currentTextStorageItem->type != TaskType)
        return;
    // A continuation line of a task starts under the glyph after the bullet and its space.
    const qreal shift = layoutManager()->locationForGlyphAtIndex(first + 2).x()
        - layoutManager()->locationForGlyphAtIndex(first).x();
    fragment.setX(fragment.x() + shift); // keeps the right edge: the width shrinks by the shift
}

void OutlineEditorTypesetter::willSetLineFragmentRect(QRectF& fragment, TextRange glyphRange, QRectF& used,
                                                      qreal& baselineOffset)
{
    const ParagraphStyle& style = currentParagraphStyle();
    const TextRange paragraph = paragraphCharacterRange();
    const AttributedString* text = attributedString();
    const QFont fallback = layoutManager() ? layoutManager()->defaultFont() : QFont();
    const QFont font = text ? CharFormats::font(text->attributesAt(paragraph.location), fallback) : fallback;

    qreal extra = fragment.height() - used.height();
    qreal before = 0;
    if (glyphRange.location != 0 && extra > 0 && glyphRange.location == paragraphGlyphRange().location) {
        before = style.paragraphSpacingBefore;
        extra -= before;
    }
    const qreal after = extra > 0 ? style.paragraphSpacing : 0;

    fragment.setWidth(used.x() - fragment.x() + used.width());
    if (auto* lm = dynamic_cast<OutlineEditorLayoutManager*>(layoutManager())) {
        const TextRange markRange = lineEndMarkRange(glyphRange);
        qreal room = 0;
        if (markRange != paragraph) {
            room = lm->lineBreakInvisibleAdvance(m_currentTextStorageItem, markRange);
        } else {
            // The same for every line of the paragraph: asked of the item once.
            if (!m_paragraphMarkWidth)
                m_paragraphMarkWidth = lm->lineBreakInvisibleAdvance(m_currentTextStorageItem, paragraph);
            room = *m_paragraphMarkWidth;
        }
        fragment.setWidth(fragment.width() + room);
    }

    baselineOffset = Drawing::xHeight(font) * 0.5 + (before + fragment.height() - after) * 0.5;
}

TextAttributes OutlineEditorTypesetter::attributesForExtraLineFragment()
{
    if (auto* lm = dynamic_cast<OutlineEditorLayoutManager*>(layoutManager())) {
        if (const std::shared_ptr<OutlineEditorType> editor = lm->outlineEditor(); editor && editor->computedStyle())
            return editor->computedStyle()->inheritedAttributedStringValues();
    }
    return Typesetter::attributesForExtraLineFragment();
}
