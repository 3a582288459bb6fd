#include "vetch/hostglobals.h"

#include "vetch/jscglue.h"
#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <QTimer>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

void printLine(std::FILE* stream, const QList<ScriptValue>& args)
{
    QStringList parts;
    parts.reserve(args.size());
    for (const ScriptValue& arg : args)
        parts.append(HostGlobals::consoleText(arg));
    const QByteArray line = parts.join(QLatin1Char(' ')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

} // namespace

HostGlobals::HostGlobals(VetchScriptContext& context)
    : m_context(context)
{
    const ScriptValue console = context.object();
    console.setProperty(QStringLiteral("log"), context.function(QStringLiteral("log"), [](const QList<ScriptValue>& args) {
        printLine(stdout, args);
        return ScriptValue();
    }));
    console.setProperty(QStringLiteral("error"), context.function(QStringLiteral("error"), [](const QList<ScriptValue>& args) {
        printLine(stderr, args);
        return ScriptValue();
    }));
    const ScriptValue global = context.globalObject();
    global.setProperty(QStringLiteral("console"), console);
    global.setProperty(QStringLiteral("setTimeout"),
                       context.function(QStringLiteral("setTimeout"),
                                        [this](const QList<ScriptValue>& args) { return setTimeout(args); }));
    global.setProperty(QStringLiteral("clearTimeout"),
                       context.function(QStringLiteral("clearTimeout"), [this](const QList<ScriptValue>& args) {
                           clearTimeout(args);
                           return ScriptValue();
                       }));
}

HostGlobals::~HostGlobals() = default; // the timers are children; the held functions go with m_timers

QString HostGlobals::consoleText(const ScriptValue& value)
{
    if (value.isString() || !value.isObject() || value.isFunction() || value.isDate()
        || jsc_value_object_is_instance_of(value.get(), "Error"))
        return value.toString();
    JSCValue* raw = value.get();
    char* json = jsc_value_to_json(raw, 0);
    // A cycle or a BigInt cannot be written as JSON: that is no error here, String() will do.
    jscglue::takeException(jsc_value_get_context(raw));
    return json ? jscglue::takeString(json) : value.toString();
}

ScriptValue HostGlobals::setTimeout(const QList<ScriptValue>& args)
{
    const ScriptValue function = args.value(0);
    if (!function.isFunction())
        throw ScriptException{ScriptException::TypeError, QStringLiteral("setTimeout needs a function")};
    const double delay = args.size() > 1 ? args.at(1).toNumber() : 0;
    const int ms = std::isfinite(delay) && delay > 0 ? int(std::min(delay, double(INT_MAX))) : 0;

    const int id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    m_timers.insert(id, Timer{timer, function, args.mid(2)});
    timer->start(ms);
    return m_context.number(id);
}

void HostGlobals::clearTimeout(const QList<ScriptValue>& args)
{
    if (args.isEmpty() || !args.first().isNumber())
        return;
    const auto it = m_timers.find(args.first().toInt());
    if (it == m_timers.end())
        return;
    it->timer->deleteLater();
    m_timers.erase(it);
}

void HostGlobals::fire(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    const Timer timer = *it;
    m_timers.erase(it);
    timer.timer->deleteLater();
    try {
        timer.function.call(timer.args); // an exception in it reaches the error handler
    } catch (...) {
        // An error handler that throws must not unwind through the event loop.
        std::fputs("script timer: the error handler threw\n", stderr);
    }
}
