// Reading the values of a computed style by their form. Script values arrive converted by
// ScriptConverter (numbers as qint64 or double, arrays as QVariantList); a value of another form
// reads as nothing, never as an error. Readers of ComputedStyle::allValues() use these too, so
// that "taken only when it has the stated type" means the same everywhere.
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <optional>

class StyleValue {
public:
    // A number (integral or not); Booleans, strings and anything else: nothing.
    static std::optional<double> number(const QVariant& value);
    // A number with its fraction dropped.
    static std::optional<int> integer(const QVariant& value);
    static std::optional<QString> string(const QVariant& value);
    // An array of at least four numbers [r, g, b, a] (r, g, b 0–255, alpha 0–1) as an sRGB
    // colour; further elements are ignored and nothing is clamped (an alpha outside 0–1, which
    // Qt has no colour for, gives nothing).
    static std::optional<QColor> colorFromArray(const QVariant& value);
    // An entry of allValues that holds a converted colour.
    static std::optional<QColor> color(const QVariant& value);
};
