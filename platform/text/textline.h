// One line of styled text, measured and drawn at a baseline point: for marks such as bullets
// and invisible-character symbols that are drawn outside the laid-out text.
#pragma once

#include "platform/text/textattributes.h"

#include <QPointF>
#include <QTextLayout>
#include <memory>

class QPainter;

class TextLine {
public:
    TextLine(const QString& text, const TextAttributes& attributes);
    ~TextLine();

    QString text() const { return m_layout->text(); }
    // The typographic width, trailing spaces included.
    qreal width() const { return m_width; }
    qreal ascent() const { return m_ascent; }
    qreal descent() const { return m_descent; }
    // Draws the line with its baseline starting at `baseline`.
    void draw(QPainter* painter, QPointF baseline) const;

private:
    std::unique_ptr<QTextLayout> m_layout;
    TextAttributes m_attributes;
    qreal m_width = 0;
    qreal m_ascent = 0;
    qreal m_descent = 0;
};
