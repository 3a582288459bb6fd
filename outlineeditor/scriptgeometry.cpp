/*
 * Converts numbers, ranges, points, rectangles and arrays between script values and native text
 * geometry. Readers of arguments that scripts pass go through numberMember, requireObject and
 * checkedCountMember and throw a ScriptException naming the member. Readers of script answers use
 * checkedCount instead, logging to lcOutlineEditor and answering none. Both kinds drop fractions
 * and cap counts at the largest qint32, and the range readers for answers also clamp to the text
 * through clampedRange. The writers build fresh script objects in the given context, one number
 * property per field.
 */
#include "outlineeditor/scriptgeometry.h"

#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <QJsonDocument>
#include <cmath>
#include <jsc/jsc.h>

// The category the header declares; every warning here goes to it.
Q_LOGGING_CATEGORY(lcOutlineEditor, "quillet.outlineeditor")

namespace ScriptGeometry {

namespace {
// No text comes near this; keeps sums of locations and lengths far from overflow.
constexpr double MaximumCount = double(std::numeric_limits<qint32>::max());

// NaN and infinities pass this check as numbers; callers that need finite values test for them
// afterwards.
double numberMember(const ScriptValue& object, const char* name, const char* what)
{
    const ScriptValue value = object.property(QLatin1String(name));
    if (!value.isNumber())
        throw ScriptException{ScriptException::TypeError,
                              QStringLiteral("%1: \"%2\" is %3, not a number")
                                  .arg(QLatin1String(what), QLatin1String(name),
                                       value.isUndefined() ? QStringLiteral("missing") : value.toString())};
    return value.toNumber();
}

qsizetype checkedCountMember(double value, QLatin1String name, const char* what)
{
    // NaN fails both comparisons, so isfinite is what catches it; the message prints the offending
    // number.
    if (!std::isfinite(value) || value < 0)
        throw ScriptException{ScriptException::RangeError, QStringLiteral("%1: \"%2\" is %3, not a count of characters")
                                                               .arg(QLatin1String(what), name)
                                                               .arg(value)};
    // The fraction is dropped before the cap: 3.7 gives 3, and 1e12 gives 2147483647.
    return qsizetype(std::min(std::trunc(value), MaximumCount));
}

qsizetype countMember(const ScriptValue& object, const char* name, const char* what)
{
    return checkedCountMember(numberMember(object, name, what), QLatin1String(name), what);
}

void requireObject(const ScriptValue& value, const char* form, const char* what)
{
    // An undefined value is reported as nothing, anything else by its string form.
    if (!value.isObject())
        throw ScriptException{ScriptException::TypeError,
                              QStringLiteral("%1 takes %2, not %3")
                                  .arg(QLatin1String(what), QLatin1String(form),
                                       value.isUndefined() ? QStringLiteral("nothing") : value.toString())};
}

} // namespace

TextRange rangeArgument(const ScriptValue& value, const char* what)
{
    requireObject(value, "{location, length}", what);
    // Location is read before length, so when both are wrong the error names location; the range
    // is not clamped here.
    const qsizetype location = countMember(value, "location", what);
    return TextRange(location, countMember(value, "length", what));
}

QPointF pointArgument(const ScriptValue& value, const char* what)
{
    requireObject(value, "{x, y}", what);
    const double x = numberMember(value, "x", what);
    const double y = numberMember(value, "y", what);
    // numberMember accepts NaN and infinities, so the point's finiteness is checked here and
    // reported as a RangeError.
    if (!std::isfinite(x) || !std::isfinite(y))
        throw ScriptException{ScriptException::RangeError,
                              QStringLiteral("%1: {%2, %3} is no point").arg(QLatin1String(what)).arg(x).arg(y)};
    return QPointF(x, y);
}

std::vector<double> numbersArgument(const ScriptValue& value, const char* what)
{
    JSCValue* array = value.get();
    // Only a Float64Array qualifies: plain arrays and other typed arrays throw, as does a value
    // with no engine handle.
    if (!array || !jsc_value_is_typed_array(array) || jsc_value_typed_array_get_type(array) != JSC_TYPED_ARRAY_FLOAT64)
        throw ScriptException{ScriptException::TypeError,
                              QStringLiteral("%1 takes a Float64Array, not %2")
                                  .arg(QLatin1String(what), value.isUndefined() ? QStringLiteral("nothing") : value.toString())};
    // The length counts elements, not bytes; the numbers are copied into the vector, and a null
    // data pointer gives an empty one.
    const gsize count = jsc_value_typed_array_get_length(array);
    const auto* data = static_cast<const double*>(jsc_value_typed_array_get_data(array, nullptr));
    return data ? std::vector<double>(data, data + count) : std::vector<double>();
}

qsizetype countArgument(double value, const char* what)
{
    // Reported under the name count, since a plain number has no member name.
    return checkedCountMember(value, QLatin1String("count"), what);
}

TextRange clampedRange(TextRange range, qsizetype textLength, const char* what)
{
    const TextRange clamped = range.clamped(textLength);
    // Only an actual cut is logged; a range already inside the text passes silently.
    if (!(clamped == range))
        qCWarning(lcOutlineEditor, "%s: range {%lld, %lld} clamped to a text of %lld", what, qlonglong(range.location),
                  qlonglong(range.length), qlonglong(textLength));
    return clamped;
}

std::optional<qsizetype> checkedCount(double value, const char* what)
{
    // The same rule as checkedCountMember, but a refusal is logged and answered as none instead of
    // thrown.
    if (!std::isfinite(value) || value < 0) {
        qCWarning(lcOutlineEditor, "%s: %g is no count of characters; ignored", what, value);
        return std::nullopt;
    }
    return qsizetype(std::min(std::trunc(value), MaximumCount));
}

std::optional<TextRange> rangeFromNumbers(double location, double length, qsizetype textLength, const char* what)
{
    // Both numbers are checked before either refusal returns, so each bad number gets its own
    // warning.
    const std::optional<qsizetype> loc = checkedCount(location, what);
    const std::optional<qsizetype> len = checkedCount(length, what);
    if (!loc || !len)
        return std::nullopt;
    return clampedRange(TextRange(*loc, *len), textLength, what);
}

std::optional<TextRange> rangeFromScript(const ScriptValue& value, qsizetype textLength, const char* what)
{
    if (!value.isObject()) {
        qCWarning(lcOutlineEditor, "%s: no {location, length} given; ignored", what);
        return std::nullopt;
    }
    // Missing members are not reported on their own; whatever toNumber makes of them goes through
    // the count check.
    return rangeFromNumbers(value.property(QStringLiteral("location")).toNumber(),
                            value.property(QStringLiteral("length")).toNumber(), textLength, what);
}

ScriptValue rangeToScript(TextRange range, VetchScriptContext& context)
{
    ScriptValue object = context.object();
    object.setProperty(QStringLiteral("location"), context.number(double(range.location)));
    object.setProperty(QStringLiteral("length"), context.number(double(range.length)));
    return object;
}

ScriptValue pointToScript(QPointF point, VetchScriptContext& context)
{
    ScriptValue object = context.object();
    object.setProperty(QStringLiteral("x"), context.number(point.x()));
    object.setProperty(QStringLiteral("y"), context.number(point.y()));
    return object;
}

ScriptValue rectToScript(const QRectF& rect, VetchScriptContext& context)
{
    ScriptValue object = context.object();
    object.setProperty(QStringLiteral("x"), context.number(rect.x()));
    object.setProperty(QStringLiteral("y"), context.number(rect.y()));
    object.setProperty(QStringLiteral("width"), context.number(rect.width()));
    object.setProperty(QStringLiteral("height"), context.number(rect.height()));
    return object;
}

QJsonArray arrayFromScript(const ScriptValue& value, bool* isArray)
{
    // Cleared first, so that every early return leaves it false.
    if (isArray)
        *isArray = false;
    VetchScriptContext* context = value.context();
    // Without a context there is no JSON object to call.
    if (!context || !value.isArray())
        return {};
    const ScriptValue json = context->globalObject().property(QStringLiteral("JSON"));
    // One JSON.stringify call reads the whole array in a single crossing instead of member by
    // member.
    const QString text = json.invoke(QStringLiteral("stringify"), {value}).toString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A parse failure or a document that is not an array is logged and read as empty, with isArray
    // left false.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCWarning(lcOutlineEditor, "a script array could not be read: %s", qPrintable(error.errorString()));
        return {};
    }
    if (isArray)
        *isArray = true;
    return document.array();
}

} // namespace ScriptGeometry
