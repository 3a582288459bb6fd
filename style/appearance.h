// The window appearances a style sheet may name, as Qt palettes: the names are the ones sheet
// authors write ("appearance: NSAppearanceNameVibrantDark"), the palettes what a window or panel
// is given.
#pragma once

#include <QPalette>
#include <QString>
#include <optional>

class Appearance {
public:
    static inline const QString Aqua = QStringLiteral("NSAppearanceNameAqua");
    static inline const QString VibrantLight = QStringLiteral("NSAppearanceNameVibrantLight");
    static inline const QString VibrantDark = QStringLiteral("NSAppearanceNameVibrantDark");

    // The palette of a named appearance; nothing for any other name.
    static std::optional<QPalette> named(const QString& name);

    static QPalette light();
    static QPalette dark();
    // Whether a palette draws light text on a dark window.
    static bool isDark(const QPalette& palette);
};
