// The typesetter of the outline editor. Around the text layer's own line breaking it
//   - finds the paragraph's storage item once, when the paragraph begins, and tells the text
//     container its indent level before every line (a paragraph without an item is indented
//     one step);
//   - hangs the continuation lines of a task after its bullet: they start where the line's
//     third glyph (the one after the bullet and its space) starts on the first line;
//   - trims every line fragment to the glyphs it holds plus the room of the paragraph's
//     line-end mark (the layout manager's width of that mark);
//   - puts the baseline so that the middle of the x-height sits in the middle of the line's
//     content height (the fragment without its spacing before and after);
//   - gives the empty line after the text's last line end the editor's base style.
#pragma once

#include "outlineeditor/outlineeditortextstorageitem.h"
#include "platform/text/typesetter.h"

#include <optional>

class OutlineEditorTextStorage;

class OutlineEditorTypesetter : public Typesetter {
public:
    // The storage item of the paragraph being laid out: none between paragraphs and for a
    // paragraph without one.
    const std::optional<OutlineEditorTextStorageItem>& currentTextStorageItem() const { return m_currentTextStorageItem; }

    void beginParagraph() override;
    void endParagraph() override;
    void getLineFragmentRect(QRectF& fragment, QRectF& used, QRectF& remaining, qsizetype startGlyph,
                             const QRectF& proposed, qreal lineSpacing, qreal paragraphSpacingBefore,
                             qreal paragraphSpacingAfter) override;
    void willSetLineFragmentRect(QRectF& fragment, TextRange glyphRange, QRectF& used, qreal& baselineOffset) override;
    TextAttributes attributesForExtraLineFragment() override;

private:
    OutlineEditorTextStorage* outlineStorage() const;
    TextRange lineEndMarkRange(TextRange glyphRange) const;

    std::optional<OutlineEditorTextStorageItem> m_currentTextStorageItem;
    std::optional<qreal> m_paragraphMarkWidth;
};
