#include "scriptheap.h"

#include "vetch/vetchscriptcontext.h"

#include <QFile>
#include <jsc/jsc.h>
#include <unistd.h>

// The engine's C API, exported by the same library but without headers in its GLib package.
// JSGetMemoryUsageStatistics answers an object with heapSize, extraMemorySize, objectCount, ...
typedef const struct OpaqueJSContext* JSContextRef;
typedef struct OpaqueJSContext* JSGlobalContextRef;
typedef struct OpaqueJSString* JSStringRef;
typedef const struct OpaqueJSValue* JSValueRef;
typedef struct OpaqueJSValue* JSObjectRef;
extern "C" {
JSObjectRef JSGetMemoryUsageStatistics(JSContextRef context);
JSStringRef JSStringCreateWithUTF8CString(const char* text);
void JSStringRelease(JSStringRef text);
JSValueRef JSObjectGetProperty(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef* exception);
double JSValueToNumber(JSContextRef context, JSValueRef value, JSValueRef* exception);
}
// The GLib wrapper's own bridge to the C API context (exported, C++ linkage).
JSGlobalContextRef jscContextGetJSContext(JSCContext* context);

namespace {

double member(JSContextRef context, JSObjectRef object, const char* name)
{
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    const double value = JSValueToNumber(context, JSObjectGetProperty(context, object, key, nullptr), nullptr);
    JSStringRelease(key);
    return value;
}

} // namespace

ScriptHeap::Statistics ScriptHeap::collectAndMeasure(VetchScriptContext& scriptContext)
{
    scriptContext.collectGarbage();
    JSContextRef context = jscContextGetJSContext(scriptContext.jsContext());
    JSObjectRef statistics = JSGetMemoryUsageStatistics(context);
    return {member(context, statistics, "heapSize"), member(context, statistics, "extraMemorySize"),
            member(context, statistics, "objectCount")};
}

qint64 ScriptHeap::residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}
