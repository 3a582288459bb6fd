/*
 * Holds what one palette row draws: title, highlighted positions, title formats, detail and
 * indentation, with colours taken from a QPalette given at construction. Title and detail colours
 * can be set directly or reset from the background style.
 */
#include "palettes/choicepalettetablecellview.h"

ChoicePaletteTableCellView::ChoicePaletteTableCellView(bool isHeader, const QPalette& palette)
    : m_isHeader(isHeader), m_palette(palette)
{
    // The selected-text background at half opacity.
    m_highlightColor = palette.color(QPalette::Active, QPalette::Highlight);
    // Half the alpha lets the match colour show the title beneath it.
    m_highlightColor.setAlphaF(0.5);
    // A header starts in the placeholder colour and an entry in the window text colour;
    // setBackgroundStyle later replaces both title and detail colours.
    m_titleColor = isHeader ? palette.color(QPalette::PlaceholderText) : labelColor();
    m_detailColor = palette.color(QPalette::PlaceholderText);
}

void ChoicePaletteTableCellView::setBackgroundStyle(BackgroundStyle style)
{
    m_backgroundStyle = style;
    updateLabelColors();
}

void ChoicePaletteTableCellView::updateLabelColors()
{
    // Raised and Lowered leave whatever colours were set before.
    switch (m_backgroundStyle) {
    case BackgroundStyle::Light:
        m_titleColor = m_detailColor = m_palette.color(QPalette::Text);
        break;
    case BackgroundStyle::Dark:
        m_titleColor = m_detailColor = m_palette.color(QPalette::Active, QPalette::HighlightedText);
        break;
    case BackgroundStyle::Raised:
    case BackgroundStyle::Lowered:
        break;
    }
}
