/*
 * Reads and makes script strings through the engine's own C string interface, which the GLib
 * wrappers do not expose. codeUnitsInPlace turns a script string value into a ScriptCodeUnits that
 * owns an engine string handle and points at that handle's UTF-16 units without copying them, so
 * the pointer is only good while the holder lives. codeUnits copies those units into a QString.
 * holderOfCodeUnits goes the other way: it puts caller-given units into a new object's text
 * property.
 */
#include "vetch/enginestring.h"

#include <cstddef>
#include <utility>

// The engine's own string interface, exported by JavaScriptCore but not declared in its GLib
// headers (as jscContextGarbageCollect): a string handle made from a value, its length and
// code units, and its release. The handles are opaque here.
struct EngineStringHandle;
extern "C" {
EngineStringHandle* JSValueToStringCopy(void* context, const void* value, const void** exception);
std::size_t JSStringGetLength(EngineStringHandle* string);
const char16_t* JSStringGetCharactersPtr(EngineStringHandle* string);
void JSStringRelease(EngineStringHandle* string);
EngineStringHandle* JSStringCreateWithCharactersNoCopy(const char16_t* units, std::size_t length);
EngineStringHandle* JSStringCreateWithUTF8CString(const char* text);
const void* JSValueMakeString(void* context, EngineStringHandle* string);
void JSObjectSetProperty(void* context, const void* object, EngineStringHandle* name, const void* value,
                         unsigned attributes, const void** exception);
}
// The engine's values behind the GLib wrappers.
void* jscContextGetJSContext(JSCContext* context);
const void* jscValueGetJSValue(JSCValue* value);

// Takes over one reference to handle, which the destructor releases; units and length describe
// that handle's characters.
ScriptCodeUnits::ScriptCodeUnits(void* handle, const char16_t* units, std::size_t length)
    : m_handle(handle), m_units(units), m_length(length)
{
}

// The source is left with a null handle, so exactly one of the two objects releases it.
ScriptCodeUnits::ScriptCodeUnits(ScriptCodeUnits&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_units(std::exchange(other.m_units, nullptr))
    , m_length(std::exchange(other.m_length, 0))
{
}

ScriptCodeUnits& ScriptCodeUnits::operator=(ScriptCodeUnits&& other) noexcept
{
    if (this != &other) {
        // The old contents move into a temporary, whose destructor releases the previous handle
        // once this object has taken other's.
        ScriptCodeUnits gone(std::move(*this));
        m_handle = std::exchange(other.m_handle, nullptr);
        m_units = std::exchange(other.m_units, nullptr);
        m_length = std::exchange(other.m_length, 0);
    }
    return *this;
}

ScriptCodeUnits::~ScriptCodeUnits()
{
    if (m_handle)
        JSStringRelease(static_cast<EngineStringHandle*>(m_handle));
}

namespace enginestring {

std::optional<ScriptCodeUnits> codeUnitsInPlace(JSCContext* context, JSCValue* string)
{
    // Only string values qualify, so numbers or objects are never converted to text here.
    if (!context || !string || !jsc_value_is_string(string))
        return std::nullopt;
    const void* exception = nullptr;
    EngineStringHandle* handle = JSValueToStringCopy(jscContextGetJSContext(context), jscValueGetJSValue(string), &exception);
    // A failed copy or a raised exception gives nullopt; a handle returned alongside an exception
    // is still released.
    if (!handle || exception) {
        if (handle)
            JSStringRelease(handle);
        return std::nullopt;
    }
    const std::size_t length = JSStringGetLength(handle);
    const char16_t* units = JSStringGetCharactersPtr(handle);
    // An empty string may have no character pointer, which is accepted; a non-empty one without it
    // cannot be read.
    if (!units && length > 0) {
        JSStringRelease(handle);
        return std::nullopt;
    }
    return ScriptCodeUnits(handle, units, length);
}

std::optional<QString> codeUnits(JSCContext* context, JSCValue* string)
{
    const std::optional<ScriptCodeUnits> units = codeUnitsInPlace(context, string);
    // The QString is copied while units still holds the handle, which is released when units goes
    // out of scope at return.
    return units ? std::optional<QString>(units->view().toString()) : std::nullopt;
}

JSCValue* holderOfCodeUnits(JSCContext* context, const char16_t* units, std::size_t length)
{
    void* engine = jscContextGetJSContext(context);
    EngineStringHandle* string = JSStringCreateWithCharactersNoCopy(units, length);
    EngineStringHandle* name = JSStringCreateWithUTF8CString("text");
    JSCValue* holder = jsc_value_new_object(context, nullptr, nullptr);
    JSObjectSetProperty(engine, jscValueGetJSValue(holder), name, JSValueMakeString(engine, string), 0, nullptr);
    // Both handles are released once the property holds the string value.
    JSStringRelease(name);
    JSStringRelease(string);
    return holder;
}

} // namespace enginestring
