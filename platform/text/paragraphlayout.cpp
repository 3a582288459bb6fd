/*
 * Converts between paragraph-relative character offsets, y positions and caret x positions for one
 * laid-out paragraph. The line lookups scan the line fragments in order. The x conversions go
 * through the QTextLayout line with the same index, and they clamp their answers to that line's
 * characters. lineEndOffset supplies the last caret position that offsetForX may return.
 */
#include "platform/text/paragraphlayout.h"

#include <QTextLine>
#include <algorithm>

int ParagraphLayout::lineForOffset(qsizetype offset) const
{
    if (lines.empty())
        return -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        const LineFragment& l = lines[size_t(i)];
        if (offset < l.start + l.length)
            return i;
    }
    return int(lines.size()) - 1;
}

int ParagraphLayout::lineForY(qreal y) const
{
    if (lines.empty())
        return -1;
    for (int i = 0; i < int(lines.size()); ++i)
        if (y < lines[size_t(i)].rect.bottom())
            return i;
    return int(lines.size()) - 1;
}

qreal ParagraphLayout::xForOffset(int line, qsizetype offset) const
{
    if (line < 0 || line >= int(lines.size()))
        return 0;
    const QTextLine tl = textLayout->lineAt(line);
    // Offsets inside or after the separator map to the caret after the last content character.
    offset = std::clamp<qsizetype>(offset, 0, contentLength);
    return tl.cursorToX(int(offset));
}

qsizetype ParagraphLayout::lineEndOffset(int line) const
{
    const LineFragment& l = lines[size_t(line)];
    // The last line's length includes the separator, so capping at contentLength leaves it out.
    qsizetype end = std::min(l.start + l.length, contentLength);
    // A line broken by U+2028 keeps the caret before the break.
    if (end > l.start && textLayout->text().at(end - 1) == QChar::LineSeparator)
        --end;
    return end;
}

qsizetype ParagraphLayout::offsetForX(int line, qreal x) const
{
    if (line < 0 || line >= int(lines.size()))
        return 0;
    const QTextLine tl = textLayout->lineAt(line);
    const qsizetype o = tl.xToCursor(x, QTextLine::CursorBetweenCharacters);
    // Clamping to lineEndOffset keeps the caret before a trailing break even when x lies past the
    // line's end.
    return std::clamp<qsizetype>(o, lines[size_t(line)].start, lineEndOffset(line));
}

qsizetype ParagraphLayout::glyphOffsetForX(int line, qreal x, qreal* fraction) const
{
    if (fraction)
        *fraction = 0;
    if (line < 0 || line >= int(lines.size()))
        return 0;
    const LineFragment& l = lines[size_t(line)];
    const QTextLine tl = textLayout->lineAt(line);
    const qsizetype end = std::min(l.start + l.length, contentLength);
    // An empty line has no glyph, so the answer is its start with a fraction of 0.
    if (end == l.start)
        return l.start;
    qsizetype o = tl.xToCursor(x, QTextLine::CursorOnCharacter);
    // The upper bound is end - 1 because the answer names a character, and the line's last
    // character sits at end - 1.
    o = std::clamp<qsizetype>(o, l.start, end - 1);
    // Past the line's end the clamp can land inside the last cluster (a surrogate pair's low
    // half): answer the cluster's first character.
    if (!textLayout->isValidCursorPosition(int(o)))
        o = std::max<qsizetype>(textLayout->previousCursorPosition(int(o)), l.start);
    const qreal x0 = tl.cursorToX(int(o));
    const qsizetype next = textLayout->nextCursorPosition(int(o));
    // The glyph spans x0 to x1, and the fraction is (x - x0) / (x1 - x0): a glyph from 10 to 20
    // with x = 15 gives 0.5.
    const qreal x1 = tl.cursorToX(int(std::min(next, end)));
    if (fraction && x1 != x0)
        *fraction = std::clamp<qreal>((x - x0) / (x1 - x0), 0, 1);
    // On the line's last cluster, an x beyond the natural width counts as fully across it, even
    // when x0 equals x1.
    if (fraction && x >= tl.x() + tl.naturalTextWidth() && next >= end)
        *fraction = 1;
    return o;
}
