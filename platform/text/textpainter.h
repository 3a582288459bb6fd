// Draws a layout manager's laid-out paragraphs: background colours and the selection behind,
// then glyphs in their colours (the display's colour where they have none), underlines and strikethroughs (single, double, thick; solid,
// dotted, dashed; by word; in their own colours), baseline offsets, links in the link
// attributes, and attachments by their cells.
#pragma once

#include "platform/text/textattributes.h"
#include "platform/text/textrange.h"

#include <QColor>
#include <QPointF>

class LayoutManager;
class ParagraphLayout;
class QFont;
class QPainter;
class TextDisplay;
class TextView;
struct LineFragment;

class TextPainter {
public:
    explicit TextPainter(LayoutManager* layoutManager);

    void drawBackground(QPainter* painter, TextRange glyphRange, QPointF origin);
    void drawGlyphs(QPainter* painter, TextRange glyphRange, QPointF origin);
    // The layout manager's temporary spelling marks: a dotted red line under each misspelt word.
    void drawSpellingMarks(QPainter* painter, TextRange glyphRange, QPointF origin);

    // One decoration line (underline or strikethrough) from x1 to x2 at y, by its style mask.
    static void drawDecoration(QPainter* painter, qreal x1, qreal x2, qreal y, int mask,
                               qreal thickness, const QColor& color);

private:
    void drawLine(QPainter* painter, const ParagraphLayout& p, int line, qsizetype paragraphStart,
                  QPointF paragraphOrigin, TextRange range);
    void drawDecorations(QPainter* painter, const ParagraphLayout& p, int line, qsizetype from,
                         qsizetype to, const TextAttributes& attrs, const QFont& font, qreal baseline,
                         QPointF paragraphOrigin);

    LayoutManager* m_layoutManager;
    TextDisplay* m_display;
    // Handed to attachment cells as they draw; never read here.
    TextView* m_view;
    QColor m_textColor;
};
