// A range of UTF-16 code units (QString indices): location and length. NotFound marks "no range",
// as answers such as "no marked text" need one.
#pragma once

#include <QMetaType>
#include <QtGlobal>
#include <algorithm>
#include <limits>

struct TextRange {
    static constexpr qsizetype NotFound = std::numeric_limits<qsizetype>::max();

    qsizetype location = 0;
    qsizetype length = 0;

    constexpr TextRange() = default;
    constexpr TextRange(qsizetype loc, qsizetype len) : location(loc), length(len) { }

    static constexpr TextRange notFound() { return TextRange(NotFound, 0); }
    static constexpr TextRange fromBounds(qsizetype start, qsizetype end)
    {
        return TextRange(start, end - start);
    }

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }
    constexpr bool isNotFound() const { return location == NotFound; }
    // Whether `index` lies in [location, end).
    constexpr bool contains(qsizetype index) const { return index >= location && index < end(); }
    constexpr bool contains(TextRange other) const
    {
        return other.location >= location && other.end() <= end();
    }
    // Sharing at least one index; touching ranges do not intersect.
    constexpr bool intersects(TextRange other) const
    {
        return other.location < end() && location < other.end();
    }
    constexpr TextRange intersection(TextRange other) const
    {
        const qsizetype s = std::max(location, other.location);
        const qsizetype e = std::min(end(), other.end());
        return e > s ? TextRange(s, e - s) : TextRange(s, 0);
    }
    constexpr TextRange united(TextRange other) const
    {
        return fromBounds(std::min(location, other.location), std::max(end(), other.end()));
    }
    // This range clamped into [0, textLength].
    constexpr TextRange clamped(qsizetype textLength) const
    {
        const qsizetype s = std::clamp<qsizetype>(location, 0, textLength);
        const qsizetype len = std::max<qsizetype>(length, 0);
        // Without overflow: an end past the text is the text's end.
        const qsizetype e = location > textLength - len ? textLength : std::max(s, location + len);
        return TextRange(s, e - s);
    }

    friend constexpr bool operator==(TextRange a, TextRange b)
    {
        return a.location == b.location && a.length == b.length;
    }
};

Q_DECLARE_METATYPE(TextRange)
