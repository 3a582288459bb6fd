/*
 * Wraps the script's command registry, reached as the "commands" member of the Vetch exports, so
 * the host can register native callbacks, list the registered entries and run a command by target
 * and name. Registration wraps the C++ callback in a script function and answers the registry's
 * answer as a Disposable. Listing turns each answered entry into an Entry. Any answer of the wrong
 * shape stops the program.
 */
#include "vetch/outline/commands.h"

#include "vetch/outline/vetchexport.h"
#include "vetch/vetchscriptcontext.h"

namespace Commands {

namespace {
// Looked up through Vetch::member on every call; no registry object is stored here.
ScriptValue registry(VetchScriptContext& context)
{
    return Vetch::member(context, ScriptMember::commands);
}
} // namespace

Disposable add(VetchScriptContext& context, const QString& target, const QString& commandName, std::function<void()> callback,
               const std::optional<QString>& displayName)
{
    // The registry keeps the function (and the callback with it) until the registration is
    // disposed and the engine collects it.
    const ScriptValue function = context.function(QStringLiteral("nativeCommand"), [callback = std::move(callback)](const QList<ScriptValue>&) {
        callback();
        return ScriptValue();
    });
    // The display name goes last and only when given, so otherwise the registry gets three
    // arguments and makes the title from the name.
    QList<ScriptValue> arguments{context.string(target), context.string(commandName), function};
    if (displayName)
        arguments.append(context.string(*displayName));
    const ScriptValue registration = registry(context).invoke(ScriptMember::add, arguments);
    // Only an object can become the Disposable; qFatal ends the program rather than answer an
    // empty registration.
    if (!registration.isObject())
        qFatal("Vetch.commands.add answered no registration for \"%s\"", qPrintable(commandName));
    return Disposable(registration);
}

QList<Entry> findCommands(VetchScriptContext& context, const QString& target)
{
    const ScriptValue found = registry(context).invoke(ScriptMember::findCommands, {context.string(target)});
    if (!found.isArray())
        qFatal("Vetch.commands.findCommands did not answer an array");
    QList<Entry> entries;
    const int count = found.length();
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ScriptValue entry = found.at(i);
        const ScriptValue command = entry.property(QStringLiteral("command"));
        const ScriptValue displayName = entry.property(QStringLiteral("displayName"));
        // Both texts are checked before either is converted, so no number or undefined ever
        // becomes an entry's text.
        if (!command.isString() || !displayName.isString())
            qFatal("Vetch.commands.findCommands answered an entry without a command and a display name");
        entries.append({command.toString(), displayName.toString()});
    }
    return entries;
}

void dispatch(VetchScriptContext& context, const QString& target, const QString& commandName, const ScriptValue& details)
{
    // A details value whose isEmpty() is true, such as the default one, is sent as undefined.
    registry(context).invoke(ScriptMember::dispatch,
                             {context.string(target), context.string(commandName), details.isEmpty() ? context.undefined() : details});
}

} // namespace Commands
