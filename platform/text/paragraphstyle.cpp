/*
 * Provides a shared default style, derives a line's height from a style's multiple and its bounds,
 * and compares styles field by field.
 */
#include "platform/text/paragraphstyle.h"

#include <algorithm>

const ParagraphStyle& ParagraphStyle::defaultStyle()
{
    // A function-local static is built once, on the first call, and returned to every caller.
    static const ParagraphStyle style;
    return style;
}

qreal ParagraphStyle::lineHeight(qreal naturalHeight) const
{
    // The multiple applies first, then the floor, then the cap. Natural 12 with a multiple of 1.5,
    // a minimum of 20 and a maximum of 16 gives 18, then 20, then 16, so the cap wins.
    qreal h = lineHeightMultiple > 0 ? naturalHeight * lineHeightMultiple : naturalHeight;
    if (minimumLineHeight > 0)
        h = std::max(h, minimumLineHeight);
    if (maximumLineHeight > 0)
        h = std::min(h, maximumLineHeight);
    return h;
}

bool operator==(const ParagraphStyle& a, const ParagraphStyle& b)
{
    // Every field takes part, so runs merge only when all of them match.
    return a.alignment == b.alignment && a.lineSpacing == b.lineSpacing
        && a.paragraphSpacing == b.paragraphSpacing
        && a.paragraphSpacingBefore == b.paragraphSpacingBefore
        && a.lineHeightMultiple == b.lineHeightMultiple
        && a.minimumLineHeight == b.minimumLineHeight
        && a.maximumLineHeight == b.maximumLineHeight
        && a.firstLineHeadIndent == b.firstLineHeadIndent && a.headIndent == b.headIndent
        && a.tailIndent == b.tailIndent && a.tabStops == b.tabStops
        && a.defaultTabInterval == b.defaultTabInterval;
}
