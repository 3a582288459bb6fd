// Drawing helpers of the text layer: the painter is always passed explicitly (there is no
// "current context"); paths for ovals and lines; pixel alignment; fonts and their metrics.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace Drawing {
// `rect` with its edges on device pixels of a device with the given pixel ratio.
QRectF centerScanRect(const QRectF& rect, qreal devicePixelRatio);
QPainterPath ovalPath(const QRectF& rect);
QPainterPath linePath(QPointF from, QPointF to);
void fillPath(QPainter* painter, const QPainterPath& path, const QColor& color);
void strokePath(QPainter* painter, const QPainterPath& path, const QColor& color, qreal width);
// A transparent image of `size` (device-independent pixels) at `devicePixelRatio`, for drags.
QImage transparentImage(QSizeF size, qreal devicePixelRatio);

qreal xHeight(const QFont& font);
// The user's default font at `size` points (its default size when 0).
QFont userFont(qreal size = 0);
// The system's font at `size` points (its default size when 0).
QFont systemFont(qreal size = 0);
} // namespace Drawing
