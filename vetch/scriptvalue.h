// A script value held from C++: one owned reference to a JavaScriptCore value, with the reads,
// conversions and calls the host makes on script objects. See vetchscriptcontext.cpp for the
// conventions (ownership, errors, threads).
#pragma once

#include "vetch/scripterror.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Declared as <jsc/jsc.h> does, so this header needs no GLib.
typedef struct _JSCValue JSCValue;

class VetchScriptContext;
struct ScriptResult;

class ScriptValue {
public:
    ScriptValue() = default; // empty: reads as undefined
    static ScriptValue adopt(JSCValue* value);  // takes over a full reference
    static ScriptValue retain(JSCValue* value); // adds a reference
    ScriptValue(const ScriptValue& other);
    ScriptValue(ScriptValue&& other) noexcept;
    ScriptValue& operator=(const ScriptValue& other);
    ScriptValue& operator=(ScriptValue&& other) noexcept;
    ~ScriptValue();

    JSCValue* get() const { return m_value; }
    JSCValue* newReference() const; // a full reference, for engine calls that take one

    bool isEmpty() const { return m_value == nullptr; }
    bool isUndefined() const;   // empty counts as undefined
    bool isNull() const;
    bool isAbsent() const;      // empty, undefined or null
    std::optional<ScriptValue> selfOrNil() const;
    bool isString() const;
    bool isNumber() const;
    bool isBoolean() const;
    bool isArray() const;
    bool isObject() const;      // arrays, functions and dates are objects too
    bool isFunction() const;
    bool isDate() const;

    // Reads convert as JavaScript does: toString of undefined is "undefined", toNumber of
    // undefined NaN. Only isAbsent and selfOrNil treat undefined and null as "nothing".
    QString toString() const;
    double toNumber() const;
    bool toBool() const;
    int toInt() const; // truncated; NaN -> 0; clamped to the int range
    QDateTime toDateTime() const; // a Date as UTC with ms precision; anything else invalid
    QVariant toVariant() const;   // see ScriptConverter
    QList<ScriptValue> toArray() const; // elements in order; not an array -> empty
    QStringList toStringList() const;
    QVariantMap toDictionary() const;   // not an object (or an array) -> empty

    // Members. Reading a member of an absent value answers undefined; a throwing getter is
    // reported through the context and reads as undefined.
    ScriptValue property(const QString& name) const;
    void setProperty(const QString& name, const ScriptValue& value) const;
    bool hasProperty(const QString& name) const;
    ScriptValue at(int index) const;
    int length() const;

    // Calls by member name. A script exception is reported through the context's error
    // handler and the call answers undefined; the try forms hand the error to the caller.
    ScriptValue invoke(const QString& method, const QList<ScriptValue>& args = {}) const;
    ScriptValue call(const QList<ScriptValue>& args = {}) const; // this = undefined
    ScriptValue construct(const QList<ScriptValue>& args = {}) const;
    ScriptResult tryInvoke(const QString& method, const QList<ScriptValue>& args = {}) const;
    ScriptResult tryCall(const QList<ScriptValue>& args = {}) const;
    ScriptResult tryConstruct(const QList<ScriptValue>& args = {}) const;

    bool strictEquals(const ScriptValue& other) const; // ===
    VetchScriptContext* context() const; // nullptr for an empty value or a context that is gone

private:
    explicit ScriptValue(JSCValue* adopted) : m_value(adopted) {}
    void reportIfFailed(const ScriptResult& result) const;

    JSCValue* m_value = nullptr;
};

struct ScriptResult {
    ScriptValue value;
    std::optional<ScriptError> error;
    bool ok() const { return !error.has_value(); }
};

Q_DECLARE_METATYPE(ScriptValue)
