// The typesetter: lays out one paragraph at a time for the layout manager, one line after the
// other on a QTextLayout, asking the overridable hooks for each line's fragment, its final
// fragment and baseline, and for the attributes of the empty line after a final line break.
//
// Glyph indices equal character indices. The paragraph character range excludes the
// paragraph's separator; the glyph range of its last line includes it.
#pragma once

#include "platform/text/paragraphlayout.h"
#include "platform/text/paragraphstyle.h"
#include "platform/text/textrange.h"

#include <QFont>
#include <QRectF>
#include <memory>
#include <optional>

class AttributedString;
class LayoutManager;
class TextContainer;

class Typesetter {
public:
    Typesetter();
    virtual ~Typesetter();

    // --- hooks
    virtual void beginParagraph() { }
    virtual void endParagraph() { }
    // The fragment, used and remaining rectangles for a line starting at `startGlyph`. The base
    // applies the paragraph's indents and asks the container. Only x and width of the fragment
    // matter here: its height is set from the line once the line is broken.
    virtual void getLineFragmentRect(QRectF& fragment, QRectF& used, QRectF& remaining,
                                     qsizetype startGlyph, const QRectF& proposed,
                                     qreal lineSpacing, qreal paragraphSpacingBefore,
                                     qreal paragraphSpacingAfter);
    // The last word on a line's rectangles and baseline offset (from the fragment's top).
    virtual void willSetLineFragmentRect(QRectF& fragment, TextRange glyphRange, QRectF& used,
                                         qreal& baselineOffset);
    // Attributes of the empty line after a final separator; the base takes the last character's.
    virtual TextAttributes attributesForExtraLineFragment();

    // --- state while laying out
    TextContainer* currentTextContainer() const { return m_container; }
    const AttributedString* attributedString() const;
    LayoutManager* layoutManager() const { return m_layoutManager; }
    TextRange paragraphCharacterRange() const { return m_paragraphRange; }
    TextRange paragraphGlyphRange() const { return m_paragraphRange; }
    const ParagraphStyle& currentParagraphStyle() const { return m_style; }
    bool isLayingOut() const { return m_layout != nullptr; }
    // The position of a glyph of the paragraph being laid out, relative to its line fragment's
    // origin (x along the line, y the baseline), once its line is set.
    std::optional<QPointF> locationInCurrentParagraph(qsizetype glyph) const;

    // --- driven by the layout manager
    std::unique_ptr<ParagraphLayout> layoutParagraph(LayoutManager* layoutManager,
                                                     TextContainer* container,
                                                     TextRange paragraph, qreal top);
    // The extra line fragment at `top`: fragment, used rect and baseline offset.
    LineFragment layoutExtraLineFragment(LayoutManager* layoutManager, TextContainer* container,
                                         qreal top);

private:
    void buildFormats(ParagraphLayout& result, const QString& text, const QFont& baseFont);

    LayoutManager* m_layoutManager = nullptr;
    TextContainer* m_container = nullptr;
    TextRange m_paragraphRange;
    ParagraphStyle m_style;
    ParagraphLayout* m_layout = nullptr;
};
