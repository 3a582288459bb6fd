// How test failures print Qt values: a QString as its text in quotes, not as a list of
// characters, and as its plain text when streamed into a failure message; points, sizes,
// rectangles and colours by their numbers, not as bytes. Every test source
// sees these (quillet_test_support puts this header before each one), so that every test of a
// binary prints a value the same way.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}

inline void PrintTo(QPointF p, std::ostream* out)
{
    *out << '(' << p.x() << ", " << p.y() << ')';
}

inline void PrintTo(QSizeF s, std::ostream* out)
{
    *out << s.width() << 'x' << s.height();
}

inline void PrintTo(QSize s, std::ostream* out)
{
    *out << s.width() << 'x' << s.height();
}

inline void PrintTo(const QRectF& r, std::ostream* out)
{
    *out << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}

inline void PrintTo(const QColor& c, std::ostream* out)
{
    *out << c.name(QColor::HexArgb).toStdString();
}
