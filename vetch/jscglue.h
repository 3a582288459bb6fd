// Internal to vetch/: the few JavaScriptCore GLib helpers that several files share. Nothing
// outside vetch/ includes this header, so GLib stays out of the public headers.
#pragma once

#include "vetch/scripterror.h"
#include "vetch/scriptexception.h"
#include "vetch/scriptvalue.h"
#include "vetch/vetchscriptcontext.h"

#include <jsc/jsc.h>

#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace jscglue {

// Owns one reference to a GObject that is not a JSCValue (ScriptValue owns those).
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    static ObjectRef adopt(T* object)
    {
        ObjectRef ref;
        ref.m_object = object;
        return ref;
    }
    static ObjectRef retain(T* object) { return adopt(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }
    ObjectRef(const ObjectRef& other) : m_object(other.m_object) { if (m_object) g_object_ref(m_object); }
    ObjectRef(ObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ObjectRef& operator=(ObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ObjectRef() { reset(); }
    void reset()
    {
        if (auto* object = std::exchange(m_object, nullptr))
            g_object_unref(object);
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// UTF-8 from the engine (owned by the caller), NUL bytes and all.
QString takeString(char* utf8);
QString stringOf(JSCValue* value);
JSCValue* newString(JSCContext* context, const QString& text);

// The pending exception of the context as an error, cleared; nothing when none is pending.
std::optional<ScriptError> takeException(JSCContext* context);


// ---- Calls from scripts into native code ----------------------------------------------------

// Runs native code for a script caller and answers a full reference to its result. No C++
// exception gets past here: a ScriptException becomes the matching JavaScript error (left
// pending in the context, which the engine then throws in the caller), anything else an Error.
template <class Body>
JSCValue* runNative(JSCContext* context, Body&& body)
{
    VetchScriptContext* host = VetchScriptContext::fromJsContext(context);
    ScriptException failure;
    try {
        if (!host)
            throw ScriptException{ScriptException::Error, QStringLiteral("the script host is gone")};
        const ScriptValue result = body(*host);
        return result.isEmpty() ? jsc_value_new_undefined(context) : result.newReference();
    } catch (const ScriptException& exception) {
        failure = exception;
    } catch (const std::exception& exception) {
        failure = {ScriptException::Error, QString::fromUtf8(exception.what())};
    } catch (...) {
        failure = {ScriptException::Error, QStringLiteral("native code failed")};
    }
    if (host)
        host->throwError(failure.kind, failure.message);
    else
        jsc_context_throw(context, failure.message.toUtf8().constData());
    return jsc_value_new_undefined(context);
}

// The engine's argument array as script values.
QList<ScriptValue> argumentsOf(GPtrArray* args);

} // namespace jscglue
