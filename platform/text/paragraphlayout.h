// The laid-out form of one paragraph: its QTextLayout (the text without its separator), its line
// fragments and its attribute segments. Positions are relative to the paragraph: character
// offsets from its first character, y from its top, x in container coordinates. So a cached
// layout stays valid when edits elsewhere move the paragraph.
#pragma once

#include "platform/text/textattributes.h"

#include <QRectF>
#include <QTextLayout>
#include <memory>
#include <vector>

struct LineFragment {
    QRectF rect;            // the line fragment, spacing included
    QRectF usedRect;        // the glyphs' extent
    qreal baselineOffset = 0; // from rect's top to the baseline
    qsizetype start = 0;    // first character of the line
    qsizetype length = 0;   // characters of the line; the last line also holds the separator
};

struct AttributeSegment {
    qsizetype start = 0;
    qsizetype length = 0;
    TextAttributes attributes;
};

class ParagraphLayout {
public:
    std::unique_ptr<QTextLayout> textLayout;
    std::vector<LineFragment> lines;
    std::vector<AttributeSegment> segments;
    qsizetype contentLength = 0;   // without the separator
    qsizetype separatorLength = 0;
    qreal height = 0;

    qsizetype length() const { return contentLength + separatorLength; }
    // The line showing `offset`; offsets in or after the separator belong to the last line.
    int lineForOffset(qsizetype offset) const;
    // The line whose fragment holds `y` (clamped to the first and last lines).
    int lineForY(qreal y) const;
    // The caret x of `offset` on `line`, in container coordinates.
    qreal xForOffset(int line, qsizetype offset) const;
    // The caret offset nearest to `x` on `line`; never inside a surrogate pair or a cluster,
    // never after a line's trailing break.
    qsizetype offsetForX(int line, qreal x) const;
    // The offset of the glyph under `x` on `line` and how far across it `x` lies.
    qsizetype glyphOffsetForX(int line, qreal x, qreal* fraction) const;
    // The last caret position of a line: before its separator or its trailing line separator.
    qsizetype lineEndOffset(int line) const;
};
