/*
 * Builds the two fixed palettes a style sheet can ask for by appearance name, and maps those names
 * onto them. makePalette fills every role from a handful of colours, and light() and dark() each
 * build their palette once, in a function-local static on first call, then return copies. named()
 * picks between the two, and isDark() tells them apart by comparing window and text lightness.
 */
#include "style/appearance.h"

#include <QColor>

namespace {

// Both palettes are spelled out rather than taken from the desktop's style, so a sheet that names
// an appearance looks the same on every desktop.
QPalette makePalette(const QColor& window, const QColor& windowText, const QColor& base,
                     const QColor& alternateBase, const QColor& text, const QColor& button,
                     const QColor& highlight, const QColor& highlightedText, const QColor& disabledText,
                     const QColor& link, const QColor& placeholder)
{
    // The constructor derives every role from the button and window colours; the calls below then
    // overwrite the roles this palette sets itself.
    QPalette p(button, window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, windowText);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternateBase);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, windowText);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::Link, link);
    // darker(120) divides the link colour's brightness by 1.2, so visited links are slightly
    // darker than unvisited ones.
    p.setColor(QPalette::LinkVisited, link.darker(120));
    p.setColor(QPalette::PlaceholderText, placeholder);
    // setColor without a group writes every group, so only these three text roles differ when
    // disabled; every other disabled role keeps its active colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

} // namespace

std::optional<QPalette> Appearance::named(const QString& name)
{
    // Both light names share one palette; the match is exact, so a name in another case gives
    // nothing.
    if (name == Aqua || name == VibrantLight)
        return light();
    if (name == VibrantDark)
        return dark();
    return std::nullopt;
}

QPalette Appearance::light()
{
    static const QPalette palette = makePalette(
        QColor(0xec, 0xec, 0xec), QColor(0x1e, 0x1e, 0x1e), Qt::white, QColor(0xf5, 0xf5, 0xf5),
        QColor(0x1e, 0x1e, 0x1e), QColor(0xf6, 0xf6, 0xf6), QColor(0x2f, 0x6f, 0xc9), Qt::white,
        QColor(0xa0, 0xa0, 0xa0), QColor(0x2f, 0x6f, 0xc9), QColor(0x9b, 0x9b, 0x9b));
    return palette;
}

QPalette Appearance::dark()
{
    static const QPalette palette = makePalette(
        QColor(0x2b, 0x2b, 0x2b), QColor(0xe6, 0xe6, 0xe6), QColor(0x1e, 0x1e, 0x1e), QColor(0x26, 0x26, 0x26),
        QColor(0xe6, 0xe6, 0xe6), QColor(0x3a, 0x3a, 0x3a), QColor(0x3b, 0x6e, 0xc4), Qt::white,
        QColor(0x70, 0x70, 0x70), QColor(0x6c, 0xa4, 0xf0), QColor(0x80, 0x80, 0x80));
    return palette;
}

bool Appearance::isDark(const QPalette& palette)
{
    // Works on any palette, not only these two; equal lightness counts as light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}
