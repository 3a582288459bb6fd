// The script's registry of named commands ("Vetch.commands") as the host reaches it: native
// commands are registered in it (the user scripts), the command palette lists every command with
// findCommands("*"), and a command is run by its target and name with dispatch.
#pragma once

#include "vetch/disposable.h"
#include "vetch/scriptvalue.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class VetchScriptContext;

namespace Commands {

// The names the host calls on the registry; the contract tests check each on the live registry.
struct ScriptMember {
    static inline const QString commands = QStringLiteral("commands"); // the member of "Vetch"
    static inline const QString add = QStringLiteral("add");
    static inline const QString findCommands = QStringLiteral("findCommands");
    static inline const QString dispatch = QStringLiteral("dispatch");
};

struct Entry {
    QString command;     // the name the editor performs
    QString displayName; // "Group: Title"
};

// Registers `callback` as the command `commandName` of `target`, listed as `displayName`
// ("Group: Title"; without one the registry makes it from the name); disposing the answer
// removes exactly this registration. The callback runs on the main thread whenever the registry
// performs the command; what the script passes it is ignored. A registry that answers no
// registration breaks the script's contract and stops the program.
Disposable add(VetchScriptContext& context, const QString& target, const QString& commandName, std::function<void()> callback,
               const std::optional<QString>& displayName = std::nullopt);

// Every command registered for `target` ("*": every target), in the registry's order. An answer
// that is not an array, or an entry without both texts, breaks the script's contract and stops
// the program.
QList<Entry> findCommands(VetchScriptContext& context, const QString& target);

// Performs the command registered as (target, commandName) with `details`; an unknown command
// does nothing.
void dispatch(VetchScriptContext& context, const QString& target, const QString& commandName,
              const ScriptValue& details = ScriptValue());

} // namespace Commands
