// Fonts for computed styles: the system and user fonts that "-apple-system" and "-apple-user"
// stand for, the 0–15 weight scale of style sheets mapped onto Qt's weights, and the font a
// computed style's font-* properties describe.
#pragma once

#include <QFont>
#include <QString>
#include <QVariantMap>

class StyleFonts {
public:
    static inline const QString SystemFontName = QStringLiteral("-apple-system");
    static inline const QString UserFontName = QStringLiteral("-apple-user");

    // The desktop's interface font (QFontDatabase::GeneralFont).
    static QFont systemFont();
    // The font text is written in unless a sheet says otherwise: the application's default font,
    // which follows the desktop's setting and which the application may replace
    // (QGuiApplication::setFont).
    static QFont userFont();

    // Whether a family of that name is installed (fontconfig's generic aliases are not families).
    static bool isInstalled(const QString& family);

    // A weight on the style sheets' scale (0–15: 5 regular, 9 bold) as a Qt weight. Values outside
    // the scale are clamped to it.
    static QFont::Weight qtWeight(int weight);

    // The font described by "font-family" (an array of names, scanned in order), "font-style",
    // "font-weight" (a string) and "font-size" (points), starting from the user font. Values of
    // the wrong form have no effect; an unknown style or weight word prints one line to stdout.
    static QFont font(const QVariantMap& properties);
};
