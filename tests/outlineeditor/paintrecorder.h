// A paint device that keeps the paths drawn on it, with the pen and brush of each, in device
// coordinates: tests read what was drawn where without comparing pixels.
#pragma once

#include <QBrush>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

// Paints nothing: each path a QPainter hands to this device's engine is appended to paths, while
// pixmaps and polygons that reach the engine are dropped, so only drawPath output can be checked.
class PaintRecorder : public QPaintDevice {
public:
    // One drawPath call: the path already mapped to device coordinates, with the pen and brush in
    // effect at that call.
    struct Path {
        QPainterPath path;
        QPen pen;
        QBrush brush;
        bool filled() const { return brush.style() != Qt::NoBrush; }
        bool stroked() const { return pen.style() != Qt::NoPen; }
    };

    explicit PaintRecorder(QSize size = QSize(1000, 1000)) : m_engine(this), m_size(size) { }
    // The const_cast is needed because the override is const while drawing appends to paths
    // through the engine.
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }

    QList<Path> paths;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Fixed resolution and a ratio of 1 keep logical coordinates equal to device pixels
        // whatever screen the test runs on.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PaintRecorder* device) : m_device(device) { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        // Only the dirty parts are copied, so a pen, brush or transform set once stays in effect
        // for every later drawPath until it is changed.
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyPen)
                m_pen = state.pen();
            if (state.state() & DirtyBrush)
                m_brush = state.brush();
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        // Mapping here stores device coordinates: with the painter translated by (10, 0), a
        // rectangle drawn at x 0 is recorded at x 10.
        void drawPath(const QPainterPath& path) override { m_device->paths.append({m_transform.map(path), m_pen, m_brush}); }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }

    private:
        PaintRecorder* m_device;
        QPen m_pen;
        QBrush m_brush;
        QTransform m_transform;
    };

    Engine m_engine;
    QSize m_size;
};
