/*
 * Wraps a script function in shared state, so that every copy of the callback answers at most once
 * and the function is released after its one call.
 */
#include "vetch/scriptcallback.h"

#include "vetch/scriptexception.h"

#include <utility>

ScriptCallback::ScriptCallback(ScriptValue fn)
    : m_state(std::make_shared<State>(State{std::move(fn), false}))
{
}

ScriptCallback ScriptCallback::fromArgument(const ScriptValue& value, const QString& what)
{
    if (!value.isAbsent() && !value.isFunction())
        throw ScriptException{ScriptException::TypeError,
                              QStringLiteral("%1: the callback is %2, not a function").arg(what, value.toString())};
    return ScriptCallback(value);
}

void ScriptCallback::operator()(const QList<ScriptValue>& args)
{
    if (m_state->called)
        return;
    // The flag is set before the call, so the function calling this callback again, even through a
    // copy, does nothing.
    m_state->called = true;
    // Held no longer than needed: the function may keep a whole editor alive.
    const ScriptValue fn = std::exchange(m_state->fn, ScriptValue());
    if (!fn.isAbsent())
        fn.call(args);
}
