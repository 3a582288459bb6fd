// A script function handed to native code to answer later (reminders, tag and date choosers).
// It is skipped when the script passed undefined or null, and called at most once: copies
// share that state, so a callback captured in several places still answers once.
#pragma once

#include "vetch/scriptvalue.h"

#include <memory>

class ScriptCallback {
public:
    explicit ScriptCallback(ScriptValue fn);
    // An argument of a native member: a function, undefined or null; anything else throws a
    // TypeError (a ScriptException) naming `what`.
    static ScriptCallback fromArgument(const ScriptValue& value, const QString& what);

    // Calls the function with the arguments the first time; the answer is ignored and an
    // exception is reported through the context. Later calls do nothing.
    void operator()(const QList<ScriptValue>& args = {});
    bool wasCalled() const { return m_state->called; } // answered, whether or not a function ran
    bool isAbsent() const { return m_state->fn.isAbsent(); }

private:
    struct State {
        ScriptValue fn;
        bool called = false;
    };
    std::shared_ptr<State> m_state;
};
