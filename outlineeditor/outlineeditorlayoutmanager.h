// The layout manager of the outline editor. Besides the text layer's own layout and drawing it
//   - installs the outline typesetter, and tells it how wide a paragraph's line-end mark is;
//   - draws the guides in the background: one vertical line per guide range the editor
//     reports, from under the handle of the range's first item down to the bottom of its last
//     item's last line, all stroked at once;
//   - has every drawn item draw its handle, over the guides, whether or not guides are drawn;
//   - draws the marks of invisible characters (space, tab, line end, the line end of a folded
//     or filtered item, line separator) under the glyphs, inside the selection only.
//
// The five marks and their widths are built from the marks' colour and font each time the
// font is assigned, and at no other time: none exists before the first style is applied.
// The layout manager holds its editor strongly (only the typesetter reads it; drawing reaches
// the editor through the text storage); the owner of the text system breaks the cycle by
// replacing the layout manager when the editor changes.
#pragma once

#include "outlineeditor/outlineeditortextstorageitem.h"
#include "outlineeditor/outlineeditortype.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/textline.h"
#include "style/computedstyle.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <array>
#include <memory>
#include <optional>

class OutlineEditorTextStorage;

class OutlineEditorLayoutManager : public LayoutManager {
    Q_OBJECT
public:
    enum class Invisible { Space, Tab, Newline, NewlineGap, LineSeparator };
    // Where a mark goes: its baseline's left end, in the painter's coordinates.
    struct InvisibleMark {
        Invisible kind;
        QPointF baseline;
    };

    explicit OutlineEditorLayoutManager(std::shared_ptr<OutlineEditorType> outlineEditor, QObject* parent = nullptr);
    ~OutlineEditorLayoutManager() override;

    const std::shared_ptr<OutlineEditorType>& outlineEditor() const { return m_outlineEditor; }

    // The editor's base style: assigning a present style takes the guide and mark colours, the
    // guide width and the marks' font from it (each with its default), which rebuilds the
    // marks. An absent style changes nothing.
    const std::optional<ComputedStyle>& outlineEditorComputedStyle() const { return m_outlineEditorComputedStyle; }
    void setOutlineEditorComputedStyle(const std::optional<ComputedStyle>& style);

    // Assigning any of these redraws the whole text; assigning the font rebuilds the marks.
    bool drawGuides() const { return m_drawGuides; }
    void setDrawGuides(bool on);
    QColor guidesColor() const { return m_guidesColor; }
    void setGuidesColor(const QColor& color);
    qreal guidesWidth() const { return m_guidesWidth; }
    void setGuidesWidth(qreal width);
    bool drawInvisibles() const { return m_drawInvisibles; }
    void setDrawInvisibles(bool on);
    QColor invisiblesColor() const { return m_invisiblesColor; }
    void setInvisiblesColor(const QColor& color);
    QFont invisiblesFont() const { return m_invisiblesFont; }
    void setInvisiblesFont(const QFont& font);

    // A mark ("·", "→", "¶", "¶–¶", "↵"); null until the font is first assigned.
    const TextLine* invisible(Invisible kind) const { return m_invisibles[size_t(kind)].get(); }
    qreal newlineInvisibleAdvance() const { return m_newlineInvisibleAdvance; }
    qreal newlineGapInvisibleAdvance() const { return m_newlineGapInvisibleAdvance; }
    qreal lineSeparatorInvisibleAdvance() const { return m_lineSeparatorInvisibleAdvance; }

    // The width of the line-end mark after `range`: the line separator's when the character
    // just past the range is one; else the gap mark's for an item whose trailing gap type is
    // "collapsed" or "filtered"; else the newline mark's.
    qreal lineBreakInvisibleAdvance(const std::optional<OutlineEditorTextStorageItem>& item, TextRange range) const;

    // The guides of the paragraphs of `glyphRange`, drawn at `origin`: one path of vertical
    // lines. A guide whose first or last item lies outside those paragraphs is cut at their
    // top or bottom, so that nothing outside them is filled or laid out (lines far away would
    // cost a fill, and laying out lines above would move the ones drawn). Empty without an
    // outline storage or its editor.
    QPainterPath guidesPath(TextRange glyphRange, QPointF origin);
    // The marks to draw for the characters of `glyphRange` inside the displayed selection.
    QList<InvisibleMark> invisibleMarks(TextRange glyphRange, QPointF origin);

    // The text layer's background, then the guides and the handles.
    void drawBackground(QPainter* painter, TextRange glyphRange, QPointF origin) override;
    // The marks, then the text layer's glyphs (task bullets included).
    void drawGlyphs(QPainter* painter, TextRange glyphRange, QPointF origin) override;

private:
    // Where the first glyph of an item's first line goes, as the typesetter will put it.
    qreal firstGlyphX(const OutlineEditorTextStorageItem& item) const;
    OutlineEditorTextStorage* outlineStorage() const;
    void buildInvisibles();
    void redisplayAll();
    bool isGapLineEnd(const std::optional<OutlineEditorTextStorageItem>& item) const;

    std::shared_ptr<OutlineEditorType> m_outlineEditor;
    std::array<std::unique_ptr<TextLine>, 5> m_invisibles;
    qreal m_newlineInvisibleAdvance = 0;
    qreal m_newlineGapInvisibleAdvance = 0;
    qreal m_lineSeparatorInvisibleAdvance = 0;
    std::optional<ComputedStyle> m_outlineEditorComputedStyle;
    bool m_drawGuides = true;
    QColor m_guidesColor;
    qreal m_guidesWidth = 1.0;
    bool m_drawInvisibles = true;
    QColor m_invisiblesColor;
    QFont m_invisiblesFont;
};
