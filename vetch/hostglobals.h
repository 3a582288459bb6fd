// The globals the host gives every script context before its script runs: console.log (one
// line to stdout), console.error and console.warn (one error report each, through the
// context's reportError, with the script's stack), and setTimeout / clearTimeout on the Qt
// event loop. A timer's function and arguments are held only until it fires or is cleared.
#pragma once

#include "vetch/scriptvalue.h"

#include <QHash>
#include <QObject>

class QTimer;
class VetchScriptContext;

class HostGlobals : public QObject {
public:
    explicit HostGlobals(VetchScriptContext& context); // installs the globals
    ~HostGlobals() override;

    int pendingTimerCount() const { return int(m_timers.size()); }

    // How console prints a value: text as it is, plain objects and arrays as JSON, the rest
    // as JavaScript's String() would.
    static QString consoleText(const ScriptValue& value);

private:
    ScriptValue setTimeout(const QList<ScriptValue>& args);
    void clearTimeout(const QList<ScriptValue>& args);
    void fire(int id);

    struct Timer {
        QTimer* timer = nullptr;
        ScriptValue function;
        QList<ScriptValue> args;
    };

    VetchScriptContext& m_context;
    QHash<int, Timer> m_timers;
    int m_nextId = 1;
};
