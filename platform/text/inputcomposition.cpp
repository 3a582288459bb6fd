/*
 * Holds the input method's preedit text and its cursor, set by setPreedit and ended by clear, and
 * paints it at the caret with draw; the static helpers say whether an event commits and which
 * stored range the commit replaces.
 */
#include "platform/text/inputcomposition.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QPainter>

TextRange InputComposition::range(qsizetype caret) const
{
    return isEmpty() ? TextRange::notFound() : TextRange(caret, m_text.size());
}

bool InputComposition::clear()
{
    if (m_text.isEmpty())
        return false;
    m_text.clear();
    return true;
}

void InputComposition::setPreedit(const QInputMethodEvent& event)
{
    m_text = event.preeditString();
    m_cursor = int(m_text.size());
    // The cursor starts at the end of the preedit; a Cursor attribute moves it, and with several
    // the last one wins.
    for (const QInputMethodEvent::Attribute& a : event.attributes())
        if (a.type == QInputMethodEvent::Cursor)
            m_cursor = a.start;
}

bool InputComposition::commits(const QInputMethodEvent& event)
{
    return !event.commitString().isEmpty() || event.replacementLength() > 0;
}

TextRange InputComposition::commitRange(const QInputMethodEvent& event, TextRange selection)
{
    // Only a bare caret takes the event's replacement range, offset from the caret: caret 10 with
    // start -3 and length 3 gives 7 to 10.
    if (event.replacementLength() > 0 && selection.isEmpty())
        return TextRange(selection.location + event.replacementStart(), event.replacementLength());
    return selection;
}

void InputComposition::draw(QPainter* painter, const QRectF& caret, const Style& style) const
{
    if (isEmpty())
        return;
    const QFontMetricsF fm(style.font);
    const qreal width = fm.horizontalAdvance(m_text);
    // Centres the font's line height in the caret rectangle: height 20, line height 16 and ascent
    // 12 put the baseline 14 below its top.
    const qreal baseline = caret.top() + (caret.height() - fm.height()) / 2 + fm.ascent();
    // save and restore keep the font and pen set here off the caller's painter.
    painter->save();
    painter->fillRect(QRectF(caret.x(), caret.y(), width, caret.height()), style.background);
    painter->setFont(style.font);
    painter->setPen(style.text);
    painter->drawText(QPointF(caret.x(), baseline), m_text);
    painter->drawLine(QPointF(caret.x(), baseline + 2), QPointF(caret.x() + width, baseline + 2));
    const qreal cx = caret.x() + fm.horizontalAdvance(m_text.left(m_cursor));
    painter->fillRect(QRectF(cx, caret.y(), style.caretWidth, caret.height()), style.caret);
    painter->restore();
}
