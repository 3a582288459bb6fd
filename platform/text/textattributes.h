// The attribute vocabulary of attributed text: a dictionary from attribute name to value, the
// attribute names (their string values are the conventional ones, so names that arrive as text
// from style data match), and the underline and strikethrough style mask.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

using TextAttributes = QHash<QString, QVariant>;

namespace TextAttribute {
// Value types: Font QFont, ParagraphStyle ParagraphStyle, colours QColor, Underline and
// Strikethrough an int mask (UnderlineStyle), Kern, BaselineOffset, Expansion, Obliqueness and
// StrokeWidth qreal, Link QString or QUrl, Attachment QSharedPointer<TextAttachment>, Cursor QCursor.
inline const QString Font = QStringLiteral("NSFont");
inline const QString ParagraphStyle = QStringLiteral("NSParagraphStyle");
inline const QString ForegroundColor = QStringLiteral("NSColor");
inline const QString BackgroundColor = QStringLiteral("NSBackgroundColor");
inline const QString Ligature = QStringLiteral("NSLigature");
inline const QString Kern = QStringLiteral("NSKern");
inline const QString Strikethrough = QStringLiteral("NSStrikethrough");
inline const QString Underline = QStringLiteral("NSUnderline");
inline const QString StrokeColor = QStringLiteral("NSStrokeColor");
inline const QString StrokeWidth = QStringLiteral("NSStrokeWidth");
inline const QString Shadow = QStringLiteral("NSShadow");
inline const QString TextEffect = QStringLiteral("NSTextEffect");
inline const QString Attachment = QStringLiteral("NSAttachment");
inline const QString Link = QStringLiteral("NSLink");
inline const QString BaselineOffset = QStringLiteral("NSBaselineOffset");
inline const QString UnderlineColor = QStringLiteral("NSUnderlineColor");
inline const QString StrikethroughColor = QStringLiteral("NSStrikethroughColor");
inline const QString Obliqueness = QStringLiteral("NSObliqueness");
inline const QString Expansion = QStringLiteral("NSExpansion");
inline const QString WritingDirection = QStringLiteral("NSWritingDirection");
inline const QString VerticalGlyphForm = QStringLiteral("CTVerticalForms");
inline const QString Cursor = QStringLiteral("NSCursor");
inline const QString ToolTip = QStringLiteral("NSToolTip");
inline const QString MarkedClauseSegment = QStringLiteral("NSMarkedClauseSegment");
inline const QString TextAlternatives = QStringLiteral("NSTextAlternatives");
inline const QString SpellingState = QStringLiteral("NSSpellingState");
inline const QString Superscript = QStringLiteral("NSSuperScript");
inline const QString GlyphInfo = QStringLiteral("NSGlyphInfo");
// Marks a paragraph whose attributes were filled from its item's style record.
inline const QString StorageItemID = QStringLiteral("StorageItemID");

// The 28 standard names, in their conventional order.
const QStringList& standardNames();
} // namespace TextAttribute

// Underline and strikethrough values: a style, a pattern and the by-word flag, or-ed together.
namespace UnderlineStyle {
enum : int {
    None = 0,
    Single = 0x01,
    Thick = 0x02,
    Double = 0x09,
    StyleMask = 0xff,
    PatternSolid = 0x000,
    PatternDot = 0x100,
    PatternDash = 0x200,
    PatternDashDot = 0x300,
    PatternDashDotDot = 0x400,
    PatternMask = 0x700,
    ByWord = 0x8000,
};
} // namespace UnderlineStyle
