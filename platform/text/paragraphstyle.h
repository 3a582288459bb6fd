// The paragraph style attribute value: spacing, line height, indents, alignment and tab stops.
// A plain value compared by its fields, so runs holding equal styles merge.
#pragma once

#include <QList>
#include <QMetaType>
#include <Qt>

class ParagraphStyle {
public:
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal lineSpacing = 0;            // added below every line
    qreal paragraphSpacing = 0;       // added below the last line of the paragraph
    qreal paragraphSpacingBefore = 0; // added above the first line (never for the text's first)
    qreal lineHeightMultiple = 0;     // 0: the font's natural height
    qreal minimumLineHeight = 0;      // 0: no floor
    qreal maximumLineHeight = 0;      // 0: no cap
    qreal firstLineHeadIndent = 0;
    qreal headIndent = 0;
    qreal tailIndent = 0;             // > 0: from the leading margin; < 0: from the trailing one
    QList<qreal> tabStops;            // positions from the line fragment's start
    qreal defaultTabInterval = 28;

    static const ParagraphStyle& defaultStyle();

    // The height of a line whose glyphs are `naturalHeight` high.
    qreal lineHeight(qreal naturalHeight) const;

    friend bool operator==(const ParagraphStyle& a, const ParagraphStyle& b);
    friend bool operator!=(const ParagraphStyle& a, const ParagraphStyle& b) { return !(a == b); }
};

Q_DECLARE_METATYPE(ParagraphStyle)
