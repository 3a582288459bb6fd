/*
 * Adds each font file to the application's font database once per path and hands out fonts of the
 * family it registered at a pixel size, with hinting and kerning off; testFont aims this at DejaVu
 * Sans. A file that cannot be loaded adds a nonfatal failure to the running test, which still
 * receives a font.
 */
#include "testfont.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>

QFont fontFromFile(const QString& path, int pixelSize)
{
    // Each file is added to the application's fonts once; an empty family marks a failure.
    static QHash<QString, QString> families;
    // A path is tried only once: a failed load is stored as an empty family, reported again on
    // every later call and never retried.
    if (!families.contains(path)) {
        const QStringList found = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
        families.insert(path, found.value(0));
    }
    const QString family = families.value(path);
    if (family.isEmpty())
        ADD_FAILURE() << "the test font \"" << path.toStdString()
                      << "\" cannot be loaded (Debian package fonts-dejavu-core); another font would change every measured position";
    // On failure the font is still built, from the empty family, so the test continues past the
    // nonfatal failure.
    QFont font(family);
    font.setPixelSize(pixelSize);
    // Hinting and kerning are both off, so positions depend on the font and pixel size alone.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QFont testFont(int pixelSize)
{
    return fontFromFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), pixelSize);
}
