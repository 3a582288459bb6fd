/*
 * Stateless helpers over QPainter, QImage and QFont: snapping rectangle edges to device pixels,
 * oval and line paths, fill and stroke calls that do nothing without a painter, a cleared image
 * sized in device pixels, and application or system fonts at an optional point size.
 */
#include "platform/text/drawing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>

QRectF Drawing::centerScanRect(const QRectF& rect, qreal dpr)
{
    // A ratio of zero or below is taken as 1, so snap never divides by zero.
    if (dpr <= 0)
        dpr = 1;
    // Each edge is snapped on its own: at ratio 2, 10.3 becomes round(20.6) / 2 = 10.5, so width
    // and height can change by up to a device pixel.
    auto snap = [dpr](qreal v) { return std::round(v * dpr) / dpr; };
    return QRectF(QPointF(snap(rect.left()), snap(rect.top())), QPointF(snap(rect.right()), snap(rect.bottom())));
}

QPainterPath Drawing::ovalPath(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

QPainterPath Drawing::linePath(QPointF from, QPointF to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

void Drawing::fillPath(QPainter* painter, const QPainterPath& path, const QColor& color)
{
    if (painter)
        painter->fillPath(path, color);
}

void Drawing::strokePath(QPainter* painter, const QPainterPath& path, const QColor& color, qreal width)
{
    if (!painter)
        return;
    QPen pen(color);
    pen.setWidthF(width);
    painter->strokePath(path, pen);
}

QImage Drawing::transparentImage(QSizeF size, qreal dpr)
{
    // Pixel sizes round up, so 10.5 by 3 at ratio 2 gives 21 by 6 pixels; a null image is returned
    // without a ratio or fill.
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
    }
    return image;
}

qreal Drawing::xHeight(const QFont& font)
{
    return QFontMetricsF(font).xHeight();
}

QFont Drawing::userFont(qreal size)
{
    QFont f = QGuiApplication::font();
    if (size > 0)
        f.setPointSizeF(size);
    return f;
}

QFont Drawing::systemFont(qreal size)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (size > 0)
        f.setPointSizeF(size);
    return f;
}
