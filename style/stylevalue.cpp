/*
 * Reads numbers, strings and colours out of QVariant values by their stored type, and gives
 * nothing instead of converting a value of another type. integer builds on number, and
 * colorFromArray reads the first four array elements through number.
 */
#include "style/stylevalue.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <limits>

std::optional<double> StyleValue::number(const QVariant& value)
{
    // Bool, and numbers stored as strings, are not in this list, so they give nothing.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<int> StyleValue::integer(const QVariant& value)
{
    const std::optional<double> n = number(value);
    if (!n || std::isnan(*n))
        return std::nullopt;
    // Clamping before the cast keeps an out-of-range double from reaching the int conversion,
    // which C++ leaves undefined. For example, 3.9 gives 3, -3.9 gives -3, and 1e12 gives INT_MAX.
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(*n, low, high)));
}

std::optional<QString> StyleValue::string(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QColor> StyleValue::colorFromArray(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList elements = value.toList();
    if (elements.size() < 4)
        return std::nullopt;
    double components[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> n = number(elements.at(i));
        if (!n)
            return std::nullopt;
        components[i] = *n;
    }
    // Red, green and blue beyond their range make an extended-range colour; Qt has no colour for
    // an alpha outside 0–1, so such an array has no colour.
    if (!(components[3] >= 0.0 && components[3] <= 1.0))
        return std::nullopt;
    // The array [255, 128, 0, 0.5] gives red 1.0, green about 0.502, blue 0 and alpha 0.5.
    return QColor::fromRgbF(float(components[0] / 255.0), float(components[1] / 255.0),
                            float(components[2] / 255.0), float(components[3]));
}

std::optional<QColor> StyleValue::color(const QVariant& value)
{
    if (value.typeId() != QMetaType::QColor)
        return std::nullopt;
    return value.value<QColor>();
}
