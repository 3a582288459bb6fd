/*
 * Builds the tests' font once from the DejaVu Sans file at a given pixel size, without hinting or
 * kerning, so glyph positions match metrics of that font.
 */
#include "testfont.h"

#include <QFontDatabase>
#include <QStringList>

QFont testFont(int pixelSize)
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // If the file cannot be registered, falls back to the family by name.
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}
