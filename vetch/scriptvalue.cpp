/*
 * Wraps one JSCValue and manages its GObject reference: a null pointer is the empty value, treated
 * as undefined. The try… methods return a ScriptResult carrying any exception the engine left,
 * with undefined as the value in that case. The plain methods report that error through the owning
 * VetchScriptContext, or through reportWithoutContext when the value has none, and return the
 * value. Conversions and property access on the wrong kind of value answer undefined, NaN, false
 * or empty instead of throwing.
 */
#include "vetch/scriptvalue.h"

#include "vetch/jscglue.h"
#include "vetch/scriptconverter.h"
#include "vetch/vetchscriptcontext.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Arguments as the engine takes them: borrowed pointers, with empty values made undefined
// (and kept alive here for the duration of the call).
class RawArguments {
public:
    // Empty arguments become fresh undefined values held in m_made. Moving a ScriptValue when
    // m_made grows keeps its JSCValue pointer, so m_raw stays valid.
    RawArguments(const QList<ScriptValue>& args, JSCContext* context)
    {
        m_raw.reserve(size_t(args.size()));
        for (const ScriptValue& arg : args) {
            if (arg.isEmpty()) {
                m_made.push_back(ScriptValue::adopt(jsc_value_new_undefined(context)));
                m_raw.push_back(m_made.back().get());
            } else {
                m_raw.push_back(arg.get());
            }
        }
    }
    guint count() const { return guint(m_raw.size()); }
    // No arguments are passed as a null array with a count of 0.
    JSCValue** data() { return m_raw.empty() ? nullptr : m_raw.data(); }

private:
    std::vector<JSCValue*> m_raw;
    std::vector<ScriptValue> m_made;
};

// Used only in messages. Functions are tested before objects because a function is also an object.
QString describe(const ScriptValue& value)
{
    if (value.isEmpty() || value.isUndefined())
        return QStringLiteral("undefined");
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isFunction())
        return QStringLiteral("a function");
    if (value.isObject())
        return QStringLiteral("an object");
    if (value.isString())
        return QStringLiteral("a string");
    if (value.isNumber())
        return QStringLiteral("a number");
    if (value.isBoolean())
        return QStringLiteral("a Boolean");
    return QStringLiteral("a value");
}

ScriptResult failure(const QString& message)
{
    return {ScriptValue(), ScriptError{message}};
}

// Wraps an engine call's answer with the exception it left behind, if any.
ScriptResult finish(JSCContext* context, JSCValue* answer)
{
    // The answer is adopted first so it is released either way. When an exception is pending it is
    // replaced by undefined, so callers never get a value from a failed call.
    ScriptResult result{ScriptValue::adopt(answer), jscglue::takeException(context)};
    if (result.error)
        result.value = ScriptValue::adopt(jsc_value_new_undefined(context));
    return result;
}

} // namespace

ScriptValue ScriptValue::adopt(JSCValue* value)
{
    return ScriptValue(value);
}

ScriptValue ScriptValue::retain(JSCValue* value)
{
    // retain adds a reference for this wrapper; adopt takes over one the caller already owns.
    return ScriptValue(value ? static_cast<JSCValue*>(g_object_ref(value)) : nullptr);
}

ScriptValue::ScriptValue(const ScriptValue& other)
    : m_value(other.m_value)
{
    if (m_value)
        g_object_ref(m_value);
}

ScriptValue::ScriptValue(ScriptValue&& other) noexcept
    : m_value(std::exchange(other.m_value, nullptr))
{
}

// Copy and swap: the old value is unreferenced when the copy goes out of scope.
ScriptValue& ScriptValue::operator=(const ScriptValue& other)
{
    if (this != &other) {
        ScriptValue copy(other);
        std::swap(m_value, copy.m_value);
    }
    return *this;
}

ScriptValue& ScriptValue::operator=(ScriptValue&& other) noexcept
{
    if (this != &other) {
        // Drops this wrapper's own reference before taking the other's, which is left empty.
        if (m_value)
            g_object_unref(m_value);
        m_value = std::exchange(other.m_value, nullptr);
    }
    return *this;
}

ScriptValue::~ScriptValue()
{
    if (m_value)
        g_object_unref(m_value);
}

// The caller owns the returned reference and must release it.
JSCValue* ScriptValue::newReference() const
{
    return m_value ? static_cast<JSCValue*>(g_object_ref(m_value)) : nullptr;
}

// Empty counts as undefined but not as null. isAbsent is true for empty, undefined and null.
bool ScriptValue::isUndefined() const { return !m_value || jsc_value_is_undefined(m_value); }
bool ScriptValue::isNull() const { return m_value && jsc_value_is_null(m_value); }
bool ScriptValue::isAbsent() const { return isUndefined() || isNull(); }
bool ScriptValue::isString() const { return m_value && jsc_value_is_string(m_value); }
bool ScriptValue::isNumber() const { return m_value && jsc_value_is_number(m_value); }
bool ScriptValue::isBoolean() const { return m_value && jsc_value_is_boolean(m_value); }
bool ScriptValue::isArray() const { return m_value && jsc_value_is_array(m_value); }
bool ScriptValue::isObject() const { return m_value && jsc_value_is_object(m_value); }
bool ScriptValue::isFunction() const { return m_value && jsc_value_is_function(m_value); }

bool ScriptValue::isDate() const
{
    if (!isObject())
        return false;
    // Any exception the instance check raised is reported here, while the answer is still
    // returned.
    const bool date = jsc_value_object_is_instance_of(m_value, "Date");
    reportIfFailed({ScriptValue(), jscglue::takeException(jsc_value_get_context(m_value))});
    return date;
}

std::optional<ScriptValue> ScriptValue::selfOrNil() const
{
    if (isAbsent())
        return std::nullopt;
    return *this;
}

QString ScriptValue::toString() const
{
    if (!m_value)
        return QStringLiteral("undefined");
    const QString text = jscglue::stringOf(m_value);
    // Strings convert without running script code. Objects and symbols may throw, so only those
    // are checked.
    if (!isString()) // only objects and symbols can throw here
        reportIfFailed({ScriptValue(), jscglue::takeException(jsc_value_get_context(m_value))});
    return text;
}

double ScriptValue::toNumber() const
{
    // Empty reads as NaN, the number undefined converts to.
    if (!m_value)
        return std::nan("");
    const double number = jsc_value_to_double(m_value);
    if (!isNumber())
        reportIfFailed({ScriptValue(), jscglue::takeException(jsc_value_get_context(m_value))});
    return number;
}

bool ScriptValue::toBool() const
{
    return m_value && jsc_value_to_boolean(m_value);
}

int ScriptValue::toInt() const
{
    // NaN gives 0, out-of-range values clamp, and the rest truncate toward zero. Examples: 3e9
    // gives INT_MAX, -2.7 gives -2.
    const double number = toNumber();
    if (std::isnan(number))
        return 0;
    if (number >= double(INT_MAX))
        return INT_MAX;
    if (number <= double(INT_MIN))
        return INT_MIN;
    return int(number);
}

QDateTime ScriptValue::toDateTime() const
{
    if (!isDate())
        return {};
    const double ms = invoke(QStringLiteral("getTime")).toNumber();
    // An invalid Date's getTime is NaN, which gives a null QDateTime.
    if (!std::isfinite(ms))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

QVariant ScriptValue::toVariant() const
{
    return ScriptConverter::toVariant(*this);
}

QList<ScriptValue> ScriptValue::toArray() const
{
    QList<ScriptValue> elements;
    if (!isArray())
        return elements;
    // The count comes from the "length" property, so an array whose length is above INT_MAX is
    // clamped by toInt.
    const int count = length();
    elements.reserve(count);
    for (int i = 0; i < count; ++i)
        elements.append(at(i));
    return elements;
}

QStringList ScriptValue::toStringList() const
{
    QStringList texts;
    for (const ScriptValue& element : toArray())
        texts.append(element.toString());
    return texts;
}

QVariantMap ScriptValue::toDictionary() const
{
    // Unlike ScriptConverter::toMap, which takes any object, arrays and functions give an empty
    // map here.
    if (!isObject() || isArray() || isFunction())
        return {};
    return ScriptConverter::toMap(*this);
}

ScriptValue ScriptValue::property(const QString& name) const
{
    // Reading a property of undefined or null answers undefined instead of throwing as script
    // would; an empty value answers empty.
    if (isAbsent())
        return m_value ? adopt(jsc_value_new_undefined(jsc_value_get_context(m_value))) : ScriptValue();
    JSCContext* context = jsc_value_get_context(m_value);
    ScriptResult result = finish(context, jsc_value_object_get_property(m_value, name.toUtf8().constData()));
    reportIfFailed(result);
    return result.value;
}

void ScriptValue::setProperty(const QString& name, const ScriptValue& value) const
{
    if (!m_value) {
        reportIfFailed(failure(QStringLiteral("TypeError: cannot set \"%1\" on an empty value").arg(name)));
        return;
    }
    JSCContext* context = jsc_value_get_context(m_value);
    // An empty value is stored as undefined, since the engine needs a real value.
    const ScriptValue stored = value.isEmpty() ? adopt(jsc_value_new_undefined(context)) : value;
    jsc_value_object_set_property(m_value, name.toUtf8().constData(), stored.get());
    reportIfFailed({ScriptValue(), jscglue::takeException(context)});
}

bool ScriptValue::hasProperty(const QString& name) const
{
    if (!isObject())
        return false;
    const bool has = jsc_value_object_has_property(m_value, name.toUtf8().constData());
    reportIfFailed({ScriptValue(), jscglue::takeException(jsc_value_get_context(m_value))});
    return has;
}

ScriptValue ScriptValue::at(int index) const
{
    // A negative index or a non-object answers undefined without asking the engine.
    if (!isObject() || index < 0)
        return m_value ? adopt(jsc_value_new_undefined(jsc_value_get_context(m_value))) : ScriptValue();
    JSCContext* context = jsc_value_get_context(m_value);
    ScriptResult result = finish(context, jsc_value_object_get_property_at_index(m_value, guint(index)));
    reportIfFailed(result);
    return result.value;
}

int ScriptValue::length() const
{
    return property(QStringLiteral("length")).toInt();
}

ScriptResult ScriptValue::tryInvoke(const QString& method, const QList<ScriptValue>& args) const
{
    if (!m_value)
        return failure(QStringLiteral("TypeError: cannot call \"%1\" on an empty value").arg(method));
    JSCContext* context = jsc_value_get_context(m_value);
    RawArguments raw(args, context);
    ScriptResult result = finish(
        context, jsc_value_object_invoke_methodv(m_value, method.toUtf8().constData(), raw.count(), raw.data()));
    // The engine's own messages ("undefined is not an object") do not say what was called.
    if (result.error && result.error->line <= 0)
        result.error->message += QStringLiteral(" (calling \"%1\" on %2)").arg(method, describe(*this));
    return result;
}

ScriptResult ScriptValue::tryCall(const QList<ScriptValue>& args) const
{
    if (!isFunction())
        return failure(QStringLiteral("TypeError: cannot call %1: it is not a function").arg(describe(*this)));
    JSCContext* context = jsc_value_get_context(m_value);
    // The engine's own call passes the global object as this; the host's helper calls the
    // function plainly, as a script would.
    const VetchScriptContext* host = this->context();
    // With no host, or no helper set up, the engine's own call is used, with the global object as
    // this.
    if (!host || host->m_plainCall.isEmpty()) {
        RawArguments raw(args, context);
        return finish(context, jsc_value_function_callv(m_value, raw.count(), raw.data()));
    }
    QList<ScriptValue> withFunction;
    withFunction.reserve(args.size() + 1);
    // The helper takes the function as its first argument, followed by the caller's arguments.
    withFunction.append(*this);
    withFunction.append(args);
    RawArguments raw(withFunction, context);
    return finish(context, jsc_value_function_callv(host->m_plainCall.get(), raw.count(), raw.data()));
}

ScriptResult ScriptValue::tryConstruct(const QList<ScriptValue>& args) const
{
    // An empty value fails this test too, giving the same TypeError.
    if (!m_value || !jsc_value_is_constructor(m_value))
        return failure(QStringLiteral("TypeError: cannot construct with %1: it is not a constructor").arg(describe(*this)));
    JSCContext* context = jsc_value_get_context(m_value);
    RawArguments raw(args, context);
    return finish(context, jsc_value_constructor_callv(m_value, raw.count(), raw.data()));
}

ScriptValue ScriptValue::invoke(const QString& method, const QList<ScriptValue>& args) const
{
    ScriptResult result = tryInvoke(method, args);
    reportIfFailed(result);
    return std::move(result.value);
}

ScriptValue ScriptValue::call(const QList<ScriptValue>& args) const
{
    ScriptResult result = tryCall(args);
    reportIfFailed(result);
    return std::move(result.value);
}

ScriptValue ScriptValue::construct(const QList<ScriptValue>& args) const
{
    ScriptResult result = tryConstruct(args);
    reportIfFailed(result);
    return std::move(result.value);
}

bool ScriptValue::strictEquals(const ScriptValue& other) const
{
    // One pointer means one value, except NaN, which is never equal to itself.
    if (m_value == other.m_value) // the engine shares one JSCValue per NaN too
        return !(isNumber() && std::isnan(toNumber()));
    if (!m_value || !other.m_value)
        return isUndefined() && other.isUndefined();
    // The engine keeps one JSCValue per live object, so two objects under different
    // pointers are different objects; only primitives need comparing by content.
    if (isObject() || other.isObject())
        return false;
    if (isString() && other.isString())
        return toString() == other.toString();
    if (isNumber() && other.isNumber())
        return toNumber() == other.toNumber(); // NaN unequal, +0 equal to -0, as === does
    if (isBoolean() && other.isBoolean())
        return toBool() == other.toBool();
    // Undefined and null are equal only to their own kind: undefined never equals null.
    if (isUndefined() || isNull())
        return isUndefined() == other.isUndefined() && isNull() == other.isNull();
    return false; // symbols and big integers under different wrappers
}

VetchScriptContext* ScriptValue::context() const
{
    return m_value ? VetchScriptContext::fromJsContext(jsc_value_get_context(m_value)) : nullptr;
}

void ScriptValue::reportIfFailed(const ScriptResult& result) const
{
    if (!result.error)
        return;
    // A value that has no host falls back to the context-free report.
    if (VetchScriptContext* host = context())
        host->reportError(*result.error);
    else
        VetchScriptContext::reportWithoutContext(*result.error);
}
