// Conversion of attribute dictionaries into what QTextLayout and QPainter use: fonts, character
// formats, colours and paragraph styles, with the layout manager's defaults where unset.
#pragma once

#include "platform/text/paragraphstyle.h"
#include "platform/text/textattributes.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

namespace CharFormats {
// The font of `attributes` (kern and expansion applied), else `fallback`.
QFont font(const TextAttributes& attributes, const QFont& fallback);
QTextCharFormat charFormat(const TextAttributes& attributes, const QFont& fallback);
QColor color(const TextAttributes& attributes, const QString& name, const QColor& fallback);
ParagraphStyle paragraphStyle(const TextAttributes& attributes);
qreal number(const TextAttributes& attributes, const QString& name, qreal fallback = 0);
int underlineMask(const TextAttributes& attributes, const QString& name);
bool hasLink(const TextAttributes& attributes);
} // namespace CharFormats
