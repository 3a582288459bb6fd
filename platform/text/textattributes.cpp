/*
 * Builds the list of standard attribute names once and returns that same list to every caller.
 */
#include "platform/text/textattributes.h"

#include <QStringList>

const QStringList& TextAttribute::standardNames()
{
    // A function-local static, so it is built on the first call, thread-safe under C++11, and kept
    // until exit.
    static const QStringList names = {
        Font, ParagraphStyle, ForegroundColor, BackgroundColor, Ligature, Kern, Strikethrough,
        Underline, StrokeColor, StrokeWidth, Shadow, TextEffect, Attachment, Link, BaselineOffset,
        UnderlineColor, StrikethroughColor, Obliqueness, Expansion, WritingDirection,
        VerticalGlyphForm, Cursor, ToolTip, MarkedClauseSegment, TextAlternatives, SpellingState,
        Superscript, GlyphInfo,
    };
    return names;
}
