#include "vetch/exportedobject.h"

#include "vetch/jscglue.h"
#include "vetch/vetchscriptcontext.h"

#include <QHash>
#include <QPointer>
#include <vector>

QString scriptNameForSelector(const QString& selector)
{
    QString name;
    name.reserve(selector.size());
    bool capitalizeNext = false;
    for (const QChar c : selector) {
        if (c == QLatin1Char(':')) {
            capitalizeNext = true;
            continue;
        }
        name.append(capitalizeNext ? c.toUpper() : c);
        capitalizeNext = false;
    }
    return name;
}

namespace {

// What a wrapper holds: the native object, or nothing once it is gone. Shared between the
// native object (which clears it) and each wrapper (the engine deletes its copy when the
// wrapper is collected).
struct ExportHandle {
    ExportedObject* target = nullptr;
    const ExportTable* table = nullptr; // the class the wrapper was made as
    quint64 serial = 0;
};
using HandleRef = std::shared_ptr<ExportHandle>;

// What each wrapper holds: the handle, and for an object made for a script, the object itself.
struct WrapperData {
    HandleRef handle;
    std::shared_ptr<ExportedObject> owned;
};

struct MethodData {
    const ExportTable* table;
    QString className;
    ExportTable::MethodFunction fn;
};

struct PropertyData {
    const ExportTable* table;
    QString className;
    QString name;
    ExportTable::Getter get;
    ExportTable::Setter set;
};

// The engine checks only that `this` is some native wrapper; a member of one class called on
// another class's wrapper (`a.method.call(b)`) must not run on the wrong C++ type.
ExportedObject& targetOf(gpointer instance, const ExportTable* table, const QString& className)
{
    const ExportHandle* handle = instance ? static_cast<WrapperData*>(instance)->handle.get() : nullptr;
    if (!handle || handle->table != table)
        throw ScriptException{ScriptException::TypeError, QStringLiteral("not a %1 object").arg(className)};
    ExportedObject* target = handle->target;
    if (!target)
        throw ScriptException{ScriptException::Error, QStringLiteral("%1 is gone").arg(className)};
    return *target;
}

JSCValue* callMethod(gpointer instance, GPtrArray* args, gpointer data)
{
    const auto& method = *static_cast<MethodData*>(data);
    return jscglue::runNative(jsc_context_get_current(), [&](VetchScriptContext& context) {
        ExportedObject& self = targetOf(instance, method.table, method.className);
        return method.fn(self, jscglue::argumentsOf(args), context);
    });
}

JSCValue* getProperty(gpointer instance, gpointer data)
{
    const auto& property = *static_cast<PropertyData*>(data);
    return jscglue::runNative(jsc_context_get_current(), [&](VetchScriptContext& context) {
        return property.get(targetOf(instance, property.table, property.className), context);
    });
}

void setProperty(gpointer instance, JSCValue* value, gpointer data)
{
    const auto& property = *static_cast<PropertyData*>(data);
    JSCValue* ignored = jscglue::runNative(jsc_context_get_current(), [&](VetchScriptContext& context) {
        property.set(targetOf(instance, property.table, property.className), ScriptValue::retain(value), context);
        return ScriptValue();
    });
    const ScriptValue release = ScriptValue::adopt(ignored);
}

// Every native object with a serial number, so that a wrapper handed back by a script finds its
// object again: each class has a hidden read-only member answering the serial.
const char* const serialMember = "__vetchNativeSerial";
QHash<quint64, ExportedObject*>& liveObjects()
{
    // Never destroyed: a static script context torn down at exit releases exported objects
    // after every function-local static is gone, and each removes itself from here.
    static auto* objects = new QHash<quint64, ExportedObject*>;
    return *objects;
}

JSCValue* getSerial(gpointer instance, gpointer)
{
    const ExportHandle* handle = instance ? static_cast<WrapperData*>(instance)->handle.get() : nullptr;
    JSCContext* context = jsc_context_get_current();
    if (!handle || !handle->target)
        return jsc_value_new_undefined(context);
    return jsc_value_new_number(context, double(handle->serial));
}

void deleteInstance(gpointer instance) { delete static_cast<WrapperData*>(instance); }
void deleteMethodData(gpointer data) { delete static_cast<MethodData*>(data); }
void deletePropertyData(gpointer data) { delete static_cast<PropertyData*>(data); }

// The engine holds a class's prototype only weakly until an instance refers to it, and a
// collection in between leaves the class pointing at a freed prototype (its instances without
// methods, the engine's state corrupt). So the heap is collected just before the registration,
// which keeps the next few allocations from starting a collection, and a first instance made at
// once takes the prototype into the context's strong hold before anything else is allocated for
// the class.
VetchScriptContext::ExportedClass& classFor(VetchScriptContext& context, const ExportTable& table)
{
    auto& classes = context.exportedClasses();
    auto known = classes.find(&table);
    if (known != classes.end())
        return *known;
    context.collectGarbage();
    JSCClass* jsClass = jsc_context_register_class(context.jsContext(), table.className.toUtf8().constData(), nullptr,
                                                   nullptr, deleteInstance);
    // An instance needs native data; this one's handle names no object, so its members throw.
    const ScriptValue first = ScriptValue::adopt(
        jsc_value_new_object(context.jsContext(), new WrapperData{std::make_shared<ExportHandle>(), nullptr}, jsClass));
    const ScriptValue prototype =
        context.globalObject().property(QStringLiteral("Object")).invoke(QStringLiteral("getPrototypeOf"), {first});
    for (const ExportTable::Method& method : table.methods) {
        jsc_class_add_method_variadic(jsClass, scriptNameForSelector(method.selector).toUtf8().constData(),
                                      G_CALLBACK(callMethod), new MethodData{&table, table.className, method.fn},
                                      deleteMethodData, JSC_TYPE_VALUE);
    }
    for (const ExportTable::Property& property : table.properties) {
        jsc_class_add_property(jsClass, property.name.toUtf8().constData(), JSC_TYPE_VALUE, G_CALLBACK(getProperty),
                               property.set ? G_CALLBACK(setProperty) : nullptr,
                               new PropertyData{&table, table.className, property.name, property.get, property.set},
                               deletePropertyData);
    }
    jsc_class_add_property(jsClass, serialMember, JSC_TYPE_VALUE, G_CALLBACK(getSerial), nullptr, nullptr, nullptr);
    return *classes.insert(&table, {jsClass, prototype});
}

} // namespace

struct ExportedObject::Private {
    struct Wrapper {
        QPointer<VetchScriptContext> context;
        jscglue::ObjectRef<JSCWeakValue> weak; // the script owns the wrapper; we only find it again
    };
    HandleRef handle = std::make_shared<ExportHandle>();
    std::vector<Wrapper> wrappers;
};

ExportedObject::ExportedObject()
    : d(std::make_unique<Private>())
{
    static quint64 lastSerial = 0;
    d->handle->target = this;
    d->handle->serial = ++lastSerial;
    liveObjects().insert(d->handle->serial, this);
}

ExportedObject::~ExportedObject()
{
    d->handle->target = nullptr;
    liveObjects().remove(d->handle->serial);
}

ExportedObject* ExportedObject::fromScriptObject(const ScriptValue& value)
{
    if (!value.isObject())
        return nullptr;
    const ScriptValue serial = value.property(QString::fromLatin1(serialMember));
    if (!serial.isNumber())
        return nullptr;
    return liveObjects().value(quint64(serial.toNumber()), nullptr);
}

ScriptValue ExportedObject::scriptObject(VetchScriptContext& context)
{
    return wrapper(context, nullptr);
}

ScriptValue ExportedObject::scriptObjectOwning(const std::shared_ptr<ExportedObject>& object, VetchScriptContext& context)
{
    return object ? object->wrapper(context, object) : context.null();
}

ScriptValue ExportedObject::wrapper(VetchScriptContext& context, const std::shared_ptr<ExportedObject>& owned)
{
    auto& wrappers = d->wrappers;
    for (auto it = wrappers.begin(); it != wrappers.end();) {
        if (!it->context) {
            it = wrappers.erase(it);
        } else if (it->context == &context) {
            if (JSCValue* alive = jsc_weak_value_get_value(it->weak.get()))
                return ScriptValue::adopt(alive);
            it = wrappers.erase(it); // collected: nobody in script can tell a new one from it
        } else {
            ++it;
        }
    }
    const ExportTable& table = exportTable();
    d->handle->table = &table;
    JSCClass* jsClass = classFor(context, table).jsClass;
    ScriptValue wrapper = ScriptValue::adopt(jsc_value_new_object(context.jsContext(), new WrapperData{d->handle, owned}, jsClass));
    wrappers.push_back({&context, jscglue::ObjectRef<JSCWeakValue>::adopt(jsc_weak_value_new(wrapper.get()))});
    return wrapper;
}
