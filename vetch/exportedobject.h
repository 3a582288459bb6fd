// Native objects that scripts call. A class describes what scripts see in a table: methods by
// selector (scripts call them under scriptNameForSelector's name) and properties by name.
// Each native object gets one script wrapper per context, made on first use; the wrapper
// outlives nothing it should not: once the native object is destroyed, every member of the
// wrapper throws a script Error ("<className> is gone") instead of touching freed memory.
#pragma once

#include "vetch/scriptvalue.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class ExportedObject;
class VetchScriptContext;

// Drops the colons and capitalises the letter after each: "replaceCharactersInRange:withString:"
// -> "replaceCharactersInRangeWithString", "storePreference::" -> "storePreference".
QString scriptNameForSelector(const QString& selector);

// Keep each table in a function-local static: its address identifies the script class.
struct ExportTable {
    using MethodFunction = std::function<ScriptValue(ExportedObject& self, const QList<ScriptValue>& args,
                                                     VetchScriptContext& context)>;
    using Getter = std::function<ScriptValue(ExportedObject& self, VetchScriptContext& context)>;
    using Setter = std::function<void(ExportedObject& self, const ScriptValue& value, VetchScriptContext& context)>;

    QString className;
    struct Method {
        QString selector;
        MethodFunction fn; // a thrown ScriptException fails the script's call
    };
    struct Property {
        QString name;
        Getter get;
        Setter set; // empty: read-only
    };
    QList<Method> methods;
    QList<Property> properties;

    // Typed entries: the functions receive the concrete class instead of ExportedObject.
    template <class T, class F>
    static Method method(const QString& selector, F fn)
    {
        return {selector, [fn](ExportedObject& self, const QList<ScriptValue>& args, VetchScriptContext& context) {
                    return ScriptValue(fn(static_cast<T&>(self), args, context));
                }};
    }
    template <class T, class G>
    static Property readOnly(const QString& name, G get)
    {
        return {name, [get](ExportedObject& self, VetchScriptContext& context) { return ScriptValue(get(static_cast<T&>(self), context)); },
                {}};
    }
    template <class T, class G, class S>
    static Property readWrite(const QString& name, G get, S set)
    {
        return {name, [get](ExportedObject& self, VetchScriptContext& context) { return ScriptValue(get(static_cast<T&>(self), context)); },
                [set](ExportedObject& self, const ScriptValue& value, VetchScriptContext& context) {
                    set(static_cast<T&>(self), value, context);
                }};
    }
};

class ExportedObject {
public:
    ExportedObject();
    ExportedObject(const ExportedObject&) = delete;
    ExportedObject& operator=(const ExportedObject&) = delete;
    virtual ~ExportedObject();

    // The wrapper scripts see, one per native object and context while the script holds it.
    ScriptValue scriptObject(VetchScriptContext& context);
    // The wrapper of an object made for a script (a method's new object that nothing native
    // keeps): a new wrapper holds the object, so it lives while the script keeps the wrapper
    // (and while native code holds it too). An object that has a wrapper already answers it.
    static ScriptValue scriptObjectOwning(const std::shared_ptr<ExportedObject>& object, VetchScriptContext& context);
    // The native object behind a wrapper that scriptObject made; null for any other value and
    // for a wrapper whose object is gone. Main thread, like every script call.
    static ExportedObject* fromScriptObject(const ScriptValue& value);

protected:
    virtual const ExportTable& exportTable() const = 0;

private:
    ScriptValue wrapper(VetchScriptContext& context, const std::shared_ptr<ExportedObject>& owned);

    struct Private;
    std::unique_ptr<Private> d;
};
