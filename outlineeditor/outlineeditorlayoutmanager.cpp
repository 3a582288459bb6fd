/*
 * Sets up the outline layout manager with its typesetter, background layout off and non-contiguous
 * layout allowed, and keeps the guide and invisible-mark settings. Every setter stores its value
 * and then invalidates display for every glyph. A style applied through
 * setOutlineEditorComputedStyle is passed into those setters, each with its default. Only the font
 * setter rebuilds the five marks and caches the widths of the three line-end marks.
 * lineBreakInvisibleAdvance then picks one of those cached widths from the character after a range
 * and the item's trailing gap.
 */
#include "outlineeditor/outlineeditorlayoutmanager.h"

#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditortypesetter.h"
#include "platform/text/drawing.h"

namespace {
// In the order of OutlineEditorLayoutManager::Invisible.
const std::array<QString, 5> InvisibleStrings = {
    QStringLiteral("\u00B7"),             // space
    QStringLiteral("\u2192"),             // tab
    QStringLiteral("\u00B6"),             // line end
    QStringLiteral("\u00B6\u2013\u00B6"), // line end of a folded or filtered item
    QStringLiteral("\u21B5"),             // line separator
};
// The starting colour of both the guides and the marks, and the fallback whenever a style has no
// colour entry for them.
const QColor DefaultColor = QColor(0, 0, 255);
} // namespace

OutlineEditorLayoutManager::OutlineEditorLayoutManager(std::shared_ptr<OutlineEditorType> outlineEditor, QObject* parent)
    : LayoutManager(parent), m_outlineEditor(std::move(outlineEditor)), m_guidesColor(DefaultColor),
      m_invisiblesColor(DefaultColor), m_invisiblesFont(Drawing::userFont(0))
{
    // The layout manager takes ownership of the typesetter through the unique_ptr.
    setTypesetter(std::make_unique<OutlineEditorTypesetter>());
    setBackgroundLayoutEnabled(false);
    // Non-contiguous layout lets a range be laid out without first laying out all the text before
    // it.
    setAllowsNonContiguousLayout(true);
}

OutlineEditorLayoutManager::~OutlineEditorLayoutManager()
{
    // Let go of the storage while the editor, which may own it, is still held.
    setTextStorage(nullptr);
}

OutlineEditorTextStorage* OutlineEditorLayoutManager::outlineStorage() const
{
    // Null when there is no storage or when the storage is not an outline storage, so callers must
    // check the result.
    return dynamic_cast<OutlineEditorTextStorage*>(textStorage());
}

void OutlineEditorLayoutManager::setOutlineEditorComputedStyle(const std::optional<ComputedStyle>& style)
{
    // An absent style is still stored, but it leaves the current colours, width and font as they
    // were.
    m_outlineEditorComputedStyle = style;
    if (!style)
        return;
    // Each setter redisplays on its own, so one style causes four full redisplays and one rebuild
    // of the marks.
    setGuidesColor(style->color(QStringLiteral("guide-line-color")).value_or(DefaultColor));
    setGuidesWidth(style->number(QStringLiteral("guide-line-width")).value_or(1.0));
    setInvisiblesColor(style->color(QStringLiteral("invisibles-color")).value_or(DefaultColor));
    const QVariant font = style->attributedStringValues().value(TextAttribute::Font);
    // Only a value whose type is QFont is taken; a missing or differently typed font attribute
    // falls back to the system font, not the user font the constructor started with.
    setInvisiblesFont(font.metaType() == QMetaType::fromType<QFont>() ? font.value<QFont>() : Drawing::systemFont(0));
}

void OutlineEditorLayoutManager::redisplayAll()
{
    invalidateDisplayForGlyphRange(TextRange(0, numberOfGlyphs()));
}

void OutlineEditorLayoutManager::setDrawGuides(bool on)
{
    m_drawGuides = on;
    redisplayAll();
}

void OutlineEditorLayoutManager::setGuidesColor(const QColor& color)
{
    m_guidesColor = color;
    redisplayAll();
}

void OutlineEditorLayoutManager::setGuidesWidth(qreal width)
{
    m_guidesWidth = width;
    redisplayAll();
}

void OutlineEditorLayoutManager::setDrawInvisibles(bool on)
{
    m_drawInvisibles = on;
    redisplayAll();
}

void OutlineEditorLayoutManager::setInvisiblesColor(const QColor& color)
{
    m_invisiblesColor = color;
    redisplayAll();
}

void OutlineEditorLayoutManager::setInvisiblesFont(const QFont& font)
{
    m_invisiblesFont = font;
    // The marks are rebuilt before the redisplay so that the redraw uses the new marks.
    buildInvisibles();
    redisplayAll();
}

void OutlineEditorLayoutManager::buildInvisibles()
{
    // The colour is read only here, so a later setInvisiblesColor alone leaves the already built
    // marks in their old colour until the font is next assigned.
    const TextAttributes attributes{{TextAttribute::ForegroundColor, m_invisiblesColor},
                                    {TextAttribute::Font, m_invisiblesFont}};
    // Index i matches the Invisible enum because InvisibleStrings is listed in that order.
    for (size_t i = 0; i < InvisibleStrings.size(); ++i)
        m_invisibles[i] = std::make_unique<TextLine>(InvisibleStrings[i], attributes);
    // The widths are cached so that lineBreakInvisibleAdvance never has to measure a mark.
    m_newlineInvisibleAdvance = invisible(Invisible::Newline)->width();
    m_newlineGapInvisibleAdvance = invisible(Invisible::NewlineGap)->width();
    m_lineSeparatorInvisibleAdvance = invisible(Invisible::LineSeparator)->width();
}

bool OutlineEditorLayoutManager::isGapLineEnd(const std::optional<OutlineEditorTextStorageItem>& item) const
{
    // Without an item the line end is treated as a plain newline.
    if (!item)
        return false;
    const QString gap = item->trailingGapType();
    return gap == QLatin1String("collapsed") || gap == QLatin1String("filtered");
}

qreal OutlineEditorLayoutManager::lineBreakInvisibleAdvance(const std::optional<OutlineEditorTextStorageItem>& item,
                                                            TextRange range) const
{
    // The test looks at the character just past the range: for a range at 4 of length 6, that is
    // the character at 10.
    const TextStorage* storage = textStorage();
    // Past the end of the text there is no character to go by: the paragraph's own mark.
    if (storage && range.end() >= 0 && range.end() < storage->length()
        && storage->characterAt(range.end()) == QChar::LineSeparator)
        return m_lineSeparatorInvisibleAdvance;
    // If the character past the range is not a line separator, an item folded or filtered away
    // gets the wider gap mark and every other item gets the plain newline mark.
    return isGapLineEnd(item) ? m_newlineGapInvisibleAdvance : m_newlineInvisibleAdvance;
}
