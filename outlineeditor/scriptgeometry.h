// Numbers, ranges, points and rectangles crossing between scripts and the text system.
//
// Scripts hand over plain numbers; nothing here casts them blindly. A location or length that is
// NaN, infinite or negative is refused (none is answered) and the refusal is logged; a fraction is
// dropped, and a range that reaches past the text is clamped to it. Ranges cross as
// {location, length}, points as {x, y} and rectangles as {x, y, width, height}.
#pragma once

#include "platform/text/textrange.h"
#include "vetch/scriptvalue.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointF>
#include <QRectF>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcOutlineEditor)

class VetchScriptContext;

namespace ScriptGeometry {

// A count of UTF-16 code units: a finite number from 0 up, its fraction dropped; larger values
// than any text can hold are clamped. `what` names the value in the log.
std::optional<qsizetype> checkedCount(double value, const char* what);
// A finite coordinate; none for NaN and infinities.
std::optional<qreal> checkedCoordinate(double value, const char* what);

// {location, length} checked as counts and clamped into a text of `textLength` units.
std::optional<TextRange> rangeFromScript(const ScriptValue& value, qsizetype textLength, const char* what);
// The same for two separate numbers, as guide ranges and calls with two arguments pass them.
std::optional<TextRange> rangeFromNumbers(double location, double length, qsizetype textLength, const char* what);
std::optional<QPointF> pointFromScript(const ScriptValue& value, const char* what);

ScriptValue rangeToScript(TextRange range, VetchScriptContext& context);
ScriptValue pointToScript(QPointF point, VetchScriptContext& context);
ScriptValue rectToScript(const QRectF& rect, VetchScriptContext& context);

// A script array read in one crossing (the engine writes it as JSON, Qt reads it back): values
// that JSON cannot hold (undefined, NaN, functions) arrive as null. Not an array: empty, and
// `isArray` (when given) false.
QJsonArray arrayFromScript(const ScriptValue& value, bool* isArray = nullptr);

} // namespace ScriptGeometry
