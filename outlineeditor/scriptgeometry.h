// Numbers, ranges, points and rectangles crossing between scripts and the text system.
//
// Scripts hand over plain numbers; nothing here casts them blindly. Two kinds of reader:
//   - arguments of native members that scripts call (the *Argument functions) follow the script
//     host's rule: a value of the wrong type or a missing one throws a TypeError, a number that
//     is NaN, infinite or negative a RangeError, both catchable by the calling script;
//   - answers the host reads from script calls cannot throw back: a location or length that is
//     NaN, infinite or negative is refused (none is answered) and the refusal is logged.
// Either way a fraction is dropped, and a range that reaches past the text is clamped to it, with
// a warning. Ranges cross as {location, length}, points as {x, y} and rectangles as
// {x, y, width, height}.
#pragma once

#include "platform/text/textrange.h"
#include "vetch/scriptvalue.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcOutlineEditor)

class VetchScriptContext;

namespace ScriptGeometry {

// --- arguments (throw a ScriptException; `what` names the member in the message)

// {location, length} as two counts, not clamped.
TextRange rangeArgument(const ScriptValue& value, const char* what);
// {x, y}, both finite.
QPointF pointArgument(const ScriptValue& value, const char* what);
// A Float64Array's numbers, read in one crossing. Anything else throws a TypeError.
std::vector<double> numbersArgument(const ScriptValue& value, const char* what);
// A count of characters given as a number: NaN, infinite or negative throws a RangeError.
qsizetype countArgument(double value, const char* what);
// The range cut to a text of `textLength` units; a cut is logged.
TextRange clampedRange(TextRange range, qsizetype textLength, const char* what);

// --- answers (log and answer none)

// A count of UTF-16 code units: a finite number from 0 up, its fraction dropped; larger values
// than any text can hold are clamped. `what` names the value in the log.
std::optional<qsizetype> checkedCount(double value, const char* what);

// {location, length} checked as counts and clamped into a text of `textLength` units.
std::optional<TextRange> rangeFromScript(const ScriptValue& value, qsizetype textLength, const char* what);
// The same for two separate numbers, as guide ranges pass them.
std::optional<TextRange> rangeFromNumbers(double location, double length, qsizetype textLength, const char* what);

ScriptValue rangeToScript(TextRange range, VetchScriptContext& context);
ScriptValue pointToScript(QPointF point, VetchScriptContext& context);
ScriptValue rectToScript(const QRectF& rect, VetchScriptContext& context);

// A script array read in one crossing (the engine writes it as JSON, Qt reads it back): values
// that JSON cannot hold (undefined, NaN, functions) arrive as null. Not an array: empty, and
// `isArray` (when given) false.
QJsonArray arrayFromScript(const ScriptValue& value, bool* isArray = nullptr);

} // namespace ScriptGeometry
