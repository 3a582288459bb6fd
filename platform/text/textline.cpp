/*
 * Lays out a short string as one unwrapped QTextLayout line, in the font its attributes give,
 * falling back to the application font. It draws that line at a baseline point, with its
 * foreground colour and any underline. Width, ascent and descent are measured once, at
 * construction.
 */
#include "platform/text/textline.h"

#include "platform/text/charformats.h"
#include "platform/text/textpainter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLine>

TextLine::TextLine(const QString& text, const TextAttributes& attributes) : m_attributes(attributes)
{
    const QFont font = CharFormats::font(attributes, QGuiApplication::font());
    m_layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    // All columns go on one line with wrapping off, so the width measured is the advance of the
    // whole text.
    line.setNumColumns(int(text.size()));
    line.setPosition(QPointF(0, 0));
    m_layout->endLayout();
    m_width = line.horizontalAdvance();
    m_ascent = line.ascent();
    m_descent = line.descent();
}

TextLine::~TextLine() = default;

void TextLine::draw(QPainter* painter, QPointF baseline) const
{
    if (!painter)
        return;
    painter->save();
    painter->setPen(CharFormats::color(m_attributes, TextAttribute::ForegroundColor, painter->pen().color()));
    // The layout draws from its top-left corner, so the baseline point is moved up by the ascent.
    const QPointF topLeft = baseline - QPointF(0, m_ascent);
    m_layout->draw(painter, topLeft);
    const int underline = CharFormats::underlineMask(m_attributes, TextAttribute::Underline);
    if (underline) {
        const QFontMetricsF fm(m_layout->font());
        TextPainter::drawDecoration(painter, baseline.x(), baseline.x() + m_width, baseline.y() + fm.underlinePos(),
                                    underline, fm.lineWidth(),
                                    CharFormats::color(m_attributes, TextAttribute::UnderlineColor, painter->pen().color()));
    }
    painter->restore();
}
