// The fixed font of the text layer's tests: DejaVu Sans from the machine's fonts-dejavu-core,
// at a pixel size, so expected positions come from QFontMetricsF of the same font.
#pragma once

#include <QFont>

QFont testFont(int pixelSize = 20);
