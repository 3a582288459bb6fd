// The fixed font of the tests that measure text: DejaVu Sans from the machine's
// fonts-dejavu-core, at a pixel size, so expected positions come from QFontMetricsF of the same
// font. A font file that cannot be loaded fails the running test: another font would move
// every position the test expects.
#pragma once

#include <QFont>
#include <QString>

QFont testFont(int pixelSize = 20);

// The font of the file at the pixel size, unhinted and without kerning; the running test fails,
// naming the file, when the file cannot be loaded.
QFont fontFromFile(const QString& path, int pixelSize);
