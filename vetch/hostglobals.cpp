#include "vetch/hostglobals.h"

#include "vetch/jscglue.h"
#include "vetch/logging.h"
#include "vetch/scriptexception.h"
#include "vetch/vetchscriptcontext.h"

#include <QTimer>
#include <climits>
#include <cmath>
#include <cstdio>

Q_LOGGING_CATEGORY(lcVetch, "quillet.vetch")

namespace {

QString lineOf(const QList<ScriptValue>& args)
{
    QStringList parts;
    parts.reserve(args.size());
    for (const ScriptValue& arg : args)
        parts.append(HostGlobals::consoleText(arg));
    return parts.join(QLatin1Char(' '));
}

// A console report as one script error: its first line is the message; the lines after it (the
// stack that reportError in the editor script appends) are the stack, else the stack of the
// script that called console.
ScriptError consoleReport(const QList<ScriptValue>& args, const VetchScriptContext& context)
{
    QString text = lineOf(args);
    // An Error passed alone keeps its stack.
    if (args.size() == 1 && args.first().isObject()) {
        const ScriptValue stack = args.first().property(QStringLiteral("stack"));
        if (stack.isString() && !stack.toString().isEmpty() && !text.contains(QLatin1Char('\n')))
            text += QLatin1Char('\n') + stack.toString();
    }
    ScriptError error;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    error.message = lineEnd < 0 ? text : text.left(lineEnd);
    error.stack = lineEnd < 0 ? context.callerStack() : text.mid(lineEnd + 1);
    error.locateAtFirstFrame();
    return error;
}

} // namespace

HostGlobals::HostGlobals(VetchScriptContext& context)
    : m_context(context)
{
    const ScriptValue console = context.object();
    console.setProperty(QStringLiteral("log"), context.function(QStringLiteral("log"), [](const QList<ScriptValue>& args) {
        const QByteArray line = lineOf(args).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        return ScriptValue();
    }));
    // Errors and warnings of scripts are the host's error reports, not lines on stderr.
    for (const char* name : {"error", "warn"}) {
        console.setProperty(QLatin1String(name), context.function(QLatin1String(name), [this](const QList<ScriptValue>& args) {
            m_context.reportError(consoleReport(args, m_context));
            return ScriptValue();
        }));
    }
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
        // An error handler that throws must not unwind through the event loop; reporting
        // through it again would throw again.
        qCCritical(lcVetch, "script timer: the error handler threw");
    }
}
